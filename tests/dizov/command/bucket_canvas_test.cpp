// The bucket over the document: the plain fill over the composited canvas written by FillLayer
// against Pillow's floodfill of the flattened picture; the gap-closing entry points on the
// canvas and on the layer with their accumulated mask; the canvas density's probe and full
// paths; the engine's row cache emptied on every exit of the probe.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dizov/command/dizov_bucket.h"
#include "dizov/command/fill_bucket_engine.h"
#include "dizov/engine/raster_fast_bucket.h"
#include "dizov/engine/raster_option.h"
#include "kelm/fill/dizov_bucket_leak.h"
#include "tests/dizov/command/command_doc.h"
#include "tests/support/python_oracle.h"

namespace kelm {
namespace {

using namespace command_test;
using engine_test::LayerPlan;

// An opaque bottom layer of soft colour fields and a top layer of opaque rings and bars on
// transparency: the flattened picture is the top pixel where it is opaque, else the bottom one.
struct Picture {
  static constexpr int kW = 256, kH = 192;
  Picture() : d(kW, kH, {{LAYER_32BPP}, {LAYER_32BPP}}) {
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const double f = 128 + 50 * std::sin(x * 0.05) + 40 * std::cos(y * 0.07);
        const uint8_t g = uint8_t(int(std::clamp(f, 0.0, 255.0)) / 6 * 6);
        d.L(0)->img32.PixelSet(x, y, TBpp32{uint8_t(g / 2), g, uint8_t(255 - g), 255});
        const double r1 = std::hypot(x - 80.0, y - 90.0), r2 = std::hypot(x - 190.0, y - 70.0);
        TBpp32 top{};
        if (std::abs(r1 - 50) < 2) top = C32(0xFF000000u);
        if (std::abs(r2 - 35) < 1.5) top = C32(0xFF203040u);
        if (y > 150 && y < 156 && x > 20) top = C32(0xFFFFFFFFu);
        if (top.a != 0) d.L(1)->img32.PixelSet(x, y, top);
      }
    }
  }
  TBpp32 Flat(int x, int y) {
    const TBpp32 t = d.L(1)->img32.PixelGet(x, y);
    return t.a == 255 ? t : d.L(0)->img32.PixelGet(x, y);
  }
  CommandDoc d;
};

TEST(BucketCanvasOracle, TheFilledLayerPixelsArePillowsFloodFill) {
  struct Case {
    NPOS seed;
    int tolerance;
  };
  const std::vector<Case> cases = {
      {{80, 90}, 1}, {{80, 90}, 12}, {{10, 10}, 0}, {{190, 70}, 30}, {{200, 180}, 5},
  };
  const TBpp32 colour = C32(0xFF010203u);  // in no pixel of the picture
  const auto dir = std::filesystem::temp_directory_path() /
                   ("velmio_bucket_doc_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ostringstream script;
  script << "from PIL import Image, ImageDraw\nimport sys\n";
  std::vector<std::string> ours;
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    Picture pic;
    std::vector<uint8_t> bytes;
    for (int y = 0; y < Picture::kH; ++y) {
      for (int x = 0; x < Picture::kW; ++x) {
        const TBpp32 p = pic.Flat(x, y);
        bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
      }
    }
    CDizovLayer* top = pic.d.Active();
    const T32 before(&top->img32);
    T8 mask;
    mask.Resize(Picture::kW, Picture::kH);
    EXPECT_TRUE((CFillBucketFast<CDizovEngine, T8>::_FillBucket(
        pic.d.engine, mask, c.seed.x, c.seed.y, TBpp8{255}, c.tolerance, false, nullptr,
        nullptr)));
    pic.d.engine.ClearCache();
    CDizovBucket::FillLayer(&pic.d.ev, mask, colour, top);
    std::string changed;
    for (int y = 0; y < Picture::kH; ++y) {
      for (int x = 0; x < Picture::kW; ++x) {
        changed += top->img32.PixelGet(x, y) == before.PixelGet(x, y) ? '0' : '1';
      }
    }
    ours.push_back(changed);
    const auto file = dir / ("doc" + std::to_string(k) + ".raw");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    script << "im = Image.frombytes('RGBA', (" << Picture::kW << ", " << Picture::kH
           << "), open('" << file.string() << "', 'rb').read())\n"
           << "before = im.copy()\n"
           << "ImageDraw.floodfill(im, (" << c.seed.x << ", " << c.seed.y
           << "), (0, 0, 0, 0), thresh=" << (c.tolerance < 2 ? 0 : 3 * c.tolerance) << ")\n"
           << "sys.stdout.write(''.join('1' if p != q else '0' for p, q in "
              "zip(before.getdata(), im.getdata())) + '\\n')\n";
  }
  std::string out;
  const bool ran = velmio::testing_python::RunPython(script.str(), &out);
  std::filesystem::remove_all(dir);
  if (!ran) return;
  std::istringstream lines(out);
  for (size_t k = 0; k < cases.size(); ++k) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << k;
    ASSERT_EQ(line.size(), ours[k].size());
    int differ = 0;
    for (size_t i = 0; i < line.size(); ++i) differ += line[i] != ours[k][i];
    EXPECT_EQ(differ, 0) << "case " << k;
    EXPECT_GT(std::count(line.begin(), line.end(), '1'), 10) << "case " << k;
  }
}

