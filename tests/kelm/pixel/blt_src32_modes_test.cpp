// The vector block rows of the common blend modes (32-bit sources onto 32-bit rows): every
// instruction-set form this processor has, plain and DA, against the per-pixel functions as the
// kernel wrappers apply them, at every (source alpha, destination alpha) pair.
#include "kelm/pixel/blt_src32_modes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kelm/pixel/pixel_blend.h"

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
TBpp32 Reference(TBpp32 d, TBpp32 s, uint32_t op, const ModeCase& c, bool da) {
  if (s.a == 0) return d;
  if (da && d.a == 0) {
    d = s;
    d.a = uint8_t(Div255(uint32_t(s.a) * op));
    return d;
  }
  (da && d.a != 255 ? c.da : c.plain)(&d, &s, uint8_t(op));
  return d;
}

TEST(Blt32BlockModes, EveryFormEveryAlphaPairAgainstThePixelFunctions) {
  std::vector<TBpp32> src(65536), dst(65536), work(65536);
  std::mt19937 rng(19);
  for (uint32_t op : {0u, 1u, 77u, 128u, 254u, 255u}) {
    for (uint32_t k = 0; k < 65536; ++k) {
      TBpp32 s = TBpp32::FromValue(rng()), d = TBpp32::FromValue(rng());
      s.a = uint8_t(k & 255);
      d.a = uint8_t(k >> 8);
      if (k % 5 == 0) d.r = s.r;  // equal channels
      src[k] = s;
      dst[k] = d;
    }
    for (const ModeCase& c : kCases) {
      for (bool da : {false, true}) {
        for (int level = 0; level < 3; ++level) {
          const TBlockRowFn row = BlockRowFor(c.mode, da, level);
          if (row == nullptr) continue;
          work = dst;
          ASSERT_EQ(row(work.data(), src.data(), 65536, op), 65536);
          for (uint32_t k = 0; k < 65536; ++k) {
            ASSERT_EQ(work[k], Reference(dst[k], src[k], op, c, da))
                << c.name << (da ? "DA" : "") << " form " << level << " op " << op << " s "
                << std::hex << src[k].Value() << " d " << dst[k].Value();
          }
        }
      }
    }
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
