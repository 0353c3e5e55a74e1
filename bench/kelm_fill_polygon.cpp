// Polygon fill into a 4096 x 4096 image: a 2000-vertex star and a radius-1500 circle polygon,
// on the fast path (anti-aliased span ends) and on the general path with 4 x oversampling (16
// sub-lines), a mask and a texture, beside QPainter's anti-aliased drawPolygon on a QImage of the
// same size and memcpy of the image's bytes.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "bench_compare.h"
#include "bench_failure.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace {

using kelm::CImage32;
using kelm::CImage8;
using kelm::CImageTile;
using kelm::CPolygonInfo;
using kelm::TBpp32;
using kelm::TPolygon;

constexpr int kSide = 4096;
// Half of kSide, so a radius of 1500 spans 548 to 3548 on both axes. Both shapes lie wholly inside
// the image and nothing is clipped, which lets Area stand for the pixels covered.
constexpr double kCentre = 2048;

// Arg 0: a star of 1000 tips (2000 vertices), radii 1500 and 1420 (up to 206 crossings on a
// line); arg 1: a circle of radius 1500
// with 4096 vertices.
const TPolygon& Shape(int which) {
  // Built on the first call, which each benchmark makes before its timed loop.
  static const TPolygon star = [] {
    TPolygon p;
    for (int i = 0; i < 2000; ++i) {
      const double a = 2 * std::numbers::pi * i / 2000;
      // Odd vertices sit on the inner radius. Neighbours are under 5 pixels apart around the
      // circle but 80 apart in radius, so the edges run nearly radially and one line crosses many
      // of them.
      const double r = (i & 1) ? 1420 : 1500;
      p.push_back({kCentre + r * std::cos(a), kCentre + r * std::sin(a)});
    }
    return p;
  }();
  static const TPolygon circle = [] {
    TPolygon p;
    for (int i = 0; i < 4096; ++i) {
      const double a = 2 * std::numbers::pi * i / 4096;
      // Each edge is about 2.3 pixels long and strays less than a thousandth of a pixel from the
      // true circle.
      p.push_back({kCentre + 1500 * std::cos(a), kCentre + 1500 * std::sin(a)});
    }
    return p;
  }();
  return which == 0 ? star : circle;
}

// Shoelace sum over the edges, the modulo joining the last vertex to the first. fabs makes the
// winding direction irrelevant, and an empty polygon gives 0. A unit square sums to 2 and returns
// 1. It holds only for outlines that don't cross themselves, as both shapes here.
double Area(const TPolygon& p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return std::fabs(s) / 2;
}

// One image shared by the fast and the oversampled runs, so each paints over what earlier runs
// left.
CImage32& Target() {
  static CImage32* img = [] {
    auto* i = new CImage32(kSide, kSide);
    i->Fill(TBpp32{});
    return i;
  }();
  return *img;
}

// A mask of flat cells and random tiles, and a random 256 x 256 texture.
const CImageTile<CImage8, 128>& Mask() {
  static CImageTile<CImage8, 128>* m = [] {
    auto* t = new CImageTile<CImage8, 128>;
    t->Resize(kSide, kSide);
    std::mt19937 rng(5);
    for (int r = 0; r < t->Rows(); ++r) {
      for (int c = 0; c < t->Columns(); ++c) {
        // Two cells in three are flat 255 and the third is noise, along diagonals: row 0 has noise
        // in columns 0, 3 and 6, row 1 in columns 2, 5 and 8.
        if ((r + c) % 3 != 0) {
          t->SetTileColor(c, r, kelm::TBpp8{255});
          continue;
        }
        for (int y = 0; y < 128; ++y) {
          for (int x = 0; x < 128; ++x) {
            t->PixelSet(c * 128 + x, r * 128 + y, kelm::TBpp8{uint8_t(rng())});
          }
        }
      }
    }
    return t;
  }();
  return *m;
}

const CImage8& Texture() {
  static CImage8* t = [] {
    auto* i = new CImage8(256, 256);
    std::mt19937 rng(6);
    for (int y = 0; y < 256; ++y) {
      // The top bit is forced on, so texels range from 128 to 255 and none is zero: 0x05 becomes
      // 0x85, or 133.
      for (int x = 0; x < 256; ++x) i->PixelSet(x, y, kelm::TBpp8{uint8_t(rng() | 0x80)});
    }
    return i;
  }();
  return *t;
}

