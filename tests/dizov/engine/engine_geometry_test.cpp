// Canvas geometry of a whole document: anchored resizes, trims, rescales and the five turns,
// checked through what a layer shows at each canvas position, which is what the user sees.
#include <cstdint>
#include <utility>

#include "dizov/model/layer_mask.h"
#include "dizov/model/select.h"
#include "engine_fixture.h"
#include "kelm/image/mip_level.h"

namespace kelm::engine_test {
namespace {

// What a layer's 8-bit image shows at canvas (x, y) (0 outside the image).
uint8_t Shown8(const CDizovLayer* l, int x, int y) {
  // Subtracting the offset turns a canvas position into an image position. Comparing on the canvas
  // lets a turn choose a new image size and offset as long as the picture is the same.
  return l->img8.PixelGet(x - l->OfsX(), y - l->OfsY()).v;
}
uint32_t Shown32(const CDizovLayer* l, int x, int y) {
  return l->img32.PixelGet(x - l->OfsX(), y - l->OfsY()).Value();
}
uint16_t ShownMask(const CDizovLayer* l, int x, int y) {
  // The mask has an offset of its own, separate from the layer's. The layer must have a mask, as
  // the pointer is used unchecked.
  const CDizovLayerMask* m = l->Mask();
  return m->image.PixelGet(x - m->OfsX(), y - m->OfsY()).v;
}

// A value per position that is never 0.
uint8_t Pat8(int x, int y) { return uint8_t(1 + (x * 7 + y * 13) % 250); }

// Canvas (x, y) of a W x H canvas after the turn.
std::pair<int, int> Turned(TRotateType k, int w, int h, int x, int y) {
  // w and h are the canvas size before the turn. On 30 x 20 the corner (0, 0) goes to (19, 0) with
  // a right turn and to (0, 29) with a left one.
  switch (k) {
    case ROTATE_RIGHT: return {h - 1 - y, x};
    case ROTATE_LEFT: return {y, w - 1 - x};
    case ROTATE_MIRROR: return {w - 1 - x, y};
    case ROTATE_UPSIDE_DOWN: return {x, h - 1 - y};
    case ROTATE_180: return {w - 1 - x, h - 1 - y};
  }
  return {x, y};
}

TEST(EngineGeometry, AnchorOffsetsFollowTheTable) {
  Doc d(101, 51);
  // Halves truncate each on their own: 101/2 - 40/2 = 30, 51/2 - 20/2 = 15.
  const std::pair<int, int> want[9] = {{0, 0},  {30, 0},  {61, 0},  {0, 15}, {30, 15},
                                       {61, 15}, {0, 31}, {30, 31}, {61, 31}};
  for (int a = 0; a < 9; ++a) {
    // -7 is a marker: an anchor outside 0..8 must leave both outputs untouched, which the second
    // loop checks.
    int x = -7, y = -7;
    d.engine.TrimOffset(40, 20, a, &x, &y);
    EXPECT_EQ(std::make_pair(x, y), want[a]) << "anchor " << a;
  }
  for (int a : {-1, 9, 100}) {
    int x = -7, y = -7;
    d.engine.TrimOffset(40, 20, a, &x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(-7, -7)) << "anchor " << a;
  }
  Doc g(100, 100);
  int x = 0, y = 0;
  // A target larger than the canvas gives a negative offset: 100/2 - 201/2 = 50 - 100 = -50.
  g.engine.TrimOffset(201, 201, 4, &x, &y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(-50, -50));
}

// A 100 x 100 document with one 8-bit layer holding pixels at (20, 20) and (60, 60), a
// vertical guide at 10, a horizontal one at 20, a saved ruler and the shared ruler centred at
// (10, 10).
struct Canvas : Doc {
  Canvas() : Doc(100, 100) {
    Build({{LAYER_8BPP}});
    L(0)->img8.PixelSet(20, 20, TBpp8{200});
    L(0)->img8.PixelSet(60, 60, TBpp8{100});
    engine.guides.resize(2);
    // Direction 0 is the vertical guide, whose position is an x; direction 1 is the horizontal
    // one, whose position is a y.
    engine.guides[0].dir = 0, engine.guides[0].pos = 10;
    engine.guides[1].dir = 1, engine.guides[1].pos = 20;
    engine.snaps.resize(1);
    engine.snaps[0].type = CSnapData::TYPE_RADIAL;
    engine.snaps[0].centerX = 10, engine.snaps[0].centerY = 10;
    // This ruler lives in the settings bundle and not in the document, yet canvas changes have to
    // move it as well.
    param.align.centerX = 10, param.align.centerY = 10;
  }
};

// A point moves by minus the anchor offset. Growing to 201 around the centre has offset -50, so 60
// lands at 110; shrinking to 50 at the bottom right has offset 50, so 60 lands at 10 and the pixel
// at 20 goes to -30.
TEST(EngineGeometry, ResizeAnchorsCropsAndMovesGuides) {
  struct Row {
    int w, h, anchor;
    bool crop;
    int canvasX, canvasY;  // where canvas (60, 60) lands
    bool keeps2020;        // the pixel at (20, 20) survives (shown at (20 - ox, 20 - oy))
  };
  const Row rows[] = {
      {201, 201, 4, true, 110, 110, true},  // grows by 50 on each side
      {100, 100, 4, true, 60, 60, true},    // the same size leaves everything in place
      {50, 50, 8, true, 10, 10, false},     // the corner at (50, 50)
      {50, 50, 8, false, 10, 10, true},     // kept outside the canvas without crop
      {70, 70, 9, true, 60, 60, true},      // outside 0..8 acts as the top left anchor
      {70, 70, -3, true, 60, 60, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.w << "x" << r.h << " anchor " << r.anchor);
    Canvas c;
    int ox = 0, oy = 0;
    // TrimOffset ignores an anchor outside 0..8 while Resize treats it as 0, so the expected
    // offset is computed with 0 here.
    c.engine.TrimOffset(r.w, r.h, r.anchor < 0 || r.anchor > 8 ? 0 : r.anchor, &ox, &oy);
    EXPECT_TRUE(c.engine.Resize(r.w, r.h, r.anchor, r.crop, nullptr));
    EXPECT_EQ(c.engine.Width(), r.w);
    EXPECT_EQ(c.engine.Height(), r.h);
    EXPECT_EQ(Shown8(c.L(0), r.canvasX, r.canvasY), 100);
    // For the bottom right rows this looks at (-30, -30), outside the canvas: cropping drops the
    // pixel, and without cropping the layer still holds it there.
    EXPECT_EQ(Shown8(c.L(0), 20 - ox, 20 - oy), r.keeps2020 ? 200 : 0);
    EXPECT_DOUBLE_EQ(c.engine.guides[0].pos, 10 - ox);
    EXPECT_DOUBLE_EQ(c.engine.guides[1].pos, 20 - oy);
    EXPECT_EQ(c.engine.snaps[0].centerX, 10 - ox);
    EXPECT_EQ(c.param.align.centerY, 10 - oy);
    EXPECT_EQ(c.engine.CurrentSelect()->mask.Width(), r.w);
    EXPECT_FALSE(c.engine.Working());
  }
}

// Zero and negative sizes become 1 in both directions. The layers must get the clamped size too,
// or they would disagree with the canvas.
TEST(EngineGeometry, SizesOutsideTheRangeAreClampedForCanvasAndLayers) {
  Canvas c;
  EXPECT_TRUE(c.engine.Resize(0, -5, 0, true, nullptr));
  EXPECT_EQ(c.engine.Width(), 1);
  EXPECT_EQ(c.engine.Height(), 1);
  EXPECT_EQ(c.L(0)->Width(), 1);
  EXPECT_EQ(c.L(0)->Height(), 1);
  EXPECT_TRUE(c.engine.Resample(-3, 0, RESAMPLE_AREA, nullptr));
  EXPECT_EQ(c.engine.Width(), 1);
  EXPECT_EQ(c.L(0)->Width(), 1);
}

TEST(EngineGeometry, TrimLargerThanTheCanvasExtendsIt) {
  Canvas c;
  // Left, top, width and height. The negative corner adds 10 columns on the left and 5 rows on
  // top, so (60, 60) moves to (70, 65) and the guides from 10 and 20 to 20 and 25.
  const NRECT r(-10, -5, 320, 210);
  EXPECT_TRUE(c.engine.Trim(&r, true, nullptr));
  EXPECT_EQ(c.engine.Width(), 320);
  EXPECT_EQ(c.engine.Height(), 210);
  EXPECT_EQ(Shown8(c.L(0), 70, 65), 100);
  EXPECT_EQ(Shown8(c.L(0), 30, 25), 200);
  EXPECT_DOUBLE_EQ(c.engine.guides[0].pos, 20);
  EXPECT_DOUBLE_EQ(c.engine.guides[1].pos, 25);
  // The cached composite has to follow the canvas size.
  EXPECT_EQ(c.engine.pixelCache.Width(), 320);
}

TEST(EngineGeometry, ResampleScalesLayersMasksGuidesAndRulers) {
  Canvas c;
  c.Build({{LAYER_8BPP}, {LAYER_32BPP}});
  // The 100 x 100 layer fits in one 128-pixel cell, so this fills it completely.
  c.L(0)->img8.SetTileColor(0, 0, TBpp8{255});
  // A second selection checks that stored selections are rescaled along with the current one.
  c.engine.selects.add(-1);
  c.engine.selects.items[1]->Resize(100, 100);
  // Build leaves the top layer active, so choosing the lower one shows that the rescale keeps the
  // choice.
  c.engine.SetActive(0);
  EXPECT_TRUE(c.engine.Resample(200, 50, RESAMPLE_AREA, nullptr));
  EXPECT_EQ(c.engine.Width(), 200);
  EXPECT_EQ(c.engine.Height(), 50);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(c.L(i)->Width(), 200);
    EXPECT_EQ(c.L(i)->Height(), 50);
  }
  EXPECT_EQ(Shown8(c.L(0), 150, 40), 255);
  // The far corner must still have full density, with no fading towards the edge of the resampled
  // image.
  EXPECT_EQ(Shown8(c.L(0), 199, 49), 255);
  for (int j = 0; j < 2; ++j) EXPECT_EQ(c.engine.selects.items[j]->mask.Width(), 200);
  // The canvas doubles in width and halves in height, so the vertical guide goes from 10 to 20,
  // the horizontal one from 20 to 10 and the ruler centre from (10, 10) to (20, 5).
  EXPECT_DOUBLE_EQ(c.engine.guides[0].pos, 20);
  EXPECT_DOUBLE_EQ(c.engine.guides[1].pos, 10);
  EXPECT_EQ(c.engine.snaps[0].centerX, 20);
  EXPECT_EQ(c.engine.snaps[0].centerY, 5);
  EXPECT_EQ(c.param.align.centerX, 20);
  EXPECT_EQ(c.engine.ActiveIndex(), 0) << "the active layer survives";
  EXPECT_FALSE(c.engine.Working());
}

// A 30 x 20 canvas with an 8-bit layer whose 40 x 25 image lies at (-6, -3), a mask of its own
// size at (-2, -1), a 32-bit layer in a folder, and a patterned selection mask.
struct Turnable : Doc {
  Turnable() : Doc(30, 20) {
    // The 32-bit layer names stack index 2 as its parent, which is the folder directly above it.
    Build({{LAYER_8BPP}, {LAYER_32BPP, 2}, {LAYER_FOLDER}});
    CDizovLayer* l = L(0);
    l->img8.Resize(40, 25);
    // The image now covers canvas x from -6 to 33 and y from -3 to 21, so it sticks out on all
    // four sides and a turn has pixels to lose there.
    l->SetOffset(-6, -3);
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 40; ++x) l->img8.PixelSet(x, y, TBpp8{Pat8(x, y)});
    CDizovLayerMask* m = l->CreateMask(40, 25);
    m->SetOffset(-2, -1);
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 40; ++x) m->image.PixelSet(x, y, TBpp16{uint16_t(Pat8(y, x) * 200)});
    // The swapped arguments give the mask a different pattern from the image, so mixing the two up
    // would fail. The largest value, 250 * 200 = 50000, fits in 16 bits.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) {
        // Green holds x and blue holds y, so each pixel has a unique value that tells where it
        // came from.
        L(1)->img32.PixelSet(x, y, TBpp32::FromValue(0xFF000000u | uint32_t(x * 256 + y)));
        engine.CurrentSelect()->mask.PixelSet(x, y, TBpp8{Pat8(x + 1, y)});
      }
    engine.SetActive(1);
    // Has to follow SetActive, which leaves the active layer alone selected; the flags are then
    // {1, 1, 0}.
    engine.AddSelected({0});
  }
};

