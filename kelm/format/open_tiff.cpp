#include "kelm/format/open_tiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "kelm/base/bit_ops.h"
#include "kelm/base/dpi_limits.h"
#include "kelm/base/file.h"
#include "kelm/format/read_rows.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace {

// No single allocation of libtiff's own (strip buffers, tag arrays, codec tables) may pass this,
// nor our buffer of one row of tiles: a lying tag then fails instead of taking the machine's
// memory. Strips are read in pieces and the RGBA interface in bands, so only tiles of absurd
// sizes come near it.
constexpr tmsize_t kTiffMaxBuffer = tmsize_t{192} << 20;
// The rows of 32-bit pixels the RGBA interface fills at once stay below this many bytes.
constexpr int64_t kTiffBandBytes = int64_t{32} << 20;

// ---- The file behind libtiff: our own file wrapper, read at libtiff's position ----

struct TTiffSource {
  CFileSeek file;
  uint64_t size = 0;
  uint64_t pos = 0;
};

tmsize_t TiffSourceRead(thandle_t h, void* buffer, tmsize_t n) {
  auto* s = static_cast<TTiffSource*>(h);
  if (n <= 0 || s->pos >= s->size) return 0;
  const uint64_t take = std::min<uint64_t>(uint64_t(n), s->size - s->pos);
  if (!s->file.ReadAt(int64_t(s->pos), buffer, int64_t(take))) return -1;
  s->pos += take;
  return tmsize_t(take);
}

tmsize_t TiffSourceWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t TiffSourceSeek(thandle_t h, toff_t offset, int whence) {
  auto* s = static_cast<TTiffSource*>(h);
  // A relative move arrives as a two's-complement offset.
  const uint64_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
  const uint64_t to = base + offset;
  if (int64_t(to) < 0) return toff_t(-1);
  s->pos = to;
  return to;
}

int TiffSourceClose(thandle_t) { return 0; }
toff_t TiffSourceSize(thandle_t h) { return static_cast<TTiffSource*>(h)->size; }
// Never mapped: a file cut short while mapped would end the process.
int TiffSourceMap(thandle_t, void**, toff_t*) { return 0; }
void TiffSourceUnmap(thandle_t, void*, toff_t) {}

// ---- libtiff's messages: kept for the refusal, never printed ----

int TiffKeepError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* detail = static_cast<std::string*>(user);
  if (detail->empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    *detail = module != nullptr && *module != '\0' ? std::string(module) + ": " + text : text;
  }
  return 1;  // handled: nothing reaches the process-wide handlers
}

// Warnings name tags libtiff passes over; it goes on with what it can use, and so do we.
int TiffDropWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The process-wide handlers print to stderr; messages without a file (a few codecs still send
// them) go nowhere. Nothing else in the program uses libtiff.
void SilenceTiffOnce() {
  static const bool silenced = [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return true;
  }();
  (void)silenced;
}

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};

// ---- What the file holds ----

// The target of the file's pixels and how its samples are read.
enum class TTiffRoute {
  kBilevel,  // 1-bit grey, into the 1-bit image
  kGrey,     // 2- to 16-bit grey, into the 8-bit image
  kColour,   // grey with alpha, RGB(A) and palette, read sample by sample into the 32-bit image
  kRgba,     // anything else libtiff's RGBA interface reads, into the 32-bit image
};

struct TTiffLayout {
  uint32_t width = 0, height = 0;
  uint16_t bits = 1, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
  uint16_t format = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE, orientation = ORIENTATION_TOPLEFT;
  int colours = 1;          // grey or palette 1, RGB 3
  bool alpha = false;       // the sample after the colours is alpha
  bool associated = false;  // ... premultiplied by it
  bool flipX = false, flipY = false;
  TTiffRoute route = TTiffRoute::kRgba;
  int depth = 0;
};

