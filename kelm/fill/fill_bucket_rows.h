// Row readers over tiled images for the flood fills: a reader keeps the row pointer of the tile
// it last read, so a scan along a row looks a tile up once per tile, not once per pixel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "kelm/fill/fill_bucket_runs.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_types.h"

namespace kelm::bucket_detail {

template <class Img>
class CTileLine {
 public:
  using Pixel = typename Img::PixelType;
  static constexpr int N = Img::kTileSize;

  CTileLine() = default;
  // Row y of img; a row outside the image is not valid and must not be read.
  CTileLine(const Img* img, int y) : img_(img), y_(y) {
    valid_ = img != nullptr && y >= 0 && y < img->Height();
  }
  bool Valid() const { return valid_; }
  // Pixel x of the row; x must lie inside the image.
  [[gnu::always_inline]] Pixel Get(int x) const {
    const int c = int(unsigned(x) / N);
    if (c != col_) Load(c);
    if (row_ == nullptr) return flat_;
    const int tx = x & (N - 1);
    if constexpr (std::is_same_v<Pixel, TBpp1>) {
      return TBpp1{uint8_t((row_[tx >> 3] >> (tx & 7)) & 1)};
    } else {
      return reinterpret_cast<const Pixel*>(row_)[tx];
    }
  }
  // The stored pixels of the tile holding column x (x inside the image); a 1-bit row, packed,
  // gives one pixel at a time.
  CLineSegment<Pixel, Pixel> SegmentAt(int x) const {
    if constexpr (std::is_same_v<Pixel, TBpp1>) {
      return {nullptr, x, x + 1, Get(x)};
    } else {
      const int c = x / N;
      if (c != col_) Load(c);
      const int x0 = c * N;
      const int x1 = std::min(x0 + N, img_->Width());
      return {reinterpret_cast<const Pixel*>(row_), x0, x1, flat_};
    }
  }
  // Pixel x, 0 outside the image (either axis).
  [[gnu::always_inline]] Pixel GetZ(int x) const {
    if (!valid_ || x < 0 || x >= img_->Width()) return Pixel{};
    return Get(x);
  }

 private:
  void Load(int c) const {
    col_ = c;
    const auto* t = img_->Tile(c, y_ / N);
    if (t == nullptr) {
      row_ = nullptr;
      flat_ = img_->Color(c, y_ / N);
      return;
    }
    if constexpr (std::is_same_v<Pixel, TBpp1>) {
      row_ = reinterpret_cast<const uint8_t*>(t->PixelAddressY(y_ & (N - 1)));
    } else {
      row_ = reinterpret_cast<const uint8_t*>(t->PixelAddress(0, y_ & (N - 1)));
    }
  }

  const Img* img_ = nullptr;
  int y_ = 0;
  bool valid_ = false;
  mutable int col_ = -1;
  mutable const uint8_t* row_ = nullptr;
  mutable Pixel flat_{};
};

// Row y of a tiled image that a fill reads and writes pixel by pixel, keeping the tile of the
// last column touched. The first write to each cell goes through PixelSet, which makes the
// tile (or keeps a flat cell of that value flat) and counts the change; later writes to a
// stored tile go straight to its row. Columns must lie inside the image, and the row too.
template <class Img>
class CTileLineWriter {
 public:
  using Pixel = typename Img::PixelType;
  static constexpr int N = Img::kTileSize;

  CTileLineWriter(Img* img, int y) : img_(img), y_(y) {}
  [[gnu::always_inline]] Pixel Get(int x) {
    const int c = int(unsigned(x) / N);
    if (c != col_) Load(c);
    return row_ != nullptr ? row_[x & (N - 1)] : flat_;
  }
  [[gnu::always_inline]] void Set(int x, Pixel v) {
    const int c = int(unsigned(x) / N);
    if (c != col_) Load(c);
    if (row_ != nullptr && counted_) {
      row_[x & (N - 1)] = v;
      return;
    }
    img_->PixelSet(x, y_, v);
    Load(c);
    counted_ = true;
  }
  // The tile row of x's column, where Set now writes straight, or null while a Set there would
  // still go through the image.
  [[gnu::always_inline]] Pixel* Direct(int x) const {
    return int(unsigned(x) / N) == col_ && counted_ ? row_ : nullptr;
  }

 private:
  void Load(int c) {
    col_ = c;
    counted_ = false;
    auto* t = img_->Tile(c, y_ / N);
    if (t == nullptr) {
      row_ = nullptr;
      flat_ = img_->Color(c, y_ / N);
      return;
    }
    row_ = t->PixelAddress(0, y_ & (N - 1));
  }

  Img* img_;
  int y_;
  int col_ = -1;
  bool counted_ = false;
  Pixel* row_ = nullptr;
  Pixel flat_{};
};

// The row source of FillBucket over a tiled reference.
template <class Img>
struct CTileRows {
  using Line = CTileLine<Img>;
  const Img& img;
  int Width() const { return img.Width(); }
  int Height() const { return img.Height(); }
  Line Fetch(int y) const { return Line(&img, y); }
};

}  // namespace kelm::bucket_detail
