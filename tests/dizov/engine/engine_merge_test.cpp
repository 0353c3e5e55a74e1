// Merging layers: merge down per kind, its capability test, merge folder and merge selected,
// with the stack and tree each leaves behind.
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>

#include "dizov/model/layer_mask.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/model/layer_text.h"
#include "engine_fixture.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/pixel/blt_rect.h"
#include "tests/support/thread_limit.h"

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


// Merge down blends whole cells on the job runner when the layers lie a whole number of cells
// apart, and a 32-bit merge reduces level 1 of the pyramid from each merged tile on the way.
// Whatever the thread limit, the result is the row-wise blit's and the full update's, pixel for
// pixel, over noise, transparent rows, flat cells (over tiles and over empty cells), partial
// edge cells, offsets that push the upper layer past the lower one's edges, and an unaligned
// offset that keeps the row-wise path; the upper mask is carried the same way and the engine's
// copy of the active layer matches the merged layer.
template <class Tiled>
void MergeThreadsCopyCells(Tiled& dst, const Tiled& src) {
  dst.Resize(src.Width(), src.Height());
  for (int r = 0; r < dst.Rows(); ++r)
    for (int c = 0; c < dst.Columns(); ++c) dst.CopyTile(c, r, src);
}

uint64_t MergeThreadsRaw(TBpp8 p) { return p.v; }
uint64_t MergeThreadsRaw(TBpp16 p) { return p.v; }
uint64_t MergeThreadsRaw(TBpp32 p) { return p.Value(); }
uint64_t MergeThreadsRaw(TBpp64 p) { return p.Value(); }

template <class Tiled>
std::vector<uint64_t> MergeThreadsPixels(const Tiled& img) {
  std::vector<uint64_t> out;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) out.push_back(MergeThreadsRaw(img.PixelGet(x, y)));
  return out;
}

// Cells where both images hold a tile whose storage differs, the part past the image's edge
// included (the mipmap and the flattening of uniform tiles read it).
template <class Tiled>
int MergeThreadsStorageDiffs(const Tiled& a, const Tiled& b) {
  int diffs = 0;
  for (int r = 0; r < a.Rows(); ++r)
    for (int c = 0; c < a.Columns(); ++c) {
      const auto* ta = a.Tile(c, r);
      const auto* tb = b.Tile(c, r);
      if (ta != nullptr && tb != nullptr &&
          std::memcmp(ta->Pixels(), tb->Pixels(),
                      size_t{Tiled::kTileSize} * Tiled::kRowBytes) != 0) {
        ++diffs;
      }
    }
  return diffs;
}

// Noise in rows that are not multiples of 3 of the cells where (c + r) % 3 != 0, a flat colour
// in cell (1, 1) and everything else empty.
template <class Tiled, class Make>
void MergeThreadsFill(Tiled& img, std::mt19937_64& rng, Make make) {
  for (int y = 0; y < img.Height(); ++y) {
    if (y % 3 == 0) continue;
    for (int x = 0; x < img.Width(); ++x)
      if ((x / 128 + y / 128) % 3 != 0) img.PixelSet(x, y, make(rng()));
  }
  img.SetTileColor(1, 1, make(rng() | 0xFF000000FF000000ull));
}

