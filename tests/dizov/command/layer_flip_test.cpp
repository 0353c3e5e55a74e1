// Mirror and upside down of a layer, its selected part and a folder's contents, the capability
// test, and the rotation by any angle: pixels against direct models, one undo step each; vector
// objects flipped about the canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dizov/command/layer_flip.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/undo_act.h"
#include "dizov/model/select.h"
#include "tests/dizov/command/command_doc.h"
#include "tests/dizov/command/magick_oracle.h"
#include "tests/dizov/command/noise_images.h"
#include "tests/dizov/command/select_doc.h"
#include "tests/dizov/command/step_check.h"

namespace kelm {
namespace {

using namespace command_test;

// The point that a flip inside r sends (x, y) to.
NPOS FlipPoint(const NRECT& r, int x, int y, bool horizontal) {
  return horizontal ? NPOS(r.x + r.width - 1 - (x - r.x), y) : NPOS(x, r.y + r.height - 1 - (y - r.y));
}

bool InRect(const NRECT& r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

template <class Img>
void FlipNoise(Img& img, uint32_t seed) {
  using P = typename Img::PixelType;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) img.PixelSet(x, y, NoisePixel(static_cast<P*>(nullptr), Hash(x, y, seed)));
}

// Opaque noise: a pasted opaque pixel replaces what lies under it, so the model stays exact.
TBpp32 FlipOpaque(TBpp32 p) { return TBpp32::FromValue(p.Value() | 0xFF000000u); }

struct RectFlipCase {
  const char* name;
  TLayerType kind;
  bool horizontal;
  int ofsX, ofsY;
  TUndoType record;
};

template <class Img>
void ExpectRectFlipped(const Img& before, const Img& after, const NRECT& box, bool horizontal) {
  int wrong = 0;
  for (int y = 0; y < before.Height(); ++y) {
    for (int x = 0; x < before.Width(); ++x) {
      const NPOS from = InRect(box, x, y) ? FlipPoint(box, x, y, horizontal) : NPOS(x, y);
      wrong += !(after.PixelGet(x, y) == before.PixelGet(from.x, from.y));
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(LayerFlip, RectangularSelectionFlipsTheLayerInsideItsBox) {
  const RectFlipCase cases[] = {
      {"1 bit mirror", LAYER_1BPP, true, 0, 0, UNDO_RECT_1},
      {"8 bit upside down", LAYER_8BPP, false, 0, 0, UNDO_RECT_8},
      {"32 bit mirror, offset layer", LAYER_32BPP, true, 5, 3, UNDO_RECT_32},
      {"64 bit upside down", LAYER_64BPP, false, 0, 0, UNDO_RECT_64},
      {"16 bit turns whole", LAYER_16BPP, true, 0, 0, UNDO_LAYER},
  };
  for (const RectFlipCase& c : cases) {
    SCOPED_TRACE(c.name);
    CommandDoc d(160, 90, {{c.kind}});
    CDizovLayer* l = d.Active();
    l->SetOffset(c.ofsX, c.ofsY);
    CDizovSelect* sel = d.engine.CurrentSelect();
    const NRECT canvasBox(30, 12, 41, 27);
    Paint(sel->mask, canvasBox, TBpp8{255});
    sel->type = CDizovSelect::TYPE_RECT;
    const uint64_t selBefore = undo_snapshot::Take(d.engine).selection;
    NRECT box(canvasBox.x - c.ofsX, canvasBox.y - c.ofsY, canvasBox.width, canvasBox.height);
    if (c.kind == LAYER_16BPP) box = NRECT(0, 0, 160, 90);
    const unsigned long long counter = l->MaxTileEditCount();
    const char* caption = c.horizontal ? "Layer Mirror" : "Layer Upside Down";
    auto check = [&](auto& img) {
      FlipNoise(img, 7);
      auto before = std::make_unique<std::remove_reference_t<decltype(img)>>(&img);
      const int r = ExpectOneStep(d, caption, c.record, [&] {
        return c.horizontal ? command::EventLayerMirror(&d.ev) : command::EventLayerUpsideDown(&d.ev);
      });
      EXPECT_EQ(r, 0x121);
      ExpectRectFlipped(*before, img, box, c.horizontal);
    };
    switch (c.kind) {
      case LAYER_1BPP: check(l->img1); break;
      case LAYER_8BPP: check(l->img8); break;
      case LAYER_16BPP: check(l->img16); break;
      case LAYER_32BPP: check(l->img32); break;
      default: check(l->img64); break;
    }
    EXPECT_EQ(undo_snapshot::Take(d.engine).selection, selBefore) << "a rectangle stays";
    EXPECT_GT(l->MaxTileEditCount(), counter);
  }
}

// A free-form selection: the selected pixels are cut, flipped and pasted back, and the selection
// outline turns with them. The selection is an asymmetric L, so pixels land on unselected ones.
TEST(LayerFlip, FreeFormSelectionFlipsOnlyTheSelectedPixelsAndTheSelection) {
  const NRECT armA(20, 10, 30, 8), armB(20, 18, 8, 20);  // bounding box 20..49 x 10..37
  const NRECT box(20, 10, 30, 28);
  auto selected = [&](int x, int y) { return InRect(armA, x, y) || InRect(armB, x, y); };
  for (const TLayerType kind : {LAYER_1BPP, LAYER_8BPP, LAYER_32BPP, LAYER_64BPP}) {
    for (const bool horizontal : {true, false}) {
      SCOPED_TRACE(std::to_string(int(kind)) + (horizontal ? " mirror" : " upside down"));
      CommandDoc d(90, 60, {{kind}});
      CDizovLayer* l = d.Active();
      CDizovSelect* sel = d.engine.CurrentSelect();
      Paint(sel->mask, armA, TBpp8{255});
      Paint(sel->mask, armB, TBpp8{255});
      sel->type = CDizovSelect::TYPE_SHAPE;
      const char* caption = horizontal ? "Layer Mirror" : "Layer Upside Down";
      // Model: a pixel whose mirror place is selected takes the mirrored pixel (or, for the
      // densities, adds it to what stays); a selected pixel is cut; the rest stays.
      auto check = [&](auto& img, auto combine) {
        FlipNoise(img, 11);
        if constexpr (std::is_same_v<typename std::remove_reference_t<decltype(img)>::PixelType, TBpp32>) {
          for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x) img.PixelSet(x, y, FlipOpaque(img.PixelGet(x, y)));
        }
        auto before = std::make_unique<std::remove_reference_t<decltype(img)>>(&img);
        const int r = ExpectOneStep(d, caption, UNDO_LAYER_SELECT, [&] {
          return horizontal ? command::EventLayerMirror(&d.ev) : command::EventLayerUpsideDown(&d.ev);
        });
        EXPECT_EQ(r, 0x121);
        int wrong = 0;
        for (int y = 0; y < img.Height(); ++y) {
          for (int x = 0; x < img.Width(); ++x) {
            const NPOS m = InRect(box, x, y) ? FlipPoint(box, x, y, horizontal) : NPOS(x, y);
            const bool moved = InRect(box, x, y) && selected(m.x, m.y);
            const bool cut = selected(x, y);
            wrong += !(img.PixelGet(x, y) == combine(before->PixelGet(x, y), before->PixelGet(m.x, m.y), cut, moved));
          }
        }
        EXPECT_EQ(wrong, 0);
      };
      auto orDensity = [](auto stay, auto come, bool cut, bool moved) {
        using P = decltype(stay);
        return P{uint8_t((cut ? 0 : stay.v) | (moved ? come.v : 0))};
      };
      auto over = [](auto stay, auto come, bool cut, bool moved) {
        using P = decltype(stay);
        return moved ? come : cut ? P{} : stay;
      };
      switch (kind) {
        case LAYER_1BPP: check(l->img1, orDensity); break;
        case LAYER_8BPP: check(l->img8, orDensity); break;
        case LAYER_32BPP: check(l->img32, over); break;
        default: {
          // 64-bit noise keeps alpha 0x4000 or more: make every pixel opaque for the model.
          for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 90; ++x) {
              TBpp64 p = NoisePixel(static_cast<TBpp64*>(nullptr), Hash(x, y, 3));
              p.a = 0xFFFF;
              l->img64.PixelSet(x, y, p);
            }
          auto before = std::make_unique<CImageTile<CImage64, 128>>(&l->img64);
          ExpectOneStep(d, caption, UNDO_LAYER_SELECT, [&] {
            return horizontal ? command::EventLayerMirror(&d.ev) : command::EventLayerUpsideDown(&d.ev);
          });
          int wrong = 0;
          for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 90; ++x) {
              const NPOS m = InRect(box, x, y) ? FlipPoint(box, x, y, horizontal) : NPOS(x, y);
              const bool moved = InRect(box, x, y) && selected(m.x, m.y);
              const TBpp64 want = over(before->PixelGet(x, y), before->PixelGet(m.x, m.y), selected(x, y), moved);
              const TBpp64 got = l->img64.PixelGet(x, y);
              // A cut pixel keeps its colour under alpha 0: every transparent pixel is alike.
              wrong += !(got == want || (got.a == 0 && want.a == 0));
            }
          EXPECT_EQ(wrong, 0);
        }
      }
      // The selection turned inside its box.
      int wrongSel = 0;
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x) {
          const NPOS m = InRect(box, x, y) ? FlipPoint(box, x, y, horizontal) : NPOS(x, y);
          wrongSel += (sel->mask.PixelGet(x, y).v == 255) != (InRect(box, x, y) && selected(m.x, m.y));
        }
      EXPECT_EQ(wrongSel, 0);
    }
  }
}

// A half-selected pixel of a 32-bit layer is split between its place and its mirror place.
// The free-form flip of an 8-bit layer at an offset, with soft selection values, against a numpy
// model of its three blits: cut (density minus selection, held at 0), keep (density minus the
// inverse selection) and the or of what stays and the kept part reflected inside the
// selection's exact box, reflections from outside the image reading 0; the selection reflected
// in its box.
TEST(LayerFlip, FreeFormFlipOfDensitiesEqualsANumpyModel) {
  constexpr int kW = 70, kH = 50, kOfsX = 6, kOfsY = -4;
  const std::string script = R"(
import numpy as np
layer = np.fromfile('in0', dtype=np.uint8).reshape(H, W).astype(np.int32)
sel = np.fromfile('in1', dtype=np.uint8).reshape(H, W).astype(np.int32)
# The selection in layer coordinates: canvas point (x, y) meets layer point (x - OX, y - OY).
s = np.zeros((H, W), np.int32)
ys, xs = np.nonzero(np.ones((H, W)))
cy, cx = ys + OY, xs + OX
ok = (cx >= 0) & (cx < W) & (cy >= 0) & (cy < H)
s[ys[ok], xs[ok]] = sel[cy[ok], cx[ok]]
cut = np.maximum(layer - s, 0)
keep = np.maximum(layer - (255 - s), 0)
yy, xx = np.nonzero(sel)
x0, x1, y0, y1 = xx.min(), xx.max(), yy.min(), yy.max()
def reflect(img, x0, x1, y0, y1):
    out = img.copy()
    h, w = img.shape
    for y in range(max(y0, 0), min(y1, h - 1) + 1):
        for x in range(max(x0, 0), min(x1, w - 1) + 1):
            sx = x0 + x1 - x if HORIZ else x
            sy = y if HORIZ else y0 + y1 - y
            out[y, x] = img[sy, sx] if 0 <= sx < w and 0 <= sy < h else 0
    return out
kept = reflect(keep, x0 - OX, x1 - OX, y0 - OY, y1 - OY)
result = (cut | kept).astype(np.uint8)
selOut = reflect(sel, x0, x1, y0, y1).astype(np.uint8)
print(result.tobytes().hex())
print(selOut.tobytes().hex())
)";
  for (const bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "mirror" : "upside down");
    CommandDoc d(kW, kH, {{LAYER_8BPP}});
    CDizovLayer* l = d.Active();
    l->SetOffset(kOfsX, kOfsY);
    ASSERT_EQ(l->img8.Width(), kW);
    FlipNoise(l->img8, 29);
    const select_test::TSelBytes mask = select_test::SelRandom(kW, kH, horizontal ? 5 : 6);
    CDizovSelect* sel = d.engine.CurrentSelect();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) sel->mask.PixelSet(x, y, TBpp8{mask[size_t(y) * kW + x]});
    sel->type = CDizovSelect::TYPE_SHAPE;
    select_test::TSelBytes before;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) before.push_back(l->img8.PixelGet(x, y).v);
    horizontal ? command::EventLayerMirror(&d.ev) : command::EventLayerUpsideDown(&d.ev);
    const std::string constants = "W, H, OX, OY, HORIZ = " + std::to_string(kW) + ", " + std::to_string(kH) + ", " +
                                  std::to_string(kOfsX) + ", " + std::to_string(kOfsY) + ", " +
                                  (horizontal ? "1" : "0") + "\n";
    select_test::TSelBytes expected;
    if (!select_test::SelOracle(constants + script, {before, mask}, &expected)) return;
    ASSERT_EQ(expected.size(), size_t(2 * kW * kH));
    int wrong = 0, wrongSel = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        wrong += l->img8.PixelGet(x - (l->OfsX() - kOfsX), y - (l->OfsY() - kOfsY)).v != expected[size_t(y) * kW + x];
        wrongSel += sel->mask.PixelGet(x, y).v != expected[size_t(kW * kH) + size_t(y) * kW + x];
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(wrongSel, 0);
  }
}

