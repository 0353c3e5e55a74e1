// The layer effect: settings, sizing, and whole against partial updates at every depth.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

#include "dizov/diag/bench_counter.h"
#include "dizov/model/layer_effect.h"
#include "kelm/base/sys.h"

namespace {

using kelm::CDizovLayerEffect;
using kelm::NRECT;
using kelm::TBpp32;
using kelm::TBpp64;
using Tile1 = kelm::CImageTile<kelm::CImage1, 128>;
using Tile8 = kelm::CImageTile<kelm::CImage8, 128>;
using Tile32 = kelm::CImageTile<kelm::CImage32, 128>;
using Tile64 = kelm::CImageTile<kelm::CImage64, 128>;

// One effect object goes through construction, the setters and a Resize in turn, so later checks
// start from the state the earlier ones left.
TEST(DizovLayerEffect, SettingsAndSizes) {
  CDizovLayerEffect e;
  EXPECT_EQ(e.Type(), CDizovLayerEffect::EFFECT_NONE);
  EXPECT_EQ(e.WcPixel(), 3);
  EXPECT_EQ(e.WcAlpha(), 255);
  EXPECT_FALSE(e.WcIgnoreEdge());
  EXPECT_FALSE(e.TypeWc());
  EXPECT_EQ(e.mipmap32.source, &e.image32);
  EXPECT_EQ(e.mipmap64.source, &e.image64);
  // Read before any Resize: the ten-times-halved level already exists and is one pixel wide, not
  // zero.
  EXPECT_EQ(e.mipmap32.levels[10]->Width(), 1);
  // Pairs of the width set and the width read back. Values are held to 1..10, so 0 and -3 come
  // back as 1 and 25 as 10.
  const int pixels[][2] = {{0, 1}, {1, 1}, {5, 5}, {10, 10}, {25, 10}, {-3, 1}};
  for (const auto& p : pixels) {
    e.SetWcPixel(p[0]);
    EXPECT_EQ(e.WcPixel(), p[1]) << p[0];
  }
  // Unlike the width, the alpha is not held to a range: 300 is kept although it exceeds 255.
  e.SetWcAlpha(300);
  EXPECT_EQ(e.WcAlpha(), 300);
  e.SetType(CDizovLayerEffect::EFFECT_WC_EDGE2);
  EXPECT_TRUE(e.TypeWc());
  // A number outside the edge types is stored as given; TypeWc just answers false for it.
  e.SetType(CDizovLayerEffect::TEffectType(7));
  EXPECT_FALSE(e.TypeWc());
  EXPECT_EQ(e.Type(), 7);

  e.Resize(1001, 300);
  EXPECT_EQ(e.edgeScratch.Width(), 1001);
  EXPECT_EQ(e.image64.Height(), 300);
  // Level, width, height. Sizes are truncated and then made even: 1001 / 8 gives 125, stored as
  // 126, and 300 / 4 gives 75, stored as 76. Level 10 would truncate to 0 and stays at 1.
  const int levels[][3] = {{1, 500, 150}, {2, 250, 76}, {3, 126, 38}, {10, 1, 1}};
  for (const auto& l : levels) {
    EXPECT_EQ(e.mipmap32.levels[l[0]]->Width(), l[1]) << l[0];
    EXPECT_EQ(e.mipmap32.levels[l[0]]->Height(), l[2]) << l[0];
    EXPECT_EQ(e.mipmap64.levels[l[0]]->Width(), l[1]) << l[0];
  }
}

// The settings travel, the ignore switch included (a duplicated layer renders as its source);
// images do not.
TEST(DizovLayerEffect, CopyPropCopiesSettingsNotImages) {
  CDizovLayerEffect a, b;
  a.SetType(CDizovLayerEffect::EFFECT_WC_EDGE);
  a.SetWcPixel(7);
  a.SetWcAlpha(90);
  a.SetWcIgnoreEdge(true);
  a.Resize(10, 10);
  a.image32.PixelSet(1, 1, TBpp32::FromValue(0xFF112233));
  // The target gets the same size, so reading pixel (1, 1) as 0 later shows that the painted pixel
  // was not copied, not that it fell outside the image.
  b.Resize(10, 10);
  b.CopyProp(&a);
  EXPECT_EQ(b.Type(), CDizovLayerEffect::EFFECT_WC_EDGE);
  EXPECT_EQ(b.WcPixel(), 7);
  EXPECT_EQ(b.WcAlpha(), 90);
  EXPECT_TRUE(b.WcIgnoreEdge());
  EXPECT_EQ(b.image32.PixelGet(1, 1).Value(), 0u);
  const CDizovLayerEffect::Property p = b.Prop();
  EXPECT_EQ(p.wcPixel, 7);
  EXPECT_TRUE(p.wcIgnoreEdge);
}

// Fills a disc whose bounds are inclusive, so radius r spans 2r + 1 pixels each way. Centres near
// the border send coordinates outside the image to PixelSet, which the callers rely on being
// harmless.
void Disc(Tile32& t, int cx, int cy, int r, TBpp32 c) {
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) t.PixelSet(x, y, c);
}
void Disc(Tile64& t, int cx, int cy, int r, TBpp64 c) {
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) t.PixelSet(x, y, c);
}

