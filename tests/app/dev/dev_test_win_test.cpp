// The Dev Test window, read back as the window draws it (grab()) and from its surface: the frame
// (layout, the paint box that the surface follows, a resize wiping to white, the alpha never
// shown), each drawing test at the positions its formula gives, the raster tests against their
// textures and sources, the gradient bands, the hash plots against zlib's crc32, the memo output
// of "Hash" and "Optimize" on shrunk sizes, and the fill, brush-preview and "Leak" buttons.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>

#include <zlib.h>

#include <array>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "app/dev/dev_test_win.h"
#include "app/windows/brush/form_brush.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/undo.h"
#include "kelm/base/hash_murmur.h"
#include "kelm/base/sys.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/xvfb_shot.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

using kelm::TBpp32;

class DevTestWin : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    DevTestConfig() = DevTestSizes{};
    ASSERT_NE(FormDevTest, nullptr);
  }
  void TearDown() override {
    DevTestConfig() = DevTestSizes{};
    MdiFixture::TearDown();
  }
  // What the window shows of its surface, RGB only.
  static QImage Shown() {
    TFormDevTest* f = FormDevTest;
    return f->grab(QRect(f->ViewX(), f->ViewY(), f->View.Width(), f->View.Height()))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  static uint32_t Rgb(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFFu; }
  static uint32_t SurfaceRgb(int x, int y) { return FormDevTest->View.PixelGet(x, y).Value() & 0xFFFFFFu; }
};

// The checkerboard colour "Line" and "Circle" start from at (x, y).
uint32_t DevTestCheckerAt(int x, int y) {
  static const kelm::CImage32 board = [] {
    kelm::CImage32 b(800, 800);
    b.FillChecker(TBpp32::FromValue(0xFFF8F8F8u), TBpp32::FromValue(0xFFF0F0F0u), 16);
    return b;
  }();
  return board.PixelGet(x, y).Value() & 0xFFFFFFu;
}

TEST_F(DevTestWin, LayoutAfterCreateAndTheSurfaceFollowsThePaintBox) {
  TFormDevTest* f = FormDevTest;
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Dev Test"));
  EXPECT_EQ(f->ClientWidth(), 800);
  EXPECT_EQ(f->ClientHeight(), 800);
  EXPECT_EQ(f->PaintBox1->geometry(), QRect(8, 132, 777, 660));
  EXPECT_FALSE(f->PaintBox1->isVisibleTo(f));
  EXPECT_EQ(f->View.Width(), 777);
  EXPECT_EQ(f->View.Height(), 660);
  EXPECT_EQ(f->Memo->geometry(), QRect(449, 8, 272, 87));
  const struct {
    QPushButton* b;
    const char* caption;
    QRect place;
  } buttons[] = {
      {f->ButtonLine, "Line", {8, 8, 49, 25}},
      {f->ButtonGrad, "Grad", {368, 8, 75, 25}},
      {f->ButtonLeakPossible, "Leak (Possible)", {8, 39, 89, 25}},
      {f->Button16bpp, "16 bpp", {215, 70, 66, 25}},
      {f->ButtonClosed, "Fill Closed (Trans)", {225, 101, 113, 25}},
      {f->ButtonBltGauss, "Blt Gauss", {616, 101, 81, 25}},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.caption);
    ASSERT_NE(b.b, nullptr);
    EXPECT_EQ(b.b->text().toStdString(), b.caption);
    EXPECT_EQ(b.b->geometry(), b.place);
  }
  EXPECT_EQ(f->findChildren<QPushButton*>().size(), 24);

  // A picture stays through a repaint; a new size wipes it to white.
  f->ButtonLineClick();
  EXPECT_NE(SurfaceRgb(250, 300), 0xFFFFFFu);
  f->show();
  QCoreApplication::processEvents();
  EXPECT_NE(Rgb(Shown(), 250, 300), 0xFFFFFFu);
  f->resize(700, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(f->View.Width(), 677);
  EXPECT_EQ(f->View.Height(), 460);
  const QImage wiped = Shown();
  for (int y = 0; y < wiped.height(); y += 7)
    for (int x = 0; x < wiped.width(); x += 7) ASSERT_EQ(Rgb(wiped, x, y), 0xFFFFFFu) << x << "," << y;
  EXPECT_EQ(f->View.PixelGet(5, 5).Value(), 0xFFFFFFFFu);
  f->hide();
  f->resize(800, 800);
}

