// The progress window and its callback on a fake clock: bar and status line per kind of report,
// when the window shows, what a cancel does, and reports from another thread.
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <atomic>
#include <string>
#include <thread>

#include "app/dialogs/progress_win.h"
#include "dizov/model/message_text.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "tests/app/filter_dialog_fixture.h"

namespace app_test {
namespace {

using ProgressWindow = DialogFixture;

kelm::CCallbackInfo PwPercent(double p) {
  kelm::CCallbackInfo i;
  i.SetPercent(p);
  return i;
}
kelm::CCallbackInfo PwStep(int s, int n) {
  kelm::CCallbackInfo i;
  i.SetStep(s, n);
  return i;
}
kelm::CCallbackInfo PwCount(int c) {
  kelm::CCallbackInfo i;
  i.SetCount(c);
  return i;
}

TEST_F(ProgressWindow, BarAndStatusLinePerReport) {
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  kelm::CCallbackInfo other;
  other.kind = 7;
  struct Case {
    const char* name;
    kelm::CCallbackInfo info;
    uint64_t elapsedMs;
    int bar;  // after the report, from 33
    const wchar_t* line;
  };
  const Case cases[] = {
      {"percent 0", PwPercent(0), 5000, 0, L""},
      {"percent 42.7", PwPercent(42.7), 3999, 42, L"42 % (3 seconds elapsed)"},
      {"percent 100", PwPercent(100), 61000, 100, L"100 % (61 seconds elapsed)"},
      {"percent above the bar", PwPercent(250), 2000, 100, L"250 % (2 seconds elapsed)"},
      {"percent below the bar", PwPercent(-3.5), 2000, 0, L"-3 % (2 seconds elapsed)"},
      {"step 3 of 10", PwStep(3, 10), 12000, 30, L"3/10 (12 seconds elapsed)"},
      {"step 0 of 0", PwStep(0, 0), 1500, 0, L"0/1 (1 seconds elapsed)"},
      {"step 1 of 3", PwStep(1, 3), 1500, 33, L"1/3 (1 seconds elapsed)"},
      {"count 250", PwCount(250), 4000, 50, L"4 seconds elapsed"},
      {"count -250", PwCount(-250), 4000, 0, L"4 seconds elapsed"},
      {"another kind", other, 4000, 33, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeforeProgressFunc(false);
    FormProgress->ProgressBar->setValue(33);
    Advance(c.elapsedMs);
    EXPECT_TRUE(VliProgress(c.info));
    EXPECT_TRUE(FormProgress->isVisible());
    EXPECT_EQ(FormProgress->ProgressBar->value(), c.bar);
    EXPECT_EQ(FormProgress->StatusBar->currentMessage().toStdWString(), c.line);
    AfterProgressFunc();
  }
  EXPECT_EQ(TFormProgress::BarPosition(PwCount(-250)), -50) << "the remainder keeps the count's sign";
  EXPECT_EQ(TFormProgress::BarPosition(PwPercent(1e300)), INT32_MAX);
  EXPECT_EQ(TFormProgress::BarPosition(PwStep(INT32_MAX, 1)), INT32_MAX);
}

TEST_F(ProgressWindow, WhenTheWindowShows) {
  // Not cancellable: at once. Cancellable: at the first report after one second.
  BeforeProgressFunc(false);
  EXPECT_TRUE(FormProgress->isVisible());
  EXPECT_FALSE(FormProgress->BitBtnCancel->isEnabled());
  AfterProgressFunc();
  EXPECT_FALSE(FormProgress->isVisible());

  BeforeProgressFunc(true);
  FormProgress->StatusBar->showMessage(QStringLiteral("old"));
  Advance(1000);
  EXPECT_TRUE(VliProgress(PwPercent(50)));
  EXPECT_FALSE(FormProgress->isVisible()) << "a run under a second";
  EXPECT_EQ(FormProgress->ProgressBar->value(), 50) << "the bar moves while hidden";
  EXPECT_EQ(FormProgress->StatusBar->currentMessage().toStdString(), "old") << "no line while hidden";
  Advance(1);
  EXPECT_TRUE(VliProgress(PwPercent(60)));
  EXPECT_TRUE(FormProgress->isVisible());
  AfterProgressFunc();
}

// Shift or Ctrl held when an operation starts: no report shows the window, whatever the time.
TEST_F(ProgressWindow, ShiftAtTheStartKeepsItHidden) {
  const kelm::TSysHooks saved = kelm::GetSysHooks();
  kelm::TSysHooks held = saved;
  held.isKeyDown = [](uint16_t) { return true; };
  kelm::SetSysHooks(held);
  for (const bool cancellable : {false, true}) {
    SCOPED_TRACE(cancellable);
    kelm::BeforeProgress(cancellable);
    EXPECT_FALSE(FormProgress->isVisible());
    Advance(10000);
    EXPECT_TRUE(VliProgress(PwPercent(80)));
    EXPECT_FALSE(FormProgress->isVisible());
    EXPECT_EQ(FormProgress->ProgressBar->value(), 80);
    kelm::AfterProgress();
  }
  kelm::SetSysHooks(saved);
  kelm::BeforeProgress(false);
  EXPECT_TRUE(FormProgress->isVisible());
  kelm::AfterProgress();
}

TEST_F(ProgressWindow, CancelStopsAtTheNextReport) {
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  BeforeProgressFunc(true);
  Advance(1500);
  EXPECT_TRUE(VliProgress(PwPercent(10)));
  ASSERT_TRUE(FormProgress->isVisible());
  FormProgress->BitBtnCancel->click();
  EXPECT_TRUE(FormProgress->isVisible()) << "the window stays up until the operation ends";
  Advance(2000);
  for (const kelm::CCallbackInfo& i : {PwPercent(90), PwStep(5, 6), PwCount(3)}) EXPECT_FALSE(VliProgress(i));
  EXPECT_EQ(FormProgress->ProgressBar->value(), 10);
  EXPECT_EQ(FormProgress->StatusBar->currentMessage().toStdString(), "10 % (1 seconds elapsed)");
  AfterProgressFunc();
  // The next operation starts without the cancel.
  BeforeProgressFunc(false);
  EXPECT_TRUE(VliProgress(PwPercent(1)));
  AfterProgressFunc();
}

// The stroke worker replays undo and redo with the callback: off the interface thread a report
// only reads the cancel and touches no widget.
TEST_F(ProgressWindow, ReportsFromAnotherThread) {
  BeforeProgressFunc(true);
  FormProgress->ProgressBar->setValue(7);
  Advance(5000);
  std::atomic<int> goOn{0};
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) goOn += VliProgress(PwPercent(i / 2.0)) ? 1 : 0;
  });
  worker.join();
  EXPECT_EQ(goOn.load(), 200);
  EXPECT_FALSE(FormProgress->isVisible());
  EXPECT_EQ(FormProgress->ProgressBar->value(), 7);
  // A cancel set on the interface thread while the worker reports.
  std::atomic<bool> stopped{false};
  std::thread late([&] {
    while (!stopped.load()) {
      if (!VliProgress(PwCount(1))) stopped = true;
    }
  });
  FormProgress->BitBtnCancel->click();
  late.join();
  EXPECT_TRUE(stopped.load());
  AfterProgressFunc();
}

}  // namespace
}  // namespace app_test
