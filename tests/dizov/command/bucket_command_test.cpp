// The bucket command: the changed pixels against Pillow's flood fill of the flattened canvas,
// the refusals and edge cases as rows (protection and Ctrl, selection, outside clicks, mask
// editing, folders, offsets, 16-bit layers, extend, erasing), the progress bracket with its
// cancel switch, the drag accumulator and an exact undo and redo of each depth.
#include "dizov/command/bucket_fill_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/select.h"
#include "dizov/undo/undo_data.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "tests/dizov/command/area_fill_doc.h"
#include "tests/support/python_oracle.h"

namespace kelm {
namespace {

using namespace area_fill_test;
namespace cmd = command;
namespace py = velmio::testing_python;

constexpr int kBucketW = 160, kBucketH = 120;
const TBpp32 kBucketInk = TBpp32::FromValue(0xFF000000u);
const TBpp32 kBucketRed = TBpp32::FromValue(0xFFD02010u);

std::set<uint16_t> gBucketHeld;
bool BucketKeys(uint16_t vk) { return gBucketHeld.count(vk) != 0; }

std::vector<std::string> gBucketProgress;

class BucketCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetSysHooks();
    TSysHooks h = saved_;
    h.isKeyDown = BucketKeys;
    SetSysHooks(h);
    gBucketHeld.clear();
    gBucketProgress.clear();
    SetBeforeProgressCallback([](bool c) { gBucketProgress.push_back(c ? "before cancellable" : "before"); });
    SetDisableCancelProgressCallback([] { gBucketProgress.push_back("no cancel"); });
    SetAfterProgressCallback([] { gBucketProgress.push_back("after"); });
  }
  void TearDown() override {
    SetSysHooks(saved_);
    SetBeforeProgressCallback(nullptr);
    SetDisableCancelProgressCallback(nullptr);
    SetAfterProgressCallback(nullptr);
    SetDizovCallback(nullptr);
  }
  TSysHooks saved_;
};

// A white paper layer with black line art: a frame around (20..80, 20..70) and a second one
// beside it, and the empty layer to paint above it.
void BucketLineArt(AreaDoc& d) {
  T32& paper = d.e->LayerAt(0)->img32;
  Paint(paper, NRECT(0, 0, kBucketW, kBucketH), TBpp32::FromValue(0xFFFFFFFFu));
  for (const NRECT& r : {NRECT(20, 20, 61, 2), NRECT(20, 69, 61, 2), NRECT(20, 20, 2, 51),
                         NRECT(79, 20, 2, 51), NRECT(100, 30, 40, 2), NRECT(100, 30, 2, 40)}) {
    Paint(paper, r, kBucketInk);
  }
  d.e->UpdateCopy();
}

int Painted(const CDizovLayer* l) {
  int n = 0;
  for (int y = 0; y < kBucketH; ++y) {
    for (int x = 0; x < kBucketW; ++x) n += l->img32.PixelGet(x, y).a != 0;
  }
  return n;
}

// The region the flood reaches on the flattened canvas from each click, by Pillow's
// floodfill (4-connected, 1-norm threshold over the channels): with opaque pixels our rule
// (red, green and blue differences summing to at most 3 x tolerance) is Pillow's at thresh 3t.
TEST_F(BucketCommand, ChangedPixelsMatchPillowFloodfillOfTheFlattenedCanvas) {
  struct Case {
    int x, y, tolerance;
  };
  const Case cases[] = {{40, 40, 1}, {5, 5, 1}, {40, 40, 20}, {120, 90, 1}, {21, 40, 1}};
  AreaDoc probe(kBucketW, kBucketH, {{LAYER_32BPP}, {LAYER_32BPP}});
  BucketLineArt(probe);
  // Shades that a tolerance of 20 crosses and 1 does not, and one it does not cross.
  T32& paper = probe.e->LayerAt(0)->img32;
  Paint(paper, NRECT(30, 30, 20, 20), TBpp32::FromValue(0xFFF0F5FAu));
  Paint(paper, NRECT(55, 30, 20, 20), TBpp32::FromValue(0xFFA0A0A0u));
  T32 flat;
  flat.Resize(kBucketW, kBucketH);
  CRasterizeOption option;
  option.SetBGColor(probe.e);
  probe.e->Raster()->Rasterize(&flat, &option);
  const auto dir = std::filesystem::temp_directory_path() / ("velmio_bucket_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "flat.bgra";
  {
    std::ofstream out(file, std::ios::binary);
    for (int y = 0; y < kBucketH; ++y) {
      for (int x = 0; x < kBucketW; ++x) {
        const TBpp32 p = flat.PixelGet(x, y);
        out.write(reinterpret_cast<const char*>(&p), 4);
      }
    }
  }
  std::string clicks;
  for (const Case& c : cases) {
    clicks += "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.tolerance) + "),";
  }
  const std::string script =
      "from PIL import Image, ImageDraw\n"
      "W, H = " + std::to_string(kBucketW) + ", " + std::to_string(kBucketH) + "\n"
      "data = open('" + file.string() + "', 'rb').read()\n"
      "out = []\n"
      "for x, y, t in [" + clicks + "]:\n"
      "    im = Image.frombytes('RGBA', (W, H), data, 'raw', 'BGRA')\n"
      "    before = im.copy()\n"
      "    ImageDraw.floodfill(im, (x, y), (1, 2, 3, 0), thresh=(3 * t if t >= 2 else 0))\n"
      "    a, b = before.load(), im.load()\n"
      "    out += [int(a[i, j] != b[i, j]) for j in range(H) for i in range(W)]\n"
      "print(' '.join(map(str, out)))\n";
  std::string text;
  const bool ran = py::RunPython(script, &text);
  std::filesystem::remove_all(dir);
  if (!ran) return;
  const std::vector<double> want = py::ParseNumbers(text);
  const size_t plane = size_t(kBucketW) * kBucketH;
  ASSERT_EQ(want.size(), std::size(cases) * plane);
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " t" + std::to_string(c.tolerance));
    AreaDoc d(kBucketW, kBucketH, {{LAYER_32BPP}, {LAYER_32BPP}});
    for (int y = 0; y < kBucketH; ++y) {
      for (int x = 0; x < kBucketW; ++x) d.e->LayerAt(0)->img32.PixelSet(x, y, paper.PixelGet(x, y));
    }
    d.Control().fillBucketProtect = false;
    d.Control().fillBucketTole = c.tolerance;
    cmd::EventFillBucket(d.ev, c.x, c.y, kBucketRed, nullptr);
    int wrong = 0, filled = 0;
    for (int y = 0; y < kBucketH; ++y) {
      for (int x = 0; x < kBucketW; ++x) {
        const bool painted = d.Active()->img32.PixelGet(x, y).a != 0;
        filled += painted;
        wrong += painted != (want[k * plane + size_t(y) * kBucketW + x] == 1);
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(filled, 20);
  }
}