TEST_F(DevTestWin, TheWindowShowsTheSurfaceWithoutItsAlpha) {
  // "Curve" fills with white at alpha 15: shown as white, never blended with the gray window.
  FormDevTest->ButtonCurveClick();
  EXPECT_EQ(FormDevTest->View.PixelGet(700, 5).Value(), 0x0FFFFFFFu);
  const QImage shown = Shown();
  for (int y = 0; y < shown.height(); y += 11) {
    for (int x = 0; x < shown.width(); x += 11) {
      ASSERT_EQ(Rgb(shown, x, y), SurfaceRgb(x, y)) << x << "," << y;
    }
  }
}

TEST_F(DevTestWin, LineSpansAreClippedAtTheImageEdges) {
  FormDevTest->ButtonLineClick();
  const QImage s = Shown();
  // Row 300 holds only the span from 200 on, cut at the surface's edge.
  EXPECT_EQ(Rgb(s, 199, 300), DevTestCheckerAt(199, 300));
  for (int x = 200; x < s.width(); ++x) ASSERT_EQ(Rgb(s, x, 300), 0u) << x;
  // Rows below 250 hold nothing (the span on row 1100 lies below the 800-row image).
  for (int y = 250; y < s.height(); ++y) {
    if (y == 300) continue;
    for (int x = 0; x < s.width(); x += 3) ASSERT_EQ(Rgb(s, x, y), DevTestCheckerAt(x, y)) << x << "," << y;
  }
  // The span of value 0 at opacity 200 pulls 255 down to 255 - 255 * 200 / 255 = 55 in rows 100..149.
  EXPECT_NE(Rgb(s, 175, 120), Rgb(s, 175, 160));
}

TEST_F(DevTestWin, CircleOverlapKeepsTheGreaterValue) {
  FormDevTest->ButtonCircleClick();
  const QImage s = Shown();
  // (115, 115) lies in both circles, (85, 85) only in the first (128), (160, 160) only in the
  // second (64); all three on cells of the same checker colour.
  EXPECT_EQ(Rgb(s, 115, 115), Rgb(s, 85, 85));
  EXPECT_NE(Rgb(s, 85, 85), DevTestCheckerAt(85, 85));
  EXPECT_GT(Rgb(s, 160, 160) & 0xFF, Rgb(s, 85, 85) & 0xFF);
  EXPECT_NE(Rgb(s, 160, 160), DevTestCheckerAt(160, 160));
  EXPECT_EQ(Rgb(s, 300, 300), DevTestCheckerAt(300, 300));
}

TEST_F(DevTestWin, ClipLineDrawsOnlyInsideItsSquare) {
  FormDevTest->ButtonClipLineClick();
  const QImage s = Shown();
  int inside = 0;
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      const bool in = x >= 300 && x < 600 && y >= 300 && y < 600;
      if (in) {
        inside += Rgb(s, x, y) != 0xFFFFFFu;
      } else {
        ASSERT_EQ(Rgb(s, x, y), 0xFFFFFFu) << x << "," << y;
      }
    }
  }
  EXPECT_GT(inside, 100);
}

