// Growing and shrinking of 1- and 8-bit tiled masks beside a brute-force oracle written from the
// definition (the extreme over the square, the cross or the disc, with the outside rule of each
// family), on seeded random masks that mix flat cells, noise and blobs across tile seams; the
// ring buffer beside a plain sliding window; cancellation at every report point; results at
// several thread limits.
#include "kelm/pixel/mask_grow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kelm/base/progress.h"
#include "kelm/base/run.h"
#include "tests/support/memcheck.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

// A plain copy of a mask's in-image pixels, row after row.
struct Plain {
  int w = 0, h = 0;
  std::vector<uint8_t> v;
  uint8_t at(int x, int y) const { return v[size_t(y) * w + x]; }
  bool operator==(const Plain&) const = default;
};

template <class Mask>
Plain MaskGrowToPlain(const Mask& m) {
  Plain p{m.Width(), m.Height(), {}};
  p.v.resize(size_t(p.w) * p.h);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) p.v[size_t(y) * p.w + x] = m.PixelGet(x, y).v;
  return p;
}

// The first differing pixel, for failure messages.
std::string FirstDiff(const Plain& a, const Plain& b) {
  if (a.w != b.w || a.h != b.h) return "size differs";
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x)
      if (a.at(x, y) != b.at(x, y))
        return "(" + std::to_string(x) + ", " + std::to_string(y) + "): got " +
               std::to_string(a.at(x, y)) + ", want " + std::to_string(b.at(x, y));
  return "";
}

template <class Mask>
constexpr uint8_t kFull = std::is_same_v<Mask, CMaskTile1> ? 1 : 255;

// A side of the masks the oracle tests below grow: under valgrind, where the oracles' windows
// cost most of the run, cut to just over a tile, so that windows still cross a seam.
int MaskGrowSide(int side) { return testing_memcheck::UnderMemcheck() ? std::min(side, 150) : side; }

// Random mask of the given size: per cell flat 0, flat full, a flat middle value (8-bit), noise,
// sparse dots or a few discs, so that runs, flat shortcuts and seams all occur.
template <class Mask>
void MaskGrowRandomMask(Mask& m, int w, int h, uint32_t seed) {
  m.Resize(w, h);
  std::mt19937 rng(seed);
  const uint8_t full = kFull<Mask>;
  auto value = [&]() -> uint8_t {
    if (full == 1) return uint8_t(rng() & 1);
    const uint32_t k = rng() % 4;
    return k == 0 ? 0 : k == 1 ? 255 : uint8_t(rng());
  };
  for (int r = 0; r < m.Rows(); ++r) {
    for (int c = 0; c < m.Columns(); ++c) {
      const int kind = int(rng() % 6);
      if (kind == 0) continue;
      if (kind == 1) {
        m.SetTileColor(c, r, typename Mask::PixelType{full});
        continue;
      }
      if (kind == 2) {
        m.SetTileColor(c, r, typename Mask::PixelType{uint8_t(full == 1 ? 1 : 90)});
        continue;
      }
      const int x0 = c * 128, y0 = r * 128;
      for (int y = y0; y < std::min(h, y0 + 128); ++y) {
        for (int x = x0; x < std::min(w, x0 + 128); ++x) {
          uint8_t v = 0;
          if (kind == 3) v = value();
          if (kind == 4) v = rng() % 23 == 0 ? value() : 0;
          if (kind == 5) {
            const int dx = (x - x0) % 40 - 20, dy = (y - y0) % 40 - 20;
            v = dx * dx + dy * dy < 150 ? full : (rng() % 50 == 0 ? value() : 0);
          }
          m.PixelSet(x, y, typename Mask::PixelType{v});
        }
      }
    }
  }
}

enum class Rule { kClip, kZero };  // outside: not counted / counts as 0

