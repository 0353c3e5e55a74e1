// Layer depth conversion: pixel rules per source and target kind, the frame every conversion
// shares (kind, counters, freed depths), the whole-layer conversions of the active layer, the
// sweeps and the channel depth change.
#include <cstdint>

#include "dizov/model/layer_overlay.h"
#include "dizov/model/layer_text.h"
#include "engine_fixture.h"
#include "kelm/filter/halftone_update.h"
#include "kelm/image/pixel_convert.h"

namespace kelm::engine_test {
namespace {

// Paints a few known pixels into a layer of one kind, runs a single engine conversion and reads
// the image member that belongs to the target kind. A conversion happens in place: the layer keeps
// its identity, its type changes and the old image is emptied. For that reason a test that
// compares several targets builds a separate document per target, and one that needs the source
// afterwards copies it first. Expected values are literals worked out by hand or a plain formula
// evaluated beside the engine.
TBpp32 C32(uint32_t v) { return TBpp32::FromValue(v); }
// Four 16-bit channels, alpha in the top one, then red, green and blue, so 0xFFFF000000000000 is
// opaque black.
TBpp64 C64(uint64_t v) { return TBpp64::FromValue(v); }

// A one-layer 300 x 200 document; the layer is active.
struct One : Doc {
  // Image cells are 128 pixels square, so 300 x 200 gives three columns and two rows, with the
  // last column 44 pixels wide and the last row 72 high. Tests choose positions to land in whole,
  // partial, flat or empty cells.
  explicit One(TLayerType kind) : Doc(300, 200) { Build({{kind}}); }
  CDizovLayer* layer() { return L(0); }
};

TEST(EngineDepth, ColourToDensityAndBits) {
  struct Row {
    uint32_t pixel;
    uint8_t density;  // 32 -> 8
    uint8_t bit;      // 32 -> 1
  };
  const Row rows[] = {
      {0xFFFFFFFFu, 0, 0},    // opaque white: nothing
      {0xFF000000u, 255, 1},  // opaque black
      {0x80000000u, 128, 1},  // alpha 128, luma 0; over white it gives luma 127
      {0xFF808080u, 127, 0},  // luma 128 stays clear
      {0xFF7F7F7Fu, 128, 1},  // luma 127 sets the bit
      {0xFFFF0000u, 179, 1},  // red: luma 76
      {0x00000000u, 0, 0},    // transparent
      {0x40FFFFFFu, 0, 0},    // transparent white
      {0x40336699u, 40, 0},   // (255 - 92) * 64 / 255, rounded down
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << std::hex << r.pixel);
    // The first conversion frees img32, so one document could not serve both targets.
    One to8(LAYER_32BPP), to1(LAYER_32BPP);
    // x = 130 falls in the second cell column, at column 2 of that cell, so a conversion that
    // mixed up cell and pixel indices would miss it.
    for (One* d : {&to8, &to1}) d->layer()->img32.PixelSet(130, 7, C32(r.pixel));
    to8.engine.ConvertLayerTo8bpp(to8.layer(), false, nullptr);
    to1.engine.ConvertLayerTo1bpp(to1.layer(), nullptr);
    EXPECT_EQ(to8.layer()->Type(), LAYER_8BPP);
    EXPECT_EQ(to8.layer()->img8.PixelGet(130, 7).v, r.density);
    EXPECT_EQ(to1.layer()->Type(), LAYER_1BPP);
    EXPECT_EQ(to1.layer()->img1.PixelGet(130, 7).v, r.bit);
  }
}

// Every pixel of a randomly painted layer (flat cells, empty cells, partial edge cells
// included) against the plain rule: (255 - luma) at opacity alpha, rounded down.
TEST(EngineDepth, ColourToDensityMatchesThePlainRuleEverywhere) {
  One d(LAYER_32BPP);
  CDizovLayer* l = d.layer();
  // A fixed seed keeps a failure repeatable; the unsigned product wraps modulo 2^32, which is well
  // defined.
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  // Stopping at x = 255 leaves the third cell column unpainted, so cell (2, 0) stays empty while
  // (2, 1) becomes flat below.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 256; ++x) l->img32.PixelSet(x, y, C32(next()));
  l->img32.SetTileColor(2, 1, C32(0x9F405060u));
  // The copy has to be taken before the conversion, which empties img32; the loop below reads its
  // source pixels from here.
  CImageTile<CImage32, 128> before(&l->img32);
  d.engine.ConvertLayerTo8bpp(l, false, nullptr);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) {
      const TBpp32 s = before.PixelGet(x, y);
      // Multiplying before dividing keeps the rounding to a single step at the end; the largest
      // product, 255 * 255, fits easily.
      const unsigned want = (255u - ARGB2Y(s)) * s.a / 255;
      ASSERT_EQ(l->img8.PixelGet(x, y).v, want) << x << "," << y;
    }
  }
}