// The alpha sample as libtiff's RGBA interface decides it: an associated or unassociated extra
// sample, an unspecified one beyond three samples, or a fourth RGB sample without any
// ExtraSamples tag (taken as associated).
void FindTiffAlpha(TIFF* tif, TTiffLayout* l) {
  uint16_t count = 0;
  uint16_t* kinds = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds);
  if (l->samples <= l->colours) return;
  if (count >= 1 && kinds != nullptr) {
    if (kinds[0] == EXTRASAMPLE_ASSOCALPHA || kinds[0] == EXTRASAMPLE_UNASSALPHA) {
      l->alpha = true;
      l->associated = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
    } else if (kinds[0] == EXTRASAMPLE_UNSPECIFIED && l->samples > 3) {
      l->alpha = l->associated = true;
    }
  } else if (count == 0 && l->samples == 4 && l->photometric == PHOTOMETRIC_RGB) {
    l->alpha = l->associated = true;
  }
}

// The files read sample by sample, in strips or tiles, of the grey, RGB and palette
// interpretations at the depths below; separate planes at 8 and 16 bits too, gathered into
// interleaved rows (the RGBA interface premultiplies them and we would divide back, which loses
// colour under low alpha). Everything else goes through the RGBA interface.
TTiffRoute TiffRouteOf(const TTiffLayout& l) {
  const bool wide = l.bits == 8 || l.bits == 16;
  const bool plain = l.planar == PLANARCONFIG_CONTIG || l.samples == 1 || wide;
  if (!plain) return TTiffRoute::kRgba;
  switch (l.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      if (l.alpha) return wide ? TTiffRoute::kColour : TTiffRoute::kRgba;
      if (l.bits == 1) return l.samples == 1 ? TTiffRoute::kBilevel : TTiffRoute::kRgba;
      return wide || l.bits == 2 || l.bits == 4 ? TTiffRoute::kGrey : TTiffRoute::kRgba;
    case PHOTOMETRIC_RGB:
      return wide && l.samples >= 3 ? TTiffRoute::kColour : TTiffRoute::kRgba;
    case PHOTOMETRIC_PALETTE:
      return l.samples == 1 && (l.bits == 1 || l.bits == 2 || l.bits == 4 || l.bits == 8) ? TTiffRoute::kColour
                                                                                         : TTiffRoute::kRgba;
    default:
      return TTiffRoute::kRgba;
  }
}

// libtiff's orientations: the four of the first row's corner, the transposing four as their
// mirrored forms.
void TiffOrient(TTiffLayout* l) {
  switch (l->orientation) {
    case ORIENTATION_TOPRIGHT:
    case ORIENTATION_RIGHTTOP:
      l->flipX = true;
      break;
    case ORIENTATION_BOTRIGHT:
    case ORIENTATION_RIGHTBOT:
      l->flipX = l->flipY = true;
      break;
    case ORIENTATION_BOTLEFT:
    case ORIENTATION_LEFTBOT:
      l->flipY = true;
      break;
    default:
      break;
  }
}

// The most a stored byte of the compression can grow to when decoded; 0 where there is no
// useful bound (fax and JPEG codes, the newer codecs).
uint64_t TiffMaxExpansion(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE:
      return 1;
    case COMPRESSION_PACKBITS:
      return 64;  // two bytes give a run of 128
    case COMPRESSION_LZW:
      return 4096;  // a code of at least 9 bits gives a string of at most 4096 bytes
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
      return 1032;  // deflate's own bound
    default:
      return 0;
  }
}

// Whether the stored pixel data, counted only where it lies inside the file, could hold the
// pixels the directory announces: a small file must not make a huge image grow before the first
// failed read.
bool TiffDataCanHoldPixels(TIFF* tif, const TTiffLayout& l, uint64_t fileSize) {
  const uint64_t expansion = TiffMaxExpansion(l.compression);
  if (expansion == 0) return true;
  const uint32_t striles = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  uint64_t stored = 0;
  for (uint32_t i = 0; i < striles; ++i) {
    int error = 0;
    const uint64_t offset = TIFFGetStrileOffsetWithErr(tif, i, &error);
    const uint64_t count = TIFFGetStrileByteCountWithErr(tif, i, &error);
    if (error != 0) return false;
    // Striles that share bytes hold them once: no more than the file is counted.
    if (offset < fileSize) stored = std::min(fileSize, stored + std::min(count, fileSize - offset));
  }
  // libtiff's row size knows the packing (subsampled YCbCr too); a row of separate planes holds
  // one sample. Tiles decode whole, also where they reach past the image.
  const uint64_t row = TIFFScanlineSize64(tif) * (l.planar == PLANARCONFIG_SEPARATE ? l.samples : 1);
  const uint64_t tile = TIFFIsTiled(tif) ? TIFFTileSize64(tif) : 0;
  const uint64_t most = stored * expansion;  // a file is far below 2^52 bytes
  return (row == 0 || l.height <= most / row) && (tile == 0 || striles <= most / tile);
}

