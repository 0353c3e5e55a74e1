// The edit copies cell by cell, the canvas-size step, memory accounting, the activation
// counters, the initialiser's log sections and the companions.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "dizov/diag/bench_counter.h"
#include "dizov/diag/trace_log.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/engine/engine_merged.h"
#include "dizov/engine/engine_overlay.h"
#include "dizov/model/select.h"
#include "engine_fixture.h"

namespace kelm::engine_test {
namespace {

// Paints every pixel of a w x h 32-bit layer from its position.
void Paint(CImageTile<CImage32, 128>& img) {
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x)
      img.PixelSet(x, y, TBpp32::FromValue(0xFF000000u | uint32_t(x * 7 + y * 131)));
}

// Returns a snapshot by value, in cell order row by row, so that counts taken before and after a
// refresh can be compared. A count that rose means the cell was written again, even with equal
// pixels.
std::vector<uint64_t> CountersOf(const CImageTile<CImage32, 128>& img) {
  std::vector<uint64_t> c;
  for (int i = 0; i < img.Count(); ++i) c.push_back(img.Counter(i).count);
  return c;
}

TEST(EngineEditCopy, RectangleRefreshTouchesOnlyItsCells) {
  // 300 x 200: 3 x 2 cells. Whole-image refreshes copy every cell again; one pixel narrower
  // touches only the cells under the rectangle.
  Doc d(300, 200);
  d.Build({{LAYER_32BPP}});
  CDizovEngine& e = d.engine;
  Paint(d.L(0)->img32);
  e.UpdateCopy();
  const std::vector<uint64_t> before = CountersOf(e.copy32);

  // Nothing was painted since the last refresh, yet each count must rise: a rectangle covering the
  // whole image copies without looking for changes.
  e.UpdateCopy(0, 0, 300, 200);
  std::vector<uint64_t> after = CountersOf(e.copy32);
  for (size_t i = 0; i < after.size(); ++i) EXPECT_GT(after[i], before[i]) << "cell " << i;

  const std::vector<uint64_t> mid = after;
  // Cell (2, 1) is index 5, in the bottom row. Its address is kept to show that the next refresh
  // leaves the tile itself in place, besides its count.
  const CImage32* kept = e.copy32.Tile(2, 1);
  // Columns 0 to 298 still reach the third cell, which starts at 256, while rows 0 to 126 end
  // inside the first row of cells. So cells 0 to 2 change and 3 to 5 do not.
  e.UpdateCopy(0, 0, 299, 127);  // the top row of cells only
  after = CountersOf(e.copy32);
  for (int i = 0; i < 3; ++i) EXPECT_GT(after[size_t(i)], mid[size_t(i)]) << "cell " << i;
  for (int i = 3; i < 6; ++i) EXPECT_EQ(after[size_t(i)], mid[size_t(i)]) << "cell " << i;
  EXPECT_EQ(e.copy32.Tile(2, 1), kept);

  // The copy equals the layer everywhere after either refresh.
  for (int y = 0; y < 200; y += 7)
    for (int x = 0; x < 300; x += 5)
      ASSERT_EQ(e.copy32.PixelGet(x, y), d.L(0)->img32.PixelGet(x, y)) << x << "," << y;
}

TEST(EngineEditCopy, RevertingARectangleRestoresExactlyItsPixels) {
  // Per depth: the layer changes everywhere after the copy; reverting (50, 40, 100, 90) brings
  // back the copy inside it and keeps the later change outside.
  struct Row {
    TLayerType kind;
  };
  for (Row row : {Row{LAYER_32BPP}, Row{LAYER_64BPP}, Row{LAYER_8BPP}, Row{LAYER_16BPP},
                  Row{LAYER_1BPP}, Row{LAYER_PEN}}) {
    SCOPED_TRACE(int(row.kind));
    Doc d(260, 180);
    d.Build({{row.kind}});
    CDizovLayer* l = d.L(0);
    // Generic because image and pixel types differ by depth. The order is essential: paint
    // "before", copy it, then paint "later" over the layer, so that the copy holds the only trace
    // of the first pattern.
    auto check = [&](auto& img, auto before, auto later) {
      for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 260; ++x) img.PixelSet(x, y, before(x, y));
      d.engine.UpdateCopy();
      for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 260; ++x) img.PixelSet(x, y, later(x, y));
      // The expected result asks r.Inside for each pixel, so it follows NRECT's own rule for the
      // edges. Checking the full image catches a revert that restores whole cells instead of the
      // rectangle.
      const NRECT r(50, 40, 100, 90);
      d.engine.UnsyncCopy(&r);
      for (int y = 0; y < 180; ++y) {
        for (int x = 0; x < 260; ++x) {
          const auto want = r.Inside(x, y) ? before(x, y) : later(x, y);
          ASSERT_EQ(img.PixelGet(x, y), want) << x << "," << y;
        }
      }
      // Without a rectangle the whole layer goes back. This also proves that the partial revert
      // left the copy unchanged, since the first pattern must still be there in full.
      d.engine.UnsyncCopy();
      for (int y = 0; y < 180; y += 3)
        for (int x = 0; x < 260; x += 3) ASSERT_EQ(img.PixelGet(x, y), before(x, y));
    };
    switch (row.kind) {
      case LAYER_64BPP:
        // Top channel FFFF before and 8000 later: the two patterns differ at every pixel, so one
        // wrongly restored or wrongly kept cannot pass by chance.
        check(l->img64, [](int x, int y) { return TBpp64::FromValue(0xFFFF000000000000ull | uint64_t(x * 977 + y)); },
              [](int x, int y) { return TBpp64::FromValue(0x8000000000000000ull | uint64_t(x + y * 3)); });
        break;
      case LAYER_8BPP:
        check(l->img8, [](int x, int y) { return TBpp8{uint8_t(x + y)}; },
              [](int x, int y) { return TBpp8{uint8_t(x * y + 1)}; });
        break;
      case LAYER_16BPP:
        check(l->img16, [](int x, int y) { return TBpp16{uint16_t(x * 300 + y)}; },
              [](int x, int) { return TBpp16{uint16_t(x + 7)}; });
        break;
      case LAYER_1BPP:
        check(l->img1, [](int x, int y) { return TBpp1{uint8_t((x ^ y) & 1)}; },
              [](int x, int) { return TBpp1{uint8_t(x % 3 == 0)}; });
        break;
      // Takes LAYER_32BPP and LAYER_PEN, both of which keep their pixels in img32.
      default:
        check(l->img32, [](int x, int y) { return TBpp32::FromValue(0xFF000000u | uint32_t(x * 3 + y)); },
              [](int x, int y) { return TBpp32::FromValue(0x80000000u | uint32_t(x + y * 5)); });
        break;
    }
  }
}