// The bit is decided on 16-bit luma, not on the 8-bit density. Greys 0x7FFF and 0x7FFE both narrow
// to 0x7F and give density 0x80, yet the second alone sets the bit. Opacity counts too: black at
// alpha 0xC000 over white has luma 0x3FFF and sets it, while at 0x4000 the luma is 0xBFFF and it
// stays clear.
TEST(EngineDepth, SixteenBitColourToBitsUsesItsOwnThreshold) {
  struct Row {
    uint64_t pixel;
    uint8_t bit, density;
  };
  const Row rows[] = {
      {0xFFFF7FFF7FFF7FFFull, 0, 0x80},  // luma 0x7FFF is not below 0x7FFF
      {0xFFFF7FFE7FFE7FFEull, 1, 0x80},
      {0xFFFF000000000000ull, 1, 255},
      {0xC000000000000000ull, 1, 192},   // 255 at opacity 0xC0
      {0x4000000000000000ull, 0, 64},
      {0x0000000000000000ull, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << std::hex << r.pixel);
    One to1(LAYER_64BPP), to8(LAYER_64BPP);
    // y = 150 lies in the second cell row, which is a partial one.
    to1.layer()->img64.PixelSet(3, 150, C64(r.pixel));
    to8.layer()->img64.PixelSet(3, 150, C64(r.pixel));
    to1.engine.ConvertLayerTo1bpp(to1.layer(), nullptr);
    to8.engine.ConvertLayerTo8bpp(to8.layer(), false, nullptr);
    EXPECT_EQ(to1.layer()->img1.PixelGet(3, 150).v, r.bit);
    EXPECT_EQ(to8.layer()->img8.PixelGet(3, 150).v, r.density);
  }
}

// With the flag, a set bit takes the density of the layer colour, 255 - 76 = 179 for red, and the
// layer colour turns black because the tone now lives in the pixels. Without it, a set bit becomes
// 255 and the colour stays red.
TEST(EngineDepth, BitsToDensityWithColourAsDensity) {
  for (bool asDensity : {false, true}) {
    One d(LAYER_1BPP);
    d.layer()->SetColor(C32(0xFFFF0000u));
    d.layer()->img1.PixelSet(9, 9, TBpp1{1});
    d.engine.ConvertLayerTo8bpp(d.layer(), asDensity, nullptr);
    EXPECT_EQ(d.layer()->img8.PixelGet(9, 9).v, asDensity ? 179 : 255);
    // A clear bit stays at density 0 whichever way the flag is set.
    EXPECT_EQ(d.layer()->img8.PixelGet(10, 9).v, 0);
    EXPECT_EQ(d.layer()->Color(), C32(asDensity ? 0xFF000000u : 0xFFFF0000u));
  }
}

// The layer colour becomes the pixel colour and the density becomes its alpha. For 64 bits a
// colour byte is repeated, 0x10 to 0x1010, while the density is multiplied by 256.
TEST(EngineDepth, DensityAndBitsToColour) {
  One to64(LAYER_8BPP), to32(LAYER_8BPP), bits(LAYER_1BPP), bits64(LAYER_1BPP);
  for (One* d : {&to64, &to32}) {
    d->layer()->SetColor(C32(0xFF102030u));
    d->layer()->img8.PixelSet(0, 0, TBpp8{255});
    d->layer()->img8.PixelSet(1, 0, TBpp8{128});
  }
  to64.engine.ConvertLayerTo64bpp(to64.layer(), nullptr);
  to32.engine.ConvertLayerTo32bpp(to32.layer(), nullptr);
  // Density 255 paints at 255 * 256 on the 16-bit scale.
  EXPECT_EQ(to64.layer()->img64.PixelGet(0, 0), C64(0xFF00101020203030ull));
  EXPECT_EQ(to64.layer()->img64.PixelGet(1, 0), C64(0x8000101020203030ull));
  // Density 0 gives a pixel that is 0 throughout, not the layer colour at alpha 0.
  EXPECT_EQ(to64.layer()->img64.PixelGet(2, 0), C64(0));
  EXPECT_EQ(to32.layer()->img32.PixelGet(0, 0), C32(0xFF102030u));
  EXPECT_EQ(to32.layer()->img32.PixelGet(1, 0), C32(0x80102030u));
  EXPECT_EQ(to32.layer()->img32.PixelGet(2, 0), C32(0));
  for (One* d : {&bits, &bits64}) {
    d->layer()->SetColor(C32(0xFF0000FFu));
    // The last pixel of the canvas sits in the corner cell, which is partial in both directions.
    d->layer()->img1.PixelSet(299, 199, TBpp1{1});
  }
  bits.engine.ConvertLayerTo32bpp(bits.layer(), nullptr);
  bits64.engine.ConvertLayerTo64bpp(bits64.layer(), nullptr);
  EXPECT_EQ(bits.layer()->img32.PixelGet(299, 199), C32(0xFF0000FFu));
  // A set bit reaches full alpha 0xFFFF, whereas density 255 stops at 0xFF00 above.
  EXPECT_EQ(bits64.layer()->img64.PixelGet(299, 199), C64(0xFFFF00000000FFFFull));
  EXPECT_EQ(bits64.layer()->img64.PixelGet(298, 199), C64(0));
}

// Narrowing takes the high byte of each channel without rounding, 0x5678 to 0x56, and widening
// repeats it, 0x56 to 0x5656. The low bytes are lost for good.
TEST(EngineDepth, ColourRoundTripKeepsHighBytes) {
  One d(LAYER_64BPP);
  d.layer()->img64.PixelSet(5, 5, C64(0x12345678ABCDEF01ull));
  d.layer()->img64.PixelSet(6, 5, C64(0x00000000000000FFull));  // not 0: narrowed anyway
  d.engine.ConvertLayerTo32bpp(d.layer(), nullptr);
  EXPECT_EQ(d.layer()->img32.PixelGet(5, 5), C32(0x1256ABEFu));
  EXPECT_EQ(d.layer()->img32.PixelGet(6, 5), C32(0));
  d.engine.ConvertLayerTo64bpp(d.layer(), nullptr);
  EXPECT_EQ(d.layer()->img64.PixelGet(5, 5), C64(0x12125656ABABEFEFull));
}