// The extreme over the offsets, taken row span by row span of the shape (every shape here is
// one run of offsets per row): a sparse table per image row answers the extreme of a run.
Plain Oracle(const Plain& s, const std::vector<std::pair<int, int>>& offsets, bool maximum,
             Rule rule, uint8_t full) {
  struct Span {
    int dy, lo, hi;
  };
  std::vector<Span> spans;
  for (const auto& [dx, dy] : offsets) {
    auto it = std::find_if(spans.begin(), spans.end(), [dy](const Span& sp) { return sp.dy == dy; });
    if (it == spans.end()) {
      spans.push_back({dy, dx, dx});
    } else {
      it->lo = std::min(it->lo, dx);
      it->hi = std::max(it->hi, dx);
    }
  }
  auto pick = [maximum](int a, int b) { return maximum ? std::max(a, b) : std::min(a, b); };
  // table[k][y][x]: the extreme of row y over x .. x + 2^k - 1.
  std::vector<std::vector<uint8_t>> table{s.v};
  for (int k = 1; (1 << k) <= s.w; ++k) {
    const std::vector<uint8_t>& prev = table.back();
    std::vector<uint8_t> next(s.v.size());
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x + (1 << k) <= s.w; ++x)
        next[size_t(y) * s.w + x] = uint8_t(pick(prev[size_t(y) * s.w + x],
                                                 prev[size_t(y) * s.w + x + (1 << (k - 1))]));
    table.push_back(std::move(next));
  }
  auto run = [&](int y, int a, int b) {  // a <= b, inside the row
    int k = 0;
    while ((2 << k) <= b - a + 1) ++k;
    const std::vector<uint8_t>& t = table[size_t(k)];
    return pick(t[size_t(y) * s.w + a], t[size_t(y) * s.w + b - (1 << k) + 1]);
  };
  Plain o{s.w, s.h, std::vector<uint8_t>(s.v.size())};
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) {
      int v = maximum ? 0 : full;
      for (const Span& sp : spans) {
        const int yy = y + sp.dy;
        const int a = x + sp.lo, b = x + sp.hi;
        const bool outside = yy < 0 || yy >= s.h || a < 0 || b >= s.w;
        if (outside && rule == Rule::kZero) v = pick(v, 0);
        if (yy < 0 || yy >= s.h) continue;
        const int ca = std::max(a, 0), cb = std::min(b, s.w - 1);
        if (ca <= cb) v = pick(v, run(yy, ca, cb));
      }
      o.v[size_t(y) * s.w + x] = uint8_t(v);
    }
  }
  return o;
}

Plain MaskGrowTranspose(const Plain& s) {
  Plain o{s.h, s.w, std::vector<uint8_t>(s.v.size())};
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) o.v[size_t(x) * s.h + y] = s.at(x, y);
  return o;
}

std::vector<std::pair<int, int>> Line(int r, bool horizontal) {
  std::vector<std::pair<int, int>> o;
  for (int d = -r; d <= r; ++d) o.push_back(horizontal ? std::pair{d, 0} : std::pair{0, d});
  return o;
}
std::vector<std::pair<int, int>> Square(int r) {
  std::vector<std::pair<int, int>> o;
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) o.push_back({dx, dy});
  return o;
}
std::vector<std::pair<int, int>> Cross(int r) {
  std::vector<std::pair<int, int>> o = Line(r, true);
  for (int d = -r; d <= r; ++d)
    if (d != 0) o.push_back({0, d});
  return o;
}
std::vector<std::pair<int, int>> Disc(int r) {
  std::vector<std::pair<int, int>> o;
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if (dx * dx + dy * dy <= r * r) o.push_back({dx, dy});
  return o;
}

using testing_threads::ThreadLimit;

template <class Mask>
class MaskGrowTest : public ::testing::Test {};
using MaskTypes = ::testing::Types<CMaskTile1, CMaskTile8>;
TYPED_TEST_SUITE(MaskGrowTest, MaskTypes);
// Cases that run the passes on several threads (labelled for the ThreadSanitizer run).
template <class Mask>
class MaskGrowThreads : public ::testing::Test {};
TYPED_TEST_SUITE(MaskGrowThreads, MaskTypes);

