// Merging layers: merge down per kind, its capability test, merge folder and merge selected,
// with the stack and tree each leaves behind.
#include <cstdint>
#include <functional>

#include "dizov/model/layer_mask.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/model/layer_text.h"
#include "engine_fixture.h"

namespace kelm::engine_test {
namespace {

using V = std::vector<int>;
constexpr TLayerType K1 = LAYER_1BPP, K8 = LAYER_8BPP, K16 = LAYER_16BPP, K32 = LAYER_32BPP,
                     K64 = LAYER_64BPP, KF = LAYER_FOLDER, KT = LAYER_TEXT, KP = LAYER_PEN,
                     KV = LAYER_VECTOR, KA = LAYER_ADJUST;

TBpp32 EngineMergeC32(uint32_t v) { return TBpp32::FromValue(v); }

std::vector<int> Ids(Doc& d) {
  std::vector<int> ids;
  for (int i = 0; i < d.engine.LayerNum(); ++i) ids.push_back(d.L(i)->ID());
  return ids;
}

TEST(EngineMerge, CanMergeDownTable) {
  struct Row {
    const char* name;
    std::vector<LayerPlan> plan;  // the top layer is active
    std::function<void(Doc&)> setup;
    bool can;
  };
  const Row rows[] = {
      {"two 32-bit layers", {{K32}, {K32}}, nullptr, true},
      {"bottom layer active", {{K32}}, nullptr, false},
      {"different folders", {{K32}, {K32, 2}, {KF}}, [](Doc& d) { d.engine.SetActive(1); },
       false},
      {"same folder", {{K32, 2}, {K32, 2}, {KF}}, [](Doc& d) { d.engine.SetActive(1); }, true},
      {"lower locked", {{K32}, {K32}}, [](Doc& d) { d.L(0)->SetLocked(true); }, false},
      {"upper locked", {{K32}, {K32}}, [](Doc& d) { d.L(1)->SetLocked(true); }, false},
      {"lower folder", {{KF}, {K32}}, nullptr, false},
      {"lower text", {{KT}, {K32}}, nullptr, false},
      {"lower vector", {{KV}, {K32}}, nullptr, false},
      {"text onto 32-bit", {{K32}, {KT}}, nullptr, true},
      {"vector onto 8-bit", {{K8}, {KV}}, nullptr, true},
      {"pen onto 32-bit", {{K32}, {KP}}, nullptr, false},
      {"8-bit onto 1-bit", {{K1}, {K8}}, nullptr, true},
      {"8-bit clipping onto 64-bit",
       {{K64}, {K8}},
       [](Doc& d) { d.L(1)->SetClipping(true); },
       false},
      {"8-bit clipping onto 32-bit",
       {{K32}, {K8}},
       [](Doc& d) { d.L(1)->SetClipping(true); },
       true},
      {"density layers of different modes",
       {{K8}, {K8}},
       [](Doc& d) { d.L(1)->SetMode(BLEND_MUL); },
       false},
      {"colour lower layer ignores the mode",
       {{K32}, {K8}},
       [](Doc& d) { d.L(1)->SetMode(BLEND_MUL); },
       true},
      // Lower layers the upper one's pixels could not be carried into.
      {"onto 16-bit density", {{K16}, {K16}}, nullptr, false},
      {"onto 16-bit from 8-bit", {{K16}, {K8}}, nullptr, false},
      {"onto pen", {{KP}, {KP}}, nullptr, false},
      {"onto adjustment", {{KA}, {KA}}, nullptr, false},
  };
  for (const Row& r : rows) {
    Doc d;
    d.Build(r.plan);
    if (r.setup) r.setup(d);
    EXPECT_EQ(d.engine.CanMergeDownLayer(), r.can) << r.name;
  }
}

TEST(EngineMerge, MergeDownCarriesPixelsPerKind) {
  // 8-bit at offset (5, 0) onto 8-bit at (0, 0): five to the right, coverage of 255.
  {
    Doc d;
    d.Build({{K8}, {K8}});
    d.L(1)->img8.Resize(310, 200);
    d.L(1)->SetOffset(5, 0);
    d.L(1)->img8.PixelSet(10, 10, TBpp8{200});
    d.L(0)->img8.PixelSet(10, 10, TBpp8{50});
    d.engine.MergeDownLayer(1);
    ASSERT_EQ(d.engine.LayerNum(), 1);
    EXPECT_EQ(d.L(0)->img8.PixelGet(15, 10).v, 200);
    EXPECT_EQ(d.L(0)->img8.PixelGet(10, 10).v, 50);
  }
  // 1-bit: bits are or-ed.
  {
    Doc d;
    d.Build({{K1}, {K1}});
    d.L(0)->img1.PixelSet(1, 1, TBpp1{1});
    d.L(1)->img1.PixelSet(2, 1, TBpp1{1});
    d.engine.MergeDownLayer();
    EXPECT_EQ(d.L(0)->img1.PixelGet(1, 1).v, 1);
    EXPECT_EQ(d.L(0)->img1.PixelGet(2, 1).v, 1);
  }
  // 64-bit: an opaque upper pixel replaces the lower one at full opacity.
  {
    Doc d;
    d.Build({{K64}, {K64}});
    d.L(0)->img64.PixelSet(0, 0, TBpp64::FromValue(0xFFFF111122223333ull));
    d.L(1)->img64.PixelSet(0, 0, TBpp64::FromValue(0xFFFF444455556666ull));
    d.engine.MergeDownLayer();
    EXPECT_EQ(d.L(0)->img64.PixelGet(0, 0).Value(), 0xFFFF444455556666ull);
  }
  // A 32-bit layer merged onto a 64-bit one is widened first.
  {
    Doc d;
    d.Build({{K64}, {K32}});
    d.L(1)->img32.PixelSet(0, 0, EngineMergeC32(0xFF102030u));
    d.engine.MergeDownLayer();
    EXPECT_EQ(d.L(0)->img64.PixelGet(0, 0).Value(), 0xFFFF101020203030ull);
  }
  // 8-bit onto 32-bit: the density in the layer colour.
  {
    Doc d;
    d.Build({{K32}, {K8}});
    d.L(1)->SetColor(EngineMergeC32(0xFF0000FFu));
    d.L(1)->img8.PixelSet(3, 3, TBpp8{255});
    d.engine.MergeDownLayer();
    EXPECT_EQ(d.L(0)->img32.PixelGet(3, 3), EngineMergeC32(0xFF0000FFu));
  }
}

// A text layer's raster sits at the text's own offset; materials placed on a layer go with it.
TEST(EngineMerge, MergeDownKeepsTextOffsetsAndMaterials) {
  {
    Doc d;
    d.Build({{K32}, {KT}});
    d.L(1)->img32.Resize(16, 8);
    d.L(1)->img32.PixelSet(1, 1, EngineMergeC32(0xFF445566u));
    d.L(1)->Text().SetOffset(20, 10);
    d.engine.MergeDownLayer();
    ASSERT_EQ(d.engine.LayerNum(), 1);
    EXPECT_EQ(d.L(0)->img32.PixelGet(21, 11), EngineMergeC32(0xFF445566u));
    EXPECT_EQ(d.L(0)->img32.PixelGet(1, 1), EngineMergeC32(0));
  }
  {
    Doc d;
    d.Build({{K32}, {K32}});
    CDizovLayerOverlayProp frame;
    frame.SetFrameRect(10, 10, 50, 40, 3);
    frame.color = EngineMergeC32(0xFFFF0000u);
    d.L(1)->Overlay().AddFrame(frame, true, true);
    const CImageTile<CImage32, 128> drawn(&d.L(1)->Overlay().image);
    d.engine.MergeDownLayer();
    int shown = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 60; ++x) {
        ASSERT_EQ(d.L(0)->img32.PixelGet(x, y), drawn.PixelGet(x, y)) << x << "," << y;
        shown += drawn.PixelGet(x, y).a != 0;
      }
    }
    EXPECT_GT(shown, 100) << "the frame was drawn";
  }
}

