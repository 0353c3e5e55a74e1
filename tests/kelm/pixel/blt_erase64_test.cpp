// The masking erases (SubAlpha, SubAlpha_I) into 64-bit rows from sources of every depth,
// against the same erase into 32-bit rows as the oracle: over every source value, destination
// alpha and a set of opacities, the 16-bit alpha equals the 8-bit one widened by 257 where no
// rounding enters (1-bit sources, and 32- and 64-bit ones at full opacity) and lies within one
// 8-bit step of it elsewhere; the colour of a 64-bit pixel is never touched.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "kelm/pixel/blt_dispatch.h"

namespace kelm {
namespace {

enum TErase64Source { ERASE64_1, ERASE64_8, ERASE64_32, ERASE64_64 };

struct Erase64Result {
  TBpp32 d32;
  TBpp64 d64;
};

// One pixel of each depth erased through the dispatch of its pair, from source value v (0..255;
// the bit v & 1 for 1-bit sources) onto destination alpha dA at 8-bit opacity op.
Erase64Result Erase64Run(int source, TBltType type, uint32_t v, uint32_t dA, uint32_t op) {
  CBltInfo<TBpp32> r32;
  r32.type = type;
  r32.opacity = uint8_t(op);
  CBltInfo<TBpp64> r64;
  r64.type = type;
  r64.opacity = uint16_t(op * 257);
  Erase64Result out;
  out.d32 = TBpp32{17, 99, 201, uint8_t(dA)};
  out.d64 = Bpp64(out.d32);
  const TBpp32 s32{40, 150, 230, uint8_t(v)};
  switch (source) {
    case ERASE64_1: {
      const TBpp1 bit{uint8_t(v & 1)};
      Blt(&r32, &bit, 0, &out.d32, 0, 1);
      Blt(&r64, &bit, 0, &out.d64, 0, 1);
      break;
    }
    case ERASE64_8: {
      const TBpp8 s8{uint8_t(v)};
      Blt(&r32, &s8, 0, &out.d32, 0, 1);
      Blt(&r64, &s8, 0, &out.d64, 0, 1);
      break;
    }
    case ERASE64_32:
      Blt(&r32, &s32, 0, &out.d32, 0, 1);
      Blt(&r64, &s32, 0, &out.d64, 0, 1);
      break;
    default: {
      const TBpp64 s64 = Bpp64(s32);
      Blt(&r32, &s64, 0, &out.d32, 0, 1);
      Blt(&r64, &s64, 0, &out.d64, 0, 1);
      break;
    }
  }
  return out;
}

TEST(BltErase64, EqualsThe32BitEraseWidened) {
  struct Case {
    const char* name;
    int source;
  };
  const Case cases[] = {
      {"1-bit", ERASE64_1}, {"8-bit", ERASE64_8}, {"32-bit", ERASE64_32}, {"64-bit", ERASE64_64}};
  for (const Case& k : cases) {
    for (const TBltType type : {BLT_SUB_ALPHA, BLT_SUB_ALPHA_I}) {
      for (const uint32_t op : {255u, 254u, 200u, 128u, 1u, 0u}) {
        SCOPED_TRACE(std::string(k.name) + (type == BLT_SUB_ALPHA ? " SubAlpha" : " SubAlpha_I") +
                     " opacity " + std::to_string(op));
        const bool exact = k.source == ERASE64_1 || (k.source != ERASE64_8 && op == 255);
        int bad = 0;
        for (uint32_t v = 0; v < 256 && bad < 3; ++v) {
          for (uint32_t dA = 0; dA < 256 && bad < 3; ++dA) {
            const Erase64Result r = Erase64Run(k.source, type, v, dA, op);
            const int want = 257 * r.d32.a, got = r.d64.a;
            const bool colourKept = r.d64.b == 17 * 257 && r.d64.g == 99 * 257 && r.d64.r == 201 * 257;
            if ((exact ? got != want : std::abs(got - want) > 256) || !colourKept) {
              ADD_FAILURE() << "v " << v << " dA " << dA << ": 32-bit alpha " << int(r.d32.a)
                            << ", 64-bit " << got << (colourKept ? "" : ", colour changed");
              ++bad;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelm
