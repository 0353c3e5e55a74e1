// The filter preview: the level ladder, the shown rectangle at the level, work images filled only
// over the shown area plus margin, the edit-target rules and the index queries.
#include <cstring>
#include <vector>

#include "dizov/model/select.h"
#include "dizov/view/view_filter.h"
#include "dizov/view/view_snap.h"
#include "kelm/filter/filter_info.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/img_tile_blend.h"
#include "tests/dizov/view/view_fixture.h"

namespace kelm::view_test {
namespace {

// A 1000 x 800 document seen through a 400 x 300 window, centred.
struct FilterDoc : ViewDoc {
  FilterDoc() : ViewDoc(1000, 800) { view.Resize(400, 300); }
  CDizovViewFilter& F() { return *view.Filter(); }
};

TEST(ViewFilter, LevelLadder) {
  struct Case {
    double zoom;
    int level;
    double scale;
  };
  const Case cases[] = {
      {64, 0, 1.0},          {0.5000001, 0, 1.0},       {0.5, 1, 0.5},
      {0.3325, 1, 0.5},      {0.25, 2, 0.25},           {0.125, 3, 0.125},
      {0.0625, 4, 0.0625},   {0.03125, 5, 0.03125},     {0.015625, 6, 0.015625},
      {0.0078125, 7, 0.0078125}, {0.00390625, 8, 0.00390625},
      {0.001953125, 9, 0.001953125}, {0.0009765625, -1, 1.0},
  };
  for (const Case& c : cases) {
    int level = 99;
    double scale = 0;
    CDizovViewFilter::Ladder(c.zoom, &level, &scale);
    EXPECT_EQ(level, c.level) << c.zoom;
    EXPECT_EQ(scale, c.scale) << c.zoom;
  }
}

TEST(ViewFilter, ShownMipmapRectGrowsRightAndBottomBeforeScaling) {
  FilterDoc d;
  CDizovLayer* l = d.AddLayer(LAYER_32BPP);
  struct Case {
    double zoom;
    int ofsX, ofsY;
    NRECT want;
    int maskOfsX, maskOfsY;
    double scale;
  };
  const Case cases[] = {
      {1.0, 0, 0, NRECT(300, 250, 528, 428), 0, 0, 1.0},
      {0.6, 0, 0, NRECT(166, 150, 794, 628), 0, 0, 1.0},
      {2.0, 0, 0, NRECT(400, 325, 328, 278), 0, 0, 1.0},
      {0.5, 0, 0, NRECT(50, 50, 464, 364), 0, 0, 0.5},
      {0.5, 31, -21, NRECT(34, 60, 464, 364), 15, -10, 0.5},
      {1.0, 500, 300, NRECT(-200, -50, 528, 428), 500, 300, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " offset " << c.ofsX);
    d.Info().SetZoom(c.zoom);
    l->SetOffset(c.ofsX, c.ofsY);
    EXPECT_EQ(d.F().ShownMipmapRect(l, 1), c.want);
    int mx, my;
    d.F().MaskOfs(&mx, &my);
    EXPECT_EQ(mx, c.maskOfsX);
    EXPECT_EQ(my, c.maskOfsY);
    EXPECT_EQ(d.F().scale, c.scale);
  }
  // The selection image of the level is stored.
  CDizovSelect* sel = d.engine.CurrentSelect();
  ASSERT_NE(sel, nullptr);
  d.Info().SetZoom(1.0);
  d.F().ShownMipmapRect(l, 1);
  EXPECT_EQ(d.F().selectMask, &sel->mask);
  d.Info().SetZoom(0.25);
  d.F().ShownMipmapRect(l, 1);
  EXPECT_EQ(d.F().selectMask, sel->mipmap.Level(2));
}

TEST(ViewFilter, WorkImagesHoldOnlyTheShownAreaPlusMargin) {
  FilterDoc d;
  d.AddFilled32(NRECT(0, 0, 1000, 800), 0xFF204060u);
  const int index = d.engine.ActiveIndex();
  for (const double zoom : {1.0, 0.5}) {
    SCOPED_TRACE(zoom);
    d.Info().SetZoom(zoom);
    d.F().WorkUpdate(7);
    ASSERT_EQ(d.F().WorkNum(), 1);
    EXPECT_TRUE(d.F().Active());
    EXPECT_FALSE(d.F().Full());
    const CDizovViewFilter::Data* e = d.F().Entry(0);
    EXPECT_EQ(e->layerIndex, index);
    ASSERT_TRUE(e->work32);
    EXPECT_FALSE(e->work64 || e->work8 || e->work1 || e->workMask);
    const CDizovLayer* l = d.engine.LayerAt(index);
    const auto& src = zoom == 1.0 ? l->img32 : *const_cast<CDizovLayer*>(l)->mip32.Level(1);
    EXPECT_EQ(e->work32->Width(), src.Width()) << "the level's full size";
    EXPECT_EQ(e->work32->Height(), src.Height());
    NRECT r = d.F().ShownMipmapRect(l, 1);
    r.Extend(7, 7);
    int filled = 0, wrong = 0;
    for (int y = 0; y < src.Height(); y += 3)
      for (int x = 0; x < src.Width(); x += 3) {
        const bool inside = r.Inside(x, y);
        const uint32_t want = inside ? src.PixelGet(x, y).Value() : 0u;
        filled += inside;
        wrong += e->work32->PixelGet(x, y).Value() != want;
      }
    EXPECT_GT(filled, 0);
    EXPECT_EQ(wrong, 0);
  }
}

// The work copy of a colour layer against the or-blit of the rectangle into an empty image,
// which it stands for: the same pixels, the same cells made tiles and the same change counts. The
// layer mixes cells wholly inside the rectangle and cut by it: tiles with leading rows of zeros,
// a tile of zeros, flat coloured and empty cells, and the image's cut-off edge cells.
template <class Tiled>
void FillWorkSource(Tiled& img) {
  using P = typename Tiled::PixelType;
  auto px = [](int x, int y) {
    const uint64_t v = (uint64_t(x * 2654435761u ^ y * 40503u) & 0xFFFFFFu) | 0xFF000000u;
    return P::FromValue(sizeof(P) == 4 ? v : v * 0x0000000100000001ull);
  };
  for (int y = 0; y < img.Height(); y += 1 + y % 2) {
    for (int x = 0; x < img.Width(); x += 1 + x % 3) {
      const int c = x / 128, r = y / 128;
      if ((c == 3 && r == 3) || (c == 5 && r == 2) || (c == 2 && r == 3)) continue;  // empty or flat
      if (c == 3 && r == 2 && y % 128 < 40) continue;  // leading rows of zeros
      img.PixelSet(x, y, px(x, y));
    }
  }
  img.SetTileColor(5, 2, px(1, 1));
  img.SetTileColor(2, 3, px(2, 2));
  img.Tile(4, 4)->Fill(0, 0, 128, 128, P{});  // a tile of zeros
}

template <class Tiled>
void ExpectWorkCopyIsTheBlit(const Tiled& src, const Tiled& work, const NRECT& r) {
  Tiled want;
  want.Resize(src.Width(), src.Height());
  CBltInfo<typename Tiled::PixelType> info;
  info.type = BLT_OR;
  want.Blt(&info, r.x, r.y, src, r.x, r.y, r.width, r.height);
  ASSERT_EQ(work.Count(), want.Count());
  int wrong = 0;
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) wrong += !(work.PixelGet(x, y) == want.PixelGet(x, y));
  EXPECT_EQ(wrong, 0);
  for (int i = 0; i < want.Count(); ++i) {
    const int c = i % want.Columns(), row = i / want.Columns();
    EXPECT_EQ(work.Tile(c, row) != nullptr, want.Tile(c, row) != nullptr) << c << "," << row;
    if (work.Tile(c, row) != nullptr && want.Tile(c, row) != nullptr) {
      // Whole blocks: pixels past the image's edge too.
      const auto* a = work.Tile(c, row);
      const auto* b = want.Tile(c, row);
      EXPECT_EQ(std::memcmp(a->Pixels(), b->Pixels(), size_t(a->BytesPerRow()) * 128), 0) << c << "," << row;
    }
    EXPECT_EQ(work.Counter(i).count, want.Counter(i).count) << c << "," << row;
  }
}

TEST(ViewFilter, ColourWorkCopyIsTheOrBlitOfTheShownArea) {
  FilterDoc d;
  CDizovLayer* l32 = d.AddLayer(LAYER_32BPP);
  FillWorkSource(l32->img32);
  l32->OnUpdate();
  const int i32 = d.engine.ActiveIndex();
  CDizovLayer* l64 = d.AddLayer(LAYER_64BPP);
  FillWorkSource(l64->img64);
  l64->OnUpdate();
  const int i64 = d.engine.ActiveIndex();
  // At 100 % the rectangle cuts cells on every side and holds whole ones; at 50 % it runs past
  // the level's right and bottom edges, whose cells the image cuts off.
  for (const double zoom : {1.0, 0.5}) {
    SCOPED_TRACE(zoom);
    d.Info().SetZoom(zoom);
    d.F().WorkUpdate({i32, i64}, 7);
    ASSERT_EQ(d.F().WorkNum(), 2);
    NRECT r = d.F().ShownMipmapRect(l32, 1);
    r.Extend(7, 7);
    ASSERT_GT(r.width, 3 * 128);
    ASSERT_GT(r.height, 2 * 128);
    ASSERT_TRUE(d.F().Entry(0)->work32);
    ASSERT_TRUE(d.F().Entry(1)->work64);
    const bool full = zoom == 1.0;
    ExpectWorkCopyIsTheBlit(full ? l32->img32 : *l32->mip32.Level(1), *d.F().Entry(0)->work32, r);
    ExpectWorkCopyIsTheBlit(full ? l64->img64 : *l64->mip64.Level(1), *d.F().Entry(1)->work64, r);
  }
}

TEST(ViewFilter, EditTargetAndDepthPickTheWorkImages) {
  FilterDoc d;
  CDizovLayer* one = d.AddLayer(LAYER_1BPP);
  const int iOne = d.engine.ActiveIndex();
  one->img1.PixelSet(500, 400, TBpp1{1});
  one->OnUpdate();
  CDizovLayer* masked = d.AddLayer(LAYER_8BPP);
  const int iMasked = d.engine.ActiveIndex();
  masked->CreateMask();
  ASSERT_TRUE(masked->OpMask());
  CDizovLayer* deep = d.AddLayer(LAYER_64BPP);
  const int iDeep = d.engine.ActiveIndex();
  CDizovLayer* eight = d.AddLayer(LAYER_8BPP);
  const int iEight = d.engine.ActiveIndex();
  CDizovLayer* folder = d.AddLayer(LAYER_FOLDER);
  const int iFolder = d.engine.ActiveIndex();
  (void)deep, (void)eight, (void)folder;

  struct Want {
    bool w64, w32, w8, w1, mask;
  };
  auto check = [&](const CDizovViewFilter::Data* e, Want w) {
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(bool(e->work64), w.w64);
    EXPECT_EQ(bool(e->work32), w.w32);
    EXPECT_EQ(bool(e->work8), w.w8);
    EXPECT_EQ(bool(e->work1), w.w1);
    EXPECT_EQ(bool(e->workMask), w.mask);
  };
  const std::vector<int> list = {iOne, iMasked, iDeep, iEight, iFolder, 999};
  d.Info().SetZoom(1.0);
  d.F().WorkUpdate(list, 0);
  ASSERT_EQ(d.F().WorkNum(), 6);
  check(d.F().Entry(0), {false, false, false, true, false});
  EXPECT_EQ(d.F().Entry(0)->work1->PixelGet(500, 400).v, 1);
  check(d.F().Entry(1), {false, false, false, false, true});
  check(d.F().Entry(2), {true, false, false, false, false});
  check(d.F().Entry(3), {false, false, true, false, false});
  check(d.F().Entry(4), {false, false, false, false, false});
  check(d.F().Entry(5), {false, false, false, false, false});
  EXPECT_EQ(d.F().LayerIndex(5), 999);

  d.Info().SetZoom(0.25);  // level 2: the 1-bit layer is shown through its 8-bit level
  d.F().WorkUpdate(list, 0);
  check(d.F().Entry(0), {false, false, true, false, false});
  EXPECT_EQ(d.F().Entry(0)->work8->Width(), one->mip1.Level(2)->Width());
  EXPECT_GT(d.F().Entry(0)->work8->PixelGet(125, 100).v, 0);
  check(d.F().Entry(1), {false, false, false, false, true});
  EXPECT_EQ(d.F().Entry(1)->workMask->Width(), masked->Mask()->mip.Level(2)->Width());

  // Full-resolution empty images for 64- and 32-bit layers only.
  d.F().WorkUpdateFull(list);
  EXPECT_TRUE(d.F().Full());
  check(d.F().Entry(0), {false, false, false, false, false});
  check(d.F().Entry(2), {true, false, false, false, false});
  EXPECT_EQ(d.F().Entry(2)->work64->Width(), 1000);
  check(d.F().Entry(3), {false, false, false, false, false});
}

TEST(ViewFilter, IndexQueries) {
  FilterDoc d;
  d.AddLayer(LAYER_32BPP);
  d.AddLayer(LAYER_32BPP);
  d.F().WorkUpdate({1, 0, 1}, 0);
  EXPECT_EQ(d.F().WorkNum(), 3);
  EXPECT_EQ(d.F().LayerIndex(-1), -1);
  EXPECT_EQ(d.F().LayerIndex(3), -1);
  EXPECT_EQ(d.F().LayerIndex(1), 0);
  EXPECT_EQ(d.F().WorkIndex(1), 0);
  EXPECT_EQ(d.F().WorkIndex(0), 1);
  EXPECT_EQ(d.F().WorkIndex(2), -1);
  d.F().ClearData();
  EXPECT_EQ(d.F().WorkNum(), 0);
  EXPECT_TRUE(d.F().Active()) << "flags unchanged";
  d.F().WorkClear();
  EXPECT_FALSE(d.F().Active());
}

TEST(ViewFilter, WorkClearRefreshesTheLayersOnlyAfterAFullPreview) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    FilterDoc d;
    CDizovLayer* l = d.AddLayer(LAYER_32BPP);
    l->OnUpdate();
    CBltInfo<TBpp32> info;
    info.type = BLT_COPY;
    info.color = TBpp32::FromValue(0xFFFF0000u);
    l->img32.Fill(&info, 0, 0, 1000, 800);  // the levels are not told
    ASSERT_EQ(l->mip32.Level(1)->PixelGet(10, 10).Value(), 0u);
    if (full)
      d.F().WorkUpdateFull();
    else
      d.F().WorkUpdate(0);
    d.F().WorkClear();
    EXPECT_EQ(l->mip32.Level(1)->PixelGet(10, 10).Value(), full ? 0xFFFF0000u : 0u);
    EXPECT_EQ(d.F().WorkNum(), 0);
    EXPECT_FALSE(d.F().Full());
  }
}

