// The Dev Bench's drawing buttons on shrunk sizes: the lines each prints, the documents each
// opens, and what those documents hold: methods that must agree do, worked pixels, the polygon
// filler against the shoelace area, the falloff curve, and the blend and gamma references
// against Python.

#include <QPushButton>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <locale>
#include <regex>
#include <string>
#include <vector>

#include "app/dev/dev_bench_draw_runs.h"
#include "app/dev/dev_bench_win.h"
#include "dizov/model/layer.h"
#include "kelm/base/airbrush_table.h"
#include "kelm/pixel/pixel_blend.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/python_oracle.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

using kelm::TBpp32;

DevBenchSizes DevDrawSmall() {
  DevBenchSizes s;
  s.bltRectSide = 600;
  s.bltRectInset = 50;
  s.bltCopySide = 1000;
  s.bltCopyPasses = 2;
  s.inlineSide = 300;
  s.inlinePasses = 1;
  s.polygonRandSide = 600;
  s.polygonRandCount = 300;
  s.polygonRandSpread = 60;
  s.polygonCircleSide = 600;
  return s;
}

class DevDraw : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    DevBenchConfig() = DevDrawSmall();
  }
  void TearDown() override {
    DevBenchConfig() = DevBenchSizes{};
    MdiFixture::TearDown();
  }
  // The documents a click of b opened, in the order it opened them.
  static std::vector<TMDIChild*> ClickOpen(QPushButton* b) {
    const size_t before = MainForm->ChildList().size();
    b->click();
    std::vector<TMDIChild*> all = MainForm->ChildList();
    return std::vector<TMDIChild*>(all.begin() + std::min(before, all.size()), all.end());
  }
};

// The 32-bit pixels of a document's active layer, row by row.
std::vector<uint32_t> DevDrawPixels(TMDIChild* w) {
  const kelm::CImageTile<kelm::CImage32, 128>& img = w->ac->Core()->ActiveLayer()->img32;
  std::vector<uint32_t> v;
  v.reserve(size_t(img.Width()) * size_t(img.Height()));
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) v.push_back(img.PixelGet(x, y).Value());
  return v;
}
std::vector<uint64_t> DevDrawPixels64(TMDIChild* w) {
  const kelm::CImageTile<kelm::CImage64, 128>& img = w->ac->Core()->ActiveLayer()->img64;
  std::vector<uint64_t> v;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) v.push_back(img.PixelGet(x, y).Value());
  return v;
}
// Closes one window without its question, as the fixture closes them all.
void DevDrawClose(TMDIChild* w) {
  w->changedOutsideUndo = false;
  if (w->ac != nullptr && w->ac->Data() != nullptr) w->ac->Data()->Undo()->changeCount = 0;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->close();
}
uint32_t DevDrawAt(TMDIChild* w, int x, int y) { return w->ac->Core()->ActiveLayer()->img32.PixelGet(x, y).Value(); }

std::string DevDrawTimed(const std::string& label, const char* unit = " \\[ms\\]") {
  return std::regex_replace(label, std::regex(R"([()/\[\]*.])"), R"(\$&)") + "-?\\d+" + unit;
}

struct DevDrawButtonCase {
  const char* caption;
  QPushButton* TFormDevBench::*button;
  bool clears;
  std::vector<std::string> lines;  // regular expressions, after what was kept
  int documents;
  int side;  // width of every document; 0: not checked
};

