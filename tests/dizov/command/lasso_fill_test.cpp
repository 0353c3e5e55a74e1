// The lasso fill: the closed-area finder against scipy's 4-connected labelling of the open
// pixels, the open-pixel rules of every depth and type, gaps, small cells and density, and the
// commands end to end (plain and closed mode, canvas and layer reference, selection, undo).
#include "dizov/command/lasso_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "dizov/model/layer_mask.h"
#include "dizov/model/select.h"
#include "dizov/undo/undo_data.h"
#include "kelm/fill/fill_polygon.h"
#include "tests/dizov/command/area_fill_doc.h"
#include "tests/support/python_oracle.h"

namespace kelm {
namespace {

using namespace area_fill_test;
namespace cmd = command;
namespace py = velmio::testing_python;

constexpr int kLassoW = 200, kLassoH = 150;
constexpr NRECT kLassoDoc(0, 0, 60, 60);  // the documents of the command tests
const TBpp32 kLassoInk = TBpp32::FromValue(0xFF000000u);
const TBpp32 kLassoPaper = TBpp32::FromValue(0xFFFFFFFFu);

// Line art: walls every 12 pixels, a few of them broken so that cells join, and scattered wall
// dots that leave cells of every size, small ones included. True where a wall is.
bool LassoWall(int x, int y) {
  const uint32_t h = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u);
  if (x % 12 == 0 || y % 12 == 0) return (h >> 7) % 17 != 0;
  return (h >> 5) % 23 == 0;
}

// A lasso mask: an ellipse filled with value inside.
void LassoEllipse(T8& lasso, uint8_t value) {
  lasso.Resize(kLassoW, kLassoH);
  Points outline;
  for (int k = 0; k < 200; ++k) {
    const double a = 2 * std::numbers::pi * k / 200;
    outline.emplace_back(100 + 80 * std::cos(a), 75 + 55 * std::sin(a));
  }
  CPolygonInfo info(false);
  FillPolygon(&info, &lasso, outline, TBpp8{value}, 255);
}

std::string Bits(int w, int h, bool (*f)(int, int, const void*), const void* ctx) {
  std::string s;
  s.reserve(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) s += f(x, y, ctx) ? '1' : '0';
  }
  return s;
}

// The oracle: label the open pixels 4-connected, keep the components that, with their
// 4-neighbours in the image, lie inside the lasso; once all of them, once those of more than 4
// pixels.
std::vector<double> LassoOracle(const T8& lasso) {
  const std::string open = Bits(kLassoW, kLassoH, [](int x, int y, const void*) { return !LassoWall(x, y); }, nullptr);
  const std::string inside = Bits(
      kLassoW, kLassoH,
      [](int x, int y, const void* m) { return static_cast<const T8*>(m)->PixelGet(x, y).v != 0; }, &lasso);
  const std::string script =
      "import numpy as np\n"
      "from scipy import ndimage\n"
      "W, H = " + std::to_string(kLassoW) + ", " + std::to_string(kLassoH) + "\n"
      "open_ = np.array(list('" + open + "'), dtype=np.uint8).reshape(H, W) == 1\n"
      "inside = np.array(list('" + inside + "'), dtype=np.uint8).reshape(H, W) == 1\n"
      "labels, n = ndimage.label(open_)\n"
      "outside = ~inside\n"
      "near = outside.copy()\n"
      "near[1:, :] |= outside[:-1, :]; near[:-1, :] |= outside[1:, :]\n"
      "near[:, 1:] |= outside[:, :-1]; near[:, :-1] |= outside[:, 1:]\n"
      "keep = np.ones(n + 1, bool)\n"
      "keep[labels[near]] = False\n"
      "keep[0] = False\n"
      "big = keep & (np.bincount(labels.ravel(), minlength=n + 1) > 4)\n"
      "out = np.concatenate([keep[labels].ravel(), big[labels].ravel()]).astype(np.uint8)\n"
      "print(' '.join(map(str, out)))\n";
  std::string text;
  if (!py::RunPython(script, &text)) return {};
  return py::ParseNumbers(text);
}