TEST_F(DevTestWin, CurvesLieAtTheirFormulaPositions) {
  // "Curve": every curve's pixel marked, and nothing else.
  FormDevTest->ButtonCurveClick();
  QImage s = Shown();
  std::vector<std::vector<bool>> on(s.height(), std::vector<bool>(s.width(), false));
  for (int k = 0; k < 7; ++k) {
    for (int x = 100; x <= 612; ++x) {
      const int y = static_cast<int>(DevTestCurve(k, (x - 100) / 512.0) * -512 + 612);
      ASSERT_NE(Rgb(s, x, y), 0xFFFFFFu) << k << " " << x;
      on[y][x] = true;
    }
  }
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      if (!on[y][x]) {
        ASSERT_EQ(Rgb(s, x, y), 0xFFFFFFu) << x << "," << y;
      }
    }
  }

  // "Curve2": the magenta curve is drawn last, so it holds its colour everywhere.
  FormDevTest->ButtonCurve2Click();
  s = Shown();
  const int w = s.width(), h = s.height();
  for (int x = 0; x < w; ++x) {
    const double t = static_cast<double>(x) / w;
    const int magenta = static_cast<int>(h - (3 - 2 * t) * t * t * h);
    if (magenta < h) {
      ASSERT_EQ(Rgb(s, x, magenta), 0xFF00FFu) << x;
    }
    for (const int y : {static_cast<int>(h - t * h), static_cast<int>(h - std::sin(M_PI * t / 2) * h),
                        static_cast<int>((1 - std::cos(M_PI * t)) * -0.5 * h + h)}) {
      if (y < h) {
        ASSERT_NE(Rgb(s, x, y), 0xFFFFFFu) << x << "," << y;
      }
    }
  }
}

TEST_F(DevTestWin, PathFillMatchesQPainterEvenOddFill) {
  FormDevTest->ButtonPathClick();
  const QImage s = Shown();
  QImage oracle(s.size(), QImage::Format_RGB32);
  oracle.fill(Qt::white);
  {
    QPainter p(&oracle);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int k = 0; k < 20; ++k) {
      QPainterPath path;
      path.setFillRule(Qt::OddEvenFill);
      const auto points = DevTestHeart(k);
      ASSERT_GE(points.size(), 3u);
      path.moveTo(points[0].x, points[0].y);
      for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i].x, points[i].y);
      path.closeSubpath();
      p.drawPath(path);
    }
  }
  // Ink where the oracle is mostly covered, none where it is untouched; edges may differ.
  int inked = 0, wrong = 0;
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      const int cover = 255 - qRed(oracle.pixel(x, y));
      const bool ink = Rgb(s, x, y) != 0xFFFFFFu;
      inked += cover > 0;
      if ((cover >= 192 && !ink) || (cover == 0 && ink)) ++wrong;
    }
  }
  ASSERT_GT(inked, 1000);
  EXPECT_LT(wrong, inked / 100) << wrong << " of " << inked;
}

TEST_F(DevTestWin, TextOutInksOnlyItsCell) {
  FormDevTest->ButtonTextOutClick();
  const QImage s = Shown();
  int ink = 0;
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      if (Rgb(s, x, y) == 0xFFFFFFu) continue;
      ++ink;
      ASSERT_GE(y, 300) << x;
      ASSERT_LT(y, 420) << x;
    }
  }
  EXPECT_GT(ink, 500);
}

