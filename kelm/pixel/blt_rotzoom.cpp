// Rotate-zoom blits of plain 8- and 32-bit images (serial and in bands) and of tiled images of
// every depth.
#include "kelm/pixel/blt_rotzoom.h"

#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/image/img_sample.h"
#include "kelm/pixel/blt_rotzoom_detail.h"

namespace kelm {

namespace {

using namespace rotzoom_detail;

// Destination pixel (X, Y) samples base + R((X - hw) a, (Y - hh) b).
struct Geom {
  // The requested rectangle after normalising and clipping, in destination pixels; later steps
  // take every row and column range from it.
  Rect r;
  // The source position, in source pixels, that destination pixel (hw, hh) samples.
  double baseX = 0, baseY = 0;
  double c = 1, s = 0;  // cos and sin of the angle
  double a = 1, b = 1;  // inverse zoom times the scale of each axis
  int hw = 0, hh = 0;   // integer halves of the whole destination
  // How far the 16.16 source position moves for one column to the right, which is the vector (a,
  // 0) turned by the angle.
  int64_t stepX = 0, stepY = 0;  // per destination column
};

// Fills g and returns true, or returns false when nothing is to be drawn. It takes plain sizes, so
// callers must check their image pointers before asking for Width() and Height().
bool Setup(int dstW, int dstH, double angle, double zoom, const CVector2<double>* scale, int x,
           int y, int w, int h, double cx, double cy, double ox, double oy, Geom* g) {
  if (zoom == 0.0) return false;
  if (!NormaliseClip(x, y, w, h, dstW, dstH, &g->r)) return false;
  const double iz = 1.0 / zoom;
  // A negative factor mirrors its axis simply by turning the step round: zoom 2 with scale->x = -1
  // gives a = -0.5, so each column to the right moves half a source pixel to the left at angle 0.
  g->a = (scale != nullptr ? scale->x : 1.0) * iz;
  g->b = (scale != nullptr ? scale->y : 1.0) * iz;
  g->c = std::cos(angle);
  g->s = std::sin(angle);
  // The half puts the position at the middle of a source pixel. With cx = 10, no offset and no
  // turn, column hw samples 10.5, which the later shift by 16 floors to column 10.
  g->baseX = cx + 0.5 + (g->c * ox - g->s * oy);
  g->baseY = cy + 0.5 + (g->s * ox + g->c * oy);
  // Halves of the whole destination, not of the clipped rectangle, so drawing only part of the
  // image does not shift it. An odd side rounds down: 5 gives 2.
  g->hw = dstW / 2;
  g->hh = dstH / 2;
  g->stepX = FixStep(65536.0 * g->a * g->c);
  g->stepY = FixStep(65536.0 * g->a * g->s);
  return true;
}

bool ValidFilter(TPixelGetFilter f) {
  return f == PGF_Nearest || f == PGF_Bilinear || f == PGF_Bicubic;
}

// ---- Plain ----

// The plain blit of rows y0 .. y1 - 1 of the clipped rectangle. Row starts are the first row's
// start plus whole row steps, as if every row from the top had been walked, so any band of rows
// gives the bits the whole blit gives.
template <class Img>
void PlainRows(Img* dst, const Img* src, TPixelGetFilter filter, const Geom& g, int y0, int y1) {
  using P = typename Img::Pixel;
  // Offsets of the clipped rectangle's top-left pixel from the destination's middle, in scaled
  // source units. Widening before the subtraction keeps it from overflowing int.
  const double u = double(int64_t{g.r.x} - g.hw) * g.a;
  const double v = double(int64_t{g.r.y} - g.hh) * g.b;
  // Base and turned offset are converted to fixed point separately and then added, whereas Tiled
  // converts their sum once. Low bits can differ between the two, so the expressions are not
  // interchangeable.
  const int64_t startX = FixPos(65536.0 * g.baseX) + FixPos(65536.0 * (g.c * u - g.s * v));
  const int64_t startY = FixPos(65536.0 * g.baseY) + FixPos(65536.0 * (g.s * u + g.c * v));
  // One row down is the vector (0, b) turned by the angle, hence the minus sign. A quarter turn at
  // zoom 1 gives rowX = -65536: each row starts one source column further left.
  const int64_t rowX = FixStep(-65536.0 * g.b * g.s);
  const int64_t rowY = FixStep(65536.0 * g.b * g.c);
  const P* block = src->Pixels();
  const int sw = src->Width(), sh = src->Height();
  const int n = g.r.w;
  if constexpr (std::is_same_v<Img, CImage8>) {
    // Bilinear rows of an 8-bit tip in one call: a small tip turned gives a few samples a row.
    P* first = y1 > y0 ? dst->PixelAddress(g.r.x, y0) : nullptr;
    // Needs an address for both the first and the last row; otherwise the loop below takes over
    // and tests each row by itself.
    if (filter == PGF_Bilinear && first != nullptr && dst->PixelAddress(g.r.x, y1 - 1) != nullptr) {
      // Distance between rows in pixels, not bytes, measured from the first two rows. A band of
      // one row has no second address to measure, so it passes n.
      const ptrdiff_t pitch = y1 - y0 > 1 ? dst->PixelAddress(g.r.x, y0 + 1) - first : n;
      // The band's start is counted from the clipped rectangle's top, as in the loop below: with
      // g.r.y = 10 and y0 = 138 it lies 128 row steps down.
      PixelGetAARows(src, startX + int64_t{y0 - g.r.y} * rowX, startY + int64_t{y0 - g.r.y} * rowY,
                     g.stepX, g.stepY, rowX, rowY, n, y1 - y0, first, pitch);
      return;
    }
  }
  for (int yy = y0; yy < y1; ++yy) {
    int64_t px = startX + int64_t{yy - g.r.y} * rowX;
    int64_t py = startY + int64_t{yy - g.r.y} * rowY;
    P* d = dst->PixelAddress(g.r.x, yy);
    if (d == nullptr) continue;
    switch (filter) {
      case PGF_Nearest: {
        if (block == nullptr) break;
        int64_t first, last;
        // Limits the row to the columns whose position falls inside the source, so the loop can
        // index without tests and other pixels keep their content. For sw = 100, a start at -2.5
        // and a step of 1, columns 3 to 102 remain (0.5 to 99.5). An empty run has last below
        // first.
        InsideRun(px, py, g.stepX, g.stepY, sw - 1, sh - 1, n, &first, &last);
        px += first * g.stepX;
        py += first * g.stepY;
        for (int64_t i = first; i <= last; ++i, px += g.stepX, py += g.stepY) {
          // The shifts floor 16.16 positions to whole pixels, and the index is computed in 64
          // bits. Source rows lie exactly sw pixels apart in the block.
          d[i] = block[(py >> 16) * sw + (px >> 16)];
        }
        break;
      }
      case PGF_Bilinear:
        // The full row is handed over without InsideRun, so the sampler itself deals with
        // positions outside the source.
        PixelGetAARow(src, px, py, g.stepX, g.stepY, n, d);
        break;
      case PGF_Bicubic:
        for (int i = 0; i < n; ++i, px += g.stepX, py += g.stepY) {
          PixelGetBC(src, px, py, d[i], false);
        }
        break;
    }
  }
}

// Serial form: the whole clipped rectangle is drawn as a single band. PlainMT also falls back to
// it.
template <class Img>
void Plain(Img* dst, const Img* src, double angle, double zoom, TPixelGetFilter filter,
           const CVector2<double>* scale, int x, int y, int w, int h, double cx, double cy,
           double ox, double oy) {
  if (dst == nullptr || src == nullptr || !ValidFilter(filter)) return;
  Geom g;
  if (!Setup(dst->Width(), dst->Height(), angle, zoom, scale, x, y, w, h, cx, cy, ox, oy, &g)) {
    return;
  }
  PlainRows(dst, src, filter, g, g.r.y, g.r.y + g.r.h);
}

// Cuts the normalised but still unclipped rows into jobs. Null images and bad filters are not
// tested here; Plain and the job function each do that.
template <class Img>
void PlainMT(Img* dst, const Img* src, double angle, double zoom, TPixelGetFilter filter,
             const CVector2<double>* scale, int x, int y, int w, int h, double cx, double cy,
             double ox, double oy) {
  // The normalised rows; a side of 2^31 rows is cut to int so the bands stay countable.
  const int64_t top = int64_t{y} + std::min(h, 0);
  // With y = 400 and h = -300, top is 100 and rows is 300, the same rows a positive height from
  // 100 covers.
  const int rows = int(std::min<int64_t>(std::abs(int64_t{h}), INT32_MAX));
  const int bands = BltRotZoomBandCount(rows);
  // Jobs carry rows as 32-bit values, so a rectangle whose top or end does not fit goes to the
  // serial form.
  if (bands <= 1 || top < INT32_MIN || top + rows > int64_t{INT32_MAX}) {
    Plain(dst, src, angle, zoom, filter, scale, x, y, w, h, cx, cy, ox, oy);
    return;
  }
  // Rounded up so that the bands cover every row: 1000 rows in 7 bands give 143 each, and 142 for
  // the last.
  const int nominal = (rows + bands - 1) / bands;
  std::vector<typename CBltRotZoomThread<Img>::Param> jobs;
  for (int i = 0; i < bands; ++i) {
    const int64_t bandTop = top + int64_t{i} * nominal;
    const int64_t bandRows = std::min<int64_t>(nominal, top + rows - bandTop);
    // With very many bands the rounding can use up the rows early: 25601 rows in 200 bands of 129
    // leave 59 rows for band 198 and none for band 199.
    if (bandRows <= 0) break;
    // The values follow the declaration order of Param. Besides its own rows, each job gets the
    // whole rectangle's top and row count, from which it rebuilds the shared geometry.
    jobs.push_back({dst, src, nominal, i, angle, zoom, filter, scale, x, int(bandTop), w,
                    int(bandRows), cx, cy, ox, oy, int(top), rows});
  }
  NRun<CBltRotZoomThread<Img>>(jobs);
}

// ---- Tiled ----

// Dst and Src hold the same pixel type: tiled images of one depth, or the screen surface over a
// plain 32-bit image (the rotate dialog's preview).
template <class Dst, class Src>
void Tiled(Dst* dst, const Src* src, double angle, double zoom, TPixelGetFilter filter,
           const CVector2<double>* scale, int x, int y, int w, int h, double cx, double cy,
           double ox, double oy, TProgressCallback callback) {
  using P = TSamplePixel<Src>;
  constexpr bool kBits = std::is_same_v<P, TBpp1>;
  using Opacity = std::conditional_t<std::is_same_v<P, TBpp16> || std::is_same_v<P, TBpp64>,
                                     uint16_t, uint8_t>;
  if (dst == nullptr || src == nullptr || !ValidFilter(filter)) return;
  Geom g;
  if (!Setup(dst->Width(), dst->Height(), angle, zoom, scale, x, y, w, h, cx, cy, ox, oy, &g)) {
    return;
  }
  // Full opacity in the range of the pixel type: 65535 for 16- and 64-bit pixels, 255 for the
  // others.
  const auto full = static_cast<Opacity>(std::is_same_v<Opacity, uint16_t> ? 65535 : 255);
  const bool nearest = kBits || filter == PGF_Nearest;
  const int sw = src->Width(), sh = src->Height();
  const double u = double(int64_t{g.r.x} - g.hw) * g.a;
  for (int yy = g.r.y; yy < g.r.y + g.r.h; ++yy) {
    // Every row starts afresh from the double-precision geometry.
    const double v = double(int64_t{yy} - g.hh) * g.b;
    int64_t px = FixPos(65536.0 * (g.baseX + (g.c * u - g.s * v)));
    int64_t py = FixPos(65536.0 * (g.baseY + (g.s * u + g.c * v)));
    int64_t first = 0, last = g.r.w - 1;
    // Only nearest sampling reads the source directly and needs the run cut to its inside. The
    // other filters visit every column and rely on the zero test below to skip empty samples.
    if (nearest) InsideRun(px, py, g.stepX, g.stepY, sw - 1, sh - 1, g.r.w, &first, &last);
    px += first * g.stepX;
    py += first * g.stepY;
    for (int64_t i = first; i <= last; ++i, px += g.stepX, py += g.stepY) {
      P sample{};
      if (nearest) {
        sample = src->PixelGet(int(px >> 16), int(py >> 16));
      } else if constexpr (!kBits) {
        if (filter == PGF_Bilinear) {
          PixelGetAA(src, px, py, sample);
        } else {
          PixelGetBC(src, px, py, sample, false);
        }
      }
      // The test is on the whole pixel, not its alpha, so a sample with colour but zero alpha
      // still reaches PixelSetDA.
      if (tile_detail::Value(sample) == 0) continue;
      dst->PixelSetDA(g.r.x + int(i), yy, sample, full);
    }
    CallbackPercent(callback, yy - g.r.y, g.r.h);
  }
}

}  // namespace

// 127 rows give 1 band and 300 give 2. The clamp requires NMaxThread() to be at least 1.
int BltRotZoomBandCount(int h) { return std::clamp(h / 128, 1, NMaxThread()); }

void BltRotZoom(CImage8* dst, const CImage8* src, double angle, double zoom,
                TPixelGetFilter filter, const CVector2<double>* scale, int x, int y, int w, int h,
                double cx, double cy, double ox, double oy) {
  Plain(dst, src, angle, zoom, filter, scale, x, y, w, h, cx, cy, ox, oy);
}
void BltRotZoom(CImage32* dst, const CImage32* src, double angle, double zoom,
                TPixelGetFilter filter, const CVector2<double>* scale, int x, int y, int w, int h,
                double cx, double cy, double ox, double oy) {
  Plain(dst, src, angle, zoom, filter, scale, x, y, w, h, cx, cy, ox, oy);
}

void BltRotZoomMT(CImage8* dst, const CImage8* src, double angle, double zoom,
                  TPixelGetFilter filter, const CVector2<double>* scale, int x, int y, int w,
                  int h, double cx, double cy, double ox, double oy) {
  PlainMT(dst, src, angle, zoom, filter, scale, x, y, w, h, cx, cy, ox, oy);
}
void BltRotZoomMT(CImage32* dst, const CImage32* src, double angle, double zoom,
                  TPixelGetFilter filter, const CVector2<double>* scale, int x, int y, int w,
                  int h, double cx, double cy, double ox, double oy) {
  PlainMT(dst, src, angle, zoom, filter, scale, x, y, w, h, cx, cy, ox, oy);
}

// Draws one band. Geometry comes from the whole rectangle, never from the band, because PlainRows
// counts row steps from the clipped rectangle's top; a band with its own geometry would round
// differently and show seams.
template <class Img>
void CBltRotZoomThread<Img>::Func(void* job) {
  int threadIndex = 0, threadNum = 0, jobCode = 0;
  const auto* p = static_cast<const Param*>(GetParallelFuncParam(job, threadIndex, threadNum,
                                                                 jobCode));
  if (p == nullptr || p->dst == nullptr || p->src == nullptr || !ValidFilter(p->filter)) return;
  Geom g;
  if (!Setup(p->dst->Width(), p->dst->Height(), p->angle, p->zoom, p->scale, p->x, p->rectY,
             p->width, p->rectHeight, p->cx, p->cy, p->ox, p->oy, &g)) {
    return;
  }
  // Clips the band to the drawn rows. A rectangle of rows -100 to 199 in two bands of 150 clips to
  // start at row 0, so the first band draws rows 0 to 49 and the second starts at 50. A band
  // wholly outside ends with y0 >= y1.
  const int64_t y0 = std::max<int64_t>(p->top, g.r.y);
  const int64_t y1 = std::min<int64_t>(int64_t{p->top} + p->height, int64_t{g.r.y} + g.r.h);
  if (y0 < y1) PlainRows(p->dst, p->src, p->filter, g, int(y0), int(y1));
}

// Func is defined only in this file, so each image type used with it must be instantiated here.
template struct CBltRotZoomThread<CImage8>;
template struct CBltRotZoomThread<CImage32>;

template <class T>
void BltRotZoomTiled(CImageTile<T, 128>* dst, const CImageTile<T, 128>* src, double angle,
                     double zoom, TPixelGetFilter filter, const CVector2<double>* scale, int x,
                     int y, int w, int h, double cx, double cy, double ox, double oy,
                     TProgressCallback callback) {
  Tiled(dst, src, angle, zoom, filter, scale, x, y, w, h, cx, cy, ox, oy, callback);
}

#define KELM_ROTZOOM_TILED(T)                                                                \
  template void BltRotZoomTiled<T>(CImageTile<T, 128>*, const CImageTile<T, 128>*, double,   \
                                   double, TPixelGetFilter, const CVector2<double>*, int, int, \
                                   int, int, double, double, double, double, TProgressCallback);
// These must match the extern template declarations in the header, which stop other files from
// instantiating the function themselves.
KELM_ROTZOOM_TILED(CImage1)
KELM_ROTZOOM_TILED(CImage8)
KELM_ROTZOOM_TILED(CImage16)
KELM_ROTZOOM_TILED(CImage32)
KELM_ROTZOOM_TILED(CImage64)
#undef KELM_ROTZOOM_TILED

void BltRotZoomTiled(CImageViewWin32* dst, const CImage32* src, double angle, double zoom,
                     TPixelGetFilter filter, const CVector2<double>* scale, int x, int y, int w,
                     int h, double cx, double cy, double ox, double oy,
                     TProgressCallback callback) {
  Tiled(dst, src, angle, zoom, filter, scale, x, y, w, h, cx, cy, ox, oy, callback);
}

}  // namespace kelm
