// The Brush Test window: its controls and first items, the segment table, the circular stroke's
// points (the worked radius, the five points of "4", no points for no segments), the caption of a
// run on an injected clock with etc = total - draw - blt - mm and every counter zeroed after it,
// draw time above zero in both modes with the brush tool, the 750 x 750 view area at every canvas
// size, and that runs leave no document, the resident memory and the shared settings (the tablet
// preset, the grid) as they were.

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <cmath>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "app/dev/dev_brush_win.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/release_freed_memory.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/brush_info.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/memcheck.h"
#include "tests/support/resident_memory.h"

namespace app_test {
namespace {

using Pts = std::vector<kelm::CVector2<double>>;

// A clock that moves 7 ms at every reading.
uint64_t DevBrushTicks() {
  static uint64_t now = 1000;
  return now += 7;
}

class DevBrush : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    ASSERT_NE(FormDevBrush, nullptr);
    savedSize_ = kelm::AM()->control->BrushInfo()->Size();
  }
  void TearDown() override {
    kelm::SetTickSource(nullptr);
    kelm::DizovBench()->SetEnabled(false);
    kelm::DizovBench()->ClearAll();
    kelm::AM()->control->BrushInfo()->SetSize(savedSize_, false);
    MdiFixture::TearDown();
  }
  double savedSize_ = 0;
};

TEST_F(DevBrush, ControlsAndFirstItems) {
  TFormDevBrush* f = FormDevBrush;
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Brush Test"));
  EXPECT_EQ(f->ClientWidth(), 800);
  EXPECT_EQ(f->ClientHeight(), 800);
  EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(f->ComboBoxDiv->currentText(), QStringLiteral("16"));
  EXPECT_EQ(f->ComboBoxCanvas->currentText(), QStringLiteral("3,000 px 25 %"));
  EXPECT_EQ(f->ComboBoxCanvas->count(), 3);
  EXPECT_TRUE(f->CheckBoxProcess->isChecked());
  EXPECT_EQ(f->CheckBoxProcess->text(), QStringLiteral("Process Msg"));
  EXPECT_EQ(f->ButtonStroke->text(), QStringLiteral("Mouse Stroke"));
  EXPECT_EQ(f->ButtonFill->text(), QStringLiteral("Fill Brush"));
  EXPECT_EQ(f->ButtonFill->geometry(), QRect(111, 32, 66, 25));
}

TEST_F(DevBrush, SegmentsPerItem) {
  const struct {
    int index, segments;
  } cases[] = {{0, 4}, {1, 8}, {2, 16}, {3, 64}, {4, 256}, {5, 2560}, {6, 25600}, {-1, 1}};
  for (const auto& c : cases) {
    FormDevBrush->ComboBoxDiv->setCurrentIndex(c.index);
    EXPECT_EQ(FormDevBrush->GetDiv(), c.segments) << c.index;
  }
  FormDevBrush->ComboBoxDiv->setCurrentIndex(2);
}

TEST_F(DevBrush, StrokePointsRunClockwiseFromTheTop) {
  kelm::AM()->control->BrushInfo()->SetSize(2000, false);
  ASSERT_EQ(kelm::AM()->control->BrushInfo()->Size(), 2000);
  // Radius 3000 * 0.5 - 1000 - 10 = 490 around (1500, 1500).
  const struct {
    const char* name;
    int div;
    Pts expected;
  } cases[] = {
      {"four", 4, {{1500, 1010}, {1990, 1500}, {1500, 1990}, {1010, 1500}, {1500, 1010}}},
      {"one", 1, {{1500, 1010}, {1500, 1010}}},
      {"none", 0, {}},
      {"negative", -3, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pts points = {{7, 7}};
    TFormDevBrush::SetStroke(3000, points, c.div);
    ASSERT_EQ(points.size(), c.expected.size());
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].x, c.expected[i].x, 1e-9) << i;
      EXPECT_NEAR(points[i].y, c.expected[i].y, 1e-9) << i;
      EXPECT_FALSE(std::isnan(points[i].x));
    }
  }
}

