/*
 * Checks progress reports and their throttle against a tick that moves only when a test moves it,
 * then the real tick source and the platform services behind replaceable hooks. A report passes
 * from CallbackPercent or CallbackStep through the 100 ms slot kept in gLastCallbacked to Record,
 * which stores it in gSeen and answers with gAnswer. Throttle, phase, tick source, hooks and
 * dialog title are shared by the whole process, so the tests that change them put them back.
 */
#include "kelm/base/progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kelm/base/sys.h"

namespace kelm {
namespace {

// Atomic because the threads in OneReportSlotPerInstant read it through the tick source.
std::atomic<uint64_t> gProgressFakeTick{0};
uint64_t ProgressFakeTick() { return gProgressFakeTick.load(); }

// Has no lock: the tests that report through Record do so from one thread, and the threaded test
// calls ShouldCallback directly.
std::vector<CCallbackInfo> gSeen;
bool gAnswer = true;
bool Record(CCallbackInfo info) {
  gSeen.push_back(info);
  return gAnswer;
}

// Time stands still unless a test moves it; the shared throttle and phases are put back after.
class Progress : public testing::Test {
 protected:
  // Tick 1000 against a last report at 0 means that a test's first report is due without moving
  // the clock.
  void SetUp() override {
    previous_ = SetTickSource(&ProgressFakeTick);
    gProgressFakeTick = 1000;
    CCallbackInfo::gLastCallbacked = 0;
    CCallbackInfo::InitPhase();
    gSeen.clear();
    gAnswer = true;
  }
  void TearDown() override {
    SetTickSource(previous_);
    CCallbackInfo::gLastCallbacked = 0;
    CCallbackInfo::InitPhase();
  }
  // The percentage the callback received, with the throttle opened first.
  double Reported(bool (*report)()) {
    // One second is well past the 100 ms throttle, so the report cannot be held back. EXPECT does
    // not stop the function, hence the empty check below: -1 is no valid percentage and avoids
    // calling back() on an empty vector.
    gProgressFakeTick += 1000;
    gSeen.clear();
    EXPECT_TRUE(report());
    EXPECT_EQ(gSeen.size(), 1u);
    return gSeen.empty() ? -1 : gSeen.back().percent;
  }
  TTickSource previous_ = nullptr;
};

TEST_F(Progress, FirstReportAlwaysReachesTheCallback) {
  gProgressFakeTick = 100;  // the smallest tick that is 100 ms after the initial 0
  EXPECT_TRUE(CallbackPercent(&Record, 10.0));
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].kind, 0);
  EXPECT_DOUBLE_EQ(gSeen[0].percent, 10.0);
  // The granted tick becomes the new base, so the next report would be due from 200.
  EXPECT_EQ(CCallbackInfo::gLastCallbacked, 100u);
}

// The grant at 1000 holds back the reports at 1040 and 1099; 1100 is due again. Refused reports
// must not move the base, or a steady stream of them would keep the callback from ever being
// asked.
TEST_F(Progress, ThrottleHoldsBackReportsWithin100Ms) {
  gAnswer = false;
  EXPECT_FALSE(CallbackPercent(&Record, 1.0));
  gProgressFakeTick += 40;
  EXPECT_TRUE(CallbackPercent(&Record, 2.0));  // held back: true although the callback would cancel
  EXPECT_TRUE(CallbackStep(&Record, 1, 2));
  EXPECT_EQ(gSeen.size(), 1u);
  gProgressFakeTick += 59;  // 99 ms after the last report
  EXPECT_TRUE(CallbackPercent(&Record, 3, 4));
  gProgressFakeTick += 1;
  EXPECT_FALSE(CallbackPercent(&Record, 3, 4));
  EXPECT_EQ(gSeen.size(), 2u);
  EXPECT_EQ(CCallbackInfo::gLastCallbacked, 1100u);

  // A tick below the last report (a clock that wrapped) counts as due.
  gProgressFakeTick = 5;
  EXPECT_FALSE(CallbackPercent(&Record, 1.0));
  EXPECT_EQ(gSeen.size(), 3u);
}