// The edge cases as rows: what one click at (x, y) does to the active layer, its caption and
// whether undo and redo give back each state exactly.
TEST_F(BucketCommand, EdgeCases) {
  struct Case {
    const char* name;
    TLayerType kind;
    void (*prepare)(AreaDoc&);
    int x, y;
    const char* caption;  // null: refused, nothing changes
    int painted;          // pixels of the active layer's 32-bit image with alpha, -1 not counted
  };
  const int inner = 57 * 47;  // the first frame's inside
  const Case cases[] = {
      {"inside a frame", LAYER_32BPP, nullptr, 40, 40, "Fill (Bucket)", inner},
      {"on the line with protection", LAYER_32BPP, nullptr, 20, 40, nullptr, 0},
      {"on the line with Ctrl held", LAYER_32BPP, [](AreaDoc&) { gBucketHeld.insert(MODIFIER_CONTROL); }, 20,
       40, "Fill (Bucket)", 61 * 2 * 2 + 47 * 2 * 2},
      {"on the line without protection", LAYER_32BPP,
       [](AreaDoc& d) { d.Control().fillBucketProtect = false; }, 20, 40, "Fill (Bucket)", 61 * 2 * 2 + 47 * 2 * 2},
      {"outside the canvas", LAYER_32BPP, nullptr, -3, 40, nullptr, 0},
      {"beyond the canvas", LAYER_32BPP, nullptr, kBucketW, 40, nullptr, 0},
      {"on an unselected pixel", LAYER_32BPP,
       [](AreaDoc& d) { Paint(d.e->CurrentSelect()->mask, NRECT(30, 30, 20, 20), TBpp8{255}); }, 60, 60,
       nullptr, 0},
      {"inside the selection", LAYER_32BPP,
       [](AreaDoc& d) { Paint(d.e->CurrentSelect()->mask, NRECT(30, 30, 20, 20), TBpp8{255}); }, 40, 40,
       "Fill (Bucket)", 400},
      {"grown by 3", LAYER_32BPP, [](AreaDoc& d) { d.Control().fillBucketExtend = 3; }, 40, 40, "Fill (Bucket)",
       63 * 53},
      {"shrunk by 3", LAYER_32BPP, [](AreaDoc& d) { d.Control().fillBucketExtend = -3; }, 40, 40,
       "Fill (Bucket)", 51 * 41},
      {"layer sampled", LAYER_32BPP, [](AreaDoc& d) { d.Control().fillBucketType = 1; }, 40, 40,
       "Fill (Bucket)", kBucketW * kBucketH},
      {"hidden", LAYER_32BPP, [](AreaDoc& d) { d.Active()->SetVisible(false); }, 40, 40, nullptr, 0},
      {"locked", LAYER_32BPP, [](AreaDoc& d) { d.Active()->SetLocked(true); }, 40, 40, nullptr, 0},
      {"vector layer", LAYER_VECTOR, nullptr, 40, 40, nullptr, -1},
      {"folder", LAYER_FOLDER, nullptr, 40, 40, nullptr, -1},
      {"folder with its mask edited", LAYER_FOLDER, [](AreaDoc& d) { d.Active()->CreateMask(); }, 40, 40,
       "Fill Mask (Bucket)", -1},
      {"mask edited forces the layer mode", LAYER_32BPP, [](AreaDoc& d) { d.Active()->CreateMask(); }, 40, 40,
       "Fill Mask (Bucket)", 0},
      {"16-bit layer sampled", LAYER_16BPP, [](AreaDoc& d) { d.Control().fillBucketType = 1; }, 40, 40,
       nullptr, -1},
      {"8-bit layer", LAYER_8BPP, nullptr, 40, 40, "Fill (Bucket)", -1},
      {"8-bit line in a dark layer colour counts as black", LAYER_8BPP,
       [](AreaDoc& d) {
         Paint(d.Active()->img8, NRECT(50, 25, 3, 40), TBpp8{255});
         d.Active()->SetColor(TBpp32::FromValue(0xFF404040u));
       },
       51, 40, nullptr, -1},
      {"8-bit line in a light layer colour does not", LAYER_8BPP,
       [](AreaDoc& d) {
         Paint(d.Active()->img8, NRECT(50, 25, 3, 40), TBpp8{255});
         d.Active()->SetColor(TBpp32::FromValue(0xFFC0C0C0u));
       },
       51, 40, "Fill (Bucket)", -1},
      {"1-bit layer", LAYER_1BPP, nullptr, 40, 40, "Fill (Bucket)", -1},
      {"64-bit layer", LAYER_64BPP, nullptr, 40, 40, "Fill (Bucket)", -1},
      {"gap closing on the canvas", LAYER_32BPP, [](AreaDoc& d) { d.Control().fillBucketLeak = 4; }, 40, 40,
       "Fill (Bucket)", inner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gBucketHeld.clear();
    AreaDoc d(kBucketW, kBucketH, {{LAYER_32BPP}, {c.kind}});
    BucketLineArt(d);
    if (c.prepare != nullptr) c.prepare(d);
    const std::vector<uint64_t> before = d.LayerState();
    T8 accumulator;
    accumulator.Resize(kBucketW, kBucketH);
    gBucketProgress.clear();
    cmd::EventFillBucket(d.ev, c.x, c.y, kBucketRed, &accumulator);
    EXPECT_EQ(ProgressDepth(), 0) << "the progress bracket is closed";
    if (c.caption == nullptr && c.kind != LAYER_16BPP) {
      EXPECT_EQ(accumulator.ColoredRect(), NRECT());
    }
    if (!d.OneStep(c.caption, before)) continue;
    if (c.painted >= 0) {
      EXPECT_EQ(Painted(d.Active()), c.painted);
    }
    EXPECT_NE(accumulator.ColoredRect(), NRECT()) << "the filled area is or-ed in";
    d.UndoRedoRoundTrip(before);
  }
}

// The bracket around a plain fill: opened cancellable, cancelling switched off after the flood,
// closed at the end; a 16-bit layer on the canvas is floodfilled and its region still or-ed
// into the accumulator, though nothing is painted.
TEST_F(BucketCommand, ProgressBracketAndSixteenBitCanvas) {
  AreaDoc d(kBucketW, kBucketH, {{LAYER_32BPP}, {LAYER_16BPP}});
  BucketLineArt(d);
  T8 accumulator;
  accumulator.Resize(kBucketW, kBucketH);
  gBucketProgress.clear();
  cmd::EventFillBucket(d.ev, 40, 40, kBucketRed, &accumulator);
  EXPECT_EQ(gBucketProgress, (std::vector<std::string>{"before cancellable", "no cancel", "after"}));
  EXPECT_EQ(d.Undo()->count, 0);
  EXPECT_EQ(accumulator.PixelGet(40, 40).v, 255);
  EXPECT_EQ(accumulator.PixelGet(10, 10).v, 0);
}

// The progress callback's answer while the flood reads the canvas: a cancel stops the fill
// before anything is painted, recorded or or-ed into the accumulator, and the bracket closes
// without switching cancelling off; going on fills as without a callback.
bool gBucketGoOn = true;
int gBucketReports = 0;

TEST_F(BucketCommand, CancelWhileTheCanvasFloodsRecordsNothing) {
  for (const bool goOn : {false, true}) {
    SCOPED_TRACE(goOn ? "going on" : "cancelled");
    AreaDoc d(kBucketW, kBucketH, {{LAYER_32BPP}, {LAYER_32BPP}});
    BucketLineArt(d);
    T8 accumulator;
    accumulator.Resize(kBucketW, kBucketH);
    gBucketGoOn = goOn;
    gBucketReports = 0;
    SetDizovCallback([](CCallbackInfo) {
      ++gBucketReports;
      return gBucketGoOn;
    });
    gBucketProgress.clear();
    cmd::EventFillBucket(d.ev, 5, 5, kBucketRed, &accumulator);
    SetDizovCallback(nullptr);
    EXPECT_GT(gBucketReports, 0) << "the flood never reported";
    if (goOn) {
      EXPECT_EQ(gBucketProgress, (std::vector<std::string>{"before cancellable", "no cancel", "after"}));
      EXPECT_EQ(d.Undo()->count, 1);
      EXPECT_EQ(d.Active()->img32.PixelGet(5, 5).Value(), kBucketRed.Value());
      EXPECT_EQ(accumulator.PixelGet(150, 110).v, 255);
    } else {
      EXPECT_EQ(gBucketProgress, (std::vector<std::string>{"before cancellable", "after"}));
      EXPECT_EQ(d.Undo()->count, 0);
      EXPECT_EQ(Painted(d.Active()), 0);
      EXPECT_EQ(accumulator.ColoredRect(), NRECT());
    }
  }
}

// Calls along a drag leave the union of their areas in the accumulator; the transparent colour
// erases what it reaches.
TEST_F(BucketCommand, DragAccumulatesAndTransparentErases) {
  AreaDoc d(kBucketW, kBucketH, {{LAYER_32BPP}, {LAYER_32BPP}});
  BucketLineArt(d);
  T8 accumulator;
  accumulator.Resize(kBucketW, kBucketH);
  cmd::EventFillBucket(d.ev, 40, 40, kBucketRed, &accumulator);
  cmd::EventFillBucket(d.ev, 5, 5, kBucketRed, &accumulator);
  EXPECT_EQ(accumulator.PixelGet(40, 40).v, 255);
  EXPECT_EQ(accumulator.PixelGet(5, 5).v, 255);
  EXPECT_EQ(accumulator.PixelGet(20, 40).v, 0) << "the line between them";
  EXPECT_EQ(d.Undo()->count, 2);
  cmd::EventFillBucket(d.ev, 40, 40, TBpp32{}, nullptr);
  EXPECT_EQ(d.Active()->img32.PixelGet(40, 40).a, 0);
  EXPECT_NE(d.Active()->img32.PixelGet(5, 5).a, 0);
}

// A layer at an offset is sampled as a canvas-sized copy: the fill stops at its own lines,
// which lie moved on the canvas.
TEST_F(BucketCommand, LayerAtAnOffsetIsSampledWhereItLies) {
  AreaDoc d(kBucketW, kBucketH, {{LAYER_32BPP}});
  CDizovLayer* l = d.Active();
  Paint(l->img32, NRECT(10, 10, 30, 2), kBucketInk);
  Paint(l->img32, NRECT(10, 10, 2, 30), kBucketInk);
  Paint(l->img32, NRECT(10, 38, 30, 2), kBucketInk);
  Paint(l->img32, NRECT(38, 10, 2, 30), kBucketInk);
  l->SetOffset(7, 5);
  d.e->UpdateCopy();
  d.Control().fillBucketType = 1;
  d.Control().fillBucketProtect = false;
  cmd::EventFillBucket(d.ev, 30, 30, kBucketRed, nullptr);
  ASSERT_EQ(d.Undo()->count, 1);
  // Canvas (30, 30) is layer (23, 25), inside the square of layer (12..37, 12..37).
  EXPECT_EQ(l->img32.PixelGet(23, 25).Value(), kBucketRed.Value());
  EXPECT_EQ(l->img32.PixelGet(12, 12).Value(), kBucketRed.Value());
  EXPECT_EQ(l->img32.PixelGet(5, 5).a, 0) << "outside the square";
}

}  // namespace
}  // namespace kelm
