// The per-tile kernels against their plain per-pixel forms: seeded random dabs over every depth
// and mode, on noisy tiles, must give the same bytes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "circle_test_util.h"
#include "kelm/base/airbrush_table.h"
#include "kelm/fill/fill_air_weights.h"
#include "kelm/fill/fill_circle_small_shape.h"
#include "kelm/fill/fill_circle_tiled.h"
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

// The fast and the per-pixel form of one tile's dab over the same noise: whether they give the
// same bytes.
template <class T>
bool SameAsReference(const CCircleInfo<typename T::Pixel>& info,
                     const CFillCircleTiledParam& prm, bool large, std::mt19937& rng) {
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
  return std::memcmp(fast.Pixels(), ref.Pixels(), size_t(fast.BytesPerRow()) * 128) == 0;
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
    CAirBrushTable table, other;
    CAirWords words, entries;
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
      // The entries as words, as the tiled fill hands them over for a row's rim and run in one
      // pass; at times those of another radius's table, which must be passed over.
      const int entriesKind = pick(4);
      if (entriesKind == 3) {
        other.Create(prm.r + 1.0, int(CircleFull<P>()), info.airType, info.airPower);
        if (entries.Make(other.table, other.count, 0, TAirWeight::kEntry)) {
          prm.airEntries = &entries;
        }
      } else if (entriesKind != 0 &&
                 entries.Make(table.table, table.count, 0, TAirWeight::kEntry)) {
        prm.airEntries = &entries;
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
    ASSERT_TRUE(SameAsReference<T>(info, prm, large, rng))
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

// Large soft dabs by the mixing and source rules take the falloff weights of a row at once and
// scale only the pixels on the anti-aliased ramp; a soft edge widens the ramp to where the
// weights are far from 0, so its bounds show. Mixing, source, locked and kept alpha, soft edges
// 0 to 5, with and without the ramp, full and partial opacity, flat mask values.
TEST(CircleKernelDiff, LargeSoftMixingRowsMatchPerPixelForms) {
  std::mt19937 rng(51);
  auto real = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  CImageTile<CImage64, 128> source;
  ASSERT_TRUE(source.Resize(300, 300));
  circle_test::Background(source, 5);
  const double radii[] = {50.5, 73.2, 130.0, 250.7};
  for (int c = 0; c < 96; ++c) {
    CCircleInfo<TBpp64> info;
    info.color = TBpp64{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), uint16_t(rng())};
    if (pick(2) == 0) info.color.a = 65535;
    info.alpha = uint16_t(pick(3) == 0 ? 65535 : rng() % 65536);
    info.air = true;
    info.airType = pick(3);
    info.airPower = pick(2) == 0 ? 1.0 : real(0.2, 3.0);
    info.aa = pick(4) != 0;
    info.softEdge = pick(6);
    info.sample = 1 + pick(7);
    const int rule = c % 4;
    info.mix = rule < 2;
    info.lockAlpha = rule == 1;
    if (rule >= 2) {
      info.source = &source;
      info.sourceX = pick(300);
      info.sourceY = pick(300);
      info.keepAlpha = rule == 3;
    }
    CFillCircleTiledParam prm;
    prm.tileX = 128 * (pick(3) - 1);
    prm.tileY = 128 * (pick(3) - 1);
    prm.r = radii[pick(4)];
    prm.x = prm.tileX + real(-prm.r, 128 + prm.r);
    prm.y = prm.tileY + real(-prm.r, 128 + prm.r);
    prm.clip = NRECT(0, 0, 128, 128);
    if (pick(3) == 0) prm.maskFlat = uint8_t(1 + pick(255));
    CAirBrushTable table;
    table.Create(prm.r, int(CircleFull<TBpp64>()), info.airType, info.airPower);
    prm.airTable = table.table;
    CAirWords words;
    const TAirWeight kind = info.alpha == 65535 ? TAirWeight::kEntry : TAirWeight::kScale16;
    if (pick(2) == 0 && words.Make(table.table, table.count, info.alpha, kind)) prm.airWords = &words;
    ASSERT_TRUE(SameAsReference<CImage64>(info, prm, true, rng))
        << "case " << c << " r " << prm.r << " at " << prm.x - prm.tileX << ","
        << prm.y - prm.tileY << " aa " << info.aa << " soft " << info.softEdge << " rule " << rule;
  }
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
      ASSERT_TRUE(SameAsReference<CImage64>(info, prm, false, rng))
          << "r " << c.r << " at " << c.x << "," << c.y << " variant " << variant;
    }
  }
}


