// A dab moved by whole pixels moves its pixels and nothing else, also when its centre becomes
// negative (a dab reaching into a tile, or into the image, from the left or above): every
// circle fill at every depth against the same dab drawn at a positive centre.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "kelm/fill/fill_circle.h"
#include "tests/kelm/fill/circle_test_util.h"

namespace kelm {
namespace {

constexpr int kShiftBig = 160;   // the reference image
constexpr int kShiftSmall = 96;  // the shifted one
constexpr int kShiftBy = 64;     // whole pixels the dab moves up and left

// Draws one dab at (x, y) into an image of the given side and returns its pixels.
using ShiftDraw = std::function<std::vector<uint64_t>(int side, double x, double y, double r)>;

template <class I, class P>
ShiftDraw ShiftTiled(P color, uint32_t alpha, bool simple) {
  return [=](int side, double x, double y, double r) {
    CImageTile<I, 128> img;
    img.Resize(side, side);
    auto dab = circle_test::Dab(color, alpha);
    dab.sample = 5;
    if (simple) {
      if constexpr (std::is_same_v<P, TBpp1> || std::is_same_v<P, TBpp16>) {
        FillCircleSimple(&dab, &img, CCirclePos{x, y, r});
      }
    } else {
      CMaskTexture8 mt;
      FillCircleTile(&dab, &img, CCirclePos{x, y, r}, mt);
    }
    return circle_test::Dump(img);
  };
}

TEST(KelmFillCircleShift, WholePixelMovesKeepThePixels) {
  struct Case {
    const char* name;
    ShiftDraw draw;
  };
  const Case cases[] = {
      {"plain 16-bit raise-only", [](int side, double x, double y, double r) {
         CImage16 img(side, side);
         img.Fill(TBpp16{0});
         auto dab = circle_test::Dab(TBpp16{65535}, 40000);
         dab.above = true;
         FillCircle16(&dab, &img, CCirclePos{x, y, r});
         return circle_test::Dump(img);
       }},
      {"plain 16-bit blend", [](int side, double x, double y, double r) {
         CImage16 img(side, side);
         img.Fill(TBpp16{9000});
         auto dab = circle_test::Dab(TBpp16{60000}, 50000);
         dab.sample = 7;
         FillCircle16(&dab, &img, CCirclePos{x, y, r});
         return circle_test::Dump(img);
       }},
      {"plain 8-bit", [](int side, double x, double y, double r) {
         CImage8 img(side, side);
         img.Fill(TBpp8{20});
         auto dab = circle_test::Dab(TBpp8{230}, 200);
         FillCircle(&dab, &img, CCirclePos{x, y, r});
         return circle_test::Dump(img);
       }},
      {"plain 32-bit", [](int side, double x, double y, double r) {
         CImage32 img(side, side);
         img.Fill(TBpp32{10, 20, 30, 40});
         auto dab = circle_test::Dab(TBpp32{200, 100, 50, 255}, 180);
         FillCircle(&dab, &img, CCirclePos{x, y, r});
         return circle_test::Dump(img);
       }},
      {"tiled 1-bit spans", ShiftTiled<CImage1>(TBpp1{1}, 255, false)},
      {"tiled 8-bit spans", ShiftTiled<CImage8>(TBpp8{240}, 180, false)},
      {"tiled 16-bit spans", ShiftTiled<CImage16>(TBpp16{50000}, 45000, false)},
      {"tiled 32-bit spans", ShiftTiled<CImage32>(TBpp32{1, 2, 200, 255}, 170, false)},
      {"tiled 64-bit spans", ShiftTiled<CImage64>(TBpp64{100, 2000, 60000, 65535}, 50000, false)},
      {"tiled 1-bit hard", ShiftTiled<CImage1>(TBpp1{1}, 255, true)},
      {"tiled 16-bit hard", ShiftTiled<CImage16>(TBpp16{50000}, 65535, true)},
  };
  // Centres on eighths and quarters of a pixel, so that moving them is exact; once they land
  // left of and above the shifted image's origin, once inside it.
  const double centres[][3] = {{kShiftBy - 5.375, kShiftBy - 2.625, 11.5},
                               {kShiftBy - 0.25, kShiftBy - 7.75, 9.0},
                               {kShiftBy - 1.5, kShiftBy + 20.125, 2.75},
                               {kShiftBy + 30.5, kShiftBy + 12.25, 14.0}};
  for (const Case& c : cases) {
    for (const auto& d : centres) {
      const auto big = c.draw(kShiftBig, d[0], d[1], d[2]);
      const auto small = c.draw(kShiftSmall, d[0] - kShiftBy, d[1] - kShiftBy, d[2]);
      int differ = 0;
      for (int y = 0; y < kShiftSmall; ++y) {
        for (int x = 0; x < kShiftSmall; ++x) {
          differ += small[size_t(y * kShiftSmall + x)] !=
                    big[size_t((y + kShiftBy) * kShiftBig + x + kShiftBy)];
        }
      }
      EXPECT_EQ(differ, 0) << c.name << " at " << d[0] << "," << d[1] << " r " << d[2];
    }
  }
}

}  // namespace
}  // namespace kelm