TEST(EngineGeometry, EveryTurnMovesEveryCanvasPixelWhereItBelongs) {
  for (TRotateType k : {ROTATE_RIGHT, ROTATE_LEFT, ROTATE_MIRROR, ROTATE_UPSIDE_DOWN, ROTATE_180}) {
    SCOPED_TRACE(::testing::Message() << "kind " << int(k));
    // Two identical documents: one is turned and the other stays as the reference.
    Turnable before, t;
    const unsigned long long count = t.L(0)->MaxTileEditCount();
    // Building the stack may leave edited marks, so they are cleared to make the folder's mark
    // below come from the turn.
    t.engine.ClearLayerEdited();
    EXPECT_TRUE(t.engine.Rotate(k, nullptr));
    const bool quarter = k == ROTATE_RIGHT || k == ROTATE_LEFT;
    EXPECT_EQ(t.engine.Width(), quarter ? 20 : 30);
    EXPECT_EQ(t.engine.Height(), quarter ? 30 : 20);
    // Every pixel of the image and the mask, inside the canvas or not.
    const CDizovLayer* b = before.L(0);
    // These bounds are the extent of the 8-bit image on the canvas, overhang included.
    for (int y = -3; y < 22; ++y) {
      for (int x = -6; x < 34; ++x) {
        // The mapping takes the size before the turn, 30 x 20, even where the new canvas is 20 x
        // 30.
        const auto [tx, ty] = Turned(k, 30, 20, x, y);
        ASSERT_EQ(Shown8(t.L(0), tx, ty), Shown8(b, x, y)) << x << "," << y;
        ASSERT_EQ(ShownMask(t.L(0), tx, ty), ShownMask(b, x, y)) << x << "," << y;
      }
    }
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 30; ++x) {
        const auto [tx, ty] = Turned(k, 30, 20, x, y);
        ASSERT_EQ(Shown32(t.L(1), tx, ty), Shown32(before.L(1), x, y));
        ASSERT_EQ(t.engine.CurrentSelect()->mask.PixelGet(tx, ty).v,
                  before.engine.CurrentSelect()->mask.PixelGet(x, y).v);
      }
    }
    EXPECT_EQ(t.L(0)->MaxTileEditCount(), count + 1) << "every tile counts as changed";
    EXPECT_TRUE(t.L(2)->IsEdited()) << "the folder above a turned layer";
    EXPECT_EQ(t.engine.ActiveIndex(), 1);
    EXPECT_EQ(t.Flags(), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(t.engine.pixelCache.Width(), t.engine.Width());
    EXPECT_FALSE(t.engine.Working());
    // The turn must also leave the cached parent indices matching the parent IDs, which the second
    // argument asks to check.
    ExpectSound(t.engine, true);
  }
}