TEST(LayerFlip, HalfSelectedPixelSplitsItsAlpha) {
  CommandDoc d(40, 20, {{LAYER_32BPP}});
  CDizovLayer* l = d.Active();
  CDizovSelect* sel = d.engine.CurrentSelect();
  sel->mask.PixelSet(10, 5, TBpp8{128});
  sel->mask.PixelSet(13, 5, TBpp8{255});
  sel->type = CDizovSelect::TYPE_SHAPE;
  l->img32.PixelSet(10, 5, C32(0xFFC02010u));
  EXPECT_EQ(command::EventLayerMirror(&d.ev), 0x121);
  const int stay = l->img32.PixelGet(10, 5).a, moved = l->img32.PixelGet(13, 5).a;
  EXPECT_GT(stay, 100);
  EXPECT_LT(stay, 160);
  EXPECT_GT(moved, 100);
  EXPECT_LT(moved, 160);
  EXPECT_NEAR(stay + moved, 255, 2);
}

// A folder turns every layer inside it whole, at any depth, and ignores the selection; masks
// stay.
TEST(LayerFlip, FolderFlipsEveryLayerInsideWhole) {
  for (const bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "mirror" : "upside down");
    CommandDoc d(64, 48, {{LAYER_8BPP, 3}, {LAYER_16BPP, 2}, {LAYER_FOLDER, 3}, {LAYER_FOLDER}, {LAYER_32BPP}});
    d.engine.SetActive(3);
    FlipNoise(d.L(0)->img8, 1);
    FlipNoise(d.L(1)->img16, 2);
    FlipNoise(d.L(4)->img32, 3);
    CDizovLayerMask* m = d.L(0)->CreateMask();
    m->image.PixelSet(1, 1, TBpp16{500});
    Paint(d.engine.CurrentSelect()->mask, NRECT(5, 5, 10, 10), TBpp8{255});
    d.engine.CurrentSelect()->type = CDizovSelect::TYPE_SHAPE;
    CImageTile<CImage8, 128> b8(&d.L(0)->img8);
    CImageTile<CImage16, 128> b16(&d.L(1)->img16);
    CImageTile<CImage32, 128> b32(&d.L(4)->img32);
    const int r = ExpectOneStep(d, horizontal ? "Folder Mirror" : "Folder Upside Down", UNDO_LAYER_INDEX, [&] {
      return horizontal ? command::EventLayerMirror(&d.ev) : command::EventLayerUpsideDown(&d.ev);
    });
    EXPECT_EQ(r, horizontal ? 0xA20 : 0xB21);
    const NRECT whole(0, 0, 64, 48);
    ExpectRectFlipped(b8, d.L(0)->img8, whole, horizontal);
    ExpectRectFlipped(b16, d.L(1)->img16, whole, horizontal);
    EXPECT_TRUE(SamePixels(b32, d.L(4)->img32)) << "outside the folder";
    EXPECT_EQ(m->image.PixelGet(1, 1).v, 500) << "masks are not flipped";
  }
}