TEST(LassoClosed, AreasAreTheComponentsInsideTheLassoAsScipyLabelsThem) {
  T32 art;
  art.Resize(kLassoW, kLassoH);
  for (int y = 0; y < kLassoH; ++y) {
    for (int x = 0; x < kLassoW; ++x) art.PixelSet(x, y, LassoWall(x, y) ? kLassoInk : kLassoPaper);
  }
  T8 lasso;
  LassoEllipse(lasso, 255);
  const std::vector<double> both = LassoOracle(lasso);
  if (both.empty()) return;
  const size_t plane = size_t(kLassoW) * kLassoH;
  ASSERT_EQ(both.size(), 2 * plane);
  for (const bool skipSmall : {false, true}) {
    SCOPED_TRACE(skipSmall);
    const std::vector<double> want(both.begin() + (skipSmall ? long(plane) : 0),
                                   both.begin() + (skipSmall ? long(2 * plane) : long(plane)));
    T8 out;
    out.Resize(kLassoW, kLassoH);
    const int floods = CEventFillLassoMisc::Closed32(out, art, lasso, FILL_LASSO_TRANSPARENT_WHITE,
                                                     255, 1, skipSmall, 0);
    EXPECT_GT(floods, 20);
    int wrong = 0, filled = 0;
    for (int y = 0; y < kLassoH; ++y) {
      for (int x = 0; x < kLassoW; ++x) {
        const uint8_t v = out.PixelGet(x, y).v;
        filled += v != 0;
        wrong += (v == 255) != (want[size_t(y) * kLassoW + x] == 1) || (v != 0 && v != 255);
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(filled, 1000);
  }
}

// The open-pixel rules on one row of sample pixels, each alone in a walled cell of 3 x 3 open
// pixels inside the lasso: which cells fill, for each depth and type.
TEST(LassoClosed, OpenPixelRulesOfEveryDepthAndType) {
  struct Case {
    const char* name;
    int depth;
    TFillLassoClosed type;
    int tolerance;
    uint64_t cellPixel;  // the value of the 9 cell pixels (the walls are full ink)
    bool fills;
  };
  const Case cases[] = {
      {"32 transparent", 32, FILL_LASSO_TRANSPARENT_WHITE, 1, 0x00000000u, true},
      {"32 white", 32, FILL_LASSO_TRANSPARENT_WHITE, 1, 0xFFFFFFFFu, true},
      {"32 near white at tolerance 1", 32, FILL_LASSO_TRANSPARENT_WHITE, 1, 0xFFFEFFFFu, false},
      {"32 near white at tolerance 2", 32, FILL_LASSO_TRANSPARENT_WHITE, 2, 0xFFFEFFFFu, true},
      {"32 white is no transparency", 32, FILL_LASSO_TRANSPARENT, 1, 0xFFFFFFFFu, false},
      {"32 transparent is no white", 32, FILL_LASSO_WHITE, 1, 0x00000000u, false},
      {"32 faint alpha", 32, FILL_LASSO_TRANSPARENT, 10, 0x09000000u, true},
      {"64 white", 64, FILL_LASSO_TRANSPARENT_WHITE, 1, 0xFFFFFFFFFFFFFFFFull, true},
      {"64 alpha below t*256", 64, FILL_LASSO_TRANSPARENT, 2, 0x01FF000000000000ull, true},
      {"64 alpha at t*256", 64, FILL_LASSO_TRANSPARENT, 2, 0x0200000000000000ull, false},
      {"8 density below t", 8, FILL_LASSO_TRANSPARENT, 5, 4, true},
      {"8 density at t", 8, FILL_LASSO_WHITE, 5, 5, false},
      {"1 clear", 1, FILL_LASSO_TRANSPARENT, 1, 0, true},
  };
  const NRECT cell(10, 10, 3, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T8 lasso, out;
    lasso.Resize(40, 40);
    out.Resize(40, 40);
    Paint(lasso, NRECT(2, 2, 36, 36), TBpp8{255});
    int floods = 0;
    if (c.depth == 32) {
      T32 img;
      img.Resize(40, 40);
      Paint(img, NRECT(0, 0, 40, 40), kLassoInk);
      Paint(img, cell, TBpp32::FromValue(uint32_t(c.cellPixel)));
      floods = CEventFillLassoMisc::Closed32(out, img, lasso, c.type, 255, c.tolerance, false, 0);
    } else if (c.depth == 64) {
      T64 img;
      img.Resize(40, 40);
      Paint(img, NRECT(0, 0, 40, 40), TBpp64::FromValue(0xFFFF000000000000ull));
      Paint(img, cell, TBpp64::FromValue(c.cellPixel));
      floods = CEventFillLassoMisc::Closed64(out, img, lasso, c.type, 255, c.tolerance, false, 0);
    } else if (c.depth == 8) {
      T8 img;
      img.Resize(40, 40);
      Paint(img, NRECT(0, 0, 40, 40), TBpp8{255});
      Paint(img, cell, TBpp8{uint8_t(c.cellPixel)});
      floods = CEventFillLassoMisc::Closed8(out, img, lasso, c.type, 255, c.tolerance, false, 0);
    } else {
      T1 img;
      img.Resize(40, 40);
      Paint(img, NRECT(0, 0, 40, 40), TBpp1{1});
      Paint(img, cell, TBpp1{uint8_t(c.cellPixel)});
      floods = CEventFillLassoMisc::Closed1(out, img, lasso, c.type, 255, c.tolerance, false, 0);
    }
    EXPECT_EQ(floods, c.fills ? 1 : 0);
    EXPECT_EQ(out.PixelGet(11, 11).v, c.fills ? 255 : 0);
    EXPECT_EQ(out.ColoredRectDetail(), c.fills ? cell : NRECT());
  }
}

// A ring of ink with a gap, inside the lasso, over paper that reaches the lasso's edge.
void LassoGapRing(T32& img, int gapWidth) {
  img.Resize(60, 60);
  Paint(img, NRECT(0, 0, 60, 60), kLassoPaper);
  Paint(img, NRECT(15, 15, 30, 2), kLassoInk);
  Paint(img, NRECT(15, 43, 30, 2), kLassoInk);
  Paint(img, NRECT(15, 15, 2, 30), kLassoInk);
  Paint(img, NRECT(43, 15, 2, 30), kLassoInk);
  Paint(img, NRECT(28, 43, gapWidth, 2), kLassoPaper);
}

// Gap closing, "All", small cells and the density, each as a row: the pixel count of the
// output, and the value inside the ring.
TEST(LassoClosed, GapsAllSmallCellsAndDensity) {
  struct Case {
    const char* name;
    int gapInRing;
    int gap;
    TFillLassoClosed type;
    uint8_t density;
    int filled;  // output pixels above 0
    uint8_t inside;
  };
  const Case cases[] = {
      {"closed ring", 0, 0, FILL_LASSO_TRANSPARENT_WHITE, 255, 26 * 26, 255},
      {"open ring stays empty", 3, 0, FILL_LASSO_TRANSPARENT_WHITE, 255, 0, 0},
      {"gap closed", 3, 4, FILL_LASSO_TRANSPARENT_WHITE, 128, -1, 128},
      {"all paints the lines too", 0, 0, FILL_LASSO_ALL, 255, 30 * 30, 255},
      {"half density", 0, 0, FILL_LASSO_TRANSPARENT_WHITE, 128, 26 * 26, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T32 img;
    LassoGapRing(img, c.gapInRing);
    T8 lasso, out;
    lasso.Resize(60, 60);
    out.Resize(60, 60);
    Paint(lasso, NRECT(5, 5, 50, 50), TBpp8{c.density});
    CEventFillLassoMisc::Closed32(out, img, lasso, c.type, c.density, 1, true, c.gap);
    int filled = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 60; ++x) filled += out.PixelGet(x, y).v != 0;
    }
    if (c.filled >= 0) {
      EXPECT_EQ(filled, c.filled);
    } else {
      EXPECT_GE(filled, 26 * 26) << "the cell up to the closing line";
      EXPECT_LT(filled, 26 * 26 + 40);
    }
    EXPECT_EQ(out.PixelGet(30, 30).v, c.inside);
    EXPECT_EQ(out.PixelGet(8, 8).v, 0) << "the paper reaching the lasso's edge";
  }
  // Cells of four pixels are skipped only while skip-small is on.
  for (const bool skipSmall : {true, false}) {
    T1 img;
    img.Resize(20, 20);
    Paint(img, NRECT(0, 0, 20, 20), TBpp1{1});
    Paint(img, NRECT(5, 5, 2, 2), TBpp1{0});
    Paint(img, NRECT(10, 5, 5, 1), TBpp1{0});
    T8 lasso, out;
    lasso.Resize(20, 20);
    out.Resize(20, 20);
    Paint(lasso, NRECT(1, 1, 18, 18), TBpp8{255});
    CEventFillLassoMisc::Closed1(out, img, lasso, FILL_LASSO_TRANSPARENT, 255, 1, skipSmall, 0);
    EXPECT_EQ(out.PixelGet(5, 5).v, skipSmall ? 0 : 255);
    EXPECT_EQ(out.PixelGet(12, 5).v, 255);
  }
  // Images of another size than the output find nothing.
  T8 small, lasso, out;
  small.Resize(10, 10);
  lasso.Resize(20, 20);
  out.Resize(20, 20);
  EXPECT_EQ(CEventFillLassoMisc::Closed8(out, small, lasso, FILL_LASSO_ALL, 255, 1, false, 0), 0);
}

// The square outline of the ring's cell drawn as a lasso around it.
Points LassoAround(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The lasso tool end to end: the closed-area fill on the canvas or the layer, caption and an
// exact undo and redo; the plain mode fills the smoothed outline as a polygon.
TEST(LassoClosed, CommandPaintsTheLayerAsOneStep) {
  struct Case {
    const char* name;
    bool closed;
    int ref;
    TLayerType kind;
    bool maskEdited;
    const char* caption;  // null: nothing
    uint64_t inside;      // the painted pixel at (30, 30) of the active layer's image
  };
  const Case cases[] = {
      {"canvas reference", true, 0, LAYER_32BPP, false, "FillLasso (Closed)", 0xFF102030u},
      {"layer reference", true, 1, LAYER_32BPP, false, "FillLasso (Closed)", 0xFF102030u},
      {"mask edited: still the pixels", true, 0, LAYER_32BPP, true, "FillLasso (Closed)", 0xFF102030u},
      {"8-bit layer", true, 0, LAYER_8BPP, false, "FillLasso (Closed)", 255 - (0x10 + 0x20 + 0x30) / 3},
      {"16-bit layer reference", true, 1, LAYER_16BPP, false, nullptr, 0},
      {"vector layer", true, 0, LAYER_VECTOR, false, nullptr, 0},
      {"plain lasso", false, 0, LAYER_32BPP, false, "Fill Shape (Layer)", 0xFF102030u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AreaDoc d(60, 60, {{LAYER_32BPP}, {c.kind}});
    // The lines on the layer below; with the layer reference on the active layer too.
    T32 ring;
    LassoGapRing(ring, 0);
    d.e->LayerAt(0)->img32.Copy(ring, &kLassoDoc);
    if (c.ref == 1 && c.kind == LAYER_32BPP) d.Active()->img32.Copy(ring, &kLassoDoc);
    if (c.maskEdited) d.Active()->CreateMask();
    d.e->UpdateCopy();
    d.Control().fillClosed = c.closed;
    d.Control().fillLassoRef = c.ref;
    d.Control().fillLassoAA = false;
    const std::vector<uint64_t> before = d.LayerState();
    Points outline = LassoAround(8, 8, 52, 52);
    cmd::EventFillLasso(d.ev, outline, TBpp32::FromValue(0xFF102030u), 255);
    if (c.closed) {
      EXPECT_TRUE(outline.empty());
    }
    if (!d.OneStep(c.caption, before)) continue;
    const CDizovLayer* l = d.Active();
    const uint64_t got = c.kind == LAYER_8BPP ? l->img8.PixelGet(30, 30).v : l->img32.PixelGet(30, 30).Value();
    EXPECT_EQ(got, c.inside);
    // Closed mode leaves the paper outside the ring; the plain lasso covers it.
    const bool outsideFilled = c.kind == LAYER_8BPP ? l->img8.PixelGet(10, 30).v != 0
                                                    : l->img32.PixelGet(10, 30).Value() == c.inside;
    EXPECT_EQ(outsideFilled, !c.closed);
    d.UndoRedoRoundTrip(before);
  }
}

// The lasso mask is cut by the selection before the search: a lasso wholly outside it does
// nothing, and one across it fills only what the selection leaves inside the lasso.
TEST(LassoClosed, SelectionCutsTheLasso) {
  for (const bool inside : {true, false}) {
    SCOPED_TRACE(inside);
    AreaDoc d(60, 60, {{LAYER_32BPP}, {LAYER_32BPP}});
    T32 ring;
    LassoGapRing(ring, 0);
    d.e->LayerAt(0)->img32.Copy(ring, &kLassoDoc);
    d.Control().fillClosed = true;
    d.Control().fillLassoAA = false;
    CDizovSelect* s = d.e->CurrentSelect();
    ASSERT_NE(s, nullptr);
    Paint(s->mask, inside ? NRECT(0, 0, 60, 60) : NRECT(0, 0, 4, 4), TBpp8{255});
    Points outline = LassoAround(8, 8, 52, 52);
    cmd::EventFillLasso(d.ev, outline, kLassoInk, 255);
    EXPECT_EQ(d.Undo()->count, inside ? 1 : 0);
    EXPECT_EQ(d.Active()->img32.PixelGet(30, 30).a, inside ? 255 : 0);
  }
}

}  // namespace
}  // namespace kelm
