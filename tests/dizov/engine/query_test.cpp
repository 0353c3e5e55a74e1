// Reading the composite back: pixel and row queries against one full composite of random
// documents, the cache contract (callers clear), the selection tint and the eyedropper's rules,
// the per-pixel blend table, the layers under a point, and the bucket reference map against its
// formula, tile by tile, by row range and in parallel slices.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <random>
#include <vector>

#include "dizov/engine/engine_animation.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_fast_bucket.h"
#include "dizov/engine/raster_option.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/model/select.h"
#include "dizov/model/vector_object.h"
#include "engine_fixture.h"
#include "kelm/base/sys.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/pixel_blend.h"
#include "tests/support/thread_limit.h"

namespace kelm::engine_test {
namespace {

// Checks the ways the engine reads its picture back: single pixels, cached rows, the eyedropper,
// the layers under a point and the bucket reference map. The usual pattern paints a document,
// composites it whole with the matching options, and compares each query with that picture or with
// a formula written out in the test. Pixel and row queries fill caches that layer edits do not
// invalidate, so tests that edit after a look call ClearCache before expecting new pixels. The
// bucket tests prefill the map with a sentinel where they need to see which tiles were written.
// Thread tests repeat the same work under several thread limits and require the same pixels.
TBpp32 QueryPx(uint32_t v) { return TBpp32::FromValue(v); }
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A document that uses every drawing path the queries go through: colour layers with random
// pixels and modes, a clipping group, a coloured density layer, bits, 16-bit channels and a
// normal folder at partial opacity.
void BuildRandomDocument(Doc& d, std::mt19937& rng) {
  // The second number in a plan entry is the index of the parent folder, so layers 3 and 4 sit
  // inside the folder at index 5.
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_8BPP}, {LAYER_32BPP, 5}, {LAYER_32BPP, 5},
           {LAYER_FOLDER}, {LAYER_1BPP}, {LAYER_64BPP}});
  const int w = d.engine.Width(), h = d.engine.Height();
  for (int i : {0, 1, 3, 4}) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t k = rng() % 3;
        // About a third of the pixels are fully clear and a third fully opaque, so both extremes
        // occur far more often than a uniform draw of alpha would give.
        const uint32_t a = k == 0 ? 0 : k == 1 ? 255 : rng() % 256;
        d.L(i)->img32.PixelSet(x, y, QueryPx((a << 24) | (rng() & 0xFFFFFFu)));
      }
  }
  for (int y = 0; y < h; y += 2)
    for (int x = 0; x < w; x += 3) {
      d.L(2)->img8.PixelSet(x, y, TBpp8{uint8_t(rng())});
      d.L(6)->img1.PixelSet(x, y, TBpp1{uint8_t(rng() & 1)});
      // The top 16 bits are the alpha of a 64-bit pixel. The low 32 bits fill two colour channels
      // and the remaining one stays 0.
      d.L(7)->img64.PixelSet(x, y, TBpp64::FromValue((uint64_t(rng() & 0xFFFF) << 48) | rng()));
    }
  d.L(1)->SetMode(BLEND_OVERLAY);
  d.L(2)->SetColor(QueryPx(0xFF3050A0u));
  // Layer 4 clips onto layer 3, its neighbour below in the same folder, so the clipping group is
  // composited inside the folder.
  d.L(4)->SetClipping(true);
  d.L(5)->SetMode(BLEND_NORMAL);
  // The folder's opacity falls between 100 and 199, never 0 or 255, so its partial blend always
  // takes part.
  d.L(5)->SetAlpha(uint8_t(100 + rng() % 100));
  d.L(6)->SetColor(QueryPx(0xFFE0E0E0u));
  d.L(7)->SetAlpha(200);
  d.engine.SetActive(1);
}

// Takes the uncached path through Rasterize, so the result reflects the layers as they are now,
// whatever the pixel and row caches hold.
CImage32 Composite(CDizovEngine& e, const CRasterizeOption& o) {
  CImage32 out(e.Width(), e.Height());
  e.Raster()->Rasterize(&out, &o, nullptr);
  return out;
}

// These are the settings the pixel and row caches are compared under: a transparent background and
// no halftone. A reference made with other settings would differ from correct cache contents.
CRasterizeOption CacheOption() {
  CRasterizeOption o;
  o.ignoreHalftone = true;
  o.bgColor = TBpp32{};
  return o;
}

TEST(PixelQueries, PixelGetCacheLineAndBucketPixelsMatchOneFullComposite) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Doc d(300, 200);
    BuildRandomDocument(d, rng);
    // One seed of the three uses the checker background and the others the plain colour, so
    // SetBGColor is exercised both ways. Both engine fields are set before it reads them.
    d.engine.checkerBG = seed == 2;
    d.engine.bgColor = QueryPx(0xFF20C040u);
    const CImage32 cached = Composite(d.engine, CacheOption());
    CRasterizeOption bucket;
    bucket.ignoreHalftone = true;
    bucket.SetBGColor(&d.engine);
    const CImage32 onBackground = Composite(d.engine, bucket);
    CRasterizeOption protect;
    protect.ignoreHalftone = true;
    // The protect query has a reference of its own, since it sees the picture forced to black and
    // white.
    protect.forceBlackWhite = true;
    const CImage32 blackWhite = Composite(d.engine, protect);

    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
      const TBpp32* row = d.engine.CacheLine(y, false);
      ASSERT_NE(row, nullptr);
      for (int x = 0; x < 300; ++x) {
        // Each pixel is read through both caches, the one behind PixelGet and the row from
        // CacheLine, and both must agree with the same composite.
        wrong += d.engine.PixelGet(x, y) != cached.PixelGet(x, y);
        wrong += row[x] != cached.PixelGet(x, y);
      }
    }
    EXPECT_EQ(wrong, 0);
    // Bucket pixels are sampled at 400 random places and not over the whole canvas. ASSERT stops
    // at the first mismatch, so the message names one position.
    for (int k = 0; k < 400; ++k) {
      const int x = int(rng() % 300), y = int(rng() % 200);
      ASSERT_EQ(d.engine.PixelGetBucket(x, y), onBackground.PixelGet(x, y)) << x << ", " << y;
      ASSERT_EQ(d.engine.PixelGetBucketProtect(x, y), blackWhite.PixelGet(x, y)) << x << ", " << y;
    }
  }
}