TEST_F(DevTestWin, NearestTexmapQuadsCopyTheTextureMirroredTurnedOrReplicated) {
  FormDevTest->ButtonTexmapClick();
  const QImage s = Shown();
  kelm::CImage32 t8, t7;
  DevTestTexture8(t8);
  DevTestTexture7(t7);
  const auto tex = [](const kelm::CImage32& t, int u, int v) { return t.PixelGet(u, v).Value() & 0xFFFFFFu; };
  struct Case {
    const char* name;
    const kelm::CImage32* t;
    int x, y, side, scale;
    int kind;  // 0 as is, 1 mirrored, 2 half turn, 3 quarter turn
  };
  const Case cases[] = {
      {"1:1", &t8, 1, 1, 8, 1, 0},    {"mirrored", &t8, 40, 1, 8, 1, 1}, {"half turn", &t8, 80, 1, 8, 1, 2},
      {"quarter turn", &t8, 120, 1, 8, 1, 3}, {"7 at 1:1", &t7, 1, 20, 7, 1, 0}, {"7 mirrored", &t7, 40, 20, 7, 1, 1},
      {"3x", &t8, 1, 40, 8, 3, 0},    {"4x", &t8, 1, 80, 8, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = c.side;
    for (int j = 0; j < n * c.scale; ++j) {
      for (int i = 0; i < n * c.scale; ++i) {
        const int a = i / c.scale, b = j / c.scale;
        int u = a, v = b;
        if (c.kind == 1) u = n - 1 - a;
        if (c.kind == 2) u = n - 1 - a, v = n - 1 - b;
        if (c.kind == 3) u = b, v = n - 1 - a;
        ASSERT_EQ(Rgb(s, c.x + i, c.y + j), tex(*c.t, u, v)) << i << "," << j;
      }
    }
  }
}

TEST_F(DevTestWin, MipmapRowsHoldEveryLevelAtItsSideAndColour) {
  FormDevTest->ButtonMipmapClick();
  const QImage s = Shown();
  struct Row {
    int y;
    std::array<int, 10> sides;
    uint32_t colour;
    int fullLevels;    // levels wholly in the colour
    int cornerLevels;  // levels whose top-left pixel is in the colour
  };
  // Tiled: level 6 is 2 x 2 like level 5, so only its top-left pixel is made and the 1 x 1
  // levels after it average that pixel with empty ones. Plain, blended: each 1 x 1 level built
  // from a 1 x 1 one keeps a quarter of its alpha; copied, its colour shows whole.
  const Row rows[] = {
      {10, {64, 32, 16, 8, 4, 2, 2, 1, 1, 1}, 0x00FF00u, 6, 7},
      {84, {64, 32, 16, 8, 4, 2, 1, 1, 1, 1}, 0x64B726u, 7, 7},
      {158, {64, 32, 16, 8, 4, 2, 1, 1, 1, 1}, 0x64B726u, 10, 10},
  };
  for (const Row& r : rows) {
    int x = 10;
    for (int k = 0; k < 10; ++k) {
      SCOPED_TRACE(std::to_string(r.y) + " level " + std::to_string(k));
      const int side = r.sides[k];
      if (k < r.cornerLevels) {
        EXPECT_EQ(Rgb(s, x, r.y), r.colour);
      } else {
        EXPECT_NE(Rgb(s, x, r.y), r.colour);
        EXPECT_NE(Rgb(s, x, r.y), 0xFF0000u);
      }
      if (k < r.fullLevels) {
        EXPECT_EQ(Rgb(s, x + side - 1, r.y + side - 1), r.colour);
      } else if (side > 1) {
        EXPECT_EQ(Rgb(s, x + side - 1, r.y + side - 1), 0xFF0000u);
      }
      // Red to the right of and below the level.
      EXPECT_EQ(Rgb(s, x + side, r.y), 0xFF0000u);
      EXPECT_EQ(Rgb(s, x, r.y + side), 0xFF0000u);
      x += side + 10;
    }
  }
}

TEST_F(DevTestWin, RotAtAngleZeroNearestIsTheSourceWindow) {
  FormDevTest->ButtonRotClick();
  const QImage s = Shown();
  const struct {
    int kind, side, y;
  } rows[] = {{0, 20, 1}, {1, 4, 101}, {2, 4, 201}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    kelm::CImage32 src;
    DevTestRotSource(r.kind, src);
    const int off = src.Width() / 2 - r.side / 2;
    for (int j = 0; j < r.side; ++j)
      for (int i = 0; i < r.side; ++i)
        ASSERT_EQ(Rgb(s, 1 + i, r.y + j), src.PixelGet(off + i, off + j).Value() & 0xFFFFFFu) << i << "," << j;
  }
}

TEST_F(DevTestWin, SixteenBitAreaCoverMatchesAnExactAreaAverage) {
  VELMIO_REQUIRE_PACKAGE("python3", velmio::testing_deps::HaveFile("/usr/bin/python3"));
  FormDevTest->Button16bppClick();
  const QImage s = Shown();
  // The 32 x 32 picture: 0xFFFF with a 10 x 10 square of 0 at (2, 2); each of the 14 x 14
  // pixels is the average over the source area it covers, weighted by the overlap.
  QProcess py;
  py.start("/usr/bin/python3",
           {"-c",
            "src = [[0 if 2 <= x < 12 and 2 <= y < 12 else 65535 for x in range(32)] for y in range(32)]\n"
            "k = 32 / 14\n"
            "def ov(a, b, i): return max(0.0, min(b, i + 1) - max(a, i))\n"
            "out = []\n"
            "for y in range(14):\n"
            "  for x in range(14):\n"
            "    x0, x1, y0, y1 = x * k, (x + 1) * k, y * k, (y + 1) * k\n"
            "    acc = sum(src[j][i] * ov(x0, x1, i) * ov(y0, y1, j) for j in range(32) for i in range(32))\n"
            "    out.append(int(acc / (k * k)))\n"
            "print(' '.join(map(str, out)))\n"});
  ASSERT_TRUE(py.waitForFinished(60000));
  ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
  const QStringList values = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(' ');
  ASSERT_EQ(values.size(), 196);
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 14; ++x) {
      const int expected = values[y * 14 + x].toInt() >> 8;
      const uint32_t p = Rgb(s, x + 10, y + 10);
      EXPECT_EQ(p & 0xFFFF, 0u);
      EXPECT_NEAR(int(p >> 16), expected, 1) << x << "," << y;
    }
  }
  EXPECT_EQ(Rgb(s, 24, 10), 0xFFFFFFu);
}