// A small dab on the 64-bit tiles of a 2 x 2 block of cells, its rows walked across the tiles at
// once, against the tile by tile forms. The dabs sit on the corner where the four tiles meet or on
// an edge between two (radius 0.3 to 50, hard and soft, with and without the falloff words);
// tiles hold noise, a flat value or nothing, some tiles of the block are missing and the image
// edge may cut the box. Dabs the walk does not take (a colour of partial alpha, another rule, a
// mask tile, flat mask values that differ from tile to tile) must leave every tile as it was.
TEST(CircleKernelDiff, SmallDabRowsAcrossTilesMatchTileByTile) {
  std::mt19937 rng(41);
  auto real = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  std::vector<uint8_t> noise(1 << 20);
  for (uint8_t& b : noise) b = uint8_t(rng());
  CImage8 maskTile(128, 128), texture(17, 23);
  Noise(maskTile, rng);
  Noise(texture, rng);
  constexpr size_t kBytes = size_t(128) * 128 * sizeof(TBpp64);
  int walked = 0, refused = 0;
  for (int c = 0; c < 600; ++c) {
    CCircleInfo<TBpp64> info;
    info.color = TBpp64{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), 65535};
    info.alpha = uint16_t(pick(3) == 0 ? 65535 : rng() % 65536);
    info.air = pick(2) == 0;
    info.airType = pick(3);
    info.aa = pick(5) != 0;
    info.softEdge = pick(5) == 0 ? pick(6) : 0;
    info.sample = pick(3) == 0 ? 1 + pick(30) : 5;
    if (pick(5) == 0) (pick(2) == 0 ? info.sampleStepX : info.sampleStepY) = 2 + pick(4);
    // What the walk leaves to the tile by tile form.
    bool takes = true;
    switch (pick(12)) {
      case 0:
        info.color.a = uint16_t(rng() % 65535);
        takes = false;
        break;
      case 1:
        info.above = true;
        takes = false;
        break;
      case 2:
        info.mix = true;
        takes = false;
        break;
      case 3:
        info.lockAlpha = true;
        takes = false;
        break;
      default:
        break;
    }
    const double r = pick(3) == 0 ? real(0.3, 3.0) : (pick(8) == 0 ? 49.99 : real(3.0, 49.99));
    // The block's cells, anywhere in a 3 x 3 grid; the dab on the corner the four share, or on
    // the edge between the left and right (or top and bottom) pairs, sometimes exactly on it.
    const int bx = 128 * pick(3), by = 128 * pick(3);
    const int where = pick(3);
    auto across = [&] {
      return pick(6) == 0 ? 128.0 + 0.125 * (pick(9) - 4) : 128.0 + real(-r - 1, r + 1);
    };
    const double x = bx + (where == 2 ? real(r + 1, 127 - r > r + 1 ? 127 - r : r + 1) : across());
    const double y = by + (where == 1 ? real(r + 1, 127 - r > r + 1 ? 127 - r : r + 1) : across());
    // The dab's box, cut by the image's right or bottom edge at times.
    int x0 = std::max(0, int(std::floor(x - r)) - 1), x1 = int(std::ceil(x + r)) + 1;
    int y0 = std::max(0, int(std::floor(y - r)) - 1), y1 = int(std::ceil(y + r)) + 1;
    if (pick(5) == 0) x1 = std::min(x1, int(std::floor(x)) + pick(4));
    if (pick(5) == 0) y1 = std::min(y1, int(std::floor(y)) + pick(4));
    const int N = circle_detail::SampleGrid(info.sample);
    CAirBrushTable table;
    CAirWords words, entries;
    if (info.air) {
      table.Create(r, 65535, info.airType, info.airPower);
      const TAirWeight kind = info.alpha == 65535 ? TAirWeight::kEntry : TAirWeight::kScale16;
      if (pick(3) != 0 && !words.Make(table.table, table.count, info.alpha, kind)) words.count = 0;
      if (pick(4) != 0) entries.Make(table.table, table.count, 0, TAirWeight::kEntry);
    }
    const uint8_t flatMask = pick(3) == 0 ? uint8_t(rng()) : 255;
    const int maskKind = pick(8);  // 0: one tile has a mask tile, 1: flat values differ
    if (maskKind <= 1) takes = false;
    const bool textured = pick(5) == 0;
    std::vector<std::unique_ptr<CImage64>> walk, tileByTile, plain;
    std::vector<CFillCircleTiledParam> prms;
    for (int cell = 0; cell < 4; ++cell) {
      CFillCircleTiledParam prm =
          circle_test::CellRecord(bx / 128 + (cell & 1), by / 128 + (cell >> 1),
                                  CCirclePos{x, y, r}, NRECT(x0, y0, x1 - x0, y1 - y0));
      // A cell the box misses has no job; one in six of the others is missing (no tile).
      if (prm.clip.width <= 0 || prm.clip.height <= 0 || pick(6) == 0) continue;
      if (info.air) prm.airTable = table.table;
      if (words.count > 0) prm.airWords = &words;
      if (entries.count > 0) prm.airEntries = &entries;
      prm.maskFlat = flatMask;
      if (maskKind == 1) prm.maskFlat = uint8_t(1 + prms.size() * 60);
      if (maskKind == 0 && prms.empty()) prm.maskTile = &maskTile;
      if (textured) {
        prm.texture = &texture;
        prm.textureOp = 2;
        prm.textureOfsX = 5;
        prm.textureOfsY = -3;
      }
      prms.push_back(prm);
      auto tile = std::make_unique<CImage64>(128, 128);
      uint8_t* px = reinterpret_cast<uint8_t*>(tile->Pixels());
      const int content = pick(3);
      if (content == 0) {
        std::memcpy(px, noise.data() + 8 * pick(int(noise.size() - kBytes) / 8), kBytes);
      } else if (content == 1) {
        const TBpp64 v{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), uint16_t(rng())};
        for (int i = 0; i < 128 * 128; ++i) tile->Pixels()[i] = v;
      } else {
        std::memset(px, 0, kBytes);
      }
      tileByTile.push_back(std::make_unique<CImage64>(*tile));
      plain.push_back(std::make_unique<CImage64>(*tile));
      walk.push_back(std::move(tile));
    }
    const int n = int(prms.size());
    if (n < 2) takes = false;
    // The shape is built as the tiled fill builds it, once for the dab in image coordinates.
    const CSmallDabShape* shape = SmallDabShape(x, y, r, N);
    std::vector<CImage64*> tiles;
    std::vector<const CFillCircleTiledParam*> ptrs;
    for (int i = 0; i < n; ++i) {
      prms[size_t(i)].shape = shape;
      tiles.push_back(walk[size_t(i)].get());
      ptrs.push_back(&prms[size_t(i)]);
    }
    const bool took = CFillCircleTiledUtil::FillSmallRows(&info, tiles.data(), ptrs.data(), n);
    ASSERT_EQ(takes, took) << "case " << c;
    (took ? walked : refused) += 1;
    for (int i = 0; i < n; ++i) {
      const CImage64& before = *plain[size_t(i)];
      if (!took) {
        ASSERT_EQ(0, std::memcmp(walk[size_t(i)]->Pixels(), before.Pixels(), kBytes))
            << "case " << c << ": refused, yet tile " << i << " changed";
      }
    }
    if (!took) continue;
    for (int i = 0; i < n; ++i) {
      CFillCircleTiledUtil::FillSmall(&info, tileByTile[size_t(i)].get(), prms[size_t(i)]);
      CFillCircleTiledUtil::FillSmallReference(&info, plain[size_t(i)].get(), prms[size_t(i)]);
      const char* form = "";
      if (std::memcmp(walk[size_t(i)]->Pixels(), tileByTile[size_t(i)]->Pixels(), kBytes) != 0) {
        form = "tile by tile";
      } else if (std::memcmp(walk[size_t(i)]->Pixels(), plain[size_t(i)]->Pixels(), kBytes) != 0) {
        form = "per pixel";
      }
      ASSERT_STREQ("", form) << "case " << c << " tile " << i << " of " << n << " at "
                             << prms[size_t(i)].tileX << "," << prms[size_t(i)].tileY << " r "
                             << r << " centre " << x << "," << y << " alpha " << info.alpha
                             << " air " << info.air << " words " << (words.count > 0) << " aa "
                             << info.aa << " soft edge " << info.softEdge << " grid "
                             << info.sample << " mask " << int(flatMask) << " texture "
                             << textured;
    }
  }
  // Both ways are taken often enough to mean something.
  EXPECT_GT(walked, 150);
  EXPECT_GT(refused, 80);
}


