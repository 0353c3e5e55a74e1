// The merged-image cache (dirty rectangle, built bits, lazily built tiles with their frame and
// pyramid) and the animation (frames, clamps, which frames show, onion skins around the active
// frame with and without looping and a base layer).
#include <algorithm>
#include <vector>

#include "dizov/engine/engine_animation.h"
#include "dizov/engine/engine_merged.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "engine_fixture.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm::engine_test {
namespace {

// Drives a real engine document and checks two parts that hold derived pictures: the merged screen
// cache and the animation's onion skins. Tests paint layer pixels directly, then make the call
// that makes the engine react (a dirty report, a build, a change of active frame) and read the
// result back. Cache tests follow one bit per 128-pixel tile: reports clear bits while the cache
// is on, builds set them again. Animation tests turn the animation on, set its options and active
// layer, then compare frame numbers, visible layers and pictures.
TBpp32 Px(uint32_t v) { return TBpp32::FromValue(v); }

// Bits come out row by row. A 300 x 200 canvas has 3 columns and 2 rows, so index 1 is tile (1, 0)
// and index 3 is tile (0, 1).
std::vector<int> Bits(const CDizovEngineMerged& m) {
  std::vector<int> v;
  for (bool b : m.built) v.push_back(b ? 1 : 0);
  return v;
}

TEST(MergedCache, DirtyRectangleAndBuiltBits) {
  Doc d(300, 200);
  d.Build({{LAYER_32BPP}});
  CDizovEngineMerged& m = *d.engine.Merged();
  EXPECT_FALSE(m.MergedReady());
  EXPECT_TRUE(m.DirtyRect().IsNull());
  m.AddDirty();
  EXPECT_EQ(m.DirtyRect(), NRECT(0, 0, 300, 200));

  // Off: reports grow the rectangle only.
  m.DirtyRect() = NRECT();
  // All bits are set by hand first, so a report that wrongly cleared one while the cache is off
  // would show.
  m.built.assign(m.built.size(), true);
  m.AddDirty(200, 10, 10, 10);
  m.UpdateMerged(0, 0, 300, 200);
  EXPECT_EQ(m.DirtyRect(), NRECT(200, 10, 10, 10));
  EXPECT_EQ(Bits(m), std::vector<int>(6, 1));
  EXPECT_FALSE(m.MergedReady()) << "never ready while off";

  m.cacheEnabled = true;
  EXPECT_TRUE(m.MergedReady());
  m.AddDirty(200, 10, 10, 10);
  EXPECT_EQ(Bits(m), (std::vector<int>{1, 0, 1, 1, 1, 1})) << "exactly tile (1, 0)";
  EXPECT_FALSE(m.MergedReady());
  m.BuildMerged(1, 0);
  EXPECT_TRUE(m.MergedReady());
  // Pixels 120 to 139 straddle the tile edge at 128 on both axes, which clears indices 0, 1, 3 and
  // 4 and leaves column 2 built.
  m.UpdateMerged(120, 120, 20, 20);  // four tiles, the dirty rectangle untouched
  EXPECT_EQ(Bits(m), (std::vector<int>{0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(m.DirtyRect(), NRECT(200, 10, 10, 10));
  m.UpdateMerged();
  EXPECT_EQ(Bits(m), std::vector<int>(6, 0));
  m.built.assign(6, true);
  m.AddDirty();
  EXPECT_EQ(Bits(m), std::vector<int>(6, 0));
  m.built.assign(6, true);
  // The size stays the same, so the bits must be cleared by the call itself and not by a change in
  // the tile count.
  d.engine.OnResize(300, 200);
  EXPECT_EQ(Bits(m), std::vector<int>(6, 0)) << "a resize unbuilds everything";
  // The column needs its own check: 3 + 0 x 3 = 3 is a valid index, and without the check this
  // call would mark tile (0, 1) as built.
  m.BuildMerged(3, 0);  // outside the grid: nothing
  m.BuildMerged(-1, 0);
  m.BuildMerged(0, 2);
  EXPECT_EQ(Bits(m), std::vector<int>(6, 0));
}

TEST(MergedCache, IncrementalBuildingReportsProgress) {
  Doc d(300, 300);
  d.Build({{LAYER_32BPP}});
  CDizovEngineMerged& m = *d.engine.Merged();
  int progress = -1;
  EXPECT_TRUE(m.BuildMerged(&progress)) << "off: nothing to build";
  EXPECT_EQ(progress, 100);
  m.cacheEnabled = true;
  std::vector<int> seen;
  while (!m.BuildMerged(&progress)) seen.push_back(progress);
  // Nine tiles give nine unfinished calls, the k-th reporting 100 x k / 9 truncated for k from 0
  // to 8; the call that returns true reports 100.
  EXPECT_EQ(seen, (std::vector<int>{0, 11, 22, 33, 44, 55, 66, 77, 88}));
  EXPECT_EQ(progress, 100);
  EXPECT_TRUE(m.MergedReady());
}

TEST(MergedCache, BuiltTilesHoldTheCompositeWithAGreenFrame) {
  Doc d(300, 200);
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}});
  // Paint stops at x = 199, so columns 0 and 1 get content while column 2, from x = 256, stays
  // transparent in both rows.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) d.L(0)->img32.PixelSet(x, y, Px(0xFF000000u | uint32_t(x * 7 + y)));
  // Canvas (150, 60) is local pixel (22, 60) of tile (1, 0), well inside the frame, so its colour
  // can be compared without the green.
  d.L(1)->img32.PixelSet(150, 60, Px(0x80FF0000u));
  d.L(1)->SetDraft(true);  // the screen cache shows drafts
  CDizovEngineMerged& m = *d.engine.Merged();
  m.cacheEnabled = true;
  m.BuildMergedAll();
  EXPECT_TRUE(m.MergedReady());
  EXPECT_EQ(m.image.Tile(2, 0), nullptr) << "a transparent tile is never allocated";
  EXPECT_EQ(m.image.Tile(2, 1), nullptr);

  // The reference tile must use the cache's own settings. Without showDraft the red draft pixel
  // would be missing here and the comparison would fail.
  CRasterizeOption o;
  o.bgColor = TBpp32{};
  o.showDraft = true;
  o.forScreen = true;
  CImage32 tile(128, 128);
  d.engine.Raster()->RasterizeTile(&tile, &o, 1, 0);
  const TBpp32 green = Px(0xFF008000u);
  int wrong = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      TBpp32 expected = tile.PixelGet(x, y);
      // The outermost ring of pixels has green blended in at opacity 128, so the expected value is
      // built by the same blend and not by plain replacement.
      if (x == 0 || y == 0 || x == 127 || y == 127) PixelSetDA(&expected, &green, 128);
      wrong += m.image.PixelGet(128 + x, y) != expected;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(m.image.PixelGet(150, 60), tile.PixelGet(22, 60));
  // Level 1 halves coordinates, so (150, 60) lands on (75, 30).
  EXPECT_NE(m.mipmap.levels[1]->PixelGet(75, 30), TBpp32{}) << "levels follow the built tile";

  // Size counts whole tiles of the image and of every level.
  uint64_t tiles = 0;
  for (int i = 0; i < m.image.Count(); ++i) tiles += m.image.TileAt(i) != nullptr;
  for (int k = 1; k <= 10; ++k)
    for (int i = 0; i < m.mipmap.levels[k]->Count(); ++i) tiles += m.mipmap.levels[k]->TileAt(i) != nullptr;
  // One tile holds 128 x 128 pixels of 4 bytes, which is 65536. Tiles that were never allocated
  // have a null address and add nothing.
  EXPECT_EQ(m.Size(), tiles * 65536);
  // Four painted image tiles plus at least one tile in each of the ten levels.
  EXPECT_GE(tiles, 4u + 10u);

  // A rebuilt tile that became transparent is freed again.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) d.L(0)->img32.PixelSet(x, y, TBpp32{});
  // Painting alone does not tell the cache. A report of a single pixel unbuilds the whole tile,
  // and the build then sees the cleared block.
  m.AddDirty(0, 0, 1, 1);
  m.BuildMerged(0, 0);
  EXPECT_EQ(m.image.Tile(0, 0), nullptr);
}

// ---- Animation ----

// Five top-level frames, frame k marking pixel (10 k, 0) black.
void BuildFrames(Doc& d, int n) {
  // Each plan entry is a top-level layer and so a frame of its own. Marks are 10 pixels apart, so
  // the canvas must be wider than 10 x (n - 1).
  std::vector<LayerPlan> plan(size_t(n), LayerPlan{LAYER_32BPP});
  d.Build(plan);
  for (int k = 0; k < n; ++k) d.L(k)->img32.PixelSet(10 * k, 0, Px(0xFF000000u));
}

// The frames an onion image shows (-1 for an empty image), read at the frame marks.
int ShownFrame(const CImageTile<CImage8, 128>& img, int n) {
  int shown = -1;
  for (int k = 0; k < n; ++k) {
    if (img.PixelGet(10 * k, 0).v == 0) continue;
    // Two marks in one picture give -2, which no case expects, so mixed frames fail instead of
    // passing as the first one found.
    if (shown != -1) return -2;
    shown = k;
  }
  return shown;
}

TEST(Animation, OnionSkinsAroundTheActiveFrame) {
  struct Case {
    bool loop, base;
    int onion, active;
    std::vector<int> next, prev;  // frames shown by slots 0..2 (-1 empty)
  };
  // With loop and base set and frame 3 active, frame 0 is left out of the ring 1 to 4: next gives
  // 4, then wraps to 1 and 2, while prev gives 2, 1 and then 4. Without loop the walk ends at the
  // last frame, and the remaining slots must be empty.
  const Case cases[] = {
      {false, false, 3, 2, {3, 4, -1}, {1, 0, -1}},
      {true, false, 3, 2, {3, 4, 0}, {1, 0, 4}},
      {true, true, 1, 4, {1, -1, -1}, {3, -1, -1}},
      {true, true, 1, 1, {2, -1, -1}, {4, -1, -1}},
      {true, true, 3, 3, {4, 1, 2}, {2, 1, 4}},
      {false, true, 3, 2, {3, 4, -1}, {1, -1, -1}},
      {true, true, 3, 0, {-1, -1, -1}, {-1, -1, -1}},  // the base itself: no onion, loop or not
      {false, true, 2, 0, {-1, -1, -1}, {-1, -1, -1}},
      {false, false, 1, 0, {1, -1, -1}, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "loop " << c.loop << " base " << c.base << " onion "
                                    << c.onion << " active " << c.active);
    Doc d(60, 20);
    BuildFrames(d, 5);
    CDizovEngineAnimation& a = *d.engine.Animation();
    // Stale pictures in every slot, so that an emptied slot shows.
    for (int s = 0; s < 3; ++s) {
      a.Next(s)->Resize(60, 20);
      a.Prev(s)->Resize(60, 20);
      for (int k = 0; k < 5; ++k) {
        a.Next(s)->PixelSet(10 * k, 0, TBpp8{255});
        a.Prev(s)->PixelSet(10 * k, 0, TBpp8{255});
      }
    }
    // Options are set before SetActive, so the pictures are checked as they stand after the switch
    // to the active frame.
    a.SetEnabled(true);
    a.showNextPrevLoop = c.loop;
    a.baseLayer = c.base;
    a.SetOnionNum(c.onion);
    d.engine.SetActive(c.active);
    EXPECT_EQ(a.activeFrame, c.active);
    EXPECT_EQ(a.frames, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    for (int s = 0; s < c.onion; ++s) {
      EXPECT_EQ(ShownFrame(*a.Next(s), 5), c.next[size_t(s)]) << "next slot " << s;
      EXPECT_EQ(ShownFrame(*a.Prev(s), 5), c.prev[size_t(s)]) << "prev slot " << s;
    }
  }
}

TEST(Animation, OnionImagesAreDensityWithFlatUniformTilesAndLevels) {
  Doc d(300, 140);
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}});
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) d.L(1)->img32.PixelSet(x, y, Px(0xFF000000u));
  d.L(1)->img32.PixelSet(200, 130, Px(0x80FFFFFFu));  // white: no density
  // Density is the inverse of brightness here: opaque grey 128 becomes 255 - 128 = 127, and white
  // becomes 0.
  d.L(1)->img32.PixelSet(201, 130, Px(0xFF808080u));
  CDizovEngineAnimation& a = *d.engine.Animation();
  a.SetEnabled(true);
  // Frame 0 is active, so next slot 0 shows layer 1, the one painted above.
  d.engine.SetActive(0);
  const CImageTile<CImage8, 128>& onion = *a.Next(0);
  ASSERT_EQ(onion.Width(), 300);
  ASSERT_EQ(onion.Height(), 140);
  EXPECT_EQ(onion.Tile(0, 0), nullptr) << "a uniform tile is stored flat";
  EXPECT_EQ(onion.Color(0, 0).v, 255);
  EXPECT_EQ(onion.PixelGet(200, 130).v, 0);
  EXPECT_EQ(onion.PixelGet(201, 130).v, 255 - 128);
  EXPECT_EQ(onion.PixelGet(250, 10).v, 0);
  const CMipmapTile8& mm = *a.NextMM(0);
  EXPECT_EQ(mm.source, &onion);
  EXPECT_EQ(mm.levels[1]->Width(), 150);
  EXPECT_EQ(mm.levels[1]->Height(), 70);
  EXPECT_EQ(mm.levels[1]->PixelGet(10, 10).v, 255);
  EXPECT_EQ(mm.levels[3]->Width(), 38);  // 300 / 8 = 37, odd, raised to 38
  // Pixel (2, 2) of level 3 stands for source pixels 16 to 23 on both axes, inside the black tile.
  EXPECT_EQ(mm.levels[3]->PixelGet(2, 2).v, 255);

  // A hidden frame gives an empty picture; a missing one empties the slot and its levels.
  d.L(1)->SetVisible(false);
  // Selecting the same frame again refreshes the slots after the visibility change. The references
  // taken earlier are read again, so they must still name the live picture and levels.
  d.engine.SetActive(0);
  EXPECT_EQ(onion.PixelGet(5, 5).v, 0);
  EXPECT_EQ(mm.levels[1]->PixelGet(10, 10).v, 0);
}