bool TiffRefuse(TTiffError* error, TTiffRefusal why) {
  error->refusal = why;
  return false;
}

// ---- Samples to 8 bits ----

// (v * 255 + 32767) / 65535: the nearest 8-bit value.
inline uint8_t Narrow16(uint32_t v) { return uint8_t((v * 255 + 32767) / 65535); }

// Divides associated alpha out, rounding to the nearest.
inline uint8_t TiffUnpremultiply(uint8_t c, uint8_t a) {
  if (a == 0) return 0;
  return uint8_t(std::min<uint32_t>(255, (uint32_t(c) * 255 + a / 2) / a));
}

// The row's n samples as bytes: 8 bits as they are, 16 bits narrowed, 1 to 4 bits either spread
// over 0..255 (scale) or kept as indexes.
void TiffSamplesToBytes(const uint8_t* in, int bits, size_t n, bool scale, uint8_t* out) {
  switch (bits) {
    case 8:
      std::memcpy(out, in, n);
      break;
    case 16:
      for (size_t i = 0; i < n; ++i) {
        uint16_t v;
        std::memcpy(&v, in + 2 * i, 2);  // libtiff has put it into the machine's order
        out[i] = Narrow16(v);
      }
      break;
    default: {
      const int perByte = 8 / bits;
      const uint32_t max = (1u << bits) - 1;
      for (size_t i = 0; i < n; ++i) {
        const int shift = 8 - bits * (int(i % perByte) + 1);
        const uint32_t v = (in[i / perByte] >> shift) & max;
        out[i] = uint8_t(scale ? v * 255 / max : v);
      }
      break;
    }
  }
}

// The 256 opaque colours of a palette file; entries past the file's count stay black.
void TiffPaletteColours(TIFF* tif, int bits, TBpp32* table) {
  uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
  std::fill(table, table + 256, TBpp32{0, 0, 0, 255});
  if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || r == nullptr || g == nullptr || b == nullptr) return;
  const int n = 1 << bits;
  // Some writers store 8-bit entries: when every entry is below 256 they are taken as they are.
  bool eight = true;
  for (int i = 0; i < n; ++i) eight = eight && r[i] < 256 && g[i] < 256 && b[i] < 256;
  const int shift = eight ? 0 : 8;
  for (int i = 0; i < n; ++i)
    table[i] = TBpp32{uint8_t(b[i] >> shift), uint8_t(g[i] >> shift), uint8_t(r[i] >> shift), 255};
}

// One row of 8-bit samples, stride a pixel, into a row of the 32-bit image.
void TiffColourRow(const uint8_t* s, const TTiffLayout& l, int stride, const TBpp32* palette, TBpp32* out) {
  for (uint32_t x = 0; x < l.width; ++x, s += stride) {
    TBpp32 p;
    if (l.photometric == PHOTOMETRIC_PALETTE) {
      p = palette[s[0]];
    } else if (l.colours == 1) {
      const uint8_t v = l.photometric == PHOTOMETRIC_MINISWHITE ? uint8_t(255 - s[0]) : s[0];
      p = TBpp32{v, v, v, 255};
    } else {
      p = TBpp32{s[2], s[1], s[0], 255};
    }
    if (l.alpha) {
      p.a = s[l.colours];
      if (l.associated) p = TBpp32{TiffUnpremultiply(p.b, p.a), TiffUnpremultiply(p.g, p.a), TiffUnpremultiply(p.r, p.a), p.a};
    }
    out[x] = p;
  }
}

// One file row of grey bytes into densities: white is zero keeps the value, black is zero inverts.
void TiffGreyRow(const uint8_t* s, const TTiffLayout& l, int stride, TBpp8* out) {
  const uint8_t mask = l.photometric == PHOTOMETRIC_MINISBLACK ? 0xFF : 0x00;
  for (uint32_t x = 0; x < l.width; ++x, s += stride) out[x].v = uint8_t(s[0] ^ mask);
}