TEST_F(DevTestWin, GradBandsStartGreenAndNeverReachRed) {
  TFormDevTest* f = FormDevTest;
  f->View.Fill(TBpp32::FromValue(0xFF0000FFu));
  f->ButtonGradClick();
  const QImage s = Shown();
  const int w = s.width();
  ASSERT_EQ(f->Lines().size(), 4u);
  for (const std::string& l : f->Lines()) EXPECT_TRUE(std::regex_match(l, std::regex("-?\\d+ ms"))) << l;
  for (int x = 0; x < w; x += 5) ASSERT_EQ(Rgb(s, x, 100), 0x0000FFu) << x;
  EXPECT_EQ(Rgb(s, 0, 50), 0x00FF00u);
  EXPECT_EQ(Rgb(s, 0, 150), 0x00FF00u);
  EXPECT_EQ(Rgb(s, 0, 300), 0x00FF00u);
  EXPECT_EQ(Rgb(s, 0, 500), 0x00FE00u);
  for (const int y : {50, 150, 300, 500}) {
    for (int x = 0; x < w; ++x) ASSERT_NE(Rgb(s, x, y), 0xFF0000u) << x << "," << y;
  }
  // Band 2 at the last column: red 255 (w - 1) / w and green 255 / w, truncated.
  const double t = double(w - 1) / w;
  EXPECT_EQ(Rgb(s, w - 1, 150), (uint32_t(int(255 * t)) << 16) | (uint32_t(int(255 * (1 - t))) << 8));

  f->ButtonGradOkClick();
  EXPECT_EQ(f->Lines().size(), 2u);
  const QImage ok = Shown();
  EXPECT_EQ(Rgb(ok, 3, 100), 0x0000FFu);
}