// Each pass beside the one-dimensional oracle of its family, at radii that stay inside a tile
// and that reach one and two tiles further; sizes leave partial tiles on both axes.
TYPED_TEST(MaskGrowTest, PassesMatchTheWindowOracle) {
  using Mask = TypeParam;
  using Fn = bool (*)(const Mask*, Mask*, int, TProgressCallback);
  struct Case {
    const char* name;
    Fn fn;
    bool horizontal, maximum;
    Rule rule;
  };
  const Case cases[] = {
      {"ShrinkX2", &ShrinkX2<Mask>, true, false, Rule::kClip},
      {"ShrinkY2", &ShrinkY2<Mask>, false, false, Rule::kClip},
      {"ShrinkX", &ShrinkX<Mask>, true, false, Rule::kZero},
      {"ShrinkY", &ShrinkY<Mask>, false, false, Rule::kZero},
      {"ExtendX", &ExtendX<Mask>, true, true, Rule::kZero},
      {"ExtendY", &ExtendY<Mask>, false, true, Rule::kZero},
  };
  Mask src;
  MaskGrowRandomMask(src, MaskGrowSide(300), MaskGrowSide(270), 7);
  const Plain plain = MaskGrowToPlain(src);
  const Plain plainT = MaskGrowTranspose(plain);
  for (const Case& c : cases) {
    for (int r : {0, 1, 5, 127, 129}) {
      Mask dst;
      ASSERT_TRUE(c.fn(&src, &dst, r, nullptr)) << c.name;
      // A column window is the row window of the transposed image: the oracle walks one span a
      // pixel instead of 2r + 1, which made the vertical cases most of this test's time.
      const Plain want =
          c.horizontal ? Oracle(plain, Line(r, true), c.maximum, c.rule, kFull<Mask>)
                       : MaskGrowTranspose(Oracle(plainT, Line(r, true), c.maximum, c.rule, kFull<Mask>));
      EXPECT_EQ(MaskGrowToPlain(dst), want)
          << c.name << " r=" << r << " " << FirstDiff(MaskGrowToPlain(dst), want);
    }
  }
}

// The square, cross and round shapes in place, beside the two-dimensional oracles.
TYPED_TEST(MaskGrowTest, ShapesMatchTheOracle) {
  using Mask = TypeParam;
  using Fn = std::function<bool(Mask*, int)>;
  struct Case {
    const char* name;
    Fn fn;
    std::vector<std::pair<int, int>> (*shape)(int);
    bool maximum;
    Rule rule;
  };
  const Case cases[] = {
      {"Shrink2", [](Mask* m, int r) { return Shrink2(m, r, nullptr); }, &Square, false, Rule::kClip},
      {"Shrink", [](Mask* m, int r) { return Shrink(m, r, nullptr); }, &Square, false, Rule::kZero},
      {"Extend", [](Mask* m, int r) { return Extend(m, r, nullptr); }, &Square, true, Rule::kZero},
      {"ExtendXY", [](Mask* m, int r) { return ExtendXY(m, r, nullptr); }, &Cross, true, Rule::kZero},
      {"ExtendRound", [](Mask* m, int r) { return ExtendRound(m, r, nullptr); }, &Disc, true,
       Rule::kZero},
      {"_ShrinkRound", [](Mask* m, int r) { return _ShrinkRound(m, r, 1, nullptr); }, &Disc, false,
       Rule::kZero},
  };
  Mask src;
  MaskGrowRandomMask(src, MaskGrowSide(260), MaskGrowSide(140), 11);
  const Plain plain = MaskGrowToPlain(src);
  for (const Case& c : cases) {
    for (int r : {0, 1, 2, 5, 13}) {
      Mask m(&src);
      ASSERT_TRUE(c.fn(&m, r)) << c.name;
      const Plain want = Oracle(plain, c.shape(r), c.maximum, c.rule, kFull<Mask>);
      EXPECT_EQ(MaskGrowToPlain(m), want)
          << c.name << " r=" << r << " " << FirstDiff(MaskGrowToPlain(m), want);
    }
  }
}

// Radii that cross whole tiles, on a smaller mask that keeps the brute force fast.
TYPED_TEST(MaskGrowTest, LargeRadiiCrossTiles) {
  using Mask = TypeParam;
  Mask src;
  MaskGrowRandomMask(src, MaskGrowSide(200), MaskGrowSide(150), 23);
  const Plain plain = MaskGrowToPlain(src);
  for (int r : {40, 130}) {
    Mask a(&src), b(&src), c(&src);
    ASSERT_TRUE(ExtendRound(&a, r, nullptr));
    ASSERT_TRUE(_ShrinkRound(&b, r, 1, nullptr));
    ASSERT_TRUE(Shrink2(&c, r, nullptr));
    const Plain disc = MaskGrowToPlain(a);
    EXPECT_EQ(disc, Oracle(plain, Disc(r), true, Rule::kZero, kFull<Mask>)) << r;
    EXPECT_EQ(MaskGrowToPlain(b), Oracle(plain, Disc(r), false, Rule::kZero, kFull<Mask>)) << r;
    EXPECT_EQ(MaskGrowToPlain(c), Oracle(plain, Square(r), false, Rule::kClip, kFull<Mask>)) << r;
  }
}