TEST(Animation, SettingsFramesAndVisibility) {
  Doc d(20, 20);
  // Frames: 0 a layer, 1 a folder with two members, 2 a layer.
  d.Build({{LAYER_32BPP}, {LAYER_32BPP, 3}, {LAYER_32BPP, 3}, {LAYER_FOLDER}, {LAYER_32BPP}});
  CDizovEngineAnimation& a = *d.engine.Animation();
  struct Clamp {
    int in, fps, onion;
  };
  // Speed is held to 1 to 120 and the onion count to 1 to 3, so 7 stays 7 as a speed but becomes 3
  // as a count.
  for (const Clamp& c : {Clamp{0, 1, 1}, Clamp{500, 120, 3}, Clamp{7, 7, 3}, Clamp{-3, 1, 1},
                         Clamp{2, 2, 2}}) {
    a.SetFps(c.in);
    a.SetOnionNum(c.in);
    EXPECT_EQ(a.Fps(), c.fps) << c.in;
    EXPECT_EQ(a.OnionNum(), c.onion) << c.in;
  }
  // A frame is named by the index of its top-level layer. Folder members precede their folder in
  // the stack, so frame 1 is layer 3 and layers 1 to 3 map to it.
  EXPECT_EQ(a.GetFrameLayerIndex(), (std::vector<int>{0, 3, 4}));
  const int frameOf[] = {0, 1, 1, 1, 2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.FrameIndex(i), frameOf[i]) << i;
  EXPECT_EQ(a.FrameIndex(5), -1);
  EXPECT_EQ(a.RootLayerIndex(0), 0);
  EXPECT_EQ(a.RootLayerIndex(1), 3);
  EXPECT_EQ(a.RootLayerIndex(2), 4);
  EXPECT_EQ(a.RootLayerIndex(3), -1);
  EXPECT_EQ(a.RootLayerIndex(-1), -1);

  a.SetEnabled(true);
  d.engine.SetActive(2);  // a folder member: its frame is the folder's
  EXPECT_EQ(a.activeFrame, 1);
  const bool shown[] = {false, true, true, true, false};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.LayerVisible(i), shown[i]) << i;
  EXPECT_FALSE(a.LayerVisible(5)) << "past the stack: only while no frame is active";
  a.baseLayer = true;
  EXPECT_TRUE(a.LayerVisible(0));
  EXPECT_FALSE(a.LayerVisible(4));

  int base = -1;
  // With a base layer, frame 0 leaves the list and its layer index comes back through the pointer,
  // replacing the -1.
  EXPECT_EQ(a.GetFrameLayerIndex_Raster(&base), (std::vector<int>{3, 4}));
  EXPECT_EQ(base, 0);
  a.baseLayer = false;
  EXPECT_EQ(a.GetFrameLayerIndex_Raster(&base), (std::vector<int>{0, 3, 4}));
  EXPECT_EQ(base, 0);

  d.engine.SetActive(4);
  EXPECT_EQ(a.NextIndex(), -1) << "top frame";
  // The answer is a layer index, not a frame number: frame 1 is the folder at layer 3.
  EXPECT_EQ(a.PrevIndex(), 3);
  d.engine.SetActive(0);
  EXPECT_EQ(a.PrevIndex(), -1) << "bottom frame";
  EXPECT_EQ(a.NextIndex(), 3);

  Doc empty(20, 20);
  empty.Build({});
  CDizovEngineAnimation& e = *empty.engine.Animation();
  // With no layers there is no frame to activate, so activeFrame is -1, and in that state
  // LayerVisible answers true even for an index past the stack.
  e.SetActiveFromLayer(0);
  EXPECT_EQ(e.activeFrame, -1);
  EXPECT_TRUE(e.LayerVisible(0));
  EXPECT_EQ(e.RootLayerIndex(0), -1);
  EXPECT_EQ(e.NextIndex(), -1);
}

TEST(Animation, TheCompositorShowsTheActiveFrameAndTheBase) {
  Doc d(40, 10);
  BuildFrames(d, 3);
  CDizovEngineAnimation& a = *d.engine.Animation();
  a.SetEnabled(true);
  d.engine.SetActive(1);
  CRasterizeOption o;
  o.bgColor = TBpp32{};
  CImage32 out(40, 10);
  d.engine.Raster()->Rasterize(&out, &o, nullptr);
  EXPECT_EQ(out.PixelGet(0, 0), TBpp32{});
  EXPECT_EQ(out.PixelGet(10, 0), Px(0xFF000000u));
  EXPECT_EQ(out.PixelGet(20, 0), TBpp32{});
  // The flag takes effect at the next Rasterize without another SetActive. Frame 0 then joins the
  // active frame in the picture.
  a.baseLayer = true;
  d.engine.Raster()->Rasterize(&out, &o, nullptr);
  EXPECT_EQ(out.PixelGet(0, 0), Px(0xFF000000u));
  // With the animation off the layers composite as an ordinary stack again, so the mark of frame 2
  // returns.
  a.SetEnabled(false);
  d.engine.Raster()->Rasterize(&out, &o, nullptr);
  EXPECT_EQ(out.PixelGet(20, 0), Px(0xFF000000u));
}

}  // namespace
}  // namespace kelm::engine_test
