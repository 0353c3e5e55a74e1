// A vector layer on a B4 page at 600 dpi (6070 x 8598): 300 panel frames, 20 turned and scaled
// pictures and 10 text objects. The band-parallel render at 1, 2 and 8 threads beside the
// serial render and beside QPainter drawing the same rings (odd-even paths, no anti-aliasing,
// as the panels are drawn) and pictures (smooth drawImage) into a QImage of the same size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

// Ours before Qt's: Qt defines `slots` as a macro, which is also a parameter name there.
#include "bench_compare.h"
#include "dizov/model/dizov_core.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer_vector.h"
#include "kelm/base/run.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

using kelm::CDizovLayerVector;
using kelm::CDizovVector;
using Tile32 = kelm::CImageTile<kelm::CImage32, 128>;

constexpr int kW = 6070, kH = 8598;

struct Scene {
  kelm::CDizovSystem system;
  kelm::CDizovCore core{nullptr, nullptr, nullptr, &system};
  CDizovLayerVector layer;
  Tile32 target;
  QImage qt;
  std::vector<QImage> pictures;  // the pictures and text images as Qt sees them
  std::vector<QRectF> places;

  Scene() {
    core.Resize(kW, kH);
    core.SetDpi(600);
    auto add = [&] {
      CDizovVector* v = layer.list.add(-1);
      v->core = &core;
      return v;
    };
    // 15 x 20 panels; every third one slanted.
    for (int i = 0; i < 300; ++i) {
      const double x = 40 + (i % 15) * 400, y = 40 + (i / 15) * 425;
      CDizovVector* f = add();
      if (i % 3 == 0) {
        f->SetFrame({{x, y + 10}, {x + 370, y}, {x + 360, y + 395}, {x + 5, y + 390}}, 10);
      } else {
        f->SetFrameRect(x, y, 370, 395, 10);
      }
    }
    kelm::CImage32 pic(600, 400);
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 600; ++x)
        pic.PixelSet(x, y, kelm::TBpp32::FromValue(0xFF000000u | uint32_t(x * 0x010203 ^ y * 0x030201)));
    for (int i = 0; i < 20; ++i) {
      CDizovVector* v = add();
      v->SetImg32(&pic, kelm::VECTOR_IMAGE);
      v->SetOffset(200 + (i % 4) * 1400, 300 + (i / 4) * 1600);
      v->prop.zoomx = v->prop.zoomy = 0.7 + 0.06 * i;
      v->rot = 0.1 * i;
    }
    for (int i = 0; i < 10; ++i) {
      CDizovVector* v = add();
      v->SetText(L"Text");
      v->text.AddLine(L"The quick brown fox");
      v->text.AddLine(L"jumps over the lazy dog");
      v->text.cs = 14;
      v->prop.aa = true;
      v->rect.x = 500 + (i % 2) * 2500;
      v->rect.y = 400 + i * 800;
      v->UpdateText();
    }
    target.Resize(kW, kH);
    qt = QImage(kW, kH, QImage::Format_ARGB32_Premultiplied);
    // What Qt draws: the pictures at the rectangles the renderer maps them to.
    const kelm::CRenderVectorInfo identity;
    for (int i = 0; i < layer.Num(); ++i) {
      CDizovVector* v = layer.Object(i);
      v->GetVectorCache(v->cache, &identity);
      if (v->prop.type != kelm::VECTOR_IMAGE && v->prop.type != kelm::VECTOR_TEXT) continue;
      const kelm::CImage32* src = nullptr;
      kelm::CImage32 plain(v->image32.Width(), v->image32.Height());
      for (int y = 0; y < plain.Height(); ++y)
        for (int x = 0; x < plain.Width(); ++x) plain.PixelSet(x, y, v->image32.PixelGet(x, y));
      src = &plain;
      pictures.push_back(QImage(reinterpret_cast<const uchar*>(src->Pixels()), src->Width(),
                                src->Height(), src->Width() * 4, QImage::Format_ARGB32)
                             .copy());
      const double s = v->prop.type == kelm::VECTOR_IMAGE ? v->prop.zoomx : 1.0;
      places.push_back(QRectF(std::floor(v->cache.outline[0].x), std::floor(v->cache.outline[0].y),
                              std::floor(s * src->Width()), std::floor(s * src->Height())));
    }
    // One render before any timing, so that whichever benchmark runs first does not alone pay the
    // first touch of the target's tiles and the objects' first-use caches.
    layer.RenderObjects(kW, kH, &target, kelm::LAYER_AA_OBJECT);
    target.Clear();
  }
};

Scene& TheScene() {
  static Scene s;
  return s;
}

void BM_VectorRender(benchmark::State& state) {
  Scene& s = TheScene();
  kelm::NSetMaxThread(int(state.range(0)));
  kelm::NSetMultiThread(true);
  for (auto _ : state) {
    s.target.Clear();
    s.layer.RenderObjects(kW, kH, &s.target, kelm::LAYER_AA_OBJECT);
  }
  kelm::NSetMaxThread(0);
}

void BM_VectorRenderOld(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    s.target.Clear();
    s.layer.RenderObjectsOld(kW, kH, &s.target, kelm::LAYER_AA_OBJECT, 0, 0);
  }
}

void BM_VectorQPainter(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    s.qt.fill(Qt::transparent);
    QPainter p(&s.qt);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int i = 0; i < s.layer.Num(); ++i) {
      const CDizovVector* v = s.layer.Object(i);
      if (v->cache.contours.empty()) continue;
      QPainterPath path;
      path.setFillRule(Qt::OddEvenFill);
      for (const auto& c : v->cache.contours) {
        QPolygonF poly;
        for (const auto& pt : c) poly << QPointF(pt.x, pt.y);
        path.addPolygon(poly);
        path.closeSubpath();
      }
      p.drawPath(path);
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (size_t i = 0; i < s.pictures.size(); ++i) p.drawImage(s.places[i], s.pictures[i]);
  }
}

BENCHMARK(BM_VectorRender)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VectorRenderOld)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VectorQPainter)->Unit(benchmark::kMillisecond)->UseRealTime();

VELMIO_COMPARE("BM_VectorRender/8/real_time", "BM_VectorRenderOld/real_time");
VELMIO_COMPARE("BM_VectorRender/2/real_time", "BM_VectorRenderOld/real_time");
VELMIO_COMPARE("BM_VectorRender/1/real_time", "BM_VectorRenderOld/real_time");
VELMIO_COMPARE("BM_VectorRender/8/real_time", "BM_VectorQPainter/real_time");

}  // namespace
