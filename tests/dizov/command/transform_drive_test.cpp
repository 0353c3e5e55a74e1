// The drawing half of the transform drivers: at every depth the pipeline run (thread limits 1, 2
// and 16) gives the pixels of the single-threaded draw; a non-convex quad with perspective on
// is the free transform; the free-transform cell count; a quarter turn against Pillow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dizov/command/transform_drive.h"
#include "kelm/base/run.h"
#include "tests/dizov/command/noise_images.h"
#include "tests/support/python_oracle.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;

using namespace command_test;

// Corners pair by position with the source corners (0,0), (w,0), (w,h), (0,h), so the list starts
// at the source's top left and runs clockwise. It may hold four at most, because us and vs have
// four entries.
CTexmapVertex Quad(std::initializer_list<std::pair<double, double>> corners, int w, int h) {
  const double us[4] = {0, double(w), double(w), 0};
  const double vs[4] = {0, 0, double(h), double(h)};
  CTexmapVertex q;
  int i = 0;
  for (const auto& [x, y] : corners) q.Add(x, y, us[i], vs[i]), ++i;
  return q;
}

// One transform of a 220 x 150 source into a 300 x 260 destination that already holds noise.
struct Job {
  const char* what;
  int kind;  // 0 mesh, 1 free, 2 rotate-zoom
  // Read only by the free branch of Draw; the mesh and rotate-zoom jobs ignore it.
  bool perspective;
  TPixelGetFilter filter;
};

// Everything here derives from the job and the source size, so two calls with one job ask for the
// same transform and their results can be compared pixel by pixel.
template <class Img>
void Draw(const Job& j, Img& dst, const Img& src) {
  CTexmapInfo info;
  info.filter = j.filter;
  info.opacity = 200;
  const int w = src.Width(), h = src.Height();
  if (j.kind == 0) {
    // Nine points, 160 apart across and 120 apart down, with the middle one pulled from (200, 150)
    // to (225, 125) so that the four cells differ in shape. The mesh ends at (360, 270), past the
    // 300 x 260 destination, so the draw is clipped on the right and at the bottom.
    std::vector<std::vector<TTexmapVertex>> grid(3);
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 3; ++k) {
        const double bend = (i == 1 && k == 1) ? 25.0 : 0.0;
        grid[i].push_back({40 + k * 160.0 + bend, 30 + i * 120.0 - bend, k * (w / 2.0),
                           i * (h / 2.0)});
      }
    }
    CTransformDrive<Img>::Mesh(info, dst, src, grid, 12, nullptr);
  } else if (j.kind == 1) {
    // It has to stay convex: with perspective on, a folded quad would take the free path and the
    // "perspective" job would no longer test perspective.
    const CTexmapVertex convex = Quad({{30, 20}, {380, 60}, {350, 310}, {60, 280}}, w, h);
    CTransformDrive<Img>::Free(info, dst, src, convex, j.perspective, nullptr);
  } else {
    CTransformDrive<Img>::RotZoom(info, dst, src, 210.5, 160.25, 0.4, 1.3, 0.8, true, false,
                                  nullptr);
  }
}

// The single-threaded draw is the reference. Each threaded draw starts from the same noise (seed
// 2), since the comparison covers the whole destination, including pixels the transform doesn't
// reach.
template <class Img>
void DriveExpectThreadedEqualsSerial() {
  const Job jobs[] = {
      {"mesh", 0, false, PGF_Nearest},      {"mesh bilinear", 0, false, PGF_Bilinear},
      {"perspective", 1, true, PGF_Bilinear}, {"free", 1, false, PGF_Nearest},
      {"rotate-zoom", 2, false, PGF_Bilinear},
  };
  Img src;
  Noise(src, 220, 150, 1);
  for (const Job& j : jobs) {
    SCOPED_TRACE(j.what);
    Img serial;
    Noise(serial, 300, 260, 2);
    // The switch is global, so its value is saved and put back straight after the reference draw;
    // otherwise it would stay off for later code.
    const bool multi = NMultiThread();
    NSetMultiThread(false);
    Draw(j, serial, src);
    NSetMultiThread(multi);
    Img untouched;
    Noise(untouched, 300, 260, 2);
    // Without this check a transform that drew nothing would pass every comparison below.
    EXPECT_FALSE(SamePixels(serial, untouched)) << "the transform draws";
    for (const int limit : {1, 2, 16}) {
      SCOPED_TRACE(limit);
      testing_threads::ThreadLimit threads(limit);
      Img piped;
      Noise(piped, 300, 260, 2);
      Draw(j, piped, src);
      EXPECT_TRUE(SamePixels(serial, piped));
    }
  }
}

TEST(TransformDriveThreads, PipelineEqualsSerialAtEveryDepth) {
  DriveExpectThreadedEqualsSerial<CImageTile<CImage64, 128>>();
  DriveExpectThreadedEqualsSerial<CImageTile<CImage32, 128>>();
  DriveExpectThreadedEqualsSerial<CImageTile<CImage16, 128>>();
  DriveExpectThreadedEqualsSerial<CImageTile<CImage8, 128>>();
  DriveExpectThreadedEqualsSerial<CImageTile<CImage1, 128>>();
}