// The round shapes beside the ring-buffer disc sampler run at every pixel of the mask (the
// sampler the round shapes use when no row window fits): radii with many distinct row
// half-widths, candidates far apart in a row and runs that reach the image edges.
TYPED_TEST(MaskGrowTest, RoundShapesMatchTheRingSampler) {
  using Mask = TypeParam;
  Mask src;
  MaskGrowRandomMask(src, MaskGrowSide(310), MaskGrowSide(190), 31);
  for (int r : {3, 21, 50, 64}) {
    for (bool maximum : {true, false}) {
      CCircleSampler sampler(r, maximum);
      Plain want{src.Width(), src.Height(), {}};
      for (int y = 0; y < src.Height(); ++y) {
        int last = -999;
        for (int x = 0; x < src.Width(); ++x) {
          sampler.MoveTo(src, last, x, y);
          want.v.push_back(uint8_t(sampler.Value(kFull<Mask>)));
          last = x;
        }
      }
      Mask m(&src);
      ASSERT_TRUE(maximum ? ExtendRound(&m, r, nullptr) : _ShrinkRound(&m, r, 1, nullptr));
      EXPECT_EQ(MaskGrowToPlain(m), want)
          << "r=" << r << " max=" << maximum << " " << FirstDiff(MaskGrowToPlain(m), want);
    }
  }
}

// Worked shapes of a single pixel, and a mask full up to its border.
TYPED_TEST(MaskGrowTest, SinglePixelAndFullMaskShapes) {
  using Mask = TypeParam;
  const auto full = typename Mask::PixelType{kFull<Mask>};
  auto count = [](const Mask& m) {
    int n = 0;
    for (int y = 0; y < m.Height(); ++y)
      for (int x = 0; x < m.Width(); ++x) n += m.PixelGet(x, y).v != 0;
    return n;
  };
  struct Case {
    std::function<bool(Mask*)> fn;
    int pixels;
  };
  const Case cases[] = {
      {[](Mask* m) { return ExtendRound(m, 2, nullptr); }, 13},
      {[](Mask* m) { return Extend(m, 2, nullptr); }, 25},
      {[](Mask* m) { return ExtendXY(m, 2, nullptr); }, 9},
      {[](Mask* m) { return ExtendRound(m, 5, nullptr); }, 81},
  };
  for (const Case& c : cases) {
    Mask m;
    m.Resize(260, 200);
    m.PixelSet(128, 127, full);  // on a tile corner, so the shape spans four tiles
    ASSERT_TRUE(c.fn(&m));
    EXPECT_EQ(count(m), c.pixels);
  }

  // Full to the border: the edge-neutral shrink keeps it, the eroding one loses r at each edge.
  Mask m;
  m.Resize(300, 260);
  for (int r = 0; r < m.Rows(); ++r)
    for (int c = 0; c < m.Columns(); ++c) m.SetTileColor(c, r, full);
  Mask keep(&m), erode(&m);
  ASSERT_TRUE(Shrink2(&keep, 7, nullptr));
  ASSERT_TRUE(Shrink(&erode, 7, nullptr));
  EXPECT_EQ(count(keep), 300 * 260);
  EXPECT_EQ(count(erode), (300 - 14) * (260 - 14));
  EXPECT_EQ(erode.PixelGet(7, 7).v, kFull<Mask>);
  EXPECT_EQ(erode.PixelGet(6, 100).v, 0);
  EXPECT_EQ(erode.PixelGet(292, 252).v, kFull<Mask>);
  EXPECT_EQ(erode.PixelGet(293, 100).v, 0);
}

// r = 0 changes nothing; an empty mask stays empty and gains no tile storage.
TYPED_TEST(MaskGrowTest, ZeroRadiusAndEmptyMask) {
  using Mask = TypeParam;
  Mask src;
  MaskGrowRandomMask(src, 200, 180, 5);
  const std::function<bool(Mask*, int)> ops[] = {
      [](Mask* m, int r) { return Shrink2(m, r, nullptr); },
      [](Mask* m, int r) { return Shrink(m, r, nullptr); },
      [](Mask* m, int r) { return Extend(m, r, nullptr); },
      [](Mask* m, int r) { return ExtendXY(m, r, nullptr); },
      [](Mask* m, int r) { return ExtendRound(m, r, nullptr); },
      [](Mask* m, int r) { return _ShrinkRound(m, r, 1, nullptr); },
  };
  for (const auto& op : ops) {
    Mask m(&src);
    ASSERT_TRUE(op(&m, 0));
    EXPECT_EQ(MaskGrowToPlain(m), MaskGrowToPlain(src));
    Mask e;
    e.Resize(400, 300);
    ASSERT_TRUE(op(&e, 9));
    EXPECT_TRUE(e.AllocatedTileRects().empty());
    EXPECT_EQ(e.ColoredRect(), NRECT());
  }
}