// Converting a 16-bit density layer keeps its pixels: d >> 8 as the opacity or density of
// 8-bit targets, d itself for 64 bits, the bit from half density on.
TEST(EngineDepth, SixteenBitDensityKeepsItsPixels) {
  One to32(LAYER_16BPP), to64(LAYER_16BPP), to8(LAYER_16BPP), to1(LAYER_16BPP);
  for (One* d : {&to32, &to64, &to8, &to1}) {
    d->layer()->SetColor(C32(0xFF336699u));
    // The two densities sit on either side of half, so rounding up instead of shifting would turn
    // 0x7FFF into 0x80 and show up below.
    d->layer()->img16.PixelSet(1, 1, TBpp16{0x8000});
    d->layer()->img16.PixelSet(2, 1, TBpp16{0x7FFF});
  }
  to32.engine.ConvertLayerTo32bpp(to32.layer(), nullptr);
  to64.engine.ConvertLayerTo64bpp(to64.layer(), nullptr);
  to8.engine.ConvertLayerTo8bpp(to8.layer(), false, nullptr);
  to1.engine.ConvertLayerTo1bpp(to1.layer(), nullptr);
  EXPECT_EQ(to32.layer()->img32.PixelGet(1, 1), C32(0x80336699u));
  EXPECT_EQ(to32.layer()->img32.PixelGet(2, 1), C32(0x7F336699u));
  EXPECT_EQ(to64.layer()->img64.PixelGet(1, 1), C64(0x8000333366669999ull));
  EXPECT_EQ(to8.layer()->img8.PixelGet(1, 1).v, 0x80);
  EXPECT_EQ(to8.layer()->img8.PixelGet(2, 1).v, 0x7F);
  EXPECT_EQ(to1.layer()->img1.PixelGet(1, 1).v, 1);
  EXPECT_EQ(to1.layer()->img1.PixelGet(2, 1).v, 0);
}

// Text and pen layers keep their rendering when they go to 64, 8 or 1 bits (through 32 bits);
// a text raster lands at the text's offset.
TEST(EngineDepth, RenderedLayersKeepTheirPixelsAtEveryDepth) {
  for (TLayerType to : {LAYER_64BPP, LAYER_8BPP, LAYER_1BPP}) {
    SCOPED_TRACE(int(to));
    One text(LAYER_TEXT), pen(LAYER_PEN);
    // The text raster is smaller than the canvas and carries its own offset: raster pixel (1, 2)
    // at offset (30, 40) must end up at canvas (31, 42).
    text.layer()->img32.Resize(16, 8);
    text.layer()->img32.PixelSet(1, 2, C32(0xFF000000u));
    text.layer()->Text().SetOffset(30, 40);
    pen.layer()->img32.PixelSet(7, 7, C32(0xFF000000u));
    for (One* d : {&text, &pen}) {
      if (to == LAYER_64BPP) d->engine.ConvertLayerTo64bpp(d->layer(), nullptr);
      if (to == LAYER_8BPP) d->engine.ConvertLayerTo8bpp(d->layer(), false, nullptr);
      if (to == LAYER_1BPP) d->engine.ConvertLayerTo1bpp(d->layer(), nullptr);
      EXPECT_EQ(d->layer()->Type(), to);
    }
    // Reads the image directly, without applying a layer offset, so the converted image itself has
    // to be laid out in canvas positions.
    auto shown = [to](const CDizovLayer* l, int x, int y) -> uint64_t {
      if (to == LAYER_64BPP) return l->img64.PixelGet(x, y).Value();
      if (to == LAYER_8BPP) return l->img8.PixelGet(x, y).v;
      return l->img1.PixelGet(x, y).v;
    };
    // Black reaches alpha 0xFFFF here because the 32-bit step supplies 0xFF, which widens by
    // repetition.
    const uint64_t black = to == LAYER_64BPP ? 0xFFFF000000000000ull : to == LAYER_8BPP ? 255 : 1;
    EXPECT_EQ(shown(text.layer(), 31, 42), black);
    // The raster's own position must be empty, which fails if the offset is ignored.
    EXPECT_EQ(shown(text.layer(), 1, 2), 0u);
    EXPECT_EQ(shown(pen.layer(), 7, 7), black);
  }
}

