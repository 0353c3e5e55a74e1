// Pillow's ImageDraw.floodfill as the oracle of FillBucket: 4-connected, each pixel compared with
// the seed, a pixel within the threshold joining. On 256 x 256 blobs, a maze with 1-pixel walls
// and line art, the masks must be identical:
//   "L" with thresh = tolerance; "I;16" with thresh = 256 x tolerance; "1";
//   opaque "RGBA" with thresh = 3 x tolerance (0 below tolerance 2), filled with a transparent
//   value that no opaque pixel is within the threshold of.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bucket_scan_oracle.h"
#include "bucket_test_util.h"
#include "kelm/fill/fill_bucket.h"
#include "tests/support/maze.h"
#include "tests/support/python_oracle.h"

namespace kelm {
namespace {

using namespace bucket_test;
// Draws repeatable test pictures, fills them with CheckedFillBucket and with a generated Python
// script, and compares the masks pixel by pixel. Fill encodes the same pixels twice, into a tiled
// image for the C++ fill and into raw bytes that the test saves for Python. One script handles the
// whole case table and prints a line per case, so the index k has to mean the same in cases, ours,
// the file names and the output.
constexpr int kSide = 256;

// Grey pictures of the three kinds, 0..255.
std::vector<uint8_t> Blobs(int phase) {
  std::vector<uint8_t> v(size_t(kSide) * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double f = 128 + 60 * std::sin(x * 0.045 + phase) + 50 * std::cos(y * 0.06 - phase) +
                       15 * std::sin((x + y) * 0.11);
      // Integer division leaves multiples of 4, so 131 becomes 128 and neighbouring levels are 4
      // apart. At "L" tolerance 4 a seed of 132 therefore takes 128 to 136, while a tolerance of 3
      // would take 132 alone.
      v[size_t(y) * kSide + size_t(x)] = uint8_t(std::lround(std::clamp(f, 0.0, 255.0)) / 4 * 4);
    }
  }
  return v;
}

std::vector<uint8_t> Maze() {
  // Passages a little uneven in grey, so that tolerances matter.
  std::vector<uint8_t> v(size_t(kSide) * kSide, 0);
  uint32_t rng = 12345;
  velmio_test::CarveMaze(kSide, 99, [&](int x, int y) {
    rng = rng * 1103515245u + 12345u;
    // Passages get 253, 254 or 255 and walls stay 0, so at "L" tolerance 2 a passage seed accepts
    // every passage grey and no wall.
    v[size_t(y) * kSide + size_t(x)] = uint8_t(255 - (rng >> 16) % 3);
  });
  return v;
}

std::vector<uint8_t> LineArt() {
  // Rings and strokes on white with a grey fringe, some with small gaps.
  std::vector<uint8_t> v(size_t(kSide) * kSide, 255);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double d1 = std::hypot(x - 90.0, y - 100.0) - 60;
      const double d2 = std::hypot(x - 180.0, y - 170.0) - 45;
      const double d3 = std::abs((x - y) * 0.7071 + 20);
      double d = std::min({std::abs(d1), std::abs(d2), d3});
      if (x > 150 && x < 153) d = std::min(d, std::abs(d2) + 3);  // a gap in the second ring
      uint8_t& p = v[size_t(y) * kSide + size_t(x)];
      // The fringe of 128 lies 127 from white, out of reach of the "L" art case with tolerance
      // 100, yet it counts as set in mode "1", which splits at 128.
      if (d < 1.2) p = 0;
      else if (d < 2.2) p = 128;
    }
  }
  return v;
}

struct Case {
  std::string mode;     // Pillow mode
  std::string picture;  // "blobs", "maze", "art"
  NPOS seed;
  int tolerance;
};

// The bytes of a picture in a mode, and the same picture as our tiled image filled by FillBucket.
struct Picture {
  std::vector<uint8_t> grey;
  std::vector<uint8_t> grey2;  // a second field for the colour channels
};

