// The area fills against peers, in the same run:
//   - an anti-aliased 4000 x 4000 ellipse into a 32-bit layer through the shape command: the
//     window is its rasterisation (counter 75) and its blend (the fill step less its undo
//     record, which counter 76 times apart), at 1 and 8 threads, beside cairo filling the same
//     ellipse into an ARGB32 surface and QPainter::drawEllipse on a QImage;
//   - the closed-area finder on 4096 x 4096 line art under a lasso over 60 % of it, gaps 0 and
//     8, with counters 69 to 74, beside OpenCV's connectedComponentsWithStats of the open pixels
//     (after a morphological close of the walls for gaps).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "bench_compare.h"
#include "dizov/command/lasso_fill.h"
#include "dizov/command/shape_fill.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/fill/fill_polygon.h"
#include "tests/support/thread_limit.h"

namespace {

using T1 = kelm::CImageTile<kelm::CImage1, 128>;
using T8 = kelm::CImageTile<kelm::CImage8, 128>;
using T32 = kelm::CImageTile<kelm::CImage32, 128>;

constexpr int kEllipseSide = 4000;
// The ellipse spans x 100.5 to 3900.5 and y 200.25 to 3700.25, so it stays inside the 4000-pixel
// side. The fractional origin puts its extreme edges between pixel boundaries, which gives the
// anti-aliasing partial coverage to compute.
constexpr double kEllipseX = 100.5, kEllipseY = 200.25, kEllipseW = 3800, kEllipseH = 3500;

// The canvas keeps its manager by pointer at construction, so the manager is declared first:
// members are destroyed in reverse order, and it must outlive the canvas.
struct EllipseCanvas {
  kelm::CorvanManager manager;
  std::unique_ptr<kelm::CorvanCanvas> canvas;
  EllipseCanvas() {
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    canvas = std::make_unique<kelm::CorvanCanvas>(&manager);
    canvas->Initialize(kEllipseSide, kEllipseSide, kelm::LAYER_32BPP, 72);
    canvas->Event()->control->fillAA = true;
  }
};

// range(0): threads. Manual time: the window of counters 75, 77, 78 and 79 per iteration.
void BM_AreaEllipseFill(benchmark::State& state) {
  kelm::testing_threads::ThreadLimit threads(int(state.range(0)));
  // Built on the first run, before the timed loop, then shared by the 1-thread and 8-thread runs.
  // It is held by pointer and is not destroyed at exit.
  static EllipseCanvas* doc = new EllipseCanvas;
  kelm::CDizovEvent* ev = doc->canvas->Event();
  kelm::CDizovBench* bench = kelm::DizovBench();
  bench->SetEnabled(true);
  double window = 0, undo = 0, raster = 0;
  for (auto _ : state) {
    // Cleared in each iteration because the readings below are added to running totals; a reading
    // carried over would be counted twice.
    for (int i : {75, 76, 77, 78, 79}) bench->Clear(i);
    const auto start = std::chrono::steady_clock::now();
    kelm::command::EventFillEllipse(ev, kEllipseX, kEllipseY, kEllipseW, kEllipseH, kEllipseW, kEllipseH,
                                    kelm::TBpp32::FromValue(0xFF2050A0u), 255);
    const double all = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double ms = bench->Ms(75) + bench->Ms(77) + bench->Ms(78) + bench->Ms(79);
    window += ms;
    undo += bench->Ms(76);
    raster += bench->Ms(75);
    // Manual time is in seconds, so a window of 12 ms is reported as 0.012. The floor of one
    // microsecond keeps a zero reading from being reported as no time at all.
    state.SetIterationTime(std::max(ms / 1000.0, 1e-6));
    // Overwritten on each pass, so it ends as the last iteration's wall time, whereas the three
    // counters set after the loop are means.
    state.counters["command_ms"] = all * 1000;
    state.PauseTiming();
    // Drops the record of this fill, so that records do not pile up from one iteration to the
    // next.
    ev->undo->Clear();
    state.ResumeTiming();
  }
  bench->SetEnabled(false);
  state.counters["window_ms"] = window / double(state.iterations());
  state.counters["undo_ms"] = undo / double(state.iterations());
  state.counters["raster_ms"] = raster / double(state.iterations());
}
BENCHMARK(BM_AreaEllipseFill)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_AreaEllipseCairo(benchmark::State& state) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kEllipseSide, kEllipseSide);
  cairo_t* c = cairo_create(s);
  for (auto _ : state) {
    cairo_save(c);
    // A unit circle is scaled to radii 1900 and 1750 around the centre (2000.5, 1950.25). Cairo
    // stores path points already transformed, so restoring the matrix before the fill leaves the
    // ellipse as built.
    cairo_translate(c, kEllipseX + kEllipseW / 2, kEllipseY + kEllipseH / 2);
    cairo_scale(c, kEllipseW / 2, kEllipseH / 2);
    cairo_arc(c, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(c);
    cairo_set_source_rgba(c, 0x20 / 255.0, 0x50 / 255.0, 0xA0 / 255.0, 1);
    // The fill also clears the current path, so the next iteration's arc starts a new one.
    cairo_fill(c);
    cairo_surface_flush(s);
  }
  cairo_destroy(c);
  cairo_surface_destroy(s);
}
BENCHMARK(BM_AreaEllipseCairo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_AreaEllipseQPainter(benchmark::State& state) {
  QImage image(kEllipseSide, kEllipseSide, QImage::Format_ARGB32);
  // QImage leaves its pixels uninitialised, so they are set before anything is blended over them.
  image.fill(0);
  for (auto _ : state) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Without this the default pen would stroke an outline as well as fill.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x50, 0xA0));
    p.drawEllipse(QRectF(kEllipseX, kEllipseY, kEllipseW, kEllipseH));
  }
}
BENCHMARK(BM_AreaEllipseQPainter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// These strings must match the registered names, which include the argument, the fixed iteration
// count and the kind of timing. Changing Iterations(5) above means changing them here.
VELMIO_COMPARE("BM_AreaEllipseFill/1/iterations:5/manual_time", "BM_AreaEllipseCairo/iterations:5/real_time");
VELMIO_COMPARE("BM_AreaEllipseFill/8/iterations:5/manual_time", "BM_AreaEllipseCairo/iterations:5/real_time");
VELMIO_COMPARE("BM_AreaEllipseFill/8/iterations:5/manual_time", "BM_AreaEllipseQPainter/iterations:5/real_time");

// ---- Closed-area fill ----

constexpr int kArtSide = 4096;

// Cells of 12 pixels with one-pixel walls, a few of them broken, and scattered dots.
bool ArtWall(int x, int y) {
  // A hash of the coordinates instead of a random generator gives the same art in every run; the
  // unsigned products wrap harmlessly.
  const uint32_t h = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u);
  // On a grid line, about one pixel in 29 is left open. At (0, 0) the hash is 0, so that corner is
  // a break.
  if (x % 12 == 0 || y % 12 == 0) return (h >> 7) % 29 != 0;
  return (h >> 5) % 97 == 0;
}

