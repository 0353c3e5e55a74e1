// The navigator after a one-tile stroke on a 6000 x 4000 document of ten layers: the merged
// image's refresh of that tile, CheckDirty and DoResize(true) up to the picture handed to the
// panel's host. Peer, same run: QImage::scaled with smooth transformation of the already merged
// image to the thumbnail's size. Goal: ahead of it (the navigator reads the layers' mipmaps).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include "app/windows/form_navi.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "bench_app_frame.h"
#include "bench_compare.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_merged.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/model/layer.h"
#include "dizov/view/view_mipmap.h"

namespace {

constexpr int kNaviDocW = 6000, kNaviDocH = 4000;

void NaviBenchTile(kelm::CDizovLayer* l, int tx, int ty, uint32_t seed) {
  kelm::CImage32* t = l->img32.TileAlloc(tx, ty);
  for (int y = 0; y < 128; ++y) {
    kelm::TBpp32* row = t->PixelAddress(0, y);
    for (int x = 0; x < 128; ++x) row[x] = kelm::TBpp32::FromValue(0xFF000000u | ((seed * 2654435761u) ^ uint32_t(x * 977 + y)));
  }
}

// The frame with one document of ten painted layers; made once, never destroyed.
TMDIChild* NaviBenchDocument() {
  static TMDIChild* doc = [] {
    velmio::bench::AppFrame();
    MainForm->resize(1200, 900);
    TMDIChild* w = MainForm->CreateDocument(kNaviDocW, kNaviDocH, 350, kelm::LAYER_32BPP, true, 0xFFFFFFFFu, -1);
    kelm::CDizovEngine* e = w->ac->Core();
    for (int i = 0; i < 9; ++i) {
      int at = 0;
      kelm::CDizovLayer* l = e->layers.add(&at);
      l->Initialize(kelm::LAYER_32BPP, kNaviDocW, kNaviDocH, e);
      l->SetID(100 + i);
      for (int ty = i; ty < l->img32.Rows(); ty += 3)
        for (int tx = i % 4; tx < l->img32.Columns(); tx += 4) NaviBenchTile(l, tx, ty, uint32_t(i * 131 + tx + ty));
      l->OnUpdate(false);
    }
    e->SetActive(9);
    FormNavi->show();
    FormNavi->DoResize(true);
    QCoreApplication::processEvents();
    return w;
  }();
  return doc;
}

void BM_NaviAfterStroke(benchmark::State& state) {
  TMDIChild* w = NaviBenchDocument();
  kelm::CDizovEngine* e = w->ac->Core();
  kelm::CDizovLayer* layer = e->ActiveLayer();
  kelm::CDizovEngineMerged* merged = e->Merged();
  uint32_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    NaviBenchTile(layer, 20, 15, ++seed);
    layer->OnUpdate(20 * 128, 15 * 128, 128, 128, false);
    state.ResumeTiming();
    merged->UpdateMerged(20 * 128, 15 * 128, 128, 128);
    merged->BuildMerged(20, 15);
    merged->DirtyRect() = kelm::NRECT(20 * 128, 15 * 128, 128, 128);
    FormNavi->CheckDirty();
    FormNavi->DoResize(true);
  }
  state.counters["thumb_w"] = e->previewCache->Width();
}
BENCHMARK(BM_NaviAfterStroke)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NaviQImageScaled(benchmark::State& state) {
  TMDIChild* w = NaviBenchDocument();
  kelm::CDizovEngine* e = w->ac->Core();
  // The whole document composited once, outside the timing: the picture the peer scales.
  kelm::CImage32 full(kNaviDocW, kNaviDocH);
  kelm::CDizovViewMisc::MipmapParam param;
  kelm::CDizovViewMisc::DrawMipmap(w->ac->View(), &full, 1.0, param);
  QImage whole(kNaviDocW, kNaviDocH, QImage::Format_ARGB32);
  for (int y = 0; y < kNaviDocH; ++y) {
    auto* row = reinterpret_cast<QRgb*>(whole.scanLine(y));
    for (int x = 0; x < kNaviDocW; ++x) row[x] = full.PixelGet(x, y).Value();
  }
  const QSize size(e->previewCache->Width(), e->previewCache->Height());
  for (auto _ : state) {
    QImage thumb = whole.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(thumb.constBits());
  }
}
BENCHMARK(BM_NaviQImageScaled)->Unit(benchmark::kMillisecond)->UseRealTime();

VELMIO_COMPARE("BM_NaviAfterStroke/real_time", "BM_NaviQImageScaled/real_time");

}  // namespace
