// The closed-area finder against a plain model over byte arrays, on random line art whose
// walls, lasso holes and frame contacts fall on and around the 64-pixel words and 128-pixel
// tiles: every output pixel, which output cells get tiles, and the flood starts of each pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "dizov/command/lasso_fill.h"
#include "dizov/diag/bench_counter.h"
#include "kelm/fill/dizov_bucket_leak.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {
namespace {

using ModelT1 = CImageTile<CImage1, 128>;
using ModelT8 = CImageTile<CImage8, 128>;

struct ModelArt {
  int w = 0, h = 0;
  std::vector<uint8_t> wall;   // 1 where the line image is set
  std::vector<uint8_t> lasso;  // the lasso's values
};

// Walls of random dots and of straight lines that cut the picture into cells of every size;
// the lasso a few rectangles of random values, some reaching the frame, with holes of 0.
ModelArt RandomArt(std::mt19937& rng, int w, int h, int dotPercent) {
  ModelArt a;
  a.w = w;
  a.h = h;
  a.wall.assign(size_t(w) * h, 0);
  a.lasso.assign(size_t(w) * h, 0);
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  for (auto& v : a.wall) v = pick(100) < dotPercent;
  for (int k = 0; k < (w + h) / 6; ++k) {
    const bool across = pick(2) == 0;
    const int at = across ? pick(h) : pick(w);
    const int from = pick(across ? w : h), len = 4 + pick(across ? w : h);
    for (int i = from; i < std::min(from + len, across ? w : h); ++i) {
      if (pick(9) == 0) continue;  // a gap in the line
      a.wall[across ? size_t(at) * w + i : size_t(i) * w + at] = 1;
    }
  }
  auto rect = [&](int x0, int y0, int x1, int y1, int v) {
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) a.lasso[size_t(y) * w + x] = uint8_t(v);
    }
  };
  for (int k = 0; k < 3; ++k) {
    const int x0 = pick(w) - w / 4, y0 = pick(h) - h / 4;
    rect(x0, y0, x0 + w / 3 + pick(w), y0 + h / 3 + pick(h), 1 + pick(255));
  }
  for (int k = 0; k < 6; ++k) {
    const int x0 = pick(w), y0 = pick(h);
    rect(x0, y0, x0 + 1 + pick(5), y0 + 1 + pick(5), 0);
  }
  return a;
}

struct ModelResult {
  std::vector<uint8_t> out;
  std::vector<uint8_t> tiles;  // output cells that hold a tile
  int starts[2] = {0, 0};      // the gap pass, the plain pass
};

