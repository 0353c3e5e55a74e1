#include "kelm/filter/histogram.h"

#include <algorithm>

#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace {

using Hist = unsigned long long;

// The 8-bit value of a channel: 16-bit channels by their high byte.
inline unsigned Byte(uint8_t v) { return v; }
inline unsigned Byte(uint16_t v) { return unsigned(v >> 8); }

// Adds n pixels of value p to the histograms.
struct Combined {
  Hist* h;
  void operator()(TBpp8 p, Hist n) const { h[p.v] += n; }
  template <class P>
  void operator()(const P& p, Hist n) const {
    if (p.a == 0) return;
    h[Byte(p.r)] += n;
    h[Byte(p.g)] += n;
    h[Byte(p.b)] += n;
  }
};
struct Channels {
  Hist* r;
  Hist* g;
  Hist* b;
  template <class P>
  void operator()(const P& p, Hist n) const {
    if (p.a == 0) return;
    r[Byte(p.r)] += n;
    g[Byte(p.g)] += n;
    b[Byte(p.b)] += n;
  }
};

template <class Image, class Count>
void CountPlain(const Image* image, Count count) {
  using P = typename Image::Pixel;
  if (image == nullptr || !image->HasPixels()) return;
  const auto* base = reinterpret_cast<const uint8_t*>(image->Pixels());
  for (int y = 0; y < image->Height(); ++y) {
    const P* row = reinterpret_cast<const P*>(base + ptrdiff_t{y} * image->BytesPerRow());
    for (int x = 0; x < image->Width(); ++x) count(row[x], 1);
  }
}

template <class T, class Count>
void CountTiled(const CImageTile<T, 128>* image, Count count) {
  using P = typename T::Pixel;
  if (image == nullptr) return;
  constexpr int N = 128;
  for (int r = 0; r < image->Rows(); ++r) {
    const int h = std::min(N, image->Height() - r * N);
    for (int c = 0; c < image->Columns(); ++c) {
      const int w = std::min(N, image->Width() - c * N);
      if (w <= 0 || h <= 0) continue;
      const T* tile = image->Tile(c, r);
      if (tile == nullptr) {
        count(image->Color(c, r), Hist(w) * Hist(h));
        continue;
      }
      for (int y = 0; y < h; ++y) {
        const P* row = tile->PixelAddress(0, y);
        for (int x = 0; x < w; ++x) count(row[x], 1);
      }
    }
  }
}

}  // namespace

void GetHistBuf(Hist* hist, const CImage64* image) { CountPlain(image, Combined{hist}); }
void GetHistBuf(Hist* hist, const CImage32* image) { CountPlain(image, Combined{hist}); }
void GetHistBuf(Hist* hist, const CImage8* image) { CountPlain(image, Combined{hist}); }
void GetHistBuf(Hist* red, Hist* green, Hist* blue, const CImage64* image) {
  CountPlain(image, Channels{red, green, blue});
}
void GetHistBuf(Hist* red, Hist* green, Hist* blue, const CImage32* image) {
  CountPlain(image, Channels{red, green, blue});
}

void GetHistBuf(Hist* hist, const CImageTile<CImage64, 128>* image) {
  CountTiled(image, Combined{hist});
}
void GetHistBuf(Hist* hist, const CImageTile<CImage32, 128>* image) {
  CountTiled(image, Combined{hist});
}
void GetHistBuf(Hist* hist, const CImageTile<CImage8, 128>* image) {
  CountTiled(image, Combined{hist});
}
void GetHistBuf(Hist* red, Hist* green, Hist* blue, const CImageTile<CImage64, 128>* image) {
  CountTiled(image, Channels{red, green, blue});
}
void GetHistBuf(Hist* red, Hist* green, Hist* blue, const CImageTile<CImage32, 128>* image) {
  CountTiled(image, Channels{red, green, blue});
}

}  // namespace kelm
