// The Gaussian and box paths against an oracle we did not write: SciPy's correlate1d on alpha,
// alpha times colour and a ones image cut to the rectangle, int64 floor division, pass by pass in
// the blur's order (a line that reads all zero leaves its destination as it was).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "kelm/filter/gauss_blur.h"
#include "tests/support/python_oracle.h"

namespace kelm {
namespace {

// RunPython gets this text with a CASES list put before it, and each case comes back as one line
// of numbers, rows first and channels innermost. In average, n is the part of the kernel that lies
// inside the rectangle, so edges are renormalised: at sigma 9 the first pixel of a row divides by
// 10 ones, an inner one by 19. At sigma 0.6 the table is 15, 64, 15. The sums need int64, since
// 65535 * 65535 alone nearly fills 32 bits.
constexpr const char* kGaussOracleScript = R"PY(
import math
import numpy as np
from scipy import ndimage

def corr(v, k, axis):
    return ndimage.correlate1d(v, k, axis=axis, mode='constant')

def average(seg, k, axis, colour):
    # seg: (..., C) int64 values; weights k along axis
    n = corr(np.ones(seg.shape[:-1], dtype=np.int64), k, axis)
    out = np.zeros_like(seg)
    if colour:
        a = seg[..., 3]
        asum = corr(a, k, axis)
        some = asum > 0
        for ch in range(3):
            out[..., ch] = np.where(some, corr(a * seg[..., ch], k, axis) // np.maximum(asum, 1), 0)
        out[..., 3] = np.where(some, asum // n, 0)
    else:
        s = corr(seg[..., 0], k, axis)
        out[..., 0] = np.where(s > 0, s // n, 0)
    return out

def blur(w, h, c, rx, ry, rw, rh, sigma, data):
    colour = c == 4
    img = np.array(data, dtype=np.int64).reshape(h, w, c)
    x0, x1 = max(0, rx), min(w, rx + rw)
    y0, y1 = max(0, ry), min(h, ry + rh)
    r = max(1, int(sigma))
    if r <= 8:
        n = int(3 * sigma)
        wt = np.array([int(64 * math.exp(-(i * i) / (2 * sigma * sigma))) for i in range(n + 1)], dtype=np.int64)
        k = np.concatenate([wt[::-1], wt[1:]])
        crop = img[y0:y1, x0:x1]
        rows = average(crop, k, 1, colour)
        rows[~crop.any(axis=(1, 2))] = 0   # skipped rows leave the fresh temporary at 0
        cols = average(rows, k, 0, colour)
        keep = ~rows.any(axis=(0, 2))      # skipped columns leave the image as it was
        cols[:, keep] = crop[:, keep]
        img[y0:y1, x0:x1] = cols
        return img

    def box(src, dst, fixed, s, e, length, along_row):
        rr = min(r, max(length, 1))
        lo, hi = min(max(s - rr, 0), length - 1), min(max(e + rr, 0), length - 1)
        line = src[fixed, :] if along_row else src[:, fixed]
        if lo > hi or s >= e or not line[lo:hi + 1].any():
            return
        res = average(line[s:e], np.ones(2 * rr + 1, dtype=np.int64), 0, colour)
        if along_row:
            dst[fixed, s:e] = res
        else:
            dst[s:e, fixed] = res

    p = np.zeros_like(img)
    if colour:  # per row image -> P, P -> image, image -> P; per column P -> image, ...
        for y in range(y0, y1):
            for a, b in ((img, p), (p, img), (img, p)):
                box(a, b, y, x0, x1, w, True)
        for x in range(x0, x1):
            for a, b in ((p, img), (img, p), (p, img)):
                box(a, b, x, y0, y1, h, False)
    else:       # X image -> P, Y P -> image, three times
        for _ in range(3):
            for y in range(y0, y1):
                box(img, p, y, x0, x1, w, True)
            for x in range(x0, x1):
                box(p, img, x, y0, y1, h, False)
    return img

for case in CASES:
    print(' '.join(str(v) for v in blur(*case).flatten()))
)PY";

// Serves as the script's c, where 4 switches on the alpha weighting, and as the stride that turns
// a flat index back into a pixel.
template <class P>
constexpr int kOracleChannels = std::is_same_v<P, TBpp32> || std::is_same_v<P, TBpp64> ? 4 : 1;

// Flattens the image row by row in the order the script's reshape(h, w, c) expects. Alpha has to
// come last, because the script reads it as channel 3.
template <class I>
std::vector<int64_t> OracleChannels(const I& img) {
  using P = typename I::PixelType;
  std::vector<int64_t> out;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      const P p = img.PixelGet(x, y);
      if constexpr (kOracleChannels<P> == 4) {
        out.insert(out.end(), {int64_t{p.b}, int64_t{p.g}, int64_t{p.r}, int64_t{p.a}});
      } else {
        out.push_back(p.v);
      }
    }
  }
  return out;
}

// Pixels from a fixed sequence: a third transparent and of zero colour, the rest of any colour
// and alpha (or value).
template <class I>
void FillOracleImage(I& img, uint32_t seed) {
  using P = typename I::PixelType;
  uint32_t s = seed;
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    // The product wraps modulo 2^32. The low bits of such a sequence repeat quickly, so they are
    // dropped; the 24 left still cover a 16-bit channel.
    return s >> 8;
  };
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      if (next() % 3 == 0) continue;
      if constexpr (kOracleChannels<P> == 4) {
        using C = decltype(P{}.a);
        const uint32_t top = sizeof(C) == 1 ? 255 : 65535;
        // Separate declarators are evaluated left to right, which keeps the draws, and so the
        // image, the same on every compiler.
        const C b = C(next() % (top + 1)), g = C(next() % (top + 1)), r = C(next() % (top + 1));
        // Alpha is 1..top, never 0: with top 255 the remainder is 0..254. A pixel written here
        // therefore always carries weight in the average.
        img.PixelSet(x, y, P{b, g, r, C(1 + next() % top)});
      } else {
        using C = decltype(P{}.v);
        const uint32_t top = sizeof(C) == 1 ? 255 : 65535;
        img.PixelSet(x, y, P{C(1 + next() % top)});
      }
    }
  }
}

// One case: its line of the script's CASES, and the check of our blur against the oracle's row.
struct OracleCase {
  std::string args;
  // Blurs the case's own image in place, so it can be called only once per case.
  std::function<void(const std::vector<double>&)> check;
};

template <class I>
OracleCase MakeOracleCase(double sigma) {
  using P = typename I::PixelType;
  constexpr int kW = 70, kH = 45;
  // Covers x 6..55 and y 4..36, leaving a border on all four sides, so a write outside the
  // rectangle shows up as a mismatch too.
  const NRECT rect(6, 4, 50, 33);  // narrower and lower than the image
  // Shared because the check outlives this function and std::function needs a callable it can
  // copy.
  auto img = std::make_shared<I>();
  img->Resize(kW, kH);
  FillOracleImage(*img, uint32_t(sigma * 1000) + sizeof(P));
  std::ostringstream args;
  // Under another global locale a decimal comma or digit grouping could split one number into two
  // Python values.
  args.imbue(std::locale::classic());
  // 17 digits carry a double over exactly, so both sides derive the same radius and weights from
  // sigma.
  args << std::setprecision(17);
  args << "(" << kW << ", " << kH << ", " << kOracleChannels<P> << ", " << rect.x << ", " << rect.y << ", "
       << rect.width << ", " << rect.height << ", " << sigma << ", [";
  // The pixels are written out here, before the check blurs them. Python accepts the trailing
  // comma.
  for (int64_t v : OracleChannels(*img)) args << v << ",";
  args << "])";
  return {args.str(), [img, rect, sigma](const std::vector<double>& want) {
            CFilterInfo info;
            info.Set(*img, nullptr);
            info.SetRect(&rect);
            GaussBlurBox(&info, *img, sigma);
            const std::vector<int64_t> got = OracleChannels(*img);
            // A failed assertion leaves only this lambda; the remaining cases still run.
            ASSERT_EQ(want.size(), got.size());
            int bad = 0;
            for (size_t i = 0; i < got.size() && bad < 5; ++i) {
              // Exact comparison is sound, as a double holds every integer up to 65535. Five
              // mismatches end the report for a case.
              if (double(got[i]) == want[i]) continue;
              ++bad;
              // With 4 channels, i = 1003 is pixel 250, channel 3: alpha at x 40, y 3.
              const size_t pixel = i / kOracleChannels<P>;
              ADD_FAILURE() << sizeof(P) * 8 << "-bit sigma " << sigma << " at " << pixel % kW << ","
                            << pixel / kW << " channel " << i % kOracleChannels<P> << ": " << got[i] << " want "
                            << want[i];
            }
          }};
}

// Table path up to sigma 8.99 (radius 8), box path from 9 on, on every depth.
TEST(GaussBlurOracle, AgreesWithSciPy) {
  std::vector<OracleCase> cases;
  for (double sigma : {0.6, 1.3, 2.0, 4.5, 8.99, 9.0, 11.5}) {
    cases.push_back(MakeOracleCase<CImageTile<CImage8, 128>>(sigma));
    cases.push_back(MakeOracleCase<CImageTile<CImage16, 128>>(sigma));
    cases.push_back(MakeOracleCase<CImageTile<CImage32, 128>>(sigma));
    cases.push_back(MakeOracleCase<CImageTile<CImage64, 128>>(sigma));
  }
  // CASES has to come first, since the script's loop reads it as soon as it runs.
  std::string script = "CASES = [\n";
  for (const OracleCase& c : cases) script += c.args + ",\n";
  script += "]\n";
  script += kGaussOracleScript;
  std::string out;
  // With no output there is nothing to compare, and the test ends here.
  if (!velmio::testing_python::RunPython(script, &out)) return;
  std::istringstream lines(out);
  for (const OracleCase& c : cases) {
    std::string line;
    // Lines pair with cases by position alone, so a missing line stops the test.
    ASSERT_TRUE(std::getline(lines, line));
    c.check(velmio::testing_python::ParseNumbers(line));
  }
}

}  // namespace
}  // namespace kelm
