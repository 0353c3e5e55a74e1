// The whole-row forms of the plain 16-bit dab in an opaque colour, each one the processor has,
// against the front end followed by the pixel rule they stand for.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kelm/pixel/blt_src8_over.h"

namespace kelm {
namespace {

uint16_t PlainRowWord(std::mt19937& rng) {
  switch (rng() % 6) {
    case 0: return 0;
    case 1: return 65535;
    case 2: return uint16_t(65534 + rng() % 2);
    default: return uint16_t(rng());
  }
}

// Rows of every length from 1 to 80 (whole steps and every last step) and some long ones, of
// sources 0 (pixel kept), 255 and any, over transparent, opaque, nearly opaque and any pixels,
// channels equal to the colour's, at opacities 0, 1, full and any, with a guard pixel past the
// row. A wrong quotient or alpha, a pixel of no coverage written, a lane out of order or a store
// past the row fails.
TEST(Src8To64PlainRow, EveryFormMatchesFrontEndAndPixelRule) {
  const TBpp64 kColours[] = {TBpp64{1000, 60000, 30000, 65535}, TBpp64{0, 0, 0, 65535},
                             TBpp64{65535, 65535, 65535, 65535}, TBpp64{4242, 17, 65535, 65535}};
  for (int level = 1; level <= 2; ++level) {
    const blt8_detail::TOver64PlainRowFn row = blt8_detail::Over64PlainOpaqueRowFor(level);
    if (row == nullptr) continue;
    SCOPED_TRACE(level);
    std::mt19937 rng(777u + unsigned(level));
    for (const TBpp64& colour : kColours) {
      for (int round = 0; round < 30; ++round) {
        for (int n = 1; n <= 90; ++n) {
          const int len = n <= 80 ? n : 300 + int(rng() % 200);
          const uint32_t ops[] = {0, 1, 65535, 65535, uint32_t(rng() % 65536)};
          const uint32_t op = ops[rng() % 5];
          std::vector<uint8_t> s(static_cast<size_t>(len));
          std::vector<TBpp64> got(static_cast<size_t>(len) + 1);
          for (int i = 0; i < len; ++i) {
            const uint32_t k = rng() % 5;
            s[size_t(i)] = k == 0 ? 0 : k == 1 ? 255 : uint8_t(rng());
          }
          for (TBpp64& p : got) {
            p = TBpp64{PlainRowWord(rng), PlainRowWord(rng), PlainRowWord(rng), PlainRowWord(rng)};
            if (rng() % 5 == 0) p.g = colour.g;
          }
          std::vector<TBpp64> want = got;
          std::vector<uint32_t> v(static_cast<size_t>(len));
          blt8_detail::Front16Plain(s.data(), v.data(), len, op);
          for (int i = 0; i < len; ++i) {
            if (s[size_t(i)] != 0) {
              blt8_detail::Over64Pixel<false>(want[size_t(i)], colour, v[size_t(i)], nullptr, nullptr);
            }
          }
          row(got.data(), s.data(), len, colour, op);
          for (int i = 0; i <= len; ++i) {
            ASSERT_EQ(got[size_t(i)].Value(), want[size_t(i)].Value())
                << "pixel " << i << " of " << len << " op " << op << " s " << int(i < len ? s[size_t(i)] : 0);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelm
