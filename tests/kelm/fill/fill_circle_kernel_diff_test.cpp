// The per-tile kernels against their plain per-pixel forms: seeded random dabs over every depth
// and mode, on noisy tiles, must give the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "circle_test_util.h"
#include "kelm/base/airbrush_table.h"
#include "kelm/fill/fill_air_weights.h"
#include "kelm/fill/fill_circle_small_shape.h"
#include "kelm/fill/fill_circle_tiled_util.h"

namespace kelm {
namespace {

template <class T>
void Noise(T& img, std::mt19937& rng) {
  uint8_t* p = reinterpret_cast<uint8_t*>(img.Pixels());
  const size_t n = size_t(img.BytesPerRow()) * size_t(img.Height());
  for (size_t i = 0; i < n; ++i) p[i] = uint8_t(rng());
  // Some flat stretches, where runs and equal-channel shortcuts matter.
  std::memset(p, 0, n / 3);
}

template <class T>
void KernelsMatchReference(int cases, uint32_t seed, bool softRuns = false,
                           bool plainOpaque = false) {
  using P = typename T::Pixel;
  std::mt19937 rng(seed);
  CImageTile<CImage64, 128> source;
  ASSERT_TRUE(source.Resize(300, 300));
  circle_test::Background(source, 2);
  CImage8 mask(128, 128), texture(17, 23);
  Noise(mask, rng);
  Noise(texture, rng);
  auto real = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  for (int c = 0; c < cases; ++c) {
    CCircleInfo<P> info;
    uint8_t* cp = reinterpret_cast<uint8_t*>(&info.color);
    for (size_t i = 0; i < sizeof(P); ++i) cp[i] = uint8_t(rng());
    // Opaque colours (the usual brush) take a block path of their own in 64-bit runs.
    if constexpr (std::is_same_v<P, TBpp64>) {
      if (pick(softRuns ? 2 : 3) == 0) info.color.a = 65535;
    }
    info.alpha = TCircleAlpha<P>(pick(4) == 0 ? CircleFull<P>() : rng() % (CircleFull<P>() + 1));
    info.aa = pick(4) != 0;
    info.softEdge = pick(3) == 0 ? pick(6) : 0;
    info.sample = 1 + pick(7);
    // The brushes' own grids (11, 16, 25 a side) count past the table of coverages.
    if (pick(4) == 0) info.sample = 8 + pick(20);
    info.sampleStepX = 1 + pick(3) / 2;
    info.sampleStepY = 1 + pick(3) / 2;
    // A stroke's grids skip columns or rows by 4 or 5 along its direction.
    if (pick(5) == 0) (pick(2) == 0 ? info.sampleStepX : info.sampleStepY) = 3 + pick(4);
    info.air = softRuns || pick(3) == 0;
    info.airType = pick(3);
    info.above = pick(5) == 0;
    if constexpr (std::is_same_v<P, TBpp64>) {
      info.mix = pick(6) == 0;
      info.gamma = pick(6) == 0;
      info.lockAlpha = pick(6) == 0;
      const int special = pick(8);
      if (special == 0) {
        info.source = &source;
        info.sourceX = pick(300);
        info.sourceY = pick(300);
        info.keepAlpha = pick(2) == 0;
      } else if (special == 1) {
        info.liquify = &source;
        info.liquifyType = TLiquifyType(pick(6));
        info.liquifyStrength = pick(101);
        info.dirX = real(-1, 1);
        info.dirY = real(-1, 1);
      }
    }
    if constexpr (std::is_same_v<P, TBpp64>) {
      // The usual brush: an opaque colour by the plain rule, whose rows go through the block
      // kernel whole.
      if (plainOpaque) {
        info.color.a = 65535;
        info.mix = info.gamma = info.lockAlpha = info.above = false;
        info.source = info.liquify = nullptr;
      }
    }
    const bool large = pick(2) == 0;
    CFillCircleTiledParam prm;
    prm.tileX = 128 * (pick(3) - 1);
    prm.tileY = 128 * (pick(3) - 1);
    prm.r = large ? real(50.0, 260.0) : (pick(3) == 0 ? real(0.3, 3.0) : real(3.0, 49.99));
    prm.x = prm.tileX + real(-prm.r, 128 + prm.r);
    prm.y = prm.tileY + real(-prm.r, 128 + prm.r);
    const int cx = pick(60), cy = pick(60);
    prm.clip = NRECT(cx, cy, 128 - cx - pick(40), 128 - cy - pick(40));
    CAirBrushTable table;
    CAirWords words;
    if (info.air) {
      table.Create(prm.r, int(CircleFull<P>()), info.airType, info.airPower);
      prm.airTable = table.table;
      // The table's weights at the dab's opacity as words, as the tiled fill hands them over;
      // runs at another opacity (a flat mask) must pass them over.
      const uint32_t full = CircleFull<P>();
      const TAirWeight kind = info.alpha == full ? TAirWeight::kEntry
                              : full == 255u     ? TAirWeight::kScale8
                                                 : TAirWeight::kScale16;
      if (pick(4) != 0 && words.Make(table.table, table.count, info.alpha, kind)) {
        prm.airWords = &words;
      }
    }
    const int maskKind = pick(4);
    if (maskKind == 0) prm.maskTile = &mask;
    if (maskKind == 1) prm.maskFlat = uint8_t(rng());
    if (softRuns) {
      // The soft runs of the plain rules: no mask, texture or soft edge, any opacity.
      info.softEdge = 0;
      prm.maskTile = nullptr;
      prm.maskFlat = pick(2) == 0 ? 255 : uint8_t(rng());
    } else if (pick(4) == 0) {
      prm.texture = &texture;
      prm.textureOp = pick(4);
      prm.textureEffect = pick(3) == 0 ? 255 : pick(256);
      prm.textureOfsX = pick(50) - 25;
      prm.textureOfsY = pick(50) - 25;
    }
    // Small dabs: the row geometry shared by a dab's tiles (built in image coordinates), or one
    // of another dab, which the kernel must notice and not use.
    const int shapeKind = pick(3);
    if (!large && shapeKind != 0) {
      const double ox = shapeKind == 2 ? real(-3, 3) : 0.0;
      prm.shape = SmallDabShape(prm.x + ox, prm.y, prm.r, circle_detail::SampleGrid(info.sample));
    }
    T fast(128, 128);
    Noise(fast, rng);
    T ref(fast);
    if (large) {
      CFillCircleTiledUtil::FillLarge(&info, &fast, prm);
      CFillCircleTiledUtil::FillLargeReference(&info, &ref, prm);
    } else {
      CFillCircleTiledUtil::FillSmall(&info, &fast, prm);
      CFillCircleTiledUtil::FillSmallReference(&info, &ref, prm);
    }
    const size_t n = size_t(fast.BytesPerRow()) * 128;
    ASSERT_EQ(0, std::memcmp(fast.Pixels(), ref.Pixels(), n))
        << "case " << c << " shape " << shapeKind << " r " << prm.r << " at " << prm.x - prm.tileX << ","
        << prm.y - prm.tileY << " air " << info.air << " aa " << info.aa << " soft "
        << info.softEdge << " grid " << info.sample << " above " << info.above << " mask "
        << maskKind;
  }
}

TEST(CircleKernelDiff, FastFormsMatchPerPixelForms) {
  KernelsMatchReference<CImage8>(150, 1);
  KernelsMatchReference<CImage16>(150, 2);
  KernelsMatchReference<CImage32>(150, 3);
  KernelsMatchReference<CImage64>(250, 4);
}

// Soft dabs on the plain rules step the falloff index along each row instead of dividing.
TEST(CircleKernelDiff, SoftRunsMatchPerPixelForms) {
  KernelsMatchReference<CImage8>(150, 11, true);
  KernelsMatchReference<CImage16>(150, 12, true);
  KernelsMatchReference<CImage32>(60, 13, true);
  KernelsMatchReference<CImage64>(60, 14, true);
}

// 64-bit rows of an opaque colour by the plain rule are computed whole, then blended eight
// pixels at a time: masks, textures, soft edges and every grid among them.
TEST(CircleKernelDiff, OpaquePlainRowsMatchPerPixelForms) {
  KernelsMatchReference<CImage64>(200, 21, false, true);
  KernelsMatchReference<CImage64>(100, 22, true, true);
}

// A dab with only a few pixels in the tile (a tiny one, or one reaching in over an edge or a
// corner): an opaque colour's 64-bit rows are gathered across the rows of the tile, and so few
// pixels take the pixel rule in place instead of a block.
TEST(CircleKernelDiff, FewPixelsInTheTileMatchPerPixelForms) {
  struct Case {
    double r, x, y;
  };
  const Case cases[] = {{0.6, 10.3, 20.7},  {1.5, 64.5, 64.5},   {2.9, 0.2, 0.9},
                        {3.0, 127.6, 127.2}, {5.0, -3.4, 60.5},   {8.0, -6.5, 40.2},
                        {8.0, 134.1, 133.3}, {20.0, -18.7, -18.1}, {30.0, 157.2, 60.0}};
  std::mt19937 rng(31);
  for (const Case& c : cases) {
    for (int variant = 0; variant < 8; ++variant) {
      CCircleInfo<TBpp64> info;
      info.color = TBpp64{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), 65535};
      info.alpha = (variant & 1) != 0 ? 65535 : 20000;
      info.air = (variant & 2) != 0;
      info.aa = (variant & 4) != 0;
      CFillCircleTiledParam prm;
      prm.x = c.x;
      prm.y = c.y;
      prm.r = c.r;
      prm.clip = NRECT(0, 0, 128, 128);
      CAirBrushTable table;
      if (info.air) {
        table.Create(prm.r, int(CircleFull<TBpp64>()), info.airType, info.airPower);
        prm.airTable = table.table;
      }
      CImage64 fast(128, 128);
      Noise(fast, rng);
      CImage64 ref(fast);
      CFillCircleTiledUtil::FillSmall(&info, &fast, prm);
      CFillCircleTiledUtil::FillSmallReference(&info, &ref, prm);
      ASSERT_EQ(0, std::memcmp(fast.Pixels(), ref.Pixels(), size_t(fast.BytesPerRow()) * 128))
          << "r " << c.r << " at " << c.x << "," << c.y << " variant " << variant;
    }
  }
}

}  // namespace
}  // namespace kelm