TEST(PixelQueries, CachesKeepTheirPixelsUntilTheCallerClearsThem) {
  Doc d(300, 200);
  d.Build({{LAYER_32BPP}});
  d.L(0)->img32.PixelSet(5, 5, QueryPx(0xFF102030u));
  // The two pixels feed different caches: (5, 5) is read through PixelGet, and row 70 through
  // CacheLine.
  d.L(0)->img32.PixelSet(140, 70, QueryPx(0xFF405060u));
  EXPECT_EQ(d.engine.PixelGet(5, 5), QueryPx(0xFF102030u));
  const TBpp32* row = d.engine.CacheLine(70, false);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row[140], QueryPx(0xFF405060u));

  // An edit does not reach the caches: the tile and the band were composited once.
  d.L(0)->img32.PixelSet(5, 5, QueryPx(0xFFFFFFFFu));
  d.L(0)->img32.PixelSet(6, 5, QueryPx(0xFFFFFFFFu));
  d.L(0)->img32.PixelSet(140, 70, QueryPx(0xFFFFFFFFu));
  EXPECT_EQ(d.engine.PixelGet(5, 5), QueryPx(0xFF102030u));
  // Pixel (6, 5) was never asked for before the edit, yet it reads as empty: the look at (5, 5)
  // had already composited the tile that holds both.
  EXPECT_EQ(d.engine.PixelGet(6, 5), TBpp32{});
  // The same address must come back, so a caller's row pointer keeps its meaning across repeated
  // looks at a cached band.
  EXPECT_EQ(d.engine.CacheLine(70, false), row);
  EXPECT_EQ(row[140], QueryPx(0xFF405060u));
  EXPECT_EQ(d.engine.CacheLine(70, true), row) << "the cache does not know how a row was built";

  d.engine.ClearCache();
  EXPECT_EQ(d.engine.PixelGet(5, 5), QueryPx(kWhite));
  EXPECT_EQ(d.engine.PixelGet(6, 5), QueryPx(kWhite));
  EXPECT_EQ(d.engine.CacheLine(70, false)[140], QueryPx(kWhite));
}

TEST(PixelQueries, CacheLineBandsAndLimits) {
  struct Case {
    int height, y;
    int first, last;  // rows cached afterwards; first > last: nothing
  };
  // Bands are 64 rows high and start at multiples of 64. Row 70 fills 64 to 127, or 64 to 99 when
  // the canvas has 100 rows, and row 199 of 200 fills the short band 192 to 199. A row outside the
  // canvas fills nothing, written as first 1 and last 0.
  const Case cases[] = {{200, 70, 64, 127}, {100, 70, 64, 99}, {200, 0, 0, 63},
                        {200, 199, 192, 199}, {200, 200, 1, 0}, {200, -1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " rows, y " << c.y);
    Doc d(50, c.height);
    d.Build({{LAYER_32BPP}});
    const TBpp32* row = d.engine.CacheLine(c.y, false);
    // A null row is expected exactly for the cases marked as empty.
    EXPECT_EQ(row == nullptr, c.first > c.last);
    for (int y = 0; y < c.height; ++y) {
      EXPECT_EQ(d.engine.lineCache[size_t(y)] != nullptr, y >= c.first && y <= c.last) << y;
    }
  }
  Doc d(50, 100);
  d.Build({{LAYER_32BPP}});
  d.engine.selects.clear();
  EXPECT_EQ(d.engine.CacheLine(10, true), nullptr) << "selection asked without a selection mask";
  // The refused call must leave no entry behind, otherwise the plain look that follows could be
  // handed a row that was never composited.
  EXPECT_EQ(d.engine.lineCache[10], nullptr);
  EXPECT_NE(d.engine.CacheLine(10, false), nullptr);
  EXPECT_EQ(d.engine.PixelGet(-1, 0), TBpp32{});
  EXPECT_EQ(d.engine.PixelGet(50, 0), TBpp32{});
  EXPECT_EQ(d.engine.PixelGet(0, 100), TBpp32{});
  EXPECT_TRUE(d.engine.InsideCanvas(0, 0));
  EXPECT_FALSE(d.engine.InsideCanvas(50, 0));
  EXPECT_TRUE(d.engine.OutsideCanvas(0, -1));
}

// The tint written from its definition: e = s x 127 / 255 with the library's division; every
// channel at or above the middle goes down by e, below it up by e.
TBpp32 Tint(TBpp32 p, uint32_t s) {
  if (s == 0) return p;
  const uint32_t e = Div255(s * 127);
  // e is at most 127, so no channel wraps: values from 128 up end at 1 or more, and values up to
  // 127 end at 254 or less. For s = 255, 0x80 becomes 0x01 and 0x10 becomes 0x8F. Alpha moves like
  // the colours.
  auto move = [e](uint8_t c) { return uint8_t(c >= 128 ? c - e : c + e); };
  p.a = move(p.a);
  p.r = move(p.r);
  p.g = move(p.g);
  p.b = move(p.b);
  return p;
}

TEST(PixelQueries, CacheLineWithSelectionTintsSelectedPixels) {
  std::mt19937 rng(7);
  Doc d(200, 150);
  BuildRandomDocument(d, rng);
  CImageTile<CImage8, 128>* mask = &d.engine.CurrentSelect()->mask;
  // A fifth of the pixels are left unselected, so both the untouched and the tinted outcome appear
  // along each row.
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) mask->PixelSet(x, y, TBpp8{uint8_t((x + 3 * y) % 5 == 0 ? 0 : rng())});
  const CImage32 plain = Composite(d.engine, CacheOption());
  int wrong = 0;
  // These rows cover both sides of the band edge at 64, the inside of a band, and the last row of
  // the short band that starts at 128.
  for (int y : {0, 63, 64, 100, 149}) {
    const TBpp32* row = d.engine.CacheLine(y, true);
    ASSERT_NE(row, nullptr);
    for (int x = 0; x < 200; ++x) wrong += row[x] != Tint(plain.PixelGet(x, y), mask->PixelGet(x, y).v);
  }
  // The plain rows read next reuse the same counter, so this check comes first to tell a wrong
  // tint from a leftover one.
  EXPECT_EQ(wrong, 0);
  // The bands' blocks outlive ClearCache: the tinted pixels they held never reach a plain row.
  d.engine.ClearCache();
  for (int y : {0, 63, 64, 100, 149}) {
    const TBpp32* row = d.engine.CacheLine(y, false);
    ASSERT_NE(row, nullptr);
    for (int x = 0; x < 200; ++x) wrong += row[x] != plain.PixelGet(x, y);
  }
  EXPECT_EQ(wrong, 0);
  // Worked values of the tint: s = 255 moves by 127, s = 128 by 63 (truncating division).
  EXPECT_EQ(Tint(QueryPx(0xFF80107Fu), 255), QueryPx(0x80018FFEu));
  EXPECT_EQ(Tint(QueryPx(0x00000000u), 128), QueryPx(0x3F3F3F3Fu));
}

// On more threads a band that misses is composited together with free bands beside it. Those
// must stay out of the cache until their first look, which tints them or not as that look asks
// (the serial rule: the look that composites a band decides its tint), and be forgotten by
// ClearCache like the bands handed out. Each look composites at most two bands per thread.
TEST(CacheLineThreads, BandsCompositedAheadActAsIfCompositedAtTheirFirstLook) {
  // Rounding up gives (1000 + 63) / 64 = 16 bands, the last one starting at row 960.
  constexpr int kW = 130, kH = 1000, kBands = (kH + 63) / 64;  // the last band 40 rows
  struct Look {
    int y;
    bool selection;
  };
  // The looks come from a generator of their own, so changing how the document is painted does not
  // change the order of looks.
  std::mt19937 pick(5);
  std::vector<Look> random;
  for (int k = 0; k < 300; ++k) random.push_back({int(pick() % kH), pick() % 2 == 0});
  std::vector<Look> down, up, alternate;
  for (int y = 0; y < kH; ++y) down.push_back({y, false});
  for (int y = kH - 1; y >= 0; --y) up.push_back({y, true});
  // A band composited ahead during a tinted look, first looked at plainly, and the reverse.
  for (int b = 0; b < kBands; ++b) alternate.push_back({64 * b + 5, b % 2 == 0});
  // The way back visits each band a second time and asks for the opposite tint. The row must still
  // carry the tint of the first visit, since the band is already cached.
  for (int b = kBands - 1; b >= 0; --b) alternate.push_back({64 * b, b % 2 != 0});
  const std::vector<Look>* orders[] = {&down, &up, &random, &alternate};

  std::mt19937 rng(11);
  Doc d(kW, kH);
  BuildRandomDocument(d, rng);
  CImageTile<CImage8, 128>* mask = &d.engine.CurrentSelect()->mask;
  // Whole rows are unselected here, one in seven. A tinted look at such a row gives plain pixels,
  // while the rows around it change.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) mask->PixelSet(x, y, TBpp8{uint8_t(y % 7 == 0 ? 0 : rng())});
  // One thread gives the serial behaviour as a baseline. The larger limits allow bands to be
  // composited ahead.
  for (int threads : {1, 2, 16}) {
    testing_threads::ThreadLimit limit(threads);
    testing_threads::HandOutEveryBatch handOut;
    for (size_t order = 0; order < std::size(orders); ++order) {
      SCOPED_TRACE(testing::Message() << threads << " threads, order " << order);
      d.engine.ClearCache();
      // The reference is composited anew for each order, because the end of the previous round
      // edits layer 0. One made before the loop would no longer match.
      const CImage32 plain = Composite(d.engine, CacheOption());
      // The test's own model of the cache: -1 for a band not yet looked at, 0 for one first looked
      // at plainly, 1 for one first looked at tinted.
      int firstTint[kBands];
      std::fill(std::begin(firstTint), std::end(firstTint), -1);
      int misses = 0, wrong = 0;
      for (const Look& look : *orders[order]) {
        int& tinted = firstTint[look.y / 64];
        // The first look settles the tint and counts as a miss. Later looks leave the entry alone
        // even when they ask for the other kind.
        if (tinted < 0) {
          tinted = look.selection ? 1 : 0;
          ++misses;
        }
        const TBpp32* row = d.engine.CacheLine(look.y, look.selection);
        ASSERT_NE(row, nullptr);
        for (int x = 0; x < kW; ++x) {
          const TBpp32 p = plain.PixelGet(x, look.y);
          wrong += row[x] != (tinted != 0 ? Tint(p, mask->PixelGet(x, look.y).v) : p);
        }
        int composited = 0;
        for (int b = 0; b < kBands; ++b) {
          // A band done ahead must not appear in lineCache before its first look, so the first
          // row's entry is compared with the model after each look, for all 16 bands.
          ASSERT_EQ(d.engine.lineCache[size_t(64 * b)] != nullptr, firstTint[b] >= 0) << "band " << b;
          // Counts the bands handed out together with those flagged as done ahead, so work that is
          // not yet visible to callers is counted too.
          composited += d.engine.lineCache[size_t(64 * b)] != nullptr || d.engine.lineBandAhead[size_t(b)] != 0;
        }
        // With one thread the first miss may composite at most 2 bands, with two threads 4. At 16
        // threads the limit of 32 exceeds the 16 bands that exist.
        ASSERT_LE(composited, misses * 2 * threads) << "look-ahead past two bands per thread";
      }
      EXPECT_EQ(wrong, 0);

      // Bands composited ahead and never looked at are forgotten with the rest.
      d.engine.ClearCache();
      // A single look at band 1 starts a fresh look-ahead, and the clear that follows must drop
      // its result. The rows edited next lie in band 1, in band 2 beside it and in the last band.
      ASSERT_NE(d.engine.CacheLine(70, false), nullptr);
      d.engine.ClearCache();
      // Adding the order number gives each round a different colour. With a fixed one, a later
      // round would write what is already there and a stale band would pass unnoticed.
      for (int y : {70, 130, kH - 2}) d.L(0)->img32.PixelSet(3, y, QueryPx(0xFF0A0B0Cu + uint32_t(order)));
      const CImage32 edited = Composite(d.engine, CacheOption());
      // Row 130 is read before row 70, so a band that may have been done ahead is looked at before
      // the one that was asked for.
      for (int y : {130, kH - 2, 70, 0}) {
        const TBpp32* row = d.engine.CacheLine(y, false);
        ASSERT_NE(row, nullptr);
        for (int x = 0; x < kW; ++x) wrong += row[x] != edited.PixelGet(x, y);
      }
      EXPECT_EQ(wrong, 0) << "after ClearCache and an edit";
    }
  }
}

