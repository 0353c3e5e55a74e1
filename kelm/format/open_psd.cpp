// The PSD composite and thumbnail readers: each walks header, colour-mode data and image
// resources itself; the composite readers then skip the layer section and decode the merged
// channels one at a time into a buffer of one channel's size.
#include "kelm/format/open_psd.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kelm/base/bit_ops.h"
#include "kelm/base/file.h"
#include "kelm/format/psd_util.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"

namespace kelm {

namespace {

constexpr int kResThumbnail = 1036;
// Each PackBits pair of bytes gives at most 128 samples; deflate about 1032 for one byte.
constexpr int64_t kCompositeRlePerByte = 64;
constexpr int64_t kCompositeZipPerByte = 1032;

// A file opened, its header read and its colour-mode data and resources walked.
class CPsdQuickFile {
 public:
  // False for a file that cannot be opened or is shorter than its header.
  bool Open(const std::wstring& path) {
    if (!file_.OpenRead(path)) return false;
    size_ = int64_t(GetFileSize(path));
    uint8_t h[26];
    if (size_ < 26 || !file_.Read(h, 26)) return false;
    signature_ = CPSDUtil::Check8BPS(reinterpret_cast<char*>(h));
    channels = h[12] << 8 | h[13];
    rows = int64_t(Be32(h + 14));
    columns = int64_t(Be32(h + 18));
    depth = h[22] << 8 | h[23];
    mode = h[24] << 8 | h[25];
    return true;
  }
  bool SizeOk() const {
    return signature_ && rows > 0 && columns > 0 && rows <= kPsdMaxSide && columns <= kPsdMaxSide;
  }

  // The palette of an indexed file (at most 768 bytes); the section is skipped whole.
  void ReadColorMode(uint8_t* palette) {
    const int64_t length = Read32();
    const int64_t start = file_.Pos();
    if (palette != nullptr && mode == 2) file_.Read(palette, std::min<int64_t>(length, 768));
    SeekTo(start + length);
  }

  // Each resource block in turn; fn(id, data) sees the data of the blocks wanted(id) asks for.
  template <class Wanted, class Fn>
  void WalkResources(Wanted wanted, Fn fn) {
    const int64_t length = Read32();
    const int64_t end = file_.Pos() + length;
    std::vector<uint8_t> data;
    while (file_.Pos() + 12 <= end && !file_.ReadFailed()) {
      char sig[4];
      if (!file_.Read(sig, 4) || !CPSDUtil::Check8BIM(sig)) break;
      const int id = Read16();
      file_.Seek(Read8());
      file_.AlignSeek(2);
      const int64_t size = Read32();
      const int64_t at = file_.Pos();
      if (file_.ReadFailed() || at + size > end) break;
      if (wanted(id)) {
        data.assign(size_t(size), 0);
        if (size > 0 && !file_.Read(data.data(), size)) break;
        fn(id, data);
      }
      SeekTo(at + size);
      file_.AlignSeek(2);
    }
    SeekTo(end);
  }

  void SkipLayerSection() {
    const int64_t length = Read32();
    SeekTo(file_.Pos() + length);
  }

  uint8_t Read8() {
    uint8_t v = 0;
    file_.Read(&v, 1);
    return v;
  }
  int Read16() {
    uint8_t b[2] = {};
    file_.Read(b, 2);
    return b[0] << 8 | b[1];
  }
  uint32_t Read32() {
    uint8_t b[4] = {};
    file_.Read(b, 4);
    return Be32(b);
  }
  static uint32_t Be32(const uint8_t* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  }
  void SeekTo(int64_t pos) { file_.Seek(pos - file_.Pos()); }
  int64_t Remaining() const { return std::max<int64_t>(0, size_ - file_.Pos()); }
  CFileSeek& File() { return file_; }

  int channels = 0;
  int64_t rows = 0;
  int64_t columns = 0;
  int depth = 0;
  int mode = 0;