// Every object of a vector layer flips about the canvas (64 x 48), alone or inside a flipped
// folder: a rectangle's place by its far edge, line points one by one. Undo gives the objects
// back.
TEST(LayerFlip, VectorObjectsFlipAboutTheCanvas) {
  struct VectorFlipCase {
    const char* name;
    bool inFolder, horizontal;
    const char* caption;
    NRECT rect;                       // the rectangle object afterwards
    std::vector<CVector2<double>> line;  // the line's points afterwards
  };
  const VectorFlipCase cases[] = {
      {"mirror", false, true, "Layer Mirror", NRECT(49, 7, 10, 6), {{62, 3}, {43.5, 30}}},
      {"upside down", false, false, "Layer Upside Down", NRECT(5, 35, 10, 6), {{2, 45}, {20.5, 18}}},
      {"mirror inside a folder", true, true, "Folder Mirror", NRECT(49, 7, 10, 6), {{62, 3}, {43.5, 30}}},
      {"upside down inside a folder", true, false, "Folder Upside Down", NRECT(5, 35, 10, 6), {{2, 45}, {20.5, 18}}},
  };
  for (const VectorFlipCase& c : cases) {
    SCOPED_TRACE(c.name);
    CommandDoc d(64, 48, c.inFolder ? std::vector<engine_test::LayerPlan>{{LAYER_VECTOR, 1}, {LAYER_FOLDER}}
                                    : std::vector<engine_test::LayerPlan>{{LAYER_VECTOR}});
    CDizovLayer* l = d.L(0);
    CDizovVector* box = d.engine.AddVector(l, l->Vector().AddIndex());
    ASSERT_NE(box, nullptr);
    box->SetRect(5, 7, 10, 6);
    CDizovVector* line = d.engine.AddVector(l, l->Vector().AddIndex());
    ASSERT_NE(line, nullptr);
    line->SetLine({{2, 3}, {20.5, 30}}, false, 0, 2);
    const TUndoType record = c.inFolder ? UNDO_LAYER_INDEX : UNDO_LAYER;
    const int flags = ExpectOneStep(d, c.caption, record, [&] {
      return c.horizontal ? command::EventLayerMirror(&d.ev) : command::EventLayerUpsideDown(&d.ev);
    });
    EXPECT_EQ(flags, c.inFolder ? (c.horizontal ? 0xA20 : 0xB21) : 0x121);
    const auto expectObjects = [&](const NRECT& rect, const std::vector<CVector2<double>>& points) {
      const CDizovLayerVector& v = d.L(0)->Vector();
      ASSERT_EQ(v.Num(), 2);
      EXPECT_EQ(v.Object(0)->rect, rect);
      ASSERT_EQ(v.Object(1)->points.size(), points.size());
      for (size_t k = 0; k < points.size(); ++k) {
        EXPECT_DOUBLE_EQ(v.Object(1)->points[k].x, points[k].x) << k;
        EXPECT_DOUBLE_EQ(v.Object(1)->points[k].y, points[k].y) << k;
      }
    };
    expectObjects(c.rect, c.line);
    int undoKind = 0;
    CDizovUndoAct::Undo(&d.engine, &d.view, &d.undo, &undoKind);
    expectObjects(NRECT(5, 7, 10, 6), {{2, 3}, {20.5, 30}});
  }
}