// Opposite turns give every image and mask back its size and offset, not only its pixels:
// undo steps recorded before a turn restore tiles against that layout.
TEST(EngineGeometry, OppositeTurnsRestoreTheLayout) {
  // A quarter turn is undone by the opposite one; flips and the half turn undo themselves.
  const std::pair<TRotateType, TRotateType> pairs[] = {{ROTATE_RIGHT, ROTATE_LEFT},
                                                       {ROTATE_LEFT, ROTATE_RIGHT},
                                                       {ROTATE_MIRROR, ROTATE_MIRROR},
                                                       {ROTATE_UPSIDE_DOWN, ROTATE_UPSIDE_DOWN},
                                                       {ROTATE_180, ROTATE_180}};
  for (const auto& [there, back] : pairs) {
    SCOPED_TRACE(::testing::Message() << int(there) << " then " << int(back));
    Doc d(300, 200);
    d.Build({{LAYER_1BPP}, {LAYER_8BPP}, {LAYER_32BPP}, {LAYER_64BPP}});
    // A painted pixel, moved: the image grows to a layout of its own (428 x 200 at (-128, 0)).
    d.L(0)->img1.PixelSet(10, 10, TBpp1{1});
    d.L(1)->img8.PixelSet(10, 10, TBpp8{9});
    d.L(2)->img32.PixelSet(10, 10, TBpp32::FromValue(0xFF000000u));
    d.L(3)->img64.PixelSet(10, 10, TBpp64::FromValue(0xFFFF000000000000ull));
    for (int i = 0; i < 4; ++i) d.L(i)->Move(-40, 3);
    // Confirms that the move really produced an image wider than the canvas, 300 + 128; with an
    // image the size of the canvas the round trip would prove little.
    ASSERT_EQ(d.L(2)->Width(), 428);
    d.L(2)->CreateMask(300, 200)->SetOffset(0, 0);
    // Gives the mask the same oversized layout as the image, since its size and offset must come
    // back as well.
    d.L(2)->Mask()->image.Resize(428, 200);
    d.L(2)->Mask()->SetOffset(-128, 0);
    std::vector<std::vector<int>> before;
    for (int i = 0; i < 4; ++i)
      before.push_back({d.L(i)->Width(), d.L(i)->Height(), d.L(i)->OfsX(), d.L(i)->OfsY()});
    d.engine.Rotate(there, nullptr);
    d.engine.Rotate(back, nullptr);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ((std::vector<int>{d.L(i)->Width(), d.L(i)->Height(), d.L(i)->OfsX(),
                                  d.L(i)->OfsY()}),
                before[i])
          << "layer " << i;
    }
    const CDizovLayerMask* m = d.L(2)->Mask();
    EXPECT_EQ((std::vector<int>{m->Width(), m->Height(), m->OfsX(), m->OfsY()}),
              (std::vector<int>{428, 200, -128, 0}));
  }
}

