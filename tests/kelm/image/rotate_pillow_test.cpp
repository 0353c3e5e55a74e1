// Quarter and half turns of plain and tiled images (1-bit included) against Pillow's
// Image.transpose: every case's source is written to a temporary folder, one run of Debian's
// python3 turns them all, and our turned pixels must equal Pillow's bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <string>
#include <vector>

#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_rotate.h"
#include "kelm/image/img_tile.h"
#include "tests/support/python_oracle.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

enum class RotatePillowTurn { kRight, kLeft, kHalf };

// Different multipliers for x and y keep the pattern from being symmetric, so a mirrored or
// wrongly turned image does not pass by chance. The unsigned products wrap, which is well defined.
uint32_t RotatePillowHash(int x, int y) {
  uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
  v ^= v >> 16;
  return v * 0x85EBCA6Bu;
}

// Pixels as Pillow's raw bytes: "BGRA" for 32 bits, one byte per pixel ("L") for 8 and 1 bits.
void Put(std::string& out, TBpp32 p) { out += {char(p.b), char(p.g), char(p.r), char(p.a)}; }
void Put(std::string& out, TBpp8 p) { out += char(p.v); }
void Put(std::string& out, TBpp1 p) { out += char(p.v); }
// The pointer argument only selects the overload by pixel type and is never read, so callers pass
// null.
TBpp32 RotatePillowMake(TBpp32*, uint32_t v) { return TBpp32::FromValue(v | 0xFF000000u); }
TBpp8 RotatePillowMake(TBpp8*, uint32_t v) { return TBpp8{uint8_t(v >> 11)}; }
TBpp1 RotatePillowMake(TBpp1*, uint32_t v) { return TBpp1{uint8_t((v >> 13) & 1)}; }

// Takes the pixel type from what PixelGet returns, so plain and tiled images work alike.
template <class Img>
using RotatePillowPixelOf =
    std::remove_cvref_t<decltype(std::declval<const Img&>().PixelGet(0, 0))>;

// Writes rows from top to bottom without padding, using the image's current size. After a quarter
// turn of a 5 x 3 image it therefore walks 3 x 5 pixels, the layout Pillow writes.
template <class Img>
std::string Bytes(const Img& img) {
  std::string s;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) Put(s, img.PixelGet(x, y));
  return s;
}

struct Case {
  std::string mode;  // Pillow mode of the raw bytes
  int w, h;          // before the turn
  RotatePillowTurn turn;
  std::string before, after;  // our bytes
};

template <class Img>
Case TurnOne(RotatePillowTurn t, int w, int h) {
  Img img, scratch;
  img.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.PixelSet(x, y,
                   RotatePillowMake(static_cast<RotatePillowPixelOf<Img>*>(nullptr),
                                    RotatePillowHash(x, y)));
  // The source bytes must be copied here, because the turns below replace the contents of img.
  Case c{std::is_same_v<RotatePillowPixelOf<Img>, TBpp32> ? "RGBA" : "L", w, h, t, Bytes(img), {}};
  // Having Columns() marks a tiled image. The branch is chosen at compile time, since the tiled
  // turns take references and the plain ones pointers.
  if constexpr (requires { img.Columns(); }) {
    if (t == RotatePillowTurn::kRight) RotRightTile(img, scratch, nullptr);
    if (t == RotatePillowTurn::kLeft) RotLeftTile(img, scratch, nullptr);
    if (t == RotatePillowTurn::kHalf) Rot180Tile(img, scratch, nullptr);
  } else {
    if (t == RotatePillowTurn::kRight) RotRight(&img, &scratch, nullptr);
    if (t == RotatePillowTurn::kLeft) RotLeft(&img, &scratch, nullptr);
    if (t == RotatePillowTurn::kHalf) Rot180(&img, &scratch, nullptr);
  }
  c.after = Bytes(img);
  return c;
}

// Pillow's ROTATE_270 turns clockwise (our right turn), ROTATE_90 counter-clockwise.
constexpr char kScript[] = R"(import sys
from PIL import Image
folder = sys.argv[1]
for line in open(folder + '/cases.txt'):
    k, mode, w, h, op = line.split()
    data = open('%s/in_%s.raw' % (folder, k), 'rb').read()
    raw = 'BGRA' if mode == 'RGBA' else 'L'
    img = Image.frombytes(mode, (int(w), int(h)), data, 'raw', raw)
    out = img.transpose(getattr(Image.Transpose, op))
    open('%s/out_%s.raw' % (folder, k), 'wb').write(out.tobytes('raw', raw))
)";

TEST(RotationPillow, TurnsMatchPillowTranspose) {
  // Without Pillow the test ends here and passes with nothing compared.
  if (!velmio::testing_python::PythonHas({"PIL"})) return;
  std::vector<Case> cases;
  // With cells of 128, 130 x 7 spills two pixels into a second column, and 129 x 257 makes two
  // columns and three rows whose last cells are one pixel wide or high.
  const struct {
    int w, h;
  } sizes[] = {{5, 3}, {1, 1}, {130, 7}, {129, 257}};
  for (RotatePillowTurn t :
       {RotatePillowTurn::kRight, RotatePillowTurn::kLeft, RotatePillowTurn::kHalf}) {
    for (const auto& z : sizes) {
      cases.push_back(TurnOne<CImage32>(t, z.w, z.h));
      cases.push_back(TurnOne<CImage8>(t, z.w, z.h));
      cases.push_back(TurnOne<CImage1>(t, z.w, z.h));
      cases.push_back(TurnOne<CImageTile<CImage32, 128>>(t, z.w, z.h));
      cases.push_back(TurnOne<CImageTile<CImage1, 128>>(t, z.w, z.h));
    }
  }
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() /
                       ("velmio_rotate_pillow_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    // The enclosing block closes this stream, which flushes the list to disk before Python reads
    // it.
    std::ofstream list(dir / "cases.txt");
    list.imbue(std::locale::classic());  // sizes must read back as plain digits
    std::ofstream(dir / "turn.py") << kScript;
    for (size_t k = 0; k < cases.size(); ++k) {
      const Case& c = cases[k];
      const char* op = c.turn == RotatePillowTurn::kRight  ? "ROTATE_270"
                       : c.turn == RotatePillowTurn::kLeft ? "ROTATE_90"
                                                           : "ROTATE_180";
      // The five fields must keep the order in which the script unpacks them, for example "0 RGBA
      // 5 3 ROTATE_270". The index k also ties the in and out files to their case.
      list << k << ' ' << c.mode << ' ' << c.w << ' ' << c.h << ' ' << op << '\n';
      std::ofstream(dir / ("in_" + std::to_string(k) + ".raw"), std::ios::binary) << c.before;
    }
  }
  // The quotes keep a temporary path with spaces as one argument.
  const std::string cmd = "/usr/bin/python3 '" + (dir / "turn.py").string() + "' '" +
                          dir.string() + "'";
  // A failed script stops the test before any output is read, and the folder then stays on disk.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    std::ifstream in(dir / ("out_" + std::to_string(k) + ".raw"), std::ios::binary);
    const std::string pillow((std::istreambuf_iterator<char>(in)), {});
    // An output file that is absent reads as an empty string and so counts as a mismatch. EXPECT
    // lets the remaining cases still be compared.
    EXPECT_EQ(c.after, pillow) << "case " << k << " " << c.mode << " " << c.w << "x" << c.h
                               << " turn " << int(c.turn);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kelm
