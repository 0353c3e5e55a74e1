/*
 * Checks the undo records themselves: their text forms, the mapping of turns, the size they
 * report, and what each kind stores. In the RecordFixture tests a push fills the undo record from
 * the document or from the arguments, the test then changes the document, and popping the step
 * fills the matching redo record from the document as it is by then. The pop only captures and
 * does not apply the step, so changes made by hand stay in place and later cases build on them.
 * The order of push, change and pop is what lets a test tell the two records apart.
 */
#include "dizov/undo/undo_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <tuple>
#include <random>
#include <string>
#include <vector>

#include "dizov/model/layer.h"
#include "dizov/model/pen_object.h"
#include "dizov/model/vector_object.h"
#include "dizov/model/vector_prop.h"
#include "dizov/undo/engine_packed.h"
#include "dizov/undo/undo.h"
#include "kelm/base/dirty_rect.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/dizov/model/layer_test_util.h"

namespace kelm {
namespace {

using engine_test::Doc;
using layer_test::PaintLayer;
using layer_test::PaintRect;
using UndoDataTile32 = CImageTile<CImage32, 128>;

// Types 0, 5, 50 and -1 give an empty string: 5 lies among the valid kinds but has no name, and 50
// is one past the last.
TEST(UndoData, TypeStrings) {
  const struct {
    int type;
    const char* name;
  } cases[] = {
      {1, "UNDO_ALL"},           {49, "UNDO_PEN_MOVE"},
      {0, ""},                   {5, ""},
      {50, ""},                  {-1, ""},
      {4, "UNDO_ROT"},           {6, "UNDO_GUIDE"},
      {11, "UNDO_RECT_S"},       {12, "UNDO_RECT_LM"},
      {19, "UNDO_LAYER_LIQUIFY_DONE"}, {24, "UNDO_LAYER_INSERT_MANY"},
      {32, "UNDO_LAYER_COMBINE_IN_FOLDER"}, {42, "UNDO_VECTOR_ROTATES"},
      {46, "UNDO_MAT_INSERT"},   {47, "UNDO_PEN_32"},
  };
  CUndoData d;
  for (const auto& c : cases) {
    d.type = TUndoType(c.type);
    EXPECT_EQ(d.TypeString(), c.name) << c.type;
  }
}

// The type decides which fields are printed. UNDO_LAYER is given a rectangle here but shows only
// its index, and UNDO_LAYER_PROP shows nothing but its name. Each list element is followed by a
// comma and a space, the last one too, so {3, 5} gives "[3, 5, ]". A type without a name gives an
// empty text whatever its fields hold.
TEST(UndoData, DebugStrings) {
  const struct {
    TUndoType type;
    NRECT rect;
    int index, index2;
    std::vector<int32_t> indexes;
    const wchar_t* text;
  } cases[] = {
      {UNDO_RECT_64, NRECT(-5, 7, 300, 20), 0, 0, {}, L"UNDO_RECT_64 ,Rect [-5,7,300,20] "},
      {UNDO_RECT_S, NRECT(0, 0, 0, 0), 0, 0, {}, L"UNDO_RECT_S ,Rect [0,0,0,0] "},
      {UNDO_RECT_LM, NRECT(1, 2, 3, 4), 0, 0, {}, L"UNDO_RECT_LM ,Rect [1,2,3,4] "},
      {UNDO_LAYER_LIQUIFY, NRECT(1, 2, 3, 4), 0, 0, {9}, L"UNDO_LAYER_LIQUIFY ,Rect [1,2,3,4] "},
      {UNDO_LAYER, NRECT(1, 2, 3, 4), 12, 0, {}, L"UNDO_LAYER ,Index [12] "},
      {UNDO_LAYER2, NRECT(), 3, -1, {}, L"UNDO_LAYER2 ,Index2 [3,-1] "},
      {UNDO_LAYER_INDEX, NRECT(), 1, 0, {3, 5}, L"UNDO_LAYER_INDEX ,Indexes [3, 5, ] "},
      {UNDO_LAYER_INDEX, NRECT(), 1, 0, {}, L"UNDO_LAYER_INDEX ,Indexes [] "},
      {UNDO_LAYER_INDEX_RECT, NRECT(10, 20, 30, 40), 0, 0, {7},
       L"UNDO_LAYER_INDEX_RECT ,Rect [10,20,30,40]  ,Indexes [7, ] "},
      {UNDO_LAYER_ADD, NRECT(), 4, 3, {}, L"UNDO_LAYER_ADD ,Add 4, Active3 "},
      {UNDO_LAYER_DELETE, NRECT(), 2, 0, {}, L"UNDO_LAYER_DELETE ,Delete 2 "},
      {UNDO_LAYER_PROP, NRECT(1, 1, 1, 1), 5, 5, {1}, L"UNDO_LAYER_PROP"},
      {UNDO_LC, NRECT(1, 1, 1, 1), 1, 0, {}, L""},
      {UNDO_NONE, NRECT(), 0, 0, {}, L""},
  };
  for (const auto& c : cases) {
    CUndoData d;
    d.type = c.type;
    d.rect = c.rect;
    d.index = c.index;
    d.index2 = c.index2;
    d.indexes = c.indexes;
    EXPECT_EQ(d.DebugString(), c.text) << int(c.type);
  }
}

// The two rotation orders differ in their last three values; the mapping goes both ways.
TEST(UndoData, RotationTypeMapping) {
  const struct {
    TUndoRotType undo;
    TRotateType engine;
  } cases[] = {
      {UNDO_ROT_RIGHT, ROTATE_RIGHT},   {UNDO_ROT_LEFT, ROTATE_LEFT},
      {UNDO_ROT_180, ROTATE_180},       {UNDO_ROT_MIRROR, ROTATE_MIRROR},
      {UNDO_ROT_UPSIDE_DOWN, ROTATE_UPSIDE_DOWN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RotateTypeOf(c.undo), c.engine) << int(c.undo);
    EXPECT_EQ(UndoRotTypeOf(c.engine), c.undo) << int(c.engine);
  }
  // These values show why a plain cast will not do: a recorded half turn, 2, would reach the
  // engine as ROTATE_MIRROR.
  EXPECT_EQ(int(UNDO_ROT_180), 2);
  EXPECT_EQ(int(ROTATE_180), 4);
  EXPECT_EQ(int(UNDO_ROT_MIRROR), 3);
  EXPECT_EQ(int(ROTATE_MIRROR), 2);
}

// What a record counts: material tiles at 64 KiB, every pack's buffer (the mask's included),
// packed layers and documents; nothing for lists and copies of objects.
TEST(UndoData, SizeAndClear) {
  Doc doc(300, 200);
  doc.Build({{LAYER_32BPP}});
  std::mt19937 rng(4);
  PaintLayer(*doc.L(0), NRECT(0, 0, 300, 200), rng, false);
  CUndoData d;
  EXPECT_EQ(d.Size(), 0);
  d.type = UNDO_MAT_ADD;
  d.material = std::make_unique<UndoDataTile32>();
  // 500 by 300 pixels make 4 by 3 cells of 128, so the tile allocated at (3, 2) is the last one.
  d.material->Resize(500, 300);
  d.material->TileAlloc(0, 0);
  d.material->TileAlloc(3, 2);
  d.material->SetTileColor(1, 1, TBpp32::FromValue(0xFF112233u));  // flat: not counted
  // A tile takes 128 * 128 pixels of 4 bytes, which is 65536. Two are allocated, and the cell that
  // is only a flat colour adds nothing.
  EXPECT_EQ(d.Size(), 2 * 65536);
  // A record holding only a mask pack counts the pack.
  CUndoData m;
  m.type = UNDO_RECT_LM;
  m.pack16 = std::make_unique<CDizovLayerPacked::Pack16>();
  CImageTile<CImage16, 128> mask;
  mask.Resize(300, 200);
  PaintRect(mask, NRECT(0, 0, 300, 200), rng, false);
  m.pack16->Encode(mask, nullptr, true);
  // Without this check the equality below would also hold for an empty pack, as 0 equals 0.
  EXPECT_GT(m.pack16->Size(), 0);
  EXPECT_EQ(m.Size(), m.pack16->Size());
  // Packs, layers and documents add up.
  CUndoData a;
  a.pack32 = std::make_unique<CDizovLayerPacked::Pack32>();
  a.pack32->Encode(doc.L(0)->img32, nullptr, true);
  a.layer = std::make_unique<CDizovLayerPacked>();
  a.layer->Encode(*doc.L(0), &doc.engine);
  a.layer2 = std::make_unique<CDizovLayerPacked>();
  a.layer2->Encode(*doc.L(0), &doc.engine);
  a.document = std::make_unique<CDizovEnginePacked>();
  a.document->EncodeIndexed(doc.engine, {0}, false);
  // Properties and guides are filled in to show that they leave the total unchanged.
  a.props.resize(3);
  a.guides.resize(4);
  EXPECT_EQ(a.Size(), a.pack32->Size() + a.layer->Size() + a.layer2->Size() + a.document->Size());
  a.type = UNDO_LAYER;
  a.name = "x";
  a.indexes = {1, 2};
  a.ids = {3};
  // Clear resets the type and frees what the record owns, so a cleared record reports a size of 0.
  a.Clear();
  EXPECT_EQ(a.type, UNDO_NONE);
  EXPECT_TRUE(a.name.empty());
  EXPECT_EQ(a.pack32, nullptr);
  EXPECT_EQ(a.layer, nullptr);
  EXPECT_EQ(a.document, nullptr);
  EXPECT_TRUE(a.props.empty());
  EXPECT_TRUE(a.indexes.empty());
  EXPECT_TRUE(a.ids.empty());
  EXPECT_EQ(a.Size(), 0);
  CUndoData fresh;
  // Init allocates nothing: a new record still has no material and no size.
  fresh.Init();
  EXPECT_EQ(fresh.material, nullptr);
  EXPECT_EQ(fresh.Size(), 0);
}

// ---- What each kind records, and what undoing it captures for redo ----

struct RecordFixture : ::testing::Test {
  // The fixed seed gives the same noise in each run, so a failure can be repeated.
  RecordFixture() : doc(300, 200), ring(&doc.engine), rng(99) {}
  // Pops the step, returning its undo and (now filled) redo records.
  std::pair<CUndoData*, CUndoData*> Undo() {
    // The pop has to come first, because it fills the redo record that NextRedo then returns. Both
    // pointers refer to records owned by the ring, and the tests read them before the next push.
    CUndoData* u = ring.PopUndo(doc.engine);
    return {u, ring.NextRedo()};
  }
  Doc doc;
  CDizovUndo ring;
  std::mt19937 rng;
};

TEST_F(RecordFixture, DocumentSettingKinds) {
  doc.Build({{LAYER_32BPP}});
  ring.PushUndoDpi(300, 600, "dpi");
  auto [u, r] = Undo();
  EXPECT_EQ(u->index, 300);
  EXPECT_EQ(u->index2, 600);
  // The undo record has the old resolution in index and the new one in index2; the redo record has
  // the new one in both.
  EXPECT_EQ(r->index, 600) << "redo sets the new resolution";
  EXPECT_EQ(r->index2, 600);
  EXPECT_EQ(r->name, "dpi");

  doc.engine.checkerBG = false;
  doc.engine.bgColor = TBpp32{30, 20, 10, 255};  // b, g, r, a
  ring.PushUndoBG(doc.engine, "BG Color");
  doc.engine.checkerBG = true;
  doc.engine.bgColor = TBpp32{3, 2, 1, 255};
  std::tie(u, r) = Undo();
  // The record keeps the checkerboard flag, then red, green and blue. The colour is stored as b,
  // g, r, a, so {30, 20, 10, 255} comes out as 10, 20, 30, and alpha is left out.
  EXPECT_EQ(std::vector<int>({u->index, u->index2, u->index3, u->index4}),
            std::vector<int>({0, 10, 20, 30}));
  EXPECT_EQ(std::vector<int>({r->index, r->index2, r->index3, r->index4}),
            std::vector<int>({1, 1, 2, 3}));

  ring.PushUndoRotate(UNDO_ROT_UPSIDE_DOWN, "Rotate (Upside Down)");
  std::tie(u, r) = Undo();
  EXPECT_EQ(u->rotType, UNDO_ROT_UPSIDE_DOWN);
  // The redo record names the same turn, not its inverse. The inverse is worked out only when the
  // step is applied.
  EXPECT_EQ(r->rotType, UNDO_ROT_UPSIDE_DOWN);
  EXPECT_EQ(r->name, "Rotate (Upside Down)");

  doc.engine.SetLC(LAYER_CHANNEL_16);
  ring.PushUndoLC(doc.engine, "Canvas LC");
  doc.engine.SetLC(LAYER_CHANNEL_8);
  std::tie(u, r) = Undo();
  EXPECT_EQ(u->type, UNDO_LC);
  EXPECT_EQ(u->TypeString(), "");
  // Index 1 stands for 16-bit channels and 0 for 8-bit. Undo has the setting at the push, redo the
  // one at the pop.
  EXPECT_EQ(u->index, 1);
  EXPECT_EQ(r->index, 0);

  doc.engine.guides.resize(2);
  doc.engine.guides[1].pos = 42.5;
  ring.PushUndoGuide(doc.engine, "guide");
  doc.engine.guides.resize(3);
  std::tie(u, r) = Undo();
  // The record holds its own copy of the guides, so it still has two after the document has grown
  // to three.
  ASSERT_EQ(u->guides.size(), 2u);
  EXPECT_EQ(u->guides[1].pos, 42.5);
  EXPECT_EQ(r->guides.size(), 3u);
}

// Kinds 7..10, 12, 47 and 48 by rectangle and by dirty cells: the undo pack holds the image
// before, the redo pack the image at the time of the undo, over the same tiles.
TEST_F(RecordFixture, RectangleKinds) {
  doc.Build({{LAYER_32BPP}, {LAYER_64BPP}, {LAYER_8BPP}, {LAYER_1BPP}, {LAYER_PEN}});
  ASSERT_NE(doc.L(0)->CreateMask(300, 200, CDizovLayerProp::OP_MASK), nullptr);
  // Only the second stroke is selected, which later shows which of the two the redo record has
  // kept.
  doc.L(4)->Pen().objects.resize(2);
  doc.L(4)->Pen().objects[1].selected = true;
  for (int i = 0; i < 5; ++i) PaintLayer(*doc.L(i), NRECT(0, 0, 300, 200), rng, false);
  PaintRect(doc.L(0)->Mask()->image, NRECT(0, 0, 300, 200), rng, false);

  // The pack restores, into a copy of `now`, exactly the cells that r touches from `from`.
  auto expectPack = [](const auto& pack, const auto& from, const auto& now, const NRECT& r) {
    using I = std::remove_cvref_t<decltype(from)>;
    ASSERT_NE(pack, nullptr);
    // Decoding writes only the cells held in the pack, so it starts from a copy of the current
    // image. Cells outside the recorded area must then still equal that image.
    I back(&now);
    ASSERT_TRUE(pack->Decode(back));
    for (int y = 0; y < from.Height(); ++y) {
      for (int x = 0; x < from.Width(); ++x) {
        // Right and Bottom are exclusive, hence the - 1: an area ending at 256 must not count cell
        // 2. Here the columns run from 140 / 128 = 1 to 239 / 128 = 1 and the rows from 20 / 128 =
        // 0 to 149 / 128 = 1.
        const bool touched = x / 128 >= r.x / 128 && x / 128 <= (r.Right() - 1) / 128 &&
                             y / 128 >= r.y / 128 && y / 128 <= (r.Bottom() - 1) / 128;
        ASSERT_TRUE(back.PixelGet(x, y) == (touched ? from : now).PixelGet(x, y)) << x << "," << y;
      }
    }
  };
  const NRECT r(140, 20, 100, 130);  // cells (1, 0) and (1, 1)
  CDirtyRect dirty(300, 200, 128);
  dirty.Add(&r);
  // Each kind can be recorded from a plain rectangle or from a grid of dirty cells. Both must pack
  // the same cells, and only the stored rectangle differs.
  for (bool byGrid : {false, true}) {
    SCOPED_TRACE(byGrid);
    // Copies the image, pushes, repaints all of it and pops. The undo pack must then match the
    // first copy and the redo pack the repainted one.
    auto runOne = [&](TUndoType type, auto& image, int index, auto push, auto member) {
      SCOPED_TRACE(int(type));
      using I = std::remove_reference_t<decltype(image)>;
      I before(&image);
      if (byGrid) {
        push(image, static_cast<const CDirtyRect*>(&dirty), index);
      } else {
        push(image, r, index);
      }
      // The change that undo is about to replace.
      PaintRect(image, NRECT(0, 0, image.Width(), image.Height()), rng, false);
      I after(&image);
      auto [u, rd] = Undo();
      ASSERT_NE(u, nullptr);
      EXPECT_EQ(u->type, type);
      EXPECT_EQ(u->index, index);
      if (byGrid) {
        // The two touched cells span columns 128 to 255 and rows 0 to 255. The height of 256 goes
        // past the 200 rows of the image, as cells are not cut at its edge.
        EXPECT_EQ(u->rect, NRECT(128, 0, 128, 256)) << "the whole cells of the grid";
      } else {
        EXPECT_EQ(u->rect, r);
      }
      expectPack(u->*member, before, after, r);
      // Redo covers the recorded rectangle of the image as it is at the undo.
      PaintRect(image, NRECT(0, 0, image.Width(), image.Height()), rng, true);
      // The image was painted once more after the pop, so this passes only if the redo pack was
      // captured during the pop and not read from the image later.
      expectPack(rd->*member, after, image, r);
      EXPECT_EQ(rd->rect, u->rect);
    };
    runOne(UNDO_RECT_32, doc.L(0)->img32, 0,
           [&](auto& im, auto area, int i) { ring.PushUndoRect(im, area, i, "r"); },
           &CUndoData::pack32);
    runOne(UNDO_RECT_64, doc.L(1)->img64, 1,
           [&](auto& im, auto area, int i) { ring.PushUndoRect(im, area, i, "r"); },
           &CUndoData::pack64);
    runOne(UNDO_RECT_8, doc.L(2)->img8, 2,
           [&](auto& im, auto area, int i) { ring.PushUndoRect(im, area, i, "r"); },
           &CUndoData::pack8);
    runOne(UNDO_RECT_1, doc.L(3)->img1, 3,
           [&](auto& im, auto area, int i) { ring.PushUndoRect(im, area, i, "r"); },
           &CUndoData::pack1);
    runOne(UNDO_RECT_LM, doc.L(0)->Mask()->image, 0,
           [&](auto& im, auto area, int i) { ring.PushUndoMaskRect(im, area, i, "m"); },
           &CUndoData::pack16);
    runOne(UNDO_PEN_32, doc.L(4)->img32, 4,
           [&](auto& im, auto area, int i) { ring.PushUndoPenRect(im, area, i, "p"); },
           &CUndoData::pack32);
    // The redo record needs the stroke as well as the tiles, because undoing takes the object off
    // the layer and nothing else would still hold it.
    ASSERT_NE(ring.NextRedo()->pen, nullptr) << "redo keeps the last stroke";
    EXPECT_FALSE(doc.L(4)->Pen().objects[0].selected);
    EXPECT_TRUE(ring.NextRedo()->pen->selected);
    runOne(UNDO_PEN_64, doc.L(1)->img64, 1,
           [&](auto& im, auto area, int i) { ring.PushUndoPenRect(im, area, i, "p"); },
           &CUndoData::pack64);
    // Layer 1 is a plain 64-bit layer, so a pen record on it has pixels but no stroke to keep.
    EXPECT_EQ(ring.NextRedo()->pen, nullptr) << "a layer without strokes";
  }
}

// Kind 11: the redo record tells an empty selection (type 0) from one with pixels (type 3).
TEST_F(RecordFixture, SelectionKind) {
  doc.Build({{LAYER_32BPP}});
  CDizovSelect& s = *doc.engine.CurrentSelect();
  // The undo record keeps the type it is given, although the mask is empty. The redo type is
  // worked out from the mask at the pop and so becomes TYPE_NONE.
  ring.PushUndoSelectRect(s.mask, NRECT(0, 0, 300, 200), 0, CDizovSelect::TYPE_ALL, "sel");
  auto [u, r] = Undo();
  EXPECT_EQ(u->selectType, CDizovSelect::TYPE_ALL);
  EXPECT_EQ(r->selectType, CDizovSelect::TYPE_NONE);
  ASSERT_NE(r->pack8, nullptr);
  PaintRect(s.mask, NRECT(5, 5, 3, 3), rng, true);
  ring.PushUndoSelectRect(s.mask, NRECT(0, 0, 10, 10), 0, CDizovSelect::TYPE_RECT, "sel");
  std::tie(u, r) = Undo();
  // Redo knows only that the mask has pixels, not how they were selected, so a recorded TYPE_RECT
  // comes back as TYPE_SHAPE.
  EXPECT_EQ(r->selectType, CDizovSelect::TYPE_SHAPE);
  // A select-all made of flat cells has pixels too.
  s.mask.Clear();
  // A flat cell has colour but no allocated tile, so looking for tiles alone would take this
  // selection for an empty one.
  s.mask.SetTileColor(0, 0, TBpp8{255});
  ring.PushUndoSelectRect(s.mask, NRECT(0, 0, 10, 10), 0, CDizovSelect::TYPE_RECT, "sel");
  std::tie(u, r) = Undo();
  EXPECT_EQ(r->selectType, CDizovSelect::TYPE_SHAPE);
}

// Which records hold packed layers and documents, before and after the undo.
TEST_F(RecordFixture, PackedLayerAndDocumentKinds) {
  doc.Build({{LAYER_32BPP}, {LAYER_8BPP}, {LAYER_64BPP}});
  for (int i = 0; i < 3; ++i) PaintLayer(*doc.L(i), NRECT(0, 0, 300, 200), rng, false);
  const CDizovSelect& sel = *doc.engine.CurrentSelect();
  // The order of these flags must match the vectors built in has and want, which are compared
  // entry by entry.
  struct Expect {
    bool layer, layer2, document, pack8, pack64;
  };
  const NRECT rect(10, 10, 50, 50);
  // An undo record holds what its step took away, and a redo record what undoing is about to take
  // away. So an added layer is packed for redo only, a deleted one for undo only, and a merge
  // keeps both of its source layers for undo and nothing for redo.
  const struct {
    const char* what;
    std::function<void()> push;
    Expect undo, redo;
  } cases[] = {
      {"all", [&] { ring.PushUndoCore(doc.engine, nullptr, "all"); },
       {0, 0, 1, 0, 0}, {0, 0, 1, 0, 0}},
      {"layer", [&] { ring.PushUndoLayer(*doc.L(1), 1, "l"); }, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}},
      {"layer2", [&] { ring.PushUndoLayer2(*doc.L(1), *doc.L(2), 1, 2, "l2"); },
       {1, 1, 0, 0, 0}, {1, 1, 0, 0, 0}},
      {"layer select", [&] { ring.PushUndoLayerSelect(*doc.L(0), 0, sel, "ls"); },
       {1, 0, 0, 1, 0}, {1, 0, 0, 1, 0}},
      {"index", [&] { ring.PushUndoLayerIndex(doc.engine, {0, 2}, true, "i"); },
       {0, 0, 1, 0, 0}, {0, 0, 1, 0, 0}},
      {"index rect", [&] { ring.PushUndoLayerIndexRect(doc.engine, {2}, rect, true, "ir"); },
       {0, 0, 1, 0, 0}, {0, 0, 1, 0, 0}},
      {"liquify",
       [&] { ring.PushUndoLayerLiquify(doc.engine, {0, 1}, doc.L(2)->img64, rect, "lq"); },
       {0, 0, 0, 0, 1}, {0, 0, 0, 0, 1}},
      {"liquify done",
       [&] { ring.PushUndoLayerLiquifyDone(doc.engine, {0}, doc.L(2)->img64, rect, "Liquify Done"); },
       {0, 0, 1, 0, 1}, {0, 0, 1, 0, 1}},
      {"add", [&] { ring.PushUndoLayerAdd(2, 1, "add"); }, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}},
      {"delete", [&] { ring.PushUndoLayerDelete(*doc.L(1), 1, "del"); },
       {1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {"merge", [&] { ring.PushUndoLayerMerge(*doc.L(2), 2, *doc.L(1), 1, 0, "Merge Down"); },
       {1, 1, 0, 0, 0}, {0, 0, 0, 0, 0}},
  };
  auto has = [](const CUndoData& d) {
    return std::vector<bool>{d.layer != nullptr, d.layer2 != nullptr, d.document != nullptr,
                             d.pack8 != nullptr, d.pack64 != nullptr};
  };
  auto want = [](const Expect& e) {
    return std::vector<bool>{e.layer, e.layer2, e.document, e.pack8, e.pack64};
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one document. That works because a pop changes nothing in it, so the add,
    // delete and merge rows still find the three layers in place.
    c.push();
    auto [u, r] = Undo();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(has(*u), want(c.undo));
    EXPECT_EQ(has(*r), want(c.redo));
    EXPECT_EQ(r->type, u->type);
    EXPECT_EQ(r->name, u->name);
    EXPECT_EQ(r->index, u->index);
    EXPECT_EQ(r->indexes, u->indexes);
    EXPECT_EQ(r->rect, u->rect);
  }
  // The pieces that name layers: the whole-document redo is a full document again, the
  // list's redo keeps its selection flag, the rectangle's redo takes no edit copies.
  ring.PushUndoLayerIndex(doc.engine, {2, 0}, false, "i");
  auto [u, r] = Undo();
  EXPECT_EQ(u->index, 0);
  // The list keeps the order in which it was given; it is not sorted into stack order.
  EXPECT_EQ(u->indexes, (std::vector<int32_t>{2, 0}));
  // The false passed to the push, which leaves the selection out, is carried over to the document
  // packed for redo.
  EXPECT_FALSE(r->document->HasSelectPack());
  EXPECT_EQ(r->document->LayerCount(), 2);
  ring.PushUndoLayerDelete(*doc.L(1), 1, "del");
  std::tie(u, r) = Undo();
  EXPECT_EQ(u->layer->LayerCopy()->Name(), doc.L(1)->Name());
  ring.PushUndoLayerMerge(*doc.L(2), 2, *doc.L(1), 1, 7, "Merge Down");
  std::tie(u, r) = Undo();
  // The merged layer's position comes first, then that of the layer it goes into, then the last
  // argument unchanged.
  EXPECT_EQ(std::vector<int>({u->index, u->index2, u->index3}), std::vector<int>({2, 1, 7}));
  // The packs follow the same order: layer is the 64-bit one from position 2, layer2 the 8-bit one
  // from position 1.
  EXPECT_EQ(u->layer->LayerCopy()->Type(), LAYER_64BPP);
  EXPECT_EQ(u->layer2->LayerCopy()->Type(), LAYER_8BPP);
}

// Kinds that record the stack's structure and properties.
TEST_F(RecordFixture, StructureAndPropertyKinds) {
  // The second value is the position of the parent, so layer 1 starts inside the folder at 0.
  doc.Build({{LAYER_FOLDER}, {LAYER_32BPP, 0}, {LAYER_8BPP}});
  doc.L(2)->SetVisible(false);
  ring.PushUndoLayerInsert(doc.engine, 2, 1, "ins");
  doc.L(1)->SetParentID(-1);
  auto [u, r] = Undo();
  // Here indexes holds the parent ID of each layer in stack order. Layer 1 left the folder after
  // the push, so only the undo record still has the folder's ID.
  EXPECT_EQ(u->indexes, (std::vector<int32_t>{-1, Doc::IdOf(0), -1}));
  EXPECT_EQ(r->indexes, (std::vector<int32_t>{-1, -1, -1}));
  EXPECT_EQ(std::vector<int>({u->index, u->index2}), std::vector<int>({2, 1}));

  doc.L(1)->SetParentID(Doc::IdOf(0));
  ring.PushUndoLayerInserts(doc.engine, "Layer (Inserts)");
  // Changing an ID and the active layer after the push makes the two records differ in both
  // fields.
  doc.L(0)->SetID(77);
  doc.engine.SetActive(0);
  std::tie(u, r) = Undo();
  EXPECT_EQ(u->ids, (std::vector<int32_t>{10, 11, 12}));
  // For this kind index is the active layer, which was 2 at the push and 0 at the pop.
  EXPECT_EQ(u->index, 2);
  EXPECT_EQ(r->ids, (std::vector<int32_t>{77, 11, 12}));
  EXPECT_EQ(r->index, 0);
  EXPECT_EQ(r->indexes, (std::vector<int32_t>{-1, Doc::IdOf(0), -1}));
  // The folder gets its ID back, as layer 1 still names it as its parent and the records below
  // depend on that link.
  doc.L(0)->SetID(Doc::IdOf(0));

  ring.PushUndoLayerCancelFolder(doc.engine, *doc.L(0), 0, "cancel");
  std::tie(u, r) = Undo();
  // Cancelling a folder removes the folder layer itself, so the undo record has to hold it packed,
  // besides the parent IDs.
  ASSERT_NE(u->layer, nullptr);
  EXPECT_EQ(u->layer->LayerCopy()->Type(), LAYER_FOLDER);
  EXPECT_EQ(r->indexes, u->indexes);

  ring.PushUndoLayerVisibles(doc.engine, "vis");
  doc.L(2)->SetVisible(true);
  std::tie(u, r) = Undo();
  // One flag per layer in stack order, 1 for visible; the 8-bit layer was hidden when the record
  // was made.
  EXPECT_EQ(u->indexes, (std::vector<int32_t>{1, 1, 0}));
  EXPECT_EQ(r->indexes, (std::vector<int32_t>{1, 1, 1}));

  // One layer's properties and effect settings, then several layers' properties.
  CDizovLayerProp p = doc.L(1)->Prop();
  p.alpha = 33;
  p.name = L"before";
  CDizovLayerEffect::Property fx;
  fx.wcPixel = 7;
  // The old properties come from the caller and not from the layer, which never had an alpha of 33
  // or this name. A command must therefore copy them before it changes the layer. The redo record
  // does read the layer, at the pop.
  ring.PushUndoLayerProp(1, p, fx, "prop");
  doc.L(1)->SetAlpha(200);
  std::tie(u, r) = Undo();
  EXPECT_EQ(u->prop->alpha, 33);
  EXPECT_EQ(u->prop->name, L"before");
  EXPECT_EQ(u->effect->wcPixel, 7);
  EXPECT_EQ(r->prop->alpha, 200);
  EXPECT_EQ(r->effect->wcPixel, doc.L(1)->Effect().WcPixel());

  ring.PushUndoLayerProps(doc.engine, {2, 1}, "props");
  doc.L(2)->SetAlpha(9);
  std::tie(u, r) = Undo();
  ASSERT_EQ(u->props.size(), 2u);
  // The entries follow the list {2, 1}, so the first one belongs to layer 2.
  EXPECT_EQ(u->props[0].name, L"L2");
  EXPECT_EQ(u->props[1].name, L"L1");
  EXPECT_EQ(r->props[0].alpha, 9);
  EXPECT_EQ(r->indexes, u->indexes);

  ring.PushUndoLayerCombineInFolder(doc.engine, "Combine In Folder");
  doc.L(0)->SetName(L"renamed");
  std::tie(u, r) = Undo();
  // Combining can change the parent of any layer, so the properties of all three are recorded, not
  // only those of a selection.
  ASSERT_EQ(u->props.size(), 3u);
  EXPECT_EQ(u->props[0].name, L"L0");
  EXPECT_EQ(r->props[0].name, L"renamed");
  EXPECT_EQ(r->index, doc.engine.ActiveIndex());

  // The mask flag: a layer without a mask, then with an enabled one.
  ring.PushUndoLayerPropLM(*doc.L(1), 1, "lm");
  ASSERT_NE(doc.L(1)->CreateMask(300, 200, CDizovLayerProp::OP_MASK), nullptr);
  std::tie(u, r) = Undo();
  // For this kind index2 is 0 without a mask and 1 with an enabled one.
  EXPECT_EQ(u->index2, 0);
  EXPECT_EQ(r->index2, 1);

  // Removing a mask records its pixels, enabled byte and offset.
  doc.L(1)->Mask()->SetOffset(4, -6);
  PaintRect(doc.L(1)->Mask()->image, NRECT(0, 0, 50, 50), rng, false);
  ring.PushUndoLayerRemoveLM(*doc.L(1), 1, "Remove Mask");
  std::tie(u, r) = Undo();
  ASSERT_NE(u->pack16, nullptr);
  // index2 is the enabled byte, and index3 and index4 are the offset, whose negative part must
  // survive.
  EXPECT_EQ(std::vector<int>({u->index2, u->index3, u->index4}), std::vector<int>({1, 4, -6}));
  EXPECT_GT(u->Size(), 0) << "the mask pack counts";
  // Redo only removes the mask again, so it needs none of its pixels.
  EXPECT_EQ(r->pack16, nullptr);

  ring.PushUndoLayerMoveMany({0, 2}, 5, -3, "move");
  std::tie(u, r) = Undo();
  EXPECT_EQ(std::vector<int>({u->index2, u->index3}), std::vector<int>({5, -3}));
  EXPECT_EQ(r->indexes, (std::vector<int32_t>{0, 2}));
  // The redo record repeats the distance with the same sign; which way to move is not stored in
  // the record.
  EXPECT_EQ(r->index3, -3);

  // A document without layers: the visibility redo has no flags.
  doc.engine.Initialize(300, 200);
  ring.PushUndoLayerVisibles(doc.engine, "vis");
  std::tie(u, r) = Undo();
  EXPECT_TRUE(u->indexes.empty());
  EXPECT_TRUE(r->indexes.empty());
}

TEST_F(RecordFixture, VectorAndPenKinds) {
  doc.Build({{LAYER_VECTOR}});
  CDizovLayer& l = *doc.L(0);
  for (int i = 0; i < 3; ++i) {
    CDizovVector* v = doc.engine.AddVector(&l, -1);
    ASSERT_NE(v, nullptr);
    v->SetRect(10 * i, 10, 20, 20);
    v->prop.name = L"obj" + std::to_wstring(i);
  }
  l.Vector().Select({0, 2});
  // Object 2 stays selected but is hidden, so the list recorded for the move must leave it out.
  l.Vector().Object(2)->prop.visible = false;
  ring.PushUndoVectorMoves(l, 0, 1.5, -2.5, "move");
  auto [u, r] = Undo();
  EXPECT_EQ(u->indexes, (std::vector<int32_t>{0})) << "selected and visible only";
  // The distance is stored with its fraction. It is cut to whole pixels only when the step is
  // applied.
  EXPECT_EQ(u->value0, 1.5);
  EXPECT_EQ(r->value1, -2.5);
  EXPECT_EQ(r->indexes, u->indexes);
  l.Vector().Object(2)->prop.visible = true;
  ring.PushUndoVectorRotates(l, 0, 0.5, 3, 4, "rot");
  std::tie(u, r) = Undo();
  // Visible again, object 2 is recorded along with object 0, while object 1 was never selected.
  EXPECT_EQ(u->indexes, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(std::vector<double>({r->value0, r->value1, r->value2}),
            std::vector<double>({0.5, 3, 4}));

  ring.PushUndoVector(*l.Vector().Object(1), 0, 1, "v");
  l.Vector().Object(1)->prop.name = L"changed";
  std::tie(u, r) = Undo();
  // The record owns a copy of the object, so renaming the original after the push does not reach
  // it.
  EXPECT_EQ(u->vector->prop.name, L"obj1");
  EXPECT_EQ(r->vector->prop.name, L"changed");

  ring.PushUndoVectorAdd(0, 2, "add");
  std::tie(u, r) = Undo();
  // Undoing an added object needs only its position, while redo needs the object itself, which the
  // pop copies before it would be removed.
  EXPECT_EQ(u->vector, nullptr);
  ASSERT_NE(r->vector, nullptr);
  EXPECT_EQ(r->vector->prop.name, L"obj2");

  ring.PushUndoVectorDelete(*l.Vector().Object(0), 0, 0, "del");
  std::tie(u, r) = Undo();
  EXPECT_EQ(u->vector->prop.name, L"obj0");
  // A deletion is the reverse case: undo holds the object and redo has nothing to keep.
  EXPECT_EQ(r->vector, nullptr);

  CDizovVectorProp vp = l.Vector().Object(1)->prop;
  vp.name = L"old";
  ring.PushUndoVectorProp(vp, 0, 1, "vp");
  std::tie(u, r) = Undo();
  EXPECT_EQ(u->vectorProp->name, L"old");
  // The name set a few steps earlier is still there, as none of the pops in between altered the
  // object.
  EXPECT_EQ(r->vectorProp->name, L"changed");

  ring.PushUndoVectorInsert(0, 2, 0, "Vector (Insert)");
  std::tie(u, r) = Undo();
  EXPECT_EQ(std::vector<int>({r->index, r->index2, r->index3}), std::vector<int>({0, 2, 0}));

  // Stroke numbers and distance are taken as given, without a look at the layer. Layer 0 is a
  // vector layer here and has no such strokes.
  ring.PushUndoPenMove(0, 2.0, 3.0, {4, 1}, "pen");
  std::tie(u, r) = Undo();
  EXPECT_EQ(u->type, UNDO_PEN_MOVE);
  EXPECT_EQ(r->indexes, (std::vector<int32_t>{4, 1}));
  EXPECT_EQ(r->value1, 3.0);
}

TEST_F(RecordFixture, MaterialKinds) {
  doc.Build({{LAYER_32BPP}});
  CDizovLayer& l = *doc.L(0);
  UndoDataTile32 img;
  img.Resize(200, 150);
  PaintRect(img, NRECT(0, 0, 200, 150), rng, false);
  CDizovLayerOverlayProp place;
  place.SetImg(50, 60, 1.5, 0.5, 0.25);
  l.Overlay().AddImg(img, place, false);
  // Kind 43: the material and the placement of the current (new) material.
  ring.PushUndoMatAdd(l, 0, img, "mat");
  auto [u, r] = Undo();
  EXPECT_EQ(u->index2, 0);
  EXPECT_EQ(u->index3, int(CDizovLayerOverlayData::TYPE_IMAGE));
  // Position, scale and the remaining placement numbers go into value0 to value4 in the order
  // SetImg takes them.
  EXPECT_EQ(std::vector<double>({u->value0, u->value1, u->value2, u->value3, u->value4}),
            std::vector<double>({50, 60, 1.5, 0.5, 0.25}));
  ASSERT_NE(u->material, nullptr);
  // 200 by 150 pixels need 2 by 2 tiles, all of them filled with noise, at 65536 bytes each.
  EXPECT_EQ(u->Size(), 4 * 65536);
  // The redo owns its own copy: clearing the undo record leaves it whole.
  ASSERT_NE(r->material, nullptr);
  EXPECT_NE(r->material.get(), u->material.get());
  // If the redo record shared the material instead of copying it, clearing the undo record would
  // empty it as well.
  u->Clear();
  EXPECT_EQ(r->Size(), 4 * 65536);
  layer_test::ExpectSamePixels(*r->material, img, "material");

  // A polygon frame: its points and line width; the colour.
  CDizovLayerOverlayProp frame;
  frame.SetFramePoly({{1, 2}, {3, 4}, {5, 0}}, 3);
  frame.color = TBpp32::FromValue(0xFF102030u);
  l.Overlay().AddFrame(frame, false, false);
  ring.PushUndoMatDelete(l, 0, "del");
  std::tie(u, r) = Undo();
  // The frame was added second and is now the current material, so its index is 1.
  EXPECT_EQ(u->index2, 1);
  EXPECT_EQ(u->index3, int(CDizovLayerOverlayData::TYPE_FRAME_POLY));
  EXPECT_EQ(u->points.size(), 3u);
  // The type in index3 decides how the values are read: for a polygon frame value0 is the line
  // width, while for an image it was the x position.
  EXPECT_EQ(u->value0, 3);
  EXPECT_EQ(u->materialColour, TBpp32::FromValue(0xFF102030u));
  EXPECT_EQ(r->materialColour, u->materialColour);

  // Kind 45: the redo reads the placement now, by the recorded kind.
  ring.PushUndoMatMove(l, 0, "move");
  // Changed after the push, so a width of 3 must come from the undo record and 9 from the material
  // as it is at the pop.
  l.Overlay().Material(1)->fw = 9;
  l.Overlay().Material(1)->color = TBpp32::FromValue(0xFF000001u);
  std::tie(u, r) = Undo();
  EXPECT_EQ(u->value0, 3);
  EXPECT_EQ(r->value0, 9);
  EXPECT_EQ(r->points.size(), 3u);
  EXPECT_EQ(r->materialColour, TBpp32::FromValue(0xFF000001u));

  ring.PushUndoMatInsert(l, 0, 1, 0, "up");
  std::tie(u, r) = Undo();
  EXPECT_EQ(std::vector<int>({r->index, r->index2, r->index3}), std::vector<int>({0, 1, 0}));

  // A layer without materials: index -1.
  doc.Build({{LAYER_32BPP}});
  ring.PushUndoMatMove(*doc.L(0), 0, "move");
  std::tie(u, r) = Undo();
  // With no current material the push still makes a record, marked by -1, so whoever reads index2
  // must check it before using it as a position.
  EXPECT_EQ(u->index2, -1);
}

}  // namespace
}  // namespace kelm