TEST(EngineEditCopy, SelectionAndMaskCopies) {
  Doc d(200, 150);
  d.Build({{LAYER_32BPP}});
  CDizovEngine& e = d.engine;
  CDizovSelect* s = e.CurrentSelect();
  s->mask.PixelSet(10, 10, TBpp8{200});
  // Activation is what brings the selection's mask into copySelect here, so the 200 has to be
  // painted before it.
  e.SetActive();
  EXPECT_EQ(e.copySelect.PixelGet(10, 10).v, 200);
  s->mask.PixelSet(10, 10, TBpp8{5});
  s->mask.PixelSet(150, 100, TBpp8{9});
  // Holds (10, 10) but not (150, 100): the first pixel returns from 5 to 200, the second keeps its
  // 9 until the refresh below carries it into the copy.
  const NRECT r(0, 0, 50, 50);
  e.UnsyncCopySelect(&r);
  EXPECT_EQ(s->mask.PixelGet(10, 10).v, 200);
  EXPECT_EQ(s->mask.PixelGet(150, 100).v, 9);
  e.UpdateCopySelect(140, 90, 20, 20);
  EXPECT_EQ(e.copySelect.PixelGet(150, 100).v, 9);

  e.AddLayerLM();
  // Mask pixels are 16 bits wide; 1234 would not survive a copy through 8 bits.
  d.L(0)->Mask()->image.PixelSet(3, 4, TBpp16{1234});
  e.UpdateCopyLM(0, 0, 10, 10);
  EXPECT_EQ(e.copyLM.PixelGet(3, 4).v, 1234);
  e.RemoveLayerLM();
  // Removing the mask must also empty its copy, or old mask pixels would remain for a later
  // revert.
  EXPECT_TRUE(e.copyLM.ColoredRect().IsNull());
}