TEST(EngineMerge, ClippingUsesTheClipOperationOnlyOntoItsBase) {
  for (bool lowerClips : {false, true}) {
    Doc d;
    d.Build({{K32}, {K32}});
    d.L(1)->SetClipping(true);
    d.L(0)->SetClipping(lowerClips);
    d.L(1)->img32.PixelSet(1, 1, EngineMergeC32(0xFFFF0000u));
    d.engine.MergeDownLayer(1);
    // The clip operation keeps the base's alpha, so nothing shows where the base is empty.
    EXPECT_EQ(d.L(0)->img32.PixelGet(1, 1).a, lowerClips ? 255 : 0);
    if (lowerClips) {
      EXPECT_EQ(d.L(0)->img32.PixelGet(1, 1), EngineMergeC32(0xFFFF0000u));
    }
  }
}

TEST(EngineMerge, HiddenUpperLayerMergesAtItsOpacity) {
  Doc d;
  d.Build({{K32}, {K32}});
  d.L(1)->SetVisible(false);
  d.L(1)->SetAlpha(128);
  d.L(1)->img32.PixelSet(2, 2, EngineMergeC32(0xFF00FF00u));
  d.engine.MergeDownLayer(1);
  EXPECT_EQ(d.L(0)->img32.PixelGet(2, 2), EngineMergeC32(0x8000FF00u));
  EXPECT_TRUE(d.L(0)->Visible());
}