// The set bit lies in the alpha byte, so alpha is at least 64 and a painted disc never vanishes by
// being transparent.
TBpp32 Color32(std::mt19937& rng) {
  return TBpp32::FromValue(uint32_t(rng()) | 0x40000000u);
}
// The fourth channel is at least 0x4000. Braces evaluate left to right, so a seed gives the same
// colour with any compiler.
TBpp64 Color64(std::mt19937& rng) {
  return TBpp64{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), uint16_t(rng() | 0x4000)};
}

// Picks the effect image of the layer's own depth. The general template has no body, so another
// tile type fails to link instead of reading the wrong image.
template <class TT>
const TT& Result(const CDizovLayerEffect& e);
template <>
const Tile32& Result<Tile32>(const CDizovLayerEffect& e) {
  return e.image32;
}
template <>
const Tile64& Result<Tile64>(const CDizovLayerEffect& e) {
  return e.image64;
}

// After each random stroke, the rectangle update over the stroke's bounds gives exactly what a
// whole update of the same layer gives inside those bounds, for every effect type and width.
template <class TT>
void StrokesMatchWhole(int type, int pixel, bool ignore, uint32_t seed) {
  std::mt19937 rng(seed);
  const int w = 290, h = 270;
  TT layer;
  ASSERT_TRUE(layer.Resize(w, h));
  // Lives through the six strokes, so a mistake in one rectangle update can carry into the next;
  // the effect it is compared with is built anew for each stroke.
  CDizovLayerEffect part;
  part.Resize(w, h);
  part.SetType(CDizovLayerEffect::TEffectType(type));
  part.SetWcPixel(pixel);
  part.SetWcAlpha(200);
  part.SetWcIgnoreEdge(ignore);
  // A whole update of the still empty layer gives the caches a valid start before the first
  // rectangle update.
  part.Update(&layer, nullptr);
  for (int s = 0; s < 6; ++s) {
    const int r = 3 + int(rng() % 25);
    const int cx = int(rng() % w), cy = int(rng() % h);
    if constexpr (std::is_same_v<TT, Tile32>) {
      Disc(layer, cx, cy, r, Color32(rng));
    } else {
      Disc(layer, cx, cy, r, Color64(rng));
    }
    if (s == 2) {  // a flat coloured cell: Get makes it a tile
      // Whole cells are replaced without regard to the disc: (0, 1) covers x 0..127, y 128..255,
      // and (1, 0), at 32 bits only, x 128..255, y 0..127.
      layer.SetTileColor(0, 1, typename TT::PixelType{});
      if constexpr (std::is_same_v<TT, Tile32>) layer.SetTileColor(1, 0, Color32(rng));
    }
    // Passed on unclipped: a centre at x = 0 with radius 3 gives x = -3 and width 7. Update must
    // cope with that; only the comparison below clips.
    NRECT rect(cx - r, cy - r, 2 * r + 1, 2 * r + 1);
    if (s == 2) rect = NRECT(0, 0, w, h);  // the flat cells changed too
    part.Update(&layer, &rect);
    CDizovLayerEffect whole;
    whole.Resize(w, h);
    // Takes the settings but no images, so the following update computes its result from the layer
    // alone.
    whole.CopyProp(&part);
    whole.Update(&layer, nullptr);
    const TT& a = Result<TT>(part);
    const TT& b = Result<TT>(whole);
    // Pixels outside the rectangle are not compared, because an edge just beyond it may depend on
    // the stroke without having been refreshed.
    for (int y = std::max(rect.y, 0); y < std::min(rect.Bottom(), h); ++y)
      for (int x = std::max(rect.x, 0); x < std::min(rect.Right(), w); ++x)
        ASSERT_EQ(a.PixelGet(x, y), b.PixelGet(x, y))
            << "type " << type << " px " << pixel << " stroke " << s << " at " << x << "," << y;
  }
}

TEST(DizovLayerEffect, RectangleUpdatesMatchWholeUpdates) {
  const struct {
    int type, pixel;
    bool ignore;
  } cases[] = {{1, 3, false}, {2, 1, false}, {1, 10, true}, {2, 2, true}, {5, 3, false}};
  // Each run has its own fixed seed, 1 to 10, so a failure repeats with the same strokes.
  uint32_t seed = 1;
  for (const auto& c : cases) {
    StrokesMatchWhole<Tile32>(c.type, c.pixel, c.ignore, seed++);
    StrokesMatchWhole<Tile64>(c.type, c.pixel, c.ignore, seed++);
  }
}

// The effect is no copy: a painted square gets a darker rim; an unknown type is a plain copy;
// type 0 empties the caches; width 1 keeps the edge one pixel wide.
TEST(DizovLayerEffect, WholeUpdateCases) {
  Tile32 layer;
  ASSERT_TRUE(layer.Resize(200, 140));
  for (int y = 20; y < 60; ++y)
    for (int x = 100; x < 160; ++x) layer.PixelSet(x, y, TBpp32::FromValue(0xFF4080C0));
  CDizovLayerEffect e;
  e.Resize(200, 140);
  e.SetType(CDizovLayerEffect::EFFECT_WC_EDGE);
  e.Update(&layer, nullptr);
  // The square starts at column 100 and the default width is 3, so columns 100 to 102 belong to
  // the rim and 103 is the first to keep its colour.
  EXPECT_NE(e.image32.PixelGet(100, 30), layer.PixelGet(100, 30));  // rim changed
  EXPECT_NE(e.image32.PixelGet(102, 30), layer.PixelGet(102, 30));  // widened to 3
  EXPECT_EQ(e.image32.PixelGet(103, 30), layer.PixelGet(103, 30));
  EXPECT_EQ(e.image32.PixelGet(130, 40), layer.PixelGet(130, 40));  // flat inside unchanged
  // Level 1 is half size: its pixel (50, 10) stands for the square's corner at (100, 20).
  EXPECT_NE(e.mipmap32.levels[1]->PixelGet(50, 10).Value(), 0u);

  e.SetWcPixel(1);
  e.Update(&layer, nullptr);
  // Column 101 was within the wider edge before, so its zero also shows that the old density was
  // replaced.
  EXPECT_NE(e.edgeDensity.PixelGet(100, 30).v, 0);
  EXPECT_EQ(e.edgeDensity.PixelGet(101, 30).v, 0);

  e.SetType(CDizovLayerEffect::TEffectType(9));
  e.Update(&layer, nullptr);
  // Steps of 3 land on column 159, the square's last, where a rim left from the edge type would
  // show.
  for (int y = 0; y < 140; y += 3)
    for (int x = 0; x < 200; x += 3) ASSERT_EQ(e.image32.PixelGet(x, y), layer.PixelGet(x, y));

  // The layer still holds the square, so the zeros come from Update itself emptying the caches
  // when called directly with type 0.
  e.SetType(CDizovLayerEffect::EFFECT_NONE);
  e.Update(&layer, nullptr);
  EXPECT_EQ(e.image32.PixelGet(130, 40).Value(), 0u);
  EXPECT_EQ(e.edgeDensity.PixelGet(100, 30).v, 0);
  EXPECT_EQ(e.mipmap32.levels[1]->PixelGet(50, 10).Value(), 0u);

  // Opaque to the canvas border: a dark rim there unless the border is ignored.
  Tile32 full;
  ASSERT_TRUE(full.Resize(50, 40));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) full.PixelSet(x, y, TBpp32::FromValue(0xFF808080));
  // The image is one flat grey, so only the canvas border can produce an edge. The probes lie in
  // the first column and the last row, 39.
  for (bool ignore : {false, true}) {
    CDizovLayerEffect f;
    f.Resize(50, 40);
    f.SetType(CDizovLayerEffect::EFFECT_WC_EDGE2);
    f.SetWcIgnoreEdge(ignore);
    f.Update(&full, nullptr);
    EXPECT_EQ(f.image32.PixelGet(0, 20).Value() != 0xFF808080u, !ignore);
    EXPECT_EQ(f.image32.PixelGet(25, 39).Value() != 0xFF808080u, !ignore);
  }
}

// The coloured conversion of 8- and 1-bit layers is the same whole or rectangle by rectangle.
// Transparent pixels may keep the colour (an 8-bit 0 becomes the colour at alpha 0 in a cell the
// whole conversion visits), so they are compared as transparent.
uint32_t Visible(TBpp32 p) { return p.a == 0 ? 0 : p.Value(); }