TYPED_TEST(MaskGrowTest, ShrinkRoundKinds) {
  using Mask = TypeParam;
  Mask src;
  MaskGrowRandomMask(src, 180, 150, 3);
  const Plain plain = MaskGrowToPlain(src);
  // Kind 0 samples only pixels below full; on a 1-bit mask there are none.
  Mask none(&src);
  ASSERT_TRUE(_ShrinkRound(&none, 6, 0, nullptr));
  if constexpr (std::is_same_v<Mask, CMaskTile1>) {
    EXPECT_EQ(MaskGrowToPlain(none), plain);
  }
  // Kind 2 keeps the pixels the edge-neutral square keeps full; the others get the disc minimum.
  Mask two(&src), square(&src);
  ASSERT_TRUE(_ShrinkRound(&two, 6, 2, nullptr));
  ASSERT_TRUE(Shrink2(&square, 6, nullptr));
  const Plain disc = Oracle(plain, Disc(6), false, Rule::kZero, kFull<Mask>);
  const Plain sq = MaskGrowToPlain(square);
  for (int y = 0; y < plain.h; ++y) {
    for (int x = 0; x < plain.w; ++x) {
      const uint8_t want = sq.at(x, y) == kFull<Mask> || plain.at(x, y) == 0 ? plain.at(x, y)
                                                                              : disc.at(x, y);
      ASSERT_EQ(two.PixelGet(x, y).v, want) << x << "," << y;
    }
  }
}

// A run that ends on a tile seam and continues in the next tile acts as one run.
TEST(MaskGrow, RunAcrossASeam) {
  CMaskTile8 m;
  m.Resize(384, 10);
  for (int x = 100; x < 160; ++x) m.PixelSet(x, 4, TBpp8{200});
  CMaskTile8 out;
  ASSERT_TRUE(ExtendX(&m, &out, 5, nullptr));
  for (int x = 90; x < 170; ++x) EXPECT_EQ(out.PixelGet(x, 4).v, x >= 95 && x < 165 ? 200 : 0) << x;
  ASSERT_TRUE(ShrinkX(&m, &out, 5, nullptr));
  for (int x = 90; x < 170; ++x) EXPECT_EQ(out.PixelGet(x, 4).v, x >= 105 && x < 155 ? 200 : 0) << x;
}

// The ring buffer's extreme beside a plain window, through many rescans, both modes.
TEST(MaskGrow, PeakRingBufferFollowsTheWindow) {
  CMaskTile8 row;
  row.Resize(2000, 1);
  std::mt19937 rng(9);
  for (int x = 0; x < 2000; ++x) row.PixelSet(x, 0, TBpp8{uint8_t(rng() % 7 * 40)});
  for (bool maximum : {true, false}) {
    for (int n : {1, 2, 5, 33}) {
      CPeakRingBuffer ring(maximum ? -1 : 256, maximum);
      ring.Init(row, -3, 0, n);
      for (int x = -3; x < 1990; ++x) {
        int want = maximum ? 0 : 255;
        bool first = true;
        for (int i = 0; i < n; ++i) {
          const int v = row.PixelGet(x + i, 0).v;
          want = first ? v : maximum ? std::max(want, v) : std::min(want, v);
          first = false;
        }
        ASSERT_EQ(ring.Peak(), want) << maximum << " n=" << n << " x=" << x;
        ring.Push(row.PixelGet(x + n, 0).v);
      }
    }
  }
}

