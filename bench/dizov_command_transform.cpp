// Committing layer transforms, at 1 and 8 threads. The window is the resampling phase of the
// commit (counter 63); restore, undo record, clearing, re-fit and notifications (60-62, 64, 65)
// are printed as counters beside it. Beside them in the same run: OpenCV's warpAffine and
// warpPerspective of the same image with the same bilinear transform, and pixman's composite
// of the rotate-zoom (single-threaded).
//   - a 30-degree rotate-zoom at zoom 0.7 of a 4000 x 3000 32-bit layer;
//   - a perspective free transform of the same layer;
//   - the mirror of an 8000 x 8000 8-bit layer (the window: the image flip, undo record apart),
//     beside OpenCV's flip.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "dizov/command/layer_transform.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/edit_context.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_act.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "kelm/base/run.h"
#include "kelm/image/img_mirror.h"

namespace {

constexpr int kXformW = 4000, kXformH = 3000;

struct XformThreads {
  int before = kelm::NMaxThread();
  bool wasAuto = kelm::NMaxThreadAuto();
  bool multi = kelm::NMultiThread();
  explicit XformThreads(int n) {
    kelm::NSetMaxThread(n);
    kelm::NSetMultiThread(n > 1);
    cv::setNumThreads(n);
  }
  ~XformThreads() {
    kelm::NSetMaxThread(wasAuto ? 0 : before);
    kelm::NSetMultiThread(multi);
  }
};

uint32_t XformPixel(int x, int y) {
  uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
  h ^= h >> 13;
  return h | 0xFF000000u;
}

// A command context over the real view.
struct XformContext : kelm::CDizovEventBase {
  XformContext(kelm::CDizovView* v, kelm::CDizovUndo* u) : view(v), undo(u) {}
  kelm::CDizovViewBase* View() override { return view; }
  kelm::CDizovUndo* Undo() override { return undo; }
  void SyncCopy(kelm::CDizovLayer*, const kelm::NRECT&) override {}
  kelm::CDizovView* view;
  kelm::CDizovUndo* undo;
};

struct XformDocument {
  kelm::CDizovEngineParam param;
  std::unique_ptr<kelm::CDizovEngine> engine;
  std::unique_ptr<kelm::CDizovUndo> undo;
  std::unique_ptr<kelm::CDizovView> view;
  std::unique_ptr<XformContext> ev;

  XformDocument(int w, int h, kelm::TLayerType kind) {
    engine = std::make_unique<kelm::CDizovEngine>(param);
    engine->Initialize(w, h);
    int at = 0;
    kelm::CDizovLayer* l = engine->layers.add(&at);
    l->Initialize(kind, w, h, engine.get());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (kind == kelm::LAYER_32BPP) l->img32.PixelSet(x, y, kelm::TBpp32::FromValue(XformPixel(x, y)));
        else l->img8.PixelSet(x, y, kelm::TBpp8{uint8_t(XformPixel(x, y))});
      }
    l->OnUpdate();
    engine->SetActive(0);
    undo = std::make_unique<kelm::CDizovUndo>(engine.get());
    view = std::make_unique<kelm::CDizovView>(engine.get());
    ev = std::make_unique<XformContext>(view.get(), undo.get());
  }
};

void XformCounters(benchmark::State& state) {
  const kelm::TDizovBenchIndex shown[] = {kelm::BENCH_TRANS_RESTORE, kelm::BENCH_TRANS_UNDO,
                                          kelm::BENCH_TRANS_CUT, kelm::BENCH_TRANS_MOVE,
                                          kelm::BENCH_TRANS_EDIT};
  const char* names[] = {"restore_ms", "undo_ms", "clear_ms", "refit_ms", "notify_ms"};
  for (int k = 0; k < 5; ++k)
    state.counters[names[k]] = benchmark::Counter(double(kelm::DizovBench()->Clock(shown[k])) / 1e6 /
                                                  double(state.iterations()));
}