// The same walk through the tiled fill, on an image whose cells hold noisy tiles, flat colours
// or nothing, under masks whose cells are flat (alike, or differing and some 0) or a tile: the
// image against the per-tile kernel run over every cell of the dab's box (the cells the fill
// skips are those the kernel leaves alone, and a flat 0 mask cell lets nothing through).
// The dab filled into every cell of its box one tile at a time, with the records the tiled fill
// makes (the falloff table, no words; the mask cell's tile and flat value), cells that a flat
// zero mask hides left out: the reference of the tiled fill's walks. False when no box.
template <class I>
bool FillTileByTile(CCircleInfo<TCirclePixel<I>>& dab, I& img, const CCirclePos& pos,
                    const CMaskTexture8& mt) {
  TClipFillInfo box;
  if (!circle_detail::CircleBox(pos, img.Width(), img.Height(), &box)) return false;
  CAirBrushTable table;
  if (dab.air) table.Create(pos.r, int(CircleFull<TCirclePixel<I>>()), dab.airType, dab.airPower);
  for (int ty = box.y / 128; ty <= (box.y + box.height - 1) / 128; ++ty) {
    for (int tx = box.x / 128; tx <= (box.x + box.width - 1) / 128; ++tx) {
      CFillCircleTiledParam prm =
          circle_test::CellRecord(tx, ty, pos, NRECT(box.x, box.y, box.width, box.height));
      if (dab.air) prm.airTable = table.table;
      if (mt.mask != nullptr) {
        prm.maskTile = mt.mask->Tile(tx, ty);
        prm.maskFlat = mt.mask->Color(tx, ty).v;
        if (prm.maskTile == nullptr && prm.maskFlat == 0) continue;
      }
      CFillCircleTiledUtil::Fill(&dab, img.TileAlloc(tx, ty), prm);
    }
  }
  return true;
}

TEST(CircleKernelDiff, TiledSmallDabsMatchTileByTile) {
  struct Case {
    double x, y, r;
  };
  // Corners where four cells meet, edges between two, the image's own edges. (Every cell of a
  // tiny dab's box has a job here: the kernel visits all of such a box, and writes the colour
  // at alpha 0 into the transparent pixels of a cell that the fill rightly skips.)
  const Case cases[] = {{256.0, 256.0, 8.0},  {255.63, 256.37, 8.0}, {128.3, 300.2, 20.5},
                        {256.9, 127.1, 2.2},  {256.5, 140.0, 49.9},  {1.5, 128.2, 6.0},
                        {378.2, 255.6, 12.7}, {128.0, 128.0, 0.7},   {200.2, 383.9, 33.3}};
  constexpr int kWidth = 381, kHeight = 384;
  enum MaskKind { kNone, kAllFull, kCellsDiffer, kOneTile, kMaskKinds };
  std::mt19937 rng(43);
  for (const Case& c : cases) {
    for (int variant = 0; variant < 2 * kMaskKinds; ++variant) {
      const int maskKind = variant % kMaskKinds;
      const bool soft = variant >= kMaskKinds;
      CCircleInfo<TBpp64> dab;
      dab.color = TBpp64{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), 65535};
      dab.alpha = soft == (c.r < 10.0) ? 32768 : 65535;
      dab.air = soft;
      CTiledImage8 mask;
      ASSERT_TRUE(mask.Resize(kWidth, kHeight));
      for (int ty = 0; ty < mask.Rows(); ++ty) {
        for (int tx = 0; tx < mask.Columns(); ++tx) {
          const uint8_t v = maskKind == kCellsDiffer ? uint8_t((tx * 3 + ty * 5) % 4 * 85) : 255;
          mask.SetTileColor(tx, ty, TBpp8{v});
        }
      }
      if (maskKind == kOneTile) {
        CImage8* t = mask.TileAlloc(int(c.x) / 128, int(c.y) / 128);
        Noise(*t, rng);
      }
      CMaskTexture8 mt;
      if (maskKind != kNone) mt.mask = &mask;
      CImageTile<CImage64, 128> tiled, perTile;
      ASSERT_TRUE(tiled.Resize(kWidth, kHeight));
      ASSERT_TRUE(perTile.Resize(kWidth, kHeight));
      circle_test::Background(tiled, uint32_t(variant));
      circle_test::Background(perTile, uint32_t(variant));
      const CCirclePos pos{c.x, c.y, c.r};
      CFillCircleTiledResult res;
      ASSERT_TRUE(FillCircleTiled(&dab, &tiled, pos, mt, res));

      ASSERT_TRUE(FillTileByTile(dab, perTile, pos, mt));
      for (int ty = 0; ty < tiled.Rows(); ++ty) {
        for (int tx = 0; tx < tiled.Columns(); ++tx) {
          // The cells' pixels, whether a cell holds a tile or a flat colour.
          const CImage64* a = tiled.Tile(tx, ty);
          const CImage64* b = perTile.Tile(tx, ty);
          bool same = true;
          for (int i = 0; i < 128 * 128 && same; ++i) {
            const uint64_t pa =
                a != nullptr ? a->Pixels()[i].Value() : tiled.Color(tx, ty).Value();
            const uint64_t pb =
                b != nullptr ? b->Pixels()[i].Value() : perTile.Color(tx, ty).Value();
            same = pa == pb;
          }
          EXPECT_TRUE(same)
              << "cell " << tx << "," << ty << ": r " << c.r << " at " << c.x << "," << c.y
              << " alpha " << dab.alpha << " air " << dab.air << " mask kind " << maskKind;
        }
      }
    }
  }
}

// Dabs of radius 3 or less take their counts from blocks shared by a size, grid and place of
// the centre in its grid cell, and on 8- and 16-bit tiles their opacities straight from the
// counts: every grid a stroke uses (5 x 5, 11 x 11, and 25 x 25 stepping 5 along x or y), the
// largest grid served and one past it, raise-only and blended, with and without
// anti-aliasing, flat masks and opacities, centres on every side of the tile's edges, hard and
// soft (the falloff of each pixel worked out, but for those at opacity 0, at powers that keep it
// finite). Many dabs in a row, so that the blocks are reused and overwritten.
template <class T>
void CountedSmallDabsMatch(uint32_t seed) {
  using P = typename T::Pixel;
  struct Grid {
    int n, stepX, stepY;
  };
  const Grid grids[] = {{5, 1, 1},  {11, 1, 1}, {25, 5, 1}, {25, 1, 5},
                        {15, 1, 1}, {16, 1, 1}, {3, 2, 1}};
  std::mt19937 rng(seed);
  auto real = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  for (const Grid& g : grids) {
    for (int variant = 0; variant < 16; ++variant) {
      CCircleInfo<P> info;
      uint8_t* cp = reinterpret_cast<uint8_t*>(&info.color);
      for (size_t i = 0; i < sizeof(P); ++i) cp[i] = uint8_t(rng());
      const uint32_t full = CircleFull<P>();
      info.alpha = TCircleAlpha<P>((variant & 1) != 0 ? full : rng() % (full + 1));
      info.above = (variant & 2) != 0;
      info.aa = (variant & 4) != 0;
      info.air = (variant & 8) != 0;
      info.sample = g.n;
      info.sampleStepX = g.stepX;
      info.sampleStepY = g.stepY;
      T fast(128, 128);
      Noise(fast, rng);
      T ref(fast);
      for (int d = 0; d < 40; ++d) {
        CFillCircleTiledParam prm;
        prm.tileX = 128 * int(rng() % 3) - 128;
        prm.tileY = 128;
        prm.r = d == 0 ? 3.0 : real(0.1, 3.0);
        prm.x = prm.tileX + real(-4.0, 132.0);
        prm.y = prm.tileY + real(-4.0, 132.0);
        prm.maskFlat = d % 3 == 0 ? uint8_t(rng()) : 255;
        info.airPower = d % 4 == 0 ? 1.0 : (d % 4 == 1 ? 0.45 : (d % 4 == 2 ? 2.5 : 0.0));
        // The dab's box as the tiled fill clips it, or a piece of it (the reference counts
        // every pixel of the clip).
        const int bx = int(std::floor(prm.x - prm.tileX)) - 4, by = int(std::floor(prm.y - prm.tileY)) - 4;
        NRECT box = d % 4 == 0 ? NRECT(bx + 4, by, 5, 9) : NRECT(bx, by, 9, 9);
        const NRECT square(0, 0, 128, 128);
        prm.clip = NRECT::And(&box, &square);
        CFillCircleTiledUtil::FillSmall(&info, &fast, prm);
        CFillCircleTiledUtil::FillSmallReference(&info, &ref, prm);
        ASSERT_EQ(0, std::memcmp(fast.Pixels(), ref.Pixels(), size_t(fast.BytesPerRow()) * 128))
            << "grid " << g.n << " / " << g.stepX << "," << g.stepY << " variant " << variant
            << " dab " << d << " r " << prm.r << " at " << prm.x - prm.tileX << ","
            << prm.y - prm.tileY;
      }
    }
  }
}