TEST(EngineDepth, FrameCountsFreesAndKeepsFlatCellsFlat) {
  One d(LAYER_32BPP);
  CDizovLayer* l = d.layer();
  // Switched on so that the conversion can be seen to clear it.
  l->SetProtectAlpha(true);
  l->img32.SetTileColor(1, 0, C32(0xFF000000u));  // a flat cell of opaque black
  l->img32.PixelSet(5, 150, C32(0xFF000000u));
  // Remembered because one conversion raises the count by exactly one, however many cells it
  // touches.
  const unsigned long long count = l->MaxTileEditCount();
  d.engine.ConvertLayerTo8bpp(l, false, nullptr);
  EXPECT_EQ(l->Type(), LAYER_8BPP);
  EXPECT_FALSE(l->ProtectAlpha());
  EXPECT_EQ(l->MaxTileEditCount(), count + 1);
  EXPECT_EQ(l->img8.Tile(1, 0), nullptr) << "a flat cell converts without a block";
  // A cell without a block stores one colour for its whole area; opaque black becomes density 255
  // there.
  EXPECT_EQ(l->img8.Color(1, 0).v, 255);
  EXPECT_EQ(l->img8.PixelGet(5, 150).v, 255);
  EXPECT_EQ(l->img8.Tile(2, 0), nullptr) << "empty cells stay empty";
  EXPECT_EQ(l->img8.Color(2, 0).v, 0);
  // Cell (0, 1) did own a block, created by the pixel at (5, 150), so a null here shows a real
  // release.
  EXPECT_EQ(l->img32.Tile(0, 1), nullptr) << "the old depth is freed";
  EXPECT_EQ(l->img32.Color(1, 0), C32(0));
  EXPECT_FALSE(d.engine.Working());
  // The kind it already has: nothing.
  d.engine.ConvertLayerTo8bpp(l, false, nullptr);
  // The repeated call must leave before it counts, or an unchanged layer would look edited.
  EXPECT_EQ(l->MaxTileEditCount(), count + 1);
}

TEST(EngineDepth, DisableAlphaAndBrightnessToAlpha) {
  // The third document holds an 8-bit layer, for which both conversions must do nothing.
  One flat(LAYER_32BPP), bright(LAYER_32BPP), wrong(LAYER_8BPP);
  flat.layer()->img32.PixelSet(4, 4, C32(0x80000000u));
  flat.engine.ConvertLayerDisableAlpha(nullptr);
  EXPECT_EQ(flat.layer()->img32.PixelGet(299, 199), C32(0xFFFFFFFFu)) << "empty areas too";
  // An empty cell turns into flat white without allocating a block.
  EXPECT_EQ(flat.layer()->img32.Tile(2, 1), nullptr) << "stored as flat colours";
  EXPECT_EQ(flat.layer()->img32.PixelGet(4, 4).a, 255);
  EXPECT_LT(flat.layer()->img32.PixelGet(4, 4).r, 130);

  bright.layer()->img32.PixelSet(0, 0, C32(0xFF000000u));
  bright.layer()->img32.PixelSet(1, 0, C32(0xFFFFFFFFu));
  bright.layer()->img32.PixelSet(2, 0, C32(0x7F000000u));
  bright.engine.ConvertLayerBright(C32(0xFF123456u), nullptr);
  // alpha = (255 - luma) * (old alpha + 1) >> 8, colour from the argument
  EXPECT_EQ(bright.layer()->img32.PixelGet(0, 0), C32(0xFF123456u));
  EXPECT_EQ(bright.layer()->img32.PixelGet(1, 0).a, 0);
  // Alpha 127 gives 255 * 128 >> 8 = 127; the added one also lets alpha 255 pass unreduced, 255 *
  // 256 >> 8 = 255.
  EXPECT_EQ(bright.layer()->img32.PixelGet(2, 0), C32(0x7F123456u));

  wrong.layer()->img8.PixelSet(0, 0, TBpp8{9});
  wrong.engine.ConvertLayerDisableAlpha(nullptr);
  wrong.engine.ConvertLayerBright(C32(0xFF123456u), nullptr);
  EXPECT_EQ(wrong.layer()->Type(), LAYER_8BPP);
  EXPECT_EQ(wrong.layer()->img8.PixelGet(0, 0).v, 9);
}