TEST(EngineGeometry, QuarterTurnWorkedValues) {
  Doc d(300, 200);
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}});
  d.L(1)->img32.Resize(320, 200);
  d.L(1)->SetOffset(-10, 0);
  // Image (10, 0) at offset -10 is canvas (0, 0). A right turn on a height of 200 takes it to
  // (199, 0), and the left turn below brings it back.
  d.L(1)->img32.PixelSet(10, 0, TBpp32::FromValue(0xFF112233u));
  d.engine.guides.resize(1);
  d.engine.guides[0].pos = 33;
  EXPECT_TRUE(d.engine.RotateRight(nullptr));
  EXPECT_EQ(d.engine.Width(), 200);
  EXPECT_EQ(d.engine.Height(), 300);
  EXPECT_EQ(d.L(0)->OfsX(), 0);
  EXPECT_EQ(d.L(0)->OfsY(), 0);
  EXPECT_EQ(Shown32(d.L(1), 199, 0), 0xFF112233u);
  // Level 1 of 200 x 300 is 100 x 150; level 2 50 x 75 rounds to 76; level 3 26 x 38.
  CDizovSelect* s = d.engine.CurrentSelect();
  EXPECT_EQ(s->mask.Width(), 200);
  const std::pair<int, int> levels[] = {{100, 150}, {50, 76}, {26, 38}};
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(s->mipmap.Level(k)->Width(), levels[k - 1].first) << k;
    EXPECT_EQ(s->mipmap.Level(k)->Height(), levels[k - 1].second) << k;
  }
  EXPECT_TRUE(d.engine.RotateLeft(nullptr));
  EXPECT_EQ(d.engine.Width(), 300);
  EXPECT_EQ(Shown32(d.L(1), 0, 0), 0xFF112233u);
  EXPECT_DOUBLE_EQ(d.engine.guides[0].pos, 33) << "turns leave guides alone";
}

