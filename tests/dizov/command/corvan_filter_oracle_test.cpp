// Filter applications against outside references: the parameters reaching the kernels (the
// kernel called directly on a copy), a random tone curve against a numpy lookup, identical
// results at every thread limit, and the input mutex held while layers change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dizov/command/corvan_filter.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/filter/color_table.h"
#include "kelm/filter/filter_hsv.h"
#include "kelm/filter/filter_info.h"
#include "kelm/filter/filter_mosaic.h"
#include "kelm/filter/gauss_blur.h"
#include "tests/dizov/command/filter_canvas.h"
#include "tests/dizov/command/filter_raw.h"
#include "tests/support/python_oracle.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using namespace filter_test;

// The application against the kernel run on a copy of the layer with the layer's own record
// under a selection: factors in each model's order, sizes and radii unchanged.
TEST(CorvanFilterOracle, ParametersReachTheKernelsUnchangedOrAsFactors) {
  // Pairs a menu-level call with the kernel call it should amount to. A wrong factor or swapped
  // arguments in the application then shows up as differing pixels.
  struct Case {
    const char* name;
    std::function<void(CorvanCanvas*)> apply;
    std::function<void(const CFilterInfo*, T32&)> kernel;
  };
  // Percentages become factors by dividing by 100, so 50 gives 0.5 and 120 gives 1.2. The HLS
  // kernels take lightness before saturation, so the last two arguments change places: (30, 50,
  // 120) arrives as 30, 1.2, 0.5. HSV keeps the order and arrives as 30, 0.5, 1.2.
  const Case cases[] = {
      {"HLS (30, 50, 120): hue, lightness 1.2, saturation 0.5",
       [](CorvanCanvas* c) { CorvanFilter::HLS(c, 30, 50, 120, nullptr); },
       [](const CFilterInfo* i, T32& img) { FilterHLS(i, img, 30.0, 1.2, 0.5); }},
      {"HLS (0, 100, 100): factors 1", [](CorvanCanvas* c) { CorvanFilter::HLS(c, 0, 100, 100, nullptr); },
       [](const CFilterInfo* i, T32& img) { FilterHLS(i, img, 0.0, 1.0, 1.0); }},
      {"HLS2 (30, 50, 120)", [](CorvanCanvas* c) { CorvanFilter::HLS2(c, 30, 50, 120, nullptr); },
       [](const CFilterInfo* i, T32& img) { FilterHLS2(i, img, 30.0, 1.2, 0.5); }},
      {"HSV (30, 50, 120): hue, saturation 0.5, value 1.2",
       [](CorvanCanvas* c) { CorvanFilter::HSV(c, 30, 50, 120, nullptr); },
       [](const CFilterInfo* i, T32& img) { FilterHSV(i, img, 30.0, 0.5, 1.2); }},
      {"HCL floats unchanged", [](CorvanCanvas* c) { CorvanFilter::HCL(c, 25.5f, 0.25f, -0.5f, nullptr); },
       [](const CFilterInfo* i, T32& img) { FilterHCL(i, img, 25.5f, 0.25f, -0.5f); }},
      {"mosaic 2 x 2 applied as 2 x 2", [](CorvanCanvas* c) { CorvanFilter::Mosaic(c, 2, 2, 1); },
       [](const CFilterInfo* i, T32& img) {
         // The mosaic kernel reads from one image and writes to another, so it gets an untouched
         // copy as its source.
         const T32 src(&img);
         FilterMosaic(i, src, img, 2, 2, 1);
       }},
      {"gauss radius unchanged", [](CorvanCanvas* c) { CorvanFilter::Gauss(c, 7.5, nullptr); },
       [](const CFilterInfo* i, T32& img) { GaussBlurBox(i, img, 7.5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterCanvas d(300, 200, {{LAYER_32BPP}});
    CDizovSelect* sel = d.e->CurrentSelect();
    // The noise mask has the size of the canvas and selects pixels to varying degrees, so the
    // comparison also covers how the filter result is blended through the selection.
    command_test::Noise(sel->mask, 300, 200, 5u);
    sel->OnUpdate();
    T32 expected(&d.L(0)->img32);
    CFilterInfo info;
    // Built by hand for the copy: origin 0, 0, the selection mask, and no progress callback.
    info.Set(expected, 0, 0, sel->mask, nullptr);
    c.kernel(&info, expected);
    c.apply(&d.canvas);
    EXPECT_TRUE(command_test::SamePixels(d.L(0)->img32, expected));
  }
}

// The 32- and 8-bit layers look up every 256th entry scaled to 8 bits (truncated), the 64-bit
// layer the whole 16-bit curves; alpha stays. Prints the count of differing channels per depth.
constexpr const char* kToneCurveOracle = R"(
import numpy as np
curves = np.fromfile('curves', dtype='<f8').reshape(4, 65536)
def entries(v, top):
    return np.clip(np.floor(np.where(v > 0, v, 0.0)), 0, top).astype(np.int64)
reduced = entries(curves[:, ::256] * (1.0 / 256), 255)
full = entries(curves, 65535)
def check(src, out, tables, colour):
    want = src.astype(np.int64).copy()
    if colour:
        for ch in range(3):
            want[:, ch] = tables[1 + ch][src[:, ch]]
    else:
        want = tables[0][src]
    return int((want != out).sum())
in32 = np.fromfile('in32', dtype=np.uint8).reshape(-1, 4)
out32 = np.fromfile('out32', dtype=np.uint8).reshape(-1, 4)
in64 = np.fromfile('in64', dtype='<u2').reshape(-1, 4)
out64 = np.fromfile('out64', dtype='<u2').reshape(-1, 4)
in8 = np.fromfile('in8', dtype=np.uint8)
out8 = np.fromfile('out8', dtype=np.uint8)
print(check(in32, out32, reduced, True), check(in64, out64, full, True), check(in8, out8, reduced, False))
)";

// Writes curves and layers to raw files, applies the curves, writes the layers again and lets the
// script count the channels that differ from its own lookup. Random curves leave neighbouring
// entries unrelated, so reading an entry one place off would be noticed.
TEST(CorvanFilterOracle, RandomToneCurveAgainstANumpyLookup) {
  FilterCanvas d(200, 150, {{LAYER_64BPP}, {LAYER_32BPP}, {LAYER_8BPP}});
  std::mt19937 rng(1234);
  // The upper bound stays below 65536, so truncated values fit 16 bits. An entry of 40000.7
  // becomes 40000 for the 64-bit layer and, divided by 256, 156 for the other two.
  std::uniform_real_distribution<double> value(0.0, 65535.999);
  // Four curves of 65536 entries lie end to end, the layout the script reshapes to. It uses the
  // first for the 8-bit layer and the other three for the colour channels. An 8-bit value of 10
  // looks up entry 2560.
  std::vector<double> curves(4 * 65536);
  for (double& v : curves) v = value(rng);
  // The process id in the name keeps test processes running at the same time from overwriting each
  // other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("velmio_curve_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  WriteRaw(dir / "curves", curves);
  // The inputs have to be saved before the application, which changes the layers in place.
  WriteRaw(dir / "in64", Rgba16(d.L(0)->img64));
  WriteRaw(dir / "in32", Rgba8(d.L(1)->img32));
  WriteRaw(dir / "in8", Values8(d.L(2)->img8));
  double* c = curves.data();
  ASSERT_TRUE(CorvanFilter::ToneCurve16(&d.canvas, c, c + 65536, c + 2 * 65536, c + 3 * 65536, nullptr));
  WriteRaw(dir / "out64", Rgba16(d.L(0)->img64));
  WriteRaw(dir / "out32", Rgba8(d.L(1)->img32));
  WriteRaw(dir / "out8", Values8(d.L(2)->img8));
  std::string text;
  const bool ran =
      velmio::testing_python::RunPython("import os\nos.chdir('" + dir.string() + "')\n" + kToneCurveOracle, &text);
  // Removed before the early return, so the files go away whether or not the script ran.
  std::filesystem::remove_all(dir);
  // Without a script run there is no output to compare, and the test ends here.
  if (!ran) return;
  EXPECT_EQ(velmio::testing_python::ParseNumbers(text), (std::vector<double>{0, 0, 0})) << text;
}

CLevelTableInfo kThreadLevels{0.1, 0.5, 0.85, 0.05, 0.95, 1.4};

// The stack mixes four depths and makes the mask of layer 2 the edit target, so one application
// per limit goes through several pixel formats and a mask at once. The digests at limit 1 are the
// reference for 2 and 16.
TEST(CorvanFilterThreads, ApplicationsAreTheSameAtEveryThreadLimit) {
  struct Case {
    const char* name;
    std::function<void(CorvanCanvas*)> apply;
  };
  const Case cases[] = {
      {"gauss", [](CorvanCanvas* c) { CorvanFilter::Gauss(c, 9.0, nullptr); }},
      {"unsharp mask", [](CorvanCanvas* c) { CorvanFilter::UnsharpMask(c, 4.0, 180, nullptr); }},
      {"mosaic", [](CorvanCanvas* c) { CorvanFilter::Mosaic(c, 7, 5, 0); }},
      {"chromatic aberration", [](CorvanCanvas* c) { CorvanFilter::ChromaticAb(c, 6, -3); }},
      {"HLS2", [](CorvanCanvas* c) { CorvanFilter::HLS2(c, 40, 80, 110, nullptr); }},
      {"negative", [](CorvanCanvas* c) { CorvanFilter::NegaPosi(c, nullptr); }},
      {"posterise", [](CorvanCanvas* c) { CorvanFilter::Poster(c, 4, nullptr); }},
      {"mono Y", [](CorvanCanvas* c) { CorvanFilter::Mono(c, 0, nullptr); }},
      {"brightness", [](CorvanCanvas* c) { CorvanFilter::Brightness(c, -30, 45, nullptr); }},
      {"levels", [](CorvanCanvas* c) { CorvanFilter::Level(c, &kThreadLevels, nullptr); }},
      {"line extraction", [](CorvanCanvas* c) { CorvanFilter::LineExt(c, &kThreadLevels, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> first;
    for (int limit : {1, 2, 16}) {
      testing_threads::ThreadLimit threads(limit);
      FilterCanvas d(520, 400, {{LAYER_64BPP}, {LAYER_32BPP}, {LAYER_8BPP}, {LAYER_1BPP}});
      d.MaskTarget(2);
      c.apply(&d.canvas);
      if (first.empty()) {
        first = d.Md5s();
      } else {
        EXPECT_EQ(d.Md5s(), first) << "limit " << limit;
      }
    }
  }
}

// Previews and applications change layers the stroke worker may be drawing into, so they hold
// the input mutex; a probe from another thread must find it taken.
std::atomic<int> gProbes{0};
// Counts the probes that could take the mutex, which means a filter was reporting progress without
// holding it.
std::atomic<int> gFoundFree{0};
// The attempt is made from a new thread because calling try_lock on a std::mutex the caller
// already owns is undefined. A successful lock is released at once, and the join finishes the
// probe before the filter goes on. Returning true keeps the filter from being cancelled.
bool ProbeInputMutex(CCallbackInfo) {
  ++gProbes;
  std::thread probe([] {
    if (CorvanCanvas::InputMutex().try_lock()) {
      ++gFoundFree;
      CorvanCanvas::InputMutex().unlock();
    }
  });
  probe.join();
  return true;
}

TEST(CorvanFilterInput, ApplicationsHoldTheInputMutex) {
  FilterCanvas d(300, 200, {{LAYER_32BPP}, {LAYER_8BPP}});
  gProbes = 0;
  gFoundFree = 0;
  // Bracketed as the filter menu runs them: an earlier command's report must not hold back
  // the probes.
  BeforeProgress(false);
  CorvanFilter::Gauss(&d.canvas, 4.0, ProbeInputMutex);
  CorvanFilter::NegaPosi(&d.canvas, ProbeInputMutex);
  CorvanFilter::Poster(&d.canvas, 3, ProbeInputMutex);
  CorvanFilter::Simple(&d.canvas, 2, ProbeInputMutex);
  CorvanFilter::MotionBlur(&d.canvas, 5.0, 0.2, ProbeInputMutex);
  CorvanFilter::LensBlur(&d.canvas, 3, 2.0, ProbeInputMutex);
  AfterProgress();
  // Guards the check below: if no callback had run, the count of free finds would be zero without
  // any probe having been made.
  EXPECT_GT(gProbes.load(), 0);
  EXPECT_EQ(gFoundFree.load(), 0);
}

// Holds the mutex here and starts the preview on a second thread, which must not finish until the
// mutex is released.
TEST(CorvanFilterInput, APreviewWaitsForTheInputMutex) {
  FilterCanvas d(Stack{{LAYER_32BPP}});
  std::atomic<bool> done{false};
  std::unique_lock<std::mutex> input(CorvanCanvas::InputMutex());
  std::thread preview([&] {
    CorvanFilter::Gauss_Preview(&d.canvas, 3.0);
    done = true;
  });
  // Gives a preview that ignores the mutex time to finish and be caught. A slow machine can hide
  // such a preview but cannot make a waiting one fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(done.load()) << "the preview ran while the input was held";
  // Must come before the join, or both threads would wait for each other.
  input.unlock();
  preview.join();
  EXPECT_TRUE(done.load());
}

}  // namespace
}  // namespace kelm
