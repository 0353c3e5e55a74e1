// The row writes of the mixing and source dabs, every form the processor has, against the
// per-pixel rules they replace.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "kelm/fill/fill_circle_pixel.h"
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

}  // namespace
}  // namespace kelm