TEST_F(DevTestWin, HashPrintsItsLinesAndPlotsTheZlibCrc) {
  DevTestSizes& n = DevTestConfig();
  n.hashDraws = 30000;
  n.hashRandDraws = 20000;
  TFormDevTest* f = FormDevTest;
  f->ButtonHashClick();
  const std::vector<std::string>& lines = f->Lines();
  ASSERT_EQ(lines.size(), 1020u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::regex_match(lines[i], std::regex("-?\\d+ ms"))) << lines[i];
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "dice 10");
  std::array<int, 10> counts{};
  for (int k = 0; k < 1000; ++k) {
    const uint32_t d = kelm::NRandHash(uint64_t(n.hashDraws) + k, 0) % 10;
    ++counts[d];
    ASSERT_EQ(lines[6 + k], std::to_string(d)) << k;
  }
  EXPECT_EQ(lines[1006], "");
  EXPECT_EQ(lines[1007], "sum2 10");
  int total = 0;
  for (int d = 0; d < 10; ++d) {
    EXPECT_EQ(lines[1008 + d], std::to_string(counts[d]));
    total += std::stoi(lines[1008 + d]);
  }
  EXPECT_EQ(total, 1000);
  EXPECT_EQ(lines[1018], "");
  EXPECT_TRUE(std::regex_match(lines[1019], std::regex("-?\\d+")));

  // Plot 4 alone covers (260.., 260..): each pixel darkened once per key landing there.
  std::vector<int> hits(256 * 256, 0);
  for (int i = 0; i < n.hashDraws; ++i) {
    const uint32_t u = uint32_t(i);
    const unsigned char bytes[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    const uint32_t v = uint32_t(crc32(0L, bytes, 4));
    const int x = int((v >> 16) & 0xFF), y = int(v >> 24);
    if (260 + x < f->View.Width() && 260 + y < f->View.Height()) ++hits[y * 256 + x];
  }
  const QImage s = Shown();
  for (int y = 0; y < 256 && 260 + y < s.height(); ++y) {
    for (int x = 0; x < 256 && 260 + x < s.width(); ++x) {
      const uint32_t g = uint32_t(255 - hits[y * 256 + x] % 256);
      ASSERT_EQ(Rgb(s, 260 + x, 260 + y), g << 16 | g << 8 | g) << x << "," << y;
    }
  }
}

TEST_F(DevTestWin, OptimizePrintsThePixelAndThreeTimingsWithoutAUnit) {
  DevTestConfig().optimizeSide = 300;
  TFormDevTest* f = FormDevTest;
  f->AddLine("kept");
  const uint32_t before = f->View.PixelGet(3, 3).Value();
  f->ButtonOptimizeClick();
  const std::vector<std::string>& l = f->Lines();
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[0], "kept");
  EXPECT_EQ(l[1], "Pixel");
  for (int i = 2; i < 6; ++i) {
    ASSERT_TRUE(std::regex_match(l[i], std::regex("\\d+"))) << l[i];
    EXPECT_LE(std::stoi(l[i]), 255);
  }
  EXPECT_TRUE(std::regex_match(l[6], std::regex("No Optimize: -?\\d+")));
  EXPECT_TRUE(std::regex_match(l[7], std::regex("Optimize: -?\\d+")));
  EXPECT_TRUE(std::regex_match(l[8], std::regex("Optimize Clean: -?\\d+")));
  EXPECT_EQ(f->View.PixelGet(3, 3).Value(), before);
}

TEST_F(DevTestWin, SvgPathAndTheLeakButtonsChangeNothingButTheCursorForAMoment) {
  TFormDevTest* f = FormDevTest;
  f->ButtonCircleClick();
  const QImage before = Shown();
  f->AddLine("x");
  for (QPushButton* b : {f->ButtonSVG, f->ButtonLeakPossible, f->ButtonLeakRough}) {
    SCOPED_TRACE(b->text().toStdString());
    const int waits = kelm::WaitCursorCount();
    b->click();
    EXPECT_EQ(kelm::WaitCursorCount(), waits + (b == f->ButtonSVG ? 0 : 1));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(f->Lines().size(), 1u);
  }
}