TEST(EngineCanvas, ResizeClampsAndSizesEveryBuffer) {
  struct Row {
    int w, h, ew, eh;
  };
  // Sizes are held to 1 to 32760 a side: 0 x -5 becomes 1 x 1, and 40000 x 7 becomes 32760 x 7,
  // each side clamped on its own.
  for (Row row : {Row{100, 60, 100, 60}, Row{0, -5, 1, 1}, Row{40000, 7, 32760, 7}, Row{3, 2, 3, 2}}) {
    SCOPED_TRACE(row.w);
    Doc d(10, 10);
    // The document starts at 10 x 10, so a buffer that OnResize forgot would still show the old
    // size.
    d.engine.OnResize(row.w, row.h);
    CDizovEngine& e = d.engine;
    EXPECT_EQ(e.Width(), row.ew);
    EXPECT_EQ(e.Height(), row.eh);
    for (auto* img : {&e.copy8, &e.copySelect}) {
      EXPECT_EQ(img->Width(), row.ew);
      EXPECT_EQ(img->Height(), row.eh);
    }
    EXPECT_EQ(e.copy1.Width(), row.ew);
    EXPECT_EQ(e.copy64.Height(), row.eh);
    EXPECT_EQ(e.copyLM.Width(), row.ew);
    EXPECT_EQ(e.pixelCache.Width(), row.ew);
    EXPECT_EQ(e.lineCacheNum, row.eh);
    // A quarter of the canvas; a plain image is never smaller than 1 x 1.
    EXPECT_EQ(e.previewCache->Width(), std::max(row.ew / 4, 1));
    EXPECT_EQ(e.previewCache->Height(), std::max(row.eh / 4, 1));
    EXPECT_EQ(e.density.dens8.Width(), row.ew);
    EXPECT_EQ(e.Merged()->image.Width(), row.ew);
    // One entry per cell of the merged image, so it must be resized along with it: 32760 x 7 has
    // 256 columns and one row.
    EXPECT_EQ(e.Merged()->built.size(), size_t(e.Merged()->image.Columns() * e.Merged()->image.Rows()));
    // The merged cache's pyramid follows the shared level rule, from the base size.
    int lw = 0, lh = 0;
    MipLevelSize(row.ew, row.eh, 3, &lw, &lh);
    EXPECT_EQ(e.Merged()->mipmap.Level(3)->Width(), lw);
    EXPECT_EQ(e.Merged()->mipmap.Level(3)->Height(), lh);
  }
}

TEST(EngineCanvas, MaskLevelsFollowTheLevelRule) {
  Doc d(1000, 600);
  const CDizovSelect* s = d.engine.CurrentSelect();
  // The sizes fit the base shifted right by k, raised to an even number, and at least 1. 1000 >> 3
  // = 125 gives 126, and 1000 >> 4 = 62 stays 62; halving the 126 would give 63 and then 64, so
  // levels must not be derived from one another.
  const int want[10][2] = {{500, 300}, {250, 150}, {126, 76}, {62, 38}, {32, 18},
                           {16, 10},   {8, 4},     {4, 2},    {2, 2},   {1, 1}};
  for (int k = 1; k <= 10; ++k) {
    CImageTile<CImage8, 128>* level = const_cast<CDizovSelect*>(s)->mipmap.Level(k);
    EXPECT_EQ(level->Width(), want[k - 1][0]) << k;
    EXPECT_EQ(level->Height(), want[k - 1][1]) << k;
  }
}

TEST(EngineCanvas, SizeCountsTilesAtTheirDepth) {
  Doc d(300, 200);
  d.Build({{LAYER_1BPP}});
  CDizovEngine& e = d.engine;
  // Taken after Build, so whatever the document already holds cancels out of the difference.
  const uint64_t base = e.Size();
  e.copy64.TileAlloc(0, 0);
  e.copy32.TileAlloc(1, 0);
  e.copy16.TileAlloc(0, 1);
  e.copy8.TileAlloc(1, 1);
  e.copy1.TileAlloc(2, 1);
  e.pixelCache.TileAlloc(2, 0);
  // A cell has 128 x 128 = 16384 pixels: 8, 4, 2 and 1 bytes each for the first four, one bit each
  // (2048 bytes) for copy1, and 4 bytes each for pixelCache.
  EXPECT_EQ(e.Size() - base, 131072u + 65536u + 32768u + 16384u + 2048u + 65536u);
}