 private:
  CFileSeek file_;
  int64_t size_ = 0;
  bool signature_ = false;
};

// The merged channels of a composite, one after another into one buffer.
class CPsdChannels {
 public:
  // Reads the compression and, for PackBits, passes the row-count table. False when the data
  // cannot hold even one channel of rowBytes x rows bytes.
  bool Begin(CPsdQuickFile& f, int64_t rowBytes) {
    f_ = &f;
    rowBytes_ = rowBytes;
    compression_ = f.Read16();
    if (compression_ > 3) return false;
    if (compression_ == 1) {
      const int64_t table = int64_t{f.channels} * f.rows * 2;
      if (table > f.Remaining()) return false;
      f.File().Seek(table);
    }
    const int64_t n = rowBytes * f.rows;
    const int64_t room = f.Remaining();
    if (compression_ == 1 ? n > kCompositeRlePerByte * room + 128
        : compression_ == 0 ? n > room
                            : n > kCompositeZipPerByte * room + 1024)
      return false;
    return buffer_.Resize(int(rowBytes), int(f.rows));
  }
  // The next channel into the buffer; false when it did not decode to its size.
  bool Next() {
    const int64_t n = rowBytes_ * f_->rows;
    switch (compression_) {
      case 0: return n <= f_->Remaining() && f_->File().Read(buffer_.Pixels(), n);
      case 1: return CPSDUtil::UnPackRLE_Old(f_->File(), &buffer_, int(n));
      default: return CPSDUtil::UnPackZip(f_->File(), &buffer_, uint16_t(compression_));
    }
  }
  const uint8_t* Row(int64_t y) const { return &buffer_.Pixels()[y * rowBytes_].v; }

 private:
  CPsdQuickFile* f_ = nullptr;
  int64_t rowBytes_ = 0;
  int compression_ = 0;
  CImage8 buffer_;
};

}  // namespace

bool OpenPSD(std::wstring path, CImage32* image) {
  if (image == nullptr) return false;
  CPsdQuickFile f;
  if (!f.Open(path) || !f.SizeOk() || f.mode >= 4) return false;
  const int kind = f.channels == 1 && f.mode == 0 ? 1 : f.channels == 1 && f.mode == 1 ? 8 : 32;
  if (f.depth != (kind == 1 ? 1 : 8) || f.channels == 0) return false;
  uint8_t palette[768] = {};
  f.ReadColorMode(palette);
  f.WalkResources([](int) { return false; }, [](int, const std::vector<uint8_t>&) {});
  f.SkipLayerSection();
  const int w = int(f.columns), h = int(f.rows);
  const int64_t rowBytes = kind == 1 ? (int64_t{w} + 7) / 8 : w;
  CPsdChannels channels;
  if (!channels.Begin(f, rowBytes) || !image->Resize(w, h)) return false;
  image->Fill(TBpp32::FromValue(0xFFFFFFFFu));
  // Channels past these change nothing: RGB takes four, grey two, indexed one.
  const int useful = kind != 32 ? 1 : f.mode == 3 ? 4 : f.mode == 1 ? 2 : f.mode == 2 ? 1 : 0;
  for (int c = 0; c < std::min(f.channels, useful); ++c) {
    if (!channels.Next()) break;
    for (int y = 0; y < h; ++y) {
      const uint8_t* src = channels.Row(y);
      TBpp32* row = image->PixelAddress(0, y);
      if (kind == 1) {
        for (int64_t i = 0; i < rowBytes; ++i) {
          uint8_t b = src[i];
          CBitOp::UpsideDown8(&b);
          for (int bit = 0; bit < 8; ++bit) {
            const int64_t x = 8 * i + bit;
            if ((b >> bit & 1) != 0 && x < w) row[x] = TBpp32::FromValue(0xFF000000u);
          }
        }
      } else if (kind == 8 || (f.mode == 1 && c == 0)) {
        for (int x = 0; x < w; ++x) row[x] = TBpp32{src[x], src[x], src[x], uint8_t(kind == 8 ? 255 : row[x].a)};
      } else if (f.mode == 1) {
        for (int x = 0; x < w; ++x) row[x].a = src[x];
      } else if (f.mode == 2) {
        for (int x = 0; x < w; ++x) row[x] = TBpp32{palette[512 + src[x]], palette[256 + src[x]], palette[src[x]], 255};
      } else {
        for (int x = 0; x < w; ++x) {
          uint8_t* slot = c == 0 ? &row[x].r : c == 1 ? &row[x].g : c == 2 ? &row[x].b : &row[x].a;
          *slot = src[x];
        }
      }
    }
  }
  return true;
}

bool OpenPSD(std::wstring path, CImage8* image8, CImage1* image1) {
  CPsdQuickFile f;
  if (!f.Open(path) || !f.SizeOk() || f.channels != 1) return false;
  const bool grey = f.mode == 1 && f.depth == 8 && image8 != nullptr;
  const bool bitmap = f.mode == 0 && f.depth == 1 && image1 != nullptr;
  if (!grey && !bitmap) return false;
  f.ReadColorMode(nullptr);
  f.WalkResources([](int) { return false; }, [](int, const std::vector<uint8_t>&) {});
  f.SkipLayerSection();
  const int w = int(f.columns), h = int(f.rows);
  const int64_t rowBytes = bitmap ? (int64_t{w} + 7) / 8 : w;
  CPsdChannels channels;
  if (!channels.Begin(f, rowBytes)) return false;
  if (image1 != nullptr && !image1->Resize(w, h)) return false;
  if (image8 != nullptr && !image8->Resize(w, h)) return false;
  if (!channels.Next()) return true;
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = channels.Row(y);
    if (bitmap) {
      // The file keeps the leftmost pixel in the high bit, we in the low one.
      for (int64_t i = 0; i < rowBytes; ++i) {
        uint8_t b = src[i];
        CBitOp::UpsideDown8(&b);
        image1->PixelSet8(int(8 * i), y, TBpp1{b});
      }
    } else {
      TBpp8* row = image8->PixelAddress(0, y);
      for (int x = 0; x < w; ++x) row[x].v = uint8_t(255 - src[x]);
    }
  }
  return true;
}

bool OpenPSDThumb(std::wstring path, CImage32* image, int* width, int* height, TPsdJpegDecoder decoder) {
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  if (image == nullptr) return false;
  CPsdQuickFile f;
  bool read = false;
  if (f.Open(path)) {
    if (width != nullptr) *width = int(std::min<int64_t>(f.columns, INT32_MAX));
    if (height != nullptr) *height = int(std::min<int64_t>(f.rows, INT32_MAX));
    f.ReadColorMode(nullptr);
    f.WalkResources([](int id) { return id == kResThumbnail; }, [&](int, const std::vector<uint8_t>& data) {
      if (data.size() < 28) return;
      const uint8_t* d = data.data();
      const uint32_t format = CPsdQuickFile::Be32(d);
      const int64_t w = CPsdQuickFile::Be32(d + 4), h = CPsdQuickFile::Be32(d + 8);
      const int64_t rowBytes = CPsdQuickFile::Be32(d + 12), compressed = CPsdQuickFile::Be32(d + 20);
      const int64_t room = int64_t(data.size()) - 28;
      if (format == 0) {
        // Every row of three bytes a pixel must lie within the block.
        if (w <= 0 || h <= 0 || w > kPsdMaxSide || h > kPsdMaxSide || rowBytes < 3 * w ||
            (h - 1) * rowBytes + 3 * w > room || !image->Resize(int(w), int(h)))
          return;
        for (int64_t y = 0; y < h; ++y) {
          const uint8_t* src = d + 28 + y * rowBytes;
          TBpp32* row = image->PixelAddress(0, int(y));
          for (int64_t x = 0; x < w; ++x) row[x] = TBpp32{src[3 * x], src[3 * x + 1], src[3 * x + 2], 255};
        }
        read = true;
      } else if (format == 1 && decoder != nullptr && compressed > 0 && compressed <= room) {
        read = decoder(image, d + 28, int(compressed));
      }
    });
  }
  if (!read) {
    image->Resize(128, 128);
    // Cells of 16 pixels: a period of 32.
    image->FillChecker(TBpp32::FromValue(0xFFF0F0F0u), TBpp32::FromValue(0xFFD0D0D0u), 32);
  }
  return read;
}

}  // namespace kelm
