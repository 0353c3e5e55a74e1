// The row writes of the mixing and source dabs, every form the processor has, against the
// per-pixel rules they replace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "circle_test_util.h"
#include "kelm/base/airbrush_table.h"
#include "kelm/fill/fill_air_weights.h"
#include "kelm/fill/fill_circle_pixel.h"
#include "kelm/fill/fill_circle_small_shape.h"
#include "kelm/fill/fill_circle_tiled.h"
#include "kelm/fill/fill_circle_tiled_util.h"

namespace kelm {
namespace {

// A channel value drawn to hit the rules' corners: 0, full, small or any.
uint16_t MixRowChannel(std::mt19937& rng) {
  switch (rng() % 6) {
    case 0: return 0;
    case 1: return 65535;
    case 2: return uint16_t(rng() % 4);
    default: return uint16_t(rng());
  }
}

TBpp64 MixRowPixel(std::mt19937& rng) {
  return TBpp64{MixRowChannel(rng), MixRowChannel(rng), MixRowChannel(rng), MixRowChannel(rng)};
}

// The plain form: each live pixel by its scalar rule.
void MixRowPlain(TBpp64* p, const TBpp64* src, TBpp64 colour, const uint32_t* vs,
                 const uint8_t* live, int m, bool source, bool keepAlpha) {
  for (int i = 0; i < m; ++i) {
    if (!live[i]) continue;
    const TBpp64 c = src != nullptr ? src[i] : colour;
    if (source) {
      PixelSetSource64(p + i, c, vs[i], keepAlpha);
    } else {
      const uint16_t oldA = p[i].a;
      PixelSetMix64(p + i, c, vs[i]);
      if (keepAlpha) p[i].a = oldA;
    }
  }
}

// Seeded rows of every length from 1 to 70 (whole blocks and every tail), of transparent,
// opaque and equal-channel pixels, colours of alpha 0 and full, opacities 0, 1 and full, live
// and dead pixels, a colour per pixel or one for all, by both rules with and without the alpha
// kept. A wrong quotient, a channel equal to the colour's that is written, a transparent pixel
// that does not take the colour, a new alpha off by one, a dead pixel written or a pixel past
// the row touched fails.
TEST(MixRowKernel, EveryLevelMatchesThePixelRules) {
  struct Case {
    bool source, keepAlpha, perPixel;
  };
  const Case cases[] = {{false, false, false}, {false, true, false}, {false, false, true},
                        {true, false, true},   {true, true, true},   {true, false, false}};
  for (int level : {1, 2}) {
    if (!MixRow64At(level, nullptr, nullptr, TBpp64{}, nullptr, nullptr, 0, false, false)) continue;
    SCOPED_TRACE(level);
    std::mt19937 rng(4242u + unsigned(level));
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.source << c.keepAlpha << c.perPixel);
      for (int round = 0; round < 40; ++round) {
        for (int m = 1; m <= 70; ++m) {
          // One guard pixel past the row, which neither form may touch.
          std::vector<TBpp64> row(size_t(m) + 1);
          std::vector<TBpp64> src(static_cast<size_t>(m));
          std::vector<uint32_t> vs(static_cast<size_t>(m));
          std::vector<uint8_t> live(static_cast<size_t>(m));
          for (int i = 0; i <= m; ++i) row[size_t(i)] = MixRowPixel(rng);
          for (int i = 0; i < m; ++i) {
            src[size_t(i)] = MixRowPixel(rng);
            // Some colours equal to the pixel under them, channel by channel.
            if (rng() % 4 == 0) src[size_t(i)].g = row[size_t(i)].g;
            if (rng() % 8 == 0) src[size_t(i)] = row[size_t(i)];
            const uint32_t k = rng() % 5;
            vs[size_t(i)] = k == 0 ? 0 : k == 1 ? 1 : k == 2 ? 65535 : rng() % 65536;
            live[size_t(i)] = rng() % 6 != 0;
          }
          const TBpp64 colour = MixRowPixel(rng);
          const TBpp64* from = c.perPixel ? src.data() : nullptr;
          std::vector<TBpp64> want = row;
          MixRowPlain(want.data(), from, colour, vs.data(), live.data(), m, c.source, c.keepAlpha);
          ASSERT_TRUE(MixRow64At(level, row.data(), from, colour, vs.data(), live.data(), m,
                                 c.source, c.keepAlpha));
          for (int i = 0; i <= m; ++i) {
            ASSERT_EQ(row[size_t(i)].Value(), want[size_t(i)].Value())
                << "pixel " << i << " of " << m << " round " << round;
          }
        }
      }
    }
  }
}

