// "Tipp ->" at the thread limits 1, 2 and 16 on shrunk sizes: the pipeline's pictures against
// the same seeded figures drawn directly, the time-limited run stopped and resumed on a stepping
// clock, and the lines each test prints.

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>

#include <atomic>
#include <regex>
#include <string>
#include <vector>

#include "app/dev/dev_bench_win.h"
#include "dizov/model/layer.h"
#include "kelm/base/random.h"
#include "kelm/base/run.h"
#include "kelm/base/sys.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/fill/polygon_info.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/blt_type.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

using kelm::TBpp32;
using TippTestTile = kelm::CImageTile<kelm::CImage32, 128>;

DevBenchSizes TippSmall() {
  DevBenchSizes s;
  s.tippSide = 1024;
  s.tippPolygons = 150;
  s.tippPolygonSpread = 200;
  s.tippBlits = 120;
  s.tippBltSource = 64;
  s.tippCircles = 120;
  s.tippCircleRadius = 40.0;
  s.tippCircle2Radius = 300.0;
  s.tippLeakRuns = 3;
  return s;
}

std::atomic<uint64_t> gTippNow{0};
// Each reading is 700 ms after the last: the 1000 ms pass stops after its second batch, the
// 100 ms one after each batch.
uint64_t TippSteppingTick() { return gTippNow += 700; }

const int kTippLimits[] = {1, 2, 16};

class DevDrawTipp : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    DevBenchConfig() = TippSmall();
  }
  void TearDown() override {
    kelm::SetTickSource(nullptr);
    kelm::NSetMaxThread(0);
    FormDevBench->ComboBoxTipp->setCurrentIndex(0);
    DevBenchConfig() = DevBenchSizes{};
    MdiFixture::TearDown();
  }
  // Runs test `item`; returns the lines it added and the documents it opened.
  static std::vector<TMDIChild*> Run(int item, std::vector<std::string>* lines) {
    FormDevBench->ClearMemo();
    FormDevBench->AppendLine("kept");
    FormDevBench->ComboBoxTipp->setCurrentIndex(item);
    const size_t before = MainForm->ChildList().size();
    FormDevBench->ButtonTipp->click();
    *lines = FormDevBench->Lines();
    EXPECT_EQ(lines->front(), "kept");
    lines->erase(lines->begin());
    const std::vector<TMDIChild*> all = MainForm->ChildList();
    return std::vector<TMDIChild*>(all.begin() + std::min(before, all.size()), all.end());
  }
};

std::vector<uint32_t> TippPixels(TMDIChild* w) {
  const TippTestTile& img = w->ac->Core()->ActiveLayer()->img32;
  std::vector<uint32_t> v;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) v.push_back(img.PixelGet(x, y).Value());
  return v;
}
std::vector<uint32_t> TippPixels(const TippTestTile& img) {
  std::vector<uint32_t> v;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) v.push_back(img.PixelGet(x, y).Value());
  return v;
}

void TippExpectLines(const std::vector<std::string>& lines, const std::vector<std::string>& want) {
  ASSERT_EQ(lines.size(), want.size());
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(want[i]))) << i << ": " << lines[i];
}

// The figures of tests 3 and 5 drawn directly, written here from the rule they follow: seed 0,
// then per figure its numbers in the order they are drawn.
void TippDirectPolygons(TippTestTile& img, const DevBenchSizes& cfg) {
  kelm::NRandSeed(0);
  kelm::CPolygonInfo info;
  for (int i = 0; i < cfg.tippPolygons; ++i) {
    const int bx = kelm::NRand() % cfg.tippSide, by = kelm::NRand() % cfg.tippSide;
    kelm::TPolygon pts;
    for (int k = 0; k < 4; ++k) {
      const int x = bx + kelm::NRand() % cfg.tippPolygonSpread;
      const int y = by + kelm::NRand() % cfg.tippPolygonSpread;
      pts.push_back({double(x), double(y)});
    }
    const uint8_t r = uint8_t(kelm::NRand() % 255), g = uint8_t(kelm::NRand() % 255), b = uint8_t(kelm::NRand() % 255);
    kelm::FillPolygon(&info, &img, pts, TBpp32{b, g, r, 255}, 64);
  }
}
void TippDirectCircles(TippTestTile& img, const DevBenchSizes& cfg) {
  kelm::NRandSeed(0);
  for (int i = 0; i < cfg.tippCircles; ++i) {
    kelm::CCircleInfo<TBpp32> info;
    info.alpha = 255;
    const uint8_t r = uint8_t(kelm::NRand() % 255), g = uint8_t(kelm::NRand() % 255), b = uint8_t(kelm::NRand() % 255);
    info.color = TBpp32{b, g, r, 255};
    const int x = kelm::NRand() % cfg.tippSide, y = kelm::NRand() % cfg.tippSide;
    kelm::FillCircle(&info, &img, kelm::CCirclePos{double(x), double(y), cfg.tippCircleRadius});
  }
}

