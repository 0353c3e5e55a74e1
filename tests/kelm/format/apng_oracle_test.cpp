// The animated PNG codec against programs we did not write (apng_oracle.py): animations made by
// Pillow and apngasm decode to Pillow's composed frames, and ours play in Pillow and apngdis
// frame for frame, pass pngcheck, and show their first picture to a plain PNG reader.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "format_files.h"
#include "kelm/format/open_apng.h"
#include "kelm/format/open_png.h"
#include "tests/support/python_oracle.h"

namespace format_test {
namespace {

using kelm::CApngDecoder;
using kelm::CImage32;
using kelm::TBpp32;

// Both directions need Pillow and pngcheck; the third tool depends on the direction: apngdis takes
// our files apart, apngasm makes files for us to decode. On false the calling test returns before
// its first assertion.
bool ApngTools(bool player) {
  namespace deps = velmio::testing_deps;
  if (!velmio::testing_python::PythonHas({"PIL"})) return false;
  if (!deps::Have("pngcheck", deps::HaveProgram("pngcheck"))) return false;
  if (player) return deps::Have("apngdis", deps::HaveProgram("apngdis"));
  return deps::Have("apngasm", deps::HaveProgram("apngasm"));
}

// The arguments are pasted into a shell command line, so callers put single quotes around every
// path. Only the script's standard output is returned.
std::string ApngOracleRun(const std::string& args) {
  const std::string cmd = "/usr/bin/python3 '" VELMIO_TEST_DIR "/apng_oracle.py' " + args;
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return "cannot run";
  char buf[4096];
  size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // The pipe is read to its end before closing, so the script cannot block on a full pipe, and its
  // whole output is there for the failure message.
  const int status = pclose(p);
  EXPECT_EQ(status, 0) << cmd << "\n" << out;
  return out;
}

// Rows from top to bottom without padding, four bytes a pixel in the order r, g, b, a, the layout
// of the .rgba files compared below: 133 x 131 pixels give 69692 bytes.
Bytes ApngRgba(const CImage32& im) {
  Bytes b;
  for (int y = 0; y < im.Height(); ++y)
    for (int x = 0; x < im.Width(); ++x) {
      const TBpp32 c = im.PixelGet(x, y);
      b.insert(b.end(), {c.r, c.g, c.b, c.a});
    }
  return b;
}

TEST(ApngOracle, AnimationsOfPillowAndApngasmDecodeToTheirFrames) {
  if (!ApngTools(false)) return;
  TempFolder dir("apng_oracle_make");
  ApngOracleRun("make '" + dir.Utf8("") + "'");
  std::ifstream manifest(dir.Path("manifest.txt"));
  std::string line;
  int files = 0;
  while (std::getline(manifest, line)) {
    std::istringstream s(line);
    std::string name;
    int w = 0, h = 0, frames = 0, extra = 0;
    s >> name >> w >> h >> frames >> extra;
    SCOPED_TRACE(name);
    ++files;
    const std::wstring path = dir.Wide(name + ".png");
    unsigned long aw = 0, ah = 0, af = 0, ap = 0;
    ASSERT_TRUE(CApngDecoder::IsAPNG(path, aw, ah, af, ap));
    EXPECT_EQ(int(aw), w);
    EXPECT_EQ(int(ah), h);
    // The manifest's frame count includes a default image outside the animation, which IsAPNG
    // leaves out: 4 frames with 1 extra must be reported as 3, while Decode still yields 4
    // pictures.
    EXPECT_EQ(int(af), frames - extra);
    kelm::class_array<CImage32, kelm::kApngMaxPictures> pictures;
    ASSERT_TRUE(CApngDecoder::Decode(path, pictures));
    // A default image outside the animation comes first, for Pillow too.
    ASSERT_EQ(pictures.num, frames);
    for (int i = 0; i < frames; ++i) {
      EXPECT_EQ(ApngRgba(*pictures.items[i]), dir.Read(name + "." + std::to_string(i) + ".rgba"))
          << "frame " << i;
    }
  }
  // Without this count an empty or missing manifest would pass, as the loop would never run.
  EXPECT_EQ(files, 11);
}

TEST(ApngOracle, PlayersShowOurAnimationsFrameForFrame) {
  if (!ApngTools(true)) return;
  TempFolder dir("apng_oracle_play");
  std::mt19937 rng(5);
  CImage32 image(133, 131);
  for (int y = 0; y < 131; ++y)
    for (int x = 0; x < 133; ++x) image.PixelSet(x, y, TBpp32::FromValue(rng() | 0xFF000000u));
  // After the whole picture come a strip touching the right and bottom edges (120 + 13 = 133, 5 +
  // 126 = 131), a single corner pixel and an inner rectangle.
  struct Step {
    kelm::NRECT region;  // changed and written; the first is the whole picture
    int delay;
  } steps[] = {
      {kelm::NRECT(0, 0, 133, 131), 3},
      {kelm::NRECT(120, 5, 13, 126), 6},
      {kelm::NRECT(0, 0, 1, 1), 9},
      {kelm::NRECT(40, 40, 50, 60), 30},
  };
  std::vector<CImage32*> want;
  {
    kelm::CApngEncoder enc;
    ASSERT_TRUE(enc.Open(dir.Wide("ours.png"), 30, 0));
    for (const Step& st : steps) {
      // Changes stay inside the region handed to Add; a pixel changed outside it would be in the
      // expected copy but not in the file.
      for (int y = st.region.y; y < st.region.y + st.region.height; ++y)
        for (int x = st.region.x; x < st.region.x + st.region.width; ++x)
          image.PixelSet(x, y, TBpp32::FromValue(rng() | 0xFF000000u));
      ASSERT_TRUE(enc.Add(&image, st.region, st.delay));
      // A copy, because the next step draws over the same image; the comparison loop below deletes
      // it.
      want.push_back(new CImage32(image));
    }
    ASSERT_TRUE(enc.Close());
  }
  kelm::class_array<CImage32, kelm::kApngMaxPictures> pictures;
  ASSERT_TRUE(CApngDecoder::Decode(dir.Wide("ours.png"), pictures));
  ASSERT_EQ(pictures.num, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ApngRgba(*pictures.items[i]), ApngRgba(*want[size_t(i)])) << i;
    // These files must exist before the check runs, which is given their common prefix.
    dir.Write("ours." + std::to_string(i) + ".rgba", ApngRgba(*want[size_t(i)]));
    delete want[size_t(i)];
  }
  const std::string out =
      ApngOracleRun("check '" + dir.Utf8("ours.png") + "' 4 '" + dir.Utf8("ours") + "'");
  EXPECT_NE(out.find("frames 4\n"), std::string::npos) << out;
  // Delays count thirtieths of a second, the rate given to Open: 3, 6, 9 and 30 become 100, 200,
  // 300 and 1000 milliseconds.
  EXPECT_NE(out.find("durations 100 200 300 1000\n"), std::string::npos) << out;
  EXPECT_NE(out.find("apngdis frames 4\n"), std::string::npos) << out;
  for (int i = 0; i < 4; ++i) {
    for (const char* who : {"pillow", "apngdis"}) {
      EXPECT_NE(out.find(std::string(who) + " " + std::to_string(i) + " equal\n"), std::string::npos)
          << who << " " << i << "\n" << out;
    }
  }
  // A plain PNG reader sees the first picture.
  kelm::CPngDecoder png;
  ASSERT_TRUE(png.OpenFile(dir.Wide("ours.png")));
  Tile32 first;
  ASSERT_TRUE(kelm::DecodePng32(&png, &first, nullptr));
  CImage32 plain(133, 131);
  for (int y = 0; y < 131; ++y)
    for (int x = 0; x < 133; ++x) plain.PixelSet(x, y, first.PixelGet(x, y));
  // The expected picture is read back from disk, since its copy in memory is already deleted.
  EXPECT_EQ(ApngRgba(plain), dir.Read("ours.0.rgba"));
}

}  // namespace
}  // namespace format_test