// The engine's rows as the fill's reference: the area limit stops it after the first span, the
// selection tint makes selected pixels differ from unselected ones, a seed outside writes
// nothing.
TEST(BucketEngineRows, AreaLimitSelectionAndOutsideSeeds) {
  CommandDoc d(300, 200, {{LAYER_32BPP}});
  Paint(d.L(0)->img32, NRECT(0, 0, 300, 200), C32(0xFFFFFFFFu));
  Paint(d.engine.CurrentSelect()->mask, NRECT(150, 0, 150, 200), TBpp8{255});
  struct Case {
    const char* what;
    NPOS seed;
    bool withSelection;
    bool limited;
    bool ok;
    NRECT filled;
  };
  const Case cases[] = {
      {"whole canvas", {10, 10}, false, false, true, NRECT(0, 0, 300, 200)},
      {"area limit 1: the first span", {10, 10}, false, true, false, NRECT(0, 10, 300, 1)},
      {"selection as a border", {10, 10}, true, false, true, NRECT(0, 0, 150, 200)},
      {"inside the selection", {200, 10}, true, false, true, NRECT(150, 0, 150, 200)},
      {"seed outside", {300, 10}, false, false, false, NRECT()},
      {"seed above", {10, -1}, false, false, false, NRECT()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    T8 mask;
    mask.Resize(300, 200);
    int limit = 1;
    EXPECT_EQ((CFillBucketFast<CDizovEngine, T8>::_FillBucket(
                  d.engine, mask, c.seed.x, c.seed.y, TBpp8{255}, 1, c.withSelection, nullptr,
                  c.limited ? &limit : nullptr)),
              c.ok);
    d.engine.ClearCache();
    EXPECT_EQ(mask.ColoredRectDetail(), c.filled);
  }
}

// A white canvas with a black ring (2 pixels wide) whose wall has a 3-pixel gap on its right.
struct RingDoc {
  static constexpr int kW = 300, kH = 200, kCx = 100, kCy = 100, kR = 50;
  // inLayer: the ring is drawn in the active layer itself, else in the opaque layer below.
  explicit RingDoc(bool inLayer) : d(kW, kH, {{LAYER_32BPP}, {LAYER_32BPP}}) {
    CDizovLayer* ink = inLayer ? d.L(1) : d.L(0);
    Paint(d.L(0)->img32, NRECT(0, 0, kW, kH), C32(0xFFFFFFFFu));
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const bool gap = x > kCx && std::abs(y - kCy) <= 1;
        if (std::abs(std::hypot(x - kCx, y - kCy) - kR) < 1.0 && !gap) {
          ink->img32.PixelSet(x, y, C32(0xFF000000u));
        }
      }
    }
  }
  // Filled pixels of the active layer outside the ring's disc, and inside it.
  void Count(int* outside, int* inside) {
    *outside = *inside = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        if (d.Active()->img32.PixelGet(x, y) != C32(0xFF0000FFu)) continue;
        (std::hypot(x - kCx, y - kCy) < kR + 2 ? *inside : *outside) += 1;
      }
    }
  }
  CommandDoc d;
};