void TippDirectBlits(TippTestTile& img, const DevBenchSizes& cfg) {
  const int s = cfg.tippBltSource, inset = s * 50 / 512;
  kelm::CImage32 src;
  src.Resize(s, s);
  src.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  src.Fill(inset, inset, s - 2 * inset, s - 2 * inset, TBpp32::FromValue(0xFF000000u));
  kelm::CBltInfo<TBpp32> info;
  info.type = kelm::BLT_NORMAL_DA;
  info.opacity = 128;
  kelm::NRandSeed(0);
  for (int i = 0; i < cfg.tippBlits; ++i) {
    const int x = kelm::NRand() % cfg.tippSide, y = kelm::NRand() % cfg.tippSide;
    kelm::BltRect(&info, img, x, y, src, 0, 0, s, s);
  }
}

TEST_F(DevDrawTipp, PipelineMatchesDirectDrawingAtEveryThreadLimit) {
  const DevBenchSizes& cfg = DevBenchConfig();
  const std::string t = R"(-?\d+ \[ms\])";
  for (int limit : kTippLimits) {
    SCOPED_TRACE(limit);
    kelm::NSetMaxThread(limit);
    std::vector<std::string> lines;

    // 1: the whole image painted tile by tile; "Min" paints the one tile its square lies in.
    std::vector<TMDIChild*> docs = Run(0, &lines);
    TippExpectLines(lines, {"", "Test: " + t, "Min: " + t});
    ASSERT_EQ(docs.size(), 2u);
    const std::vector<uint32_t> all = TippPixels(docs[0]);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](uint32_t v) { return (v >> 24) != 255; }), 0);
    const std::vector<uint32_t> min = TippPixels(docs[1]);
    for (int y = 0; y < cfg.tippSide; y += 7) {
      for (int x = 0; x < cfg.tippSide; x += 7) {
        const bool inTile = x >= 128 && x < 256 && y >= 128 && y < 256;
        ASSERT_EQ((min[size_t(y) * cfg.tippSide + x] >> 24) == 255, inTile) << x << "," << y;
      }
    }
    CloseAll();

    // 2: the pipeline's rectangles and the direct ones give one picture.
    docs = Run(1, &lines);
    TippExpectLines(lines, {"", "MT: " + t, "ST: " + t});
    ASSERT_EQ(docs.size(), 2u);
    const std::vector<uint32_t> mt2 = TippPixels(docs[0]);
    EXPECT_TRUE(mt2 == TippPixels(docs[1]));
    EXPECT_EQ(mt2[0], 0u);
    EXPECT_NE(mt2[size_t(5) * cfg.tippSide + 5], 0u);
    EXPECT_EQ(mt2[size_t(cfg.tippSide - 5) * cfg.tippSide + 5], 0u);
    CloseAll();

    // 3 and 5: the pipeline pass equals the figures drawn directly; the second pass draws them
    // again over the first.
    struct Figures {
      int item;
      void (*direct)(TippTestTile&, const DevBenchSizes&);
    };
    // The polygons of test 3 are checked in PipelinePolygonsMatchDirectDrawing.
    for (const Figures& f : {Figures{4, TippDirectCircles}}) {
      SCOPED_TRACE(f.item + 1);
      docs = Run(f.item, &lines);
      TippExpectLines(lines, {"", "MT: " + t, "ST: " + t});
      ASSERT_EQ(docs.size(), 2u);
      TippTestTile want;
      want.Resize(cfg.tippSide, cfg.tippSide);
      f.direct(want, cfg);
      EXPECT_TRUE(TippPixels(docs[0]) == TippPixels(want));
      f.direct(want, cfg);
      EXPECT_TRUE(TippPixels(docs[1]) == TippPixels(want));
      CloseAll();
    }

    // 6: three ways of one circle cover the same pixels.
    docs = Run(5, &lines);
    TippExpectLines(lines, {"", "Tipp: " + t, "ST: " + t, "MT: " + t});
    ASSERT_EQ(docs.size(), 3u);
    const std::vector<uint32_t> a = TippPixels(docs[0]), b = TippPixels(docs[1]), c = TippPixels(docs[2]);
    for (size_t i = 0; i < a.size(); ++i) {
      if ((a[i] >> 24) != (b[i] >> 24) || (a[i] >> 24) != (c[i] >> 24)) {
        ADD_FAILURE() << "alpha differs at " << i;
        break;
      }
    }
    EXPECT_EQ(a[size_t(cfg.tippSide / 2) * cfg.tippSide + cfg.tippSide / 2], 0xFF00FF00u);
    EXPECT_EQ(b[size_t(cfg.tippSide / 2) * cfg.tippSide + cfg.tippSide / 2], 0xFF00FFFFu);
    EXPECT_EQ(c[size_t(cfg.tippSide / 2) * cfg.tippSide + cfg.tippSide / 2], 0xFFFFFF00u);
    CloseAll();
    EXPECT_EQ(FormDevBench->ProgressBar->value(), 0);
  }
}

// Test 3's polygons, drawn tile by tile, equal the same polygons drawn directly at every thread
// limit; each tile's first column once differed.
TEST_F(DevDrawTipp, PipelinePolygonsMatchDirectDrawing) {
  const DevBenchSizes& cfg = DevBenchConfig();
  for (int limit : kTippLimits) {
    SCOPED_TRACE(limit);
    kelm::NSetMaxThread(limit);
    std::vector<std::string> lines;
    const std::vector<TMDIChild*> docs = Run(2, &lines);
    ASSERT_EQ(docs.size(), 2u);
    TippTestTile want;
    want.Resize(cfg.tippSide, cfg.tippSide);
    TippDirectPolygons(want, cfg);
    EXPECT_TRUE(TippPixels(docs[0]) == TippPixels(want));
    TippDirectPolygons(want, cfg);
    EXPECT_TRUE(TippPixels(docs[1]) == TippPixels(want));
    CloseAll();
  }
}

TEST_F(DevDrawTipp, TimeLimitedPassResumesAndTheLoopFinishes) {
  for (int limit : kTippLimits) {
    SCOPED_TRACE(limit);
    kelm::NSetMaxThread(limit);
    kelm::SetTickSource(TippSteppingTick);
    FormDevBench->ProgressBar->setValue(40);
    std::vector<std::string> lines;
    const std::vector<TMDIChild*> docs = Run(3, &lines);
    kelm::SetTickSource(nullptr);
    const std::string t = R"(-?\d+ \[ms\])";
    TippExpectLines(lines,
                    {"", "MT: " + t, R"(MT \(1s\): )" + t, "RESUME", R"(MT \(loop\): )" + t, "DONE", "ST: " + t});
    ASSERT_EQ(docs.size(), 4u);
    // The first pass is the blits drawn directly; the stopped one dropped some that a full
    // second pass draws.
    TippTestTile want;
    want.Resize(DevBenchConfig().tippSide, DevBenchConfig().tippSide);
    TippDirectBlits(want, DevBenchConfig());
    EXPECT_TRUE(TippPixels(docs[0]) == TippPixels(want));
    TippDirectBlits(want, DevBenchConfig());
    EXPECT_FALSE(TippPixels(docs[1]) == TippPixels(want));
    EXPECT_EQ(FormDevBench->ProgressBar->value(), 0);
    CloseAll();
  }
}

TEST_F(DevDrawTipp, LeakTestAndNoChoice) {
  std::vector<std::string> lines;
  EXPECT_TRUE(Run(6, &lines).empty());
  EXPECT_EQ(lines, std::vector<std::string>{"Leak Test Done"});
  EXPECT_TRUE(Run(-1, &lines).empty());
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace app_test
