// The samplers over tiled images read a block that lies inside one cell from the cell's tile rows
// (or its flat colour) at once. Checked at every depth against the per-pixel read, each source
// pixel through PixelGet: random positions crowded around cell borders and image edges, over
// tiles of noise, flat cells of any colour (alpha 0 included) and partial edge cells. The
// wrapping sampler of a plain 32-bit image is checked on the same pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_sample.h"
#include "kelm/image/img_tile.h"
#include "tests/support/seeded_pixel.h"

namespace kelm {
namespace {

// 300 x 270: three columns and three rows of cells, the last ones partial. Cells are tiles of
// noise, flat cells of a random colour, flat clear cells, or tiles of one colour. alpha >= 0:
// every pixel of a colour source takes that alpha, as in opaque areas, where the samplers'
// lanes take four blocks at once.
template <class Tile>
void CellSampleSource(Tile& img, uint32_t seed, int alpha = -1) {
  using P = typename Tile::PixelType;
  img.Resize(300, 270);
  for (int r = 0; r < img.Rows(); ++r) {
    for (int c = 0; c < img.Columns(); ++c) {
      const uint32_t kind = velmio_test::SeededHash(seed + uint32_t(r * 7 + c)) % 4;
      const auto pixel = [alpha](uint32_t key) {
        P p = velmio_test::SeededPixel<P>(key);
        if constexpr (requires { p.a; }) {
          if (alpha >= 0) p.a = decltype(p.a)(alpha);
        }
        return p;
      };
      const P colour = pixel(seed * 31 + uint32_t(r * 3 + c));
      if (kind == 1) {
        img.SetTileColor(c, r, colour);
      } else if (kind == 2) {
        continue;
      } else {
        auto* t = img.TileAlloc(c, r);
        ASSERT_NE(t, nullptr);
        for (int y = 0; y < 128; ++y) {
          for (int x = 0; x < 128; ++x) {
            t->PixelSetNC(x, y,
                          kind == 3 ? colour
                                    : pixel(seed + uint32_t((r * 128 + y) * 1000 + c * 128 + x)));
          }
        }
      }
    }
  }
}

template <class Tile>
typename Tile::PixelType CellSampleAt(const Tile& img, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= img.Width() || y >= img.Height()) return {};
  return img.PixelGet(int(x), int(y));
}

// A 16.16 position: mostly a few pixels either side of a cell border or an image edge, else
// anywhere from three pixels before the image to three past it.
int64_t CellSamplePos(uint32_t h, int size) {
  const int64_t frac = h & 0xFFFF;
  int64_t pixel;
  if ((h >> 16) % 4 != 0) {
    const int64_t borders[] = {0, 128, 256, size};
    pixel = borders[(h >> 18) % 4] + int64_t((h >> 20) % 9) - 5;
  } else {
    pixel = int64_t((h >> 18) % uint32_t(size + 6)) - 3;
  }
  return pixel * 65536 + frac;
}

// The per-pixel reads, then the plain-image sampler over the block alone.
template <class Tile>
bool CellSampleAA(const Tile& img, int64_t x, int64_t y, typename Tile::PixelType& out) {
  const int64_t ix = x >> 16, iy = y >> 16;
  out = {};
  if (ix < -1 || iy < -1 || ix >= img.Width() || iy >= img.Height()) return false;
  typename Tile::TileType block(2, 2);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) block.PixelSet(i, j, CellSampleAt(img, ix + i, iy + j));
  return PixelGetAA(&block, x & 0xFFFF, y & 0xFFFF, out);
}

template <class Tile>
typename Tile::PixelType CellSampleLoop(const Tile& img, int64_t x, int64_t y) {
  using P = typename Tile::PixelType;
  const int64_t w = img.Width(), h = img.Height();
  auto wrap = [](int64_t v, int64_t n) { return ((v % n) + n) % n; };
  const int64_t xs[2] = {wrap(x >> 16, w), wrap((x >> 16) + 1, w)};
  const int64_t ys[2] = {wrap(y >> 16, h), wrap((y >> 16) + 1, h)};
  typename Tile::TileType block(2, 2);
  bool anyAlpha = false;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const P p = CellSampleAt(img, xs[i], ys[j]);
      if constexpr (requires { p.a; }) anyAlpha |= p.a != 0;
      block.PixelSet(i, j, p);
    }
  P out{};
  if constexpr (std::is_same_v<P, TBpp32> || std::is_same_v<P, TBpp64>) {
    if (!anyAlpha) return out;  // four transparent pixels give 0, whatever their colour
  }
  PixelGetAA(&block, x & 0xFFFF, y & 0xFFFF, out);
  return out;
}