// The sampler's value along a row beside the disc oracle, including reads outside the image.
TEST(MaskGrow, CircleSamplerSlidesAlongARow) {
  CMaskTile8 m;
  MaskGrowRandomMask(m, 140, 40, 17);
  const Plain plain = MaskGrowToPlain(m);
  for (bool maximum : {true, false}) {
    const Plain want = Oracle(plain, Disc(6), maximum, Rule::kZero, 255);
    CCircleSampler s(6, maximum);
    EXPECT_EQ(s.rings.size(), 13u);
    for (int y : {0, 3, 20, 39}) {
      s.InitCue(m, 0, y);
      for (int x = 0; x < 140; ++x) {
        if (x > 0) s.Advance(m, x, y);
        ASSERT_EQ(s.Value(255), want.at(x, y)) << maximum << " " << x << "," << y;
      }
    }
  }
  CCircleSampler none(-1, true);
  EXPECT_EQ(none.Value(255), 0);
  CCircleSampler noneMin(-1, false);
  EXPECT_EQ(noneMin.Value(255), 255);
}

// A callback that cancels at its n-th call; it lifts the throttle so that every report reaches it.
int gCalls = 0;
int gCancelAt = 0;
std::vector<double> gPercents;
bool CancelAt(CCallbackInfo info) {
  CCallbackInfo::gLastCallbacked = 0;
  gPercents.push_back(info.percent);
  return ++gCalls < gCancelAt;
}

// At every report point: either the operation completes with the oracle's result, or it returns
// false with the mask bit for bit as it was.
TYPED_TEST(MaskGrowThreads, CancelLeavesTheMaskUnchanged) {
  using Mask = TypeParam;
  using Fn = std::function<bool(Mask*, TProgressCallback)>;
  struct Case {
    const char* name;
    Fn fn;
    std::vector<std::pair<int, int>> shape;
    bool maximum;
    Rule rule;
  };
  const int r = 4;
  const Case cases[] = {
      {"Shrink2", [](Mask* m, TProgressCallback cb) { return Shrink2(m, r, cb); }, Square(r), false,
       Rule::kClip},
      {"Shrink", [](Mask* m, TProgressCallback cb) { return Shrink(m, r, cb); }, Square(r), false,
       Rule::kZero},
      {"Extend", [](Mask* m, TProgressCallback cb) { return Extend(m, r, cb); }, Square(r), true,
       Rule::kZero},
      {"ExtendXY", [](Mask* m, TProgressCallback cb) { return ExtendXY(m, r, cb); }, Cross(r), true,
       Rule::kZero},
      {"ExtendRound", [](Mask* m, TProgressCallback cb) { return ExtendRound(m, r, cb); }, Disc(r),
       true, Rule::kZero},
      {"_ShrinkRound", [](Mask* m, TProgressCallback cb) { return _ShrinkRound(m, r, 1, cb); },
       Disc(r), false, Rule::kZero},
  };
  Mask src;
  MaskGrowRandomMask(src, 300, 45, 29);
  const Plain before = MaskGrowToPlain(src);
  for (const bool multi : {false, true}) {
    ThreadLimit limit(4);
    NSetMultiThread(multi);
    for (const Case& c : cases) {
      const Plain want = Oracle(before, c.shape, c.maximum, c.rule, kFull<Mask>);
      bool completed = false;
      for (int at = 1; !completed && at < 200; ++at) {
        Mask m(&src);
        gCalls = 0;
        gCancelAt = at;
        CCallbackInfo::gLastCallbacked = 0;
        const bool ok = c.fn(&m, &CancelAt);
        completed = ok;
        if (ok) {
          EXPECT_EQ(MaskGrowToPlain(m), want) << c.name << " at " << at;
        } else {
          ASSERT_EQ(MaskGrowToPlain(m), before) << c.name << " cancelled at " << at;
        }
      }
      EXPECT_TRUE(completed) << c.name;
    }
  }
}

// The round shapes report after rows 0, 10, 20, ... of their sampling.
TEST(MaskGrow, RoundShapesReportEveryTenRows) {
  CMaskTile8 src;
  MaskGrowRandomMask(src, 150, 45, 31);
  CMaskTile8 m(&src);
  gCalls = 0;
  gCancelAt = 1 << 30;
  gPercents.clear();
  CCallbackInfo::gLastCallbacked = 0;
  ASSERT_TRUE(ExtendRound(&m, 3, &CancelAt));
  ASSERT_GE(gPercents.size(), 5u);
  const std::vector<double> tail(gPercents.end() - 5, gPercents.end());
  EXPECT_EQ(tail, (std::vector<double>{0.0, 100.0 * 10 / 45, 100.0 * 20 / 45, 100.0 * 30 / 45,
                                       100.0 * 40 / 45}));
}

