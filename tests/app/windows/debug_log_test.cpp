// The diagnostic log window: nothing changes while it is hidden, showing docks it under the
// frame and turns the benchmark counters on, "Add Log" gates only the plain lines, the elapsed
// time is a 32-bit difference read signed, and the status lines' exact texts.

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdint>
#include <string>
#include <vector>

#include "dizov/diag/bench_counter.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "kelm/stroke/stroke.h"
#include "kelm/base/sys.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

using DebugLogLines = std::vector<std::string>;

uint64_t gDebugLogNow = 0;
uint64_t DebugLogClock() { return gDebugLogNow; }

class DebugLog : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    for (QTimer* t : {MainForm->TimerWatch, MainForm->TimerScroll, MainForm->TimerAnt}) t->stop();
    previous_ = kelm::SetTickSource(DebugLogClock);
    wasEnabled_ = kelm::DizovBench()->Enabled();
    FormDebugLog->hide();
    FormDebugLog->ClearString();
    for (std::string& l : FormDebugLog->Labels) l.clear();
    FormDebugLog->CheckBoxAdd->setChecked(true);
  }
  void TearDown() override {
    FormDebugLog->hide();
    FormDebugLog->CheckBoxAdd->setChecked(true);
    kelm::DizovBench()->SetEnabled(wasEnabled_);
    kelm::SetTickSource(previous_);
    MdiFixture::TearDown();
  }
  // Every call that writes text, once.
  static void WriteEverything() {
    FormDebugLog->BeginProc();
    FormDebugLog->PushString("line");
    FormDebugLog->PushStringCR("with empty line");
    FormDebugLog->EndProc("Transform: ");
    FormDebugLog->EndProc();
    for (int kind = 0; kind < 3; ++kind) FormDebugLog->UpdateLabel(kind, "status");
    FormDebugLog->FilterPreviewLog(1, 2, 3);
    FormDebugLog->UpdateTouchLabel();
  }
  static QString MemoText() { return FormDebugLog->Memo->toPlainText(); }

  kelm::TTickSource previous_ = nullptr;
  bool wasEnabled_ = false;
};