// The slot is due at tick 1000, yet gLastCallbacked stays 0: a report without a callback means "go
// on" and must not use up the slot of a real one.
TEST_F(Progress, NullCallbackNeitherCallsNorTakesTheSlot) {
  EXPECT_TRUE(CallbackPercent(nullptr, 50.0));
  EXPECT_TRUE(CallbackPercent(nullptr, 1, 2));
  EXPECT_TRUE(CallbackPercent(nullptr, 1, 0, 2));
  EXPECT_TRUE(CallbackStep(nullptr, 1, 2));
  EXPECT_EQ(CCallbackInfo::gLastCallbacked, 0u);
}

// Values outside the range are clamped to 0 or 100, and an empty range or a zero count gives 0
// instead of a division by zero. 3 in 2..6 is (3 - 2) / (6 - 2) = 25 %. The full int range spans
// 4294967295, which overflows a 32-bit int, so the difference needs a wider type.
TEST_F(Progress, PercentForms) {
  struct Case {
    int value, begin, end;
    double expect;
  } ranges[] = {{150, 0, 100, 100}, {-5, 0, 100, 0}, {7, 7, 7, 0}, {25, 0, 100, 25}, {3, 2, 6, 25},
                {INT32_MAX, INT32_MIN, INT32_MAX, 100}};
  for (const Case& c : ranges) {
    gProgressFakeTick += 100;
    gSeen.clear();
    ASSERT_TRUE(CallbackPercent(&Record, c.value, c.begin, c.end));
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_DOUBLE_EQ(gSeen[0].percent, c.expect) << c.value << " in " << c.begin << ".." << c.end;
  }
  struct Ratio {
    int i, n;
    double expect;
  } ratios[] = {{3, 4, 75}, {1, 0, 0}, {0, 2, 0}, {1, 2, 50}};
  for (const Ratio& r : ratios) {
    gProgressFakeTick += 100;
    gSeen.clear();
    ASSERT_TRUE(CallbackPercent(&Record, r.i, r.n));
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_DOUBLE_EQ(gSeen[0].percent, r.expect) << r.i << "/" << r.n;
  }
}

// Phases count from 0: phase 2 of 4 starts at 50, so 100 % of it is 100 / 4 + 50 = 75. The start
// is a whole number: phase 1 of 3 begins at 33, not 33.33, and the tight tolerance would catch the
// difference.
TEST_F(Progress, PhasesScalePercentagesButNotSteps) {
  CCallbackInfo::SetPhase(2, 4);
  EXPECT_DOUBLE_EQ(Reported([] { return CallbackPercent(&Record, 100.0); }), 75.0);
  CCallbackInfo::SetPhase(1, 3);
  EXPECT_NEAR(Reported([] { return CallbackPercent(&Record, 50.0); }), 50.0 / 3 + 33, 1e-12);
  EXPECT_NEAR(Reported([] { return CallbackPercent(&Record, 1, 2); }), 50.0 / 3 + 33, 1e-12);

  gProgressFakeTick += 100;
  gSeen.clear();
  EXPECT_TRUE(CallbackStep(&Record, 3, 7));
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].kind, 1);
  EXPECT_EQ(gSeen[0].percent, 0.0);
  EXPECT_EQ(gSeen[0].step, 3);
  EXPECT_EQ(gSeen[0].steps, 7);

  CCallbackInfo::InitPhase();
  EXPECT_DOUBLE_EQ(Reported([] { return CallbackPercent(&Record, 50.0); }), 50.0);
}

// The tick is written even when the answer is false: 4322 is stored although it is only 1 ms after
// the grant. The shared base stays at 4321.
TEST_F(Progress, ShouldCallbackStoresTheTick) {
  uint64_t tick = 0;
  gProgressFakeTick = 4321;
  EXPECT_TRUE(CCallbackInfo::ShouldCallback(&tick));
  EXPECT_EQ(tick, 4321u);
  gProgressFakeTick = 4322;
  EXPECT_FALSE(CCallbackInfo::ShouldCallback(&tick));
  EXPECT_EQ(tick, 4322u);
  EXPECT_EQ(CCallbackInfo::gLastCallbacked, 4321u);
}