TEST(EngineMerge, MergeDownGivesTheLowerLayerTheMaskAndTheSelection) {
  Doc d;
  d.Build({{K32}, {K32}, {K32}, {K32}, {K32}});
  CDizovLayerMask* m = d.L(3)->CreateMask(300, 200);
  m->image.PixelSet(7, 8, TBpp16{40000});
  d.engine.SetActive(4);
  d.engine.AddSelected({0, 1});
  d.engine.MergeDownLayer(3);
  ASSERT_EQ(d.engine.LayerNum(), 4);
  EXPECT_EQ(d.engine.ActiveIndex(), 2);
  EXPECT_EQ(d.Flags(), (V{0, 0, 1, 0}));
  ASSERT_TRUE(d.L(2)->HasMask());
  EXPECT_EQ(d.L(2)->Mask()->image.PixelGet(7, 8).v, 40000);
  EXPECT_EQ(Ids(d), (V{10, 11, 12, 14}));
  ExpectSound(d.engine, true);
}

TEST(EngineMerge, MergeDownDoesNothingWhereItWouldLosePixels) {
  for (TLayerType lower : {K16, KP, KA, KF}) {
    Doc d;
    d.Build({{lower}, {K32}});
    d.L(1)->img32.PixelSet(0, 0, EngineMergeC32(0xFFFFFFFFu));
    d.engine.MergeDownLayer(1);
    d.engine.MergeDownLayer(0);
    EXPECT_EQ(d.engine.LayerNum(), 2) << int(lower);
    EXPECT_EQ(d.L(1)->img32.PixelGet(0, 0), EngineMergeC32(0xFFFFFFFFu));
  }
}

TEST(EngineMerge, MergeFolderKeepsTheFoldersPlaceNameAndParent) {
  Doc d;
  // 0 layer, 1 member of Sky, 2 Sky (in 3), 3 outer folder, 4 top layer.
  d.Build({{K32}, {K32, 2}, {KF, 3}, {KF}, {K32}});
  d.L(2)->SetName(L"Sky");
  d.L(2)->SetClipping(true);
  d.L(2)->SetVisible(false);
  d.L(1)->img32.PixelSet(4, 4, EngineMergeC32(0xFF808080u));
  d.engine.SetActive(2);
  ASSERT_TRUE(d.engine.CanMergeFolder());
  d.engine.MergeFolder();
  ASSERT_EQ(d.engine.LayerNum(), 4);
  const CDizovLayer* n = d.engine.ActiveLayer();
  EXPECT_EQ(d.engine.ActiveIndex(), 1);
  EXPECT_EQ(n->Name(), L"Sky");
  EXPECT_EQ(n->Type(), K32);
  EXPECT_EQ(n->Mode(), BLEND_NORMAL);
  EXPECT_EQ(n->ParentID(), Doc::IdOf(3));
  EXPECT_TRUE(n->Clipping());
  EXPECT_FALSE(n->Visible());
  EXPECT_EQ(n->img32.PixelGet(4, 4), EngineMergeC32(0xFF808080u)) << "rendered while hidden";
  ExpectSound(d.engine, true);
}

TEST(EngineMerge, CanMergeFolderNeedsMembersAndRoom) {
  Doc d;
  d.Build({{K32}, {KF}});
  EXPECT_FALSE(d.engine.CanMergeFolder()) << "empty folder";
  d.engine.MergeFolder();
  EXPECT_EQ(d.engine.LayerNum(), 2);
  d.Build({{K32}, {K32}});
  EXPECT_FALSE(d.engine.CanMergeFolder()) << "not a folder";
}