struct LineArt {
  T32 art;
  T8 lasso;
  cv::Mat open;   // 255 where open
  cv::Mat walls;  // 255 where a wall is
  LineArt() {
    art.Resize(kArtSide, kArtSide);
    open = cv::Mat(kArtSide, kArtSide, CV_8UC1);
    walls = cv::Mat(kArtSide, kArtSide, CV_8UC1);
    for (int y = 0; y < kArtSide; ++y) {
      for (int x = 0; x < kArtSide; ++x) {
        const bool w = ArtWall(x, y);
        if (w) art.PixelSet(x, y, kelm::TBpp32::FromValue(0xFF000000u));
        // The two masks are complements: labelling needs open pixels nonzero, while the
        // morphological close needs the walls nonzero.
        open.at<uint8_t>(y, x) = w ? 0 : 255;
        walls.at<uint8_t>(y, x) = w ? 255 : 0;
      }
    }
    // An ellipse over 60 % of the picture.
    lasso.Resize(kArtSide, kArtSide);
    // Solves pi r² = 0.6 x 4096², so r is about 1790. Stretching one axis by 1.1 and dividing the
    // other by 1.1 keeps the area, and the longer half-axis, about 1969, still fits within 2048.
    const double r = std::sqrt(0.6 * kArtSide * kArtSide / std::numbers::pi);
    std::vector<kelm::CVector2<double>> outline;
    for (int k = 0; k < 720; ++k) {
      const double a = 2 * std::numbers::pi * k / 720;
      outline.emplace_back(kArtSide / 2.0 + r * 1.1 * std::cos(a), kArtSide / 2.0 + r / 1.1 * std::sin(a));
    }
    kelm::CPolygonInfo info(false);
    kelm::FillPolygon(&info, &lasso, outline, kelm::TBpp8{255}, 255);
  }
};