// The kind follows the setter that ran last: 0 for a percentage, 1 for a step, 2 for a count. A
// fresh record is a percentage of 0.
TEST_F(Progress, RecordSetters) {
  CCallbackInfo info;
  EXPECT_EQ(info.kind, 0);
  EXPECT_EQ(info.percent, 0.0);
  info.SetStep(2, 5);
  EXPECT_EQ(info.kind, 1);
  info.SetCount(9);
  EXPECT_EQ(info.kind, 2);
  EXPECT_EQ(info.count, 9);
  info.SetPercent(12.5);
  EXPECT_EQ(info.kind, 0);
  EXPECT_EQ(info.percent, 12.5);
}

// Many threads asking at the same instant: exactly one of them gets the report slot.
using ProgressThreads = Progress;
// Eight threads ask 20 times each while the tick stands still, and one of the 160 calls may win.
// That needs the check and the store to be one atomic step; with a separate load and store, two
// threads could both see the old tick and both be granted.
TEST_F(ProgressThreads, OneReportSlotPerInstant) {
  for (int round = 0; round < 8; ++round) {
    // Moved only while no worker runs, so a round has a single tick and finds the slot due again.
    gProgressFakeTick += 100;
    std::atomic<int> granted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&] {
        for (int i = 0; i < 20; ++i) {
          uint64_t tick = 0;
          if (CCallbackInfo::ShouldCallback(&tick)) ++granted;
        }
      });
    for (auto& t : threads) t.join();
    EXPECT_EQ(granted.load(), 1) << "round " << round;
  }
}

// With no samples the average is 0 rather than a division by zero. Of the durations 1 to 12 the
// two oldest drop out, leaving 3 to 12 with a sum of 75.
TEST_F(Progress, AverageTickKeepsTheLastTen) {
  CAverageTick avg;
  EXPECT_EQ(avg.ms(), 0u);
  for (uint64_t d = 1; d <= 12; ++d) {
    avg.begin();
    gProgressFakeTick += d;
    avg.end();
  }
  EXPECT_EQ(avg.samples, (std::vector<uint64_t>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(avg.ms(), 7u);  // 75 / 10, truncated
}

// Uses the real clock. The sleep lasts at least 2 ms, and asking for one tick of progress leaves
// room for rounding.
TEST(SysTick, SteadyTickAndCounterMoveForward) {
  const uint64_t a = NTick();
  const uint64_t c = NClockCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_GE(NTick(), a + 1);
  EXPECT_GT(NClockCount(), c);
  EXPECT_GE(a, 100u) << "the first progress report must find 100 ms since tick 0";
}

// The expected platform is Qt and none of the others, so this test fails in a build for another
// platform.
TEST(SysServices, PlatformMemoryAndKeys) {
  EXPECT_FALSE(IsWin32());
  EXPECT_TRUE(IsQt());
  EXPECT_FALSE(IsAndroid() || IsIOS() || IsUnity() || IsWebAssembly());
  EXPECT_GT(NAvailPhys(), 0u);
  EXPECT_FALSE(IsKeydown(0x41));
  EXPECT_FALSE(ModifierKeydown(MODIFIER_SHIFT));
  KeyEventClear();
  KeyEventDown(0x41);
  KeyEventUp(0x41);
  EXPECT_FALSE(IsKeydown(0x41));
}

struct HookLog {
  TCursorHandle cursor = nullptr;
  void* owner = nullptr;
  std::wstring caption, text;
  NDialog::Type type = NDialog::TYPE_NONE;
  NDialog::Button button = NDialog::BUTTON_OK;
};

// Installs a recording platform layer for one test and restores the previous one.
class SysHooked : public testing::Test {
 protected:
  // The record is static so that the hook lambdas can write to it without a capture; it therefore
  // outlives a test and has to be cleared here.
  void SetUp() override {
    saved_ = GetSysHooks();
    savedTitle_ = NDialog::gDialogTitle;
    last = {};
    TSysHooks h;
    // The handle is only compared, never dereferenced, so any recognizable non-null value will do.
    h.setWaitCursor = [] { return reinterpret_cast<TCursorHandle>(0x1234); };
    h.setCursor = [](TCursorHandle c) { last.cursor = c; };
    h.isKeyDown = [](uint16_t key) { return key == 0x11; };
    h.messageBox = [](void* owner, const std::wstring& caption, const std::wstring& text, NDialog::Type type,
                      NDialog::Button button) {
      last.owner = owner;
      last.caption = caption;
      last.text = text;
      last.type = type;
      last.button = button;
      // A yes/no box gets a different answer from the others, which shows that Show passes the
      // hook's result through.
      return button == NDialog::BUTTON_YES_NO ? NDialog::RESULT_NO : NDialog::RESULT_OK;
    };
    SetSysHooks(h);
  }
  void TearDown() override {
    SetSysHooks(saved_);
    NDialog::gDialogTitle = savedTitle_;
  }
  static inline HookLog last;
  TSysHooks saved_;
  std::wstring savedTitle_;
};

TEST_F(SysHooked, DialogUsesTheProcessTitleForAnEmptyCaption) {
  NDialog::SetTitle(L"velmio+");
  int owner = 0;
  EXPECT_EQ(NDialog::Show(&owner, L"", L"Save?", NDialog::TYPE_QUESTION, NDialog::BUTTON_YES_NO), NDialog::RESULT_NO);
  EXPECT_EQ(last.caption, L"velmio+");
  EXPECT_EQ(last.text, L"Save?");
  EXPECT_EQ(last.owner, &owner);
  EXPECT_EQ(last.type, NDialog::TYPE_QUESTION);
  // This overload takes a text and no caption, so the process title is used again and the button
  // defaults to OK. With two strings, as in the call below, the first is the caption.
  EXPECT_EQ(NDialog::Show(nullptr, L"Done", NDialog::TYPE_INFORMATION), NDialog::RESULT_OK);
  EXPECT_EQ(last.caption, L"velmio+");
  EXPECT_EQ(last.button, NDialog::BUTTON_OK);
  EXPECT_EQ(NDialog::Show(nullptr, L"Own", L"x\U0001F600"), NDialog::RESULT_OK);
  EXPECT_EQ(last.caption, L"Own");
  EXPECT_EQ(last.text, L"x\U0001F600");
}

TEST_F(SysHooked, WaitCursorAndKeysGoThroughTheHooks) {
  // The count only grows, so it is compared with its value at the start instead of with 0.
  const int before = WaitCursorCount();
  TCursorHandle previous = BeginWaitCursor();
  EXPECT_EQ(previous, reinterpret_cast<TCursorHandle>(0x1234));
  EXPECT_EQ(WaitCursorCount(), before + 1);
  EndWaitCursor(previous);
  EXPECT_EQ(last.cursor, previous);
  EXPECT_EQ(WaitCursorCount(), before + 1);  // never decreased
  // The modifier's value is itself the key code handed to isKeyDown. The fixture's hook reports
  // only 0x11 as down, so Control is seen and Alt is not.
  EXPECT_TRUE(ModifierKeydown(MODIFIER_CONTROL));
  EXPECT_FALSE(ModifierKeydown(MODIFIER_ALT));
  EXPECT_EQ(int(MODIFIER_SHIFT), 0x10);
  EXPECT_EQ(int(MODIFIER_ALT), 0x12);
}

TEST(SysDialog, HeadlessAnswersDeclineWhereTheyCan) {
  const TSysHooks saved = GetSysHooks();
  SetSysHooks(TSysHooks{});
  struct Case {
    NDialog::Button button;
    int expect;
  } cases[] = {{NDialog::BUTTON_OK, NDialog::RESULT_OK},
               {NDialog::BUTTON_OK_CANCEL, NDialog::RESULT_CANCEL},
               {NDialog::BUTTON_YES_NO, NDialog::RESULT_NO},
               {NDialog::BUTTON_YES_NO_CANCEL, NDialog::RESULT_CANCEL},
               {NDialog::BUTTON_RETRY_CANCEL, NDialog::RESULT_CANCEL}};
  testing::internal::CaptureStderr();
  for (const Case& c : cases)
    EXPECT_EQ(NDialog::Show(nullptr, L"Title", L"Text \u00e9", NDialog::TYPE_WARNING, c.button), c.expect);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Title: Text \xc3\xa9"), std::string::npos) << err;
  SetSysHooks(saved);
}

}  // namespace
}  // namespace kelm
