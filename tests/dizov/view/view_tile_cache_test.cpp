// The display-tile cache: slot counts, lookups by position and exact zoom, eviction of the least
// recently used tile, dirty marking and partial redraws.
#include <ios>
#include <vector>

#include "dizov/view/view_tile_cache.h"
#include "kelm/image/img_32.h"
#include "tests/dizov/view/view_fixture.h"

namespace kelm::view_test {
namespace {

constexpr uint32_t kMarker = 0xFF123456u;
constexpr uint32_t kPaper = 0xFFFFFFFFu;
constexpr uint32_t kOuter = 0xFF707070u;

// A document on an opaque white paper, so an empty canvas draws as white.
struct CacheDoc : ViewDoc {
  explicit CacheDoc(int w = 1000, int h = 1000) : ViewDoc(w, h) { engine.checkerBG = false; }
  CDizovViewGPU& Cache() { return *view.GPU(); }
  CDizovViewDraw* Draw() { return view.Draw(); }
  int Occupied() {
    int n = 0;
    for (int i = 0; i < Cache().SlotCount(); ++i) n += Cache().SlotAt(i)->image ? 1 : 0;
    return n;
  }
};

TEST(ViewTileCache, SlotCountFollowsTheViewSize) {
  CacheDoc d;
  EXPECT_EQ(d.Cache().SlotCount(), 64);
  EXPECT_EQ(d.Cache().MaxCacheMB(), 4.0);
  EXPECT_EQ(d.Cache().CacheMB(), 0.0);
  struct Case {
    int w, h, slots;
    double maxMB;
  };
  const Case cases[] = {
      {1920, 1080, 2304, 144.0}, {100, 50, 16, 1.0}, {256, 130, 96, 6.0}, {127, 255, 32, 2.0},
  };
  for (const Case& c : cases) {
    d.view.Resize(c.w, c.h);
    EXPECT_EQ(d.Cache().SlotCount(), c.slots) << c.w << "x" << c.h;
    EXPECT_EQ(d.Cache().MaxCacheMB(), c.maxMB) << c.w << "x" << c.h;
    EXPECT_EQ(d.Cache().CacheMB(), 0.0);
  }
  bool clean;
  d.Cache().Get(d.Draw(), 0, 0, 0, 1.0, clean, false);
  d.Cache().Get(d.Draw(), 128, 0, 0, 1.0, clean, false);
  EXPECT_EQ(d.Cache().CacheMB(), 0.125);
}

TEST(ViewTileCache, GetDrawsNewTilesAndFindsCleanOnes) {
  CacheDoc d;
  CDizovViewGPU& c = d.Cache();
  bool clean = true;
  EXPECT_EQ(c.Get(d.Draw(), 0, 0, 0, 1.0, clean, true), nullptr) << "noCreate finds nothing";
  CImage32* t = c.Get(d.Draw(), 256, 128, 0, 1.0, clean, false);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(clean);
  EXPECT_EQ(t->Width(), 128);
  EXPECT_EQ(t->PixelGet(5, 5).Value(), kPaper);
  const CDizovViewGPU::Slot* s = c.SlotAt(0);
  EXPECT_EQ(s->rect, NRECT(256, 128, 128, 128));
  EXPECT_EQ(s->zoom, 1.0);
  EXPECT_TRUE(s->dirty.IsNull());
  const uint64_t first = s->stamp;

  CImage32* again = c.Get(d.Draw(), 256, 128, 0, 1.0, clean, false);
  EXPECT_EQ(again, t);
  EXPECT_TRUE(clean);
  EXPECT_GT(c.SlotAt(0)->stamp, first);
  EXPECT_EQ(c.Allocate(256, 128, 1.0), -1) << "cached and clean";
  EXPECT_EQ(c.SlotAt(0)->stamp, c.useCounter);
  EXPECT_EQ(c.GetCached(256, 128, 7, 1.0), t);
  EXPECT_EQ(c.GetCached(256, 129, 0, 1.0), nullptr);

  // A level-2 tile covers 512 canvas pixels and is keyed by its exact zoom.
  CImage32* q = c.Get(d.Draw(), 0, 0, 2, 0.25, clean, false);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(c.SlotAt(1)->rect, NRECT(0, 0, 512, 512));
  EXPECT_EQ(c.GetCached(0, 0, 2, 0.25), q);
  EXPECT_EQ(c.GetCached(0, 0, 1, 0.4999999), nullptr);
  c.Get(d.Draw(), 0, 0, 1, 0.5, clean, false);
  EXPECT_EQ(c.SlotAt(2)->rect, NRECT(0, 0, 256, 256));
  EXPECT_EQ(c.GetCached(0, 0, 1, 0.4999999), nullptr) << "same rectangle, other zoom";
  const int other = c.Allocate(0, 0, 0.4999999);
  EXPECT_EQ(other, 3) << "the near zoom gets a tile of its own";
  EXPECT_EQ(c.SlotAt(3)->rect, c.SlotAt(2)->rect);
}

// A tile allocated but not drawn (a pass cut short by an exception, or bands of it not all
// finished) stays wholly dirty: the next pass draws it instead of showing undrawn pixels.
TEST(ViewTileCache, AnAllocatedTileIsDirtyUntilDrawn) {
  CacheDoc d;
  CDizovViewGPU& c = d.Cache();
  const int i = c.Allocate(128, 0, 1.0);
  ASSERT_EQ(i, 0);
  EXPECT_EQ(c.SlotAt(i)->dirty, NRECT(0, 0, 128, 128));
  EXPECT_EQ(c.DirtyTileNum(), 1);
  EXPECT_EQ(c.Allocate(128, 0, 1.0), i) << "never drawn";
  c.Rasterize(nullptr, i, 128, 0, 0, 1.0, 0);  // draws nothing
  EXPECT_EQ(c.Allocate(128, 0, 1.0), i) << "still never drawn";
  bool clean = true;
  const CImage32* t = c.Get(d.Draw(), 128, 0, 0, 1.0, clean, false);
  EXPECT_FALSE(clean);
  EXPECT_EQ(t->PixelGet(5, 5).Value(), kPaper);
  EXPECT_EQ(c.Allocate(128, 0, 1.0), -1);

  const int j = c.Allocate(256, 0, 1.0);
  ASSERT_EQ(j, 1);
  EXPECT_TRUE(c.WantsWhole(j, 1.0));
  c.RasterizeRows(d.Draw(), j, 256, 0, 0, 1.0, 0, 128, 0);
  EXPECT_EQ(c.Allocate(256, 0, 1.0), j) << "every band drawn, not finished";
  c.FinishRows(d.Draw(), j, 256, 0, 1.0);
  EXPECT_EQ(c.Allocate(256, 0, 1.0), -1);
  EXPECT_EQ(c.DirtyTileNum(), 0);
}

TEST(ViewTileCache, AFullCacheReleasesTheOldestTileOnEveryLookup) {
  CacheDoc d(4000, 4000);
  d.view.Resize(100, 50);  // 16 slots
  CDizovViewGPU& c = d.Cache();
  ASSERT_EQ(c.SlotCount(), 16);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(c.Allocate(i * 128, 0, 1.0), i);
  // Newer uses of slots 0 and 1 leave slot 2 with the oldest stamp; GetCached never evicts.
  c.GetCached(0, 0, 0, 1.0);
  c.GetCached(128, 0, 0, 1.0);
  EXPECT_EQ(c.Allocate(15 * 128, 0, 1.0), 15) << "the last free slot";
  for (int i = 0; i < 16; ++i) c.Rasterize(d.Draw(), i, i * 128, 0, 0, 1.0, i);
  EXPECT_EQ(d.Occupied(), 16);
  bool clean;
  EXPECT_NE(c.Get(d.Draw(), 0, 0, 0, 1.0, clean, false), nullptr);
  EXPECT_TRUE(clean);
  EXPECT_EQ(d.Occupied(), 15) << "a full cache evicts even on a hit";
  EXPECT_FALSE(c.SlotAt(2)->image) << "slot 2 held the oldest tile";
  EXPECT_EQ(c.Get(d.Draw(), 3 * 128, 0, 0, 1.0, clean, true), nullptr)
      << "slot 3 lies behind the empty slot 2";
  EXPECT_FALSE(clean);
  // The empty slot takes the next new tile.
  EXPECT_EQ(c.Allocate(99 * 128, 0, 1.0), 2);
  EXPECT_EQ(d.Occupied(), 16);
  // Full again: the lookup of a cached clean tile first releases the oldest (slot 3).
  EXPECT_EQ(c.Allocate(128, 0, 1.0), -1);
  EXPECT_FALSE(c.SlotAt(3)->image);
  EXPECT_EQ(d.Occupied(), 15);
  c.FreeOldest();
  EXPECT_EQ(d.Occupied(), 15) << "FreeOldest does nothing with an empty slot";
}

TEST(ViewTileCache, ACopyBehindAnEmptySlotIsNotFound) {
  CacheDoc d;
  CDizovViewGPU& c = d.Cache();
  bool clean;
  c.Get(d.Draw(), 0, 0, 0, 1.0, clean, false);
  CImage32* b = c.Get(d.Draw(), 128, 0, 0, 1.0, clean, false);
  c.Get(d.Draw(), 256, 0, 0, 1.0, clean, false);
  c.Clear(0, 0, 1.0);
  EXPECT_FALSE(c.SlotAt(0)->image);
  EXPECT_TRUE(c.SlotAt(1)->image) << "touching squares do not overlap";
  CImage32* b2 = c.Get(d.Draw(), 128, 0, 0, 1.0, clean, false);
  EXPECT_FALSE(clean);
  EXPECT_NE(b2, b);
  EXPECT_EQ(c.SlotAt(0)->rect, NRECT(128, 0, 128, 128));
  EXPECT_EQ(c.SlotAt(1)->image.get(), b) << "the old copy stays until it ages out";
  EXPECT_EQ(c.GetCached(128, 0, 0, 1.0), b2) << "the scan meets the new copy first";
}

TEST(ViewTileCache, ClearAtReleasesOverlappingTilesOfEveryZoom) {
  CacheDoc d;
  CDizovViewGPU& c = d.Cache();
  bool clean;
  c.Get(d.Draw(), 0, 0, 0, 1.0, clean, false);      // (0, 0, 128)
  c.Get(d.Draw(), 256, 0, 0, 1.0, clean, false);    // (256, 0, 128)
  c.Get(d.Draw(), 0, 0, 1, 0.5, clean, false);      // (0, 0, 256)
  c.Get(d.Draw(), 512, 512, 2, 0.25, clean, false); // (512, 512, 512)
  c.Clear(128, 128, 1.0);
  EXPECT_TRUE(c.SlotAt(0)->image);
  EXPECT_TRUE(c.SlotAt(1)->image);
  EXPECT_FALSE(c.SlotAt(2)->image);
  EXPECT_TRUE(c.SlotAt(3)->image);
  c.Clear(300, 300, 0.5);  // (300, 300, 256) reaches the zoom-0.25 tile
  EXPECT_FALSE(c.SlotAt(3)->image);
  c.Clear();
  EXPECT_EQ(d.Occupied(), 0);
  EXPECT_EQ(c.SlotCount(), 64);
}

TEST(ViewTileCache, DirtMarksPartsAndReleasesWholeCells) {
  CacheDoc d;
  CDizovViewGPU& c = d.Cache();
  bool clean;
  const NRECT ones[] = {{0, 0, 128, 128}, {128, 0, 128, 128}, {0, 128, 128, 128},
                        {128, 128, 128, 128}, {256, 0, 128, 128}};
  for (const NRECT& r : ones) c.Get(d.Draw(), r.x, r.y, 0, 1.0, clean, false);  // slots 0..4
  c.Get(d.Draw(), 0, 0, 1, 0.5, clean, false);                                     // slot 5
  c.Dirt(NRECT(10, 20, 10, 10), 0.5);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(c.SlotAt(i)->image) << "zoom-1 tile " << i;
  EXPECT_TRUE(c.SlotAt(4)->image) << "outside the 256 cell";
  EXPECT_TRUE(c.SlotAt(4)->dirty.IsNull());
  EXPECT_EQ(c.SlotAt(5)->dirty, NRECT(10, 20, 10, 10));
  c.Dirt(NRECT(100, 5, 3, 3), 0.5);
  EXPECT_EQ(c.SlotAt(5)->dirty, NRECT(10, 5, 93, 25)) << "the bounding union";
  EXPECT_TRUE(c.HasDirtyTile());
  EXPECT_EQ(c.DirtyTileNum(), 1);

  // A rectangle over one whole 128 cell and part of the next: the whole cell releases every
  // tile over it, whatever its zoom; the part is marked.
  c.Clear();
  c.Get(d.Draw(), 0, 0, 0, 1.0, clean, false);    // slot 0
  c.Get(d.Draw(), 128, 0, 0, 1.0, clean, false);  // slot 1
  c.Get(d.Draw(), 0, 0, 1, 0.5, clean, false);    // slot 2
  c.Dirt(NRECT(0, 0, 140, 128), 1.0);
  EXPECT_FALSE(c.SlotAt(0)->image);
  EXPECT_FALSE(c.SlotAt(2)->image) << "the zoom-0.5 tile over the whole cell goes too";
  ASSERT_TRUE(c.SlotAt(1)->image);
  EXPECT_EQ(c.SlotAt(1)->dirty, NRECT(0, 0, 12, 128));
}

TEST(ViewTileCache, ClearDelayKeepsTilesWhollyDirty) {
  CacheDoc d;
  CDizovViewGPU& c = d.Cache();
  EXPECT_FALSE(c.HasDirtyTile());
  bool clean;
  c.Get(d.Draw(), 0, 0, 0, 1.0, clean, false);
  c.Get(d.Draw(), 0, 0, 2, 0.25, clean, false);
  c.Get(d.Draw(), 640, 0, 0, 1.0, clean, false);
  c.ClearDelay();
  EXPECT_EQ(c.DirtyTileNum(), 3);
  EXPECT_TRUE(c.HasDirtyTile());
  EXPECT_EQ(c.SlotAt(1)->dirty, NRECT(0, 0, 512, 512));
  // A dirty tile is handed out for drawing again, and drawing cleans it.
  EXPECT_EQ(c.Allocate(640, 0, 1.0), 2);
  c.Rasterize(d.Draw(), 2, 640, 0, 0, 1.0, 3);
  EXPECT_EQ(c.DirtyTileNum(), 2);
  CImage32* t = c.Get(d.Draw(), 0, 0, 0, 1.0, clean, false);
  EXPECT_FALSE(clean);
  EXPECT_NE(t, nullptr);
  EXPECT_EQ(c.DirtyTileNum(), 1);
}

// Every pixel of the tile: the paper inside `drawn`, the marker elsewhere (tile pixels).
void ExpectDrawnOnly(const CImage32& t, const NRECT& drawn) {
  int wrong = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const uint32_t want = drawn.Inside(x, y) ? kPaper : kMarker;
      if (t.PixelGet(x, y).Value() != want && ++wrong < 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << t.PixelGet(x, y).Value();
    }
  EXPECT_EQ(wrong, 0);
}

TEST(ViewTileCache, PartialRedrawIsAlignedToWholeDisplayPixels) {
  CacheDoc d(4000, 4000);
  CDizovViewGPU& c = d.Cache();
  struct Case {
    double zoom;
    int level;
    NRECT dirty;  // canvas pixels relative to the tile's corner
    NRECT drawn;  // tile pixels
  };
  const Case cases[] = {
      {1.0, 0, NRECT(3, 5, 4, 4), NRECT(3, 5, 4, 4)},
      {0.5, 1, NRECT(3, 5, 4, 4), NRECT(1, 2, 3, 3)},
      {0.25, 2, NRECT(9, 0, 1, 1), NRECT(2, 0, 1, 1)},
      {0.125, 3, NRECT(1016, 1000, 8, 24), NRECT(127, 125, 1, 3)},
      // Whole-tile dirt redraws the whole tile.
      {0.5, 1, NRECT(0, 0, 256, 256), NRECT(0, 0, 128, 128)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.zoom);
    c.Clear();
    const int side = int(128 / k.zoom);
    const int x = side * 2, y = side;
    const int i = c.Allocate(x, y, k.zoom);
    ASSERT_GE(i, 0);
    c.Rasterize(d.Draw(), i, x, y, k.level, k.zoom, 5);  // drawn once: clean
    CImage32* t = c.SlotAt(i)->image.get();
    t->Fill(TBpp32::FromValue(kMarker));
    c.DirtPart(x, y, k.zoom, NRECT(x + k.dirty.x, y + k.dirty.y, k.dirty.width, k.dirty.height));
    ASSERT_EQ(c.SlotAt(i)->dirty, k.dirty);
    c.Rasterize(d.Draw(), i, x, y, k.level, k.zoom, 5);
    EXPECT_TRUE(c.SlotAt(i)->dirty.IsNull());
    ExpectDrawnOnly(*t, k.drawn);
  }
}

TEST(ViewTileCache, PartialRedrawPaintsBeyondTheCanvasInTheOuterColour) {
  CacheDoc d(300, 200);
  CDizovViewGPU& c = d.Cache();
  const int i = c.Allocate(256, 128, 1.0);
  c.Rasterize(d.Draw(), i, 256, 128, 0, 1.0, 0);  // drawn once: clean
  CImage32* t = c.SlotAt(i)->image.get();
  t->Fill(TBpp32::FromValue(kMarker));
  c.DirtPart(256, 128, 1.0, NRECT(256, 128, 10, 10));
  c.Rasterize(d.Draw(), i, 256, 128, 0, 1.0, 0);
  EXPECT_EQ(t->PixelGet(5, 5).Value(), kPaper);
  EXPECT_EQ(t->PixelGet(20, 20).Value(), kMarker) << "inside the canvas, clean";
  EXPECT_EQ(t->PixelGet(44, 20).Value(), kOuter) << "canvas x 300";
  EXPECT_EQ(t->PixelGet(20, 72).Value(), kOuter) << "canvas y 200";
  EXPECT_EQ(t->PixelGet(43, 71).Value(), kMarker);
  // Rasterize of -1 or an empty slot does nothing.
  c.Rasterize(d.Draw(), -1, 0, 0, 0, 1.0, 0);
  c.Rasterize(d.Draw(), 40, 0, 0, 0, 1.0, 0);
  EXPECT_FALSE(c.SlotAt(40)->image);
}

// A tile drawn only where the window shows it (by Rasterize, by Get, or in bands of rows), then
// shown further (a scroll, or a rectangle reaching past its edges): the new part is drawn, the
// drawn part is not drawn again, the rest is never drawn, and no lookup takes an undrawn part
// for clean. Wholly dirty again, it is drawn anew, in bands as well.
TEST(ViewTileCache, APartlyDrawnTileGrowsWithoutRedrawingItsDrawnPart) {
  constexpr uint32_t kOld = 0xFF654321u;
  CacheDoc d(4000, 4000);
  CDizovViewGPU& c = d.Cache();
  struct Case {
    double zoom;
    int level;
    NRECT first, then;       // shown canvas pixels relative to the tile's corner
    NRECT drawn, grown;      // tile pixels drawn after each
  };
  const Case cases[] = {
      {1.0, 0, NRECT(-20, 70, 100, 300), NRECT(60, 40, 200, 30), NRECT(0, 70, 80, 58),
       NRECT(0, 40, 128, 88)},
      {0.5, 1, NRECT(3, 5, 40, 30), NRECT(3, 5, 41, 90), NRECT(1, 2, 21, 16), NRECT(1, 2, 21, 46)},
      {0.125, 3, NRECT(-500, -500, 600, 600), NRECT(900, 900, 300, 300), NRECT(0, 0, 13, 13),
       NRECT(0, 0, 128, 128)},
  };
  enum Route { kRasterize, kGet, kRows };
  for (const Case& k : cases)
    for (const Route route : {kRasterize, kGet, kRows}) {
      SCOPED_TRACE(testing::Message() << "zoom " << k.zoom << " route " << int(route));
      c.Clear();
      const int side = int(128 / k.zoom);
      const int x = side * 2, y = side;
      const NRECT first(x + k.first.x, y + k.first.y, k.first.width, k.first.height);
      const NRECT then(x + k.then.x, y + k.then.y, k.then.width, k.then.height);
      auto draw = [&](int i, const NRECT& need) {
        bool clean = true;
        switch (route) {
          case kRasterize:
            c.Rasterize(d.Draw(), i, x, y, k.level, k.zoom, 1);
            break;
          case kGet:
            c.Get(d.Draw(), x, y, k.level, k.zoom, clean, false, need);
            EXPECT_FALSE(clean);
            break;
          case kRows:
            if (const NRECT f = c.FreshPart(i, k.zoom); !f.IsNull()) {
              const int mid = f.y + f.height / 2;
              c.RasterizeRows(d.Draw(), i, x, y, k.level, k.zoom, f.y, mid, 0);
              c.RasterizeRows(d.Draw(), i, x, y, k.level, k.zoom, mid, f.Bottom(), 1);
              c.FinishRows(d.Draw(), i, x, y, k.zoom);
            } else {
              c.Rasterize(d.Draw(), i, x, y, k.level, k.zoom, 1);
            }
            break;
        }
      };
      auto expectPixels = [&](const CImage32& t, auto want, const char* step) {
        int wrong = 0;
        for (int py = 0; py < 128; ++py)
          for (int px = 0; px < 128; ++px)
            if (t.PixelGet(px, py).Value() != want(px, py) && ++wrong < 4)
              ADD_FAILURE() << step << ": pixel " << px << "," << py << " is " << std::hex
                            << t.PixelGet(px, py).Value();
      };
      const int i = c.Allocate(x, y, k.zoom, first);
      ASSERT_GE(i, 0);
      CImage32& t = *c.SlotAt(i)->image;
      t.Fill(TBpp32::FromValue(kMarker));
      if (route == kRows) {
        EXPECT_EQ(c.FreshPart(i, k.zoom), k.drawn);
      }
      draw(i, first);
      expectPixels(t, [&](int px, int py) { return k.drawn.Inside(px, py) ? kPaper : kMarker; }, "first");
      NRECT drawn;
      EXPECT_EQ(c.GetCached(x, y, k.level, k.zoom, &drawn), &t);
      EXPECT_EQ(drawn, k.drawn);
      EXPECT_EQ(c.DirtyTileNum(), 0);
      EXPECT_EQ(c.Allocate(x, y, k.zoom, first), -1) << "drawn where shown";
      bool clean = false;
      c.Get(d.Draw(), x, y, k.level, k.zoom, clean, false, first);
      EXPECT_TRUE(clean);

      // Shown further: only the new part is drawn.
      t.Fill(k.drawn.x, k.drawn.y, k.drawn.width, k.drawn.height, TBpp32::FromValue(kOld));
      EXPECT_EQ(c.Allocate(x, y, k.zoom, then), i) << "undrawn where shown";
      if (route == kRows) {
        EXPECT_TRUE(c.FreshPart(i, k.zoom).IsNull());
      }
      draw(i, then);
      expectPixels(t, [&](int px, int py) {
        return k.drawn.Inside(px, py) ? kOld : k.grown.Inside(px, py) ? kPaper : kMarker;
      }, "then");
      EXPECT_EQ(c.GetCached(x, y, k.level, k.zoom, &drawn), &t);
      EXPECT_EQ(drawn, k.grown);
      EXPECT_EQ(c.Allocate(x, y, k.zoom, then), -1);
      EXPECT_EQ(c.Allocate(x, y, k.zoom, first), -1);
      const bool whole = k.grown == NRECT(0, 0, 128, 128);
      EXPECT_EQ(c.Allocate(x, y, k.zoom), whole ? -1 : i) << "the whole tile";

      // Wholly dirty: drawn anew where shown, the old pixels too.
      c.ClearDelay();
      EXPECT_EQ(c.Allocate(x, y, k.zoom, first), i);
      if (route == kRows) {
        EXPECT_EQ(c.FreshPart(i, k.zoom), k.grown);
      }
      draw(i, first);
      expectPixels(t, [&](int px, int py) { return k.grown.Inside(px, py) ? kPaper : kMarker; }, "anew");
    }
}

TEST(ViewTileCache, ResizeDropsEveryTile) {
  CacheDoc d;
  bool clean;
  d.Cache().Get(d.Draw(), 0, 0, 0, 1.0, clean, false);
  d.view.Resize(1920, 1080);
  EXPECT_EQ(d.Occupied(), 0);
  EXPECT_EQ(d.Cache().Allocate(0, 0, 1.0), 0);
}

}  // namespace
}  // namespace kelm::view_test