// The finder as plain rules: in each pass, rows then columns of the search, every pixel not
// yet done, inside the lasso and no wall starts a flood, counted; in the gap pass a start on a
// gap wall ("bank") stops there. A flood's region is what the scan-line rule below reaches of
// such pixels (off the bank in the gap pass, where a run seeded on the bank is lost); it leaks
// when a pixel of the region or its 4-neighbour in the image lies outside the lasso. Without a
// leak the gap pass adds the bank components met across the region's edges. Done takes every
// flood's pixels, the output the kept ones (not leaked, and above 4 pixels with skip-small); a
// kept flood gives a tile to each output cell under its bounds that any flood so far has
// written.
ModelResult RunClosedModel(const ModelArt& a, const std::vector<uint8_t>& bank, const NRECT& search,
                           bool gapPass0, uint8_t density, bool skipSmall) {
  const int w = a.w, h = a.h, cols = (w + 127) / 128, rows = (h + 127) / 128;
  ModelResult m;
  m.out.assign(size_t(w) * h, 0);
  m.tiles.assign(size_t(cols) * rows, 0);
  std::vector<uint8_t> done(size_t(w) * h, 0), touched(size_t(cols) * rows, 0);
  std::vector<int> mark(size_t(w) * h, 0);
  int stamp = 0;
  auto wallAt = [&](int x, int y) { return a.wall[size_t(y) * w + x] != 0 && search.Inside(x, y); };
  for (int pass = gapPass0 ? 0 : 1; pass < 2; ++pass) {
    const bool gapPass = pass == 0;
    for (int y = search.y; y < search.Bottom(); ++y) {
      for (int x = search.x; x < search.Right(); ++x) {
        const size_t i = size_t(y) * w + x;
        if (done[i] != 0 || a.lasso[i] == 0 || wallAt(x, y)) continue;
        ++m.starts[pass];
        if (gapPass && bank[i] != 0) continue;
        if (density == 0) continue;  // a flood of value 0 writes nothing
        ++stamp;
        // The region, pixel by pixel: seeds taken in order; each fills its run of the row,
        // scanning left then right from its column; each scan seeds the rows above and below
        // once per run of pixels inside the lasso that are no wall, bank pixels included (a seed
        // on the bank fills nothing).
        std::vector<NPOS> got, seeds{NPOS{x, y}};
        bool leak = false;
        for (size_t k = 0; k < seeds.size(); ++k) {
          const NPOS s = seeds[k];
          const size_t si = size_t(s.y) * w + s.x;
          if (mark[si] == stamp || (gapPass && bank[si] != 0)) continue;
          int ends[2] = {s.x, s.x};
          for (const int dir : {-1, 1}) {
            bool flag[2] = {true, true};
            int c = s.x;
            for (; c >= 0 && c < w; c += dir) {
              const size_t ci = size_t(s.y) * w + c;
              if (a.lasso[ci] == 0) {
                leak = true;
                break;
              }
              if ((gapPass && bank[ci] != 0) || wallAt(c, s.y)) break;
              for (int side = 0; side < 2; ++side) {
                const int ny = s.y + (side == 0 ? -1 : 1);
                if (ny < 0 || ny >= h) continue;
                if (a.lasso[size_t(ny) * w + c] == 0) {
                  leak = true;
                  flag[side] = true;
                } else if (!wallAt(c, ny)) {
                  if (flag[side]) seeds.push_back(NPOS{c, ny});
                  flag[side] = false;
                } else {
                  flag[side] = true;
                }
              }
            }
            ends[dir < 0 ? 0 : 1] = c;
          }
          for (int c = ends[0] + 1; c < ends[1]; ++c) {
            mark[size_t(s.y) * w + c] = stamp;
            got.push_back(NPOS{c, s.y});
          }
        }
        auto grow = [&](size_t from, auto fits) {
          for (size_t k = from; k < got.size(); ++k) {
            const NPOS p = got[k];
            for (const NPOS d : {NPOS{-1, 0}, NPOS{1, 0}, NPOS{0, -1}, NPOS{0, 1}}) {
              const int nx = p.x + d.x, ny = p.y + d.y;
              if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
              const size_t j = size_t(ny) * w + nx;
              if (mark[j] == stamp || !fits(nx, ny)) continue;
              mark[j] = stamp;
              got.push_back(NPOS{nx, ny});
            }
          }
        };
        const size_t region = got.size();
        if (gapPass && !leak) {
          auto onBank = [&](int bx, int by) { return bank[size_t(by) * w + bx] != 0; };
          for (size_t k = 0; k < region; ++k) {
            for (const NPOS d : {NPOS{-1, 0}, NPOS{1, 0}, NPOS{0, -1}, NPOS{0, 1}}) {
              const int nx = got[k].x + d.x, ny = got[k].y + d.y;
              if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
              const size_t j = size_t(ny) * w + nx;
              if (mark[j] == stamp || !onBank(nx, ny)) continue;
              mark[j] = stamp;
              got.push_back(NPOS{nx, ny});
            }
          }
          grow(region, onBank);
        }
        NRECT bounds;
        for (const NPOS p : got) {
          bounds.Add(p.x, p.y);
          done[size_t(p.y) * w + p.x] = 1;
          touched[size_t(p.y / 128) * cols + p.x / 128] = 1;
        }
        if (leak || (skipSmall && got.size() <= size_t(CEventFillLassoMisc::kSmallArea))) continue;
        for (int r = bounds.y / 128; r <= (bounds.Bottom() - 1) / 128; ++r) {
          for (int c = bounds.x / 128; c <= (bounds.Right() - 1) / 128; ++c) {
            if (touched[size_t(r) * cols + c] != 0) m.tiles[size_t(r) * cols + c] = 1;
          }
        }
        for (const NPOS p : got) m.out[size_t(p.y) * w + p.x] |= density;
      }
    }
  }
  return m;
}