TEST(BucketGapClosing, OnTheCanvasTheFillStaysBehindTheGapAndAccumulates) {
  for (const int gap : {0, 4}) {
    SCOPED_TRACE(gap);
    RingDoc r(false);
    r.d.Control().fillBucketLeak = gap;
    T8 acc;
    acc.Resize(RingDoc::kW, RingDoc::kH);
    acc.PixelSet(290, 5, TBpp8{255});  // kept: the entry points only or into it
    CDizovBucketLeak::GetCanvas(&r.d.ev, 100, 100, C32(0xFF0000FFu), r.d.Active(), nullptr, &acc);
    int outside = 0, inside = 0;
    r.Count(&outside, &inside);
    EXPECT_EQ(acc.PixelGet(290, 5).v, 255);
    if (gap == 0) {
      EXPECT_EQ(inside, 0) << "no gap closing: nothing is filled";
      EXPECT_EQ(r.d.undo.count, 0);
      EXPECT_EQ(acc.ColoredRectDetail(), NRECT(290, 5, 1, 1));
      continue;
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 7000);
    EXPECT_EQ(r.d.undo.count, 1);
    EXPECT_EQ(r.d.engine.lineCache[100], nullptr) << "the row cache is emptied";
    for (int y = 0; y < RingDoc::kH; ++y) {
      for (int x = 0; x < RingDoc::kW; ++x) {
        const bool filled = r.d.Active()->img32.PixelGet(x, y) == C32(0xFF0000FFu);
        if (filled) {
          ASSERT_EQ(acc.PixelGet(x, y).v, 255) << x << "," << y;
        }
      }
    }
    // A null accumulated mask is skipped.
    RingDoc again(false);
    again.d.Control().fillBucketLeak = gap;
    CDizovBucketLeak::GetCanvas(&again.d.ev, 100, 100, C32(0xFF0000FFu), again.d.Active(),
                                nullptr, nullptr);
    EXPECT_EQ(again.d.undo.count, 1);
  }
}

TEST(BucketGapClosing, OnTheLayerOnlyASuccessfulFillIsAccumulated) {
  for (const int gap : {0, 4}) {
    SCOPED_TRACE(gap);
    RingDoc r(true);
    r.d.Control().fillBucketLeak = gap;
    T8 acc;
    acc.Resize(RingDoc::kW, RingDoc::kH);
    CDizovBucketLeak::GetLayer(&r.d.ev, 100, 100, C32(0xFF0000FFu), r.d.Active(), nullptr, &acc);
    int outside = 0, inside = 0;
    r.Count(&outside, &inside);
    if (gap == 0) {
      EXPECT_EQ(inside + outside, 0);
      EXPECT_TRUE(acc.ColoredRectDetail().IsNull());
      continue;
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 7000);
    EXPECT_EQ(acc.PixelGet(100, 100).v, 255);
    EXPECT_EQ(acc.PixelGet(5, 5).v, 0);
    CDizovBucketLeak::GetLayer(&r.d.ev, 100, 100, C32(0xFF0000FFu), r.d.Active(), nullptr,
                               nullptr);
  }
}

// The full-canvas density of the same seed colour and tolerance, as the full path builds it.
void FullDensity(T8& full, CDizovEngine& e, int x, int y, int tolerance) {
  full.Resize(e.Width(), e.Height());
  CRasterizeOption o;
  o.solo = e.SoloMode();
  o.SetBGColor(&e);
  o.bucketTolerance = tolerance;
  RasterizeBucketFast(&full, &e, &o, e.PixelGetBucket(x, y), nullptr, nullptr);
}

bool RowCacheEmpty(const CDizovEngine& e) {
  for (int y = 0; y < e.lineCacheNum; ++y) {
    if (e.lineCache[size_t(y)] != nullptr) return false;
  }
  return true;
}

TEST(BucketCanvasDensity, AFinishedProbeCompositesOnlyTheTilesNearIt) {
  // A closed ring near the top left and a black blob far to its right.
  CommandDoc d(1024, 384, {{LAYER_32BPP}});
  CDizovLayer* l = d.L(0);
  Paint(l->img32, NRECT(0, 0, 1024, 384), C32(0xFFFFFFFFu));
  for (int y = 0; y < 384; ++y) {
    for (int x = 0; x < 1024; ++x) {
      if (std::abs(std::hypot(x - 100, y - 100) - 60) < 2) l->img32.PixelSet(x, y, C32(0xFF000000u));
    }
  }
  Paint(l->img32, NRECT(900, 300, 20, 20), C32(0xFF000000u));
  T8 density;
  density.Resize(1024, 384);
  density.SetTileColor(6, 0, TBpp8{255});  // far from the probe: reset
  density.SetTileColor(1, 1, TBpp8{255});  // near it: composited over
  CDizovBucketLeak::GetCanvasDensity(&d.engine, density, 100, 100, 1);
  EXPECT_EQ(density.PixelGet(6 * 128 + 5, 5).v, 0);
  EXPECT_TRUE(RowCacheEmpty(d.engine));
  T8 full;
  FullDensity(full, d.engine, 100, 100, 1);
  EXPECT_EQ(full.PixelGet(905, 305).v, 255);
  EXPECT_EQ(density.PixelGet(905, 305).v, 0) << "far tiles are never composited";
  EXPECT_EQ(density.Tile(7, 2), nullptr);
  // Near the probe (tiles 0..2 across, 0..2 down) the values are the full path's.
  for (int y = 0; y < 384; ++y) {
    for (int x = 0; x < 384; ++x) ASSERT_EQ(density.PixelGet(x, y), full.PixelGet(x, y)) << x << "," << y;
  }
  EXPECT_EQ(density.PixelGet(100, 40).v, 255) << "the ring is a wall";
}

TEST(BucketCanvasDensity, AProbeReachingTheAreaLimitCompositesTheWholeCanvas) {
  // A white 4096 x 1024 canvas: the probe's box reaches 4,194,304 pixels and gives up.
  CommandDoc d(4096, 1024, {{LAYER_32BPP}});
  Paint(d.L(0)->img32, NRECT(0, 0, 4096, 1024), C32(0xFFFFFFFFu));
  Paint(d.L(0)->img32, NRECT(4000, 1000, 10, 10), C32(0xFF000000u));
  T8 probe;
  probe.Resize(4096, 1024);
  EXPECT_FALSE(BucketProbe(&d.engine, d.engine, probe, 5, 5, 1));
  EXPECT_TRUE(RowCacheEmpty(d.engine));
  T8 density;
  density.Resize(4096, 1024);
  CDizovBucketLeak::GetCanvasDensity(&d.engine, density, 5, 5, 1);
  EXPECT_EQ(density.PixelGet(4005, 1005).v, 255);
  EXPECT_EQ(density.PixelGet(3000, 1005).v, 0);
  EXPECT_TRUE(RowCacheEmpty(d.engine));
  // Every pixel is the full path's.
  T8 full;
  FullDensity(full, d.engine, 5, 5, 1);
  EXPECT_TRUE(Changed(density, full).IsNull());
}

bool PixelCacheEmpty(const CDizovEngine& e) {
  for (int r = 0; r < e.pixelCache.Rows(); ++r) {
    for (int c = 0; c < e.pixelCache.Columns(); ++c) {
      if (e.pixelCache.Tile(c, r) != nullptr) return false;
    }
  }
  return true;
}