TEST_F(DevTestWin, BrushPreviewWithoutACurrentBrushDrawsOnlyTheFirst) {
  ASSERT_NE(FormBrush, nullptr);
  TFormDevTest* f = FormDevTest;
  const int saved = FormBrush->brushIndex;
  FormBrush->brushIndex = -1;
  ASSERT_EQ(FormBrush->CurrentBrush(), nullptr);
  f->ButtonBrushPreviewClick();
  FormBrush->brushIndex = saved;
  const QImage s = Shown();
  // The upper 500 x 200 holds the liquify preview; below it the surface stays white.
  int drawn = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 500; ++x) drawn += Rgb(s, x, y) != 0xFFFFFFu;
  EXPECT_GT(drawn, 0);
  for (int y = 200; y < 400; ++y)
    for (int x = 0; x < 500; x += 3) ASSERT_EQ(Rgb(s, x, y), 0xFFFFFFu) << x << "," << y;
}

TEST_F(DevTestWin, FillClosedNeedsADocumentAndTakesOneUndoStep) {
  TFormDevTest* f = FormDevTest;
  // No document: nothing happens.
  ASSERT_EQ(MainForm->AC(), nullptr);
  f->ButtonClosedClick();
  EXPECT_EQ(MainForm->ChildList().size(), 0u);

  TMDIChild* doc = NewDoc(200, 160);
  ASSERT_NE(doc, nullptr);
  kelm::CDizovEngine* engine = doc->ac->Core();
  kelm::CDizovSelect* select = engine->CurrentSelect();
  ASSERT_NE(select, nullptr);
  kelm::CImageTile<kelm::CImage8, 128>* mask = &select->mask;
  ASSERT_EQ(mask->Width(), 200);
  // A black ring in the layer encloses an area; the selection mask covers the ring.
  kelm::CDizovLayer* layer = engine->ActiveLayer();
  ASSERT_NE(layer, nullptr);
  for (int y = 40; y < 120; ++y) {
    for (int x = 60; x < 140; ++x) {
      mask->PixelSet(x, y, kelm::TBpp8{255});
      const bool wall = x < 64 || x >= 136 || y < 44 || y >= 116;
      if (wall) layer->img32.PixelSet(x, y, TBpp32::FromValue(0xFF000000u));
    }
  }
  layer->OnUpdate(true);
  auto* undo = doc->ac->Data()->Undo();
  const int steps = undo->count;
  f->ButtonClosedClick();
  EXPECT_EQ(undo->count, steps + 1);
  EXPECT_EQ(f->View.PixelGet(5, 5).Value(), 0xFFFFFFFFu);
}

TEST_F(DevTestWin, XvfbShotAfterEachButton) {
  if (!InXvfbChild("VELMIO_DEVTEST_XVFB_CHILD")) return;
  DevTestConfig().optimizeSide = 300;
  DevTestConfig().hashDraws = 30000;
  DevTestConfig().hashRandDraws = 20000;
  TFormDevTest* f = FormDevTest;
  f->move(20, 20);
  f->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
  for (QPushButton* b : f->findChildren<QPushButton*>()) {
    b->click();
    const QString name = QStringLiteral("dev_test_%1.png").arg(b->objectName());
    // The screen shows the surface as the window draws it.
    const QPoint at = f->mapToGlobal(QPoint(f->ViewX(), f->ViewY()));
    const QImage shot = XvfbScreenshotWhen(name, [&at](const QImage& s) {
      return (s.pixel(at + QPoint(3, 3)) & 0xFFFFFFu) == (FormDevTest->View.PixelGet(3, 3).Value() & 0xFFFFFFu);
    });
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixel(at + QPoint(3, 3)) & 0xFFFFFFu, FormDevTest->View.PixelGet(3, 3).Value() & 0xFFFFFFu)
        << name.toStdString();
  }
  f->hide();
}

}  // namespace
}  // namespace app_test
