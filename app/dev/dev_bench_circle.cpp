// "FillCircle" and "Circle New ->": the circle fills that paint every dab, timed per depth and
// way, and the direct against the tile-by-tile fill of large circles shown side by side.
#include <cstdlib>
#include <string>
#include <type_traits>

#include "app/dev/dev_bench_runs.h"
#include "app/dev/dev_bench_win.h"
#include "app/frame/main_form.h"
#include "kelm/base/airbrush_table.h"
#include "kelm/base/random.h"
#include "kelm/base/run.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_circle_tiled.h"
#include "kelm/image/pixel_convert.h"

namespace {

using kelm::CCircleInfo;
using kelm::CCirclePos;

enum class DevCircleWay { kTile, kMT, kTiled, kSimple };

// One timed run of the fifty circles.
struct DevCircleRun {
  // The label is passed to AppendTime as it stands, so the settings below decide what is measured,
  // not its wording.
  const char* label;
  DevCircleWay way;
  // Given in the range of the depth: 65535 is full for 16 and 64 bits, 255 for the others.
  // DevCircleOne casts it to the depth's own alpha type.
  uint32_t alpha;
  bool aa;
  bool air;
  bool reset;  // the image is emptied before the run; otherwise it paints over the last one
  bool above;  // keep the larger value (8 bits)
};

// The first run of every depth but 32 bits starts on the new image, so its reset changes nothing.
const DevCircleRun kDevCircle64[] = {
    {"Circle 64 (NA): ", DevCircleWay::kTile, 65535, false, false, false, false},
    {"Circle 64 (AA): ", DevCircleWay::kTile, 65535, true, false, true, false},
    {"Circle 64 (Air): ", DevCircleWay::kTile, 65535, true, true, true, false},
    {"Circle 64 (Air/MT): ", DevCircleWay::kMT, 65535, true, true, true, false},
    {"Circle 64 (Air/Tiled): ", DevCircleWay::kTiled, 65535, true, true, true, false},
};
const DevCircleRun kDevCircle16[] = {
    {"Circle 16 (NA): ", DevCircleWay::kTile, 65535, false, false, false, false},
    {"Circle 16 (AA): ", DevCircleWay::kTile, 65535, true, false, true, false},
    {"Circle 16 (Air): ", DevCircleWay::kTile, 65535, true, true, true, false},
    {"Circle 16 (AA/MT): ", DevCircleWay::kMT, 65535, true, true, true, false},
};
// The 32-bit airbrush runs go without anti-aliasing; the AA run paints over the NA run.
const DevCircleRun kDevCircle32[] = {
    {"Circle 32 (NA): ", DevCircleWay::kTile, 255, false, false, true, false},
    {"Circle 32 (AA): ", DevCircleWay::kTile, 255, true, false, false, false},
    {"Circle 32 (Air): ", DevCircleWay::kTile, 255, false, true, true, false},
    {"Circle 32 (Air/MT): ", DevCircleWay::kMT, 255, false, true, true, false},
    {"Circle 32 (Air/Tiled): ", DevCircleWay::kTiled, 255, false, true, true, false},
};
// The AA run has no reset and paints over the NA run. The last run uses alpha 32 on an emptied
// image, far from full, so overlapping circles could still grow if the larger value were not kept.
const DevCircleRun kDevCircle8[] = {
    {"Circle 8 (NA): ", DevCircleWay::kTile, 255, false, false, false, false},
    {"Circle 8 (AA): ", DevCircleWay::kTile, 255, true, false, false, false},
    {"Circle 8 (MT): ", DevCircleWay::kMT, 255, true, false, true, false},
    {"Circle 8 (Abo): ", DevCircleWay::kTile, 32, true, false, true, true},
};
const DevCircleRun kDevCircle1[] = {
    {"Circle 1: ", DevCircleWay::kTile, 255, true, false, false, false},
    {"Circle 1 (Fast): ", DevCircleWay::kSimple, 255, true, false, true, false},
    {"Circle 1 (MT): ", DevCircleWay::kMT, 255, true, false, true, false},
};

// Paints one circle in the way the run asks for. The settings are built anew for each circle,
// inside the caller's timing, so this small cost is part of all the figures.
template <class T>
void DevCircleOne(const DevCircleRun& run, kelm::CImageTile<T, 128>& img, typename T::Pixel colour,
                  const CCirclePos& pos, kelm::CMaskTexture8& mask) {
  using P = typename T::Pixel;
  CCircleInfo<P> info;
  info.color = colour;
  info.alpha = static_cast<kelm::TCircleAlpha<P>>(run.alpha);
  info.aa = run.aa;
  info.air = run.air;
  info.above = run.above;
  switch (run.way) {
    case DevCircleWay::kTile: kelm::FillCircleTile(&info, &img, pos, mask); break;
    case DevCircleWay::kMT: kelm::FillCircle_MT(&info, &img, pos, mask); break;
    case DevCircleWay::kTiled:
      // The tiled fill is left out for 1-bit images at compile time, and the simple fill below is
      // compiled for 1 and 16 bits only. Any other pairing in a table would paint nothing and
      // still report a time.
      if constexpr (!std::is_same_v<T, kelm::CImage1>) {
        // The statistics are dropped here; DevBenchCircleNew is where they get reported.
        kelm::CFillCircleTiledResult result;
        kelm::FillCircleTiled(&info, &img, pos, mask, result);
      }
      break;
    case DevCircleWay::kSimple:
      if constexpr (std::is_same_v<T, kelm::CImage1> || std::is_same_v<T, kelm::CImage16>) {
        kelm::FillCircleSimple(&info, &img, pos);
      }
      break;
  }
}

// Runs one depth's table from top to bottom on a single image and mask. The order of the rows
// matters, since a run without reset paints over what the runs before it left. N comes from the
// array, so an added row is picked up by itself.
template <class T, size_t N>
void DevCircleDepth(TFormDevBench& form, const DevCircleRun (&runs)[N], typename T::Pixel colour) {
  const DevBenchSizes& cfg = DevBenchConfig();
  kelm::CImageTile<T, 128> img;
  img.Resize(cfg.circleSide, cfg.circleSide);
  kelm::CMaskTexture8 mask;
  for (const DevCircleRun& run : runs) {
    // Emptying the image happens before the clock starts and does not count.
    if (run.reset) img.Clear();
    form.BeforeBench();
    for (int k = 0; k < cfg.circleCount; ++k) {
      // The centres move down the diagonal by circleStep: with an origin of 100 and a step of 10,
      // circle 3 sits at 130,130. A step smaller than the diameter makes neighbours overlap.
      const double c = cfg.circleOrigin + cfg.circleStep * k;
      DevCircleOne(run, img, colour, CCirclePos{c, c, cfg.circleRadius}, mask);
    }
    form.AfterBench();
    form.AppendTime(run.label);
  }
  img.Free();
}

void DevCircleTable(TFormDevBench& form, const char* label, double radius) {
  const DevBenchSizes& cfg = DevBenchConfig();
  form.BeforeBench();
  // The table belongs to the caller and is released with std::free, not delete. Allocation and
  // release are both part of the time.
  for (int i = 0; i < cfg.airTableRuns; ++i) std::free(kelm::CDistanceTable::CreateGaussTable(radius, 255, 0, 1.0));
  form.AfterBench();
  form.AppendTime(label);
}

// The circles of one "Circle New ->" case through one fill; case 2 draws the same random circles
// and colours every time (seed 0 on this thread).
template <class T, class F>
void DevCircleNewRun(int kind, CCircleInfo<typename T::Pixel>& info, F&& fill) {
  const DevBenchSizes& cfg = DevBenchConfig();
  if (kind == 2) {
    // Seeding inside the run gives the direct and the tiled fill the same sequence, without which
    // the two pictures could not be compared.
    kelm::NRandSeed(0);
    for (int i = 0; i < cfg.circleNewRandomCount; ++i) {
      // info is the same object the fill lambda refers to, so the new colour reaches the next
      // fill. The order of the random calls is part of the sequence; moving one changes all the
      // circles after it.
      if constexpr (std::is_same_v<typename T::Pixel, kelm::TBpp32>) info.color = kelm::Bpp32Random();
      const int x = kelm::NRand() % cfg.circleNewSide;
      const int y = kelm::NRand() % cfg.circleNewSide;
      // The 1 added keeps the radius from being zero when the random number is a multiple of the
      // limit; a limit of 50 allows radii up to 50.
      const int r = kelm::NRand() % cfg.circleNewRandomRadius + 1;
      fill(CCirclePos{double(x), double(y), double(r)});
    }
    return;
  }
  for (int k = 0; k < cfg.circleNewCount; ++k) {
    const double c = cfg.circleNewOrigin + cfg.circleNewStep * k;
    fill(CCirclePos{c, c, cfg.circleNewRadius});
  }
}

// Paints the same circles twice, directly and then tile by tile, each with its own image and
// timing. The thread cost is measured between the two, outside both timings, and result is filled
// by the tiled fill alone.
template <class T>
void DevCircleNewDepth(TFormDevBench& form, int kind, CCircleInfo<typename T::Pixel>& info,
                       kelm::CImageTile<T, 128>& direct, kelm::CImageTile<T, 128>& tiled,
                       kelm::CFillCircleTiledResult& result, uint64_t* threadMs) {
  const DevBenchSizes& cfg = DevBenchConfig();
  kelm::CMaskTexture8 mask;
  form.BeforeBench();
  DevCircleNewRun<T>(kind, info, [&](const CCirclePos& pos) { kelm::FillCircle_Auto(&info, &direct, pos, mask); });
  form.AfterBench();
  form.AppendTime("Circle Old: ");
  form.AppendLine(std::string());
  *threadMs = kelm::NRunThreadMs(cfg.threadCostJobs);
  form.BeforeBench();
  DevCircleNewRun<T>(kind, info, [&](const CCirclePos& pos) { kelm::FillCircleTiled(&info, &tiled, pos, mask, result); });
  form.AfterBench();
  form.AppendTime("Circle Tiled: ");
}

}  // namespace