TEST(CircleKernelDiff, CountedSmallDabsMatchPerPixelForms) {
  CountedSmallDabsMatch<CImage8>(51);
  CountedSmallDabsMatch<CImage16>(52);
  CountedSmallDabsMatch<CImage32>(53);
  CountedSmallDabsMatch<CImage64>(54);
}

// The usual brush on the 16-bit density: rows of counted rims and runs on grids up to 5 x 5,
// hard and soft, raise-only and blended, at full and partial opacity, with flat masks, with the
// falloff entries as words or without (soft rows then take the per-pixel form), the centre
// anywhere about the tile.
TEST(CircleKernelDiff, UsualBrushDensityRowsMatchPerPixelForms) {
  std::mt19937 rng(61);
  auto real = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  for (int grid : {5, 4, 1}) {
    for (int variant = 0; variant < 16; ++variant) {
      CCircleInfo<TBpp16> info;
      info.color = TBpp16{uint16_t(rng())};
      info.alpha = (variant & 1) != 0 ? 65535 : uint16_t(rng());
      info.air = (variant & 2) != 0;
      info.above = (variant & 4) != 0;
      info.sample = grid;
      CImage16 fast(128, 128);
      Noise(fast, rng);
      CImage16 ref(fast);
      for (int d = 0; d < 12; ++d) {
        CFillCircleTiledParam prm;
        prm.r = real(3.01, 49.9);
        prm.x = real(-prm.r, 128 + prm.r);
        prm.y = real(-prm.r, 128 + prm.r);
        prm.clip = NRECT(0, 0, 128, 128);
        prm.maskFlat = d % 3 == 0 ? uint8_t(rng()) : 255;
        CAirBrushTable table;
        CAirWords entries;
        if (info.air) {
          table.Create(prm.r, 65535, info.airType, info.airPower);
          prm.airTable = table.table;
          if ((variant & 8) != 0 && entries.Make(table.table, table.count, 0, TAirWeight::kEntry)) {
            prm.airEntries = &entries;
          }
        }
        CFillCircleTiledUtil::FillSmall(&info, &fast, prm);
        CFillCircleTiledUtil::FillSmallReference(&info, &ref, prm);
        ASSERT_EQ(0, std::memcmp(fast.Pixels(), ref.Pixels(), size_t(fast.BytesPerRow()) * 128))
            << "grid " << grid << " variant " << variant << " dab " << d << " r " << prm.r
            << " at " << prm.x << "," << prm.y;
      }
    }
  }
}

// A pen's hard dabs on the 8- and 16-bit densities, whose rims are counted a row at a time: the
// brushes' grids (a tabled count, stepped columns, and one past the table, which takes the pixel
// by pixel form), raise-only and blended, at full and partial opacity, flat masks, clips that cut
// rims, and a background that holds the raise-only limit and the value below it (pixels at the
// limit are passed over uncounted, those below it may still be raised).
template <class T>
void HardDensityRowsMatch(uint32_t seed) {
  using P = typename T::Pixel;
  struct Grid {
    int n, stepX, stepY;
  };
  const Grid grids[] = {{5, 1, 1}, {4, 1, 1}, {8, 1, 1}, {5, 2, 1}, {25, 5, 5}, {11, 1, 1}};
  std::mt19937 rng(seed);
  auto real = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  const uint32_t full = CircleFull<P>();
  for (const Grid& g : grids) {
    for (int variant = 0; variant < 8; ++variant) {
      CCircleInfo<P> info;
      info.color.v = decltype(info.color.v)((variant & 4) != 0 ? full : rng() % (full + 1));
      info.alpha = TCircleAlpha<P>((variant & 1) != 0 ? full : rng() % (full + 1));
      info.above = (variant & 2) != 0;
      info.sample = g.n;
      info.sampleStepX = g.stepX;
      info.sampleStepY = g.stepY;
      const uint32_t limit = uint32_t(uint64_t{info.alpha} * info.color.v / full);
      T fast(128, 128);
      Noise(fast, rng);
      for (int i = 0; i < 128 * 128; i += 3) {
        fast.Pixels()[i].v = decltype(info.color.v)(limit - (limit > 0 && i % 2 == 0 ? 1 : 0));
      }
      T ref(fast);
      for (int d = 0; d < 16; ++d) {
        CFillCircleTiledParam prm;
        prm.r = d == 0 ? 8.0 : real(3.01, 49.9);
        prm.x = real(-prm.r, 128 + prm.r);
        prm.y = real(-prm.r, 128 + prm.r);
        const int cx = int(rng() % 40), cy = int(rng() % 40);
        prm.clip = d % 2 == 0 ? NRECT(0, 0, 128, 128)
                              : NRECT(cx, cy, 128 - cx - int(rng() % 40), 128 - cy - int(rng() % 40));
        prm.maskFlat = d % 3 == 0 ? uint8_t(rng()) : 255;
        if (d % 4 == 1) {
          prm.shape = SmallDabShape(prm.x, prm.y, prm.r, circle_detail::SampleGrid(info.sample));
        }
        CFillCircleTiledUtil::FillSmall(&info, &fast, prm);
        CFillCircleTiledUtil::FillSmallReference(&info, &ref, prm);
        ASSERT_EQ(0, std::memcmp(fast.Pixels(), ref.Pixels(), size_t(fast.BytesPerRow()) * 128))
            << "grid " << g.n << " step " << g.stepX << "," << g.stepY << " variant " << variant
            << " dab " << d << " r " << prm.r << " at " << prm.x << "," << prm.y;
      }
    }
  }
}

TEST(CircleKernelDiff, HardDensityRowsMatchPerPixelForms) {
  HardDensityRowsMatch<CImage8>(71);
  HardDensityRowsMatch<CImage16>(72);
}