// The same results at thread limits 1, 2 and 16 (and serial), for every pass family and depth.
TYPED_TEST(MaskGrowThreads, PassesBitIdentical) {
  using Mask = TypeParam;
  using Fn = bool (*)(const Mask*, Mask*, int, TProgressCallback);
  const Fn passes[] = {&ShrinkX2<Mask>, &ShrinkY2<Mask>, &ShrinkX<Mask>,
                       &ShrinkY<Mask>,  &ExtendX<Mask>,  &ExtendY<Mask>};
  Mask src;
  MaskGrowRandomMask(src, 400, 300, 37);
  for (const Fn fn : passes) {
    for (int r : {3, 140}) {
      Plain serial;
      {
        ThreadLimit limit(1);
        NSetMultiThread(false);
        Mask dst;
        ASSERT_TRUE(fn(&src, &dst, r, nullptr));
        serial = MaskGrowToPlain(dst);
      }
      for (int t : {1, 2, 16}) {
        ThreadLimit limit(t);
        Mask dst;
        ASSERT_TRUE(fn(&src, &dst, r, nullptr));
        EXPECT_EQ(MaskGrowToPlain(dst), serial) << "threads " << t << " r=" << r;
      }
    }
  }
}

// The square and round shapes, which run the passes, likewise.
TYPED_TEST(MaskGrowThreads, ShapesBitIdentical) {
  using Mask = TypeParam;
  Mask src;
  MaskGrowRandomMask(src, 400, 300, 41);
  Plain serial;
  auto run = [&](Mask* m) {
    return Shrink(m, 6, nullptr) && ExtendRound(m, 9, nullptr) && _ShrinkRound(m, 3, 1, nullptr);
  };
  {
    ThreadLimit limit(1);
    NSetMultiThread(false);
    Mask m(&src);
    ASSERT_TRUE(run(&m));
    serial = MaskGrowToPlain(m);
  }
  for (int t : {1, 2, 16}) {
    ThreadLimit limit(t);
    Mask m(&src);
    ASSERT_TRUE(run(&m));
    EXPECT_EQ(MaskGrowToPlain(m), serial) << t;
  }
}

// The square shapes in place equal their horizontal pass followed by their vertical pass, cell
// for cell (tile or flat, colour) and pixel for pixel: up to a radius the vertical jobs
// work out the horizontal rows themselves. Five tile rows put whole tiles above and below a
// job's own; radii on both kernel forms and on both sides of that limit.
TYPED_TEST(MaskGrowThreads, SquaresEqualTheirTwoPasses) {
  using Mask = TypeParam;
  using Pass = bool (*)(const Mask*, Mask*, int, TProgressCallback);
  using Shape = bool (*)(Mask*, int, TProgressCallback);
  struct Case {
    const char* name;
    Shape shape;
    Pass x, y;
  };
  const Case cases[] = {
      {"Shrink2", &Shrink2<Mask>, &ShrinkX2<Mask>, &ShrinkY2<Mask>},
      {"Shrink", &Shrink<Mask>, &ShrinkX<Mask>, &ShrinkY<Mask>},
      {"Extend", &Extend<Mask>, &ExtendX<Mask>, &ExtendY<Mask>},
  };
  Mask src;
  MaskGrowRandomMask(src, 300, 600, 43);
  for (const Case& c : cases) {
    for (int r : {1, 2, 5, 15, 31, 32, 33}) {
      for (int t : {1, 2, 16}) {
        ThreadLimit limit(t);
        Mask a, b, m(&src);
        ASSERT_TRUE(c.x(&src, &a, r, nullptr));
        ASSERT_TRUE(c.y(&a, &b, r, nullptr));
        ASSERT_TRUE(c.shape(&m, r, nullptr));
        const std::string where = std::string(c.name) + " r=" + std::to_string(r) +
                                  " threads " + std::to_string(t);
        EXPECT_EQ(MaskGrowToPlain(m), MaskGrowToPlain(b))
            << where << " " << FirstDiff(MaskGrowToPlain(m), MaskGrowToPlain(b));
        for (int i = 0; i < m.Columns() * m.Rows(); ++i) {
          ASSERT_EQ(m.TileAt(i) != nullptr, b.TileAt(i) != nullptr) << where << " cell " << i;
          ASSERT_EQ(m.ColorAt(i).v, b.ColorAt(i).v) << where << " cell " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelm
