// The falloff weights of soft-dab runs: every form the processor has against weights computed
// here with one 64-bit division per pixel, over the runs the two dab kernels make (radii from 2.5
// to 1500, centres at every eighth of a pixel, every row, runs cut into tile-row blocks) and over
// random quadratics, for each way an entry becomes a weight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "kelm/fill/fill_air_weights.h"

namespace kelm {
namespace {

// The half-widths of pixel row y's N sample rows inside a dab of radius rN sub-samples whose
// centre's row is fy8 eighths, as the shapes hold them (-1: none).
std::vector<int32_t> SampleRowHalfWidths(int N, int64_t y, int64_t fy8, int64_t rN) {
  std::vector<int32_t> k(static_cast<size_t>(N));
  for (int i = 0; i < N; ++i) {
    const int64_t sy = int64_t{N} * y - (fy8 * N) / 8 + i, left = rN * rN - sy * sy;
    int64_t v = -1;
    while ((v + 1) * (v + 1) < left) ++v;
    k[size_t(i)] = int32_t(v);
  }
  return k;
}

// R8 and R16 as the dab family rounds, written out.
uint32_t Expected(uint64_t w, uint32_t base, TAirWeight kind) {
  switch (kind) {
    case TAirWeight::kEntry:
      return uint32_t(w);
    case TAirWeight::kScale8: {
      const uint32_t t = uint32_t(uint64_t{base} * w);
      return (t + 1 + ((t + 1) >> 8)) >> 8;
    }
    case TAirWeight::kScale16: {
      const uint64_t t = uint64_t{base} * w;
      return uint32_t((t + 1 + ((t + 1) >> 16)) >> 16);
    }
  }
  return 0;
}

struct WeightRun {
  CAirIndex idx;
  int m;
};

// The runs of fully covered pixels the two kernels hand over for a dab of radius r centred at
// (cx, cy) eighths of a pixel past the origin, in blocks of at most 128 pixels.
void KernelRuns(double r, int cx8, int cy8, std::vector<WeightRun>* out) {
  auto blocks = [&](CAirIndex idx, int64_t n) {
    while (n > 0) {
      const int m = int(n < 128 ? n : 128);
      out->push_back({idx, m});
      idx = idx.Advanced(m);
      n -= m;
    }
  };
  if (r < 50) {
    // Small kernel: squared distances of pixel centres in eighths, times r4, over rr8; every
    // pixel whose centre is inside (the kernel's runs are the pixels with all corners inside).
    const int64_t r8 = int64_t(8.0 * r), rr8 = r8 * r8, r4 = int64_t(4.0 * r);
    const int64_t fx8 = cx8, fy8 = cy8;
    for (int64_t y = fy8 / 8 - int64_t(r) - 2; y <= fy8 / 8 + int64_t(r) + 2; ++y) {
      const int64_t e8 = fy8 - (8 * y + 4);
      int64_t first = INT64_MAX, last = INT64_MIN;
      for (int64_t x = fx8 / 8 - int64_t(r) - 2; x <= fx8 / 8 + int64_t(r) + 2; ++x) {
        const int64_t d8 = fx8 - (8 * x + 4);
        if (d8 * d8 + e8 * e8 < rr8) first = std::min(first, x), last = std::max(last, x);
      }
      if (first > last) continue;
      const int64_t d0 = fx8 - (8 * first + 4);
      blocks({rr8, (d0 * d0 + e8 * e8) * r4, r4 * (64 - 16 * d0), 128 * r4}, last - first + 1);
    }
  } else {
    // Large kernel: integer squared distances, times 4, over R.
    const int64_t R = int64_t(r), RR = R * R;
    const int64_t cx = cx8 / 8;
    for (int64_t dy = -R; dy <= R; dy += 7) {
      const int64_t k = int64_t(std::sqrt(double(RR - dy * dy)));
      const int64_t xa = cx - k, xb = cx + k;
      const int64_t d0 = xa - cx;
      blocks({R, 4 * (d0 * d0 + dy * dy), 4 * (2 * d0 + 1), 8}, xb - xa + 1);
    }
  }
}

// A table long enough for every index of the runs, with entries that use all 64 bits, so that a
// form which drops bits of an entry or misses an index by one shows.
std::vector<uint64_t> Table(const std::vector<WeightRun>& runs, std::mt19937_64& rng) {
  int64_t top = 0;
  for (const WeightRun& run : runs) {
    const CAirIndex e = run.idx.Advanced(run.m - 1);
    top = std::max({top, run.idx.n / run.idx.d, e.n / e.d});
  }
  std::vector<uint64_t> t(size_t(top) + 1);
  for (uint64_t& v : t) v = rng();
  return t;
}

::testing::AssertionResult SameAsDivision(TAirWeightsFn fn, const std::vector<WeightRun>& runs,
                                          const std::vector<uint64_t>& table, uint32_t base,
                                          TAirWeight kind) {
  uint32_t got[128];
  for (const WeightRun& run : runs) {
    fn(got, run.m, table.data(), run.idx, base, kind, nullptr);
    for (int i = 0; i < run.m; ++i) {
      const CAirIndex a = run.idx.Advanced(i);
      const uint32_t want = Expected(table[size_t(a.n / a.d)], base, kind);
      if (got[i] != want) {
        return ::testing::AssertionFailure()
               << "d " << a.d << " n " << a.n << " pixel " << i << " of " << run.m << ": "
               << got[i] << " != " << want;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

constexpr TAirWeight kKinds[] = {TAirWeight::kEntry, TAirWeight::kScale8, TAirWeight::kScale16};

TEST(AirWeights, EveryFormMatchesDivisionOverTheKernelsRuns) {
  std::mt19937_64 rng(11);
  const double radii[] = {2.5, 3.0, 4.0, 7.3, 8.0, 31.7, 32.0, 49.9, 50.0, 128.0, 511.0, 512.0,
                          1500.0};
  int forms = 0;
  for (int level = 0; level < 3; ++level) {
    const TAirWeightsFn fn = AirWeightsFor(level);
    if (fn == nullptr) continue;
    ++forms;
    for (double r : radii) {
      for (int off = 0; off < 8; ++off) {
        SCOPED_TRACE(::testing::Message() << "level " << level << " r " << r << " eighth " << off);
        std::vector<WeightRun> runs;
        KernelRuns(r, 8 * 200 + off, 8 * 300 + (7 - off), &runs);
        ASSERT_FALSE(runs.empty());
        const std::vector<uint64_t> table = Table(runs, rng);
        for (TAirWeight kind : kKinds) {
          const uint32_t base = kind == TAirWeight::kScale8 ? 200 : 40000;
          ASSERT_TRUE(SameAsDivision(fn, runs, table, base, kind)) << "kind " << int(kind);
        }
      }
    }
  }
  EXPECT_GE(forms, 1);
}

// Quadratics no kernel makes: large divisors and values near the limit of exact doubles,
// falling then rising differences, runs of every length up to a tile row.
TEST(AirWeights, EveryFormMatchesDivisionOverRandomQuadratics) {
  std::mt19937_64 rng(12);
  std::vector<WeightRun> runs;
  for (int k = 0; k < 3000; ++k) {
    const int m = 1 + int(rng() % 128);
    const int64_t d = 1 + int64_t(rng() % (k % 3 == 0 ? 7 : k % 3 == 1 ? 100000 : (1ll << 40)));
    // Every index below 2^20: values up to d 2^20 (capped at 2^50, beyond the vector forms'
    // range of 2^48), the lowest point somewhere in or near the run.
    const int64_t cap = std::min<int64_t>(d << 20, int64_t{1} << (10 + k % 41));
    const int64_t low = int64_t(rng() % uint64_t(cap / 2 + 1));
    const int64_t spread = (m + 12) * (m + 12);
    const int64_t s = int64_t(rng() % uint64_t(std::min<int64_t>(1000000, cap / spread) + 1));
    const int64_t at = int64_t(rng() % uint64_t(m + 8)) - 4;
    // n(i) = low + s (i - at)(i - at - 1) / 2 >= low has second difference s.
    auto n = [&](int64_t i) { return low + s * ((i - at) * (i - at - 1) / 2); };
    runs.push_back({{d, n(0), n(1) - n(0), s}, m});
  }
  // Every pixel at an exact multiple of d, or one below: where 1/d is rounded down (d = 49) the
  // product with it falls just short of the quotient, and only the correction step saves it.
  for (int64_t d = 1; d <= 3000; ++d) {
    const int64_t k0 = int64_t(rng() % 20000);
    runs.push_back({{d, k0 * d, d, 0}, 128});
    runs.push_back({{d, k0 * d + d - 1, d, 0}, 128});
    runs.push_back({{d, k0 * d, 5 * d, 2 * d}, 64});
  }
  // Entries only where an index lands, the rest of a large table never read.
  std::vector<uint64_t> table;
  for (const WeightRun& run : runs) {
    for (int i = 0; i < run.m; ++i) {
      const CAirIndex a = run.idx.Advanced(i);
      ASSERT_GE(a.n, 0);
      ASSERT_LT(a.n / a.d, 1 << 22) << "an index past the table";
    }
  }
  table.resize(size_t(1) << 22);
  for (uint64_t& v : table) v = rng();
  // Some entries w with 65535 w = 2^32 - 1 (mod 2^32), where the 8-bit rounding's t + 1 wraps.
  uint32_t inverse = 65535;  // Newton's iteration for 65535^-1 mod 2^32
  for (int k = 0; k < 5; ++k) inverse *= 2 - 65535u * inverse;
  ASSERT_EQ(65535u * inverse, 1u);
  for (size_t i = 0; i < table.size(); i += 7) table[i] = (rng() << 32) | (0xFFFFFFFFu * inverse);
  for (int level = 0; level < 3; ++level) {
    const TAirWeightsFn fn = AirWeightsFor(level);
    if (fn == nullptr) continue;
    for (TAirWeight kind : kKinds) {
      EXPECT_TRUE(SameAsDivision(fn, runs, table, 65535, kind))
          << "level " << level << " kind " << int(kind);
    }
  }
}

// Many runs in one call, as the small kernel hands over a tile's rows: every form gives what the
// scalar form gives run by run, over the kernels' runs cut at random lengths (into one buffer,
// side by side, as the kernel's rows lie) and over quadratics beyond the vector forms' range.
TEST(AirWeights, RunListsMatchRunByRun) {
  std::mt19937_64 rng(13);
  std::vector<WeightRun> runs;
  for (double r : {2.5, 8.0, 8.4, 31.7, 49.9}) KernelRuns(r, 8 * 100 + 3, 8 * 90 + 5, &runs);
  runs.push_back({{int64_t{1} << 40, (int64_t{1} << 50) + 3, 5, 1}, 9});  // past exact doubles
  runs.push_back({{3, 0, 0, 0}, 0});                          // empty
  const std::vector<uint64_t> table = Table(runs, rng);
  const TAirWeightsFn scalar = AirWeightsFor(0);
  ASSERT_NE(scalar, nullptr);
  for (int level = 0; level < 3; ++level) {
    const TAirWeightsRunsFn fn = AirWeightsRunsFor(level);
    if (fn == nullptr) continue;
    for (TAirWeight kind : kKinds) {
      const uint32_t base = kind == TAirWeight::kScale8 ? 200 : 40000;
      // Lists of 1 to 64 runs, each run cut to a random length of at least 0.
      for (size_t first = 0; first < runs.size();) {
        const size_t count = std::min<size_t>(runs.size() - first, 1 + rng() % 64);
        std::vector<CAirRun> list;
        size_t total = 0;
        for (size_t i = first; i < first + count; ++i) total += size_t(runs[i].m);
        std::vector<uint32_t> got(total + 1, 0xDEADBEEF), want(total + 1, 0xDEADBEEF);
        size_t at = 0;
        for (size_t i = first; i < first + count; ++i) {
          const int m = runs[i].m == 0 ? 0 : 1 + int(rng() % uint64_t(runs[i].m));
          list.push_back({got.data() + at, m, runs[i].idx});
          scalar(want.data() + at, m, table.data(), runs[i].idx, base, kind, nullptr);
          at += size_t(m);
        }
        fn(list.data(), int(list.size()), table.data(), base, kind, nullptr);
        ASSERT_EQ(got, want) << "level " << level << " kind " << int(kind) << " runs from " << first;
        first += count;
      }
    }
  }
}

// The words made once per dab stand for the table where they hold every index a run reads, and
// are passed over where they do not (another table, opacity or kind; an index at or past their
// count): every form, run by run and as lists, gives what division gives. The top index of each
// radius's runs is held (count = top + 1) or just not (count = top), so a bound off by one shows.
TEST(AirWeights, WordsGiveTheTablesWeightsAndStepAsideWhereTheyDoNotHold) {
  std::mt19937_64 rng(14);
  const TAirWeightsFn scalar = AirWeightsFor(0);
  ASSERT_NE(scalar, nullptr);
  for (double r : {2.5, 4.0, 8.0, 8.4, 15.9, 16.0, 31.7, 32.0, 49.9, 50.0, 59.0}) {
    for (int off : {0, 3, 7}) {
      std::vector<WeightRun> runs;
      KernelRuns(r, 8 * 200 + off, 8 * 300 + (7 - off), &runs);
      std::vector<uint64_t> table = Table(runs, rng);
      const int top = int(table.size()) - 1;
      ASSERT_LE(top, CAirWords::kMax - 1) << r;
      for (TAirWeight kind : kKinds) {
        // Entries whose weights fit words; kEntry keeps high bits the weight does not read.
        for (uint64_t& v : table) {
          v = rng() & 0xFFFF;
          if (kind == TAirWeight::kEntry) v |= rng() << 32;
        }
        const uint32_t base = kind == TAirWeight::kScale8 ? 200 : 40000;
        for (int count : {top + 1, top}) {
          if (count < 1) continue;
          CAirWords words;
          ASSERT_TRUE(words.Make(table.data(), count, base, kind));
          // The words of another opacity, kind or table must not be used for this one.
          CAirWords other;
          ASSERT_TRUE(other.Make(table.data(), count, base + 1, kind));
          for (const CAirWords* w : {&words, &other}) {
            for (int level = 0; level < 3; ++level) {
              const TAirWeightsFn fn = AirWeightsFor(level);
              const TAirWeightsRunsFn list = AirWeightsRunsFor(level);
              if (fn == nullptr || list == nullptr) continue;
              SCOPED_TRACE(::testing::Message() << "r " << r << " eighth " << off << " kind "
                                                << int(kind) << " count " << count << " level "
                                                << level << (w == &other ? " other" : ""));
              std::vector<CAirRun> lists;
              std::vector<uint32_t> got(128 * runs.size()), want(128 * runs.size());
              std::vector<uint32_t> each(128 * runs.size());
              for (size_t i = 0; i < runs.size(); ++i) {
                uint32_t* at = got.data() + 128 * i;
                lists.push_back({at, runs[i].m, runs[i].idx});
                scalar(want.data() + 128 * i, runs[i].m, table.data(), runs[i].idx, base, kind,
                       nullptr);
                fn(each.data() + 128 * i, runs[i].m, table.data(), runs[i].idx, base, kind, w);
              }
              list(lists.data(), int(lists.size()), table.data(), base, kind, w);
              ASSERT_EQ(each, want);
              ASSERT_EQ(got, want);
            }
          }
          // Made for this table, the words must not stand for another with other entries.
          std::vector<uint64_t> second(table.size());
          for (uint64_t& v : second) v = rng() & 0xFFFF;
          std::vector<uint32_t> got(128), want(128);
          for (const WeightRun& run : runs) {
            AirWeights(got.data(), run.m, second.data(), run.idx, base, kind, &words);
            scalar(want.data(), run.m, second.data(), run.idx, base, kind, nullptr);
            ASSERT_EQ(got, want) << "r " << r << " kind " << int(kind);
          }
        }
      }
    }
  }
}

// Words are made only where every weight fits 16 bits and the table is short enough.
TEST(AirWords, MadeOnlyForShortTablesOfSixteenBitWeights) {
  std::vector<uint64_t> table(300, 65535);
  struct Case {
    int64_t count;
    uint32_t base;
    TAirWeight kind;
    uint64_t last;  // the entry at count - 1
    bool made;
  };
  const Case cases[] = {
      {1, 0, TAirWeight::kEntry, 65535, true},
      {256, 0, TAirWeight::kEntry, 65535, true},
      {257, 0, TAirWeight::kEntry, 65535, false},  // longer than the words hold
      {0, 0, TAirWeight::kEntry, 65535, false},
      {100, 0, TAirWeight::kEntry, 65536, false},  // a weight of 17 bits
      {100, 0, TAirWeight::kEntry, (uint64_t{7} << 32) | 9, true},  // the weight is the low half
      {100, 65535, TAirWeight::kScale16, 65535, true},
      {100, 65535, TAirWeight::kScale16, 65536, false},
      {100, 255, TAirWeight::kScale8, 65535, true},
      {100, 255, TAirWeight::kScale8, 65800, false},
  };
  for (const Case& c : cases) {
    std::vector<uint64_t> t = table;
    if (c.count >= 1) t[size_t(c.count - 1)] = c.last;
    CAirWords words;
    EXPECT_EQ(words.Make(t.data(), c.count, c.base, c.kind), c.made)
        << "count " << c.count << " kind " << int(c.kind) << " last " << c.last;
    EXPECT_EQ(words.count > 0, c.made);
    EXPECT_EQ(words.For(t.data(), c.base, c.kind), c.made);
  }
}

// A small dab's row, rim and run in one pass: every form against values worked out here by
// brute force (each sub-sample of a rim pixel tested, each index a 64-bit division). Rows of
// real dab geometry (radius 3 to 50, centres at any eighth, any row), grids 1 to 5 a side, runs
// anywhere among the pixels whose centres are inside or none, rows reaching past the dab on
// both sides (rim pixels outside: not live), hard and soft, flat and random coverage values.
TEST(EdgeRow, EveryFormMatchesBruteForce) {
  std::mt19937_64 rng(21);
  auto pick = [&](int n) { return int(rng() % uint64_t(n)); };
  int soft = 0, outside = 0;
  for (int c = 0; c < 4000; ++c) {
    const double r = 3.0 + double(rng() % 47000) / 1000.0;
    const int N = 1 + pick(5);
    const int64_t r8 = int64_t(8 * r), r4 = int64_t(4 * r), rN = int64_t(N * r);
    const int64_t fx8 = pick(8 * 128), fy8 = pick(8 * 128), fxN = pick(N * 128);
    const int64_t y = fy8 / 8 + pick(int(2 * r) + 3) - int64_t(r) - 1;
    const std::vector<int32_t> k = SampleRowHalfWidths(N, y, fy8, rN);
    const int64_t oa = fx8 / 8 - int64_t(r) - 2 + pick(3);
    const int m = 1 + pick(int(2 * r) + 6);
    const int64_t e8 = fy8 - (8 * y + 4);
    auto dsq = [&](int64_t x) {
      const int64_t d8 = fx8 - (8 * x + 4);
      return d8 * d8 + e8 * e8;
    };
    // A run among the pixels whose centres are inside, or none.
    std::vector<int> insideAt;
    for (int j = 0; j < m; ++j) {
      if (dsq(oa + j) < r8 * r8) insideAt.push_back(j);
    }
    int j0 = m, j1 = m - 1;
    if (!insideAt.empty() && pick(5) != 0) {
      j0 = insideAt[size_t(pick(int(insideAt.size())))];
      j1 = j0;
      while (j1 + 1 < m && dsq(oa + j1 + 1) < r8 * r8 && pick(8) != 0) ++j1;
    }
    CEdgeRow16 e;
    e.N = N;
    e.run = pick(3) == 0 ? 65535 : uint32_t(rng() % 65536);
    std::fill(std::begin(e.cover), std::end(e.cover), 0u);
    for (int i = 0; i <= N * N; ++i) {
      e.cover[i] = pick(2) == 0 ? uint32_t(i * e.run / uint32_t(N * N)) : uint32_t(rng() % 65536);
    }
    std::vector<uint64_t> table(size_t((r + 5.0) * 4.0));
    for (uint64_t& w : table) w = pick(4) == 0 ? 65535 : rng() % 65536;
    CAirWords entries;
    if (pick(4) != 0) {
      ASSERT_TRUE(entries.Make(table.data(), int64_t(table.size()), 0, TAirWeight::kEntry));
      e.table = table.data();
      e.entries = &entries;
      e.limit = r4;
      ++soft;
    }
    const int64_t d0 = fx8 - (8 * oa + 4);
    const CAirIndex idx{r8 * r8, (d0 * d0 + e8 * e8) * r4, r4 * (64 - 16 * d0), 128 * r4};
    const int64_t bx0 = int64_t{N} * oa - fxN;

    std::vector<uint32_t> want(static_cast<size_t>(m));
    std::vector<uint8_t> wantLive(static_cast<size_t>(m));
    for (int j = 0; j < m; ++j) {
      uint32_t v = e.run;
      if (j < j0 || j > j1) {
        int hits = 0;
        for (int i = 0; i < N; ++i) {
          for (int b = 0; b < N; ++b) hits += std::abs(bx0 + int64_t{N} * j + b) <= k[size_t(i)];
        }
        v = e.cover[hits];
      }
      wantLive[size_t(j)] = 1;
      if (e.table != nullptr) {
        const int64_t q = (dsq(oa + j) * r4) / (r8 * r8);
        if ((j < j0 || j > j1) && dsq(oa + j) >= r8 * r8) {
          wantLive[size_t(j)] = 0;
          v = 0;
          ++outside;
        } else {
          v = Expected(table[size_t(q)], v, TAirWeight::kScale16);
        }
      }
      want[size_t(j)] = v;
    }
    for (int level = 0; level < 3; ++level) {
      const TEdgeRow16Fn fn = EdgeRow16For(level);
      if (fn == nullptr) continue;
      std::vector<uint32_t> got(size_t(m) + 16, 0xDEADBEEF);
      std::vector<uint8_t> live(size_t(m) + 16, 7);
      fn(e, k.data(), got.data(), live.data(), m, j0, j1, int32_t(bx0), idx);
      for (int j = 0; j < m; ++j) {
        ASSERT_EQ(got[size_t(j)], want[size_t(j)]) << "level " << level << " case " << c << " j " << j;
        ASSERT_EQ(live[size_t(j)], wantLive[size_t(j)]) << "level " << level << " case " << c;
      }
      for (int j = m; j < m + 16; ++j) {
        ASSERT_EQ(got[size_t(j)], 0xDEADBEEFu) << "written past the row, level " << level;
        ASSERT_EQ(live[size_t(j)], 7) << "written past the row, level " << level;
      }
    }
  }
  EXPECT_GT(soft, 2000);
  EXPECT_GT(outside, 1000);
}

}  // namespace
}  // namespace kelm

namespace kelm {
namespace {

// The rows of small dabs in one call: every form against the plain row form, row by row. Each
// call holds the rows of one dab (radius 3 to 50, grids 1 to 5, hard and soft, tables short
// enough for registers and longer), runs anywhere among the inside pixels or none, and now and
// then a row whose index has another divisor (another dab's geometry), so that a reciprocal kept
// from row to row shows. Past each row's room nothing may be written. The rows are laid with
// room between them, and also back to back (as the 64-bit walk gathers them): each row's room
// then holds the next rows, which must still come out whole, nothing written past the last
// row's room.
TEST(EdgeRows, EveryFormMatchesRowByRow) {
  std::mt19937_64 rng(22);
  auto pick = [&](int n) { return int(rng() % uint64_t(n)); };
  const TEdgeRow16Fn plain = EdgeRow16For(0);
  int calls = 0, otherDivisor = 0;
  // The last 200 dabs on the 3 x 3 grid, which has a form of its own beside the 5 x 5 one.
  for (int c = 0; c < 800; ++c) {
    const double r = c % 3 == 0 ? 3.0 + double(rng() % 5000) / 1000.0
                                : 3.0 + double(rng() % 47000) / 1000.0;
    const int N = c >= 600 ? 3 : c % 2 == 0 ? 5 : 1 + pick(5);
    const int64_t r8 = int64_t(8 * r), r4 = int64_t(4 * r), rN = int64_t(N * r);
    const int64_t fx8 = pick(8 * 128), fy8 = pick(8 * 128), fxN = pick(N * 128);
    CEdgeRow16 e;
    e.N = N;
    e.run = pick(3) == 0 ? 65535 : uint32_t(rng() % 65536);
    std::fill(std::begin(e.cover), std::end(e.cover), 0u);
    for (int i = 0; i <= N * N; ++i) e.cover[i] = uint32_t(rng() % 65536);
    std::vector<uint64_t> table(size_t((r + 5.0) * 4.0));
    for (uint64_t& w : table) w = pick(4) == 0 ? 65535 : rng() % 65536;
    CAirWords entries;
    if (pick(4) != 0) {
      ASSERT_TRUE(entries.Make(table.data(), int64_t(table.size()), 0, TAirWeight::kEntry));
      e.table = table.data();
      e.entries = &entries;
      e.limit = r4;
    }
    // The dab's rows, each with the half-widths of its sample rows.
    const int rows = int(2 * r) + 3;
    std::vector<std::vector<int32_t>> ks(static_cast<size_t>(rows));
    std::vector<CEdgeRowJob> jobs(static_cast<size_t>(rows));
    std::vector<size_t> at(static_cast<size_t>(rows)), packedAt(static_cast<size_t>(rows));
    size_t room = 0, packedEnd = 0;
    for (int q = 0; q < rows; ++q) {
      const int64_t y = fy8 / 8 - int64_t(r) - 1 + q;
      std::vector<int32_t>& k = ks[size_t(q)];
      k = SampleRowHalfWidths(N, y, fy8, rN);
      const int64_t oa = fx8 / 8 - int64_t(r) - 2 + pick(3);
      const int m = 1 + pick(int(2 * r) + 6);
      const int64_t e8 = fy8 - (8 * y + 4);
      // Another dab's divisor, with its own indices of these pixels.
      const int64_t s8 = pick(8) == 0 ? r8 + 1 + pick(3) : r8;
      otherDivisor += s8 != r8;
      std::vector<int> inside;
      for (int j = 0; j < m; ++j) {
        const int64_t d8 = fx8 - (8 * (oa + j) + 4);
        if (d8 * d8 + e8 * e8 < r8 * r8) inside.push_back(j);
      }
      CEdgeRowJob& job = jobs[size_t(q)];
      job.m = m;
      job.j0 = m;
      job.j1 = m - 1;
      if (!inside.empty() && pick(5) != 0) {
        const size_t a = size_t(pick(int(inside.size())));
        job.j0 = inside[a];
        job.j1 = inside[a + size_t(pick(int(inside.size() - a)))];
        // A run is consecutive inside pixels.
        job.j1 = std::min(job.j1, job.j0 + int(inside.size() - a) - 1);
        for (int j = job.j0; j <= job.j1; ++j) {
          if (std::find(inside.begin(), inside.end(), j) == inside.end()) {
            job.j1 = j - 1;
            break;
          }
        }
      }
      const int64_t d0 = fx8 - (8 * oa + 4);
      job.d = s8 * s8;
      job.n = (d0 * d0 + e8 * e8) * r4;
      job.delta = r4 * (64 - 16 * d0);
      job.s = 128 * r4;
      job.bx0 = int32_t(int64_t{N} * oa - fxN);
      job.k = k.data();
      at[size_t(q)] = room;
      room += size_t((m + 15) & ~15) + 16;  // the room, and a guard of 16 past it
      packedAt[size_t(q)] = packedEnd;
      packedEnd += size_t(m);
    }
    for (int layout = 0; layout < 2 * 3; ++layout) {
      const bool packed = layout >= 3;
      const int level = layout % 3;
      const TEdgeRows16Fn fn = EdgeRows16For(level);
      if (fn == nullptr) continue;
      std::vector<uint32_t> got(room, 0xDEADBEEF);
      std::vector<uint8_t> live(room, 7);
      for (int q = 0; q < rows; ++q) {
        const size_t from = packed ? packedAt[size_t(q)] : at[size_t(q)];
        jobs[size_t(q)].vs = got.data() + from;
        jobs[size_t(q)].live = live.data() + from;
      }
      fn(e, jobs.data(), rows);
      ++calls;
      for (int q = 0; q < rows; ++q) {
        const CEdgeRowJob& job = jobs[size_t(q)];
        std::vector<uint32_t> want(size_t(job.m) + 16);
        std::vector<uint8_t> wantLive(size_t(job.m) + 16);
        plain(e, job.k, want.data(), wantLive.data(), job.m, job.j0, job.j1, job.bx0, job.Index());
        for (int j = 0; j < job.m; ++j) {
          ASSERT_EQ(job.vs[j], want[size_t(j)]) << "level " << level << " case " << c << " row "
                                                << q << " j " << j << " r " << r << " N " << N
                                                << " packed " << packed;
          ASSERT_EQ(job.live[j], wantLive[size_t(j)])
              << "level " << level << " case " << c << " packed " << packed;
        }
        if (packed && q + 1 < rows) continue;  // its room holds the next rows
        const int end = (job.m + 15) & ~15;
        for (int j = end; j < end + 16; ++j) {
          ASSERT_EQ(job.vs[j], 0xDEADBEEFu) << "written past the room, level " << level;
          ASSERT_EQ(job.live[j], 7) << "written past the room, level " << level;
        }
      }
    }
  }
  EXPECT_GE(calls, 2400);  // the plain form and AVX2 at least, in both layouts
  EXPECT_GT(otherDivisor, 1000);
}

// A dab's values shared by its rows, for the tests below: grid N, a random run value and rim
// coverage, and a random table of 16-bit weights for radius r, read through its words.
void EdgeRowsShortTableDab(std::mt19937_64& rng, int N, double r, CEdgeRow16* e,
                           std::vector<uint64_t>* table, CAirWords* entries) {
  e->N = N;
  e->run = uint32_t(rng() % 65536);
  std::fill(std::begin(e->cover), std::end(e->cover), 0u);
  for (int i = 0; i <= N * N; ++i) e->cover[i] = uint32_t(rng() % 65536);
  table->assign(size_t((r + 5.0) * 4.0), 0);
  for (uint64_t& w : *table) w = rng() % 65536;
  ASSERT_TRUE(entries->Make(table->data(), int64_t(table->size()), 0, TAirWeight::kEntry));
  e->table = table->data();
  e->entries = entries;
  e->limit = int64_t(4 * r);
}

// Every vector form's rows of the jobs `run` (whose outputs lie in got and live) against the
// plain form's rows of `ref`: the same rows, their indices perhaps scaled.
void ExpectEdgeRowsAsPlain(const CEdgeRow16& e, std::vector<CEdgeRowJob>& run,
                           const std::vector<CEdgeRowJob>& ref, std::vector<uint32_t>& got,
                           std::vector<uint8_t>& live, const std::string& where) {
  const TEdgeRow16Fn plain = EdgeRow16For(0);
  const int rows = int(run.size());
  for (int level = 0; level < 3; ++level) {
    const TEdgeRows16Fn fn = EdgeRows16For(level);
    if (fn == nullptr) continue;
    std::fill(got.begin(), got.end(), 0xDEADBEEFu);
    std::fill(live.begin(), live.end(), uint8_t{7});
    fn(e, run.data(), rows);
    for (int q = 0; q < rows; ++q) {
      const CEdgeRowJob& job = ref[size_t(q)];
      std::vector<uint32_t> want(size_t(job.m) + 16);
      std::vector<uint8_t> wantLive(size_t(job.m) + 16);
      plain(e, job.k, want.data(), wantLive.data(), job.m, job.j0, job.j1, job.bx0, job.Index());
      for (int j = 0; j < job.m; ++j) {
        ASSERT_EQ(run[size_t(q)].vs[j], want[size_t(j)])
            << "level " << level << " " << where << " row " << q << " j " << j;
        ASSERT_EQ(run[size_t(q)].live[j], wantLive[size_t(j)])
            << "level " << level << " " << where << " row " << q << " j " << j;
      }
    }
  }
}

// The same rows with their index scaled by K (d, n, delta and s times K: every quotient, and so
// every opacity, the same): the vector forms find a row's indices in narrower lanes where its
// numerators and divisor allow, in doubles elsewhere, and the factors here put a dab's rows on
// both sides of each bound (numerators past 2^30, divisors past 2^30, past what doubles hold
// exactly). Every form, on every scaled row, against the plain form on the row as it is.
TEST(EdgeRows, ScaledIndicesGiveTheSameRows) {
  std::mt19937_64 rng(23);
  auto pick = [&](int n) { return int(rng() % uint64_t(n)); };
  const int64_t factors[] = {1,    3,    15,    16,          17,           255,
                             4096, 8191, 65537, int64_t{1} << 20, int64_t{1} << 27};
  int narrow = 0, wide = 0;
  for (int c = 0; c < 120; ++c) {
    const double r = 3.0 + double(rng() % 47000) / 1000.0;
    const int N = c % 2 == 0 ? 5 : 1 + pick(5);
    const int64_t r8 = int64_t(8 * r), r4 = int64_t(4 * r), rN = int64_t(N * r);
    const int64_t fx8 = pick(8 * 128), fy8 = pick(8 * 128), fxN = pick(N * 128);
    CEdgeRow16 e;
    std::vector<uint64_t> table;
    CAirWords entries;
    ASSERT_NO_FATAL_FAILURE(EdgeRowsShortTableDab(rng, N, r, &e, &table, &entries));
    const int rows = int(2 * r) + 3;
    std::vector<std::vector<int32_t>> ks(static_cast<size_t>(rows));
    std::vector<CEdgeRowJob> jobs(static_cast<size_t>(rows));
    for (int q = 0; q < rows; ++q) {
      const int64_t y = fy8 / 8 - int64_t(r) - 1 + q;
      std::vector<int32_t>& k = ks[size_t(q)];
      k = SampleRowHalfWidths(N, y, fy8, rN);
      const int64_t oa = fx8 / 8 - int64_t(r) - 2 + pick(3);
      const int m = 1 + pick(int(2 * r) + 6);
      const int64_t e8 = fy8 - (8 * y + 4);
      CEdgeRowJob& job = jobs[size_t(q)];
      job.m = m;
      job.j0 = m;
      job.j1 = m - 1;
      // The run: every pixel whose centre is inside (they are side by side), or none.
      for (int j = 0; j < m && pick(4) != 0; ++j) {
        const int64_t d8 = fx8 - (8 * (oa + j) + 4);
        if (d8 * d8 + e8 * e8 >= r8 * r8) continue;
        if (job.j0 == m) job.j0 = j;
        job.j1 = j;
      }
      if (job.j0 == m) job.j1 = m - 1;
      const int64_t d0 = fx8 - (8 * oa + 4);
      job.d = r8 * r8;
      job.n = (d0 * d0 + e8 * e8) * r4;
      job.delta = r4 * (64 - 16 * d0);
      job.s = 128 * r4;
      job.bx0 = int32_t(int64_t{N} * oa - fxN);
      job.k = k.data();
    }
    for (const int64_t f : factors) {
      std::vector<CEdgeRowJob> scaled = jobs;
      std::vector<uint32_t> got(size_t(rows) * 512);
      std::vector<uint8_t> live(size_t(rows) * 512);
      for (int q = 0; q < rows; ++q) {
        CEdgeRowJob& job = scaled[size_t(q)];
        job.d *= f;
        job.n *= f;
        job.delta *= f;
        job.s *= f;
        job.vs = got.data() + size_t(q) * 512;
        job.live = live.data() + size_t(q) * 512;
        const int64_t last = job.Index().Advanced(job.m - 1).n;
        (std::max(job.n, last) < (int64_t{1} << 30) && job.d < (int64_t{1} << 30) ? narrow
                                                                                 : wide) += 1;
      }
      ASSERT_NO_FATAL_FAILURE(ExpectEdgeRowsAsPlain(
          e, scaled, jobs, got, live,
          "factor " + std::to_string(f) + " case " + std::to_string(c) + " r " + std::to_string(r)));
    }
  }
  // Both sides of the bounds, often.
  EXPECT_GT(narrow, 3000);
  EXPECT_GT(wide, 3000);
}

// Rows of one call that share the divisor but not the second difference (a row's s times 1, 2
// or 5; every pixel a rim pixel, so that only indices below the limit are read): the vector
// forms set up what comes from the divisor and from s, and check the bounds that rows sharing
// them share, once for such rows, and must do it again where s alone changes. Every form
// against the plain one row by row, on every grid form.
TEST(EdgeRows, RowsOfOneDivisorWithOtherSecondDifferences) {
  std::mt19937_64 rng(24);
  auto pick = [&](int n) { return int(rng() % uint64_t(n)); };
  const int64_t scales[] = {1, 2, 5};
  int changed = 0;
  for (int c = 0; c < 300; ++c) {
    const double r = 3.0 + double(rng() % 20000) / 1000.0;
    const int N = c % 3 == 0 ? 5 : c % 3 == 1 ? 3 : 1 + pick(5);
    const int64_t r8 = int64_t(8 * r), r4 = int64_t(4 * r), rN = int64_t(N * r);
    const int64_t fx8 = pick(8 * 128), fy8 = pick(8 * 128), fxN = pick(N * 128);
    CEdgeRow16 e;
    std::vector<uint64_t> table;
    CAirWords entries;
    ASSERT_NO_FATAL_FAILURE(EdgeRowsShortTableDab(rng, N, r, &e, &table, &entries));
    const int rows = int(2 * r) + 3;
    std::vector<std::vector<int32_t>> ks(static_cast<size_t>(rows));
    std::vector<CEdgeRowJob> jobs(static_cast<size_t>(rows));
    std::vector<uint32_t> got(size_t(rows) * 512);
    std::vector<uint8_t> live(size_t(rows) * 512);
    for (int q = 0; q < rows; ++q) {
      const int64_t y = fy8 / 8 - int64_t(r) - 1 + q;
      ks[size_t(q)] = SampleRowHalfWidths(N, y, fy8, rN);
      const int64_t oa = fx8 / 8 - int64_t(r) - 2 + pick(3);
      const int m = 1 + pick(int(2 * r) + 6);
      const int64_t e8 = fy8 - (8 * y + 4), d0 = fx8 - (8 * oa + 4);
      CEdgeRowJob& job = jobs[size_t(q)];
      job.m = m;
      job.j0 = m;
      job.j1 = m - 1;
      job.d = r8 * r8;
      // A larger s only raises every numerator past the first two: they stay >= 0.
      job.n = (d0 * d0 + e8 * e8) * r4;
      job.delta = r4 * (64 - 16 * d0);
      job.s = 128 * r4 * scales[pick(3)];
      job.bx0 = int32_t(int64_t{N} * oa - fxN);
      job.k = ks[size_t(q)].data();
      job.vs = got.data() + size_t(q) * 512;
      job.live = live.data() + size_t(q) * 512;
      changed += q > 0 && job.s != jobs[size_t(q) - 1].s;
    }
    ASSERT_NO_FATAL_FAILURE(
        ExpectEdgeRowsAsPlain(e, jobs, jobs, got, live, "case " + std::to_string(c)));
  }
  EXPECT_GT(changed, 3000);
}

}  // namespace
}  // namespace kelm

#include "kelm/base/airbrush_table.h"

namespace kelm {
namespace {

// The small dabs' falloff as the kernels took it: the library's exponential.
uint32_t FalloffByLibrary(uint32_t v, double t, double power) {
  return uint32_t(int(v * CDistanceTable::Gauss(t, power)));
}

// The bounded exponential against the library one: at the distances of real pixels of dabs of
// radius 3 or less (every opacity class of the counted blocks, random centres), at other powers
// (the library then serves), and where it matters most: right at the distances where v g
// crosses an integer, found by bisection, and a few doubles either side, where any bound too
// tight or a fallback missed gives another integer.
TEST(SmallFalloff, GivesTheLibrarysIntegersAtPixelsAndWhereTheyStep) {
  std::mt19937_64 rng(31);
  const uint32_t opacities[] = {0, 1, 2, 255, 256, 1000, 32767, 32768, 65534, 65535};
  int checked = 0;
  for (int c = 0; c < 3000; ++c) {
    const double r = 0.25 + double(rng() % 2750) / 1000.0;
    const double cx = double(rng() % 100000) / 1000.0, cy = double(rng() % 100000) / 1000.0;
    const double power = c % 10 == 0 ? (c % 20 == 0 ? 2.0 : 0.5) : 1.0;
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y) {
      for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
        const double ex = x + 0.5 - cx, ey = y + 0.5 - cy;
        const double q = ex * ex + ey * ey;
        const double t = q == 0.0 ? 0.0 : std::sqrt(q) / r;
        if (t >= 1.0) continue;
        for (uint32_t v : opacities) {
          ASSERT_EQ(SmallFalloff(v, t, power), FalloffByLibrary(v, t, power))
              << "v " << v << " t " << t << " power " << power;
        }
        const uint32_t v = uint32_t(rng() % 65536);
        ASSERT_EQ(SmallFalloff(v, t, power), FalloffByLibrary(v, t, power)) << v << " " << t;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 20000);
  // The steps: v g falls with t, so for each integer n below v there is a last t with
  // v g >= n; the doubles around it are the hardest cases there are.
  int steps = 0;
  for (uint32_t v : {3u, 255u, 4097u, 65535u}) {
    for (int s = 0; s < 200; ++s) {
      const uint32_t n = 1 + uint32_t(rng() % (v - 1));
      double lo = 0.0, hi = 0.9999999;
      if (FalloffByLibrary(v, hi, 1.0) >= n || FalloffByLibrary(v, lo, 1.0) < n) continue;
      for (int i = 0; i < 200 && std::nextafter(lo, 1.0) < hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        (FalloffByLibrary(v, mid, 1.0) >= n ? lo : hi) = mid;
      }
      double t = lo;
      for (int i = 0; i < 8; ++i) t = std::nextafter(t, 0.0);
      for (int i = 0; i < 17; ++i, t = std::nextafter(t, 1.0)) {
        ASSERT_EQ(SmallFalloff(v, t, 1.0), FalloffByLibrary(v, t, 1.0)) << "v " << v << " t " << t;
      }
      ++steps;
    }
  }
  EXPECT_GT(steps, 700);
}

}  // namespace
}  // namespace kelm

namespace kelm {
namespace {

// The pixel steps SmallFalloffs must give: 0 at or past the radius, else SmallFalloff of the
// distance over the radius.
uint32_t FalloffAt(uint32_t v, double q, double r, double power) {
  const double t = q == 0.0 ? 0.0 : std::sqrt(q) / r;
  return t >= 1.0 ? 0 : uint32_t(int(v * CDistanceTable::Gauss(t, power)));
}

// Every form over the rows of whole tiny dabs, one call per dab as the batch makes it (so every
// tail length), against the library pixel by pixel: random centres and radii to 3, opacities of
// every class (0, 16 bits, above 16 bits, where the library must serve), other powers, and the
// distances right where v g steps to the next integer, where a bound or fallback missed shows.
TEST(SmallFalloffs, EveryFormGivesTheLibrarysIntegersOverWholeDabs) {
  struct Case {
    const char* name;
    double power;
    uint32_t vMax;  // opacities drawn below this, the ends always among them
  };
  const Case cases[] = {{"16 bits", 1.0, 65536},
                        {"8 bits", 1.0, 256},
                        {"above 16 bits", 1.0, 1u << 24},
                        {"power 2", 2.0, 65536},
                        {"power 0.5", 0.5, 65536}};
  for (int level = 0; level < 3; ++level) {
    const TSmallFalloffsFn fn = SmallFalloffsFor(level);
    if (fn == nullptr) continue;
    for (const Case& c : cases) {
      std::mt19937_64 rng(47);
      int checked = 0;
      for (int d = 0; d < 600; ++d) {
        const double r = 0.25 + double(rng() % 2750) / 1000.0;
        const double cx = double(rng() % 100000) / 1000.0, cy = double(rng() % 100000) / 1000.0;
        std::vector<uint32_t> v, want;
        std::vector<double> q;
        for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y) {
          for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
            const double ex = x + 0.5 - cx, ey = y + 0.5 - cy;
            q.push_back(ex * ex + ey * ey);
            const uint32_t pick = uint32_t(rng() % 8);
            v.push_back(pick == 0 ? 0 : pick == 1 ? c.vMax - 1 : uint32_t(rng() % c.vMax));
            want.push_back(FalloffAt(v.back(), q.back(), r, c.power));
          }
        }
        fn(v.data(), q.data(), int(v.size()), r, c.power);
        for (size_t i = 0; i < v.size(); ++i) {
          ASSERT_EQ(v[i], want[i]) << c.name << " level " << level << " pixel " << i << " of "
                                   << v.size() << " q " << q[i] << " r " << r;
        }
        checked += int(v.size());
      }
      EXPECT_GT(checked, 10000) << c.name;
    }
    // The steps of v g (see SmallFalloff's test), found by bisection in t, as squares of a
    // radius-1 dab, eight doubles either side, in runs of 17 so every lane of both chains of
    // the widest form meets them.
    std::mt19937_64 rng(53);
    int steps = 0;
    for (uint32_t vv : {3u, 255u, 4097u, 65535u}) {
      for (int s = 0; s < 100; ++s) {
        const uint32_t n = 1 + uint32_t(rng() % (vv - 1));
        double lo = 0.0, hi = 0.9999999;
        if (FalloffAt(vv, hi * hi, 1.0, 1.0) >= n || FalloffAt(vv, 0.0, 1.0, 1.0) < n) continue;
        for (int i = 0; i < 200 && std::nextafter(lo, 1.0) < hi; ++i) {
          const double mid = 0.5 * (lo + hi);
          (FalloffAt(vv, mid * mid, 1.0, 1.0) >= n ? lo : hi) = mid;
        }
        double qq = lo * lo;
        for (int i = 0; i < 8; ++i) qq = std::nextafter(qq, 0.0);
        std::vector<double> q(17);
        std::vector<uint32_t> v(17, vv);
        for (double& e : q) {
          e = qq;
          qq = std::nextafter(qq, 1.0);
        }
        fn(v.data(), q.data(), 17, 1.0, 1.0);
        for (int i = 0; i < 17; ++i) {
          ASSERT_EQ(v[size_t(i)], FalloffAt(vv, q[size_t(i)], 1.0, 1.0))
              << "level " << level << " v " << vv << " q " << q[size_t(i)];
        }
        ++steps;
      }
    }
    EXPECT_GT(steps, 300) << "level " << level;
  }
}

}  // namespace
}  // namespace kelm
