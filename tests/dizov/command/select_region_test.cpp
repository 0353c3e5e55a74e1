// Selections from image content: layer import (alpha, darkness-weighted alpha, add, the tile
// offset) against numpy, the foreground colour against numpy equality, the wand against Pillow's
// flood fill on the canvas and on an offset 8-bit layer, and the wand's edge cases.
#include <gtest/gtest.h>

#include <sstream>

#include "dizov/model/layer_mask.h"
#include "kelm/base/progress_hooks.h"
#include "tests/dizov/command/select_doc.h"

namespace kelm {
namespace {

using namespace select_test;

constexpr int kRegionW = 300, kRegionH = 260;

// The only layer of the document, replaced by one of the kind.
CDizovLayer* RegionLayer(SelectDoc& d, TLayerType kind) {
  CDizovLayer* l = d.e->ActiveLayer();
  l->Initialize(kind, d.W(), d.H(), d.e);
  return l;
}

// Random pixels in a few blocks, so that whole cells stay empty.
std::vector<TBpp32> RegionPixels(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<TBpp32> v(size_t(kRegionW) * kRegionH);
  for (int y = 0; y < kRegionH; ++y)
    for (int x = 0; x < kRegionW; ++x)
      if ((x < 128 && y < 128) || (x >= 140 && x < 250 && y >= 150))
        v[size_t(y) * kRegionW + x] = TBpp32{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng() % 4 == 0 ? 255 : rng())};
  return v;
}

TSelBytes RegionBytes(const std::vector<TBpp32>& v) {
  TSelBytes b;
  for (const TBpp32& p : v) b.insert(b.end(), {p.b, p.g, p.r, p.a});
  return b;
}

TEST(SelectRegionImport, AlphaAndDarknessAtTheTileOffsetAgainstNumpy) {
  struct Case {
    TLayerType kind;
    int mode;
    bool add;
    int ofs;  // layer offset on both axes
  };
  const Case cases[] = {
      {LAYER_32BPP, 0, false, 0},   {LAYER_32BPP, 1, false, 0}, {LAYER_32BPP, 0, true, 130},
      {LAYER_32BPP, 1, true, -130}, {LAYER_64BPP, 0, false, 130}, {LAYER_64BPP, 1, true, 0},
      {LAYER_8BPP, 0, true, 0},    {LAYER_1BPP, 0, true, 260},
  };
  const std::vector<TBpp32> px = RegionPixels(3);
  const TSelBytes old = SelRandom(kRegionW, kRegionH, 8);
  // One oracle run for every case, in case order.
  std::ostringstream py;
  py << "import numpy as np\n"
     << "h, w = " << kRegionH << ", " << kRegionW << "\n"
     << "px = np.fromfile('in0', np.uint8).reshape(h, w, 4).astype(np.int64)\n"
     << "old = np.fromfile('in1', np.uint8).reshape(h, w).astype(np.int64)\n"
     << "b, g, r, a = px[..., 0], px[..., 1], px[..., 2], px[..., 3]\n"
     << "raw = px.any(axis=2)\n"
     << "def imp(kind, mode, add, ofs):\n"
     << "    if kind == 5:\n"
     << "        a16 = a * 257 + (np.arange(w)[None, :] & 1) * ((a > 0) & (a < 255))\n"
     << "        v = a16 >> 8\n"
     << "        t = 19595 * (r * 257) + 38469 * (g * 257) + 7471 * (b * 257)\n"
     << "        full = 65535\n"
     << "    else:\n"
     << "        v = a if kind != 1 else np.where(a & 1, 255, -1)\n"
     << "        t = 19595 * r + 38469 * g + 7471 * b\n"
     << "        full = 255\n"
     << "    y = (t + ((t + 1) >> 16) + 1) >> 16\n"
     // The tile offset: the layer offset divided by 128, truncated toward zero.
     << "    sh = int(ofs / 128) * 128\n"
     << "    ys, xs = slice(max(sh, 0), min(h, h + sh)), slice(max(sh, 0), min(w, w + sh))\n"
     << "    o = max(-sh, 0)\n"
     << "    src = np.full((h, w), -2, np.int64)\n"
     << "    src[ys, xs] = v[o:o + ys.stop - ys.start, o:o + xs.stop - xs.start]\n"
     << "    yy = np.zeros((h, w), np.int64)\n"
     << "    yy[ys, xs] = y[o:o + ys.stop - ys.start, o:o + xs.stop - xs.start]\n"
     // A wholly zero source cell leaves the destination cell alone.
     << "    cell = np.zeros((h, w), bool)\n"
     << "    for cy in range(0, h, 128):\n"
     << "        for cx in range(0, w, 128):\n"
     << "            sy, sx = cy - sh, cx - sh\n"
     << "            if 0 <= sy < h and 0 <= sx < w and raw[sy:sy + 128, sx:sx + 128].any():\n"
     << "                cell[cy:cy + 128, cx:cx + 128] = True\n"
     << "    base = old if add else np.zeros_like(old)\n"
     << "    val = np.where(src < 0, 0, src)\n"
     << "    keep = src == -1\n"  // a clear bit under add
     << "    p = np.maximum(base, val) if add else val\n"
     << "    p = np.where(keep, base, p)\n"
     << "    if mode == 1 and kind in (4, 5):\n"
     << "        p = np.where(keep, p, p * (full - yy) // full)\n"
     << "    print(np.where(cell, p, base).astype(np.uint8).tobytes().hex())\n";
  for (const Case& c : cases) {
    py << "imp(" << int(c.kind) << ", " << c.mode << ", " << (c.add ? 1 : 0) << ", " << c.ofs << ")\n";
  }
  TSelBytes all;
  if (!SelOracle(py.str(), {RegionBytes(px), old}, &all)) return;
  const size_t n = old.size();
  ASSERT_EQ(all.size(), n * std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << int(c.kind) << " mode " << c.mode << " add " << c.add << " ofs " << c.ofs);
    SelectDoc d(kRegionW, kRegionH);
    CDizovLayer* l = RegionLayer(d, c.kind);
    l->SetOffset(c.ofs, c.ofs);
    for (int y = 0; y < kRegionH; ++y)
      for (int x = 0; x < kRegionW; ++x) {
        const TBpp32 p = px[size_t(y) * kRegionW + x];
        if (p.Value() == 0) continue;
        if (c.kind == LAYER_32BPP) l->img32.PixelSet(x, y, p);
        if (c.kind == LAYER_64BPP)
          l->img64.PixelSet(x, y, TBpp64{uint16_t(p.b * 257), uint16_t(p.g * 257), uint16_t(p.r * 257), uint16_t(p.a * 257 + ((x & 1) && p.a > 0 && p.a < 255))});
        if (c.kind == LAYER_8BPP) l->img8.PixelSet(x, y, TBpp8{p.a});
        if (c.kind == LAYER_1BPP) l->img1.PixelSet(x, y, TBpp1{uint8_t(p.a & 1)});
      }
    SelPut(d.Mask(), old);
    command::EventSelectImportLayer(d.ev, d.e->ActiveIndex(), c.mode, c.add);
    const TSelBytes want(all.begin() + i * n, all.begin() + (i + 1) * n);
    EXPECT_EQ(SelBytes(d.Mask()), want);
    EXPECT_EQ(d.LastCaption(), "Select Pixels");
    EXPECT_EQ(d.Sel()->type, CDizovSelect::TYPE_SHAPE);
    EXPECT_EQ(SelBytes(d.e->copySelect), want) << "the document's copy follows";
  }
}