// Every pairing of corner alphas for the pixel, the colour and the opacity, whose divisors na run
// from 1 to 65535 and whose numerators reach 65535 na, with the colour channels at their
// extremes and either side of the pixel's, in whole blocks and in a block's tail, by both rules:
// a quotient one off at the ends of its range, or a lane of a divisor of 1 or 0, fails.
TEST(MixRowKernel, CornerAlphasMatchThePixelRules) {
  const uint16_t alphas[] = {0, 1, 2, 255, 32768, 65534, 65535};
  const uint16_t pairs[][2] = {{0, 65535}, {65535, 0}, {1, 65534}, {12345, 54321}, {7, 7}};
  std::vector<TBpp64> row, src;
  std::vector<uint32_t> vs;
  for (const uint16_t pa : alphas) {
    for (const uint16_t ca : alphas) {
      for (const uint16_t v : alphas) {
        for (const auto& pair : pairs) {
          row.push_back(TBpp64{pair[0], pair[1], uint16_t(pair[0] / 2 + 3), pa});
          src.push_back(TBpp64{pair[1], pair[0], uint16_t(pair[1] / 3 + 1), ca});
          vs.push_back(v);
        }
      }
    }
  }
  const int total = int(row.size());
  const std::vector<uint8_t> live(row.size(), 1);
  for (int level : {1, 2}) {
    if (!MixRow64At(level, nullptr, nullptr, TBpp64{}, nullptr, nullptr, 0, false, false)) continue;
    for (const bool source : {false, true}) {
      for (const int m : {8, 5}) {
        SCOPED_TRACE(testing::Message() << "level " << level << " source " << source << " m " << m);
        for (int at = 0; at + m <= total; at += m) {
          std::vector<TBpp64> got(row.begin() + at, row.begin() + at + m);
          std::vector<TBpp64> want = got;
          MixRowPlain(want.data(), src.data() + at, TBpp64{}, vs.data() + at, live.data(), m,
                      source, false);
          ASSERT_TRUE(MixRow64At(level, got.data(), src.data() + at, TBpp64{}, vs.data() + at,
                                 live.data(), m, source, false));
          for (int i = 0; i < m; ++i) {
            ASSERT_EQ(got[size_t(i)].Value(), want[size_t(i)].Value()) << "pixel " << at + i;
          }
        }
      }
    }
  }
}