// Small dabs on the 8- and 16-bit density across the tiles of a corner or an edge: the soft
// brush's rows walked across the tiles at once, and the counted dabs (radius 3 or less) whose
// tiles share their set-up, against each tile filled alone by the tile kernel (no falloff
// words handed over). Hard dabs, a wider grid and mask tiles are left to the tile by tile form,
// and must come out the same as well; a counted dab's tiles must each keep their own frame
// (centre, counts block and clip), its flat mask cells their own values.
template <class I>
void TiledSmallDensityDabsMatch(uint32_t seed) {
  using P = TCirclePixel<CImageTile<I, 128>>;
  using V = decltype(P::v);
  constexpr uint32_t kFull = CircleFull<P>();
  struct Case {
    double x, y, r;
  };
  const Case cases[] = {{256.0, 256.0, 8.0},   {255.63, 256.37, 8.0}, {128.3, 300.2, 20.5},
                        {256.9, 127.1, 3.5},   {256.5, 140.0, 49.9},  {1.5, 128.2, 6.0},
                        {378.2, 255.6, 12.7},  {200.2, 383.9, 33.3},  {127.99, 128.01, 8.0},
                        {255.63, 256.37, 2.0}, {128.37, 127.79, 1.2}, {256.1, 255.9, 3.0},
                        {127.5, 128.5, 0.6},   {256.2, 130.0, 2.5},   {129.9, 255.4, 2.2}};
  constexpr int kWidth = 381, kHeight = 384;
  constexpr size_t kTileBytes = size_t(128) * 128 * sizeof(P);
  std::mt19937 rng(seed);
  std::vector<uint8_t> noise(1 << 18);
  for (uint8_t& b : noise) b = uint8_t(rng());
  for (const Case& c : cases) {
    for (int variant = 0; variant < 16; ++variant) {
      CCircleInfo<P> dab;
      dab.color = P{V((variant & 8) != 0 ? kFull : rng() % (kFull + 1))};
      dab.alpha = decltype(dab.alpha)((variant & 1) != 0 ? kFull : rng() % (kFull + 1));
      dab.air = (variant & 2) != 0;
      dab.above = (variant & 4) != 0;
      dab.aa = true;
      dab.sample = variant == 14 ? 11 : 5;
      if (variant == 15) dab.airPower = 2.0;
      CTiledImage8 mask;
      ASSERT_TRUE(mask.Resize(kWidth, kHeight));
      for (int ty = 0; ty < mask.Rows(); ++ty) {
        for (int tx = 0; tx < mask.Columns(); ++tx) mask.SetTileColor(tx, ty, TBpp8{255});
      }
      // Flat cells of another value (or all of one other value), or one real mask tile.
      if (variant == 3) mask.SetTileColor(int(c.x) / 128, int(c.y) / 128, TBpp8{100});
      if (variant == 7) {
        for (int ty = 0; ty < mask.Rows(); ++ty) {
          for (int tx = 0; tx < mask.Columns(); ++tx) mask.SetTileColor(tx, ty, TBpp8{170});
        }
      }
      if (variant == 11) Noise(*mask.TileAlloc(int(c.x) / 128, int(c.y) / 128), rng);
      CMaskTexture8 mt;
      if (variant == 3 || variant == 7 || variant == 11) mt.mask = &mask;
      CImageTile<I, 128> tiled, perTile;
      ASSERT_TRUE(tiled.Resize(kWidth, kHeight));
      ASSERT_TRUE(perTile.Resize(kWidth, kHeight));
      for (auto* img : {&tiled, &perTile}) {
        for (int ty = 0; ty < img->Rows(); ++ty) {
          for (int tx = 0; tx < img->Columns(); ++tx) {
            const size_t at =
                size_t(variant * 4099 + ty * 1031 + tx * 257) % (noise.size() - kTileBytes);
            std::memcpy(img->TileAlloc(tx, ty)->Pixels(), noise.data() + at, kTileBytes);
          }
        }
      }
      const CCirclePos pos{c.x, c.y, c.r};
      ASSERT_TRUE(FillCircleTiled(&dab, &tiled, pos, mt));

      ASSERT_TRUE(FillTileByTile(dab, perTile, pos, mt));
      for (int ty = 0; ty < tiled.Rows(); ++ty) {
        for (int tx = 0; tx < tiled.Columns(); ++tx) {
          EXPECT_EQ(0, std::memcmp(tiled.Tile(tx, ty)->Pixels(), perTile.Tile(tx, ty)->Pixels(),
                                   kTileBytes))
              << sizeof(P) * 8 << "-bit cell " << tx << "," << ty << ": r " << c.r << " at "
              << c.x << "," << c.y << " variant " << variant;
        }
      }
    }
  }
}

TEST(CircleKernelDiff, TiledSmallDensityDabsMatchTileByTile) {
  TiledSmallDensityDabsMatch<CImage16>(47);
  TiledSmallDensityDabsMatch<CImage8>(48);
}

}  // namespace
}  // namespace kelm