TEST(EngineDepth, HalftoneScreenFixesAndConverts) {
  One fix(LAYER_8BPP), to1(LAYER_8BPP);
  for (One* d : {&fix, &to1}) {
    CDizovLayer* l = d->layer();
    // A horizontal ramp from 0 to 39 * 6 = 234, which fits a byte and has a mean of 117.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) l->img8.PixelSet(x, y, TBpp8{uint8_t(x * 6)});
    l->SetHalftone(HALFTONE_CIRCLE, 60, true);
    l->UpdateHalftone();
  }
  // Burns the screen into the 8-bit pixels and switches it off; the layer keeps its depth.
  fix.engine.ConvertFixHalftone(nullptr);
  to1.engine.ConvertLayerTo1bpp(to1.layer(), nullptr);
  const CDizovLayer* f = fix.layer();
  EXPECT_EQ(f->HalftoneType(), HALFTONE_NONE);
  int on = 0, onBits = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      const uint8_t v = f->img8.PixelGet(x, y).v;
      ASSERT_TRUE(v == 0 || v == 255) << x << "," << y;
      if (x == 0) {
        EXPECT_EQ(v, 0) << "density 0 stays";
      }
      on += v == 255;
      onBits += to1.layer()->img1.PixelGet(x, y).v;
    }
  }
  // About as many dots as the mean density asks for (117 of 255 over 1600 pixels).
  EXPECT_GT(on, 500);
  // The mean asks for about 1600 * 117 / 255 = 734 dots; the wide limits leave room for the shape
  // of the screen.
  EXPECT_LT(on, 1000);
  EXPECT_EQ(onBits, on) << "the same screen at offset 0";
}

TEST(EngineDepth, SweepsAndChannelDepth) {
  Doc d(64, 64);
  d.Build({{LAYER_1BPP}, {LAYER_8BPP}, {LAYER_16BPP}, {LAYER_32BPP}, {LAYER_64BPP},
           {LAYER_FOLDER}});
  // Changing the channel depth converts colour layers alone: 32-bit (4) becomes 64-bit (5), while
  // bits, densities and the folder (6) stay as they are.
  d.engine.ConvertLC(LAYER_CHANNEL_16);
  EXPECT_TRUE(d.engine.LC16());
  EXPECT_EQ(d.Kinds(), (std::vector<int>{1, 2, 3, 5, 5, 6}));
  d.engine.ConvertLC(LAYER_CHANNEL_8);
  EXPECT_EQ(d.Kinds(), (std::vector<int>{1, 2, 3, 4, 4, 6})) << "16-bit density untouched";

  d.L(1)->SetHalftone(HALFTONE_CIRCLE, 80, true);
  d.engine.ForceGrayLayer();
  // The 1-bit layer became 8-bit; colour and 16-bit density are left alone.
  EXPECT_EQ(d.Kinds(), (std::vector<int>{2, 2, 3, 4, 4, 6}));
  EXPECT_EQ(d.L(1)->HalftoneType(), HALFTONE_NONE);
  // The sweep also puts the line count back to 60 from the 80 set above.
  EXPECT_EQ(d.L(1)->HalftoneLine(), 60);

  d.engine.ForceColorLayer64();
  // Unlike the channel change, this sweep takes in bits and densities too; the folder has no
  // pixels to convert and keeps its kind.
  EXPECT_EQ(d.Kinds(), (std::vector<int>{5, 5, 5, 5, 5, 6}));
  d.engine.ForceColorLayer();
  EXPECT_EQ(d.Kinds(), (std::vector<int>{4, 4, 4, 4, 4, 6}));
}

}  // namespace
}  // namespace kelm::engine_test
