// The layer effect's watercolour edge on a 4000 x 3000 32-bit layer, whole and for one 64 x 64
// dab rectangle, beside memcpy of the layer's bytes; and the materials overlay composing 50
// turned, scaled pictures and its ten levels beside QPainter doing the same work into QImages.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <cmath>
#include <random>
#include <vector>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "dizov/model/layer_effect.h"
#include "dizov/model/layer_overlay.h"
#include "kelm/pixel/mipmap_tile.h"
#include "tests/support/thread_limit.h"

namespace {

using kelm::CDizovLayerEffect;
using kelm::CDizovLayerOverlay;
using kelm::CDizovLayerOverlayProp;
using kelm::CImage32;
using kelm::NRECT;
using kelm::TBpp32;
using Tile32 = kelm::CImageTile<kelm::CImage32, 128>;

constexpr int kW = 4000, kH = 3000;

// A painted layer: 400 soft-edged discs of random colour over a transparent canvas.
struct Painted {
  Tile32 layer;
  CDizovLayerEffect effect;
  Painted() {
    layer.Resize(kW, kH);
    std::mt19937 rng(9);
    for (int i = 0; i < 400; ++i) {
      const int cx = int(rng() % kW), cy = int(rng() % kH), r = 10 + int(rng() % 90);
      const uint32_t colour = uint32_t(rng()) & 0xFFFFFF;
      for (int y = std::max(cy - r, 0); y < std::min(cy + r, kH); ++y) {
        for (int x = std::max(cx - r, 0); x < std::min(cx + r, kW); ++x) {
          const double d = std::hypot(x - cx, y - cy);
          if (d >= r) continue;
          const int a = d > r - 6 ? int(255 * (r - d) / 6) : 255;
          if (a > 0) layer.PixelSet(x, y, TBpp32::FromValue(uint32_t(a) << 24 | colour));
        }
      }
    }
    effect.Resize(kW, kH);
    effect.SetType(CDizovLayerEffect::EFFECT_WC_EDGE);
    effect.Update(&layer, nullptr);
  }
};

Painted& Shared() {
  static Painted p;
  return p;
}

void BM_EffectWhole(benchmark::State& state) {
  Painted& p = Shared();
  for (auto _ : state) p.effect.Update(&p.layer, nullptr);
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_EffectWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EffectDab(benchmark::State& state) {
  Painted& p = Shared();
  int i = 0;
  for (auto _ : state) {
    // Dab rectangles along a line through painted and empty areas.
    const NRECT r(100 + (i * 37) % (kW - 300), 100 + (i * 53) % (kH - 300), 64, 64);
    p.effect.Update(&p.layer, &r);
    ++i;
  }
}
BENCHMARK(BM_EffectDab)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_EffectMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(kW) * kH * 4);
}
BENCHMARK(BM_EffectMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

VELMIO_COMPARE("BM_EffectWhole/real_time", "BM_EffectMemcpy/real_time");
VELMIO_COMPARE("BM_EffectDab/real_time", "BM_EffectWhole/real_time");

// 50 pictures of 300 x 200, each at its own place, scale and angle.
struct Materials {
  CImage32 picture{300, 200};
  std::vector<CDizovLayerOverlayProp> places;
  CDizovLayerOverlay overlay;
  QImage qtPicture{300, 200, QImage::Format_ARGB32};
  // The picture's levels as the overlay draws from them (index 0 the picture itself).
  std::vector<QImage> qtPictureLevels;
  // The canvas and its ten levels, sized as the overlay's.
  std::vector<QImage> canvasLevels;
  QImage& canvas;
  Materials() : canvasLevels(Levels()), canvas(canvasLevels[0]) {
    for (int v = 0; v < 200; ++v)
      for (int u = 0; u < 300; ++u) {
        const uint32_t c = 0xFF000000u | uint32_t(u * 255 / 300) << 16 | uint32_t(v * 255 / 200) << 8 | 0x60;
        picture.PixelSet(u, v, TBpp32::FromValue(c));
        qtPicture.setPixel(u, v, c);
      }
    std::mt19937 rng(4);
    overlay.Resize(kW, kH);
    for (int i = 0; i < 50; ++i) {
      CDizovLayerOverlayProp p;
      const double s = 0.3 + (rng() % 1000) / 1000.0 * 1.2;
      p.SetImg(200 + rng() % (kW - 400), 200 + rng() % (kH - 400), s, s * (0.8 + (rng() % 400) / 1000.0),
               (rng() % 6283) / 1000.0);
      places.push_back(p);
      overlay.AddImg(picture, p, false);
    }
    // Every material holds the same picture, so the first one's levels serve them all.
    const kelm::CMipmapTile32& mip = overlay.Material(0)->mipmap;
    qtPictureLevels.push_back(qtPicture);
    for (int k = 1; k <= 10; ++k) {
      const CDizovLayerOverlay::Tile32& level = *mip.levels[k];
      QImage q(level.Width(), level.Height(), QImage::Format_ARGB32);
      for (int v = 0; v < level.Height(); ++v)
        for (int u = 0; u < level.Width(); ++u) q.setPixel(u, v, level.PixelGet(u, v).Value());
      qtPictureLevels.push_back(q);
    }
  }
  static std::vector<QImage> Levels() {
    std::vector<QImage> out;
    out.emplace_back(kW, kH, QImage::Format_ARGB32);
    for (int k = 1; k <= 10; ++k) {
      out.emplace_back(kelm::CMipmapTile32::LevelSide(kW, k), kelm::CMipmapTile32::LevelSide(kH, k),
                       QImage::Format_ARGB32);
      out.back().fill(0);  // touched once here, not in the timed loop
    }
    return out;
  }
};

Materials& SharedMaterials() {
  static Materials m;
  return m;
}

// Argument: threads (0: all the process may use). QPainter's raster engine hands its image
// drawing to Qt's thread pool, sized to the same processors (its calling thread's CPU time is a
// fifth of its real time even on one core), so the rows compare both sides on all of them.
void BM_OverlayUpdate(benchmark::State& state) {
  Materials& m = SharedMaterials();
  kelm::testing_threads::ThreadLimit threads(int(state.range(0)));
  for (auto _ : state) m.overlay.Update();
}
BENCHMARK(BM_OverlayUpdate)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pictures alone, each from the full picture.
void DrawPictures(Materials& m) {
  m.canvas.fill(0);
  QPainter painter(&m.canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (const CDizovLayerOverlayProp& p : m.places) {
    painter.save();
    painter.translate(std::floor(p.x), std::floor(p.y));
    painter.rotate(p.rot * 180.0 / 3.14159265358979323846);
    painter.scale(p.mulx, p.muly);
    painter.drawImage(QPointF(-150, -100), m.qtPicture);
    painter.restore();
  }
}

void BM_OverlayQPainter(benchmark::State& state) {
  Materials& m = SharedMaterials();
  for (auto _ : state) DrawPictures(m);
}
BENCHMARK(BM_OverlayQPainter)->Unit(benchmark::kMillisecond)->UseRealTime();

// The overlay's own work: each picture bilinear from the picture level the overlay picks for its
// mean scale (so the same source pixels are read), then the canvas's ten levels, each the 2 x 2
// mean of the one above (bilinear at exactly half size samples each block's centre).
void BM_OverlayQPainterLevels(benchmark::State& state) {
  Materials& m = SharedMaterials();
  for (auto _ : state) {
    m.canvas.fill(0);
    {
      QPainter painter(&m.canvas);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      for (const CDizovLayerOverlayProp& p : m.places) {
        double scale = 1;
        const QImage& src = m.qtPictureLevels[size_t(CDizovLayerOverlay::LevelFor((p.mulx + p.muly) * 0.5, &scale))];
        painter.save();
        painter.translate(std::floor(p.x), std::floor(p.y));
        painter.rotate(p.rot * 180.0 / 3.14159265358979323846);
        painter.scale(p.mulx / scale, p.muly / scale);
        painter.drawImage(QPointF(-src.width() * 0.5, -src.height() * 0.5), src);
        painter.restore();
      }
    }
    for (size_t k = 1; k < m.canvasLevels.size(); ++k) {
      QPainter painter(&m.canvasLevels[k]);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(QRectF(m.canvasLevels[k].rect()), m.canvasLevels[k - 1]);
    }
  }
}
BENCHMARK(BM_OverlayQPainterLevels)->Unit(benchmark::kMillisecond)->UseRealTime();

VELMIO_COMPARE("BM_OverlayUpdate/0/real_time", "BM_OverlayQPainterLevels/real_time");
VELMIO_COMPARE("BM_OverlayUpdate/0/real_time", "BM_OverlayQPainter/real_time");

}  // namespace