std::vector<DevDrawButtonCase> DevDrawButtonCases() {
  const auto t = [](const char* l) { return DevDrawTimed(l); };
  std::vector<std::string> blt = {"CImageTile32: 600 \\* 600 px", ""};
  for (const char* r : {"Rect: 0,0,600,600", "Rect: 50,50,500,500"})
    blt.insert(blt.end(), {r, t("BltRect: "), t("BltRectTiled: "), t("BltRectTiledMT: "), ""});
  const char* circle[] = {"NAA (360): ", "AA  (360): ", "NAA (360 * 50): ", "AA  (360 * 50): "};
  std::vector<std::string> poly2, poly3 = {""};
  for (const char* l : circle) {
    poly2.push_back(t(l));
    poly3.push_back(t((std::string("NoFill ") + l).c_str()));
  }
  return {
      {"Blt Rect", &TFormDevBench::ButtonBltRect, true, blt, 6, 600},
      {"Blt Copy Tiled", &TFormDevBench::ButtonBltCopy, true, {t("BltCopyTiled: "), t("BltRect: ")}, 2, 1000},
      {"BltRect Mask", &TFormDevBench::ButtonBltRectMask, false, {}, 1, 1000},
      {"Inline",
       &TFormDevBench::ButtonInline,
       true,
       {t("BltRect(BLT_NORMAL) 10 times: "), "", t("BltRect(BLT_NORMAL_DA): "), t("CImage32::PixelSetDA: "),
        t("PixelSetDA: "), t("PixelSetDA_Inline: ")},
       4,
       300},
      {"PixelSetBlend", &TFormDevBench::ButtonPixelSetBlend, true, {}, 1, 1000},
      {"Bilinear", &TFormDevBench::Bilinear, false, {}, 3, 10},
      {"Polygon Rand",
       &TFormDevBench::ButtonPolygon,
       true,
       {t("a == 255: "), t("a == 64: "), t("(AA) a == 255: "), t("(AA) a == 64: ")},
       4,
       600},
      {"Polygon Circle", &TFormDevBench::ButtonPolygon2, true, poly2, 4, 600},
      {"Polygon Circle 2", &TFormDevBench::ButtonPolygon3, false, poly3, 0, 0},
      {"Gauss",
       &TFormDevBench::ButtonGauss,
       true,
       {"1\\.0000 : 0\\.6514 : 0\\.1800 : 0\\.0211 : 0\\.0000", DevDrawTimed("Gauss Table (1.0): ", " ms"),
        DevDrawTimed("Gauss Table (1.5): ", " ms")},
       2,
       2000},
      {"Blend", &TFormDevBench::ButtonBlend, false, {}, 3, 1000},
      {"Grad Gamma", &TFormDevBench::ButtonGrad, false, {}, 2, 1000},
  };
}

TEST_F(DevDraw, EveryDrawingButtonPrintsItsLinesAndOpensItsDocuments) {
  TMDIChild* doc = NewDoc(64, 48);
  ASSERT_NE(doc, nullptr);
  const kelm::CDizovEngine* core = doc->ac->Core();
  const std::vector<uint32_t> pixels = DevDrawPixels(doc);
  for (const DevDrawButtonCase& c : DevDrawButtonCases()) {
    SCOPED_TRACE(c.caption);
    QPushButton* b = FormDevBench->*c.button;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text().toStdString(), c.caption);
    FormDevBench->ClearMemo();
    FormDevBench->AppendLine("left from before");
    const std::vector<TMDIChild*> opened = ClickOpen(b);
    std::vector<std::string> lines = FormDevBench->Lines();
    if (!c.clears) {
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.front(), "left from before");
      lines.erase(lines.begin());
    }
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_TRUE(std::regex_match(lines[i], std::regex(c.lines[i]))) << i << ": " << lines[i];
    ASSERT_EQ(int(opened.size()), c.documents);
    for (TMDIChild* w : opened) {
      EXPECT_NE(w, doc);
      EXPECT_EQ(w->ac->Core()->LayerNum(), 1);
      if (c.side != 0) { EXPECT_EQ(w->ac->Core()->Width(), c.side); }
    }
    // The user's document is neither read into nor changed.
    EXPECT_EQ(doc->ac->Core(), core);
    EXPECT_EQ(core->LayerNum(), 1);
    EXPECT_TRUE(DevDrawPixels(doc) == pixels);
    for (TMDIChild* w : opened) DevDrawClose(w);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

TEST_F(DevDraw, BltRectMethodsAgreeAndLeaveTheRestPrepared) {
  const std::vector<TMDIChild*> docs = ClickOpen(FormDevBench->ButtonBltRect);
  ASSERT_EQ(docs.size(), 6u);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const std::vector<uint32_t> first = DevDrawPixels(docs[size_t(run * 3)]);
    for (int m = 1; m < 3; ++m) EXPECT_TRUE(DevDrawPixels(docs[size_t(run * 3 + m)]) == first) << m;
    // The source is transparent at (0, 0) and along both axes (alpha x*y mod 255), so grey stays.
    EXPECT_EQ(first[0], 0xFF808080u);
    EXPECT_EQ(first[599], 0xFF808080u);
  }
  // Outside the inset rectangle the second run leaves the prepared grey and red square alone.
  struct Probe {
    int x, y;
    uint32_t inset;  // expected in the second run
  };
  const Probe probes[] = {{10, 300, 0xFF808080u}, {590, 590, 0xFF808080u}, {580, 300, 0xFF808080u}};
  for (const Probe& p : probes) EXPECT_EQ(DevDrawAt(docs[3], p.x, p.y), p.inset) << p.x << "," << p.y;
  // Inside, the blend of the source over mid grey; the source at (300, 2) is alpha 90, red 45,
  // green 2, blue 128: every channel moves toward it.
  const TBpp32 got = TBpp32::FromValue(DevDrawAt(docs[0], 300, 2));
  EXPECT_EQ(got.a, 255);
  EXPECT_LT(got.r, 0x80);
  EXPECT_GT(got.r, 45);
  EXPECT_LT(got.g, 0x80);
  EXPECT_EQ(got.b, 0x80);
}

TEST_F(DevDraw, BltRectMaskThinsTheRedByTheMask) {
  const std::vector<TMDIChild*> docs = ClickOpen(FormDevBench->ButtonBltRectMask);
  ASSERT_EQ(docs.size(), 1u);
  // The mask erases: 0 keeps the source, 0xFFFF takes it away, 0x8000 about half of it.
  struct Probe {
    int x, y;
    int alpha;  // of opaque red; 0: the destination's clear colour
  };
  const Probe probes[] = {{100, 100, 0},   {499, 100, 0},   {100, 499, 0},   {250, 250, 128}, {699, 699, 128},
                          {600, 300, 128}, {750, 100, 255}, {100, 750, 255}, {999, 999, 255}, {700, 700, 255}};
  for (const Probe& p : probes) {
    const TBpp32 v = TBpp32::FromValue(DevDrawAt(docs[0], p.x, p.y));
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_NEAR(v.a, p.alpha, 1);
    if (p.alpha != 0) { EXPECT_EQ(v.Value() & 0xFFFFFFu, 0xFF0000u); }
  }
}

TEST_F(DevDraw, InlineBlendWorkedPixelsAndStagesAgree) {
  struct Case {
    uint32_t s, d, out;
  };
  // T = 12240 + 3312 - 48 * 13 = 15552: alpha 60, green (136 * 3312 + 255 * 12240) / 15552 = 229.
  const Case cases[] = {{0x3044FF44u, 0x10448844u, 0x3C44E544u},
                        {0x00123456u, 0x00654321u, 0x00654321u},  // both transparent: unchanged
                        {0xFF102030u, 0x00FFFFFFu, 0xFF102030u},  // opaque source over nothing
                        {0x00102030u, 0x80FFFFFFu, 0x80FFFFFFu}};  // transparent source
  for (const Case& c : cases) {
    TBpp32 d = TBpp32::FromValue(c.d);
    DevBenchInlineBlend(&d, TBpp32::FromValue(c.s));
    EXPECT_EQ(d.Value(), c.out) << std::hex << c.s << " over " << c.d;
  }
  const std::vector<TMDIChild*> docs = ClickOpen(FormDevBench->ButtonInline);
  ASSERT_EQ(docs.size(), 4u);
  // The image's own pixel write and the inline kernel are one formula.
  EXPECT_TRUE(DevDrawPixels(docs[1]) == DevDrawPixels(docs[2]));
  EXPECT_EQ(DevDrawAt(docs[3], 0, 0), 0x3C44E544u);
  EXPECT_EQ(DevDrawAt(docs[3], 299, 299), 0x3C44E544u);
}

TEST_F(DevDraw, PixelSetBlendTouchesOnlyItsSquares) {
  const std::vector<TMDIChild*> docs = ClickOpen(FormDevBench->ButtonPixelSetBlend);
  ASSERT_EQ(docs.size(), 1u);
  const std::vector<uint32_t> px = DevDrawPixels(docs[0]);
  ASSERT_EQ(px.size(), 1000000u);
  // Multiplying grey by red leaves only red; adding green to that lights green.
  TBpp32 mul = TBpp32::FromValue(0xFF808080u), both;
  const TBpp32 red = TBpp32::FromValue(0xFFFF0000u), green = TBpp32::FromValue(0xFF00FF00u);
  kelm::PixelSetMulDA(&mul, &red, 255);
  both = mul;
  kelm::PixelSetAddDA(&both, &green, 255);
  TBpp32 add = TBpp32::FromValue(0xFF808080u);
  kelm::PixelSetAddDA(&add, &green, 255);
  for (int y = 0; y < 1000; ++y) {
    for (int x = 0; x < 1000; ++x) {
      const bool inMul = x < 300 && y < 300, inAdd = x >= 100 && x < 400 && y >= 100 && y < 400;
      const uint32_t want = inMul && inAdd ? both.Value() : inMul ? mul.Value() : inAdd ? add.Value() : 0xFF808080u;
      if (px[size_t(y) * 1000 + x] != want) {
        ADD_FAILURE() << x << "," << y << ": " << std::hex << px[size_t(y) * 1000 + x] << " not " << want;
        return;
      }
    }
  }
  EXPECT_NE(mul.Value(), 0xFF808080u);
  EXPECT_NE(both.Value(), mul.Value());
}

TEST_F(DevDraw, BilinearShowsThreeTransitionsFromDarkToLight) {
  const std::vector<TMDIChild*> docs = ClickOpen(FormDevBench->Bilinear);
  ASSERT_EQ(docs.size(), 3u);
  std::vector<std::vector<uint32_t>> seen;
  for (TMDIChild* w : docs) {
    const std::vector<uint32_t> px = DevDrawPixels(w);
    ASSERT_EQ(px.size(), 100u);
    for (int y = 0; y < 10; ++y) {
      // Every row alike, dark on the left, light on the right, never outside the two greys.
      for (int x = 0; x < 10; ++x) {
        // Rows of one source row differ at most by the kernels' rounding.
        EXPECT_NEAR(TBpp32::FromValue(px[size_t(y) * 10 + x]).r, TBpp32::FromValue(px[size_t(x)]).r, 1);
        const TBpp32 v = TBpp32::FromValue(px[size_t(x)]);
        EXPECT_EQ(v.a, 255);
        EXPECT_EQ(v.r, v.g);
        EXPECT_GE(v.r, 0x3A);  // bicubic may ring a little past the ends
        EXPECT_LE(v.r, 0xA6);
      }
    }
    EXPECT_NEAR(TBpp32::FromValue(px[0]).r, 0x40, 6);
    EXPECT_NEAR(TBpp32::FromValue(px[9]).r, 0xA0, 6);
    seen.push_back(px);
  }
  EXPECT_FALSE(seen[0] == seen[1] && seen[1] == seen[2]);
}

TEST_F(DevDraw, PolygonCircleCoversTheShoelaceArea) {
  const std::vector<TMDIChild*> docs = ClickOpen(FormDevBench->ButtonPolygon2);
  ASSERT_EQ(docs.size(), 4u);
  const int side = DevBenchConfig().polygonCircleSide;
  const double r = side / 2 - 1;
  const double pi = 3.141592653589793;
  const int ns[] = {360, 360, 18000, 18000};
  for (int g = 0; g < 4; ++g) {
    SCOPED_TRACE(g);
    const double n = ns[g];
    const double area = 0.5 * n * r * r * std::sin(2.0 * pi / n);
    double covered = 0, alphaSum = 0;
    for (uint32_t v : DevDrawPixels(docs[size_t(g)])) {
      covered += (v >> 24) != 0;
      alphaSum += (v >> 24) / 255.0;
      if ((v >> 24) != 0) { ASSERT_EQ(v & 0xFFFFFFu, 0u); }
    }
    if (g % 2 == 0) {
      EXPECT_NEAR(covered, area, area * 0.001);
      EXPECT_EQ(alphaSum, covered);  // no partial pixels without anti-aliasing
    } else {
      EXPECT_NEAR(alphaSum, area, area * 0.0005);
      EXPECT_GT(covered, alphaSum);  // the rim is partly covered
    }
  }
}

TEST_F(DevDraw, PolygonRandDrawsTheSameFiguresEveryTime) {
  std::vector<std::vector<uint32_t>> first;
  for (int round = 0; round < 2; ++round) {
    const std::vector<TMDIChild*> docs = ClickOpen(FormDevBench->ButtonPolygon);
    ASSERT_EQ(docs.size(), 4u);
    for (size_t i = 0; i < docs.size(); ++i) {
      const std::vector<uint32_t> px = DevDrawPixels(docs[i]);
      if (round == 0) {
        EXPECT_GT(std::count_if(px.begin(), px.end(), [](uint32_t v) { return v != 0; }), 1000) << i;
        first.push_back(px);
      } else {
        EXPECT_TRUE(px == first[i]) << i;
      }
    }
    CloseAll();
  }
  // Opacity 64 lets the transparent ground show through where 255 does not.
  const auto translucent = [](const std::vector<uint32_t>& v) {
    return std::count_if(v.begin(), v.end(), [](uint32_t p) { return (p >> 24) != 0 && (p >> 24) != 255; });
  };
  EXPECT_EQ(translucent(first[0]), 0);
  EXPECT_GT(translucent(first[1]), 0);
  EXPECT_GT(translucent(first[2]), 0);  // anti-aliased edges
}

TEST_F(DevDraw, GaussValuesIgnoreTheLocaleAndTheCurvesFollowTheFormula) {
  if (!velmio::testing_deps::HaveGermanLocale()) return;
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  const std::locale savedGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
  std::vector<TMDIChild*> docs = ClickOpen(FormDevBench->ButtonGauss);
  std::locale::global(savedGlobal);
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_FALSE(FormDevBench->Lines().empty());
  EXPECT_EQ(FormDevBench->Lines()[0], "1.0000 : 0.6514 : 0.1800 : 0.0211 : 0.0000");
  ASSERT_EQ(docs.size(), 2u);
  // Every table curve starts at the top of the analytic one: (0, 45), red over black.
  EXPECT_EQ(DevDrawAt(docs[0], 0, 45), 0xFFFF0000u);
  EXPECT_EQ(DevDrawAt(docs[0], 1999, 300), 0xFFFF0000u);
  // The table of power 1.0 lies within a pixel of the analytic curve: in every column one pure
  // red pixel is within one row of it.
  for (int x = 0; x < 2000; ++x) {
    const int ya = 300 - int(kelm::CDistanceTable::Gauss(x / 2000.0, 1.0) * 255.0);
    bool near = false;
    for (int y = std::max(0, ya - 1); y <= std::min(399, ya + 1); ++y) near |= DevDrawAt(docs[0], x, y) == 0xFFFF0000u;
    if (!near) {
      ADD_FAILURE() << "column " << x << " has no table point near row " << ya;
      break;
    }
  }
  // Above the curves the paper stays white.
  EXPECT_EQ(DevDrawAt(docs[0], 1000, 10), 0xFFFFFFFFu);
  // The airbrush dab: dark at its centre, white outside its circle.
  const TBpp32 centre = TBpp32::FromValue(DevDrawAt(docs[1], 1000, 1000));
  EXPECT_EQ(centre.a, 255);
  EXPECT_LT(centre.r, 16);
  EXPECT_EQ(DevDrawAt(docs[1], 10, 10), 0xFFFFFFFFu);
}

// The pixel values of both references for every pair, as Python computes them.
const char* const kDevDrawBlendOracle = R"PY(
import sys
def div255(x):
    return (x + ((x + 1) >> 8) + 1) >> 8
def ref(s, d):
    sa = s[3] / 255.0; da = d[3] / 255.0
    t = (1 - sa) * da; oa = sa + t
    if oa == 0:
        return (0, 0, 0, 0)
    return tuple(int((s[k] / 255.0 * sa + d[k] / 255.0 * t) / oa * 255.0) for k in range(3)) + (int(oa * 255.0),)
def integer(s, d):
    v = div255(s[3] * 255); w = div255((255 - v) * d[3]); oa = v + w
    if oa == 0:
        return (0, 0, 0, 0)
    return tuple((s[k] * v + d[k] * w) // oa for k in range(3)) + (oa,)
out = bytearray()
for i in range(256):
    for j in range(256):
        s = (i, j, 128, i)
        d = (0, i, j, j)
        out += bytes(ref(s, d)) + bytes(integer(s, d))
sys.stdout.write(out.hex())
)PY";

TEST_F(DevDraw, BlendReferencesEqualPythonOverEveryPair) {
  std::string hex;
  if (!velmio::testing_python::RunPython(kDevDrawBlendOracle, &hex)) return;
  ASSERT_EQ(hex.size(), size_t(256 * 256 * 16));
  const std::vector<TMDIChild*> docs = ClickOpen(FormDevBench->ButtonBlend);
  ASSERT_EQ(docs.size(), 3u);
  const auto byteAt = [&hex](size_t k) { return uint8_t(std::stoi(hex.substr(k * 2, 2), nullptr, 16)); };
  int mismatches = 0, largestL = 0;
  for (int i = 0; i < 256; ++i) {
    for (int j = 0; j < 256; ++j) {
      const size_t at = (size_t(i) * 256 + size_t(j)) * 8;
      const TBpp32 f{byteAt(at), byteAt(at + 1), byteAt(at + 2), byteAt(at + 3)};
      const TBpp32 n{byteAt(at + 4), byteAt(at + 5), byteAt(at + 6), byteAt(at + 7)};
      const TBpp32 gotF = TBpp32::FromValue(DevDrawAt(docs[1], j, i));
      const TBpp32 gotI = TBpp32::FromValue(DevDrawAt(docs[2], j, i));
      if (gotF.Value() != f.Value() || gotI.Value() != n.Value()) {
        if (++mismatches < 5) {
          ADD_FAILURE() << i << "," << j << std::hex << ": F " << gotF.Value() << " / " << f.Value() << ", I "
                        << gotI.Value() << " / " << n.Value();
        }
      }
      const TBpp32 l = TBpp32::FromValue(DevDrawAt(docs[0], j, i));
      for (int k : {std::abs(l.r - f.r), std::abs(l.g - f.g), std::abs(l.b - f.b), std::abs(l.a - f.a)})
        largestL = std::max(largestL, k);
    }
  }
  EXPECT_EQ(mismatches, 0);
  std::cout << "largest channel difference of the library blend from the reference: " << largestL << "\n";
  // The worked corners: both transparent gives nothing; an opaque source gives itself.
  EXPECT_EQ(DevDrawAt(docs[1], 0, 0), 0u);
  EXPECT_EQ(DevDrawAt(docs[2], 0, 0), 0u);
  EXPECT_EQ(DevDrawAt(docs[1], 77, 255), (TBpp32{255, 77, 128, 255}.Value()));
  EXPECT_EQ(DevDrawAt(docs[2], 77, 255), (TBpp32{255, 77, 128, 255}.Value()));
  // Only the top-left 256 x 256 is set.
  for (TMDIChild* w : docs) {
    EXPECT_EQ(DevDrawAt(w, 256, 10), 0u);
    EXPECT_EQ(DevDrawAt(w, 10, 256), 0u);
    EXPECT_EQ(DevDrawAt(w, 999, 999), 0u);
  }
}

const char* const kDevDrawGammaOracle = R"PY(
import math
rows = []
for lower in (False, True):
    for x in range(1000):
        v = x / 1000
        if lower and v != 0:
            v = math.pow(v, 0.45454545454545453)
        rows.append("%d %d" % (int(v * 255.0), int(v * 65535.0)))
print(" ".join(rows))
)PY";

TEST_F(DevDraw, GradGammaEqualsPythonsPower) {
  std::string out;
  if (!velmio::testing_python::RunPython(kDevDrawGammaOracle, &out)) return;
  const std::vector<double> v = velmio::testing_python::ParseNumbers(out);
  ASSERT_EQ(v.size(), 4000u);
  // The worked column x = 500.
  EXPECT_EQ(v[1000], 127);
  EXPECT_EQ(v[1001], 32767);
  EXPECT_EQ(v[3000], 186);
  EXPECT_EQ(v[3001], 47823);
  const std::vector<TMDIChild*> docs = ClickOpen(FormDevBench->ButtonGrad);
  ASSERT_EQ(docs.size(), 2u);
  const std::vector<uint32_t> p32 = DevDrawPixels(docs[0]);
  const std::vector<uint64_t> p64 = DevDrawPixels64(docs[1]);
  ASSERT_EQ(p32.size(), 1000000u);
  ASSERT_EQ(p64.size(), 1000000u);
  int bad = 0;
  for (int y = 0; y < 1000 && bad < 5; ++y) {
    for (int x = 0; x < 1000; ++x) {
      const size_t k = (y < 500 ? 0 : 2000) + size_t(x) * 2;
      const uint32_t g8 = uint32_t(v[k]);
      const uint64_t g16 = uint64_t(v[k + 1]);
      const uint32_t want32 = 0xFF000000u | g8 << 16 | g8 << 8 | g8;
      const uint64_t want64 = 0xFFFF000000000000ull | g16 << 32 | g16 << 16 | g16;
      if (p32[size_t(y) * 1000 + x] != want32 || p64[size_t(y) * 1000 + x] != want64) {
        ADD_FAILURE() << x << "," << y;
        ++bad;
      }
    }
  }
}

}  // namespace
}  // namespace app_test
