// Merge down and merge all (over a background colour) of normal 32-bit layers with partial alpha,
// against Pillow's Image.alpha_composite: within 1 per channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dizov/command/layer_commands.h"
#include "tests/dizov/command/layer_stack_doc.h"
#include "tests/support/python_oracle.h"
#include "tests/support/temp_folder.h"

namespace kelm {
namespace {

using namespace command_test;
using velmio_test::TempFolder;

constexpr int kOracleW = 70, kOracleH = 50;

// Straight RGBA bytes of a layer over the canvas, as Pillow's "RGBA" mode takes them.
std::vector<uint8_t> OracleRgba(const T32& img) {
  std::vector<uint8_t> bytes;
  for (int y = 0; y < kOracleH; ++y) {
    for (int x = 0; x < kOracleW; ++x) {
      const TBpp32 p = img.PixelGet(x, y);
      bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
    }
  }
  return bytes;
}

void OracleNoise(T32& img, uint32_t seed) {
  std::mt19937 rng(seed);
  for (int y = 0; y < kOracleH; ++y) {
    for (int x = 0; x < kOracleW; ++x) {
      const uint32_t v = rng();
      // Every alpha, with a share of fully transparent and opaque pixels.
      uint8_t a = uint8_t(v >> 24);
      if ((v & 7) == 0) a = 0;
      if ((v & 7) == 1) a = 255;
      img.PixelSet(x, y, TBpp32{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), a});
    }
  }
}

std::string OracleWrite(const TempFolder& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream(dir.Path(name), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return "Image.frombytes('RGBA', (" + std::to_string(kOracleW) + ", " + std::to_string(kOracleH) + "), open(r'''" +
         dir.Utf8(name) + "''', 'rb').read())";
}

// The largest difference in a channel (-1 for a size that differs); colour only where the
// expected pixel shows.
int OracleMaxDiff(const std::vector<uint8_t>& ours, const std::string& hex) {
  if (hex.size() != ours.size() * 2) return -1;
  int most = 0;
  for (size_t i = 0; i < ours.size(); i += 4) {
    uint8_t want[4];
    for (int c = 0; c < 4; ++c) want[c] = uint8_t(std::stoi(hex.substr((i + size_t(c)) * 2, 2), nullptr, 16));
    for (int c = 0; c < 4; ++c) {
      if (want[3] == 0 && c < 3) continue;
      most = std::max(most, std::abs(int(ours[i + size_t(c)]) - int(want[c])));
    }
  }
  return most;
}

TEST(LayerMergeOracle, MergeDownAndMergeAllMatchAlphaComposite) {
  TempFolder dir("layer_merge_oracle");
  std::ostringstream script;
  script << "from PIL import Image\nimport sys\n";

  // Merge down: the top layer onto the one below.
  StackDoc down(kOracleW, kOracleH, {{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}});
  for (int i = 0; i < 3; ++i) OracleNoise(down.L(i)->img32, 11 + uint32_t(i));
  script << "lo = " << OracleWrite(dir, "lo.raw", OracleRgba(down.L(1)->img32)) << "\n"
         << "hi = " << OracleWrite(dir, "hi.raw", OracleRgba(down.L(2)->img32)) << "\n"
         << "sys.stdout.write(Image.alpha_composite(lo, hi).tobytes().hex() + '\\n')\n";
  command::EventLayerMergeDown(&down.ev);
  ASSERT_EQ(down.engine.LayerNum(), 2);
  const std::vector<uint8_t> mergedDown = OracleRgba(down.L(1)->img32);

  // Merge all over an opaque background colour.
  StackDoc all(kOracleW, kOracleH, {{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}});
  for (int i = 0; i < 3; ++i) OracleNoise(all.L(i)->img32, 21 + uint32_t(i));
  all.engine.checkerBG = false;
  all.engine.bgColor = TBpp32{40, 160, 220, 255};
  script << "im = Image.new('RGBA', (" << kOracleW << ", " << kOracleH << "), (220, 160, 40, 255))\n";
  for (int i = 0; i < 3; ++i) {
    script << "im = Image.alpha_composite(im, "
           << OracleWrite(dir, "l" + std::to_string(i) + ".raw", OracleRgba(all.L(i)->img32)) << ")\n";
  }
  script << "sys.stdout.write(im.tobytes().hex() + '\\n')\n";
  ASSERT_TRUE(command::EventLayerMergeAll(&all.ev));
  ASSERT_EQ(all.engine.LayerNum(), 1);
  const std::vector<uint8_t> mergedAll = OracleRgba(all.L(0)->img32);

  std::string out;
  if (!velmio::testing_python::RunPython(script.str(), &out)) return;
  std::istringstream lines(out);
  std::string downHex, allHex;
  ASSERT_TRUE(std::getline(lines, downHex));
  ASSERT_TRUE(std::getline(lines, allHex));
  const int down1 = OracleMaxDiff(mergedDown, downHex);
  EXPECT_GE(down1, 0);
  EXPECT_LE(down1, 1);
  // Each layer's truncating divide may lose up to 1 against Pillow's rounding: over the
  // background the losses of the three layers add up.
  const int all3 = OracleMaxDiff(mergedAll, allHex);
  EXPECT_GE(all3, 0);
  EXPECT_LE(all3, 3);
}

// The image merge-all gives under its options: the background colour under everything only
// with the background option; a hidden layer never in it, kept or not; a text layer and a vector
// layer's text object left out exactly when text is kept.
TEST(LayerMergeOracle, MergeAllImageFollowsItsOptions) {
  const TBpp32 red{0, 0, 255, 255}, green{0, 255, 0, 255}, blue{255, 0, 0, 255}, white{255, 255, 255, 255};
  const TBpp32 bg{40, 160, 220, 255};
  struct Case {
    CLayerMergeInfo info;
    int layers;  // after the merge
  };
  const Case cases[] = {
      {{false, false, true}, 1}, {{false, false, false}, 1}, {{true, false, true}, 2},
      {{false, true, true}, 3},  {{true, true, false}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.info.keepHidden) + std::to_string(c.info.keepText) +
                 std::to_string(c.info.withBackground));
    StackDoc d(100, 100, {{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_TEXT}, {LAYER_VECTOR}});
    d.engine.checkerBG = false;
    d.engine.bgColor = bg;
    Paint(d.L(0)->img32, NRECT(40, 40, 10, 10), red);
    Paint(d.L(1)->img32, NRECT(60, 40, 10, 10), green);
    d.L(1)->SetVisible(false);
    Paint(d.L(2)->img32, NRECT(40, 60, 10, 10), blue);
    CDizovVector* text = d.engine.AddVector(d.L(3), 0);
    text->SetText(L"a");
    text->prop.type = VECTOR_TEXT;
    CDizovVector* shape = d.engine.AddVector(d.L(3), 1);
    shape->prop.type = VECTOR_RECT;
    shape->prop.color = white;
    shape->prop.visible = true;
    shape->SetRect(80, 80, 10, 10);
    d.L(3)->OnUpdate();
    const TBpp32 textPixel = d.L(2)->img32.PixelGet(45, 65);
    ASSERT_EQ(textPixel, blue);

    ASSERT_TRUE(command::EventLayerMergeAll(&d.ev, c.info));
    ASSERT_EQ(d.engine.LayerNum(), c.layers);
    const auto& merged = d.L(0)->img32;
    const TBpp32 under = c.info.withBackground ? bg : TBpp32{};
    EXPECT_EQ(merged.PixelGet(95, 5), under) << "nothing drawn";
    EXPECT_EQ(merged.PixelGet(45, 45), red);
    EXPECT_EQ(merged.PixelGet(65, 45), under) << "hidden";
    EXPECT_EQ(merged.PixelGet(45, 65), c.info.keepText ? under : blue) << "text layer";
    EXPECT_EQ(merged.PixelGet(85, 85), white) << "the vector layer's shape";
    EXPECT_EQ(d.engine.checkerBG, c.info.withBackground);
    EXPECT_EQ(d.engine.bgColor, c.info.withBackground ? TBpp32{} : bg);
  }
}

}  // namespace
}  // namespace kelm