TEST(ViewFilter, FilterRectFollowsTheColouredSelection) {
  FilterDoc d;
  CDizovLayer* l = d.AddLayer(LAYER_32BPP);
  l->SetOffset(10, 20);
  d.Info().SetZoom(1.0);
  CDizovSelect* sel = d.engine.CurrentSelect();
  // No selection content: the shown area, in layer coordinates, grown by 128.
  EXPECT_EQ(d.F().FilterRect(), NRECT(290, 230, 528, 428));
  // Flat cells only (a select-all) do not narrow it.
  for (int r = 0; r < sel->mask.Rows(); ++r)
    for (int c = 0; c < sel->mask.Columns(); ++c) sel->mask.SetTileColor(c, r, TBpp8{255});
  EXPECT_EQ(d.F().FilterRect(), NRECT(290, 230, 528, 428));
  // An allocated tile narrows it to the coloured cells.
  sel->mask.Clear();
  sel->mask.PixelSet(600, 300, TBpp8{255});
  // Cell (512, 256, 128, 128) within the shown area, moved by the offset, grown by 128.
  EXPECT_EQ(d.F().FilterRect(), NRECT(502, 236, 256, 256));

  // The preview record takes the shown area of the edit target and the selection of the level.
  CFilterInfo info;
  SetFilterInfoPreview(&d.view, l, &info);
  EXPECT_EQ(info.rect, NRECT(290, 230, 528, 428));
  EXPECT_EQ(info.mask, &sel->mask);
  EXPECT_EQ(info.ofsX, 10);
  EXPECT_EQ(info.ofsY, 20);
  sel->mask.Clear();
  CFilterInfo none;
  SetFilterInfoPreview(&d.view, l, &none);
  EXPECT_EQ(none.mask, nullptr);
}

}  // namespace
}  // namespace kelm::view_test
