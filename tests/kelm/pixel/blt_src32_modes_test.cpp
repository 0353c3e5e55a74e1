// The vector block rows of the common blend modes (32-bit sources onto 32-bit rows): every
// instruction-set form this processor has, plain and DA, against the per-pixel functions as the
// kernel wrappers apply them, at every (source alpha, destination alpha) pair.
#include "kelm/pixel/blt_src32_modes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "kelm/pixel/pixel_blend.h"
#include "tests/support/memcheck.h"

namespace kelm {
namespace {

using namespace blt32::modes;
using PixelFn = void (*)(TBpp32*, const TBpp32*, unsigned char);

struct ModeCase {
  TMode mode;
  const char* name;
  PixelFn plain, da;
};
#define KELM_CASE(Name, Type) ModeCase{k##Name, #Name, PixelSet##Name, PixelSet##Name##DA},
const ModeCase kCases[] = {KELM_BLT32_BLOCK_MODES(KELM_CASE)};
#undef KELM_CASE

// The wrappers' rule: sA = 0 keeps d; for DA, dA = 0 takes s at alpha div255(sA·op), dA = 255
// the plain function, the rest the DA function.
TBpp32 Src32ModesReference(TBpp32 d, TBpp32 s, uint32_t op, const ModeCase& c, bool da) {
  if (s.a == 0) return d;
  if (da && d.a == 0) {
    d = s;
    d.a = uint8_t(Div255(uint32_t(s.a) * op));
    return d;
  }
  (da && d.a != 255 ? c.da : c.plain)(&d, &s, uint8_t(op));
  return d;
}

// The (source, destination) byte pairs the tables below walk: all 65536, or under valgrind an even
// sample in which each byte still takes every value.
std::vector<uint32_t> BytePairs() {
  const uint32_t step = uint32_t(testing_memcheck::MemcheckStep(65536, 4096));
  std::vector<uint32_t> ks;
  for (uint32_t k = 0; k < 65536; k += step) ks.push_back(k + (k >> 8) % step);
  return ks;
}

// Every form of the mode's block row, plain and DA, against the reference.
void ExpectFormsMatch(const ModeCase& c, const std::vector<TBpp32>& src,
                      const std::vector<TBpp32>& dst, uint32_t op) {
  const int n = int(src.size());
  std::vector<TBpp32> work, expect(n);
  for (bool da : {false, true}) {
    for (int k = 0; k < n; ++k) expect[k] = Src32ModesReference(dst[k], src[k], op, c, da);
    for (int level = 0; level < 3; ++level) {
      const TBlockRowFn row = BlockRowFor(c.mode, da, level);
      if (row == nullptr) continue;
      // Rows of 24, so that the 16-pixel form also runs its 8-pixel block.
      work = dst;
      for (int i = 0; i < n; i += 24) {
        const int len = std::min(24, n - i);
        ASSERT_EQ(row(work.data() + i, src.data() + i, len, op), len);
      }
      for (int k = 0; k < n; ++k) {
        ASSERT_EQ(work[k], expect[k])
            << c.name << (da ? "DA" : "") << " form " << level << " op " << op << " s " << std::hex
            << src[k].Value() << " d " << dst[k].Value();
      }
    }
  }
}

TEST(Blt32BlockModes, EveryFormEveryAlphaPairAgainstThePixelFunctions) {
  const std::vector<uint32_t> pairs = BytePairs();
  std::vector<TBpp32> src(pairs.size()), dst(pairs.size());
  std::mt19937 rng(19);
  for (uint32_t op : {0u, 1u, 77u, 128u, 254u, 255u}) {
    for (size_t i = 0; i < pairs.size(); ++i) {
      const uint32_t k = pairs[i];
      TBpp32 s = TBpp32::FromValue(rng()), d = TBpp32::FromValue(rng());
      s.a = uint8_t(k & 255);
      d.a = uint8_t(k >> 8);
      if (k % 5 == 0) d.r = s.r;  // equal channels
      src[i] = s;
      dst[i] = d;
    }
    for (const ModeCase& c : kCases) ExpectFormsMatch(c, src, dst, op);
  }
}

// The colour side: every (d, s) pair of channel values in each of the three channels (the
// quotients of dodge and burn, the square root of soft light, the clamps), first where the result is the mode's alone (both
// opaque, full opacity), then under random alphas. The HSL modes then meet every pairing of
// colours that take their own paths through the hue-chroma-luma steps: greys (black and white
// among them, hue -1), near-greys (the smallest chromas), pure and mixed hues in every sector,
// and clipping at 0 and at 1.
TEST(Blt32BlockModes, EveryFormEveryChannelPairAndEdgeColourAgainstThePixelFunctions) {
  const std::vector<uint32_t> pairs = BytePairs();
  std::vector<TBpp32> src(pairs.size()), dst(pairs.size());
  std::mt19937 rng(1919);
  for (bool opaque : {true, false}) {
    for (size_t i = 0; i < pairs.size(); ++i) {
      const uint8_t hi = uint8_t(pairs[i] >> 8), lo = uint8_t(pairs[i] & 255);
      dst[i] = TBpp32{uint8_t(hi ^ lo), lo, hi, uint8_t(opaque ? 255 : rng())};  // b, g, r, a
      src[i] = TBpp32{lo, hi, lo, uint8_t(opaque ? 255 : rng())};
    }
    for (const ModeCase& c : kCases) ExpectFormsMatch(c, src, dst, opaque ? 255 : 200);
  }

  std::vector<TBpp32> edge;
  for (int v : {0, 1, 2, 60, 127, 128, 200, 253, 254, 255}) {
    const uint8_t g = uint8_t(v), up = uint8_t(v == 255 ? 254 : v + 1);
    edge.push_back({g, g, g, 255});
    edge.push_back({g, g, up, 255});
    edge.push_back({g, up, g, 255});
    edge.push_back({up, g, g, 255});
    edge.push_back({up, up, g, 255});
  }
  // Per 60-degree sector the largest and smallest channel (0 red, 1 green, 2 blue); the middle
  // one runs from the smallest to the largest value, the sector's two borders included.
  constexpr int kTop[6] = {0, 1, 1, 2, 2, 0}, kLow[6] = {2, 2, 0, 0, 1, 1};
  for (int sector = 0; sector < 6; ++sector) {
    for (int v : {0, 40, 128, 255}) {
      uint8_t px[3] = {uint8_t(v), uint8_t(v), uint8_t(v)};
      px[kTop[sector]] = 255;
      px[kLow[sector]] = 0;
      edge.push_back({px[2], px[1], px[0], 255});
      const auto dim = [](uint8_t x) { return uint8_t(x / 2 + 64); };
      edge.push_back({dim(px[2]), dim(px[1]), dim(px[0]), 255});
    }
  }
  while (edge.size() < 256) edge.push_back(TBpp32::FromValue(rng() | 0xFF000000u));
  for (size_t i = 0; i < pairs.size(); ++i) {
    const uint32_t k = pairs[i];
    src[i] = edge[k & 255];
    dst[i] = edge[k >> 8];
    if (k % 3 == 1) src[i].a = uint8_t(rng());
    if (k % 3 == 2) dst[i].a = uint8_t(rng());
  }
  for (const ModeCase& c : kCases) {
    const bool hsl = c.mode == kHslHue || c.mode == kHslSaturation || c.mode == kHslColor ||
                     c.mode == kHslLuminosity;
    if (hsl) ExpectFormsMatch(c, src, dst, 255);
  }
}

// A row leaves its tail (fewer than 8 pixels) to the caller.
TEST(Blt32BlockModes, RowsDoWholeBlocksOnly) {
  std::vector<TBpp32> src(45, TBpp32{1, 2, 3, 200}), dst(45, TBpp32{9, 8, 7, 100});
  for (int level = 0; level < 3; ++level) {
    const TBlockRowFn row = BlockRowFor(kMul, true, level);
    if (row == nullptr) continue;
    std::vector<TBpp32> work = dst;
    EXPECT_EQ(row(work.data(), src.data(), 45, 255), 40) << level;
    EXPECT_EQ(work[44], dst[44]) << level;
    EXPECT_EQ(row(work.data(), src.data(), 7, 255), 0) << level;
  }
}

}  // namespace
}  // namespace kelm
