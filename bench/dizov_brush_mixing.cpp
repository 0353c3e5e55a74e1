// Dabs per second of the mixing, particle and roller renderers through the renderer table on 32-
// and 64-bit layers, radius 8, 32 and 128, one and eight threads, beside libmypaint placing the
// same dabs on its fixed tiled surface: for the mixing types the work of its smudge step (colour
// pick-up under the dab, then the dab), for the particle types a dab moved by a random offset
// within the radius. The rotated tip blit and the strip texture map run beside pixman
// compositing the same tip or strip through a bilinear affine transform.
// Arguments: renderer, radius, threads (renderers); radius, smudge (libmypaint).
#include <benchmark/benchmark.h>

#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>
#include <pixman.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "dizov/brush/brush_draw.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/brush/brush_tip_blit.h"
#include "kelm/base/random.h"
#include "kelm/base/run.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/pixel/pixel_blend_row.h"
#include "kelm/pixel/texmap.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/stroke_material.h"
#include "tests/support/thread_limit.h"

namespace {

using namespace kelm;

constexpr int kSide = 1280;
constexpr int kSteps = 64;

// Position k of the dab path: a diagonal through the canvas centre.
double PathX(int k, double r) { return 640.0 - r * 0.5 + (k % kSteps) * r / kSteps + 0.37; }
double PathY(int k, double r) { return 640.0 + r * 0.5 - (k % kSteps) * r / kSteps - 0.21; }

enum TRenderer : int { R_WC, R_FINGER, R_MIX, R_BITMAP, R_SCATTER, R_SCATTER_MIX, R_ROLLER, R_COUNT };
const char* const kNames[R_COUNT] = {"wc",      "finger",      "mix",   "bitmap",
                                     "scatter", "scatter_mix", "roller"};
constexpr TBrushType kTypes[R_COUNT] = {BRUSH_WC,      BRUSH_FINGER,      BRUSH_MIX,   BRUSH_BITMAP,
                                        BRUSH_SCATTER, BRUSH_SCATTER_MIX, BRUSH_ROLLER};
bool Mixing(int r) { return r == R_WC || r == R_FINGER || r == R_MIX; }

// A 64-pixel tip: a soft dark disc on white, its own colours a gradient.
CStrokeMaterialMulti* Tips() {
  static CStrokeMaterialMulti* set = [] {
    auto* s = new CStrokeMaterialMulti;
    CImage32 img(64, 64);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const double d = std::hypot(x + 0.5 - 32, y + 0.5 - 32) / 30;
        const int v = d >= 1 ? 255 : int(255 * d * d);
        img.PixelSet(x, y, TBpp32{uint8_t(v), uint8_t(v * 3 / 4), uint8_t(v / 2), 255});
      }
    }
    s->Set(&img, 0, 0);
    s->Set(&img, 1, 0);
    return s;
  }();
  return set;
}

struct Bound {
  CDizovBrushDensity density{kSide, kSide};
  CImageTile<CImage32, 128> l32;
  CImageTile<CImage64, 128> l64;
  CBrushInfo info;
  CBrushStroke stroke;
  CDizovBrushUpdateInfo update;
  CDizovBrush brush;
  explicit Bound(int kind) {
    stroke.SetInfo(&info);
    brush.SetCanvas(kSide, kSide, 350, 0, 1);
    if (kind == 5) {
      l64.Resize(kSide, kSide);
      brush.Set64(nullptr, &l64, nullptr, nullptr, &density, &info);
    } else {
      l32.Resize(kSide, kSide);
      brush.Set32(nullptr, &l32, nullptr, nullptr, &density, &info);
    }
    for (int y = 0; y < kSide; y += 2) {
      for (int x = 0; x < kSide; x += 3) {
        l32.PixelSet(x, y, TBpp32{uint8_t(x), uint8_t(y), 90, 255});
        l64.PixelSet(x, y, TBpp64{uint16_t(x * 40), uint16_t(y * 40), 9000, 65535});
      }
    }
    for (int k = 0; k < 3; ++k) info.unified.Stroke(k).SetMaterial(Tips());
  }
};

Bound& BoundTo(int kind) {
  static Bound* b32 = new Bound(4);
  static Bound* b64 = new Bound(5);
  return kind == 5 ? *b64 : *b32;
}

template <int kKind>
void BM_Mixing(benchmark::State& state) {
  const int which = int(state.range(0));
  const double radius = double(state.range(1));
  testing_threads::ThreadLimit threads(int(state.range(2)));
  Bound& b = BoundTo(kKind);
  b.density.ClearDensity(true, false);
  const TBrushType type = kTypes[which];
  b.info.SetType(type);
  b.brush.SetType(type);
  CStrokePoint p;
  p.x = PathX(0, radius);
  p.y = PathY(0, radius);
  b.brush.ResizeStrokeBuffer(&b.stroke, &b.update, p);
  const CDizovBrushDraw::Func draw = CDizovBrushDraw::GetFuncDraw(type);
  NRandSeed(7);
  int k = 0;
  bool drew = false;
  double prevX = p.x, prevY = p.y;
  for (auto _ : state) {
    CDizovBrushFragment f(&b.stroke, &b.update);
    f.x = PathX(k, radius);
    f.y = PathY(k, radius);
    f.prevX = prevX;
    f.prevY = prevY;
    f.first = k == 0;
    f.serial = k;
    f.radius = radius;
    f.opacity = 0.5;
    f.pressAlpha = 0.5;
    CDizovBrushDraw::GetParticleParam(&b.info, &b.brush, &f);
    prevX = f.x;
    prevY = f.y;
    ++k;
    draw(&b.brush, &f, drew);
    benchmark::DoNotOptimize(f.update);
  }
  // The roller draws from its third dab on; the first timing round may be shorter.
  if (!drew && k >= 3) state.SkipWithError("this renderer drew nothing");
  state.SetLabel(kNames[which]);
  state.SetItemsProcessed(state.iterations());
}

void BM_Mixing32(benchmark::State& state) { BM_Mixing<4>(state); }
void BM_Mixing64(benchmark::State& state) { BM_Mixing<5>(state); }

MyPaintSurface* Peer() {
  static MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(kSide, kSide);
  return mypaint_fixed_tiled_surface_interface(surface);
}

// Arguments: radius, smudge (pick the colour up under the dab first) or scatter (random offset).
void BM_MyPaint(benchmark::State& state) {
  const float r = float(state.range(0));
  const bool smudge = state.range(1) != 0;
  MyPaintSurface* s = Peer();
  NRandSeed(7);
  int k = 0;
  for (auto _ : state) {
    float x = float(PathX(k, r)), y = float(PathY(k, r));
    float cr = 0, cg = 0, cb = 0, ca = 1;
    if (smudge) {
      mypaint_surface_get_color(s, x, y, r / 1.5f, &cr, &cg, &cb, &ca);
    } else {
      const double d = FRand() * r, phi = FRand() * 2 * std::numbers::pi;
      x += float(d * std::cos(phi));
      y += float(d * std::sin(phi));
    }
    MyPaintRectangle roi;
    mypaint_surface_begin_atomic(s);
    mypaint_surface_draw_dab(s, x, y, r, cr, cg, cb, 0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    mypaint_surface_end_atomic(s, &roi);
    ++k;
    benchmark::DoNotOptimize(roi);
  }
  state.SetItemsProcessed(state.iterations());
}

// ---- Rotated tip blit and strip texture map beside pixman ----

const CImage32& ColourTip(int n) {
  static CImage32* tip = [n] {
    auto* t = new CImage32(n, n);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        t->PixelSet(x, y, TBpp32{uint8_t(x * 4), uint8_t(y * 4), 128, uint8_t(255 - x - y)});
      }
    }
    return t;
  }();
  return *tip;
}

// Arguments: scale in percent. A 64-pixel colour tip turned by 30 degrees.
void BM_TipBlit(benchmark::State& state) {
  const double scale = state.range(0) / 100.0;
  static CImageTile<CImage64, 128>* dst = [] {
    auto* d = new CImageTile<CImage64, 128>;
    d->Resize(512, 512);
    return d;
  }();
  CBltInfo<TBpp64> rec;
  const CImage32& tip = ColourTip(64);
  int k = 0;
  for (auto _ : state) {
    BltRectRotAA(&rec, dst, 200.3 + (k & 15), 210.7, scale, std::numbers::pi / 6, tip, 0,
                 static_cast<const CImageTile<CImage8, 128>*>(nullptr), 0, 0, &PixelSetDARow);
    ++k;
  }
  state.SetItemsProcessed(state.iterations());
}

// The same tip through pixman: premultiplied a8r8g8b8, bilinear, the inverse affine transform.
// Pixman has no format of 16 bits a channel short of 32-bit floats, so it writes 4-byte pixels
// where ours writes the 8-byte pixels of a 64-bit layer: the pair flatters pixman. Its work per
// pixel is also lighter: premultiplied pixels interpolate and composite with multiplies and
// shifts, where ours takes straight-alpha samples (a division per channel where a block's
// alphas differ, as in this tip) and blends them onto the layer's own alpha (a division per
// channel again).
void BM_PixmanTip(benchmark::State& state) {
  const double scale = state.range(0) / 100.0;
  static std::vector<uint32_t> srcBits(64 * 64), dstBits(512 * 512);
  const CImage32& tip = ColourTip(64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) srcBits[size_t(y * 64 + x)] = tip.PixelGet(x, y).Value();
  }
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, 64, 64, srcBits.data(), 64 * 4);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, 512, 512, dstBits.data(), 512 * 4);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  const double c = std::cos(std::numbers::pi / 6) / scale, s = std::sin(std::numbers::pi / 6) / scale;
  const int box = int(std::ceil(64 * scale * 1.37)) + 1;
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = pixman_double_to_fixed(c);
  t.matrix[0][1] = pixman_double_to_fixed(-s);
  t.matrix[1][0] = pixman_double_to_fixed(s);
  t.matrix[1][1] = pixman_double_to_fixed(c);
  t.matrix[0][2] = pixman_double_to_fixed(32 - (c - s) * box / 2);
  t.matrix[1][2] = pixman_double_to_fixed(32 - (s + c) * box / 2);
  pixman_image_set_transform(src, &t);
  int k = 0;
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0,
                             200 - box / 2 + (k & 15), 210 - box / 2, box, box);
    ++k;
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetItemsProcessed(state.iterations());
}

// A 2-material roller strip (256 x 130) mapped onto a 256 x 130 turned quad, bilinear.
void DrawStrip(CImageTile<CImage64, 128>* dst) {
  static CImage32* strip = [] {
    auto* t = new CImage32(256, 130);
    for (int y = 0; y < 130; ++y) {
      for (int x = 0; x < 256; ++x) t->PixelSet(x, y, TBpp32{uint8_t(x), uint8_t(y), 60, 255});
    }
    return t;
  }();
  CTexmapInfo info;
  info.filter = PGF_Bilinear;
  info.wrap = true;
  const double c = std::cos(0.4), s = std::sin(0.4);
  CTexmapVertex q;
  const double corners[4][2] = {{0, 0}, {256, 0}, {256, 130}, {0, 130}};
  for (const auto& p : corners) {
    q.Add(300 + c * (p[0] - 128) - s * (p[1] - 65), 300 + s * (p[0] - 128) + c * (p[1] - 65),
          p[0], p[1]);
  }
  Texmap(&info, dst, strip, static_cast<const CImageTile<CImage8, 128>*>(nullptr), &q);
}

CImageTile<CImage64, 128>* StripTarget() {
  auto* d = new CImageTile<CImage64, 128>;
  d->Resize(640, 640);
  return d;
}

// The pixels the strip writes: those its quad leaves covered in an empty destination.
int64_t StripPixels() {
  static const int64_t n = [] {
    std::unique_ptr<CImageTile<CImage64, 128>> d(StripTarget());
    DrawStrip(d.get());
    int64_t covered = 0;
    for (int y = 0; y < 640; ++y) {
      for (int x = 0; x < 640; ++x) covered += d->PixelGet(x, y).a != 0 ? 1 : 0;
    }
    return covered;
  }();
  return n;
}

void BM_TexmapStrip(benchmark::State& state) {
  static CImageTile<CImage64, 128>* dst = StripTarget();
  for (auto _ : state) DrawStrip(dst);
  state.SetItemsProcessed(state.iterations() * StripPixels());
}

constexpr int kStripBox = 330;