TEST(EngineMergeThreads, MergeDownEqualsTheRowBlitAtEveryThreadLimit) {
  struct Row {
    const char* name;
    TLayerType kind;
    int ofsX, ofsY;
    TBlendMode mode;
    uint8_t alpha;
    bool mask;
    bool sparse = false;  // empty layers but for a flat colour in the upper one's corner cell
  };
  const Row rows[] = {
      {"32-bit in place", K32, 0, 0, BLEND_NORMAL, 255, true},
      {"32-bit multiply, cells apart", K32, 128, -256, BLEND_MUL, 200, false},
      {"32-bit unaligned", K32, 5, 3, BLEND_NORMAL, 128, true},
      {"64-bit in place", K64, 0, 0, BLEND_NORMAL, 180, false},
      {"8-bit cells apart", K8, -128, 128, BLEND_NORMAL, 255, true},
      {"32-bit sparse", K32, 0, 0, BLEND_NORMAL, 255, false, true},
  };
  const auto c32 = [](uint64_t v) { return TBpp32::FromValue(uint32_t(v)); };
  const auto c64 = [](uint64_t v) { return TBpp64::FromValue(v); };
  const auto c8 = [](uint64_t v) { return TBpp8{uint8_t(v)}; };
  const auto c16 = [](uint64_t v) { return TBpp16{uint16_t(v)}; };
  // Enough cells for the threaded blit (16 and more).
  constexpr int kW = 800, kH = 600;
  testing_threads::HandOutEveryBatch handOut;
  for (const Row& row : rows) {
    const auto build = [&](Doc& d) {
      d.Build({{row.kind}, {row.kind}});
      std::mt19937_64 rng(5);
      CDizovLayer* lower = d.L(0);
      CDizovLayer* upper = d.L(1);
      if (row.sparse) {
        upper->img32.SetTileColor(6, 4, c32(0xC0204080u));  // a part cell: blitted, not folded
      } else if (row.kind == K32) {
        MergeThreadsFill(lower->img32, rng, c32);
        MergeThreadsFill(upper->img32, rng, c32);
        upper->img32.SetTileColor(3, 0, c32(0x80402010u));  // flat over an empty cell
      } else if (row.kind == K64) {
        MergeThreadsFill(lower->img64, rng, c64);
        MergeThreadsFill(upper->img64, rng, c64);
      } else {
        MergeThreadsFill(lower->img8, rng, c8);
        MergeThreadsFill(upper->img8, rng, c8);
      }
      upper->SetOffset(row.ofsX, row.ofsY);
      upper->SetMode(row.mode);
      upper->SetAlpha(row.alpha);
      if (row.mask) {
        lower->CreateMask(d.engine.Width(), d.engine.Height());
        MergeThreadsFill(lower->Mask()->image, rng, c16);
        upper->CreateMask(d.engine.Width(), d.engine.Height());
        MergeThreadsFill(upper->Mask()->image, rng, c16);
      }
      lower->OnUpdate();
      upper->OnUpdate();
    };
    // The former merge: row-wise blits into the lower layer and its mask, then its update.
    Doc ref(kW, kH);
    build(ref);
    CDizovLayer* u = ref.L(1);
    CDizovLayer* l = ref.L(0);
    if (row.kind == K32) {
      CBltInfo<TBpp32> info;
      info.type = u->MergeOp();
      info.opacity = u->Alpha();
      info.linear = CDizov::LayerGamma();
      BltRect(&info, l->img32, row.ofsX, row.ofsY, u->img32, 0, 0, kW, kH);
    } else if (row.kind == K64) {
      CBltInfo<TBpp64> info;
      info.type = u->MergeOp();
      info.opacity = uint16_t(u->Alpha16());
      info.linear = CDizov::LayerGamma();
      BltRect(&info, l->img64, row.ofsX, row.ofsY, u->img64, 0, 0, kW, kH);
    } else {
      CBltInfo<TBpp8> info;
      info.type = BLT_NORMAL;
      info.opacity = u->Alpha();
      info.color = TBpp8{255};
      BltRect(&info, l->img8, row.ofsX, row.ofsY, u->img8, 0, 0, kW, kH);
    }
    if (row.mask) {
      CBltInfo<TBpp16> info;
      info.type = BLT_NORMAL;
      info.color = TBpp16{65535};
      BltRect(&info, l->Mask()->image, u->Mask()->OfsX() - l->Mask()->OfsX(),
              u->Mask()->OfsY() - l->Mask()->OfsY(), u->Mask()->image, 0, 0, kW, kH);
    }
    l->OnUpdate();
    const std::vector<uint64_t> expected = row.kind == K32   ? MergeThreadsPixels(l->img32)
                                           : row.kind == K64 ? MergeThreadsPixels(l->img64)
                                                             : MergeThreadsPixels(l->img8);
    for (const int threads : {1, 2, 16}) {
      testing_threads::ThreadLimit limit(threads);
      Doc d(kW, kH);
      build(d);
      d.engine.MergeDownLayer(1);
      ASSERT_EQ(d.engine.LayerNum(), 1) << row.name;
      CDizovLayer* m = d.L(0);
      const std::vector<uint64_t> got = row.kind == K32   ? MergeThreadsPixels(m->img32)
                                        : row.kind == K64 ? MergeThreadsPixels(m->img64)
                                                          : MergeThreadsPixels(m->img8);
      EXPECT_TRUE(got == expected) << row.name << ", " << threads << " threads";
      const int diffs = row.kind == K32   ? MergeThreadsStorageDiffs(m->img32, l->img32)
                        : row.kind == K64 ? MergeThreadsStorageDiffs(m->img64, l->img64)
                                          : MergeThreadsStorageDiffs(m->img8, l->img8);
      EXPECT_EQ(diffs, 0) << row.name << ", tiles past the edge, " << threads << " threads";
      if (row.mask) {
        EXPECT_TRUE(MergeThreadsPixels(m->Mask()->image) == MergeThreadsPixels(l->Mask()->image))
            << row.name << ", mask, " << threads << " threads";
      }
      if (row.kind == K32) {
        EXPECT_TRUE(MergeThreadsPixels(d.engine.copy32) == expected)
            << row.name << ", the active layer's copy, " << threads << " threads";
        for (int k = 1; k <= 10; ++k) {
          EXPECT_TRUE(MergeThreadsPixels(*m->mip32.levels[k]) ==
                      MergeThreadsPixels(*l->mip32.levels[k]))
              << row.name << ", level " << k << ", " << threads << " threads";
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelm::engine_test