// A progress callback that answers false whenever it is asked.
bool Cancel(CCallbackInfo) { return false; }

// A turn stopped halfway would leave some layers turned and others not, so the callback's answer
// must have no effect and both documents must match.
TEST(EngineGeometry, CancellingProgressNeverStopsATurn) {
  Turnable plain, cancelled;
  plain.engine.Rotate(ROTATE_RIGHT, nullptr);
  cancelled.engine.Rotate(ROTATE_RIGHT, &Cancel);
  EXPECT_EQ(cancelled.engine.Width(), plain.engine.Width());
  // The range reaches past the turned 20 x 30 canvas on each side, which covers the overhanging
  // parts of image and mask.
  for (int y = -10; y < 45; ++y)
    for (int x = -10; x < 35; ++x) {
      ASSERT_EQ(Shown8(cancelled.L(0), x, y), Shown8(plain.L(0), x, y));
      ASSERT_EQ(ShownMask(cancelled.L(0), x, y), ShownMask(plain.L(0), x, y));
    }
  const NRECT r(3, 4, 20, 10);
  cancelled.engine.Trim(&r, true, &Cancel);
  EXPECT_EQ(cancelled.engine.Width(), 20);
}

// The image covers canvas x from -20 to 99. Mirrored on a width of 100 that becomes 0 to 119, so
// the offset must be 0, and the last image column, at canvas 99, moves to 0.
TEST(EngineGeometry, MirrorOfAWiderLayerEndsAtTheOrigin) {
  Doc d(100, 50);
  d.Build({{LAYER_32BPP}});
  d.L(0)->img32.Resize(120, 50);
  d.L(0)->SetOffset(-20, 0);
  d.L(0)->img32.PixelSet(119, 3, TBpp32::FromValue(0xFFFFFFFFu));
  EXPECT_TRUE(d.engine.RotateMirror(nullptr));
  EXPECT_EQ(d.L(0)->OfsX(), 0);
  EXPECT_EQ(d.L(0)->OfsY(), 0);
  EXPECT_EQ(Shown32(d.L(0), 0, 3), 0xFFFFFFFFu);
}