// The quad's corner 2 dragged across the opposite side: no perspective, the free cells instead.
TEST(TransformDriveThreads, ANonConvexQuadWithPerspectiveIsTheFreeTransform) {
  using T32 = CImageTile<CImage32, 128>;
  T32 src;
  Noise(src, 200, 150, 3);
  // The outline turns one way at corners 0, 1 and 3 and the other way at (60, 50), which lies
  // inside the triangle of the other three. That makes the quad non-convex.
  const CTexmapVertex folded = Quad({{20, 20}, {300, 40}, {60, 50}, {40, 260}}, 200, 150);
  for (const bool multi : {false, true}) {
    SCOPED_TRACE(multi);
    testing_threads::ThreadLimit threads(4);
    NSetMultiThread(multi);
    CTexmapInfo info;
    T32 persp, free;
    persp.Resize(320, 300);
    free.Resize(320, 300);
    CTransformDrive<T32>::Free(info, persp, src, folded, true, nullptr);
    CTransformDrive<T32>::Free(info, free, src, folded, false, nullptr);
    EXPECT_TRUE(SamePixels(persp, free));
    // Two blank images would be equal too, so this proves that something was drawn.
    EXPECT_FALSE(persp.ColoredRectDetail().IsNull());
  }
}

TEST(TransformDrive, FreeCellsGrowWithTheLongerSide) {
  struct Case {
    int w, h, cells;
  };
  // The expected counts fit the longer side divided by 64, rounded down, with a floor of 10: 703
  // gives 10, 704 gives 11, 2000 gives 31 and 1 is raised to 10. Swapping width and height changes
  // nothing.
  for (const Case& c : {Case{700, 300, 10}, Case{704, 300, 11}, Case{2000, 1000, 31},
                        Case{300, 704, 11}, Case{1, 1, 10}, Case{703, 703, 10}}) {
    EXPECT_EQ(FreeTransformCells(c.w, c.h), c.cells) << c.w << "x" << c.h;
  }
}

TEST(TransformDrive, AMeshOfFewerThanTwoPointsEachWayDrawsNothing) {
  using T8 = CImageTile<CImage8, 128>;
  T8 src, dst;
  Noise(src, 64, 64, 4);
  dst.Resize(100, 100);
  // No rows, one row of two points, and two rows of one point: none of them encloses a cell.
  const std::vector<std::vector<std::vector<TTexmapVertex>>> grids = {
      {},
      {{{0, 0, 0, 0}, {50, 0, 64, 0}}},
      {{{0, 0, 0, 0}}, {{0, 50, 0, 64}}},
  };
  for (const bool multi : {false, true}) {
    testing_threads::ThreadLimit threads(2);
    NSetMultiThread(multi);
    for (const auto& grid : grids) {
      CTransformDrive<T8>::Mesh(CTexmapInfo{}, dst, src, grid, 40, nullptr);
    }
  }
  // The destination is never cleared between calls, so this one check covers all six meshes.
  EXPECT_TRUE(dst.ColoredRectDetail().IsNull());
}

// Rows run from top to bottom with four bytes a pixel in the order b, g, r, a, which must match
// the 'BGRA' raw mode used in the Python script.
std::string Bytes(const CImageTile<CImage32, 128>& img) {
  std::string s;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      const TBpp32 p = img.PixelGet(x, y);
      s += {char(p.b), char(p.g), char(p.r), char(p.a)};
    }
  return s;
}

// A quarter turn clockwise with nearest sampling is Pillow's ROTATE_270, pixel for pixel, both
// through the pipeline and drawn directly.
TEST(TransformDriveThreads, AQuarterTurnIsPillowsTranspose) {
  using T32 = CImageTile<CImage32, 128>;
  // The sides differ, so the turned image needs a 90 x 150 destination. Source pixel (0, 0) lands
  // at (89, 0), the top right.
  const int w = 150, h = 90;
  T32 src;
  Noise(src, w, h, 5);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      TBpp32 p = src.PixelGet(x, y);
      p.a = 255;  // opaque, so the draw over the empty destination is a copy
      src.PixelSet(x, y, p);
    }
  std::vector<std::string> turned;
  for (const bool multi : {false, true}) {
    testing_threads::ThreadLimit threads(16);
    NSetMultiThread(multi);
    T32 dst;
    dst.Resize(h, w);
    CTransformDrive<T32>::RotZoom(CTexmapInfo{}, dst, src, h / 2.0, w / 2.0, kPi / 2, 1, 1,
                                  false, false, nullptr);
    turned.push_back(Bytes(dst));
  }
  // Without Pillow the test ends here, having run both draws but compared nothing.
  if (!velmio::testing_python::PythonHas({"PIL"})) return;
  // The process id keeps test processes that run at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() /
                       ("velmio_drive_turn_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before Python opens it. The script below is written the same way.
  std::ofstream(dir / "in.raw", std::ios::binary) << Bytes(src);
  std::ofstream(dir / "turn.py")
      << "from PIL import Image\n"
      << "img = Image.frombytes('RGBA', (" << w << ", " << h << "), open('" << (dir / "in.raw").string()
      << "', 'rb').read(), 'raw', 'BGRA')\n"
      << "out = img.transpose(getattr(Image, 'Transpose', Image).ROTATE_270)\n"
      << "open('" << (dir / "out.raw").string() << "', 'wb').write(out.tobytes('raw', 'BGRA'))\n";
  const std::string cmd = "/usr/bin/python3 '" + (dir / "turn.py").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(dir / "out.raw", std::ios::binary);
  const std::string pillow((std::istreambuf_iterator<char>(in)), {});
  fs::remove_all(dir);
  // Compared inside EXPECT_TRUE so that a mismatch doesn't print two strings of 54000 bytes.
  EXPECT_TRUE(turned[0] == pillow) << "drawn directly";
  EXPECT_TRUE(turned[1] == pillow) << "through the pipeline";
}

}  // namespace
}  // namespace kelm