// One file row of bits into ink: the file keeps the leftmost pixel in the top bit, the image in
// the lowest; black is zero is inverted.
void TiffBilevelRow(const uint8_t* in, const TTiffLayout& l, TBpp1* out) {
  const uint8_t mask = l.photometric == PHOTOMETRIC_MINISBLACK ? 0xFF : 0x00;
  const int bytes = int((l.width + 7) / 8);
  uint8_t* o = reinterpret_cast<uint8_t*>(out);
  for (int i = 0; i < bytes; ++i) {
    o[i] = uint8_t(in[i] ^ mask);
    CBitOp::UpsideDown8(&o[i]);
  }
  ClearPadBits(o, int(l.width));
}

// Right to left, for the orientations that start at the right.
template <class Pixel>
void MirrorTiffRow(Pixel* row, int width, std::vector<uint8_t>&) {
  std::reverse(row, row + width);
}
template <>
void MirrorTiffRow<TBpp1>(TBpp1* row, int width, std::vector<uint8_t>& scratch) {
  uint8_t* o = reinterpret_cast<uint8_t*>(row);
  scratch.assign(o, o + (width + 7) / 8);
  std::fill(o, o + (width + 7) / 8, uint8_t(0));
  for (int x = 0; x < width; ++x) {
    const int from = width - 1 - x;
    if ((scratch[size_t(from) >> 3] >> (from & 7)) & 1) o[x >> 3] |= uint8_t(1u << (x & 7));
  }
}

// Rows go into the image in its order; the file's order may run the other way.
template <class Image>
class CTiffRows {
 public:
  using Pixel = typename CReadRows<Image>::Pixel;
  CTiffRows(Image& image, const TTiffLayout& l, TProgressCallback callback)
      : rows_(image, int(l.width)), l_(l), callback_(callback) {}

  // The image row for file row r; null when the image has none.
  Pixel* Row(uint32_t r) { return rows_.Row(Y(r)); }
  void Store(Pixel* row, uint32_t r) {
    if (l_.flipX) MirrorTiffRow(row, int(l_.width), scratch_);
    rows_.Store(row, Y(r));
    CallbackPercent(callback_, int(r), int(l_.height));
  }

 private:
  int Y(uint32_t r) const { return int(l_.flipY ? l_.height - 1 - r : r); }
  CReadRows<Image> rows_;
  const TTiffLayout& l_;
  TProgressCallback callback_;
  std::vector<uint8_t> scratch_;
};

// ---- Reading ----