// range(0): threads; range(1): 0 rotate-zoom, 1 perspective.
void BM_TransformCommit(benchmark::State& state) {
  XformThreads threads(int(state.range(0)));
  static XformDocument* doc = new XformDocument(kXformW, kXformH, kelm::LAYER_32BPP);
  kelm::DizovBench()->SetEnabled(true);
  // One commit, then its undo: returns the resampling phase's time in seconds.
  const auto commit = [&] {
    kelm::CDizovViewFloating& f = *doc->view->Floating();
    if (state.range(1) == 0) {
      f.BeginTransform();
      f.SetTransformRot(std::numbers::pi / 6);
      f.SetTransformZoomX(0.7);
      f.SetTransformZoomY(0.7);
    } else {
      f.BeginTransformFree();
      f.SetPerspective(true);
      f.FreeV(1)->y += 400;
      f.FreeV(2)->x -= 600;
    }
    const int64_t before = kelm::DizovBench()->Clock(kelm::BENCH_TRANS_TRANS);
    kelm::command::EventLayerTransform(doc->ev.get(), &f, kelm::PGF_Bilinear, true, nullptr);
    const double seconds = double(kelm::DizovBench()->Clock(kelm::BENCH_TRANS_TRANS) - before) / 1e9;
    // Every iteration starts from the same layer.
    int kind = 0;
    kelm::CDizovUndoAct::Undo(doc->engine.get(), doc->view.get(), doc->undo.get(), &kind);
    doc->undo->Clear();
    return seconds;
  };
  // One commit untimed first, as OpenCV's side is timed warm over many calls: the first
  // perspective commit of a process fills about 200 fresh pages with its cell blocks, which
  // took 1 ms of a 3-iteration mean.
  (void)commit();
  kelm::DizovBench()->ClearTrans();
  for (auto _ : state) state.SetIterationTime(commit());
  XformCounters(state);
  kelm::DizovBench()->SetEnabled(false);
}
BENCHMARK(BM_TransformCommit)->ArgsProduct({{1, 8}, {0, 1}})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TransformOpenCV(benchmark::State& state) {
  XformThreads threads(int(state.range(0)));
  cv::Mat src(kXformH, kXformW, CV_8UC4);
  for (int y = 0; y < kXformH; ++y)
    for (int x = 0; x < kXformW; ++x) src.at<uint32_t>(y, x) = XformPixel(x, y);
  cv::Mat dst;
  const cv::Point2f centre(kXformW * 0.5f, kXformH * 0.5f);
  const cv::Mat affine = cv::getRotationMatrix2D(centre, -30.0, 0.7);
  const cv::Point2f from[4] = {{0, 0}, {float(kXformW), 0}, {float(kXformW), float(kXformH)}, {0, float(kXformH)}};
  const cv::Point2f to[4] = {{0, 0}, {float(kXformW), 400}, {float(kXformW) - 600, float(kXformH)}, {0, float(kXformH)}};
  const cv::Mat persp = cv::getPerspectiveTransform(from, to);
  for (auto _ : state) {
    if (state.range(1) == 0) cv::warpAffine(src, dst, affine, src.size(), cv::INTER_LINEAR);
    else cv::warpPerspective(src, dst, persp, src.size(), cv::INTER_LINEAR);
    benchmark::DoNotOptimize(dst.data);
  }
}
BENCHMARK(BM_TransformOpenCV)->ArgsProduct({{1, 8}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TransformPixman(benchmark::State& state) {
  std::vector<uint32_t> src(size_t(kXformW) * kXformH), dst(src.size());
  for (int y = 0; y < kXformH; ++y)
    for (int x = 0; x < kXformW; ++x) src[size_t(y) * kXformW + size_t(x)] = XformPixel(x, y);
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kXformW, kXformH, src.data(), kXformW * 4);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kXformW, kXformH, dst.data(), kXformW * 4);
  // Destination to source: about the centre, turned back by 30 degrees and scaled by 1 / 0.7.
  pixman_f_transform_t ft;
  pixman_f_transform_init_identity(&ft);
  pixman_f_transform_translate(&ft, nullptr, -kXformW * 0.5, -kXformH * 0.5);
  pixman_f_transform_rotate(&ft, nullptr, std::cos(-std::numbers::pi / 6), std::sin(-std::numbers::pi / 6));
  pixman_f_transform_scale(&ft, nullptr, 1 / 0.7, 1 / 0.7);
  pixman_f_transform_translate(&ft, nullptr, kXformW * 0.5, kXformH * 0.5);
  pixman_transform_t t;
  pixman_transform_from_pixman_f_transform(&t, &ft);
  pixman_image_set_transform(s, &t);
  pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kXformW, kXformH);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(d);
  pixman_image_unref(s);
}
BENCHMARK(BM_TransformPixman)->Unit(benchmark::kMillisecond)->UseRealTime();

// The image flip of an 8000 x 8000 layer, as the mirror command runs it after its undo record.
void BM_MirrorLayer(benchmark::State& state) {
  XformThreads threads(int(state.range(0)));
  static XformDocument* doc = new XformDocument(8000, 8000, kelm::LAYER_8BPP);
  kelm::CDizovLayer* l = doc->engine->LayerAt(0);
  const kelm::NRECT whole(0, 0, l->img8.Width(), l->img8.Height());
  for (auto _ : state) kelm::Mirror(&l->img8, &whole, nullptr);
}
BENCHMARK(BM_MirrorLayer)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MirrorOpenCV(benchmark::State& state) {
  XformThreads threads(int(state.range(0)));
  cv::Mat src(8000, 8000, CV_8UC1), dst;
  for (int y = 0; y < 8000; ++y)
    for (int x = 0; x < 8000; ++x) src.at<uint8_t>(y, x) = uint8_t(XformPixel(x, y));
  for (auto _ : state) {
    cv::flip(src, dst, 1);
    benchmark::DoNotOptimize(dst.data);
  }
}
BENCHMARK(BM_MirrorOpenCV)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
