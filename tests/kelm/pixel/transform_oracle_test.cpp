// The rotate-zoom transform drawn through the texture-mapping kernel, against oracles we did not
// write: quarter and half turns against Pillow's Image.transpose (exact with nearest sampling),
// and a 30-degree turn at zoom 0.7 against pixman with the same matrix.
#include <gtest/gtest.h>
#include <pixman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <string>
#include <vector>

#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/texmap.h"
#include "kelm/pixel/transform_rotzoom.h"
#include "tests/support/python_oracle.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;
using T32 = CImageTile<CImage32>;
constexpr double kTransformOraclePi = 3.14159265358979323846;

uint32_t TransformOracleHash(int x, int y) {
  uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
  v ^= v >> 16;
  return (v * 0x85EBCA6Bu) | 0xFF000000u;
}

void TransformOracleNoise(T32& img, int w, int h) {
  img.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.PixelSet(x, y, TBpp32::FromValue(TransformOracleHash(x, y)));
}

std::string TransformOracleBytes(const T32& img) {
  std::string s;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      const TBpp32 p = img.PixelGet(x, y);
      s += {char(p.b), char(p.g), char(p.r), char(p.a)};
    }
  return s;
}

// The source turned by rot about its centre into a destination of the turned size.
std::string Turn(const T32& src, double rot) {
  const int w = src.Width(), h = src.Height();
  const bool quarter = std::abs(std::sin(rot)) > 0.5;
  const int dw = quarter ? h : w, dh = quarter ? w : h;
  CRotZoomTransform<T32, T32> t;
  t.centerX = dw / 2.0;
  t.centerY = dh / 2.0;
  t.rot = rot;
  CTexmapVertex quad;
  t.Export(0, 0, w, h, quad);
  T32 dst;
  dst.Resize(dw, dh);
  CTexmapInfo info;
  EXPECT_TRUE((Texmap<T32, T32>(&info, &dst, &src, nullptr, &quad)));
  return TransformOracleBytes(dst);
}

constexpr char kScript[] = R"(import sys
from PIL import Image
folder = sys.argv[1]
for line in open(folder + '/cases.txt'):
    k, w, h, op = line.split()
    data = open('%s/in_%s.raw' % (folder, k), 'rb').read()
    img = Image.frombytes('RGBA', (int(w), int(h)), data, 'raw', 'BGRA')
    out = img.transpose(getattr(Image.Transpose, op))
    open('%s/out_%s.raw' % (folder, k), 'wb').write(out.tobytes('raw', 'BGRA'))
)";