// The file's rows one after another, as libtiff packs an interleaved scanline: contiguous strips
// directly, tiles through a band of one row of tiles. Separate planes are read a band at a time,
// a strip or a row of tiles of each plane the rows need, and interleaved here, so that both
// layouts give the same samples.
class CTiffLines {
 public:
  // False when the file's sizes do not fit or the buffers cannot be had (*why says which way).
  bool Begin(TIFF* tif, const TTiffLayout& l, TTiffRefusal* why) {
    tif_ = tif;
    width_ = l.width;
    height_ = l.height;
    tiled_ = TIFFIsTiled(tif);
    separate_ = l.planar == PLANARCONFIG_SEPARATE && l.samples > 1;
    // Only the colour samples and alpha are read of separate planes; any further ones are not.
    planes_ = separate_ ? (l.route == TTiffRoute::kGrey ? 1 : l.colours + (l.alpha ? 1 : 0)) : 1;
    stride_ = separate_ ? planes_ : l.samples;
    sampleBytes_ = l.bits / 8;
    planeLineBytes_ = TIFFScanlineSize(tif);
    if (planeLineBytes_ <= 0 || planes_ > l.samples) return Fail(why, TTiffRefusal::kDamaged);
    // Each plane's row holds one sample a pixel, whole bytes at the depths read apart.
    if (separate_ && (sampleBytes_ == 0 || uint64_t(planeLineBytes_) != uint64_t(width_) * sampleBytes_))
      return Fail(why, TTiffRefusal::kDamaged);
    const uint64_t lineBytes = separate_ ? uint64_t(width_) * uint64_t(stride_) * sampleBytes_ : uint64_t(planeLineBytes_);
    if (tiled_) {
      TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth_);
      TIFFGetField(tif, TIFFTAG_TILELENGTH, &bandRows_);
      tileBytes_ = TIFFTileSize(tif);
      tileRowBytes_ = TIFFTileRowSize(tif);
      if (tileWidth_ == 0 || bandRows_ == 0 || tileBytes_ <= 0 || tileRowBytes_ <= 0)
        return Fail(why, TTiffRefusal::kDamaged);
      across_ = (width_ + tileWidth_ - 1) / tileWidth_;
      if (__builtin_mul_overflow(uint64_t(across_), uint64_t(tileBytes_), &planeBandBytes_))
        return Fail(why, TTiffRefusal::kTooLarge);
    } else if (separate_) {
      uint32_t rowsPerStrip = 0;
      TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
      if (rowsPerStrip == 0) return Fail(why, TTiffRefusal::kDamaged);
      bandRows_ = std::min(rowsPerStrip, height_);
      if (__builtin_mul_overflow(uint64_t(bandRows_), uint64_t(planeLineBytes_), &planeBandBytes_))
        return Fail(why, TTiffRefusal::kTooLarge);
    }
    // The tile size and rows per strip come from the file: the bands of all planes together stay
    // below the cap.
    uint64_t bandBytes = 0;
    if (__builtin_mul_overflow(planeBandBytes_, uint64_t(planes_), &bandBytes) || bandBytes > uint64_t(kTiffMaxBuffer))
      return Fail(why, TTiffRefusal::kTooLarge);
    try {
      line_.resize(size_t(lineBytes));
      band_.resize(size_t(bandBytes));
      if (separate_ && tiled_) plane_.resize(size_t(planeLineBytes_));
    } catch (const std::bad_alloc&) {
      return Fail(why, TTiffRefusal::kNoMemory);
    }
    return true;
  }

  // Samples a pixel in the rows handed out.
  int Stride() const { return stride_; }

  // File row r, rows asked in order; null when it cannot be read.
  const uint8_t* Line(uint32_t r) {
    if (!tiled_ && !separate_) return TIFFReadScanline(tif_, line_.data(), r, 0) < 0 ? nullptr : line_.data();
    if (r % bandRows_ == 0 && !ReadBand(r)) return nullptr;
    if (!separate_) {
      GatherTileRow(0, r, line_.data());
      return line_.data();
    }
    for (int p = 0; p < planes_; ++p) {
      const uint8_t* in = PlaneRow(p, r);
      uint8_t* out = line_.data() + size_t(p) * sampleBytes_;
      const size_t step = size_t(stride_) * sampleBytes_;
      if (sampleBytes_ == 1) {
        for (uint32_t x = 0; x < width_; ++x, out += step) *out = in[x];
      } else {
        for (uint32_t x = 0; x < width_; ++x, out += step) std::memcpy(out, in + 2 * size_t(x), 2);
      }
    }
    return line_.data();
  }

 private:
  static bool Fail(TTiffRefusal* why, TTiffRefusal r) {
    *why = r;
    return false;
  }

  uint8_t* PlaneBand(int p) { return band_.data() + size_t(p) * size_t(planeBandBytes_); }

  // The band of rows from r of every plane read: a row of tiles, or one strip, each.
  bool ReadBand(uint32_t r) {
    for (int p = 0; p < planes_; ++p) {
      uint8_t* band = PlaneBand(p);
      if (tiled_) {
        for (uint32_t c = 0; c < across_; ++c) {
          uint8_t* tile = band + size_t(c) * size_t(tileBytes_);
          if (TIFFReadTile(tif_, tile, c * tileWidth_, r, 0, uint16_t(p)) < 0) return false;
        }
      } else {
        // The last strip holds only the rows left; a strip that decodes to fewer bytes is cut.
        const tmsize_t want = tmsize_t(std::min(bandRows_, height_ - r)) * planeLineBytes_;
        const uint32_t strip = TIFFComputeStrip(tif_, r, uint16_t(p));
        if (strip >= TIFFNumberOfStrips(tif_) || TIFFReadEncodedStrip(tif_, strip, band, want) < want) return false;
      }
    }
    return true;
  }

  // Tile widths are multiples of 16 pixels, so every tile's row ends on a byte.
  void GatherTileRow(int p, uint32_t r, uint8_t* out) {
    const size_t inTile = size_t(r % bandRows_) * size_t(tileRowBytes_);
    const size_t bytes = size_t(planeLineBytes_);
    size_t at = 0;
    for (uint32_t c = 0; c < across_ && at < bytes; ++c) {
      const size_t n = std::min(size_t(tileRowBytes_), bytes - at);
      std::memcpy(out + at, PlaneBand(p) + size_t(c) * size_t(tileBytes_) + inTile, n);
      at += n;
    }
  }

  // One separate plane's samples of row r, in the band read.
  const uint8_t* PlaneRow(int p, uint32_t r) {
    if (!tiled_) return PlaneBand(p) + size_t(r % bandRows_) * size_t(planeLineBytes_);
    GatherTileRow(p, r, plane_.data());
    return plane_.data();
  }

  TIFF* tif_ = nullptr;
  bool tiled_ = false, separate_ = false;
  int planes_ = 1, stride_ = 1, sampleBytes_ = 0;
  uint32_t width_ = 0, height_ = 0;
  tmsize_t planeLineBytes_ = 0, tileBytes_ = 0, tileRowBytes_ = 0;
  uint32_t tileWidth_ = 0, bandRows_ = 0, across_ = 0;
  uint64_t planeBandBytes_ = 0;
  std::vector<uint8_t> line_, band_, plane_;
};