// The flips of a whole layer or of a rectangular selection's box, and the quarter and half
// turns, against ImageMagick's -flop, -flip and -rotate of the same pixels. A positive angle
// turns the layer the way of the rotate-zoom blit, anticlockwise on the screen (ImageMagick's
// -rotate is clockwise). A turned layer's content is found by its bounds: no pixel is zero.
TEST(LayerFlip, FlipsAndTurnsEqualImageMagicks) {
  if (!HaveMagick()) return;
  struct MagickFlipCase {
    const char* op;
    int command;  // 0 mirror, 1 upside down, 2 turn by degrees
    double degrees;
    bool boxSelected;
  };
  const MagickFlipCase cases[] = {
      {"-flop", 0, 0, false},        {"-flip", 1, 0, false},        {"-flop", 0, 0, true},
      {"-flip", 1, 0, true},         {"-rotate -90", 2, 90, false}, {"-rotate 90", 2, -90, false},
      {"-rotate 180", 2, 180, false}, {"-rotate 180", 2, -180, false},
  };
  constexpr int kW = 26, kH = 18;
  const NRECT box(4, 3, 12, 10);
  for (const TLayerType kind : {LAYER_8BPP, LAYER_32BPP}) {
    for (const MagickFlipCase& c : cases) {
      SCOPED_TRACE(std::string(c.op) + (c.boxSelected ? " of the box" : "") + " " + std::to_string(c.degrees) +
                   (kind == LAYER_8BPP ? " 8 bit" : " 32 bit"));
      CommandDoc d(kW, kH, {{kind}});
      CDizovLayer* l = d.Active();
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const uint32_t h = Hash(x, y, 23);
          if (kind == LAYER_8BPP) l->img8.PixelSet(x, y, TBpp8{uint8_t(h | 1)});
          else l->img32.PixelSet(x, y, TBpp32::FromValue(h | 0xFF000000u));
        }
      if (c.boxSelected) {
        Paint(d.engine.CurrentSelect()->mask, box, TBpp8{255});
        d.engine.CurrentSelect()->type = CDizovSelect::TYPE_RECT;
      }
      const NRECT area = c.boxSelected ? box : NRECT(0, 0, kW, kH);
      const auto bytes = [&](const NRECT& r) {
        return kind == LAYER_8BPP ? MagickBytes(l->img8, r) : MagickBytes(l->img32, r);
      };
      const std::string before = bytes(area);
      if (c.command == 0) command::EventLayerMirror(&d.ev);
      if (c.command == 1) command::EventLayerUpsideDown(&d.ev);
      if (c.command == 2) command::EventLayerRotateDeg(&d.ev, c.degrees, false, nullptr);
      NRECT after = area;
      if (c.command == 2) after = kind == LAYER_8BPP ? l->img8.ColoredRectDetail() : l->img32.ColoredRectDetail();
      else after.Move(-l->OfsX(), -l->OfsY());
      const std::string expected = MagickApply(before, area.width, area.height, kind == LAYER_8BPP ? "gray" : "bgra", c.op);
      EXPECT_EQ(MagickDiffer(expected, bytes(after)), 0u) << after.width << " x " << after.height;
    }
  }
}