TEST(BucketCanvasDensity, TheLimitTestSaysYesOnlyWhereTheProbeFillGivesUp) {
  // A graded paper under walls: a row wall with a door, a closed box, a column wall that stops
  // short of the bottom, a translucent patch and a strip within tolerance 40 of the paper.
  constexpr int kW = 320, kH = 256;
  CommandDoc d(kW, kH, {{LAYER_32BPP}, {LAYER_32BPP}});
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint8_t g = x >= 250 && x < 260 ? 0xD8 : 0xF0;
      d.L(0)->img32.PixelSet(x, y, TBpp32{g, g, g, 255});
    }
  }
  Paint(d.L(1)->img32, NRECT(0, 120, 200, 2), C32(0xFF000000u));
  Paint(d.L(1)->img32, NRECT(210, 120, 110, 2), C32(0xFF000000u));
  Paint(d.L(1)->img32, NRECT(20, 20, 60, 2), C32(0xFF000000u));
  Paint(d.L(1)->img32, NRECT(20, 60, 60, 2), C32(0xFF000000u));
  Paint(d.L(1)->img32, NRECT(20, 20, 2, 42), C32(0xFF000000u));
  Paint(d.L(1)->img32, NRECT(78, 20, 2, 42), C32(0xFF000000u));
  Paint(d.L(1)->img32, NRECT(150, 130, 2, 100), C32(0xFF000000u));
  Paint(d.L(1)->img32, NRECT(100, 180, 30, 30), C32(0x80FF0000u));
  const NPOS seeds[] = {{40, 40},  {5, 5},     {319, 0},  {160, 200}, {140, 240},
                        {255, 10}, {300, 250}, {110, 190}, {205, 121}, {5, 250}, {205, 5}};
  const int64_t limits[] = {1, 2, 40, 1000, 2128, 2129, 5000, 20000, 40000, 64000, 64001, 81920};
  int yes = 0;
  for (const NPOS s : seeds) {
    for (const int tolerance : {1, 40}) {
      for (const int64_t limit : limits) {
        const bool reaches = ProbeReachesLimit(&d.engine, s.x, s.y, tolerance, limit);
        EXPECT_TRUE(RowCacheEmpty(d.engine));
        EXPECT_TRUE(PixelCacheEmpty(d.engine));
        T8 probe;
        probe.Resize(kW, kH);
        int areaLimit = int(limit);
        const bool finished = CFillBucketFast<CDizovEngine, T8>::_FillBucket(
            d.engine, probe, s.x, s.y, TBpp8{255}, tolerance, false, nullptr, &areaLimit);
        d.engine.ClearCache();
        if (reaches) ++yes;
        ASSERT_FALSE(reaches && finished)
            << s.x << "," << s.y << " tolerance " << tolerance << " limit " << limit;
      }
    }
  }
  EXPECT_GE(yes, 100);
  // Exactly the box of the cross: the door's column and a clear row to the strip, which stops
  // tolerance 1; the inside of the closed box.
  EXPECT_TRUE(ProbeReachesLimit(&d.engine, 205, 5, 1, 250 * kH));
  EXPECT_FALSE(ProbeReachesLimit(&d.engine, 205, 5, 1, 250 * kH + 1));
  EXPECT_TRUE(ProbeReachesLimit(&d.engine, 40, 40, 1, 56 * 38));
  EXPECT_FALSE(ProbeReachesLimit(&d.engine, 40, 40, 1, 56 * 38 + 1));
  EXPECT_FALSE(ProbeReachesLimit(&d.engine, -1, 0, 1, 1));
  EXPECT_FALSE(ProbeReachesLimit(nullptr, 0, 0, 1, 1));
}

// Rows of the engine that throw after a number of reads, as an allocation failure would.
struct ThrowingRows {
  CDizovEngine& engine;
  int left;
  int Width() const { return engine.Width(); }
  int Height() const { return engine.Height(); }
  TBpp32* CacheLine(int y, bool withSelection) {
    if (left-- <= 0) throw std::bad_alloc();
    return engine.CacheLine(y, withSelection);
  }
};

TEST(BucketCanvasDensity, TheRowCacheIsEmptiedAlsoWhenTheProbeThrows) {
  CommandDoc d(300, 200, {{LAYER_32BPP}});
  Paint(d.L(0)->img32, NRECT(0, 0, 300, 200), C32(0xFFFFFFFFu));
  T8 probe;
  probe.Resize(300, 200);
  ThrowingRows rows{d.engine, 40};
  EXPECT_THROW(BucketProbe(&d.engine, rows, probe, 150, 100, 1), std::bad_alloc);
  EXPECT_TRUE(RowCacheEmpty(d.engine));
  EXPECT_GT(probe.ColoredRectDetail().width, 0) << "the probe had filled rows before it threw";
}

}  // namespace
}  // namespace kelm
