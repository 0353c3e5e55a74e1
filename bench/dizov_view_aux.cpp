// The editing aids drawn on every view update: over a 1920 x 1080 overlay the guides, the
// curve-ruler editor in edit mode, rotation symmetry guides and the lines of a pen layer's
// strokes; into a work image of the same size the pixel grid at zoom 12 and the concentric
// ruler. Beside a memcpy of the overlay image's bytes in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/model/layer.h"
#include "dizov/view/view.h"
#include "dizov/view/view_aux.h"
#include "kelm/stroke/brush_symmetry.h"

namespace {

using kelm::CVector2;
constexpr int kW = 1920, kH = 1080;

struct AuxScene {
  kelm::CDizovEngineParam param;
  std::unique_ptr<kelm::CDizovEngine> engine;
  std::unique_ptr<kelm::CDizovView> view;
  kelm::CImage32 overlay{kW, kH};
  kelm::CImage32 work{kW, kH};
  kelm::CDizovBrushSymmetry symmetry;

  AuxScene() {
    engine = std::make_unique<kelm::CDizovEngine>(param);
    engine->Initialize(4000, 3000);
    view = std::make_unique<kelm::CDizovView>(engine.get());
    view->Resize(kW, kH);
    view->Info()->SetZoom(12.0);
    view->drawScale = 12.0;
    view->canvasOfsX = -12 * 1900;
    view->canvasOfsY = -12 * 1450;
    for (int i = 0; i < 6; ++i) {
      kelm::CDizovGuideData g;
      g.dir = i & 1;
      g.pos = 1900 + 10 * i;
      engine->guides.push_back(g);
    }
    kelm::CDizovAlign& a = param.align;
    a.SetBrush(kelm::CDizovAlign::BRUSH_CURVE);
    for (int i = 0; i < 8; ++i) a.curve.emplace_back(1900 + 20 * i, 1450 + 10 * std::sin(i));
    a.centerX = 1960;
    a.centerY = 1490;
    param.system.grid.SetEnabled(true);
    // The view's work image is opaque (background and tiles) when the grid is drawn into it.
    work.Fill(kelm::TBpp32::FromValue(0xFF707070u));
    symmetry.SetType(kelm::CDizovBrushSymmetry::TYPE_ROTATE);
    symmetry.RotateNum() = 8;

    int at = 0;
    kelm::CDizovLayer* l = engine->layers.add(&at);
    l->Initialize(kelm::LAYER_PEN, engine->Width(), engine->Height(), engine.get());
    engine->SetActive(at);
    for (int s = 0; s < 5; ++s) {
      kelm::CPenObject o;
      for (int i = 0; i < 200; ++i) {
        kelm::CStrokePoint p;
        p.x = 1900 + i * 0.4;
        p.y = 1440 + s * 4 + 3 * std::sin(i * 0.1);
        o.stroke.points.push_back(p);
      }
      l->Pen().objects.push_back(o);
    }
  }
};

AuxScene& Scene() {
  static AuxScene scene;
  return scene;
}

void BM_ViewAuxAids(benchmark::State& state) {
  AuxScene& s = Scene();
  kelm::CDizovViewAux& aux = *s.view->Aux();
  const kelm::NRECT all(0, 0, kW, kH);
  for (auto _ : state) {
    s.overlay.Fill(kelm::TBpp32::FromValue(0));
    aux.DrawPenLine(&s.overlay, s.symmetry);
    aux.DrawSymmetry(&s.overlay, &all, s.symmetry);
    s.param.align.SetBrush(kelm::CDizovAlign::BRUSH_CURVE);
    aux.DrawBrushSnapCurve(&s.overlay, &all);
    aux.DrawGuide(&s.overlay, &all);
    s.param.align.SetBrush(kelm::CDizovAlign::BRUSH_CIRCLE);
    aux.DrawShapeGrid(&s.work, &all);
    aux.DrawBrushSnap(&s.work, &all);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_ViewAuxAids)->Unit(benchmark::kMicrosecond);

void BM_ViewAuxMemcpy(benchmark::State& state) { velmio::bench::MemcpyBytes(state, size_t(kW) * kH * 4); }
BENCHMARK(BM_ViewAuxMemcpy)->Unit(benchmark::kMicrosecond);

VELMIO_COMPARE("BM_ViewAuxAids", "BM_ViewAuxMemcpy");

}  // namespace