TEST(DizovLayerEffect, MaskLayersConvertAlikeWholeAndByRectangles) {
  const TBpp32 red = TBpp32::FromValue(0xFFFF0000);
  std::mt19937 rng(3);
  Tile8 l8;
  Tile1 l1;
  ASSERT_TRUE(l8.Resize(300, 200) && l1.Resize(300, 200));
  std::vector<NRECT> rects;
  for (int i = 0; i < 5; ++i) {
    const NRECT r(int(rng() % 280), int(rng() % 180), 1 + int(rng() % 60), 1 + int(rng() % 60));
    rects.push_back(r);
    const uint8_t v = uint8_t(rng());
    for (int y = r.y; y < std::min(r.Bottom(), 200); ++y)
      for (int x = r.x; x < std::min(r.Right(), 300); ++x) {
        l8.PixelSet(x, y, kelm::TBpp8{v});
        // The pattern depends on the position alone, so overlapping rectangles agree on it,
        // whereas the 8-bit value is that of the latest rectangle.
        l1.PixelSet(x, y, kelm::TBpp1{uint8_t((x + y) & 1)});
      }
  }
  // Set after the painting, this replaces whatever the rectangles drew in cell (2, 1). The cell
  // starts at (256, 128) and the canvas leaves 44 x 72 of it, which is the rectangle listed below;
  // without that entry the partial effect could miss the change.
  l8.SetTileColor(2, 1, kelm::TBpp8{77});
  l1.SetTileColor(2, 1, kelm::TBpp1{1});
  rects.push_back(NRECT(256, 128, 44, 72));
  for (int depth : {8, 1}) {
    CDizovLayerEffect whole, part;
    whole.Resize(300, 200);
    part.Resize(300, 200);
    whole.SetType(CDizovLayerEffect::EFFECT_WC_EDGE);
    part.SetType(CDizovLayerEffect::EFFECT_WC_EDGE);
    // The layers are finished by now, so the order of the rectangles does not matter, and as they
    // cover everything painted the whole canvas can be compared.
    for (const NRECT& r : rects) {
      if (depth == 8) part.Update(&l8, &r, red);
      if (depth == 1) part.Update(&l1, &r, red);
    }
    if (depth == 8) whole.Update(&l8, nullptr, red);
    if (depth == 1) whole.Update(&l1, nullptr, red);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x)
        ASSERT_EQ(Visible(part.image32.PixelGet(x, y)), Visible(whole.image32.PixelGet(x, y)))
            << depth << " at " << x << "," << y;
    // A pixel of the flat cell: the colour comes from the argument and the mask goes into alpha,
    // 77 as it is and a set bit as 255.
    const TBpp32 at = whole.image32.PixelGet(260, 130);
    EXPECT_EQ(at.Value() & 0xFFFFFF, 0xFF0000u) << depth;
    EXPECT_EQ(at.a, depth == 8 ? 77 : 255);
  }
  Tile32 other;
  ASSERT_TRUE(other.Resize(10, 10));
  // Sizes differ, 10 x 10 against 300 x 200, and the conversion reports failure.
  EXPECT_FALSE(CDizovLayerEffect::ConvertTiled(other, l8, red));
}

// A rectangle update runs its five counted steps; a plain copy only the mipmap step.
TEST(DizovLayerEffect, RectangleUpdateCountsItsSteps) {
  uint64_t now = 0;
  // The lambda captures nothing, so it reaches the local counter through this static pointer.
  // Every read advances the clock by one, so a step timed by two reads counts above zero however
  // fast it runs.
  static uint64_t* clock = nullptr;
  clock = &now;
  const auto old = kelm::SetClockSource([] { return (*clock)++; });
  kelm::DizovBench()->SetEnabled(true);
  kelm::DizovBench()->ClearWCE();
  Tile32 layer;
  ASSERT_TRUE(layer.Resize(64, 64));
  layer.PixelSet(5, 5, TBpp32::FromValue(0xFF000000));
  CDizovLayerEffect e;
  e.Resize(64, 64);
  e.SetType(CDizovLayerEffect::EFFECT_WC_EDGE);
  const NRECT r(0, 0, 10, 10);
  e.Update(&layer, &r);
  for (int i = kelm::BENCH_WC_GET; i <= kelm::BENCH_WC_UPD; ++i)
    EXPECT_GT(kelm::DizovBench()->Clock(i), 0) << i;
  // Without this the edge run's counts would remain and the zero expected for BENCH_WC_GET would
  // fail.
  kelm::DizovBench()->ClearWCE();
  e.SetType(CDizovLayerEffect::TEffectType(4));
  e.Update(&layer, &r);
  EXPECT_EQ(kelm::DizovBench()->Clock(kelm::BENCH_WC_GET), 0);
  EXPECT_GT(kelm::DizovBench()->Clock(kelm::BENCH_WC_UPD), 0);
  kelm::DizovBench()->SetEnabled(false);
  kelm::DizovBench()->ClearWCE();
  // The old source must be back before the test returns, since the lambda's pointer leads to a
  // local variable.
  kelm::SetClockSource(old);
}

}  // namespace