TEST_F(DevBrush, CaptionSplitsTheTimeAndTheCountersAreZeroAfter) {
  kelm::AM()->tool->SetBrushPen();
  kelm::AM()->control->BrushInfo()->SetSize(20, false);
  kelm::DizovBench()->SetEnabled(true);
  kelm::SetTickSource(DevBrushTicks);
  const std::regex caption(R"((-?\d+) ms -> (-?\d+) : (-?\d+) : (-?\d+) : (-?\d+) \(draw : blt : mm : etc\))");
  for (QPushButton* b : {FormDevBrush->ButtonStroke, FormDevBrush->ButtonFill}) {
    SCOPED_TRACE(b->text().toStdString());
    FormDevBrush->ComboBoxDiv->setCurrentIndex(1);
    b->click();
    const std::string text = FormDevBrush->windowTitle().toStdString();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, caption)) << text;
    const int total = std::stoi(m[1]), draw = std::stoi(m[2]), blt = std::stoi(m[3]), mm = std::stoi(m[4]);
    EXPECT_EQ(std::stoi(m[5]), total - draw - blt - mm);
    EXPECT_GT(total, 0);
    // The dabs are timed: with the clock moving at every reading no drawing span can be 0.
    EXPECT_GT(draw, 0);
    EXPECT_EQ(total % 7, 0);
    for (int i = 0; i < kelm::BENCH_COUNT; ++i) ASSERT_EQ(kelm::DizovBench()->Clock(i), 0) << i;
  }
}

TEST_F(DevBrush, EveryCanvasSizeShowsA750ByPixelViewArea) {
  kelm::AM()->tool->SetBrushPen();
  kelm::AM()->control->BrushInfo()->SetSize(8, false);
  FormDevBrush->ComboBoxDiv->setCurrentIndex(0);
  for (int size = 0; size < FormDevBrush->ComboBoxCanvas->count(); ++size) {
    SCOPED_TRACE(FormDevBrush->ComboBoxCanvas->itemText(size).toStdString());
    FormDevBrush->ComboBoxCanvas->setCurrentIndex(size);
    FormDevBrush->LastViewWidth = FormDevBrush->LastViewHeight = 0;
    FormDevBrush->ButtonFill->click();
    EXPECT_EQ(FormDevBrush->LastViewWidth, 750);
    EXPECT_EQ(FormDevBrush->LastViewHeight, 750);
  }
  FormDevBrush->ComboBoxCanvas->setCurrentIndex(0);
  FormDevBrush->ComboBoxDiv->setCurrentIndex(2);
}

// Resident bytes of this process once the release of what closed canvases freed has run:
// it runs on a thread of its own, and a reading in the middle of it says nothing.
int64_t DevBrushResident() {
  kelm::ReleaseFreedMemoryWait();
  return int64_t(kelm::testing_resident::ResidentBytes());
}

TEST_F(DevBrush, RunsLeaveNoDocumentAndTheSharedSettingsAsTheyWere) {
  kelm::CorvanManager* m = kelm::AM();
  m->tool->SetBrushPen();
  m->control->BrushInfo()->SetSize(8, false);
  m->system->grid.SetEnabled(true);
  m->system->rulerShow = true;
  m->system->hostOption = 0;
  m->system->pinchDraw = true;
  m->control->lowBrushLatency = false;
  m->control->fillBucketDrag = true;
  const bool updateDirty = kelm::CDizov::UpdateDirty();
  const size_t children = MainForm->ChildList().size();
  kelm::CorvanData* probe = m->CreateData();
  ASSERT_NE(probe, nullptr);
  const int freeSlot = m->SlotOf(probe);
  m->FreeData(probe);

  FormDevBrush->ComboBoxDiv->setCurrentIndex(0);
  // The first run of each mode warms the allocator's and the job runner's caches.
  FormDevBrush->ButtonStroke->click();
  FormDevBrush->ButtonFill->click();
  const int64_t resident = DevBrushResident();
  for (int run = 0; run < 5; ++run) (run % 2 == 0 ? FormDevBrush->ButtonStroke : FormDevBrush->ButtonFill)->click();
#if !defined(__SANITIZE_ADDRESS__)
  // Each run's canvas is released: later runs take no memory for good. The address sanitizer's
  // quarantine and valgrind's freed-block queue hold freed blocks, so this tells only with the
  // allocator users run.
  if (!kelm::testing_memcheck::UnderMemcheck()) {
    EXPECT_LT(DevBrushResident() - resident, int64_t{16} << 20);
  }
#else
  (void)resident;
#endif

  EXPECT_TRUE(m->system->grid.Enabled());
  EXPECT_TRUE(m->system->rulerShow);
  EXPECT_EQ(int(m->system->hostOption), 0);
  EXPECT_TRUE(m->system->pinchDraw);
  EXPECT_FALSE(m->control->lowBrushLatency);
  EXPECT_TRUE(m->control->fillBucketDrag);
  EXPECT_EQ(kelm::CDizov::UpdateDirty(), updateDirty);
  EXPECT_EQ(MainForm->ChildList().size(), children);
  probe = m->CreateData();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(m->SlotOf(probe), freeSlot);
  m->FreeData(probe);
  FormDevBrush->ComboBoxDiv->setCurrentIndex(2);
}

}  // namespace
}  // namespace app_test
