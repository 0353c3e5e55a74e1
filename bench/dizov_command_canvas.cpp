// Whole-layer and whole-canvas commands, at 1 and 8 threads, each beside its reference in the
// same run:
// - the fill step of an empty 16000 x 16000 32-bit layer filled with one colour (the command
//   through a view that draws nothing: it stores one flat value per cell), beside memset of the
//   layer's bytes. Its undo record and refresh are timed apart (counters undo_ms, refresh_ms).
//   Goal: >= 100 x.
// - the gradient tool's linear "Fore to Transparent" drawing over a 4000 x 3000 32-bit layer of
//   opaque noise (the tile drawing the command runs into the layer's edit copy), beside pixman's
//   linear gradient composited OVER a8r8g8b8 of the same size; the whole command (edit copy,
//   undo record, copy back, refresh) apart. Goal: faster than pixman at 8 threads.
// - the round grow and shrink by 20 of an 8000 x 8000 selection (the band of a round border
//   fill of width 20), beside OpenCV's dilate and erode with a 41 x 41 elliptic kernel on the
//   same threads. Goal: faster.
// - Rotate (Right) of a 10-layer 4000 x 3000 document (the command: its undo record holds no
//   pixels, the rest is the engine's rotation), beside libvips' vips_rot of the ten images to
//   memory on the same threads. Goal: faster.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <vips/vips.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench_compare.h"
#include "bench_null_view.h"
#include "bench_vips_threads.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/command/canvas_commands.h"
#include "dizov/command/gradient_fill.h"
#include "dizov/command/layer_fill.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/act.h"
#include "dizov/undo/edit_context.h"
#include "dizov/undo/undo.h"
#include "kelm/base/run.h"
#include "kelm/fill/fill_grad.h"
#include "kelm/pixel/mask_grow.h"
#include "tests/support/thread_limit.h"