template <class Image>
bool ReadTiffScanlines(TIFF* tif, const TTiffLayout& l, Image& image, TProgressCallback callback, TTiffError* error) {
  CTiffLines lines;
  if (!lines.Begin(tif, l, &error->refusal)) return false;
  const int stride = lines.Stride();
  const size_t samples = size_t(l.width) * size_t(stride);
  std::vector<uint8_t> bytes;
  TBpp32 palette[256];
  try {
    if (l.route != TTiffRoute::kBilevel) bytes.resize(samples);
  } catch (const std::bad_alloc&) {
    return TiffRefuse(error, TTiffRefusal::kNoMemory);
  }
  if (l.photometric == PHOTOMETRIC_PALETTE) TiffPaletteColours(tif, l.bits, palette);
  CTiffRows<Image> rows(image, l, callback);
  for (uint32_t r = 0; r < l.height; ++r) {
    const uint8_t* line = lines.Line(r);
    if (line == nullptr) return TiffRefuse(error, TTiffRefusal::kDamaged);
    auto* row = rows.Row(r);
    if (row == nullptr) return TiffRefuse(error, TTiffRefusal::kNoMemory);
    if constexpr (std::is_same_v<typename CTiffRows<Image>::Pixel, TBpp1>) {
      TiffBilevelRow(line, l, row);
    } else {
      TiffSamplesToBytes(line, l.bits, samples, l.photometric != PHOTOMETRIC_PALETTE, bytes.data());
      if constexpr (std::is_same_v<typename CTiffRows<Image>::Pixel, TBpp8>) {
        TiffGreyRow(bytes.data(), l, stride, row);
      } else {
        TiffColourRow(bytes.data(), l, stride, palette, row);
      }
    }
    rows.Store(row, r);
  }
  return true;
}