TEST(EngineMerge, MergeSelectedPlacesTheResult) {
  struct Row {
    const char* name;
    std::vector<LayerPlan> plan;
    V selected;
    int active;
    int resultIndex;
    V kinds;  // afterwards, bottom to top
  };
  const Row rows[] = {
      {"bottom layer merged", {{K8}, {K32}, {K32}}, {0, 2}, 2, 0, {4, 4}},
      {"layers 2 and 4", {{K8}, {K8}, {K32}, {K1}, {K32}}, {2, 4}, 4, 2, {2, 2, 4, 1}},
      {"two adjacent", {{K8}, {K32}, {K32}, {K1}}, {1, 2}, 2, 1, {2, 4, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Doc d;
    d.Build(r.plan);
    d.engine.SetActive(r.active);
    d.engine.AddSelected(r.selected);
    ASSERT_TRUE(d.engine.CanMergeSelected());
    const int maxId = d.engine.MaxLayerID();
    d.engine.MergeSelected();
    EXPECT_EQ(d.Kinds(), r.kinds);
    EXPECT_EQ(d.engine.ActiveIndex(), r.resultIndex);
    EXPECT_EQ(d.engine.ActiveLayer()->ID(), maxId + 1);
    EXPECT_EQ(d.engine.ActiveLayer()->Name(), L"Layer1");
    ExpectSound(d.engine, true);
  }
}

TEST(EngineMerge, MergeSelectedCompositesOnlyTheSelectedLayers) {
  Doc d;
  d.Build({{K32}, {K32}, {K32}});
  d.L(0)->img32.PixelSet(0, 0, EngineMergeC32(0xFF0000FFu));
  d.L(1)->img32.PixelSet(0, 0, EngineMergeC32(0xFF00FF00u));
  d.L(2)->img32.PixelSet(1, 0, EngineMergeC32(0xFFFF0000u));
  d.engine.SetActive(2);
  d.engine.AddSelected({1});
  d.engine.MergeSelected();
  ASSERT_EQ(d.engine.LayerNum(), 2);
  const CDizovLayer* n = d.L(1);
  EXPECT_EQ(n->img32.PixelGet(0, 0), EngineMergeC32(0xFF00FF00u));
  EXPECT_EQ(n->img32.PixelGet(1, 0), EngineMergeC32(0xFFFF0000u));
  EXPECT_EQ(d.L(0)->img32.PixelGet(0, 0), EngineMergeC32(0xFF0000FFu));
}

TEST(EngineMerge, MergeSelectedAtSixteenBitsGivesA64BitLayer) {
  Doc d;
  d.Build({{K64}, {K64}});
  d.engine.SetLC(LAYER_CHANNEL_16);
  d.L(1)->img64.PixelSet(0, 0, TBpp64::FromValue(0xFFFF123456789ABCull));
  d.engine.AddSelected({0});
  d.engine.MergeSelected();
  ASSERT_EQ(d.engine.LayerNum(), 1);
  EXPECT_EQ(d.L(0)->Type(), K64);
  EXPECT_EQ(d.L(0)->img64.PixelGet(0, 0).Value(), 0xFFFF123456789ABCull);
}

TEST(EngineMerge, OneHiddenClippingFolderGivesAHiddenClippingLayer) {
  Doc d;
  d.Build({{K32}, {K32, 3}, {K32, 3}, {KF}});
  d.L(3)->SetVisible(false);
  d.L(3)->SetClipping(true);
  d.L(1)->img32.PixelSet(0, 0, EngineMergeC32(0xFF00FF00u));
  d.engine.SetActive(3);
  d.engine.MergeSelected();
  ASSERT_EQ(d.engine.LayerNum(), 2);
  const CDizovLayer* n = d.engine.ActiveLayer();
  EXPECT_FALSE(n->Visible());
  EXPECT_TRUE(n->Clipping());
  EXPECT_EQ(n->img32.PixelGet(0, 0), EngineMergeC32(0xFF00FF00u));
}

// The bottom layer and a folder member with an unselected top-level layer between them: the
// result takes its parent from where it is placed, so every folder's run stays unbroken.
TEST(EngineMerge, MergeSelectedAcrossFoldersKeepsTheTree) {
  Doc d;
  d.Build({{K32}, {K32}, {K32, 3}, {KF}});
  d.engine.SetActive(2);
  d.engine.AddSelected({0});
  d.engine.MergeSelected();
  ASSERT_EQ(d.engine.LayerNum(), 3);
  EXPECT_EQ(d.engine.ActiveIndex(), 0);
  EXPECT_EQ(d.L(0)->ParentID(), -1);
  ExpectSound(d.engine, true);
}

}  // namespace
}  // namespace kelm::engine_test