namespace {

using CanvasT8 = kelm::CImageTile<kelm::CImage8, 128>;
using CanvasT32 = kelm::CImageTile<kelm::CImage32, 128>;

double CanvasSeconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// ---- Whole-layer fill ----

constexpr int kFillSide = 16000;

class CanvasFillEvent : public kelm::CDizovEventBase {
 public:
  CanvasFillEvent(kelm::CDizovViewBase* v, kelm::CDizovUndo* u) : view(v), undo(u) {}
  kelm::CDizovViewBase* View() override { return view; }
  kelm::CDizovUndo* Undo() override { return undo; }
  void SyncCopy(kelm::CDizovLayer*, const kelm::NRECT&) override {}
  kelm::CDizovViewBase* view;
  kelm::CDizovUndo* undo;
};

struct CanvasFillDoc {
  CanvasFillDoc() : engine(param), undo(&engine), view(&engine), ev(&view, &undo) {
    engine.Initialize(kFillSide, kFillSide);
    int at = 0;
    kelm::CDizovLayer* l = engine.layers.add(&at);
    l->Initialize(kelm::LAYER_32BPP, kFillSide, kFillSide, &engine);
    l->SetID(1);
    engine.SetActive(0);
  }
  kelm::CDizovEngineParam param;
  kelm::CDizovEngine engine;
  kelm::CDizovUndo undo;
  velmio::bench::NullView view;
  CanvasFillEvent ev;
};

// range(0): threads. Manual time: the fill step, timed by the command itself (counters 78 and 79:
// the flat value stored in every cell, the optimisation of the cells); its undo record (76) and
// refresh (80) apart.
void BM_CanvasLayerFill(benchmark::State& state) {
  kelm::testing_threads::ThreadLimit threads(int(state.range(0)));
  static CanvasFillDoc* doc = new CanvasFillDoc;
  kelm::CDizovLayer* l = doc->engine.LayerAt(0);
  kelm::CDizovBench& bench = *kelm::DizovBench();
  bench.SetEnabled(true);
  double command = 0, undo = 0, refresh = 0;
  uint32_t colour = 0xFF204080u;
  for (auto _ : state) {
    l->img32.Clear();
    doc->undo.Clear();
    bench.ClearFill();
    const auto start = std::chrono::steady_clock::now();
    kelm::command::EventLayerFill(&doc->ev, kelm::TBpp32::FromValue(colour));
    command += CanvasSeconds(start);
    const double fill = double(bench.Clock(kelm::BENCH_FILL_BLT) + bench.Clock(kelm::BENCH_FILL_OPT)) / 1e9;
    undo += double(bench.Clock(kelm::BENCH_FILL_UNDO)) / 1e9;
    refresh += double(bench.Clock(kelm::BENCH_FILL_EDIT)) / 1e9;
    state.SetIterationTime(std::max(fill, 1e-9));
    colour ^= 0x00FF00FFu;
  }
  bench.SetEnabled(false);
  const double n = double(state.iterations());
  state.counters["command_ms"] = command * 1e3 / n;
  state.counters["undo_ms"] = undo * 1e3 / n;
  state.counters["refresh_ms"] = refresh * 1e3 / n;
  doc->undo.Clear();
}
BENCHMARK(BM_CanvasLayerFill)->Arg(1)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CanvasFillMemset(benchmark::State& state) {
  const size_t bytes = size_t(kFillSide) * kFillSide * 4;
  std::unique_ptr<unsigned char[]> block(new unsigned char[bytes]);
  std::memset(block.get(), 0, bytes);
  int v = 1;
  for (auto _ : state) {
    std::memset(block.get(), v++, bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_CanvasFillMemset)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
VELMIO_COMPARE("BM_CanvasLayerFill/1/iterations:10/manual_time", "BM_CanvasFillMemset/iterations:5/real_time");
VELMIO_COMPARE("BM_CanvasLayerFill/8/iterations:10/manual_time", "BM_CanvasFillMemset/iterations:5/real_time");

// ---- Linear gradient ----

constexpr int kGradW = 4000, kGradH = 3000;
constexpr double kGradX1 = 300, kGradY1 = 200, kGradX2 = 3600, kGradY2 = 2500;
constexpr kelm::TBpp32 kGradFore{40, 90, 220, 255};  // b, g, r, a

uint32_t CanvasNoise(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state | 0xFF000000u;
}

struct GradCanvas {
  kelm::CorvanManager manager;
  std::unique_ptr<kelm::CorvanCanvas> canvas;
  GradCanvas() {
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    canvas = std::make_unique<kelm::CorvanCanvas>(&manager);
    canvas->Initialize(kGradW, kGradH, kelm::LAYER_32BPP, 72);
    kelm::CDizovEngine* e = canvas->Core();
    kelm::CDizovLayer* l = e->ActiveLayer();
    uint32_t s = 2463534242u;
    for (int y = 0; y < kGradH; ++y)
      for (int x = 0; x < kGradW; ++x) l->img32.PixelSet(x, y, kelm::TBpp32::FromValue(CanvasNoise(s)));
    l->OnUpdate();
    e->UpdateCopy();
    kelm::CDizovControl& c = *canvas->Event()->control;
    c.SetColor(kGradFore);
    c.gradColor = kelm::GRADCOLOR_A_OUT;
    c.gradType = kelm::GRAD_LINEAR;
    c.gradSpread = kelm::GRAD_PAD;
  }
};

GradCanvas& GradDoc() {
  static GradCanvas* doc = new GradCanvas;
  return *doc;
}

// range(0): threads. The drawing as the command makes it into the layer's edit copy.
void BM_CanvasGradDraw(benchmark::State& state) {
  kelm::testing_threads::ThreadLimit threads(int(state.range(0)));
  kelm::CDizovEngine* e = GradDoc().canvas->Core();
  kelm::CGradParam param;
  param.Set(kGradX1, kGradY1, kGradX2, kGradY2, kelm::GRAD_LINEAR, kelm::GRAD_PAD);
  const kelm::TBpp32 back = GradDoc().canvas->Event()->control->ColorBG();
  for (auto _ : state) {
    kelm::NRECT r(0, 0, kGradW, kGradH);
    if (!kelm::DrawGradTile(e->copy32, static_cast<CanvasT8*>(nullptr), &r, 0, 0, &param, kGradFore, back,
                            kelm::GRADCOLOR_A_OUT, nullptr))
      std::abort();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kGradW} * kGradH);
}
BENCHMARK(BM_CanvasGradDraw)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole command: edit copy, drawing, undo record, copy into the layer, refresh.
void BM_CanvasGradCommand(benchmark::State& state) {
  kelm::testing_threads::ThreadLimit threads(int(state.range(0)));
  kelm::CDizovEvent* ev = GradDoc().canvas->Event();
  for (auto _ : state) {
    kelm::command::EventFillGrad(ev, kGradX1, kGradY1, kGradX2, kGradY2, nullptr);
    state.PauseTiming();
    ev->undo->Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CanvasGradCommand)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// pixman: the same two points, the foreground fading to transparent (premultiplied), OVER the
// same opaque noise.
void BM_CanvasGradPixman(benchmark::State& state) {
  std::vector<uint32_t> dst(size_t(kGradW) * kGradH);
  uint32_t s = 2463534242u;
  for (uint32_t& p : dst) p = CanvasNoise(s);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kGradW, kGradH, dst.data(), kGradW * 4);
  const pixman_point_fixed_t p1{pixman_double_to_fixed(kGradX1), pixman_double_to_fixed(kGradY1)};
  const pixman_point_fixed_t p2{pixman_double_to_fixed(kGradX2), pixman_double_to_fixed(kGradY2)};
  const pixman_gradient_stop_t stops[2] = {
      {pixman_int_to_fixed(0), {uint16_t(kGradFore.r * 257), uint16_t(kGradFore.g * 257), uint16_t(kGradFore.b * 257), 0xFFFF}},
      {pixman_int_to_fixed(1), {0, 0, 0, 0}},
  };
  pixman_image_t* g = pixman_image_create_linear_gradient(&p1, &p2, stops, 2);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, g, nullptr, d, 0, 0, 0, 0, 0, 0, kGradW, kGradH);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(g);
  pixman_image_unref(d);
  state.SetItemsProcessed(state.iterations() * int64_t{kGradW} * kGradH);
}
BENCHMARK(BM_CanvasGradPixman)->Unit(benchmark::kMillisecond)->UseRealTime();
VELMIO_COMPARE("BM_CanvasGradDraw/1/real_time", "BM_CanvasGradPixman/real_time");
VELMIO_COMPARE("BM_CanvasGradDraw/8/real_time", "BM_CanvasGradPixman/real_time");

// ---- Round border band ----

constexpr int kBorderSide = 8000, kBorderWidth = 20;

// A selection of large soft-edged discs over about half of the canvas.
const cv::Mat& BorderSource() {
  static cv::Mat m;
  if (m.empty()) {
    m = cv::Mat::zeros(kBorderSide, kBorderSide, CV_8UC1);
    std::mt19937 rng(88);
    for (int i = 0; i < 120; ++i) {
      const int cx = int(rng() % kBorderSide), cy = int(rng() % kBorderSide), r = 150 + int(rng() % 500);
      cv::circle(m, cv::Point(cx, cy), r, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
    }
  }
  return m;
}

const CanvasT8& BorderMask() {
  static CanvasT8 mask;
  if (mask.Width() == 0) {
    const cv::Mat& m = BorderSource();
    mask.Resize(kBorderSide, kBorderSide);
    for (int y = 0; y < kBorderSide; ++y) {
      const uint8_t* row = m.ptr<uint8_t>(y);
      for (int x = 0; x < kBorderSide; ++x)
        if (row[x] != 0) mask.PixelSet(x, y, kelm::TBpp8{row[x]});
    }
    mask.Optimize(0, 0, kBorderSide, kBorderSide);
  }
  return mask;
}

// range(0): threads; range(1): 0 grow, 1 shrink (as the border fill calls them).
void BM_CanvasBorderRound(benchmark::State& state) {
  kelm::testing_threads::ThreadLimit threads(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    CanvasT8 mask(&BorderMask());
    state.ResumeTiming();
    const bool done = state.range(1) == 0 ? kelm::ExtendRound(&mask, kBorderWidth, nullptr)
                                          : kelm::_ShrinkRound(&mask, kBorderWidth, 1, nullptr);
    if (!done) std::abort();
    benchmark::DoNotOptimize(mask.Tile(0, 0));
    state.PauseTiming();
    mask.Free();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CanvasBorderRound)->ArgsProduct({{1, 8}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_CanvasBorderCv(benchmark::State& state) {
  cv::setNumThreads(int(state.range(0)));
  const cv::Mat kernel =
      cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * kBorderWidth + 1, 2 * kBorderWidth + 1));
  // Made and touched before the loop, so that a single iteration times OpenCV's steady state
  // (writing into its result) rather than the first touch of its pages.
  cv::Mat out(kBorderSide, kBorderSide, CV_8UC1, cv::Scalar(0));
  for (auto _ : state) {
    if (state.range(1) == 0) {
      cv::dilate(BorderSource(), out, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    } else {
      cv::erode(BorderSource(), out, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    }
    benchmark::DoNotOptimize(out.data);
  }
  cv::setNumThreads(-1);
}
BENCHMARK(BM_CanvasBorderCv)->ArgsProduct({{1, 8}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
VELMIO_COMPARE("BM_CanvasBorderRound/1/0/iterations:1/real_time", "BM_CanvasBorderCv/1/0/iterations:1/real_time");
VELMIO_COMPARE("BM_CanvasBorderRound/8/0/iterations:1/real_time", "BM_CanvasBorderCv/8/0/iterations:1/real_time");
VELMIO_COMPARE("BM_CanvasBorderRound/1/1/iterations:1/real_time", "BM_CanvasBorderCv/1/1/iterations:1/real_time");
VELMIO_COMPARE("BM_CanvasBorderRound/8/1/iterations:1/real_time", "BM_CanvasBorderCv/8/1/iterations:1/real_time");

// ---- Canvas rotation ----

constexpr int kRotW = 4000, kRotH = 3000, kRotLayers = 10;

struct RotCanvas {
  kelm::CorvanManager manager;
  std::unique_ptr<kelm::CorvanCanvas> canvas;
  std::vector<std::vector<uint32_t>> pixels;  // the layers as plain BGRA, for libvips
  RotCanvas() {
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    canvas = std::make_unique<kelm::CorvanCanvas>(&manager);
    canvas->Initialize(kRotW, kRotH, kelm::LAYER_32BPP, 72);
    kelm::CDizovEngine* e = canvas->Core();
    uint32_t s = 88172645u;
    for (int i = 0; i < kRotLayers; ++i) {
      kelm::CDizovLayer* l = e->LayerAt(0);
      if (i > 0) {
        int at = 0;
        l = e->layers.add(&at);
        l->Initialize(kelm::LAYER_32BPP, kRotW, kRotH, e);
        l->SetID(100 + i);
      }
      pixels.emplace_back(size_t(kRotW) * kRotH);
      std::vector<uint32_t>& p = pixels.back();
      for (int y = 0; y < kRotH; ++y)
        for (int x = 0; x < kRotW; ++x) {
          p[size_t(y) * kRotW + size_t(x)] = CanvasNoise(s);
          l->img32.PixelSet(x, y, kelm::TBpp32::FromValue(p[size_t(y) * kRotW + size_t(x)]));
        }
      l->OnUpdate();
    }
    e->SetActive(0);
  }
};

RotCanvas& RotDoc() {
  static RotCanvas* doc = new RotCanvas;
  return *doc;
}

// range(0): threads. Every turn moves the same pixels: the sides swap, the count stays.
void BM_CanvasRotateRight(benchmark::State& state) {
  kelm::testing_threads::ThreadLimit threads(int(state.range(0)));
  kelm::CDizovEvent* ev = RotDoc().canvas->Event();
  for (auto _ : state) {
    kelm::command::EventRotate(ev, kelm::command::CANVAS_ROTATE_RIGHT, nullptr);
    state.PauseTiming();
    ev->undo->Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CanvasRotateRight)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

const bool kCanvasVipsReady = [] {
  if (VIPS_INIT("bench_dizov_command") != 0) std::abort();
  vips_cache_set_max(0);
  return true;
}();

// vips_rot by 90 degrees of each of the ten images, written to memory.
void BM_CanvasVipsRot(benchmark::State& state) {
  velmio::bench::VipsThreadScope threads(int(state.range(0)));
  RotCanvas& doc = RotDoc();
  for (auto _ : state) {
    for (const std::vector<uint32_t>& p : doc.pixels) {
      VipsImage* in = vips_image_new_from_memory(p.data(), p.size() * 4, kRotW, kRotH, 4, VIPS_FORMAT_UCHAR);
      VipsImage* out = nullptr;
      if (vips_rot(in, &out, VIPS_ANGLE_D90, nullptr) != 0) std::abort();
      size_t size = 0;
      void* mem = vips_image_write_to_memory(out, &size);
      if (mem == nullptr) std::abort();
      benchmark::DoNotOptimize(mem);
      g_free(mem);
      g_object_unref(out);
      g_object_unref(in);
    }
  }
}
BENCHMARK(BM_CanvasVipsRot)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
VELMIO_COMPARE("BM_CanvasRotateRight/1/iterations:2/real_time", "BM_CanvasVipsRot/1/iterations:2/real_time");
VELMIO_COMPARE("BM_CanvasRotateRight/8/iterations:2/real_time", "BM_CanvasVipsRot/8/iterations:2/real_time");

}  // namespace