TEST(PixelQueries, CacheLineWithoutBandMemoryCompositesTheRowAlone) {
  Doc d(60, 100);
  d.Build({{LAYER_32BPP}});
  d.L(0)->img32.PixelSet(4, 70, QueryPx(0xFF112233u));
  // The switch is static and affects all engines, not just this document's.
  CDizovEngine::SetCacheLineBandFailForTest(true);
  const TBpp32* first = d.engine.CacheLine(70, false);
  // The edit falls between the two looks and is visible in the second without ClearCache, because
  // the fallback composites its row at each call.
  d.L(0)->img32.PixelSet(4, 71, QueryPx(0xFF445566u));
  const TBpp32* second = d.engine.CacheLine(71, false);
  // Switched off before the assertions: ASSERT_NE leaves the test on failure, and the switch would
  // then stay on for the tests that follow.
  CDizovEngine::SetCacheLineBandFailForTest(false);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first, d.engine.lineBuffer.get());
  // Both calls return the one shared buffer, so the second overwrites the pixels behind the first
  // pointer. In this fallback a row is valid until the next look.
  EXPECT_EQ(second, d.engine.lineBuffer.get());
  EXPECT_EQ(second[4], QueryPx(0xFF445566u)) << "row 71, not what the buffer held for row 70";
  // Rows from the shared buffer must not be entered in the cache, or a later look would find
  // another row's pixels under this index.
  EXPECT_EQ(d.engine.lineCache[70], nullptr);
  EXPECT_EQ(d.engine.lineCache[71], nullptr);
}

TEST(PixelQueries, EyedropperReadsTheCompositeWithItsOptions) {
  Doc d(40, 30);
  d.Build({{LAYER_32BPP}, {LAYER_8BPP}, {LAYER_32BPP}});
  d.engine.checkerBG = true;
  d.L(0)->img32.PixelSet(3, 3, QueryPx(0x80FF0000u));  // half-transparent red
  d.L(1)->SetColor(QueryPx(0xFF0000FFu));
  d.L(1)->img8.PixelSet(5, 5, TBpp8{255});
  d.L(2)->img32.PixelSet(7, 7, QueryPx(0xFF00FF00u));
  d.L(2)->SetDraft(true);
  d.engine.SetActive(0);  // the eyedropper reads the composite, not the active layer

  TBpp32 redOverWhite = QueryPx(kWhite);
  const TBpp32 red = QueryPx(0x80FF0000u);
  // The expected colour is made with the library's blend, so its rounding is that of the
  // eyedropper. Red at alpha 128 over white leaves green near 127.
  PixelSet(&redOverWhite, &red, 255);
  struct Case {
    int x, y;
    bool ignoreColor, ignoreDraft, transparent;
    uint32_t expected;
  };
  // Keeping transparency matters where nothing is painted or the point is outside. The
  // half-transparent red at (3, 3) comes back blended over white with the flag on or off.
  const Case cases[] = {
      {10, 10, false, false, true, 0},               // nothing there, transparency kept
      {10, 10, false, false, false, kWhite},         // nothing there, over white
      {3, 3, false, false, true, redOverWhite.Value()},
      {3, 3, false, false, false, redOverWhite.Value()},
      {5, 5, false, false, false, 0xFF0000FFu},      // the density layer's colour
      {5, 5, true, false, false, 0xFF000000u},       // layer colours ignored: black
      {7, 7, false, false, false, 0xFF00FF00u},      // drafts shown
      {7, 7, false, true, false, kWhite},            // drafts ignored
      {-1, 3, false, false, true, 0},                // outside, transparency kept
      {-1, 3, false, false, false, kWhite},          // outside the row: white
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d.engine.PixelGetSpoit(c.x, c.y, c.ignoreColor, c.ignoreDraft, c.transparent),
              QueryPx(c.expected))
        << c.x << ", " << c.y << " colour " << c.ignoreColor << " draft " << c.ignoreDraft
        << " transparent " << c.transparent;
  }
  // These checks guard the expectation itself, since it was computed by a blend and the cases
  // above would agree with a wrong value made the same way.
  EXPECT_EQ(redOverWhite.a, 255);
  EXPECT_EQ(redOverWhite.r, 255);
  EXPECT_NEAR(redOverWhite.g, 127, 1);
  d.engine.checkerBG = false;
  d.engine.bgColor = QueryPx(0xFF808080u);
  // With the checker off, an empty spot gives the background colour even though transparency was
  // asked for.
  EXPECT_EQ(d.engine.PixelGetSpoit(10, 10, false, false, true), QueryPx(0xFF808080u));
}