std::vector<uint8_t> Fill(const Case& c, const Picture& pic, std::vector<uint8_t>* bytes) {
  const size_t n = size_t(kSide) * kSide;
  T8 dst;
  dst.Resize(kSide, kSide);
  CBucketResult result;
  bool ok = false;
  bytes->clear();
  if (c.mode == "L") {
    T8 src;
    src.Resize(kSide, kSide);
    for (size_t i = 0; i < n; ++i) src.PixelSet(int(i % kSide), int(i / kSide), TBpp8{pic.grey[i]});
    *bytes = pic.grey;
    ok = CheckedFillBucket(src, dst, c.seed.x, c.seed.y, TBpp8{255}, c.tolerance, nullptr, result);
  } else if (c.mode == "I;16") {
    T16 src;
    src.Resize(kSide, kSide);
    for (size_t i = 0; i < n; ++i) {
      // The low part stays below 200 and never carries into the grey: 100 and 248 give 25600 + 48
      // = 25648. One blob step is then 1024 plus or minus at most 196, within the 1280 of
      // tolerance 5 but not the 256 of tolerance 1.
      const uint16_t v = uint16_t(pic.grey[i] * 256 + pic.grey2[i] % 200);
      src.PixelSet(int(i % kSide), int(i / kSide), TBpp16{v});
      // Low byte first, the order in which Pillow reads "I;16".
      bytes->push_back(uint8_t(v));
      bytes->push_back(uint8_t(v >> 8));
    }
    ok = CheckedFillBucket(src, dst, c.seed.x, c.seed.y, TBpp8{255}, c.tolerance, nullptr, result);
  } else if (c.mode == "1") {
    T1 src;
    src.Resize(kSide, kSide);
    for (size_t i = 0; i < n; ++i) {
      const bool on = pic.grey[i] >= 128;
      if (on) src.PixelSet(int(i % kSide), int(i / kSide), TBpp1{1});
      bytes->push_back(on ? 255 : 0);
    }
    ok = CheckedFillBucket(src, dst, c.seed.x, c.seed.y, TBpp8{255}, c.tolerance, nullptr, result);
  } else {
    T32 src;
    src.Resize(kSide, kSide);
    for (size_t i = 0; i < n; ++i) {
      // TBpp32 lists blue first, whereas Pillow takes the bytes as R, G, B, A. Grey drives red
      // and, halved and inverted, green: one blob step changes them by 4 + 2 = 6, exactly the
      // threshold of tolerance 2 when blue is equal.
      const TBpp32 p{pic.grey2[i], uint8_t(255 - pic.grey[i] / 2), pic.grey[i], 255};
      src.PixelSet(int(i % kSide), int(i / kSide), p);
      bytes->insert(bytes->end(), {p.r, p.g, p.b, p.a});
    }
    ok = CheckedFillBucket(src, dst, c.seed.x, c.seed.y, TBpp8{255}, c.tolerance, nullptr, result);
  }
  EXPECT_TRUE(ok);
  std::vector<uint8_t> mask = Bits(dst);
  int count = 0;
  for (uint8_t b : mask) count += b;
  EXPECT_EQ(count, result.count);
  return mask;
}

TEST(FillBucketOracle, PillowFloodFillGivesTheSameMasks) {
  const Picture blobs{Blobs(0), Blobs(2)};
  const Picture maze{Maze(), Blobs(1)};
  const Picture art{LineArt(), LineArt()};
  const std::vector<Case> cases = {
      {"L", "blobs", {128, 128}, 0},   {"L", "blobs", {128, 128}, 4},
      {"L", "blobs", {30, 200}, 12},   {"L", "maze", {1, 1}, 2},
      {"L", "maze", {101, 33}, 3},     {"L", "art", {90, 100}, 0},
      {"L", "art", {5, 5}, 100},       {"I;16", "blobs", {128, 128}, 1},
      {"I;16", "blobs", {70, 20}, 5},  {"I;16", "maze", {1, 1}, 4},
      {"1", "maze", {1, 1}, 0},        {"1", "art", {5, 250}, 7},
      {"RGBA", "blobs", {128, 128}, 1}, {"RGBA", "blobs", {128, 128}, 2},
      {"RGBA", "blobs", {200, 60}, 9}, {"RGBA", "maze", {1, 1}, 8},
      {"RGBA", "art", {90, 100}, 80},  {"RGBA", "art", {250, 5}, 0},
  };
  const auto dir = std::filesystem::temp_directory_path() /
                   ("velmio_bucket_oracle_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ostringstream script;
  script << "from PIL import Image, ImageDraw\nimport sys\n";
  std::vector<std::vector<uint8_t>> ours;
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    const Picture& pic = c.picture == "blobs" ? blobs : c.picture == "maze" ? maze : art;
    std::vector<uint8_t> bytes;
    ours.push_back(Fill(c, pic, &bytes));
    const auto file = dir / ("case" + std::to_string(k) + ".raw");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
    // Pillow packs eight pixels into a byte in mode "1", so the 0 and 255 bytes are loaded as "L"
    // and converted afterwards without dithering.
    const std::string mode = c.mode == "1" ? "L" : c.mode;
    script << "data = open('" << file.string() << "', 'rb').read()\n"
           << "im = Image.frombytes('" << mode << "', (" << kSide << ", " << kSide << "), data"
           << (c.mode == "I;16" ? ", 'raw', 'I;16'" : "") << ")\n";
    if (c.mode == "1") script << "im = im.convert('1', dither=0)\n";
    const int t = c.tolerance;
    std::string thresh, value;
    if (c.mode == "L") {
      thresh = std::to_string(t);
      // Pillow's floodfill returns at once if the seed is within the threshold of the fill value.
      // Taking the far end of the range keeps them at least 128 apart, above the largest "L"
      // tolerance of 100, and makes every filled pixel change.
      value = "0 if im.getpixel((" + std::to_string(c.seed.x) + "," + std::to_string(c.seed.y) +
              ")) >= 128 else 255";
    } else if (c.mode == "I;16") {
      thresh = std::to_string(256 * t);
      value = "0 if im.getpixel((" + std::to_string(c.seed.x) + "," + std::to_string(c.seed.y) +
              ")) >= 32768 else 65535";
    } else if (c.mode == "1") {
      thresh = "0";
      value = "255 - im.getpixel((" + std::to_string(c.seed.x) + "," + std::to_string(c.seed.y) +
              "))";
    } else {
      thresh = std::to_string(t < 2 ? 0 : 3 * t);
      // Alpha alone puts 255 between this value and an opaque pixel, and the largest threshold in
      // the table, 3 x 80 = 240, stays below that. A tolerance of 85 would use up the margin.
      value = "(0, 0, 0, 0)";
    }
    // The fill changes the image in place, so the mask comes from comparing it with a copy taken
    // first.
    script << "before = im.copy()\n"
           << "ImageDraw.floodfill(im, (" << c.seed.x << ", " << c.seed.y << "), " << value
           << ", thresh=" << thresh << ")\n"
           << "a = list(before.getdata())\nb = list(im.getdata())\n"
           << "sys.stdout.write(''.join('1' if p != q else '0' for p, q in zip(a, b)) + '\\n')\n";
  }
  std::string out;
  const bool ran = velmio::testing_python::RunPython(script.str(), &out);
  // Comes before the early return, so the directory is removed whether or not the script ran.
  std::filesystem::remove_all(dir);
  if (!ran) return;
  std::istringstream lines(out);
  for (size_t k = 0; k < cases.size(); ++k) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << k;
    // Fatal on a mismatch, because the loop below indexes ours[k] by the length of the line.
    ASSERT_EQ(line.size(), ours[k].size()) << k;
    int differ = 0, filled = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      differ += (line[i] == '1') != (ours[k][i] == 1);
      filled += ours[k][i] == 1;
    }
    EXPECT_EQ(differ, 0) << cases[k].mode << " " << cases[k].picture << " tol "
                         << cases[k].tolerance;
    // Masks holding only the seed would agree too, so each case must fill at least 2 pixels.
    EXPECT_GT(filled, 1) << k;
  }
}

}  // namespace
}  // namespace kelm