// Counts polygon pixels, not fills, as items: about 6.69 million an iteration for the star and
// 7.07 million for the circle, so rates compare across shapes.
void SetRate(benchmark::State& state, const TPolygon& p) {
  state.SetItemsProcessed(state.iterations() * int64_t(Area(p)));
}

void BM_PolygonFast(benchmark::State& state) {
  const TPolygon& p = Shape(int(state.range(0)));
  CImage32& img = Target();
  CPolygonInfo info;
  info.aaX = true;
  const TBpp32 c{40, 90, 200, 255};
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    if (!kelm::FillPolygon(&info, &img, p, c, 255)) failure.Note("fill failed");
    benchmark::ClobberMemory();
  }
  SetRate(state, p);
}

void BM_PolygonFastTiled(benchmark::State& state) {
  const TPolygon& p = Shape(int(state.range(0)));
  static CImageTile<CImage32, 128>* img = [] {
    auto* t = new CImageTile<CImage32, 128>;
    t->Resize(kSide, kSide);
    return t;
  }();
  CPolygonInfo info;
  info.aaX = true;
  const TBpp32 c{40, 90, 200, 255};
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    if (!kelm::FillPolygon(&info, img, p, c, 255)) failure.Note("fill failed");
    benchmark::ClobberMemory();
  }
  SetRate(state, p);
}

void BM_PolygonOSAA4MaskTexture(benchmark::State& state) {
  const TPolygon& p = Shape(int(state.range(0)));
  CImage32& img = Target();
  CPolygonInfo info(true);
  info.SetOSAA_Mag(4);
  // info keeps plain pointers; the mask and texture are function statics that outlive it, and are
  // built here, outside the timing.
  info.mask = &Mask();
  info.texture = &Texture();
  info.textureOp = 0;
  info.textureEffect = 200;
  const TBpp32 c{40, 90, 200, 255};
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    if (!kelm::FillPolygon(&info, &img, p, c, 255)) failure.Note("fill failed");
    benchmark::ClobberMemory();
  }
  SetRate(state, p);
}

void BM_QPainterPolygon(benchmark::State& state) {
  const TPolygon& p = Shape(int(state.range(0)));
  static QImage* img = [] {
    auto* q = new QImage(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    q->fill(Qt::transparent);
    return q;
  }();
  QPolygonF poly;
  for (const auto& v : p) poly << QPointF(v.x, v.y);
  const QColor c(200, 90, 40, 255);
  for (auto _ : state) {
    // The painter is set up and ended in every iteration, so its cost is part of the measured
    // time.
    QPainter painter(img);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Without this the default pen would also stroke the outline, painting beyond the area
    // counted.
    painter.setPen(Qt::NoPen);
    painter.setBrush(c);
    painter.drawPolygon(poly, Qt::OddEvenFill);
    painter.end();
    benchmark::ClobberMemory();
  }
  SetRate(state, p);
}

// The physical limit: the covered pixels' bytes copied once.
void BM_PolygonMemcpy(benchmark::State& state) {
  const TPolygon& p = Shape(int(state.range(0)));
  const size_t bytes = size_t(Area(p)) * 4;
  // Filling both buffers touches their pages before timing starts. For the circle each holds about
  // 28 MB.
  std::vector<unsigned char> src(bytes, 1), dst(bytes, 0);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::ClobberMemory();
  }
  SetRate(state, p);
}

// The argument selects the shape and becomes the name's suffix, "/0" or "/1". The comparisons
// below find runs by these exact strings, so changing arguments or adding UseRealTime means
// changing them too.
BENCHMARK(BM_PolygonFast)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonFastTiled)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonOSAA4MaskTexture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPolygon)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonMemcpy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

VELMIO_COMPARE("BM_PolygonFast/0", "BM_QPainterPolygon/0");
VELMIO_COMPARE("BM_PolygonFast/1", "BM_QPainterPolygon/1");
VELMIO_COMPARE("BM_PolygonFastTiled/0", "BM_QPainterPolygon/0");
VELMIO_COMPARE("BM_PolygonFastTiled/1", "BM_QPainterPolygon/1");
VELMIO_COMPARE("BM_PolygonOSAA4MaskTexture/0", "BM_QPainterPolygon/0");
VELMIO_COMPARE("BM_PolygonOSAA4MaskTexture/1", "BM_QPainterPolygon/1");
VELMIO_COMPARE("BM_PolygonFast/1", "BM_PolygonMemcpy/1");

}  // namespace