TEST(EngineActivation, RunsItsSixStagesUnderTheirCounters) {
  Doc d(64, 64);
  d.Build({{LAYER_32BPP}, {LAYER_FOLDER}});
  CDizovBench* bench = DizovBench();
  bench->SetEnabled(true);
  // The bench is reached through a shared pointer, so counts from earlier work are dropped before
  // measuring.
  bench->ClearActive();
  d.engine.Animation()->SetEnabled(true);
  d.engine.SetActive(0);
  // Each stage's clock span is summed into its own counter, and only there.
  for (int k = BENCH_ACTIVE_COPY; k <= BENCH_ACTIVE_ONION; ++k) EXPECT_GT(bench->Clock(k), 0) << k;
  bench->ClearActive();
  bench->SetEnabled(false);
  // The same activation with the bench off must leave the cleared counters at zero.
  d.engine.SetActive(0);
  for (int k = BENCH_ACTIVE_COPY; k <= BENCH_ACTIVE_ONION; ++k) EXPECT_EQ(bench->Clock(k), 0) << k;
  EXPECT_EQ(d.engine.Animation()->frames, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(d.engine.Animation()->activeFrame, 0);
}

TEST(EngineInitialize, WritesItsFourLogSections) {
  const std::string path = ::testing::TempDir() + "engine_log.txt";
  // Opened before the document exists, because the sections are written while its engine is being
  // set up. Widening the path char by char holds for ASCII paths.
  ASSERT_TRUE(CDizovLog::Open(std::wstring(path.begin(), path.end())));
  {
    Doc d(20, 10);
  }
  CDizovLog::Close();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string log = text.str();
  size_t at = 0;
  for (const char* name : {"Engine Resize", "Engine Clear", "Engine AddSelect", "Engine Comic"}) {
    // Each search starts at the previous section's End, so the loop checks order as well as
    // presence: a section that was nested in an earlier one or came too soon would not be found.
    const size_t begin = log.find(std::string("Begin: ") + name, at);
    ASSERT_NE(begin, std::string::npos) << name;
    const size_t end = log.find(std::string("End: ") + name, begin);
    ASSERT_NE(end, std::string::npos) << name;
    at = end;
  }
  std::remove(path.c_str());
}

TEST(EngineCompanions, CreatedWithTheirDefaults) {
  Doc d;
  CDizovEngine& e = d.engine;
  ASSERT_NE(e.Animation(), nullptr);
  EXPECT_EQ(e.Animation()->engine, &e);
  EXPECT_FALSE(e.Animation()->enabled);
  EXPECT_EQ(e.Animation()->fps, 24);
  EXPECT_EQ(e.Animation()->onionNum, 1);
  EXPECT_EQ(e.Timeline()->engine, &e);
  EXPECT_FALSE(e.Timeline()->flag);
  EXPECT_EQ(e.Merged()->engine, &e);
  EXPECT_FALSE(e.Merged()->cacheEnabled);
  EXPECT_TRUE(e.Merged()->dirtyRect.IsNull());
  EXPECT_EQ(e.Overlay()->OverlayNum(), 0);
  EXPECT_FALSE(e.CMS()->enabled);
  EXPECT_TRUE(e.CMS()->blackPoint);
  EXPECT_NE(e.CMS()->profile[0], nullptr);  // the built-in sRGB display profile
  EXPECT_EQ(e.CMS()->profile[3], nullptr);
}

TEST(EngineCompanions, OverlaysUpToEightCopiedWithTheirOffset) {
  Doc d(300, 200);
  d.Build({{LAYER_32BPP}});
  CDizovEngineOverlay* o = d.engine.Overlay();
  CImage32 img;
  // 130 is wider than one 128-pixel cell, so the pixel (129, 39) changed below lies in the second
  // cell and a copy of the first cell alone would fail.
  img.Resize(130, 40);
  img.Fill(TBpp32::FromValue(0xFF00FF00u));
  for (int k = 0; k < 8; ++k) EXPECT_NE(o->AddOverlay(&img), nullptr) << k;
  // The ninth overlay is refused with null, and so are indices just outside 0 to 7.
  EXPECT_EQ(o->AddOverlay(), nullptr);
  EXPECT_EQ(o->Overlay(8), nullptr);
  EXPECT_EQ(o->Overlay(-1), nullptr);
  o->Overlay(3)->SetOfs(17, -4);
  o->Overlay(3)->image.PixelSet(129, 39, TBpp32::FromValue(0xFF123456u));
  // A picture of one colour averages to that same colour, so the level's pixel can be compared
  // exactly.
  EXPECT_EQ(o->Overlay(0)->mipmap.Level(1)->PixelGet(10, 10).Value(), 0xFF00FF00u);

  CDizovEngine copy(d.param);
  copy.Copy(d.engine);
  ASSERT_EQ(copy.Overlay()->OverlayNum(), 8);
  const COverlayImage* c = copy.Overlay()->Overlay(3);
  EXPECT_EQ(c->ofsX, 17);
  EXPECT_EQ(c->ofsY, -4);
  EXPECT_EQ(c->image.PixelGet(129, 39).Value(), 0xFF123456u);
  // An untouched pixel beside the changed one shows that the whole picture came across, not just
  // the later edit.
  EXPECT_EQ(c->image.PixelGet(0, 0).Value(), 0xFF00FF00u);

  // Every initialiser drops the overlays.
  copy.Initialize(10, 10);
  EXPECT_EQ(copy.Overlay()->OverlayNum(), 0);
}

}  // namespace
}  // namespace kelm::engine_test