template <class Tile>
typename Tile::PixelType CellSampleBC(const Tile& img, int64_t x, int64_t y, bool wrap) {
  using P = typename Tile::PixelType;
  auto bring = [wrap](int64_t v, int64_t n) {
    if (!wrap) return v;
    return v < 0 ? v + n : v >= n ? v - n : v;
  };
  const float tx = float((x >> 8) & 255) / 255.0f, ty = float((y >> 8) & 255) / 255.0f;
  P rows[4];
  for (int j = 0; j < 4; ++j) {
    const int64_t row = bring((y >> 16) - 1 + j, img.Height());
    P q[4];
    for (int i = 0; i < 4; ++i)
      q[i] = CellSampleAt(img, bring((x >> 16) - 1 + i, img.Width()), row);
    rows[j] = CBicubicFloat::Get4(q[0], q[1], q[2], q[3], tx);
  }
  return CBicubicFloat::Get4(rows[0], rows[1], rows[2], rows[3], ty);
}

template <class Tile>
void CellSampleCompare(uint32_t seed) {
  using P = typename Tile::PixelType;
  Tile img;
  CellSampleSource(img, seed);
  // The same pixels in a plain image: texture maps wrap plain 32-bit sources too.
  typename Tile::TileType plain(img.Width(), img.Height());
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) plain.PixelSet(x, y, img.PixelGet(x, y));
  }
  for (uint32_t n = 0; n < 15000; ++n) {
    const int64_t x = CellSamplePos(velmio_test::SeededHash(seed ^ (n * 2 + 1)), img.Width());
    const int64_t y =
        CellSamplePos(velmio_test::SeededHash(seed ^ (n * 2 + 2) * 0x9E3779B9u), img.Height());
    P got{}, want{};
    const bool gotOk = PixelGetAA(&img, x, y, got);
    const bool wantOk = CellSampleAA(img, x, y, want);
    ASSERT_EQ(gotOk, wantOk) << x << "," << y;
    ASSERT_EQ(velmio_test::SeededKey(got), velmio_test::SeededKey(want))
        << "bilinear " << x << "," << y;
    PixelGetAALoop(&img, x, y, got);
    ASSERT_EQ(velmio_test::SeededKey(got), velmio_test::SeededKey(CellSampleLoop(img, x, y)))
        << "wrapping bilinear " << x << "," << y;
    if constexpr (std::is_same_v<P, TBpp32>) {
      PixelGetAALoop(&plain, x, y, got);
      ASSERT_EQ(velmio_test::SeededKey(got), velmio_test::SeededKey(CellSampleLoop(img, x, y)))
          << "wrapping bilinear of a plain image " << x << "," << y;
    }
    for (bool wrap : {false, true}) {
      ASSERT_TRUE(PixelGetBC(&img, x, y, got, wrap));
      ASSERT_EQ(velmio_test::SeededKey(got), velmio_test::SeededKey(CellSampleBC(img, x, y, wrap)))
          << "bicubic " << x << "," << y << " wrap " << wrap;
    }
  }
}

// Rows of up to 128 samples with random steps (turns, zooms, mirrors) from random starts: the
// bilinear, nearest and bicubic row forms against single samples.
template <class Tile>
void CellSampleRows(uint32_t seed, int alpha = -1) {
  using P = typename Tile::PixelType;
  Tile img;
  CellSampleSource(img, seed, alpha);
  P got[128];
  for (uint32_t n = 0; n < 600; ++n) {
    const uint32_t h = velmio_test::SeededHash(seed * 7717 + n);
    const int64_t x = CellSamplePos(h, img.Width());
    const int64_t y = CellSamplePos(velmio_test::SeededHash(h), img.Height());
    const int64_t stepX = int64_t(velmio_test::SeededHash(h + 1) % 0x60000) - 0x30000;
    const int64_t stepY = int64_t(velmio_test::SeededHash(h + 2) % 0x60000) - 0x30000;
    const int count = 1 + int(velmio_test::SeededHash(h + 3) % 128);
    PixelGetAARow(&img, x, y, stepX, stepY, count, got);
    for (int i = 0; i < count; ++i) {
      P want{};
      CellSampleAA(img, x + i * stepX, y + i * stepY, want);
      ASSERT_EQ(velmio_test::SeededKey(got[i]), velmio_test::SeededKey(want))
          << "bilinear row " << n << " at " << i;
    }
    PixelGetNearestRow(&img, x, y, stepX, stepY, count, got);
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(velmio_test::SeededKey(got[i]),
                velmio_test::SeededKey(CellSampleAt(img, (x + i * stepX) >> 16, (y + i * stepY) >> 16)))
          << "nearest row " << n << " at " << i;
    }
    PixelGetBCRow(&img, x, y, stepX, stepY, count, got);
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(velmio_test::SeededKey(got[i]),
                velmio_test::SeededKey(CellSampleBC(img, x + i * stepX, y + i * stepY, false)))
          << "bicubic row " << n << " at " << i;
    }
  }
}

TEST(TiledSampling, RowsOfSamplesEqualSingleSamplesAtEveryDepth) {
  for (uint32_t seed : {4u, 5u}) {
    CellSampleRows<CImageTile<CImage8, 128>>(seed);
    CellSampleRows<CImageTile<CImage16, 128>>(seed);
    CellSampleRows<CImageTile<CImage32, 128>>(seed);
    CellSampleRows<CImageTile<CImage64, 128>>(seed);
  }
}

// Colour sources of one alpha: noise tiles whose blocks the row samplers take several at once.
TEST(TiledSampling, RowsOfSamplesOverOneAlphaEqualSingleSamples) {
  const struct {
    uint32_t seed;
    int alpha;
  } cases[] = {{6, 255}, {7, 255}, {8, 77}, {9, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alpha);
    CellSampleRows<CImageTile<CImage32, 128>>(c.seed, c.alpha);
    CellSampleRows<CImageTile<CImage64, 128>>(c.seed, c.alpha);
  }
}

// Every row length from 1 to 40 (the lane steps of eight and four and their tails) along a table
// of walks: axis steps, steep and shallow lines, steps of a few 1/65536 (one block for dozens of
// samples, as near a perspective's vanishing line), a standing walk and mirrored ones, from
// starts inside cells, just before their edges and on their last rows; tiled and plain 32-bit
// sources against single samples.
TEST(TiledSampling, RowsOfEveryLengthAlongSteepAndNearlyStillWalksEqualSingleSamples) {
  const struct {
    int64_t stepX, stepY;
  } walks[] = {{0x10000, 0},      {0, 0x10000},    {-0x10000, 0},  {0x7FFF, 0x18000},
               {0x200, -0x30000}, {-0x2F000, 0x100}, {3, 1},       {0, -2},
               {0, 0},            {0x5A82, 0x5A82}, {-0x1C000, -0x9000}};
  // The last four start on a cell's last row, whose blocks take their lower pixels from the cell
  // below: inside a column of cells and just before the next column.
  const int64_t starts[][2] = {{0x208000, 0x304000}, {0x7F0000 + 0x9000, 0x3C0000},
                               {0x1000000 + 0x77, 0x7E0000 + 0xFF00}, {0x4C0000, 0xC00000},
                               {0x100000 + 0x1234, 0x7F0000 + 0x8000}, {0x700000 + 0xC000, 0x7F0000 + 0xFF00},
                               {0x500000 + 0x4321, 0xFF0000 + 0x100}, {0xF00000 + 0x8000, 0xFF0000 + 0x7777}};
  // Seed 224's two upper rows of cells hold noise in their first two columns.
  const struct {
    uint32_t seed;
    int alpha;
  } sources[] = {{13, -1}, {13, 255}, {224, -1}, {224, 255}};
  for (const auto& source : sources) {
    const int alpha = source.alpha;
    CImageTile<CImage32, 128> img;
    CellSampleSource(img, source.seed, alpha);
    CImage32 plain(img.Width(), img.Height());
    for (int y = 0; y < img.Height(); ++y)
      for (int x = 0; x < img.Width(); ++x) plain.PixelSet(x, y, img.PixelGet(x, y));
    for (const auto& w : walks) {
      for (const auto& s : starts) {
        for (int count = 1; count <= 40; ++count) {
          SCOPED_TRACE(testing::Message() << "seed " << source.seed << " alpha " << alpha
                                          << " step " << w.stepX << "," << w.stepY << " from "
                                          << s[0] << "," << s[1] << " count " << count);
          TBpp32 tiled[40], flat[40];
          PixelGetAARow(&img, s[0], s[1], w.stepX, w.stepY, count, tiled);
          PixelGetAARow(&plain, s[0], s[1], w.stepX, w.stepY, count, flat);
          for (int i = 0; i < count; ++i) {
            const int64_t x = s[0] + i * w.stepX, y = s[1] + i * w.stepY;
            TBpp32 want{}, single{};
            CellSampleAA(img, x, y, want);
            PixelGetAA(&plain, x, y, single);
            ASSERT_EQ(tiled[i].Value(), want.Value()) << "tiled, sample " << i;
            ASSERT_EQ(flat[i].Value(), single.Value()) << "plain, sample " << i;
          }
        }
      }
    }
  }
}

TEST(TiledSampling, CellBlocksReadLikePixelByPixelAtEveryDepth) {
  for (uint32_t seed : {1u, 2u}) {
    CellSampleCompare<CImageTile<CImage8, 128>>(seed);
    CellSampleCompare<CImageTile<CImage16, 128>>(seed);
    CellSampleCompare<CImageTile<CImage32, 128>>(seed);
    CellSampleCompare<CImageTile<CImage64, 128>>(seed);
  }
}

}  // namespace
}  // namespace kelm