// A positive rot turns clockwise on screen: Pillow's ROTATE_270.
TEST(RotZoomOracle, QuarterTurnsMatchPillowTranspose) {
  struct Case {
    int w, h;
    double rot;
    const char* op;
    std::string before, after;
  };
  std::vector<Case> cases;
  for (const auto& z : {std::pair{5, 3}, std::pair{130, 7}, std::pair{129, 257}}) {
    for (const auto& [rot, op] : {std::pair{kTransformOraclePi / 2, "ROTATE_270"},
                                  std::pair{-kTransformOraclePi / 2, "ROTATE_90"},
                                  std::pair{kTransformOraclePi, "ROTATE_180"}}) {
      T32 src;
      TransformOracleNoise(src, z.first, z.second);
      cases.push_back({z.first, z.second, rot, op, TransformOracleBytes(src), Turn(src, rot)});
    }
  }
  if (!velmio::testing_python::PythonHas({"PIL"})) return;
  const fs::path dir = fs::temp_directory_path() /
                       ("velmio_rotzoom_pillow_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    std::ofstream list(dir / "cases.txt");
    list.imbue(std::locale::classic());
    std::ofstream(dir / "turn.py") << kScript;
    for (size_t k = 0; k < cases.size(); ++k) {
      list << k << ' ' << cases[k].w << ' ' << cases[k].h << ' ' << cases[k].op << '\n';
      std::ofstream(dir / ("in_" + std::to_string(k) + ".raw"), std::ios::binary)
          << cases[k].before;
    }
  }
  const std::string cmd = "/usr/bin/python3 '" + (dir / "turn.py").string() + "' '" +
                          dir.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  for (size_t k = 0; k < cases.size(); ++k) {
    std::ifstream in(dir / ("out_" + std::to_string(k) + ".raw"), std::ios::binary);
    const std::string pillow((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(cases[k].after == pillow)
        << cases[k].w << "x" << cases[k].h << " " << cases[k].op;
  }
  fs::remove_all(dir);
}

// 30 degrees at zoom 0.7 about a centre, against pixman's transform of the destination pixel
// centres through the inverse matrix. Nearest: every pixel equal except ties, where the exact
// source position lies so near a pixel edge that the 16.16 stepping may fall either way.
// Bilinear: within 3 per channel away from the source's border, but for a handful of pixels of
// this full-contrast noise at 4 (pixman weighs with 7-bit fractions, we with 8-bit ones, and our
// 16.16 steps drift along a row).
TEST(RotZoomOracle, ThirtyDegreesAtZoomPoint7MatchesPixman) {
  const int sw = 256, sh = 200, w = 300, h = 280;
  const double rot = kTransformOraclePi / 6, zoom = 0.7, cx = 151.3, cy = 139.6;
  T32 src;
  TransformOracleNoise(src, sw, sh);
  CRotZoomTransform<T32, T32> t;
  t.centerX = cx;
  t.centerY = cy;
  t.rot = rot;
  t.zoomX = t.zoomY = zoom;
  CTexmapVertex quad;
  t.Export(0, 0, sw, sh, quad);
  const double cs = std::cos(rot), sn = std::sin(rot);
  // Destination point -> source point.
  auto inverse = [&](double x, double y, double& u, double& v) {
    const double a = (x - cx) / zoom, b = (y - cy) / zoom;
    u = sw / 2.0 + cs * a + sn * b;
    v = sh / 2.0 - sn * a + cs * b;
  };
  std::vector<uint32_t> sbits(size_t(sw) * sh);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) sbits[size_t(y) * sw + x] = src.PixelGet(x, y).Value();
  pixman_f_transform ft;
  ft.m[0][0] = cs / zoom;
  ft.m[0][1] = sn / zoom;
  ft.m[0][2] = sw / 2.0 - (cs * cx + sn * cy) / zoom;
  ft.m[1][0] = -sn / zoom;
  ft.m[1][1] = cs / zoom;
  ft.m[1][2] = sh / 2.0 - (-sn * cx + cs * cy) / zoom;
  ft.m[2][0] = ft.m[2][1] = 0;
  ft.m[2][2] = 1;
  pixman_transform_t pt;
  ASSERT_TRUE(pixman_transform_from_pixman_f_transform(&pt, &ft));

  for (TPixelGetFilter filter : {PGF_Nearest, PGF_Bilinear}) {
    T32 dst;
    dst.Resize(w, h);
    CTexmapInfo info;
    info.filter = filter;
    ASSERT_TRUE((Texmap<T32, T32>(&info, &dst, &src, nullptr, &quad)));
    std::vector<uint32_t> dbits(size_t(w) * h, 0);
    pixman_image_t* ps = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, sbits.data(), sw * 4);
    pixman_image_t* pd = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, dbits.data(), w * 4);
    pixman_image_set_transform(ps, &pt);
    pixman_image_set_filter(ps, filter == PGF_Nearest ? PIXMAN_FILTER_NEAREST
                                                      : PIXMAN_FILTER_BILINEAR,
                            nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, w, h);
    pixman_image_unref(ps);
    pixman_image_unref(pd);

    int compared = 0, ties = 0, worst = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        double u, v;
        inverse(x + 0.5, y + 0.5, u, v);
        if (u < 1.5 || v < 1.5 || u > sw - 1.5 || v > sh - 1.5) continue;  // away from the rim
        ++compared;
        const TBpp32 got = dst.PixelGet(x, y);
        const TBpp32 want = TBpp32::FromValue(dbits[size_t(y) * w + x]);
        if (filter == PGF_Nearest) {
          if (got == want) continue;
          const double fu = u - std::floor(u), fv = v - std::floor(v);
          const double edge = std::min({fu, 1 - fu, fv, 1 - fv});
          ASSERT_LT(edge, 0.01) << "not a tie at " << x << "," << y;
          ++ties;
        } else {
          const int d = std::max({std::abs(got.b - want.b), std::abs(got.g - want.g),
                                  std::abs(got.r - want.r), std::abs(got.a - want.a)});
          worst = std::max(worst, d);
          if (d > 3) ++ties;
        }
      }
    }
    EXPECT_GT(compared, 20000);
    if (filter == PGF_Nearest) {
      EXPECT_LE(ties, compared / 100) << "ties";
    } else {
      EXPECT_LE(ties, compared / 5000) << "pixels off by more than 3";
      EXPECT_LE(worst, 4);
    }
  }
}

}  // namespace
}  // namespace kelm