TEST(SelectRegionImport, MasksEmptyKindsAndBadIndexes) {
  {
    // The mask while it is edited: the high byte of its values.
    SelectDoc d(kRegionW, kRegionH);
    CDizovLayer* l = d.e->ActiveLayer();
    CDizovLayerMask* lm = l->CreateMask();
    ASSERT_NE(lm, nullptr);
    ASSERT_TRUE(l->OpMask());
    lm->image.PixelSet(10, 20, TBpp16{0x80FF});
    l->img32.PixelSet(50, 50, TBpp32{0, 0, 0, 255});
    command::EventSelectImportLayer(d.ev, d.e->ActiveIndex(), 0, false);
    EXPECT_EQ(d.Mask().PixelGet(10, 20).v, 0x80);
    EXPECT_EQ(d.Mask().PixelGet(50, 50).v, 0) << "not the layer's pixels";
  }
  {
    // A text layer has no raster among the four depths: an empty selection of kind 3, recorded.
    SelectDoc d(kRegionW, kRegionH);
    SelPut(d.Mask(), SelRandom(kRegionW, kRegionH, 1));
    RegionLayer(d, LAYER_TEXT);
    command::EventSelectImportLayer(d.ev, d.e->ActiveIndex(), 0, false);
    EXPECT_EQ(d.Steps(), 1);
    EXPECT_EQ(d.Mask().ColoredRectDetail(), NRECT());
    EXPECT_EQ(d.Sel()->type, CDizovSelect::TYPE_SHAPE);
    for (int index : {-1, 1, 5000}) command::EventSelectImportLayer(d.ev, index, 0, false);
    EXPECT_EQ(d.Steps(), 1) << "an index outside the list does nothing";
  }
  {
    SelectDoc d(kRegionW, kRegionH);
    command::EventSelectColorGamut(d.ev, 1, 2, 3);
    EXPECT_EQ(d.Steps(), 0);
  }
}

TEST(SelectRegionColor, OpaqueExactForegroundAgainstNumpy) {
  SelectDoc d(kRegionW, kRegionH);
  std::vector<TBpp32> px = RegionPixels(5);
  const TBpp32 fore{30, 60, 90, 255};
  for (size_t i = 0; i < px.size(); i += 7) px[i] = fore;
  for (size_t i = 3; i < px.size(); i += 11) px[i] = TBpp32{30, 60, 90, 128};  // half transparent
  for (size_t i = 5; i < px.size(); i += 13) px[i] = TBpp32{31, 60, 90, 255};  // one step off
  CDizovLayer* l = d.e->ActiveLayer();
  for (int y = 0; y < kRegionH; ++y)
    for (int x = 0; x < kRegionW; ++x) l->img32.PixelSet(x, y, px[size_t(y) * kRegionW + x]);
  d.Control().color = fore;
  SelPut(d.Mask(), SelRandom(kRegionW, kRegionH, 2));
  command::EventSelectForeColor(d.ev);
  TSelBytes want;
  if (!SelOracle("import numpy as np\n"
                 "p = np.fromfile('in0', np.uint8).reshape(-1, 4)\n"
                 "hit = (p[:, 3] == 255) & (p[:, 0] == 30) & (p[:, 1] == 60) & (p[:, 2] == 90)\n"
                 "print(np.where(hit, 255, 0).astype(np.uint8).tobytes().hex())\n",
                 {RegionBytes(px)}, &want)) {
    return;
  }
  EXPECT_EQ(SelBytes(d.Mask()), want);
  EXPECT_EQ(d.LastCaption(), "Select (ForeColor)");
  EXPECT_EQ(d.Sel()->type, CDizovSelect::TYPE_SHAPE);
  // The document's copy follows, as after every selection command.
  EXPECT_EQ(SelBytes(d.e->copySelect), want);
  EXPECT_FALSE(d.ev->busy);

  // A colour found only in half-transparent pixels selects nothing, with its step.
  d.Control().color = TBpp32{30, 60, 90, 255};
  for (int y = 0; y < kRegionH; ++y)
    for (int x = 0; x < kRegionW; ++x) l->img32.PixelSet(x, y, TBpp32{30, 60, 90, 200});
  d.e->ClearCache();
  command::EventSelectForeColor(d.ev);
  EXPECT_EQ(d.Steps(), 2);
  EXPECT_EQ(d.Mask().ColoredRectDetail(), NRECT());
}