LineArt& Art() {
  static LineArt* a = new LineArt;
  return *a;
}

// range(0): gap.
void BM_AreaClosedFill(benchmark::State& state) {
  const int gap = int(state.range(0));
  // The first call builds the art, so it is made before the loop to keep that cost out of the
  // timing.
  LineArt& a = Art();
  kelm::CDizovBench* bench = kelm::DizovBench();
  // Cleared once, not per iteration: the counters gather over the whole run and are divided by the
  // iteration count at the end.
  for (int i = 69; i <= 74; ++i) bench->Clear(i);
  bench->SetEnabled(true);
  int floods = 0;
  for (auto _ : state) {
    state.PauseTiming();
    T8 out;
    out.Resize(kArtSide, kArtSide);
    state.ResumeTiming();
    floods = kelm::CEventFillLassoMisc::Closed32(out, a.art, a.lasso, kelm::FILL_LASSO_TRANSPARENT_WHITE, 255,
                                                 1, false, gap);
  }
  bench->SetEnabled(false);
  // In counter order, so that names[i] belongs to counter 69 + i.
  const char* names[] = {"walls", "gap_walls", "gap_pass", "gap_floods", "pass", "floods"};
  for (int i = 0; i < 6; ++i) {
    state.counters[names[i]] = (i == 3 || i == 5) ? double(bench->Ms(69 + i)) / double(state.iterations())
                                                  : double(bench->Ms(69 + i)) / double(state.iterations());
  }
  state.counters["flood_starts"] = floods;
}
BENCHMARK(BM_AreaClosedFill)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_AreaClosedCv(benchmark::State& state) {
  const int gap = int(state.range(0));
  LineArt& a = Art();
  cv::Mat labels, stats, centroids, closed, open;
  // A gap of 8 gives a 17 x 17 square; with a gap of 0 the kernel is not used.
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * gap + 1, 2 * gap + 1));
  for (auto _ : state) {
    if (gap > 0) {
      cv::morphologyEx(a.walls, closed, cv::MORPH_CLOSE, kernel);
      // The labeller treats nonzero as foreground, so the closed walls are inverted to make the
      // open pixels the components.
      cv::bitwise_not(closed, open);
      cv::connectedComponentsWithStats(open, labels, stats, centroids, 4, CV_32S);
    } else {
      // With 4-connectivity, regions that touch only at a corner stay separate.
      cv::connectedComponentsWithStats(a.open, labels, stats, centroids, 4, CV_32S);
    }
  }
  // Includes label 0, the background, so it is one more than the number of open regions.
  state.counters["components"] = stats.rows;
}
BENCHMARK(BM_AreaClosedCv)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

VELMIO_COMPARE("BM_AreaClosedFill/0/iterations:3/real_time", "BM_AreaClosedCv/0/iterations:3/real_time");
VELMIO_COMPARE("BM_AreaClosedFill/8/iterations:3/real_time", "BM_AreaClosedCv/8/iterations:3/real_time");

}  // namespace