// The strip through pixman: the turned strip over a 330 x 330 box that holds the quad. Pixman
// has no clip of a turned quad short of a mask, so it writes the whole box from the repeating
// source (the same bilinear work per pixel): with per_pixel, the time is that of the pixels
// ours writes at pixman's rate per pixel written, the pair's goal.
void PixmanStrip(benchmark::State& state, bool perPixel) {
  static std::vector<uint32_t> srcBits(256 * 130), dstBits(640 * 640);
  for (int y = 0; y < 130; ++y) {
    for (int x = 0; x < 256; ++x) srcBits[size_t(y * 256 + x)] = 0xFF003C00u | uint32_t(y) << 8 | uint32_t(x) << 16;
  }
  pixman_image_t* src =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, 256, 130, srcBits.data(), 256 * 4);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, 640, 640, dstBits.data(), 640 * 4);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_NORMAL);
  const double c = std::cos(0.4), s = std::sin(0.4);
  // Destination (X, Y) of the box at (300 - 165, 300 - 165) maps back into the strip.
  const int box = kStripBox;
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = pixman_double_to_fixed(c);
  t.matrix[0][1] = pixman_double_to_fixed(s);
  t.matrix[1][0] = pixman_double_to_fixed(-s);
  t.matrix[1][1] = pixman_double_to_fixed(c);
  t.matrix[0][2] = pixman_double_to_fixed(128 - (c + s) * box / 2);
  t.matrix[1][2] = pixman_double_to_fixed(65 - (c - s) * box / 2);
  pixman_image_set_transform(src, &t);
  const double share = double(StripPixels()) / double(box * box);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 300 - box / 2,
                             300 - box / 2, box, box);
    if (perPixel) {
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      state.SetIterationTime(took.count() * share);
    }
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetItemsProcessed(state.iterations() * (perPixel ? StripPixels() : int64_t(box) * box));
}

void BM_PixmanStrip(benchmark::State& state) { PixmanStrip(state, false); }
void BM_PixmanStripPerPixel(benchmark::State& state) { PixmanStrip(state, true); }

constexpr int kRadii[] = {8, 32, 128};

template <int kKind>
void MixingArgs(benchmark::internal::Benchmark* b) {
  for (int w = 0; w < R_COUNT; ++w) {
    for (int r : kRadii) {
      for (int t : {1, 8}) b->Args({w, r, t});
    }
  }
}

void PeerArgs(benchmark::internal::Benchmark* b) {
  for (int r : kRadii) {
    for (int smudge : {0, 1}) b->Args({r, smudge});
  }
}

BENCHMARK(BM_Mixing32)->Apply(MixingArgs<4>)->UseRealTime();
BENCHMARK(BM_Mixing64)->Apply(MixingArgs<5>)->UseRealTime();
BENCHMARK(BM_MyPaint)->Apply(PeerArgs)->UseRealTime();
BENCHMARK(BM_TipBlit)->Arg(50)->Arg(100)->UseRealTime();
BENCHMARK(BM_PixmanTip)->Arg(50)->Arg(100)->UseRealTime();
BENCHMARK(BM_TexmapStrip)->UseRealTime();
BENCHMARK(BM_PixmanStrip)->UseRealTime();
BENCHMARK(BM_PixmanStripPerPixel)->UseManualTime();

const bool kCompared = [] {
  auto n = [](const std::string& b, std::initializer_list<int> args) {
    std::string s = b;
    for (int a : args) {
      s.push_back('/');
      s.append(std::to_string(a));
    }
    s.append("/real_time");
    return s;
  };
  for (int r : kRadii) {
    for (int kind : {4, 5}) {
      const std::string bench = kind == 5 ? "BM_Mixing64" : "BM_Mixing32";
      for (int w = 0; w < R_COUNT; ++w) {
        velmio::bench::Compare(n(bench, {w, r, 1}), n("BM_MyPaint", {r, Mixing(w)}));
        velmio::bench::Compare(n(bench, {w, r, 8}), n(bench, {w, r, 1}));
      }
    }
  }
  for (int s : {50, 100}) velmio::bench::Compare(n("BM_TipBlit", {s}), n("BM_PixmanTip", {s}));
  velmio::bench::Compare("BM_TexmapStrip/real_time", "BM_PixmanStrip/real_time");
  velmio::bench::Compare("BM_TexmapStrip/real_time", "BM_PixmanStripPerPixel/manual_time");
  return true;
}();

}  // namespace