TEST(LayerFlip, CapabilityFollowsKindSelectionAndLayerCount) {
  struct CanCase {
    const char* name;
    TLayerType kind;
    bool selection;
    bool twoSelected;
    bool can;
  };
  const CanCase cases[] = {
      {"1 bit", LAYER_1BPP, false, false, true},    {"16 bit", LAYER_16BPP, true, false, true},
      {"64 bit", LAYER_64BPP, false, false, true},  {"vector", LAYER_VECTOR, true, false, true},
      {"folder", LAYER_FOLDER, false, false, true}, {"folder, selection", LAYER_FOLDER, true, false, false},
      {"text", LAYER_TEXT, false, false, false},    {"pen", LAYER_PEN, false, false, false},
      {"adjustment", LAYER_ADJUST, false, false, false},
      {"two layers", LAYER_32BPP, false, true, false},
  };
  for (const CanCase& c : cases) {
    SCOPED_TRACE(c.name);
    CommandDoc d(40, 30, {{LAYER_8BPP}, {c.kind}});
    if (c.selection) d.engine.CurrentSelect()->mask.PixelSet(3, 3, TBpp8{255});
    if (c.twoSelected) d.engine.SetActiveSelected({1, 0});
    EXPECT_EQ(command::CanEventLayerFlip(&d.ev), c.can);
  }
  // A selected folder is one layer, however many it holds.
  CommandDoc folder(40, 30, {{LAYER_8BPP, 2}, {LAYER_32BPP, 2}, {LAYER_FOLDER}});
  EXPECT_TRUE(command::CanEventLayerFlip(&folder.ev));
}