// libtiff's RGBA interface, band by band in the file's row order: it is asked for the file's own
// orientation, so that it flips nothing and the rows are placed here as for the other routes.
template <class Image>
bool ReadTiffRgba(TIFF* tif, const TTiffLayout& l, Image& image, TProgressCallback callback, TTiffError* error) {
  char message[1024] = {};
  TIFFRGBAImage rgba;
  if (!TIFFRGBAImageBegin(&rgba, tif, 0, message)) {
    if (error->detail.empty()) error->detail = message;
    return TiffRefuse(error, TTiffRefusal::kLayout);
  }
  struct End {
    TIFFRGBAImage* image;
    ~End() { TIFFRGBAImageEnd(image); }
  } end{&rgba};
  rgba.req_orientation = uint16_t(l.flipY ? (l.flipX ? ORIENTATION_BOTRIGHT : ORIENTATION_BOTLEFT)
                                          : (l.flipX ? ORIENTATION_TOPRIGHT : ORIENTATION_TOPLEFT));
  uint32_t band = 0;
  if (TIFFIsTiled(tif)) TIFFGetField(tif, TIFFTAG_TILELENGTH, &band);
  else TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
  const uint32_t cap = uint32_t(std::max<int64_t>(1, kTiffBandBytes / (int64_t{l.width} * 4)));
  band = std::clamp<uint32_t>(band, 1, std::min(l.height, cap));
  std::vector<uint32_t> raster;
  try {
    raster.resize(size_t(l.width) * band);
  } catch (const std::bad_alloc&) {
    return TiffRefuse(error, TTiffRefusal::kNoMemory);
  }
  CTiffRows<Image> rows(image, l, callback);
  const bool alpha = rgba.alpha != 0;
  for (uint32_t r0 = 0; r0 < l.height; r0 += band) {
    const uint32_t n = std::min(band, l.height - r0);
    rgba.row_offset = int(r0);
    rgba.col_offset = 0;
    if (!TIFFRGBAImageGet(&rgba, raster.data(), l.width, n)) return TiffRefuse(error, TTiffRefusal::kDamaged);
    for (uint32_t k = 0; k < n; ++k) {
      TBpp32* row = rows.Row(r0 + k);
      if (row == nullptr) return TiffRefuse(error, TTiffRefusal::kNoMemory);
      const uint32_t* in = raster.data() + size_t(k) * l.width;
      for (uint32_t x = 0; x < l.width; ++x) {
        const uint32_t p = in[x];
        const uint8_t a = alpha ? uint8_t(TIFFGetA(p)) : 255;
        const uint8_t rr = uint8_t(TIFFGetR(p)), gg = uint8_t(TIFFGetG(p)), bb = uint8_t(TIFFGetB(p));
        // The interface hands alpha premultiplied.
        row[x] = alpha ? TBpp32{TiffUnpremultiply(bb, a), TiffUnpremultiply(gg, a), TiffUnpremultiply(rr, a), a}
                       : TBpp32{bb, gg, rr, 255};
      }
      rows.Store(row, r0 + k);
    }
  }
  return true;
}

bool IsTiffHeader(const uint8_t* h) {
  const bool le = h[0] == 'I' && h[1] == 'I' && (h[2] == 42 || h[2] == 43) && h[3] == 0;
  const bool be = h[0] == 'M' && h[1] == 'M' && h[2] == 0 && (h[3] == 42 || h[3] == 43);
  return le || be;
}

// The directory's facts, or the refusal.
bool ReadTiffLayout(TIFF* tif, uint64_t fileSize, TTiffLayout* l, TTiffError* error) {
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l->width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l->height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l->bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l->samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l->planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l->format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &l->compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &l->orientation);
  // Without the tag the TIFF standard's default, white is zero.
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l->photometric)) l->photometric = PHOTOMETRIC_MINISWHITE;
  if (!TIFFIsCODECConfigured(l->compression)) return TiffRefuse(error, TTiffRefusal::kCompression);
  if (l->width == 0 || l->height == 0) return TiffRefuse(error, TTiffRefusal::kDamaged);
  if (!ReadSizeOk(l->width, l->height)) return TiffRefuse(error, TTiffRefusal::kTooLarge);
  if (l->samples == 0 || l->bits == 0) return TiffRefuse(error, TTiffRefusal::kDamaged);
  // Floating-point and signed samples would be read as unsigned ones.
  if (l->format != SAMPLEFORMAT_UINT && l->format != SAMPLEFORMAT_VOID) return TiffRefuse(error, TTiffRefusal::kLayout);
  l->colours = l->photometric == PHOTOMETRIC_RGB ? 3 : 1;
  FindTiffAlpha(tif, l);
  TiffOrient(l);
  l->route = TiffRouteOf(*l);
  switch (l->route) {
    case TTiffRoute::kBilevel:
      l->depth = 1;
      break;
    case TTiffRoute::kGrey:
      l->depth = 8;
      break;
    case TTiffRoute::kColour:
      l->depth = l->alpha ? 32 : 24;
      break;
    case TTiffRoute::kRgba: {
      // Whether the interface reads the layout, and its own choice of alpha.
      char message[1024] = {};
      TIFFRGBAImage probe;
      if (!TIFFRGBAImageBegin(&probe, tif, 0, message)) {
        if (error->detail.empty()) error->detail = message;
        return TiffRefuse(error, TTiffRefusal::kLayout);
      }
      l->depth = probe.alpha != 0 ? 32 : 24;
      TIFFRGBAImageEnd(&probe);
      break;
    }
  }
  return TiffDataCanHoldPixels(tif, *l, fileSize) || TiffRefuse(error, TTiffRefusal::kDamaged);
}