// A quarter turn exchanges widths with heights, 10 with 20 and 5 with 15, together with their
// units: the pixel unit set on the outer width ends up on the outer height. A spread keeps both
// values and units.
TEST(EngineGeometry, ComicGuideSwapsUnlessASpread) {
  for (bool spread : {false, true}) {
    Doc d(300, 200);
    CDizovComicGuide& g = d.engine.comicGuide;
    g.visible = true;
    g.spread = spread;
    g.outerWidth = 10, g.outerHeight = 20, g.innerWidth = 5, g.innerHeight = 15;
    g.outerWidthUnit = CDizovComicGuide::UNIT_PX;
    d.engine.Rotate(ROTATE_LEFT, nullptr);
    EXPECT_DOUBLE_EQ(g.outerWidth, spread ? 10 : 20);
    EXPECT_DOUBLE_EQ(g.innerHeight, spread ? 15 : 5);
    EXPECT_EQ(g.outerHeightUnit, spread ? CDizovComicGuide::UNIT_CM : CDizovComicGuide::UNIT_PX);
    // A mirror does not exchange width and height of the canvas, so the values left by the quarter
    // turn stay.
    d.engine.Rotate(ROTATE_MIRROR, nullptr);
    EXPECT_DOUBLE_EQ(g.outerWidth, spread ? 10 : 20) << "flips keep the guide";
  }
}