// Exact quarter and half turns never blend: anti-alias on and off give the same pixels.
TEST(LayerFlip, RotationByExactQuartersIgnoresAntiAlias) {
  for (const double degrees : {90.0, -90.0, 180.0, -180.0}) {
    SCOPED_TRACE(degrees);
    CommandDoc a(60, 40, {{LAYER_32BPP}});
    CommandDoc b(60, 40, {{LAYER_32BPP}});
    FlipNoise(a.Active()->img32, 5);
    FlipNoise(b.Active()->img32, 5);
    EXPECT_EQ(ExpectOneStep(a, "Rotate Layer", UNDO_LAYER,
                            [&] { return command::EventLayerRotateDeg(&a.ev, degrees, true, nullptr); }),
              0x920);
    command::EventLayerRotateDeg(&b.ev, degrees, false, nullptr);
    EXPECT_EQ(undo_snapshot::Take(a.engine), undo_snapshot::Take(b.engine));
  }
  // A 30-degree turn blends only with anti-alias.
  CommandDoc a(60, 40, {{LAYER_32BPP}});
  CommandDoc b(60, 40, {{LAYER_32BPP}});
  FlipNoise(a.Active()->img32, 5);
  FlipNoise(b.Active()->img32, 5);
  command::EventLayerRotateDeg(&a.ev, 30, true, nullptr);
  command::EventLayerRotateDeg(&b.ev, 30, false, nullptr);
  EXPECT_NE(undo_snapshot::Take(a.engine), undo_snapshot::Take(b.engine));
}

TEST(LayerFlip, RotationOfAVectorLayerRecordsAndChangesNothing) {
  CommandDoc d(60, 40, {{LAYER_VECTOR}});
  const undo_snapshot::Snap before = undo_snapshot::Take(d.engine);
  EXPECT_EQ(command::EventLayerRotateDeg(&d.ev, 45, true, nullptr), 0x920);
  ASSERT_NE(d.undo.NextUndo(), nullptr);
  EXPECT_EQ(d.undo.NextUndo()->name, "Rotate Layer");
  EXPECT_EQ(undo_snapshot::Take(d.engine), before);
  CommandDoc empty(60, 40, {});
  EXPECT_EQ(command::EventLayerRotateDeg(&empty.ev, 45, true, nullptr), 0);
}

}  // namespace
}  // namespace kelm