// Seeded small mixing and source dabs (the mix and finger brushes') on a block of two to four
// tiles, walked across the tiles at once, against the same dab tile by tile and per pixel: hard
// and soft, any opacity and colour alpha, alpha kept or not, sources offset every way (clamped
// at the source's edges, flat and missing source cells), rows cut at the image's edge. What the
// walk leaves to the tile by tile form (no anti-aliasing, soft edges, mask tiles, textures,
// stepped or large grids, radius 3 or less, a source holding the dab's own tiles) must change
// nothing. A wrong opacity, a source pixel taken from the wrong column or row, a piece written
// to the wrong tile or twice, a gathered pixel not copied back or a batch passed short fails.
TEST(SmallMixDabRows, AcrossTilesMatchTileByTile) {
  std::mt19937 rng(5150);
  auto real = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  CImageTile<CImage64, 128> source;
  ASSERT_TRUE(source.Resize(600, 520));
  circle_test::Background(source, 9);
  std::vector<uint8_t> noise(1 << 20);
  for (uint8_t& b : noise) b = uint8_t(rng());
  CImage8 maskTile(128, 128), texture(17, 23);
  for (int i = 0; i < 128 * 128; ++i) maskTile.Pixels()[i].v = uint8_t(rng());
  constexpr size_t kBytes = size_t(128) * 128 * sizeof(TBpp64);
  int walked = 0, refused = 0;
  for (int c = 0; c < 1000; ++c) {
    CCircleInfo<TBpp64> info;
    info.color = TBpp64{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), uint16_t(rng())};
    if (pick(4) == 0) info.color.a = pick(2) == 0 ? 0 : 65535;
    info.alpha = uint16_t(pick(4) == 0 ? 65535 : rng() % 65536);
    const bool fromSource = pick(2) == 0;
    info.mix = !fromSource;
    if (fromSource) {
      info.source = &source;
      info.keepAlpha = pick(2) == 0;
    } else {
      info.lockAlpha = pick(2) == 0;
    }
    info.air = pick(3) != 0;
    info.airType = pick(3);
    info.airPower = real(0.5, 3.0);
    info.sample = pick(6) == 0 ? 1 + pick(8) : 3 + 2 * pick(2);
    // The usual finger and mix dab: what the walk must take.
    bool usual = info.sample <= 5;
    if (pick(10) == 0) {
      info.aa = false;
      usual = false;
    }
    if (pick(10) == 0) {
      info.softEdge = 1 + pick(4);
      usual = false;
    }
    if (pick(10) == 0) {
      (pick(2) == 0 ? info.sampleStepX : info.sampleStepY) = 2 + pick(3);
      usual = false;
    }
    const double r = pick(8) == 0 ? real(0.3, 3.0) : (pick(10) == 0 ? 49.99 : real(3.01, 49.99));
    if (r <= 3.0) usual = false;
    const int bx = 128 * pick(3), by = 128 * pick(3);
    const int where = pick(3);
    auto across = [&] {
      return pick(6) == 0 ? 128.0 + 0.125 * (pick(9) - 4) : 128.0 + real(-r - 1, r + 1);
    };
    const double x = bx + (where == 2 ? real(r + 1, 127 - r > r + 1 ? 127 - r : r + 1) : across());
    const double y = by + (where == 1 ? real(r + 1, 127 - r > r + 1 ? 127 - r : r + 1) : across());
    // The source offset: a few pixels, or far enough to clamp at any edge of the source.
    info.sourceX = pick(4) == 0 ? pick(1400) - 400 : int(x) + pick(13) - 6;
    info.sourceY = pick(4) == 0 ? pick(1400) - 400 : int(y) + pick(13) - 6;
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
      if (pick(6) != 0) entries.Make(table.table, table.count, 0, TAirWeight::kEntry);
      if (entries.count == 0) usual = false;
    }
    const uint8_t flatMask = pick(3) == 0 ? uint8_t(rng()) : 255;
    const int odd = pick(12);  // 0: a mask tile, 1: a texture, 2: the source's own tiles
    if (odd <= 2) usual = false;
    const bool aliased = odd == 2 && fromSource;
    std::vector<std::unique_ptr<CImage64>> walk, tileByTile, plain;
    std::vector<CFillCircleTiledParam> prms;
    std::vector<CImage64*> tiles;
    for (int cell = 0; cell < 4; ++cell) {
      const int tx = bx / 128 + (cell & 1), ty = by / 128 + (cell >> 1);
      CFillCircleTiledParam prm = circle_test::CellRecord(tx, ty, CCirclePos{x, y, r},
                                                          NRECT(x0, y0, x1 - x0, y1 - y0));
      if (prm.clip.width <= 0 || prm.clip.height <= 0 || pick(6) == 0) continue;
      if (info.air) prm.airTable = table.table;
      if (words.count > 0) prm.airWords = &words;
      if (entries.count > 0) prm.airEntries = &entries;
      prm.maskFlat = flatMask;
      if (odd == 0 && prms.empty()) prm.maskTile = &maskTile;
      if (odd == 1) prm.texture = &texture;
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
      // The source's own tile at the cell the dab reads first, in place of the copy.
      tiles.push_back(aliased && prms.size() == 1
                          ? source.TileAlloc(std::clamp(info.sourceX, 0, 599) / 128,
                                             std::clamp(info.sourceY, 0, 519) / 128)
                          : tile.get());
      walk.push_back(std::move(tile));
    }
    const int n = int(prms.size());
    if (n < 2) usual = false;
    const CSmallDabShape* shape = SmallDabShape(x, y, r, N);
    std::vector<const CFillCircleTiledParam*> ptrs;
    for (int i = 0; i < n; ++i) {
      prms[size_t(i)].shape = shape;
      ptrs.push_back(&prms[size_t(i)]);
    }
    std::vector<uint64_t> sourceBefore;
    if (aliased) sourceBefore = circle_test::Dump(source);
    const bool took = CFillCircleTiledUtil::FillSmallMixRows(&info, tiles.data(), ptrs.data(), n);
    if (usual) {
      ASSERT_TRUE(took) << "case " << c;
    }
    if (odd <= 2 && n >= 2 && (odd != 2 || aliased)) {
      ASSERT_FALSE(took) << "case " << c;
    }
    (took ? walked : refused) += 1;
    if (aliased) {
      ASSERT_TRUE(circle_test::Dump(source) == sourceBefore) << "case " << c;
      continue;
    }
    for (int i = 0; i < n; ++i) {
      if (!took) {
        ASSERT_EQ(0, std::memcmp(walk[size_t(i)]->Pixels(), plain[size_t(i)]->Pixels(), kBytes))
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
      ASSERT_STREQ("", form) << "case " << c << " tile " << i << " of " << n << " r " << r
                             << " centre " << x << "," << y << " source " << fromSource
                             << " alpha " << info.alpha << " air " << info.air << " grid "
                             << info.sample << " mask " << int(flatMask);
    }
  }
  EXPECT_GT(walked, 250);
  EXPECT_GT(refused, 150);
}

// The tiled fill on dabs the walk takes (on a corner of four cells and an edge of two, the finger's
// soft dab and the mix brush's hard one, from the source or the colour) against the per-tile
// kernel run over every cell of the dab's box with the same falloff: the walk must be reached
// from the fill and write what the cells would.
TEST(SmallMixDabRows, TiledFillMatchesTileByTile) {
  struct Case {
    double x, y, r;
  };
  const Case cases[] = {{256.3, 255.8, 8.0}, {255.6, 140.2, 20.5}, {130.1, 256.7, 3.5},
                        {256.0, 256.0, 49.9}};
  std::mt19937 rng(77);
  CImageTile<CImage64, 128> source;
  ASSERT_TRUE(source.Resize(400, 400));
  circle_test::Background(source, 3);
  for (const Case& c : cases) {
    for (int variant = 0; variant < 4; ++variant) {
      SCOPED_TRACE(testing::Message() << c.r << " variant " << variant);
      CCircleInfo<TBpp64> dab;
      dab.alpha = uint16_t(rng() % 65536);
      dab.sample = 3;
      dab.air = variant % 2 == 0;
      dab.airPower = 2.2;
      if (variant < 2) {
        dab.source = &source;
        dab.sourceX = int(c.x) - 3;
        dab.sourceY = int(c.y) + 2;
        dab.keepAlpha = variant == 1;
      } else {
        dab.mix = true;
        dab.color = TBpp64{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), uint16_t(rng())};
      }
      CImageTile<CImage64, 128> tiled, byCell;
      ASSERT_TRUE(tiled.Resize(400, 400));
      ASSERT_TRUE(byCell.Resize(400, 400));
      circle_test::Background(tiled, 5);
      circle_test::Background(byCell, 5);
      const CCirclePos pos{c.x, c.y, c.r};
      ASSERT_TRUE(FillCircleTiled(&dab, &tiled, pos, CMaskTexture8{}));
      TClipFillInfo box;
      ASSERT_TRUE(circle_detail::CircleBox(pos, 400, 400, &box));
      CAirBrushTable table;
      if (dab.air) table.Create(c.r, 65535, dab.airType, dab.airPower);
      for (int ty = box.y / 128; ty <= (box.y + box.height - 1) / 128; ++ty) {
        for (int tx = box.x / 128; tx <= (box.x + box.width - 1) / 128; ++tx) {
          CFillCircleTiledParam prm =
              circle_test::CellRecord(tx, ty, pos, NRECT(box.x, box.y, box.width, box.height));
          if (dab.air) prm.airTable = table.table;
          CFillCircleTiledUtil::FillSmall(&dab, byCell.TileAlloc(tx, ty), prm);
        }
      }
      ASSERT_TRUE(circle_test::Dump(tiled) == circle_test::Dump(byCell));
    }
  }
}

}  // namespace
}  // namespace kelm
