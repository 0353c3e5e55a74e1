// The lanes form of the 64-bit Mix row against the plain loop, which in turn is held to the
// formulas through CBlt8::Mix in blt_src8_test.cpp.
#include "kelm/pixel/blt_src8_mix64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "tests/support/memcheck.h"

namespace kelm {
namespace {

using blt8_detail::TMix64RowFn;

// Values where the cases of the formula part: none, the least, byte and half steps, the most.
const uint16_t kMix64Edges[] = {0, 1, 2, 255, 256, 257, 32767, 32768, 65278, 65534, 65535};

struct Mix64Row {
  std::vector<uint8_t> s;
  std::vector<uint32_t> v;
  std::vector<TBpp64> d;
};

// Runs both forms on the same row (v null: the coverages from s and op) and reports the first
// pixel that differs, the pixel after the row included (a lane past n must not be stored).
void ExpectMix64FormsAgree(TMix64RowFn lanes, const Mix64Row& row, bool withV, TBpp64 C, uint32_t op,
                           bool keepAlpha, const char* what) {
  const int n = int(row.s.size());
  // Copied by memcpy: tests build at -O0, where a copy pixel by pixel costs most of the time.
  std::vector<TBpp64> want(size_t(n) + 1), got(size_t(n) + 1);
  std::memcpy(static_cast<void*>(want.data()), row.d.data(), sizeof(TBpp64) * size_t(n));
  std::memcpy(static_cast<void*>(got.data()), row.d.data(), sizeof(TBpp64) * size_t(n));
  want[size_t(n)] = got[size_t(n)] = TBpp64{1, 2, 3, 4};
  const uint32_t* v = withV ? row.v.data() : nullptr;
  blt8_detail::Mix64RowFor(0)(want.data(), row.s.data(), v, n, C, op, keepAlpha);
  lanes(got.data(), row.s.data(), v, n, C, op, keepAlpha);
  if (std::memcmp(got.data(), want.data(), sizeof(TBpp64) * (size_t(n) + 1)) == 0) return;
  for (int i = 0; i <= n; ++i) {
    if (got[size_t(i)] != want[size_t(i)]) {
      const TBpp64 D = row.d.size() > size_t(i) ? row.d[size_t(i)] : TBpp64{};
      ADD_FAILURE() << what << " at " << i << " of " << n << " s=" << (i < n ? int(row.s[size_t(i)]) : -1)
                    << " v=" << (withV && i < n ? int(row.v[size_t(i)]) : -1) << " op=" << op
                    << " keep=" << keepAlpha << std::hex << " D=" << D.Value() << " C=" << C.Value()
                    << " got " << got[size_t(i)].Value() << " want " << want[size_t(i)].Value();
      return;
    }
  }
}

// Every coverage against every edge alpha of the pixel and of the colour, every alpha of the
// pixel against the edge coverages and colour alphas, and every alpha of the colour against
// every edge pair of coverage and pixel alpha; random colour channels, with pixels equal to the
// colour, channels equal to its channels, and coverages of 0 under a live source byte (N = 0 for
// a pixel of some alpha, the colour at alpha 0 for a transparent one).
TEST(Src8Mix64Lanes, EveryCoverageAndAlphaMatchesThePlainLoop) {
  const TMix64RowFn lanes = blt8_detail::Mix64RowFor(1);
  if (lanes == nullptr) GTEST_SKIP() << "no AVX2";
  constexpr int kLen = 65536;
  const size_t step = size_t(testing_memcheck::MemcheckStep(int(std::size(kMix64Edges)), 3));
  std::mt19937 rng(8128);
  Mix64Row row, base;
  for (int sweep = 0; sweep < 2; ++sweep) {  // what runs over every value: v, D.A
    for (size_t e1 = 0; e1 < std::size(kMix64Edges); e1 += step) {
      const uint16_t x = kMix64Edges[e1];
      base.s.resize(kLen);
      base.v.resize(kLen);
      base.d.resize(kLen);
      for (int i = 0; i < kLen; ++i) {
        const uint32_t r = rng(), q = rng();
        base.v[size_t(i)] = sweep == 0 ? uint32_t(i) : x;
        base.s[size_t(i)] = r % 9 == 0 ? 0 : uint8_t(1 + (r >> 8) % 255);
        base.d[size_t(i)] = TBpp64{uint16_t(q), uint16_t(r >> 16), uint16_t(q >> 16), sweep == 0 ? x : uint16_t(i)};
      }
      for (size_t e2 = 0; e2 < std::size(kMix64Edges); e2 += step) {
        const TBpp64 C{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), kMix64Edges[e2]};
        row.s = base.s;
        row.v = base.v;
        row.d.resize(kLen);
        std::memcpy(static_cast<void*>(row.d.data()), base.d.data(), sizeof(TBpp64) * kLen);
        for (int i = int(rng() % 13); i < kLen; i += 13) {
          TBpp64& D = row.d[size_t(i)];
          const uint32_t r = rng() % 4;
          if (r == 0) D.b = C.b;
          if (r == 1) D.g = C.g;
          if (r == 2) D.r = C.r;
          if (r == 3) D = TBpp64{C.b, C.g, C.r, i % 2 == 0 ? C.a : D.a};
        }
        for (const bool keep : {false, true}) {
          ExpectMix64FormsAgree(lanes, row, true, C, 65535, keep, sweep == 0 ? "every coverage" : "every pixel alpha");
        }
      }
    }
  }
  // Every colour alpha: a row of every edge coverage at every edge pixel alpha each, of random
  // channels, one of the colour's channels in some.
  row = Mix64Row{};
  for (const uint16_t v : kMix64Edges) {
    for (const uint16_t dA : kMix64Edges) {
      row.v.push_back(v);
      row.s.push_back(uint8_t(1 + rng() % 255));
      row.d.push_back(TBpp64{0, 0, 0, dA});
    }
  }
  const int caStep = testing_memcheck::MemcheckStep(kLen, 2048);
  for (int ca = 0; ca < kLen; ca += caStep) {
    const TBpp64 C{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), uint16_t(ca)};
    for (size_t j = 0; j < row.d.size(); ++j) {
      TBpp64& D = row.d[j];
      const uint32_t r = rng();
      D.b = j % 13 == 1 ? C.b : uint16_t(r);
      D.g = j % 13 == 2 ? C.g : uint16_t(r >> 16);
      D.r = j % 13 == 3 ? C.r : uint16_t(r >> 5);
    }
    for (const bool keep : {false, true}) {
      ExpectMix64FormsAgree(lanes, row, true, C, 65535, keep, "every colour alpha");
    }
    if (HasFailure()) return;
  }
}

