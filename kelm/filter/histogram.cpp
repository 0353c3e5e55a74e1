/*
 * Counts pixel values into 256-bin tables and paints such tables as bar charts. The GetHistBuf
 * overloads pair a walker (plain or tiled) with a counter (combined or per channel), so the walk
 * and the rule for what counts each live in one place. They add to what the tables hold, so the
 * caller clears them before the first image. GetHistogramAll has its own walk, which ignores
 * alpha. The DrawHistogram overloads scale counts by the largest count or the mean and bound the
 * bar heights through BarRows.
 */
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
  // Being no template, this overload wins for 8-bit pixels, which are counted without an alpha
  // test.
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
    // Rows are stepped in bytes, as BytesPerRow may exceed width times pixel size. The product is
    // formed in ptrdiff_t so that a large image does not overflow int.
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
      // The last cells may reach past the image: at width 300 the third column counts only 300 -
      // 256 = 44 pixels, so the tile's padding never enters the histogram.
      const int w = std::min(N, image->Width() - c * N);
      if (w <= 0 || h <= 0) continue;
      const T* tile = image->Tile(c, r);
      if (tile == nullptr) {
        // One weighted call stands for the whole cell; a full one adds 16384.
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

namespace {

// A bar's row count as a double, kept within 0 .. rows + 1 so that the conversion to int is
// defined for any scale (NaN gives 0).
int BarRows(double t, int rows) {
  // Written as a negated test because every comparison with NaN is false, which sends it here too.
  if (!(t > 0.0)) return 0;
  return t > rows + 1.0 ? rows + 1 : int(t);
}

// The bin stays within 0..255 because j / width is below 1: width 512 maps column 511 to 255.5,
// cut to 255, and width 100 maps column 50 to 128.
int ColumnBin(int j, int width) { return int(double(j) / width * 256.0); }

void DimColumn(CImage32* image, int j, int bin, int low, int high) {
  // A range of 0 to 255 dims nothing, while low above high dims every column.
  if (bin < low || bin > high) image->DrawYLine(j, 0, image->Height(), TBpp32::FromValue(0xFFA0A0A0u), 64);
}

Hist Largest(const Hist* hist, int n) {
  Hist m = 0;
  for (int i = 0; i < n; ++i) m = std::max(m, hist[i]);
  return m;
}

}  // namespace

void GetHistogramAll(const CImage32* image, Hist* combined, Hist* red, Hist* green, Hist* blue, double* mean) {
  std::fill_n(combined, 256, Hist{0});
  double sum = 0.0;
  uint64_t pixels = 0;
  if (image != nullptr && image->HasPixels()) {
    const auto* base = reinterpret_cast<const uint8_t*>(image->Pixels());
    for (int y = 0; y < image->Height(); ++y) {
      const TBpp32* row = reinterpret_cast<const TBpp32*>(base + ptrdiff_t{y} * image->BytesPerRow());
      for (int x = 0; x < image->Width(); ++x) {
        const TBpp32 p = row[x];
        ++combined[p.r];
        ++combined[p.g];
        ++combined[p.b];
        ++red[p.r];
        ++green[p.g];
        ++blue[p.b];
        sum += (p.r + p.g + p.b) / 3.0;
      }
    }
    pixels = uint64_t(image->Width()) * uint64_t(image->Height());
  }
  if (mean != nullptr) *mean = pixels != 0 ? sum / double(pixels) : 0.0;
}

void DrawHistogram(const Hist* hist, CImage32* image, double scale, TBpp32 foreground, TBpp32 background, int low,
                   int high) {
  if (hist == nullptr || image == nullptr || !image->HasPixels()) return;
  const int w = image->Width(), h = image->Height();
  const Hist max = Largest(hist, 256);
  image->Fill(background);
  for (int j = 0; j < w; ++j) {
    const int bin = ColumnBin(j, w);
    if (max != 0) {
      // With h = 100, scale 1 and a count of half the maximum, BarRows gives 50 and top is 49, so
      // the bar covers rows 49 to 99. The extra base row appears even for an empty bin.
      const int top = h - BarRows(h * (double(hist[bin]) / double(max)) * scale, h) - 1;
      image->DrawYLine(j, h - 1, top, foreground, 255);
    }
    DimColumn(image, j, bin, low, high);
  }
}

void DrawHistogram(const Hist* red, const Hist* green, const Hist* blue, CImage32* image, double scale, int low,
                   int high) {
  if (red == nullptr || green == nullptr || blue == nullptr || image == nullptr || !image->HasPixels()) return;
  const int w = image->Width(), h = image->Height();
  const Hist max = std::max({Largest(red, 256), Largest(green, 256), Largest(blue, 256)});
  image->Fill(TBpp32::FromValue(0xFF404040u));
  const Hist* tables[3] = {red, green, blue};
  const TBpp32 colors[3] = {TBpp32::FromValue(0xFFFF0000u), TBpp32::FromValue(0xFF00FF00u),
                            TBpp32::FromValue(0xFF0000FFu)};
  for (int j = 0; j < w; ++j) {
    const int bin = ColumnBin(j, w);
    if (max != 0) {
      for (int k = 0; k < 3; ++k) {
        // The loop below writes pixel by pixel, so the one row too many that BarRows may return is
        // cut off here. There is no base row: an empty bin adds nothing.
        const int n = std::min(h, BarRows(h * (double(tables[k][bin]) / double(max)) * scale, h));
        for (int i = 0; i < n; ++i) image->PixelSetAdd(j, h - 1 - i, colors[k], 162);
      }
    }
    DimColumn(image, j, bin, low, high);
  }
}

void DrawHistogram(const Hist* hist, int bins, CImage32* image, TBpp32 color, unsigned char opacity, int mode) {
  if (hist == nullptr || image == nullptr || !image->HasPixels() || bins < 1 || (mode != 0 && mode != 1)) return;
  // The maximum and the mean cover all bins, including those beyond the image's width that are not
  // drawn.
  const Hist max = Largest(hist, bins);
  if (max == 0) return;
  double sum = 0.0;
  for (int i = 0; i < bins; ++i) sum += double(hist[i]);
  const double mean = sum / bins;
  if (mean == 0.0) return;
  const int h = image->Height();
  for (int i = 0; i < bins && i < image->Width(); ++i) {
    if (hist[i] == 0) continue;
    // At h = 100, mode 1 gives the fullest bin 80 rows plus one. Mode 0 gives an average bin 50
    // plus one, and bins of twice the mean or more are cut at the full height.
    const double t = mode == 1 ? double(hist[i]) / double(max) * h * 0.8 : double(hist[i]) / mean * h * 0.5;
    const int n = std::min(h, BarRows(t, h) + 1);
    for (int y = 0; y < n; ++y) image->PixelSet(i, h - 1 - y, color, opacity);
  }
}

}  // namespace kelm