TEST(LassoClosedModel, FindsWhatThePlainModelFinds) {
  struct Case {
    int w, h, dotPercent, gap;
    uint8_t density;
    bool skipSmall;
  };
  const Case cases[] = {
      {300, 140, 8, 0, 255, false}, {300, 140, 8, 0, 200, true},  {300, 140, 3, 2, 255, true},
      {260, 200, 12, 1, 90, false}, {260, 200, 5, 3, 255, false}, {129, 70, 20, 0, 255, true},
      {64, 9, 10, 0, 255, false},   {65, 130, 6, 2, 255, true},   {200, 100, 8, 0, 0, false},
      {200, 100, 8, 2, 0, true},
  };
  CDizovBench* bench = DizovBench();
  std::mt19937 rng(79);
  int filled = 0, banked = 0;
  for (const Case& c : cases) {
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " gap " << c.gap << " density "
                                      << int(c.density) << " round " << round);
      const ModelArt a = RandomArt(rng, c.w, c.h, c.dotPercent);
      ModelT1 image;
      ModelT8 image8, lasso, out, out8;
      image.Resize(c.w, c.h);
      image8.Resize(c.w, c.h);
      out8.Resize(c.w, c.h);
      lasso.Resize(c.w, c.h);
      out.Resize(c.w, c.h);
      for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
          const size_t i = size_t(y) * c.w + x;
          if (a.wall[i] != 0) image.PixelSet(x, y, TBpp1{1});
          if (a.wall[i] != 0) image8.PixelSet(x, y, TBpp8{uint8_t(1 + x % 255)});
          if (a.lasso[i] != 0) lasso.PixelSet(x, y, TBpp8{a.lasso[i]});
        }
      }
      // The search and the gap walls as the finder makes them.
      NRECT search = lasso.ColoredRect();
      if (search.width <= 0 || search.height <= 0) continue;
      search.Extend(2, 2);
      const NRECT frame(0, 0, c.w, c.h);
      search = NRECT::And(&search, &frame);
      std::vector<uint8_t> bank(size_t(c.w) * c.h, 0);
      if (c.gap > 0) {
        ModelT1 walls, gapWalls;
        walls.Resize(c.w, c.h);
        for (int y = search.y; y < search.Bottom(); ++y) {
          for (int x = search.x; x < search.Right(); ++x) {
            if (a.wall[size_t(y) * c.w + x] != 0) walls.PixelSet(x, y, TBpp1{1});
          }
        }
        ASSERT_TRUE(CDizovBucketLeak::PrepareLasso(walls, gapWalls, c.gap));
        for (int y = 0; y < c.h; ++y) {
          for (int x = 0; x < c.w; ++x) bank[size_t(y) * c.w + x] = gapWalls.PixelGet(x, y).v;
        }
      }
      const ModelResult want = RunClosedModel(a, bank, search, c.gap > 0, c.density, c.skipSmall);

      for (int i = 69; i <= 74; ++i) bench->Clear(i);
      bench->SetEnabled(true);
      const int floods =
          CEventFillLassoMisc::Closed1(out, image, lasso, FILL_LASSO_TRANSPARENT, c.density, 1, c.skipSmall, c.gap);
      bench->SetEnabled(false);
      EXPECT_EQ(floods, want.starts[0] + want.starts[1]);
      EXPECT_EQ(bench->Ms(BENCH_CLOSED_BUCKET_TIMES), want.starts[0]);
      EXPECT_EQ(bench->Ms(BENCH_CLOSED_BUCKET2_TIMES), want.starts[1]);
      int wrong = 0;
      for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
          const uint8_t v = want.out[size_t(y) * c.w + x];
          wrong += out.PixelGet(x, y).v != v;
          filled += v != 0;
          banked += v != 0 && bank[size_t(y) * c.w + x] != 0;
        }
      }
      EXPECT_EQ(wrong, 0);
      // The same walls read from bytes (an 8-bit image walls at density 1 and more).
      EXPECT_EQ(CEventFillLassoMisc::Closed8(out8, image8, lasso, FILL_LASSO_TRANSPARENT, c.density, 1, c.skipSmall,
                                             c.gap),
                floods);
      int wrong8 = 0;
      for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) wrong8 += out8.PixelGet(x, y).v != want.out[size_t(y) * c.w + x];
      }
      EXPECT_EQ(wrong8, 0);
      for (int r = 0; r < out.Rows(); ++r) {
        for (int col = 0; col < out.Columns(); ++col) {
          EXPECT_EQ(out.Tile(col, r) != nullptr, want.tiles[size_t(r) * out.Columns() + col] != 0)
              << "cell " << col << ", " << r;
        }
      }
    }
  }
  // The cases reach what they are meant to: many filled pixels, bank pixels among them.
  EXPECT_GT(filled, 20000);
  EXPECT_GT(banked, 200);
}

}  // namespace
}  // namespace kelm