void DevBenchCircle(TFormDevBench& form) {
  const DevBenchSizes& cfg = DevBenchConfig();
  form.ClearMemo();
  DevCircleTable(form, "Air Tbl 500: ", cfg.airTableRadius1);
  DevCircleTable(form, "Air Tbl 2000: ", cfg.airTableRadius2);
  form.AppendLine(std::string());
  // Every depth frees its image before the next begins, so no two of these large images are held
  // at once.
  DevCircleDepth<kelm::CImage64>(form, kDevCircle64, kelm::TBpp64::FromValue(0xFFFF000000000000ull));
  form.AppendLine(std::string());
  DevCircleDepth<kelm::CImage16>(form, kDevCircle16, kelm::TBpp16{0xFFFF});
  form.AppendLine(std::string());
  DevCircleDepth<kelm::CImage32>(form, kDevCircle32, kelm::TBpp32::FromValue(0xFF000000u));
  form.AppendLine(std::string());
  DevCircleDepth<kelm::CImage8>(form, kDevCircle8, kelm::TBpp8{255});
  form.AppendLine(std::string());
  DevCircleDepth<kelm::CImage1>(form, kDevCircle1, kelm::TBpp1{1});
}

// kind 1 works in 64 bits and other kinds in 32. kind 2 draws random circles at full alpha, and
// the rest draw a diagonal row at about half alpha, where overlaps stay visible. fade switches the
// airbrush edge on.
void DevBenchCircleNew(TFormDevBench& form, int kind, bool fade) {
  const DevBenchSizes& cfg = DevBenchConfig();
  form.ClearMemo();
  const int side = cfg.circleNewSide;
  kelm::CImageTile<kelm::CImage32, 128> d32, t32;
  kelm::CImageTile<kelm::CImage64, 128> d64, t64;
  // Both pairs are allocated whatever the kind, though just one of them is painted and shown.
  for (auto* i : {&d32, &t32}) i->Resize(side, side);
  for (auto* i : {&d64, &t64}) i->Resize(side, side);
  CCircleInfo<kelm::TBpp32> info32;
  info32.alpha = kind == 2 ? 255 : 128;
  info32.aa = true;
  info32.air = fade;
  info32.color = kelm::TBpp32::FromValue(0xFF000000u);
  CCircleInfo<kelm::TBpp64> info64;
  info64.alpha = kind == 2 ? 65535 : 32768;
  info64.aa = true;
  info64.air = fade;
  info64.color = kelm::TBpp64::FromValue(0xFFFF000000000000ull);

  kelm::CFillCircleTiledResult result;
  uint64_t threadMs = 0;
  if (kind == 1) {
    DevCircleNewDepth(form, kind, info64, d64, t64, result, &threadMs);
  } else {
    DevCircleNewDepth(form, kind, info32, d32, t32, result, &threadMs);
  }
  // Random circles get no statistics, just the two times.
  if (kind != 2) {
    // Scales the measured start-up time to the number of threads the tiled fill used: if 1000 jobs
    // took 50 ms, 200 threads cost 200 * 50 / 1000 = 10 ms. Working in doubles keeps the fraction
    // until the cast cuts it off. threadCostJobs must not be zero.
    const double cost = double(uint64_t(result.threads)) * double(threadMs) / double(cfg.threadCostJobs);
    form.AppendLine("Thread Cost: " + std::to_string(static_cast<int32_t>(cost)) + " [ms]");
    form.AppendLine("Draw Times: " + std::to_string(result.jobTiles));
    form.AppendLine("Table Ms: " + DevBenchLow32(uint64_t(result.tableTime)) + " [ms]");
    form.AppendLine("Draw Ms: " + DevBenchLow32(uint64_t(result.fillTime)) + " [ms]");
  }
  if (MainForm != nullptr) {
    if (kind == 1) {
      // The direct result opens before the tiled one. As 64-bit images they go in the first
      // argument, while the 32-bit pair below uses the second.
      MainForm->CreateNewChild(&d64, nullptr, nullptr, nullptr, 350);
      MainForm->CreateNewChild(&t64, nullptr, nullptr, nullptr, 350);
    } else {
      MainForm->CreateNewChild(nullptr, &d32, nullptr, nullptr, 350);
      MainForm->CreateNewChild(nullptr, &t32, nullptr, nullptr, 350);
    }
  }
  for (auto* i : {&d32, &t32}) i->Free();
  for (auto* i : {&d64, &t64}) i->Free();
}