TEST_F(DebugLog, IsAToolWindowOfTheFrameWithItsCaption) {
  EXPECT_EQ(FormDebugLog->windowTitle(), QStringLiteral("Debug Log"));
  // Above the frame as the frame's tool window, not above other programs' windows.
  EXPECT_FALSE(FormDebugLog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(FormDebugLog->windowType(), Qt::Tool);
  EXPECT_TRUE(FormDebugLog->Memo->isReadOnly());
  EXPECT_TRUE(FormDebugLog->CheckBoxAdd->isChecked());
  EXPECT_EQ(FormDebugLog->LabelEditID->text(), QStringLiteral("Edit ID:"));
  // Status text is shown as it is, never as markup.
  for (QLabel* l : {FormDebugLog->Label1, FormDebugLog->Label2, FormDebugLog->Label3, FormDebugLog->LabelEditID})
    EXPECT_EQ(l->textFormat(), Qt::PlainText);
}

TEST_F(DebugLog, HiddenEveryOutputChangesNothing) {
  kelm::DizovBench()->SetEnabled(false);
  FormDebugLog->Label2->setText(QStringLiteral("kept"));
  WriteEverything();
  EXPECT_TRUE(FormDebugLog->Lines.empty());
  EXPECT_TRUE(MemoText().isEmpty());
  for (const std::string& l : FormDebugLog->Labels) EXPECT_EQ(l, "");
  EXPECT_EQ(FormDebugLog->Label2->text(), QStringLiteral("kept"));
  EXPECT_FALSE(kelm::DizovBench()->Enabled());
}

TEST_F(DebugLog, ShowingDocksAboveTheFramesLowerEdgeAndCountsUntilHidden) {
  kelm::DizovBench()->SetEnabled(false);
  MainForm->SetBounds(40, 30, 1100, 800);
  QCoreApplication::processEvents();
  const int frameLeft = MainForm->Left(), frameBottom = MainForm->Top() + MainForm->Height();
  for (int round = 0; round < 2; ++round) {
    FormDebugLog->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(FormDebugLog->Left(), frameLeft) << round;
    EXPECT_EQ(FormDebugLog->Top() + FormDebugLog->Height(), frameBottom - 50) << round;
    EXPECT_TRUE(kelm::DizovBench()->Enabled()) << round;
    FormDebugLog->hide();
    EXPECT_FALSE(kelm::DizovBench()->Enabled()) << round;
    // A window the user moved comes back on the next show.
    FormDebugLog->move(500, 20);
  }
}

TEST_F(DebugLog, EndProcReadsTheLow32BitsOfTheTickDifferenceSigned) {
  FormDebugLog->show();
  const struct {
    uint64_t start, end;
    const char* line;
  } cases[] = {
      {1000, 1120, "Transform: 120 [ms]"},
      {0, 0, "Transform: 0 [ms]"},
      // The tick passes 2^32 between the two reads.
      {0x1fffffff0ull, 0x200000010ull, "Transform: 32 [ms]"},
      // Only the low words count, whatever the high ones say.
      {0x500000000ull + 7, 0x900000000ull + 10, "Transform: 3 [ms]"},
      // Half the 32-bit range or more reads negative.
      {0, 0x80000000ull, "Transform: -2147483648 [ms]"},
      {20, 10, "Transform: -10 [ms]"},
  };
  for (const auto& c : cases) {
    gDebugLogNow = c.start;
    FormDebugLog->BeginProc();
    gDebugLogNow = c.end;
    FormDebugLog->Lines.clear();
    FormDebugLog->EndProc("Transform: ");
    EXPECT_EQ(FormDebugLog->Lines, DebugLogLines{c.line});
  }
  // A second end without a new begin measures from the same start; BeginProc also counts while
  // the window is hidden.
  FormDebugLog->hide();
  gDebugLogNow = 5000;
  FormDebugLog->BeginProc();
  FormDebugLog->show();
  FormDebugLog->ClearString();
  gDebugLogNow = 5120;
  FormDebugLog->EndProc("Transform: ");
  gDebugLogNow = 5200;
  FormDebugLog->EndProc();
  EXPECT_EQ(FormDebugLog->Lines, (DebugLogLines{"Transform: 120 [ms]", "200 [ms]"}));
  EXPECT_EQ(MemoText(), QStringLiteral("Transform: 120 [ms]\n200 [ms]"));
}

TEST_F(DebugLog, AddLogGatesOnlyThePlainLines) {
  FormDebugLog->show();
  FormDebugLog->CheckBoxAdd->setChecked(false);
  gDebugLogNow = 0;
  WriteEverything();
  EXPECT_EQ(FormDebugLog->Lines, (DebugLogLines{"Transform: 0 [ms]", "0 [ms]"}));
  EXPECT_EQ(FormDebugLog->Labels[1].empty(), false);
  EXPECT_EQ(FormDebugLog->Labels[2], "status");
  FormDebugLog->CheckBoxAdd->setChecked(true);
  FormDebugLog->Lines.clear();
  FormDebugLog->PushString("a");
  FormDebugLog->PushStringCR("b");
  EXPECT_EQ(FormDebugLog->Lines, (DebugLogLines{"a", "b", ""}));
}

TEST_F(DebugLog, LinesReachTheMemoAsUtf8AndBatchesNest) {
  FormDebugLog->show();
  const std::string wide = "\xe7\xad\x86\xe5\x9c\xa7 \xf0\x9f\x96\x8c";  // 筆圧 and a brush outside the BMP
  FormDebugLog->PushStringBegin();
  FormDebugLog->PushStringBegin();
  FormDebugLog->PushString(wide);
  FormDebugLog->PushStringEnd();
  // Still inside the outer batch: no repaint yet.
  EXPECT_FALSE(FormDebugLog->Memo->updatesEnabled());
  FormDebugLog->PushString("plain");
  FormDebugLog->PushStringEnd();
  EXPECT_TRUE(FormDebugLog->Memo->updatesEnabled());
  // An unmatched end does not leave the memo frozen by the next batch.
  FormDebugLog->PushStringEnd();
  FormDebugLog->PushStringBegin();
  FormDebugLog->PushStringEnd();
  EXPECT_TRUE(FormDebugLog->Memo->updatesEnabled());
  EXPECT_EQ(MemoText(), QString::fromUtf8(wide.c_str()) + QStringLiteral("\nplain"));
  FormDebugLog->Button1->click();
  EXPECT_TRUE(MemoText().isEmpty());
  EXPECT_TRUE(FormDebugLog->Lines.empty());
}

TEST_F(DebugLog, StatusLines) {
  FormDebugLog->show();
  const QLabel* labels[] = {FormDebugLog->Label1, FormDebugLog->Label2, FormDebugLog->Label3};
  for (int kind = 0; kind < 3; ++kind) {
    FormDebugLog->UpdateLabel(kind, "line \xc3\xa9 " + std::to_string(kind));
    EXPECT_EQ(FormDebugLog->Labels[kind], "line \xc3\xa9 " + std::to_string(kind));
    EXPECT_EQ(labels[kind]->text(), QString::fromUtf8("line \xc3\xa9 ") + QString::number(kind));
  }
  for (int kind : {3, -1}) FormDebugLog->UpdateLabel(kind, "ignored");
  for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(labels[kind]->text().endsWith(QString::number(kind)), true);

  const struct {
    uint64_t work, filter, view;
    const char* line;
  } previews[] = {
      {12, 5, 7, "[Filter Preview] Work: 12 ms   Filter: 5 ms   View: 7 ms"},
      {0, 0, 0, "[Filter Preview] Work: 0 ms   Filter: 0 ms   View: 0 ms"},
      // Each from its low 32 bits read as a signed int.
      {(1ull << 32) + 5, 0xffffffffull, 0x80000000ull,
       "[Filter Preview] Work: 5 ms   Filter: -1 ms   View: -2147483648 ms"},
  };
  for (const auto& p : previews) {
    FormDebugLog->FilterPreviewLog(p.work, p.filter, p.view);
    EXPECT_EQ(FormDebugLog->Labels[0], p.line);
    EXPECT_EQ(FormDebugLog->Label1->text().toStdString(), p.line);
  }
}

TEST_F(DebugLog, PointerStateLine) {
  FormDebugLog->show();
  FormDebugLog->UpdateTouchLabel();
  EXPECT_EQ(FormDebugLog->Labels[1], "NULL");
  TMDIChild* w = NewDoc(300, 200);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(MainForm->AC(), w);
  FormDebugLog->UpdateTouchLabel();
  EXPECT_EQ(FormDebugLog->Labels[1], "Touch Count 0, Mouse Count 0 -> ");
  kelm::CStylusParam stylus;
  stylus.pressure = 0.5;
  // The pen's press holds the left button and, under the brush tool, begins a stroke.
  w->ac->OnTouchPress(50, 40, stylus, 3, kelm::CorvanCanvas::TOUCH_PEN);
  FormDebugLog->UpdateTouchLabel();
  EXPECT_EQ(FormDebugLog->Labels[1], "MouseDown, Brushing, Touch Count 1, Mouse Count 1 -> Pen (id:3), ");
  w->ac->Event()->mouse->SetStylusDown(true);
  FormDebugLog->UpdateTouchLabel();
  EXPECT_EQ(FormDebugLog->Labels[1],
            "MouseDown, Brushing, StylusDown, Touch Count 1, Mouse Count 1 -> Pen (id:3), ");
  w->ac->Event()->mouse->SetStylusDown(false);
  w->ac->OnTouchRelease(50, 40, stylus, 3, kelm::CorvanCanvas::TOUCH_PEN);
  FormDebugLog->UpdateTouchLabel();
  EXPECT_EQ(FormDebugLog->Labels[1], "Touch Count 0, Mouse Count 0 -> ");
  // Hidden, the line stays as it was.
  FormDebugLog->hide();
  w->ac->OnTouchPress(50, 40, stylus, 3, kelm::CorvanCanvas::TOUCH_PEN);
  FormDebugLog->UpdateTouchLabel();
  EXPECT_EQ(FormDebugLog->Labels[1], "Touch Count 0, Mouse Count 0 -> ");
  w->ac->OnTouchRelease(50, 40, stylus, 3, kelm::CorvanCanvas::TOUCH_PEN);
}

}  // namespace
}  // namespace app_test
