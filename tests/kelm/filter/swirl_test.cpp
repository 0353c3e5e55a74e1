// The swirl: identity at angle 0, corners kept, the selection honoured, and the mapping of both
// depths against SciPy's map_coordinates (order 1) of the same map.
#include <gtest/gtest.h>

#include <cstdint>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "kelm/filter/swirl.h"
#include "tests/support/python_oracle.h"

namespace kelm {
namespace {

using SwirlImg32 = CImageTile<CImage32, 128>;
using SwirlImg8 = CImageTile<CImage8, 128>;

// The content depends only on the size and the seed, so filling a second image the same way gives
// an untouched copy to compare with.
void SwirlFill(SwirlImg32& img, uint32_t seed) {
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      // The unsigned arithmetic wraps at 32 bits, and only the top four bits are used below, which
      // adds 0 to 15 to the blue channel.
      seed = seed * 1664525u + 1013904223u;
      // Smooth enough for a bilinear comparison, with some noise.
      img.PixelSet(x, y, TBpp32{uint8_t(x * 2 + (seed >> 28)), uint8_t(y * 3), uint8_t((x + y) & 255), 255});
    }
  }
}

TEST(Swirl, AngleZeroAndCorners) {
  SwirlImg32 img, orig;
  img.Resize(150, 90);
  SwirlFill(img, 3);
  orig.Resize(150, 90);
  SwirlFill(orig, 3);
  CFilterInfo info;
  info.Set(img, nullptr);
  // This overload works in place, which is why a second image was filled as the reference; the
  // loop further down uses the one with separate source and destination.
  FilterSwirl(&info, img, 0.0);
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 150; ++x) ASSERT_EQ(img.PixelGet(x, y), orig.PixelGet(x, y)) << x << "," << y;
  }
  for (double angle : {1.0, -2.5, 7.0}) {
    SwirlImg32 out;
    out.Resize(150, 90);
    FilterSwirl(&info, orig, out, angle);
    // The swirl acts inside the ellipse that touches the image's sides, and the corners lie
    // outside it: (0, 0) is 75 and 45 away from the centre, and (75/75)^2 + (45/45)^2 = 2 is more
    // than 1. They therefore stay put at any angle.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{149, 0}, std::pair{0, 89}, std::pair{149, 89}})
      EXPECT_EQ(out.PixelGet(x, y), orig.PixelGet(x, y)) << angle;
    // This point is 15 rows above the centre, where the ellipse reaches 45, so it is turned by 1 -
    // 15/45 = 2/3 of the angle and has to change.
    EXPECT_NE(out.PixelGet(75, 30), orig.PixelGet(75, 30)) << angle;
  }
}

// A selection of the left half: the right half keeps its pixels, the left half is swirled.
TEST(Swirl, SelectionMergesThroughTheMask) {
  SwirlImg32 img, orig, full;
  for (SwirlImg32* i : {&img, &orig}) {
    i->Resize(140, 100);
    SwirlFill(*i, 8);
  }
  full.Resize(140, 100);
  CFilterInfo plain;
  plain.Set(orig, nullptr);
  // The swirl without a mask serves as the reference for what selected pixels must become.
  FilterSwirl(&plain, orig, full, 2.0);
  SwirlImg8 mask;
  mask.Resize(140, 100);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 70; ++x) mask.PixelSet(x, y, TBpp8{255});
  }
  CFilterInfo info;
  info.Set(img, 0, 0, mask, nullptr);
  FilterSwirl(&info, img, 2.0);
  EXPECT_EQ(img.PixelGet(60, 50), full.PixelGet(60, 50));
  EXPECT_EQ(img.PixelGet(80, 50), orig.PixelGet(80, 50));
  // Shows that the swirl does alter this pixel when nothing is masked; without that, the check
  // before it could pass with the mask ignored.
  EXPECT_NE(full.PixelGet(80, 50), orig.PixelGet(80, 50));
}

// The map runs backwards: for each output pixel it finds the source point to sample. A point at
// fraction t of the ellipse's radius in its direction keeps t but turns by (1 - t) x angle, so the
// centre turns fully and the rim not at all. At 64 x 44 and angle 0.7, pixel (48, 22) has t =
// 16/32 = 0.5, turns by 0.35 and samples near (46.1, 27.2). The 1e-9 keeps a value a hair under a
// whole number from being floored one too low. CASES must be defined before this text.
constexpr const char* kSwirlOracleScript = R"PY(
import numpy as np
from scipy import ndimage

def swirl(w, h, ch, angle, data):
    img = np.array(data, dtype=np.float64).reshape(h, w, ch)
    cx, cy = w * 0.5, h * 0.5
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64)
    dx, dy = xs - cx, ys - cy
    v = np.arctan2(dy, dx)
    r = np.hypot(dx, dy)
    ell = lambda a: cx * cy / np.sqrt(cy * cy * np.cos(a) ** 2 + cx * cx * np.sin(a) ** 2)
    f = ell(v)
    t = r / f
    v2 = v + (1 - t) * angle
    r2 = t * ell(v2)
    px = np.where(r < f, cx + r2 * np.cos(v2), xs)
    py = np.where(r < f, cy + r2 * np.sin(v2), ys)
    out = np.zeros_like(img)
    for c in range(ch):
        out[..., c] = ndimage.map_coordinates(img[..., c], [py, px], order=1, mode='constant', cval=0)
    # Points in the last pixel's gap mix in the transparent outside differently: skipped.
    inner = (px >= 0) & (px <= w - 1) & (py >= 0) & (py <= h - 1)
    out[~inner] = -1000
    return np.floor(out + 1e-9).astype(np.int64)

for case in CASES:
    print(' '.join(str(v) for v in swirl(*case).flatten()))
)PY";

TEST(Swirl, AgreesWithSciPyMapCoordinates) {
  struct Run {
    std::string args;
    std::vector<int> got;
  };
  // All swirls run first and their inputs are gathered, so one Python process answers everything;
  // output line n belongs to runs[n].
  std::vector<Run> runs;
  const int sizes[][2] = {{64, 44}, {44, 64}, {64, 32}};  // wide, tall and W = 2H
  for (const auto& s : sizes) {
    for (double angle : {0.7, -3.0}) {
      for (bool grey : {false, true}) {
        SwirlImg32 img;
        img.Resize(s[0], s[1]);
        SwirlFill(img, uint32_t(s[0] + s[1]));
        SwirlImg8 g;
        g.Resize(s[0], s[1]);
        std::ostringstream args;
        // The classic locale guarantees a decimal point and no digit grouping. A decimal comma
        // would make Python read 0.7 as two arguments.
        args.imbue(std::locale::classic());
        args << "(" << s[0] << ", " << s[1] << ", " << (grey ? 1 : 4) << ", " << angle << ", [";
        for (int y = 0; y < s[1]; ++y) {
          for (int x = 0; x < s[0]; ++x) {
            // The arguments must be taken before the filter overwrites the image. The 8-bit image
            // is the green channel, so both variants share one source.
            const TBpp32 p = img.PixelGet(x, y);
            g.PixelSet(x, y, TBpp8{p.g});
            if (grey) {
              args << int(p.g) << ",";
            } else {
              args << int(p.b) << "," << int(p.g) << "," << int(p.r) << "," << int(p.a) << ",";
            }
          }
        }
        args << "])";
        CFilterInfo info;
        info.Set(img, nullptr);
        std::vector<int> got;
        if (grey) {
          FilterSwirl(&info, g, angle);
        } else {
          FilterSwirl(&info, img, angle);
        }
        for (int y = 0; y < s[1]; ++y) {
          for (int x = 0; x < s[0]; ++x) {
            if (grey) {
              got.push_back(g.PixelGet(x, y).v);
            } else {
              const TBpp32 p = img.PixelGet(x, y);
              // The order B, G, R, A has to match the order written into the arguments, since
              // values are compared by position.
              got.insert(got.end(), {p.b, p.g, p.r, p.a});
            }
          }
        }
        runs.push_back({args.str(), got});
      }
    }
  }
  std::string script = "CASES = [\n";
  for (const Run& r : runs) script += r.args + ",\n";
  script += "]\n";
  script += kSwirlOracleScript;
  std::string text;
  if (!velmio::testing_python::RunPython(script, &text)) return;
  std::istringstream lines(text);
  for (size_t n = 0; n < runs.size(); ++n) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    const std::vector<double> want = velmio::testing_python::ParseNumbers(line);
    ASSERT_EQ(want.size(), runs[n].got.size());
    int bad = 0, compared = 0;
    for (size_t i = 0; i < want.size() && bad < 5; ++i) {
      // Negative values are the script's -1000 marks for points sampled outside the image; real
      // channel values cannot go below 0.
      if (want[i] < 0) continue;
      ++compared;
      if (std::abs(runs[n].got[i] - want[i]) > 2) {
        ++bad;
        ADD_FAILURE() << "run " << n << " value " << i << ": " << runs[n].got[i] << " want " << want[i];
      }
    }
    EXPECT_GT(compared, int(want.size()) / 2);
  }
}

}  // namespace
}  // namespace kelm