TEST(PixelQueries, PixelSetFollowsTheBlendModeTable) {
  // Each mode blends like the destination-alpha kernel the compositor picks for it.
  std::mt19937 rng(11);
  Doc doc(4, 4);
  // Mode 0 is left out here and tested further down among the values that must not blend.
  for (int mode = 1; mode < kBlendModeCount; ++mode) {
    for (int k = 0; k < 200; ++k) {
      const TBpp32 s = QueryPx(rng()), d0 = QueryPx(rng());
      const uint8_t op = uint8_t(rng());
      // Both paths start from the same destination, source and opacity. The engine blends in place
      // on this copy, so d0 stays intact for the reference path.
      TBpp32 viaEngine = d0;
      doc.engine.PixelSet(TBlendMode(mode), &viaEngine, &s, op);
      CImage32 dst(1, 1), src(1, 1);
      dst.PixelSet(0, 0, d0);
      src.PixelSet(0, 0, s);
      CBltInfo<TBpp32> rec;
      // The reference goes through the compositor's block routine on 1 x 1 images, with the kernel
      // GetBltType picks for the mode, so the engine's own table is checked against an independent
      // choice.
      rec.type = GetBltType(TBlendMode(mode), false);
      rec.opacity = op;
      BltRect(&rec, dst, 0, 0, src, 0, 0, 1, 1);
      ASSERT_EQ(viaEngine, dst.PixelGet(0, 0)) << "mode " << mode;
    }
  }
  TBpp32 d = QueryPx(0xFFC8C8C8u);
  const TBpp32 s = QueryPx(0xFF32465Au);
  doc.engine.PixelSet(BLEND_SUB, &d, &s, 255);
  // Worked per channel: 200 - 50 = 150 (0x96), 200 - 70 = 130 (0x82) and 200 - 90 = 110 (0x6E),
  // while alpha stays 255.
  EXPECT_EQ(d, QueryPx(0xFF96826Eu)) << "mode 5 subtracts";
  // For these values the call must leave the destination as it was, even with an opaque source at
  // full opacity.
  for (int mode : {0, 25, -1, 1000}) {
    TBpp32 u = QueryPx(0x80402010u);
    doc.engine.PixelSet(TBlendMode(mode), &u, &s, 255);
    EXPECT_EQ(u, QueryPx(0x80402010u)) << "mode " << mode;
  }
}

TEST(PixelQueries, IgnoredColorSplitsAtTheMiddleLuma) {
  Doc d(4, 4);
  // Grey 128 goes to white and 127 to black. In 16-bit channels the same split lies between 0x7FFF
  // and 0x8000, and the opaque alpha is kept in both depths.
  EXPECT_EQ(d.engine.IgnoredColor(QueryPx(0xFF808080u)), QueryPx(0xFFFFFFFFu));
  EXPECT_EQ(d.engine.IgnoredColor(QueryPx(0xFF7F7F7Fu)), QueryPx(0xFF000000u));
  EXPECT_EQ(d.engine.IgnoredColor(TBpp64::FromValue(0xFFFF800080008000ull)).Value(), ~uint64_t{0});
  EXPECT_EQ(d.engine.IgnoredColor(TBpp64::FromValue(0xFFFF7FFF7FFF7FFFull)).Value(),
            0xFFFF000000000000ull);
}

TEST(PixelQueries, PixelGetBitmapIsThePlainCompositeOverWhite) {
  std::mt19937 rng(5);
  Doc d(60, 40);
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}});
  for (int i = 0; i < 3; ++i) {
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) d.L(i)->img32.PixelSet(x, y, QueryPx(rng()));
    // Opacities are 60, 150 and 240, so no layer hides the ones below it completely.
    d.L(i)->SetAlpha(uint8_t(60 + 90 * i));
  }
  d.L(2)->SetMode(BLEND_MUL);
  d.engine.checkerBG = true;
  // Normal and multiply colour layers are where the compositor and the per-pixel blends agree.
  CRasterizeOption o;
  // The stack is composited on transparency first and laid over white afterwards, pixel by pixel,
  // which gives the value the query must return.
  o.bgColor = TBpp32{};
  CImage32 whole = Composite(d.engine, o);
  int wrong = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      TBpp32 expected = QueryPx(kWhite);
      PixelSet(&expected, whole.PixelAddress(x, y), 255);
      wrong += d.engine.PixelGetBitmap(x, y) != expected;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(d.engine.PixelGetBitmap(-1, 0), TBpp32{}) << "outside: the background, 0 on checker";
  d.engine.checkerBG = false;
  d.engine.bgColor = QueryPx(0xFF102030u);
  // Row 40 is the first one below a canvas of 40 rows, so this reads the background colour from
  // just outside the edge.
  EXPECT_EQ(d.engine.PixelGetBitmap(0, 40), QueryPx(0xFF102030u));

  // Density and bits paint the layer colour; a masking layer and a hidden one add nothing.
  Doc e(10, 10);
  e.Build({{LAYER_8BPP}, {LAYER_1BPP}, {LAYER_32BPP}});
  e.engine.checkerBG = true;
  e.L(0)->SetColor(QueryPx(0xFFFF0000u));
  e.L(0)->img8.PixelSet(1, 1, TBpp8{255});
  e.L(1)->SetColor(QueryPx(0xFF0000FFu));
  e.L(1)->img1.PixelSet(2, 2, TBpp1{1});
  // Opaque green sits on top of the red at (1, 1). Reading red there proves that the hidden layer
  // was skipped.
  e.L(2)->img32.PixelSet(1, 1, QueryPx(0xFF00FF00u));
  e.L(2)->SetVisible(false);
  EXPECT_EQ(e.engine.PixelGetBitmap(1, 1), QueryPx(0xFFFF0000u));
  EXPECT_EQ(e.engine.PixelGetBitmap(2, 2), QueryPx(0xFF0000FFu));
  EXPECT_EQ(e.engine.PixelGetBitmap(3, 3), QueryPx(kWhite));
  e.L(0)->SetMasking(true);
  // Once layer 0 becomes a mask nothing visible is left at (1, 1), because the green above it is
  // still hidden, so the white base shows.
  EXPECT_EQ(e.engine.PixelGetBitmap(1, 1), QueryPx(kWhite));

  // The 3D window's picture samples it by integer steps.
  CImage32 pic;
  // The picture takes its size, 5 x 4, from the second rectangle. The first one names the canvas
  // area to sample.
  e.engine.GetOverlay3D(NRECT(0, 0, 10, 10), NRECT(99, 99, 5, 4), pic);
  ASSERT_EQ(pic.Width(), 5);
  ASSERT_EQ(pic.Height(), 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 5; ++j)
      EXPECT_EQ(pic.PixelGet(j, i), e.engine.PixelGetBitmap(j * 10 / 5, i * 10 / 4)) << j << ", " << i;
  // Column j reads x = 10j / 5 and row i reads y = 10i / 4 truncated, so the rows read are 0, 2, 5
  // and 7. Picture pixel (1, 1) thus reads (2, 2), the blue bit.
  EXPECT_EQ(pic.PixelGet(1, 0), e.engine.PixelGetBitmap(2, 0));
}

TEST(PixelQueries, PixelGetBitmapShowsOnlyTheCurrentAnimationFrame) {
  Doc d(10, 10);
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}});
  // Each frame marks its own column, so one row of three pixels tells which frames are shown.
  for (int i = 0; i < 3; ++i) d.L(i)->img32.PixelSet(i, 0, QueryPx(0xFF000000u));
  d.engine.Animation()->SetEnabled(true);
  d.engine.SetActive(1);
  EXPECT_EQ(d.engine.PixelGetBitmap(0, 0), QueryPx(kWhite));
  EXPECT_EQ(d.engine.PixelGetBitmap(1, 0), QueryPx(0xFF000000u));
  EXPECT_EQ(d.engine.PixelGetBitmap(2, 0), QueryPx(kWhite));
  // Setting the flag is enough. The next query shows the base frame without a new SetActive.
  d.engine.Animation()->baseLayer = true;
  EXPECT_EQ(d.engine.PixelGetBitmap(0, 0), QueryPx(0xFF000000u)) << "the base frame always shows";
}

TEST(PixelQueries, PixelGetExistListsLayersTopDownWithClippingBases) {
  Doc d(300, 20);
  // 0 base, 1 clipped onto 0, 2 masking (never listed), 3 draft, 4 hidden, 5 opacity 0,
  // 6 text, 7 vector, 8 folder with 9 inside, 10 64-bit on top.
  d.Build({{LAYER_32BPP}, {LAYER_8BPP}, {LAYER_8BPP}, {LAYER_1BPP}, {LAYER_32BPP}, {LAYER_32BPP},
           {LAYER_TEXT}, {LAYER_VECTOR}, {LAYER_32BPP, 9}, {LAYER_FOLDER}, {LAYER_64BPP}});
  const int x = 150, y = 10;
  // Alpha 1 is the faintest pixel possible and must still count as present. The 64-bit layer gets
  // the same test with alpha 1 of 65535.
  d.L(0)->img32.PixelSet(x, y, QueryPx(0x01000000u));
  d.L(1)->SetClipping(true);
  d.L(1)->img8.PixelSet(x, y, TBpp8{1});
  // This pixel has content in the clipped layer but none in its base, which makes the point x + 1
  // show the clipping rule by itself.
  d.L(1)->img8.PixelSet(x + 1, y, TBpp8{1});  // its base has nothing there
  d.L(2)->SetMasking(true);
  d.L(2)->img8.PixelSet(x, y, TBpp8{255});
  d.L(3)->SetDraft(true);
  d.L(3)->img1.PixelSet(x, y, TBpp1{1});
  d.L(4)->SetVisible(false);
  d.L(4)->img32.PixelSet(x, y, QueryPx(0xFF000000u));
  d.L(5)->SetAlpha(0);
  d.L(5)->img32.PixelSet(x, y, QueryPx(0xFF000000u));
  CDizovVector* v = d.engine.AddVector(d.L(7), -1);
  ASSERT_NE(v, nullptr);
  v->prop.type = VECTOR_RECT;
  v->prop.color = QueryPx(0xFF0000FFu);
  v->prop.visible = true;
  // The rectangle spans x 140 to 159 and y 5 to 14.
  v->SetRect(140, 5, 20, 10);  // covers x and x + 1 at row y, not row 2
  // The layer's own pixels move by the offset, so canvas x = 150 is layer x = 50, and the paint
  // call below subtracts 100.
  d.L(8)->SetOffset(100, 0);
  // A placed picture counts where the layer's own pixels have nothing.
  CImage32 picture(4, 4);
  picture.Fill(0, 0, 4, 4, QueryPx(0xFF00FF00u), 255);
  CDizovLayerOverlayProp place;
  // The picture is later found at canvas (60, 10), so its position is not shifted by the layer's
  // offset of 100.
  place.SetImg(60.5, 10.5, 1, 1, 0);
  d.L(8)->Overlay().AddImg(picture, place, true);
  d.L(8)->img32.PixelSet(x - 100, y, QueryPx(0xFF000000u));
  d.L(10)->img64.PixelSet(x, y, TBpp64::FromValue(0x0001000000000000ull));
  d.engine.SetActive(0);

  // The leading -5 must survive: the call appends to the list and does not clear it, which is why
  // the later calls are preceded by clear().
  std::vector<int> out{-5};
  EXPECT_TRUE(d.engine.PixelGetExist(x, y, false, out));
  // Top to bottom, the list leaves out the mask (2), the hidden layer (4), the one at opacity 0
  // (5), the text layer without content (6) and the folder itself (9). Its member at index 8 is
  // listed.
  EXPECT_EQ(out, (std::vector<int>{-5, 10, 8, 7, 3, 1, 0}));
  out.clear();
  EXPECT_TRUE(d.engine.PixelGetExist(x, y, true, out));
  EXPECT_EQ(out, (std::vector<int>{10, 8, 7, 1, 0})) << "drafts skipped";
  out.clear();
  EXPECT_TRUE(d.engine.PixelGetExist(x + 1, y, true, out));
  EXPECT_EQ(out, (std::vector<int>{7})) << "the clipped layer counts only where its base has a pixel";
  out.clear();
  EXPECT_TRUE(d.engine.PixelGetExist(60, 10, true, out));
  EXPECT_EQ(out, (std::vector<int>{8})) << "a placed picture";
  out.clear();
  EXPECT_FALSE(d.engine.PixelGetExist(x, 2, true, out));
  EXPECT_TRUE(out.empty());
  d.L(0)->SetVisible(false);
  EXPECT_TRUE(d.engine.PixelGetExist(x, y, true, out));
  EXPECT_EQ(out, (std::vector<int>{10, 8, 7})) << "a hidden base hides its clipped layer";
  out = {1};
  EXPECT_FALSE(d.engine.PixelGetExist(300, y, false, out)) << "outside the canvas at once";
}

// ---- The bucket reference map ----

// The map value written from its definition, for a tolerance t and reference colour c.
uint8_t BucketValue(TBpp32 p, TBpp32 c, int t) {
  // Tolerances 0 and 1 both mean an exact match on the whole pixel, alpha included.
  if (t <= 1) return p == c ? 0 : 255;
  if (p == c) return 0;
  // Alpha is compared before colour, so two pixels that look alike over white still differ when
  // their alphas are more than t apart.
  if (std::abs(int(p.a) - int(c.a)) > t) return 255;
  auto overWhite = [](TBpp32 q, int ch) {
    const int v = ch == 0 ? q.r : ch == 1 ? q.g : q.b;
    // Laying each colour over white weighs it by its alpha, so two fully transparent pixels are
    // equal whatever colour they carry.
    return int(Div255(uint32_t(v) * q.a + 255u * (255u - q.a)));
  };
  int sum = 0;
  for (int ch = 0; ch < 3; ++ch) sum += std::abs(overWhite(p, ch) - overWhite(c, ch));
  // The limit is on the sum over three channels, so one channel may differ by more than t. For t =
  // 10, black against 0x0A0A0A sums to 30 and matches; against 0x0A0A0B it sums to 31 and does
  // not.
  return sum <= 3 * t ? 0 : 255;
}

CRasterizeOption BucketOption(CDizovEngine& e, int tolerance) {
  CRasterizeOption o;
  o.ignoreHalftone = true;
  // The background comes from the engine, so the composite compared with the reference colour
  // stands on the same background PixelGetBucket uses.
  o.SetBGColor(&e);
  o.bucketTolerance = tolerance;
  return o;
}

std::vector<uint8_t> MapPixels(const CImageTile<CImage8, 128>& m) {
  std::vector<uint8_t> v;
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) v.push_back(m.PixelGet(x, y).v);
  return v;
}

TEST(BucketMap, EveryPixelFollowsTheKernelFormulaOnTheComposite) {
  std::mt19937 rng(21);
  Doc d(260, 140);
  BuildRandomDocument(d, rng);
  // Near-duplicates of one colour so that every branch of the formula is taken.
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < 260; x += 2) {
      const uint32_t a = 200 + rng() % 56;
      // Colours run from 0x604020 to 0x674727 with alpha from 200 to 255, close enough to fall on
      // both sides of the tolerances tried below.
      d.L(4)->img32.PixelSet(x, y, QueryPx((a << 24) | (0x604020u + (rng() % 8) * 0x010101u)));
    }
  for (int t : {0, 1, 2, 6, 40}) {
    SCOPED_TRACE(t);
    const CRasterizeOption o = BucketOption(d.engine, t);
    const CImage32 whole = Composite(d.engine, o);
    // The reference colour is a pixel of the same composite, so at least (10, 10) must match and
    // the check for zeros below cannot fail on a correct map.
    const TBpp32 ref = whole.PixelGet(10, 10);
    CImageTile<CImage8, 128> map;
    map.Resize(260, 140);
    d.engine.Raster()->RasterizeBucket(&map, nullptr, &o, ref);
    int wrong = 0, zeros = 0;
    for (int y = 0; y < 140; ++y)
      for (int x = 0; x < 260; ++x) {
        const uint8_t expected = BucketValue(whole.PixelGet(x, y), ref, t);
        wrong += map.PixelGet(x, y).v != expected;
        zeros += expected == 0;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(zeros, 0);
  }
}

TEST(BucketMap, EdgeCasesOfTheKernel) {
  struct Case {
    uint32_t pixel, ref;
    int tolerance;
    uint8_t expected;
  };
  // Worked case: alphas 250 and 255 differ by 5, which is not above the tolerance. Over white the
  // grey becomes 130 against 128, a sum of 6, within 3 x 5 = 15.
  const Case cases[] = {
      {0xFF336699u, 0xFF336699u, 1, 0},    {0xFF336699u, 0xFF33669Au, 1, 255},
      {0xFF336699u, 0xFF33669Au, 2, 0},    {0xFF336699u, 0xFF33669Au, 0, 255},
      {0x00000000u, 0x00FFFFFFu, 2, 0},    // both invisible: equal over white
      {0x10FF0000u, 0xFFFFF0F0u, 5, 255},  // look alike over white, alphas far apart
      {0xFA808080u, 0xFF808080u, 5, 0},    // alphas within the tolerance
      {0xFF000000u, 0xFF0A0A0Au, 10, 0},   // colour sum 30 = 3 x 10
      {0xFF000000u, 0xFF0A0A0Bu, 10, 255},
  };
  for (const Case& c : cases) {
    Doc d(20, 10);
    d.Build({{LAYER_32BPP}});
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) d.L(0)->img32.PixelSet(x, y, QueryPx(c.pixel));
    CRasterizeOption o;
    // A transparent background keeps the pixel's own alpha in the composite. On an opaque one the
    // cases that differ in alpha would lose that difference.
    o.bgColor = TBpp32{};
    o.bucketTolerance = c.tolerance;
    CImageTile<CImage8, 128> map;
    map.Resize(20, 10);
    RasterizeBucketFast(&map, &d.engine, &o, QueryPx(c.ref), nullptr, nullptr);
    EXPECT_EQ(MapPixels(map), std::vector<uint8_t>(200, c.expected))
        << std::hex << c.pixel << " vs " << c.ref << " t " << std::dec << c.tolerance;
    // The test's own formula must give the tabled answer too, so an error shared by formula and
    // kernel cannot hide.
    EXPECT_EQ(BucketValue(QueryPx(c.pixel), QueryPx(c.ref), c.tolerance), c.expected);
  }
}

// Tiles still holding the sentinel were never written.
std::vector<int> TouchedTiles(const CImageTile<CImage8, 128>& map, uint8_t sentinel) {
  std::vector<int> touched;
  for (int i = 0; i < map.Count(); ++i) {
    // A write shows as an allocated tile or as a new flat colour, and both are checked. The
    // sentinel must be a value the map never produces: results are 0 or 255, and the tests use 77.
    if (map.TileAt(i) != nullptr || map.ColorAt(i).v != sentinel) touched.push_back(i);
  }
  return touched;
}

void FillSentinel(CImageTile<CImage8, 128>& map, uint8_t v) {
  // Each tile is made flat, so none is allocated when the test begins.
  for (int r = 0; r < map.Rows(); ++r)
    for (int c = 0; c < map.Columns(); ++c) map.SetTileColor(c, r, TBpp8{v});
}

TEST(BucketMap, AnAreaLimitsTheTilesToItsNeighbours) {
  Doc d(512, 512);
  d.Build({{LAYER_32BPP}});
  d.L(0)->img32.PixelSet(300, 300, QueryPx(0xFF000000u));
  const CRasterizeOption o = BucketOption(d.engine, 1);
  CImageTile<CImage8, 128> area, map;
  area.Resize(512, 512);
  map.Resize(512, 512);
  FillSentinel(map, 77);
  area.PixelSet(5, 5, TBpp8{255});  // content in the top-left tile only
  d.engine.Raster()->RasterizeBucket(&map, &area, &o, TBpp32{});
  // The canvas is 4 x 4 tiles. Tile 0 has neighbours 1, 4 and 5, and nothing past the top or left
  // edge is counted.
  EXPECT_EQ(TouchedTiles(map, 77), (std::vector<int>{0, 1, 4, 5}));
  EXPECT_EQ(map.PixelGet(0, 0).v, 0);
  // A flat area tile of another colour than the clear one counts as content too.
  FillSentinel(map, 77);
  // Clear removes the pixel painted at (5, 5). Otherwise the top-left tiles would be admitted
  // again.
  area.Clear();
  area.SetTileColor(3, 3, TBpp8{9});
  d.engine.Raster()->RasterizeBucket(&map, &area, &o, TBpp32{});
  // Tile (3, 3) is index 15, and its neighbours inside the grid are 10, 11 and 14. The black pixel
  // at (300, 300) lies in tile 10, so the map there must read 255.
  EXPECT_EQ(TouchedTiles(map, 77), (std::vector<int>{10, 11, 14, 15}));
  EXPECT_EQ(map.PixelGet(300, 300).v, 255);
}

TEST(BucketMap, ARowRangeAdmitsTheSlicesItTouches) {
  Doc d(100, 400);
  d.Build({{LAYER_32BPP}});
  const CRasterizeOption o = BucketOption(d.engine, 1);
  struct Case {
    int top, height;
    std::vector<int> rows;  // tile rows written
  };
  // Edges count as touching. Rows 128 to 137 also admit slice 0, which ends at 128, and row 383
  // admits slice 3, because the range ends at 384 where that slice starts. Row 382 ends at 383 and
  // stays within slice 2. A range that ends above the canvas admits none.
  const Case cases[] = {{130, 10, {1}}, {128, 10, {0, 1}}, {0, 1, {0}}, {383, 1, {2, 3}}, {382, 1, {2}},
                        {384, 16, {2, 3}}, {-50, 10, {}}};
  for (const Case& c : cases) {
    CImageTile<CImage8, 128> map;
    map.Resize(100, 400);
    FillSentinel(map, 77);
    const NRECT range(0, c.top, 100, c.height);
    RasterizeBucketFast(&map, &d.engine, &o, QueryPx(kWhite), &range, nullptr);
    // A canvas 100 pixels wide has one tile column, so the tile index is the tile row.
    EXPECT_EQ(TouchedTiles(map, 77), c.rows) << c.top << " + " << c.height;
  }
}

TEST(BucketMapThreads, ParallelSlicesEqualTheSerialMapAtEveryLimit) {
  std::mt19937 rng(31);
  Doc d(300, 333);
  BuildRandomDocument(d, rng);
  const CRasterizeOption o = BucketOption(d.engine, 12);
  // The reference colour is read from the canvas, so the document holds at least one matching
  // pixel.
  const TBpp32 ref = d.engine.PixelGetBucket(17, 200);
  CImageTile<CImage8, 128> serial;
  serial.Resize(300, 333);
  d.engine.Raster()->RasterizeBucket(&serial, nullptr, &o, ref);
  const std::vector<uint8_t> expected = MapPixels(serial);
  // Rules out a map of 255 throughout, which would make the comparisons below say little.
  ASSERT_NE(std::count(expected.begin(), expected.end(), 0), 0);
  for (int threads : {1, 2, 16}) {
    testing_threads::ThreadLimit limit(threads);
    CImageTile<CImage8, 128> map;
    map.Resize(300, 333);
    RasterizeBucketFast(&map, &d.engine, &o, ref, nullptr, nullptr);
    EXPECT_EQ(MapPixels(map), expected) << threads << " threads";
    CImageTile<CImage8, 128> withProgress;
    withProgress.Resize(300, 333);
    // The second run passes a callback that lets the work go on. Reporting progress must not
    // change a single pixel.
    RasterizeBucketFast(&withProgress, &d.engine, &o, ref, nullptr, [](CCallbackInfo) { return true; });
    EXPECT_EQ(MapPixels(withProgress), expected) << threads << " threads, with progress";
  }
}

TEST(BucketMapThreads, ACancelStopsBetweenBatches) {
  // Six tile rows in a single column make six slices, and with a limit of two threads the first
  // batch takes slices 0 and 1.
  Doc d(50, 128 * 6);
  d.Build({{LAYER_32BPP}});
  const CRasterizeOption o = BucketOption(d.engine, 1);
  testing_threads::ThreadLimit limit(2);
  CImageTile<CImage8, 128> map;
  map.Resize(50, 128 * 6);
  FillSentinel(map, 77);
  // A report is due at once, so the answer comes after the first batch of two slices.
  CCallbackInfo::gLastCallbacked = NTick() - 100000;
  RasterizeBucketFast(&map, &d.engine, &o, QueryPx(kWhite), nullptr,
                      [](CCallbackInfo) { return false; });
  // Slices 2 to 5 still hold the sentinel, while the batch that had run before the callback
  // answered false keeps its results.
  EXPECT_EQ(TouchedTiles(map, 77), (std::vector<int>{0, 1})) << "slices after the cancel are not run";
}

}  // namespace
}  // namespace kelm::engine_test
