#include "kelm/format/psd_util.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

#include "kelm/base/file.h"
#include "kelm/base/zlib_util.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace {

constexpr int kPsdHeaderBytes = 26;
// A repeat of 120, the unit of a constant row.
constexpr int kPsdRunUnit = 120;
constexpr uint8_t kPsdRunUnitHeader = 0x89;
constexpr int kPsdMaxRun = 125;

// Reads the stream's bytes one at a time through stdio's own buffer and puts the stream's counted
// position right after the last byte taken: the runs of a channel do not say where they end, so
// the decoders must not read ahead of them.
class CPsdByteIn {
 public:
  explicit CPsdByteIn(CFileSeek& file) : file_(file), f_(file.File()) {
    start_ = f_ != nullptr ? ftello(f_) : -1;
  }
  ~CPsdByteIn() {
    if (start_ < 0) return;
    file_.SeekSet();
    file_.Seek(start_ + used_);
  }
  CPsdByteIn(const CPsdByteIn&) = delete;
  CPsdByteIn& operator=(const CPsdByteIn&) = delete;

  bool Ok() const { return start_ >= 0 && !ended_; }
  // The next byte, or -1 at the end of the file (then Ok turns false).
  int Get() {
    if (!Ok()) return -1;
    const int c = getc(f_);
    if (c == EOF) {
      ended_ = true;
      return -1;
    }
    ++used_;
    return c;
  }
  // n bytes into out (null: skipped); false when the file ends first.
  bool Take(uint8_t* out, int n) {
    if (!Ok()) return false;
    if (n <= 0) return true;
    if (out != nullptr) {
      const size_t got = fread(out, 1, size_t(n), f_);
      used_ += int64_t(got);
      if (got != size_t(n)) ended_ = true;
    } else {
      for (int i = 0; i < n; ++i) {
        if (Get() < 0) break;
      }
    }
    return Ok();
  }

 private:
  CFileSeek& file_;
  FILE* f_;
  int64_t start_ = -1;
  int64_t used_ = 0;
  bool ended_ = false;
};

// The runs of one row or block: decodes into out[0, size) and tells what the runs produced,
// cut bytes included. Stops once the runs consumed at least `budget` bytes (the counted form)
// or produced at least `want` bytes (the uncounted form), or at the end of the file.
struct CPsdRunResult {
  int64_t produced = 0;
  int64_t consumed = 0;
  bool ended = false;  // the file ended inside the runs
};

CPsdRunResult DecodeRuns(CPsdByteIn& in, uint8_t* out, int64_t size, int64_t budget,
                         int64_t want) {
  CPsdRunResult r;
  uint8_t literal[128];
  while (r.consumed < budget && r.produced < want) {
    const int h = in.Get();
    if (h < 0) {
      r.ended = true;
      break;
    }
    const int n = int(int8_t(uint8_t(h)));
    if (n >= 0) {
      const int k = n + 1;
      if (!in.Take(literal, k)) {
        r.ended = true;
        break;
      }
      r.consumed += k + 1;
      if (out != nullptr && r.produced < size) {
        const int64_t fit = std::min<int64_t>(k, size - r.produced);
        std::memcpy(out + r.produced, literal, size_t(fit));
      }
      r.produced += k;
    } else if (n != -128) {
      const int v = in.Get();
      if (v < 0) {
        r.ended = true;
        break;
      }
      const int k = 1 - n;
      r.consumed += 2;
      if (out != nullptr && r.produced < size) {
        const int64_t fit = std::min<int64_t>(k, size - r.produced);
        std::memset(out + r.produced, v, size_t(fit));
      }
      r.produced += k;
    } else {
      r.consumed += 1;
    }
  }
  return r;
}