TEST(EngineGeometry, EveryKindOfLayerSurvivesATurnAndBack) {
  Doc d(60, 40);
  d.Build({{LAYER_1BPP}, {LAYER_16BPP}, {LAYER_64BPP}, {LAYER_PEN}, {LAYER_VECTOR},
           {LAYER_TEXT}, {LAYER_FOLDER}});
  d.L(0)->img1.PixelSet(5, 6, TBpp1{1});
  d.L(1)->img16.PixelSet(7, 8, TBpp16{0x1234});
  d.L(2)->img64.PixelSet(9, 1, TBpp64::FromValue(0xFFFF000100020003ull));
  // A folder has no pixels to compare, so its mask stands in for it here.
  d.L(6)->CreateMask(60, 40)->image.PixelSet(3, 4, TBpp16{0x8000});
  // The turns add up to a full circle, 90 + 180 - 90 + 180 = 360 degrees, passing through both
  // canvas orientations.
  for (TRotateType k : {ROTATE_RIGHT, ROTATE_180, ROTATE_LEFT, ROTATE_180}) {
    d.engine.Rotate(k, nullptr);
  }
  EXPECT_EQ(d.engine.Width(), 60);
  // The offset is subtracted because an image may come back with a layout different from the one
  // it began with.
  EXPECT_EQ(d.L(0)->img1.PixelGet(5 - d.L(0)->OfsX(), 6 - d.L(0)->OfsY()).v, 1);
  EXPECT_EQ(d.L(1)->img16.PixelGet(7 - d.L(1)->OfsX(), 8 - d.L(1)->OfsY()).v, 0x1234);
  EXPECT_EQ(d.L(2)->img64.PixelGet(9 - d.L(2)->OfsX(), 1 - d.L(2)->OfsY()).Value(),
            0xFFFF000100020003ull);
  EXPECT_EQ(ShownMask(d.L(6), 3, 4), 0x8000);
  ExpectSound(d.engine, true);
}

TEST(EngineGeometry, OnLayerResizeSizesThePyramidOfTheLayersDepth) {
  Doc d(64, 64);
  d.Build({{LAYER_32BPP}, {LAYER_8BPP}});
  for (int i = 0; i < 2; ++i) {
    // Both images are resized in both layers, so the layer's kind alone decides which pyramid
    // follows.
    d.L(i)->img32.Resize(50, 30);
    d.L(i)->img8.Resize(50, 30);
    d.engine.OnLayerResize(d.L(i));
  }
  int w = 0, h = 0;
  // The expected size comes from the library's own rule, which keeps its rounding out of this
  // test.
  MipLevelSize(50, 30, 1, &w, &h);
  EXPECT_EQ(d.L(0)->mip32.Level(1)->Width(), w);
  EXPECT_EQ(d.L(0)->mip32.Level(1)->Height(), h);
  // Still 64 / 2, the size from when the document was built, although img8 of this layer was
  // resized too.
  EXPECT_EQ(d.L(0)->mip8.Level(1)->Width(), 32) << "other depths keep their size";
  EXPECT_EQ(d.L(1)->mip8.Level(1)->Width(), w);
  d.engine.ResizeLayerThumb();
}

}  // namespace
}  // namespace kelm::engine_test