// The vertical resolution, else the horizontal one; none when neither is a positive number.
void ReadTiffResolution(TIFF* tif, int* dpi) {
  float x = 0, y = 0;
  const bool hasX = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) && x > 0;
  const bool hasY = TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) && y > 0;
  if (!hasX && !hasY) return;
  // Bounded like every resolution read from a file.
  *dpi = int(std::min<double>(hasY ? y : x, double(kDpiMax)));
}

template <class Image>
bool TiffFill(Image* image, TIFF* tif, const TTiffLayout& l, TProgressCallback callback, TTiffError* error) {
  if (image == nullptr) return TiffRefuse(error, TTiffRefusal::kLayout);
  if (!image->Resize(int(l.width), int(l.height))) return TiffRefuse(error, TTiffRefusal::kNoMemory);
  if constexpr (std::is_same_v<typename CReadRows<Image>::Pixel, TBpp32>) {
    if (l.route == TTiffRoute::kRgba) return ReadTiffRgba(tif, l, *image, callback, error);
  }
  return ReadTiffScanlines(tif, l, *image, callback, error);
}

}  // namespace

template <class T32, class T8, class T1>
bool OpenTiff(T32* image32, T8* image8, T1* image1, int* depth, int* dpi, const std::wstring& path,
              TProgressCallback callback, TTiffError* error) {
  int depthOut = 0;
  if (depth == nullptr) depth = &depthOut;
  *depth = 0;
  TTiffError scratch;
  if (error == nullptr) error = &scratch;
  *error = TTiffError();
  SilenceTiffOnce();

  TTiffSource source;
  if (!source.file.OpenRead(path)) return TiffRefuse(error, TTiffRefusal::kCannotOpen);
  source.size = GetFileSize(path);
  uint8_t head[4];
  if (source.size < 8 || !source.file.ReadAt(0, head, 4) || !IsTiffHeader(head))
    return TiffRefuse(error, TTiffRefusal::kNotTiff);

  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return TiffRefuse(error, TTiffRefusal::kNoMemory);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kTiffMaxBuffer);
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffKeepError, &error->detail);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffDropWarning, nullptr);
  std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("TIFF", "rm", &source, TiffSourceRead, TiffSourceWrite,
                                                          TiffSourceSeek, TiffSourceClose, TiffSourceSize,
                                                          TiffSourceMap, TiffSourceUnmap, options));
  TIFFOpenOptionsFree(options);
  if (tif == nullptr) return TiffRefuse(error, TTiffRefusal::kDamaged);

  TTiffLayout l;
  if (!ReadTiffLayout(tif.get(), source.size, &l, error)) return false;
  ReadTiffResolution(tif.get(), dpi);
  bool ok = false;
  switch (l.depth) {
    case 24:
    case 32:
      ok = TiffFill(image32, tif.get(), l, callback, error);
      break;
    case 8:
      ok = TiffFill(image8, tif.get(), l, callback, error);
      break;
    case 1:
      ok = TiffFill(image1, tif.get(), l, callback, error);
      break;
    default:
      return TiffRefuse(error, TTiffRefusal::kLayout);
  }
  if (!ok) return false;
  *depth = l.depth;
  error->detail.clear();
  return true;
}

template bool OpenTiff(CImage32*, CImage8*, CImage1*, int*, int*, const std::wstring&, TProgressCallback,
                       TTiffError*);
template bool OpenTiff(CImageTile<CImage32, 128>*, CImageTile<CImage8, 128>*, CImageTile<CImage1, 128>*, int*,
                       int*, const std::wstring&, TProgressCallback, TTiffError*);

}  // namespace kelm