// Opaque blocks of three colours, and the wand's region where Pillow's flood fill (4-connected,
// exact colour at threshold 0) paints a colour the picture does not hold.
TEST(SelectRegionWand, CanvasAndOffsetLayerAgainstPillowFloodFill) {
  struct Case {
    int reference;
    TLayerType kind;
    int tolerance;
    int x, y;
  };
  const Case cases[] = {
      {0, LAYER_32BPP, 1, 5, 5},
      {0, LAYER_32BPP, 1, 150, 130},
      {1, LAYER_8BPP, 0, 60, 70},
      {1, LAYER_8BPP, 40, 60, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reference " << c.reference << " tolerance " << c.tolerance);
    SelectDoc d(kRegionW, kRegionH);
    CDizovLayer* l = RegionLayer(d, c.kind);
    const int ofs = c.reference == 1 ? 40 : 0;
    l->SetOffset(ofs, ofs);
    std::mt19937 rng(c.x);
    TSelBytes picture(size_t(kRegionW) * kRegionH);
    for (int y = 0; y < kRegionH; ++y)
      for (int x = 0; x < kRegionW; ++x) {
        const int block = ((x / 9) * 7 + (y / 7) * 3 + int(rng() % 8 == 0)) % 3;
        const uint8_t v = uint8_t(block * 50 + 20 + (rng() % 2) * 30);
        picture[size_t(y) * kRegionW + x] = v;
        if (c.kind == LAYER_32BPP) l->img32.PixelSet(x, y, TBpp32{v, v, v, 255});
        else l->img8.PixelSet(x, y, TBpp8{v});
      }
    d.Control().selectWandType = c.reference;
    d.Control().selectWandTole = c.tolerance;
    command::EventSelectWand(d.ev, c.x, c.y, SELECT_REPLACE, 0, nullptr);
    std::ostringstream py;
    py << "from PIL import Image, ImageDraw\n"
       << "w, h, ofs = " << kRegionW << ", " << kRegionH << ", " << ofs << "\n"
       << "im = Image.frombytes('L', (w, h), open('in0', 'rb').read())\n"
       << "ImageDraw.floodfill(im, (" << c.x - ofs << ", " << c.y - ofs << "), 255, thresh=" << c.tolerance
       << ")\n"
       << "src = Image.frombytes('L', (w, h), open('in0', 'rb').read())\n"
       << "out = bytearray(w * h)\n"
       << "a, s = im.tobytes(), src.tobytes()\n"
       << "for y in range(h - ofs):\n"
       << "    for x in range(w - ofs):\n"
       << "        if a[y * w + x] == 255 and s[y * w + x] != 255: out[(y + ofs) * w + x + ofs] = 255\n"
       << "print(bytes(out).hex())\n";
    TSelBytes want;
    if (!SelOracle(py.str(), {picture}, &want)) return;
    EXPECT_EQ(SelBytes(d.Mask()), want);
    EXPECT_EQ(d.LastCaption(), "Select (Auto)");
    EXPECT_FALSE(d.ev->busy);
  }
}

TEST(SelectRegionWand, OperationsStepsAndEdges) {
  // A 32-bit picture: a grey square of 60 at (100, 80) on white.
  auto make = [](SelectDoc& d) {
    CDizovLayer* l = d.e->ActiveLayer();
    for (int y = 0; y < kRegionH; ++y)
      for (int x = 0; x < kRegionW; ++x) {
        const bool in = x >= 100 && x < 160 && y >= 80 && y < 140;
        const uint8_t v = in ? 128 : 255;
        l->img32.PixelSet(x, y, TBpp32{v, v, v, 255});
      }
  };
  struct Case {
    const char* name;
    int op, amount, x, y;
    int steps;
    const char* caption;
    int at120, at50, at162;  // mask values after: inside, far outside, two right of the square
  };
  // The selection before: 200 over x < 130.
  const Case cases[] = {
      {"replace", SELECT_REPLACE, 0, 120, 100, 1, "Select (Auto)", 255, 0, 0},
      {"add", SELECT_ADD, 0, 120, 100, 1, "Select (+Auto)", 255, 200, 0},
      {"subtract", SELECT_SUB, 0, 120, 100, 1, "Select (-Auto)", 0, 200, 0},
      {"intersect", SELECT_AND, 0, 120, 100, 1, "Select (&Auto)", 200, 0, 0},
      {"grown square", SELECT_REPLACE, 3, 120, 100, 1, "Select (Auto)", 255, 0, 255},
      {"shrunk to nothing", SELECT_REPLACE, -40, 120, 100, 1, "Select (Auto)", 0, 0, 0},
      {"outside the canvas", SELECT_ADD, 0, -5, 100, 0, "", 200, 200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectDoc d(kRegionW, kRegionH);
    make(d);
    for (int y = 0; y < kRegionH; ++y)
      for (int x = 0; x < 130; ++x) d.Mask().PixelSet(x, y, TBpp8{200});
    d.Sel()->type = CDizovSelect::TYPE_RECT;
    const TSelBytes before = SelBytes(d.Mask());
    command::EventSelectWand(d.ev, c.x, c.y, c.op, c.amount, nullptr);
    EXPECT_EQ(d.Steps(), c.steps);
    EXPECT_EQ(ProgressDepth(), 0) << "the progress bracket is closed";
    EXPECT_EQ(d.Mask().PixelGet(120, 100).v, c.at120);
    EXPECT_EQ(d.Mask().PixelGet(50, 100).v, c.at50);
    EXPECT_EQ(d.Mask().PixelGet(162, 100).v, c.at162);
    EXPECT_FALSE(d.ev->busy);
    if (c.steps == 0) continue;
    SelExpectStep(d, before, c.caption, CDizovSelect::TYPE_RECT, CDizovSelect::TYPE_SHAPE);
  }
}

TEST(SelectRegionWand, ReferenceLayerEdgesBusyAndGapClosing) {
  {
    // Intersect on a layer whose image starts at x = 100 leaves the selection left of it.
    SelectDoc d(kRegionW, kRegionH);
    CDizovLayer* l = RegionLayer(d, LAYER_8BPP);
    l->SetOffset(100, 0);
    SelPut(d.Mask(), TSelBytes(size_t(kRegionW) * kRegionH, 90));
    d.Control().selectWandType = 1;
    command::EventSelectWand(d.ev, 150, 10, SELECT_AND, 0, nullptr);
    EXPECT_EQ(d.Mask().PixelGet(50, 50).v, 90);
    EXPECT_EQ(d.Mask().PixelGet(150, 50).v, 90) << "the flood fills the blank layer";
  }
  {
    // Reference 1 without an active layer: nothing, no step, not left busy.
    SelectDoc d(kRegionW, kRegionH);
    d.e->layers.index = 5;  // no layer there
    ASSERT_EQ(d.e->ActiveLayer(), nullptr);
    d.Control().selectWandType = 1;
    command::EventSelectWand(d.ev, 10, 10, SELECT_REPLACE, 0, nullptr);
    EXPECT_EQ(d.Steps(), 0);
    EXPECT_FALSE(d.ev->busy);
  }
  {
    SelectDoc d(kRegionW, kRegionH);
    d.ev->busy = true;
    command::EventSelectWand(d.ev, 10, 10, SELECT_REPLACE, 0, nullptr);
    command::EventSelectForeColor(d.ev);
    EXPECT_EQ(d.Steps(), 0);
    EXPECT_TRUE(d.ev->busy);
  }
  {
    // Gap closing with the selection as walls: a click inside the selection ignores them, one
    // outside meets them.
    for (bool inside : {true, false}) {
      SCOPED_TRACE(inside);
      SelectDoc d(kRegionW, kRegionH);
      d.Control().selectWandLeak = 2;
      d.Control().selectWandRef = true;
      for (int y = 50; y < 100; ++y)
        for (int x = 50; x < 100; ++x) d.Mask().PixelSet(x, y, TBpp8{255});
      command::EventSelectWand(d.ev, inside ? 70 : 200, 70, SELECT_REPLACE, 0, nullptr);
      EXPECT_EQ(d.Steps(), 1);
      EXPECT_EQ(d.Mask().PixelGet(70, 70).v, inside ? 255 : 0);
      EXPECT_EQ(d.Mask().PixelGet(200, 200).v, 255);
    }
  }
}

bool RegionWandStop(CCallbackInfo) { return false; }

// The wand's references and settings: the reference layers alone, the edited mask, a cancelled
// grow.
TEST(SelectRegionWand, ReferenceLayersMaskTargetAndCancel) {
  // Bottom: white with a wall at x = 150; top: a wall at y = 100 on transparency.
  auto walls = [](SelectDoc& d) {
    CDizovLayer* bottom = d.e->ActiveLayer();
    for (int y = 0; y < kRegionH; ++y)
      for (int x = 0; x < kRegionW; ++x) bottom->img32.PixelSet(x, y, TBpp32{255, 255, 255, 255});
    for (int y = 0; y < kRegionH; ++y) bottom->img32.PixelSet(150, y, TBpp32{0, 0, 0, 255});
    int at = 0;
    CDizovLayer* top = d.e->layers.add(&at);
    top->Initialize(LAYER_32BPP, d.W(), d.H(), d.e);
    for (int x = 0; x < kRegionW; ++x) top->img32.PixelSet(x, 100, TBpp32{0, 0, 0, 255});
    d.e->SetActive(1);
    d.e->ClearLayerReferenced();
    d.e->SetLayerReferenced(1);
  };
  struct Case {
    int reference;
    int at200, at10below;  // (200, 10) beyond the bottom wall; (10, 150) below the top wall
  };
  for (const Case& c : {Case{0, 0, 0}, Case{2, 255, 0}}) {
    SCOPED_TRACE(c.reference);
    SelectDoc d(kRegionW, kRegionH);
    walls(d);
    const auto props = d.e->GetLayerProperties();
    d.Control().selectWandType = c.reference;
    command::EventSelectWand(d.ev, 10, 10, SELECT_REPLACE, 0, nullptr);
    EXPECT_EQ(d.Mask().PixelGet(10, 10).v, 255);
    EXPECT_EQ(d.Mask().PixelGet(200, 10).v, c.at200);
    EXPECT_EQ(d.Mask().PixelGet(10, 150).v, c.at10below);
    EXPECT_EQ(d.e->GetLayerProperties().size(), props.size());
    EXPECT_TRUE(d.e->LayerAt(0)->prop.visible) << "the hidden layers are shown again";
  }
  {
    // The edited mask is flooded in its own 16 bits: 0x1000 apart counts as a step of 16.
    SelectDoc d(kRegionW, kRegionH);
    CDizovLayer* l = d.e->ActiveLayer();
    CDizovLayerMask* lm = l->CreateMask();
    ASSERT_TRUE(l->OpMask());
    for (int y = 0; y < kRegionH; ++y)
      for (int x = 100; x < kRegionW; ++x) lm->image.PixelSet(x, y, TBpp16{0x1000});
    d.Control().selectWandType = 1;
    d.Control().selectWandTole = 15;
    command::EventSelectWand(d.ev, 10, 10, SELECT_REPLACE, 0, nullptr);
    EXPECT_EQ(d.Mask().PixelGet(99, 10).v, 255);
    EXPECT_EQ(d.Mask().PixelGet(100, 10).v, 0);
    d.Control().selectWandTole = 16;
    command::EventSelectWand(d.ev, 10, 10, SELECT_REPLACE, 0, nullptr);
    EXPECT_EQ(d.Mask().PixelGet(100, 10).v, 255);
  }
  {
    // A grow stopped through the progress callback: no step, nothing changed, not busy.
    SelectDoc d(kRegionW, kRegionH);
    CCallbackInfo::gLastCallbacked = 0;
    command::EventSelectWand(d.ev, 10, 10, SELECT_REPLACE, 30, RegionWandStop);
    EXPECT_EQ(d.Steps(), 0);
    EXPECT_EQ(d.Mask().ColoredRectDetail(), NRECT());
    EXPECT_FALSE(d.ev->busy);
  }
}

}  // namespace
}  // namespace kelm