// The coverage made in the lanes from the bytes at each opacity (v null), over rows of every
// length up to 40, so that every short last step is taken; pixels of every kind, some equal to
// the colour, some transparent.
TEST(Src8Mix64Lanes, CoverageFromTheBytesAndShortRowsMatchThePlainLoop) {
  const TMix64RowFn lanes = blt8_detail::Mix64RowFor(1);
  if (lanes == nullptr) GTEST_SKIP() << "no AVX2";
  const uint32_t kOps[] = {0, 1, 257, 20000, 32768, 65534, 65535};
  const TBpp64 kColours[] = {TBpp64{1000, 60000, 30000, 65535}, TBpp64{4242, 17, 65535, 32768},
                             TBpp64{0, 0, 0, 0}, TBpp64{65535, 65535, 65535, 1}};
  std::mt19937 rng(6174);
  for (const TBpp64& C : kColours) {
    for (const uint32_t op : kOps) {
      // Every byte at every pixel alpha of the edges, in one row.
      Mix64Row row;
      for (const uint16_t dA : kMix64Edges) {
        for (int s = 0; s < 256; ++s) {
          row.s.push_back(uint8_t(s));
          TBpp64 D{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), dA};
          if (s % 17 == 5) D = C;
          if (s % 17 == 6) D.g = C.g;
          row.d.push_back(D);
        }
      }
      for (const bool keep : {false, true}) {
        ExpectMix64FormsAgree(lanes, row, false, C, op, keep, "bytes");
      }
      for (int n = 1; n <= 40; ++n) {
        Mix64Row piece;
        for (int i = 0; i < n; ++i) {
          const uint32_t r = rng();
          piece.s.push_back(r % 5 == 0 ? 0 : uint8_t(rng()));
          piece.v.push_back(rng() & 65535);
          const uint16_t dA = r % 7 == 0 ? 0 : r % 7 == 1 ? 65535 : uint16_t(rng());
          piece.d.push_back(r % 11 == 0 ? C : TBpp64{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), dA});
        }
        for (const bool withV : {false, true}) {
          ExpectMix64FormsAgree(lanes, piece, withV, C, op, op % 2 == 0, "short row");
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelm
