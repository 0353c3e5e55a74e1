// Growth of 8-bit masks against SciPy: the square growth is maximum_filter of size 2a + 1 and the
// round growth grey_dilation with the disc of whole chords, both with 0 outside; tiled masks
// across tile edges and the plain-image forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "kelm/image/math_circle.h"
#include "kelm/pixel/mask_grow.h"
#include "tests/support/python_oracle.h"

namespace kelm {
namespace {

// Builds one deterministic grey mask, grows it with the kelm functions and with SciPy, and
// compares the two results as hex text. A single Python script carries the mask, the disc chords
// and the case list, and prints one line per case. The test then walks the same list in the same
// order, so line n of the output belongs to case n.
constexpr int kGrowW = 150, kGrowH = 140;  // one tile edge each way

// Sparse grey dots and a few blobs, deterministic.
std::vector<uint8_t> GrowOracleMask() {
  std::vector<uint8_t> v(size_t(kGrowW) * kGrowH, 0);
  uint32_t s = 2024;
  for (uint8_t& p : v) {
    s = s * 1664525u + 1013904223u;
    // About 6 in 256 pixels get a dot, and its value is 1 to 255, never 0.
    if ((s >> 24) < 6) p = uint8_t(1 + (s >> 8) % 255);
  }
  for (int y = 120; y < 136; ++y) {
    for (int x = 124; x < 133; ++x) v[size_t(y) * kGrowW + x] = 140;  // across both tile edges
  }
  return v;
}

std::string GrowHex(const std::vector<uint8_t>& v) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // Two lowercase digits per byte, the form Python's bytes.hex() prints, so results can be
  // compared as plain strings.
  for (uint8_t b : v) out += {digits[b >> 4], digits[b & 15]};
  return out;
}

// kind 0: tiled square, 1: tiled round, 2: plain square, 3: plain round.
std::vector<uint8_t> GrowOurs(const std::vector<uint8_t>& in, int a, int kind) {
  std::vector<uint8_t> out(in.size());
  if (kind < 2) {
    CMaskTile8 m;
    m.Resize(kGrowW, kGrowH);
    for (int y = 0; y < kGrowH; ++y) {
      for (int x = 0; x < kGrowW; ++x) {
        // Zeros are not written, so cells without a dot stay as Resize left them.
        if (in[size_t(y) * kGrowW + x] != 0) m.PixelSet(x, y, TBpp8{in[size_t(y) * kGrowW + x]});
      }
    }
    EXPECT_TRUE(kind == 0 ? Extend(&m, a, nullptr) : ExtendRound(&m, a, nullptr));
    for (int y = 0; y < kGrowH; ++y) {
      for (int x = 0; x < kGrowW; ++x) out[size_t(y) * kGrowW + x] = m.PixelGet(x, y).v;
    }
  } else {
    CImage8 m;
    m.Resize(kGrowW, kGrowH);
    for (int y = 0; y < kGrowH; ++y) {
      for (int x = 0; x < kGrowW; ++x) m.PixelSet(x, y, TBpp8{in[size_t(y) * kGrowW + x]});
    }
    kind == 2 ? Extend(&m, a) : ExtendRound(&m, a);
    EXPECT_EQ(m.Width(), kGrowW);
    for (int y = 0; y < kGrowH; ++y) {
      for (int x = 0; x < kGrowW; ++x) out[size_t(y) * kGrowW + x] = m.PixelGet(x, y).v;
    }
  }
  return out;
}

TEST(MaskGrowOracle, AgreesWithSciPy) {
  const std::vector<uint8_t> in = GrowOracleMask();
  struct Case {
    int a, kind;
  };
  std::vector<Case> cases;
  for (int a = 0; a <= 20; ++a) {
    cases.push_back({a, 0});
    cases.push_back({a, 1});
  }
  // Windows of 255 and 257 pixels, wider than the image. Square only, because DISCS is filled just
  // up to 20.
  for (int a : {127, 128}) cases.push_back({a, 0});
  for (int a : {0, 3, 9}) {
    cases.push_back({a, 2});
    cases.push_back({a, 3});
  }
  std::ostringstream script;
  script << "import numpy as np\nfrom scipy import ndimage\n"
         << "m = np.frombuffer(bytes.fromhex('" << GrowHex(in) << "'), dtype=np.uint8).reshape(" << kGrowH << ", "
         << kGrowW << ")\n"
         << "DISCS = {}\n";
  for (int a = 0; a <= 20; ++a) {
    std::vector<NPOS> edge;
    CCircleMisc::GetCircleEdge(edge, a);
    script << "DISCS[" << a << "] = [";
    // Edge points are read in pairs, one pair per footprint row. The second point's x is the
    // half-width w, which sets columns a - w to a + w: with a = 3 and w = 1, columns 2 to 4.
    for (size_t i = 0; i + 1 < edge.size(); i += 2) script << edge[i + 1].x << ",";
    script << "]\n";
  }
  script << R"PY(
def grow(a, kind):
    if kind % 2 == 0:
        return ndimage.maximum_filter(m, size=2 * a + 1, mode='constant', cval=0)
    fp = np.zeros((2 * a + 1, 2 * a + 1), dtype=bool)
    for i, w in enumerate(DISCS[a]):
        fp[i, a - w:a + w + 1] = True
    return ndimage.grey_dilation(m, footprint=fp, mode='constant', cval=0)
)PY";
  script << "for a, kind in [";
  for (const Case& c : cases) script << "(" << c.a << "," << c.kind << "),";
  script << "]:\n    print(grow(a, kind).tobytes().hex())\n";
  std::string out;
  // When RunPython returns false the test ends here with nothing compared.
  if (!velmio::testing_python::RunPython(script.str(), &out)) return;
  std::istringstream lines(out);
  for (const Case& c : cases) {
    std::string want;
    ASSERT_TRUE(std::getline(lines, want));
    // Comparing inside EXPECT_TRUE keeps the two strings, 42000 digits each for 150 x 140 pixels,
    // out of the failure message.
    EXPECT_TRUE(GrowHex(GrowOurs(in, c.a, c.kind)) == want) << "amount " << c.a << " kind " << c.kind;
  }
}

}  // namespace
}  // namespace kelm