uint16_t FromBE16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Counted PackBits over rows of rowBytes bytes; store puts a finished row into the image.
template <class Store>
bool UnPackCounted(CFileSeek& file, int width, int height, int64_t rowBytes, int64_t total,
                   const std::vector<unsigned short>& counts, int channel, Store store) {
  if (width <= 0 || height <= 0 || channel < 0) return false;
  const int64_t first = int64_t{channel} * height;
  if (first + height > int64_t(counts.size())) return false;
  std::vector<uint8_t> row(size_t(rowBytes), 0);
  CPsdByteIn in(file);
  int64_t produced = 0;
  bool lastExact = false, ok = true;
  int y = 0;
  for (; y < height && ok; ++y) {
    const int64_t c = counts[size_t(first + y)];
    std::fill(row.begin(), row.end(), 0);
    const CPsdRunResult r =
        DecodeRuns(in, row.data(), rowBytes, c, std::numeric_limits<int64_t>::max());
    // A row the file ends in keeps what it decoded.
    store(y, row.data());
    produced += r.produced;
    lastExact = r.consumed == c;
    // A row that produced more than its width was cut: the channel does not add up.
    ok = !r.ended && r.produced <= rowBytes;
  }
  // Rows the channel did not reach hold no data of the file.
  std::fill(row.begin(), row.end(), 0);
  for (; y < height; ++y) store(y, row.data());
  return ok && produced == total && lastExact;
}

// Plain-image rows as bytes: the images keep their rows contiguous, width samples each.
template <class Image>
uint8_t* RowBytes(Image* image, int y) {
  return reinterpret_cast<uint8_t*>(image->PixelAddress(0, y));
}

// The high byte of a 16-bit sample, the byte itself of an 8-bit one.
inline uint8_t Sample8(const TBpp8& p) { return p.v; }
inline uint8_t Sample8(const TBpp16& p) { return uint8_t(p.v >> 8); }

// Runs fn(pixel, sample) for every pixel of each row of the channel that the destination holds,
// through the destination's first row cache.
template <class Tile, class Src, class Fn>
void PlaceRows(Tile* dst, const Src* src, Fn fn) {
  if (dst == nullptr || src == nullptr || !src->HasPixels()) return;
  const int w = std::min(dst->Width(), src->Width());
  const int h = std::min(dst->Height(), src->Height());
  if (w <= 0 || h <= 0) return;
  auto* row = dst->CacheMT(0, 0);
  if (row == nullptr) return;
  for (int y = 0; y < h; ++y) {
    dst->CachePush(row, 0, y, dst->Width());
    const auto* s = src->PixelAddress(0, y);
    for (int x = 0; x < w; ++x) fn(row[x], Sample8(s[x]));
    dst->CachePop(row, 0, y, dst->Width());
  }
}

// ---- Writing ----

// Loads the cells of row y under [x0, x1) into the first row cache; null when nothing lies inside.
template <class Tile>
const typename Tile::PixelType* PushRow(const Tile& image, int y, int64_t x0, int64_t x1) {
  if (y < 0 || y >= image.Height() || x0 >= x1) return nullptr;
  auto* buf = image.CacheMT(0, y);
  if (buf == nullptr) return nullptr;
  return image.CachePush(buf, int(x0), y, int(x1 - x0));
}

// Gathers row y of the rectangle into out: pixels inside through conv(row cache, x), outside
// as outside. False when the row lies outside the image (then all of it is `outside`).
template <class Tile, class Conv>
bool GatherRow(const Tile& image, int y, const NRECT& r, uint8_t outside, uint8_t* out,
               Conv conv) {
  const int64_t left = r.x, right = int64_t{r.x} + r.width;
  const int64_t x0 = std::max<int64_t>(left, 0);
  const int64_t x1 = std::min<int64_t>(right, image.Width());
  const auto* buf = PushRow(image, y, x0, x1);
  if (buf == nullptr) {
    std::memset(out, outside, size_t(r.width));
    return y >= 0 && y < image.Height();
  }
  uint8_t* o = out;
  for (int64_t x = left; x < x0; ++x) *o++ = outside;
  for (int64_t x = x0; x < x1; ++x) *o++ = conv(buf, x);
  for (int64_t x = x1; x < right; ++x) *o++ = outside;
  return true;
}

// The writer of every SetChannel form. rowFn(y, out) fills the row and returns -1, or the one
// value of a row it did not fill.
template <class RowFn>
int64_t WriteChannel(CFileSeek& file, bool rle, const NRECT& r, RowFn rowFn) {
  if (r.width < 0 || r.height < 0) return -1;
  std::vector<uint8_t> row(size_t(r.width) + 1);
  if (!rle) {
    for (int i = 0; i < r.height; ++i) {
      const int v = rowFn(r.y + i, row.data());
      if (v >= 0) std::memset(row.data(), v, size_t(r.width));
      file.Write(row.data(), r.width);
    }
    return int64_t{r.width} * r.height;
  }
  // The count table is reserved now and patched once the rows are known.
  std::vector<uint8_t> table(size_t(r.height) * 2, 0);
  file.Write(table.data(), int64_t(table.size()));
  std::vector<uint8_t> coded;
  coded.reserve(size_t(r.width) + size_t(r.width) / kPsdMaxRun + 8);
  int64_t data = 0;
  bool fits = true;
  for (int i = 0; i < r.height; ++i) {
    coded.clear();
    const int v = rowFn(r.y + i, row.data());
    if (v >= 0) {
      CPSDUtil::PackRLERun(r.width, uint8_t(v), coded);
    } else {
      CPSDUtil::PackRLE(row.data(), size_t(r.width), coded);
    }
    if (coded.size() > CPSDUtil::kMaxRowCount) fits = false;
    table[size_t(i) * 2] = uint8_t(coded.size() >> 8);
    table[size_t(i) * 2 + 1] = uint8_t(coded.size());
    file.Write(coded.data(), int64_t(coded.size()));
    data += int64_t(coded.size());
  }
  if (!table.empty()) {
    file.Seek(-(data + int64_t(table.size())));
    file.Write(table.data(), int64_t(table.size()));
    file.Seek(data);
  }
  if (!fits) return -1;
  return data + int64_t(table.size());
}

inline uint8_t ColorByte(TBpp32 c, int channel) {
  switch (channel) {
    case 0:
      return c.r;
    case 1:
      return c.g;
    case 2:
      return c.b;
    default:
      return c.a;
  }
}

template <class Src>
bool UnPackZipImpl(CFileSeek& file, Src* image, unsigned short compression) {
  constexpr bool kWide = std::is_same_v<Src, CImage16>;
  if (image == nullptr || !image->HasPixels() || file.File() == nullptr) return false;
  if (compression != CPSDUtil::kZip && compression != CPSDUtil::kZipPredict) return false;
  const int w = image->Width(), h = image->Height();
  const int64_t rowBytes = int64_t{w} * (kWide ? 2 : 1);
  const int64_t capacity = rowBytes * h;
  if (w <= 0 || h <= 0 || capacity > std::numeric_limits<int32_t>::max()) return false;
  uint8_t* block = reinterpret_cast<uint8_t*>(image->Pixels());
  FILE* f = file.File();
  const int64_t start = ftello(f);
  if (start < 0) return false;
  int32_t produced = 0, consumed = 0;
  bool ok = ZlibDecode(f, block, &produced, int32_t(capacity), &consumed);
  if (produced < 0 || produced > capacity) produced = 0;
  // What the stream did not fill holds no data of the file.
  std::memset(block + produced, 0, size_t(capacity - produced));
  ok = ok && produced == capacity;
  // The inflater reads in blocks: the next channel starts right after the used bytes.
  file.SeekSet();
  file.Seek(start + std::max(consumed, 0));
  for (int y = 0; y < h; ++y) {
    if constexpr (kWide) {
      TBpp16* p = image->PixelAddress(0, y);
      const uint8_t* b = reinterpret_cast<const uint8_t*>(p);
      for (int x = 0; x < w; ++x) {
        const uint8_t* s = b + int64_t{x} * 2;
        p[x].v = FromBE16(s);
      }
      if (compression == CPSDUtil::kZipPredict) {
        for (int x = 1; x < w; ++x) p[x].v = uint16_t(p[x].v + p[x - 1].v);
      }
    } else if (compression == CPSDUtil::kZipPredict) {
      TBpp8* p = image->PixelAddress(0, y);
      for (int x = 1; x < w; ++x) p[x].v = uint8_t(p[x].v + p[x - 1].v);
    }
  }
  return ok;
}

}  // namespace

bool CPSDUtil::Check8BPS(const char* p) { return p != nullptr && std::memcmp(p, "8BPS", 4) == 0; }
bool CPSDUtil::Check8BIM(const char* p) { return p != nullptr && std::memcmp(p, "8BIM", 4) == 0; }

bool CPSDUtil::CheckPSDHeader(const std::wstring& path, int* depth) {
  CFileSeek file;
  char head[kPsdHeaderBytes];
  if (!file.OpenRead(path) || !file.Read(head, sizeof head) || !Check8BPS(head)) return false;
  const auto* u = reinterpret_cast<const uint8_t*>(head);
  const int channels = FromBE16(u + 12);
  const int mode = FromBE16(u + 24);
  int d = 32;
  if (channels == 1 && mode == 0) d = 1;
  if (channels == 1 && mode == 1) d = 8;
  if (depth != nullptr) *depth = d;
  return true;
}

bool CPSDUtil::CheckPSDGray(const std::wstring& path) {
  CFileSeek file;
  char head[kPsdHeaderBytes];
  if (!file.OpenRead(path) || !file.Read(head, sizeof head) || !Check8BPS(head)) return false;
  return FromBE16(reinterpret_cast<const uint8_t*>(head) + 24) == 1;
}

bool CPSDUtil::ReadRLECounts(CFileSeek& file, std::vector<unsigned short>& counts, int n) {
  counts.clear();
  if (n < 0) return false;
  if (n == 0) return true;
  std::vector<uint8_t> raw(size_t(n) * 2);
  if (!file.Read(raw.data(), int64_t(raw.size()))) return false;
  counts.resize(size_t(n));
  for (size_t i = 0; i < size_t(n); ++i) counts[i] = FromBE16(&raw[i * 2]);
  return true;
}

bool CPSDUtil::UnPackRLE(CFileSeek& file, CImage8* image, int total,
                         const std::vector<unsigned short>& counts, int channel) {
  if (image == nullptr || !image->HasPixels()) return false;
  const int w = image->Width();
  return UnPackCounted(file, w, image->Height(), w, total, counts, channel,
                       [&](int y, const uint8_t* row) { std::memcpy(RowBytes(image, y), row, size_t(w)); });
}

bool CPSDUtil::UnPackRLE(CFileSeek& file, CImage16* image, int total,
                         const std::vector<unsigned short>& counts, int channel) {
  if (image == nullptr || !image->HasPixels()) return false;
  const int w = image->Width();
  return UnPackCounted(file, w, image->Height(), int64_t{w} * 2, int64_t{total} * 2, counts,
                       channel, [&](int y, const uint8_t* row) {
                         TBpp16* p = image->PixelAddress(0, y);
                         for (int x = 0; x < w; ++x) p[x].v = FromBE16(row + int64_t{x} * 2);
                       });
}

bool CPSDUtil::UnPackRLE_Old(CFileSeek& file, CImage8* image, int total) {
  if (image == nullptr || !image->HasPixels() || total < 0) return false;
  const int64_t size = image->PixelCount();
  uint8_t* block = reinterpret_cast<uint8_t*>(image->Pixels());
  CPsdByteIn in(file);
  const CPsdRunResult r = DecodeRuns(in, block, size, std::numeric_limits<int64_t>::max(), total);
  // What the runs did not reach holds no data of the file.
  if (r.produced < size) std::memset(block + r.produced, 0, size_t(size - r.produced));
  return !r.ended && r.produced == total && r.produced <= size;
}

bool CPSDUtil::SeekRLE_Old(CFileSeek& file, int total) {
  if (total < 0) return false;
  CPsdByteIn in(file);
  const CPsdRunResult r =
      DecodeRuns(in, nullptr, 0, std::numeric_limits<int64_t>::max(), total);
  return !r.ended && r.produced == total;
}

bool CPSDUtil::UnPackZip(CFileSeek& file, CImage8* image, unsigned short compression) {
  return UnPackZipImpl(file, image, compression);
}
bool CPSDUtil::UnPackZip(CFileSeek& file, CImage16* image, unsigned short compression) {
  return UnPackZipImpl(file, image, compression);
}

bool CPSDUtil::PackRLE(const std::vector<unsigned char>& src, std::vector<unsigned char>& dst) {
  return PackRLE(src.data(), src.size(), dst);
}

bool CPSDUtil::PackRLE(const unsigned char* src, size_t n, std::vector<unsigned char>& dst) {
  if (n == 0) return true;
  // The worst case is 3 bytes for 2: "a b b c c d d" codes as literals of two (a b, b c, c d),
  // each run beginning with the byte equal to the one that ended the run before.
  const size_t start = dst.size();
  dst.resize(start + n + n / 2 + 2);
  uint8_t* o = dst.data() + start;
  size_t s = 0;
  while (s < n) {
    if (s + 1 == n) {
      *o++ = 0;
      *o++ = src[s];
      break;
    }
    size_t k;
    if (src[s] == src[s + 1]) {
      k = 2;
      while (s + k < n && k < size_t(kPsdMaxRun) && src[s + k] == src[s]) ++k;
      *o++ = uint8_t(1 - int(k));
      *o++ = src[s];
    } else {
      k = 1;
      while (s + k < n && k < size_t(kPsdMaxRun) && src[s + k] != src[s + k - 1]) ++k;
      *o++ = uint8_t(k - 1);
      std::memcpy(o, src + s, k);
      o += k;
    }
    s += k;
  }
  dst.resize(size_t(o - dst.data()));
  return true;
}

bool CPSDUtil::PackRLERun(int n, unsigned char value, std::vector<unsigned char>& dst) {
  if (n <= 0) return true;
  for (int i = n / kPsdRunUnit; i > 0; --i) {
    dst.push_back(kPsdRunUnitHeader);
    dst.push_back(value);
  }
  const int rest = n % kPsdRunUnit;
  if (rest != 0) {
    dst.push_back(uint8_t(1 - rest));
    dst.push_back(value);
  }
  return true;
}

// ---- Placing decoded channels ----

namespace {

template <class Src>
void Place1T(CImageTile<CImage32, 128>* dst, const Src* src) {
  PlaceRows(dst, src, [](TBpp32& p, uint8_t v) {
    p.r = p.g = p.b = v;
    p.a = 255;
  });
}

template <class Src>
void Place2T(CImageTile<CImage32, 128>* dst, const Src* src, int channel) {
  if (channel == 0) {
    PlaceRows(dst, src, [](TBpp32& p, uint8_t v) { p.r = p.g = p.b = v; });
  } else if (channel == CPSDUtil::kChannelAlpha) {
    PlaceRows(dst, src, [](TBpp32& p, uint8_t v) { p.a = v; });
  }
}

// The byte of the 32-bit pixel a channel id fills, null for ids the layout ignores.
using TPsdSlot = uint8_t TBpp32::*;

template <class Src>
void PlaceSlot(CImageTile<CImage32, 128>* dst, const Src* src, TPsdSlot slot) {
  if (slot != nullptr) PlaceRows(dst, src, [slot](TBpp32& p, uint8_t v) { p.*slot = v; });
}

// RGB: 0 red, 1 green, 2 blue, the transparency alpha; the user mask and unknown ids nothing.
TPsdSlot SlotRGB(int channel) {
  switch (channel) {
    case 0: return &TBpp32::r;
    case 1: return &TBpp32::g;
    case 2: return &TBpp32::b;
    case CPSDUtil::kChannelAlpha: return &TBpp32::a;
    default: return nullptr;
  }
}

// CMYK packed as the file holds it: cyan in alpha, magenta in green, yellow in blue, black in
// red; the transparency goes to an image of its own.
TPsdSlot SlotCMYK(int channel) {
  switch (channel) {
    case 0: return &TBpp32::a;
    case 1: return &TBpp32::g;
    case 2: return &TBpp32::b;
    case 3: return &TBpp32::r;
    default: return nullptr;
  }
}

template <class Src>
void Place4T(CImageTile<CImage32, 128>* dst, const Src* src, int channel) {
  PlaceSlot(dst, src, SlotRGB(channel));
}

template <class Src>
void Place5T(CImageTile<CImage32, 128>* dst, CImageTile<CImage8, 128>* alpha, const Src* src,
             int channel) {
  if (channel == CPSDUtil::kChannelAlpha) {
    PlaceRows(alpha, src, [](TBpp8& a, uint8_t v) { a.v = v; });
    return;
  }
  PlaceSlot(dst, src, SlotCMYK(channel));
}

}  // namespace

void CPSDUtil::GetChannel1T(CImageTile<CImage32, 128>* dst, const CImage8* src) { Place1T(dst, src); }
void CPSDUtil::GetChannel1T(CImageTile<CImage32, 128>* dst, const CImage16* src) { Place1T(dst, src); }
void CPSDUtil::GetChannel2T(CImageTile<CImage32, 128>* dst, const CImage8* src, int channel) {
  Place2T(dst, src, channel);
}
void CPSDUtil::GetChannel2T(CImageTile<CImage32, 128>* dst, const CImage16* src, int channel) {
  Place2T(dst, src, channel);
}
void CPSDUtil::GetChannel4T(CImageTile<CImage32, 128>* dst, const CImage8* src, int channel) {
  Place4T(dst, src, channel);
}
void CPSDUtil::GetChannel4T(CImageTile<CImage32, 128>* dst, const CImage16* src, int channel) {
  Place4T(dst, src, channel);
}
void CPSDUtil::GetChannel5T(CImageTile<CImage32, 128>* dst, CImageTile<CImage8, 128>* alpha,
                            const CImage8* src, int channel) {
  Place5T(dst, alpha, src, channel);
}
void CPSDUtil::GetChannel5T(CImageTile<CImage32, 128>* dst, CImageTile<CImage8, 128>* alpha,
                            const CImage16* src, int channel) {
  Place5T(dst, alpha, src, channel);
}

// ---- Writing channels ----

int64_t CPSDUtil::SetChannel(CFileSeek& file, const CImageTile<CImage64, 128>& image, int channel,
                             bool rle, const NRECT& r) {
  return WriteChannel(file, rle, r, [&](int y, uint8_t* out) {
    const bool inside = GatherRow(image, y, r, 0, out, [channel](const TBpp64* b, int64_t x) {
      const TBpp64& p = b[x];
      const uint16_t v = channel == 0 ? p.r : channel == 1 ? p.g : channel == 2 ? p.b : p.a;
      return uint8_t(v >> 8);
    });
    return inside ? -1 : 0;
  });
}

int64_t CPSDUtil::SetChannel(CFileSeek& file, const CImageTile<CImage32, 128>& image, int channel,
                             bool rle, const NRECT& r) {
  return WriteChannel(file, rle, r, [&](int y, uint8_t* out) {
    const bool inside = GatherRow(image, y, r, 0, out, [channel](const TBpp32* b, int64_t x) {
      return ColorByte(b[x], channel);
    });
    return inside ? -1 : 0;
  });
}

int64_t CPSDUtil::SetChannel(CFileSeek& file, const CImageTile<CImage8, 128>& image, TBpp32 color,
                             int channel, bool rle, const NRECT& r) {
  if (channel >= 0 && channel <= 2) {
    const int v = ColorByte(color, channel);
    return WriteChannel(file, rle, r, [v](int, uint8_t*) { return v; });
  }
  return WriteChannel(file, rle, r, [&](int y, uint8_t* out) {
    GatherRow(image, y, r, 0, out, [](const TBpp8* b, int64_t x) { return b[x].v; });
    return -1;
  });
}

int64_t CPSDUtil::SetChannel(CFileSeek& file, const CImageTile<CImage1, 128>& image, TBpp32 color,
                             int channel, bool rle, const NRECT& r) {
  if (channel >= 0 && channel <= 2) {
    const int v = ColorByte(color, channel);
    return WriteChannel(file, rle, r, [v](int, uint8_t*) { return v; });
  }
  return WriteChannel(file, rle, r, [&](int y, uint8_t* out) {
    // The 1-bit row cache packs eight pixels a byte, the leftmost in the lowest bit.
    GatherRow(image, y, r, 0, out, [](const TBpp1* b, int64_t x) {
      return uint8_t((b[x >> 3].v >> (x & 7)) & 1 ? 255 : 0);
    });
    return -1;
  });
}

int64_t CPSDUtil::SetChannelMask(CFileSeek& file, const CImageTile<CImage8, 128>& mask, bool rle,
                                 const NRECT& r) {
  return WriteChannel(file, rle, r, [&](int y, uint8_t* out) {
    GatherRow(mask, y, r, 255, out, [](const TBpp8* b, int64_t x) { return uint8_t(255 - b[x].v); });
    return -1;
  });
}

int64_t CPSDUtil::SetChannelMask(CFileSeek& file, const CImageTile<CImage16, 128>& mask, bool rle,
                                 const NRECT& r) {
  return WriteChannel(file, rle, r, [&](int y, uint8_t* out) {
    GatherRow(mask, y, r, 255, out,
              [](const TBpp16* b, int64_t x) { return uint8_t(255 - (b[x].v >> 8)); });
    return -1;
  });
}

}  // namespace kelm
