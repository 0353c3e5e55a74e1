// Long operations bracketed through the registered hooks, nested pairs included, and the
// clipboard XML test with TinyXML as the judge.
#include "kelm/base/progress_hooks.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "kelm/base/sys.h"

namespace kelm {
namespace {

// The cursor hooks and the progress callbacks append their names here, so one comparison checks
// which of them ran and in what order. The key and clipboard hooks leave no entry.
std::vector<std::string> gLog;
bool gShift = false, gCtrl = false;
int gCursor = 0;  // the cursor shown: 0 arrow, 1 wait
std::string gClipboard;
bool gClipboardHasText = false;

TSysHooks TestHooks() {
  TSysHooks h;
  // The handle carries the cursor that was shown, plus 100: with the arrow (0) it is 100, and
  // setCursor(100) brings back 0. The offset keeps the arrow's handle from being null.
  h.setWaitCursor = []() -> TCursorHandle {
    gLog.push_back("wait");
    const int before = gCursor;
    gCursor = 1;
    return reinterpret_cast<TCursorHandle>(intptr_t(before + 100));
  };
  h.setCursor = [](TCursorHandle c) {
    gLog.push_back("cursor");
    gCursor = int(reinterpret_cast<intptr_t>(c)) - 100;
  };
  h.isKeyDown = [](uint16_t key) { return (key == 0x10 && gShift) || (key == 0x11 && gCtrl); };
  // Without text the hook returns false and leaves the output untouched, so clearing it is up to
  // the caller.
  h.clipboardText = [](std::string* text) {
    if (!gClipboardHasText) return false;
    *text = gClipboard;
    return true;
  };
  return h;
}

class ProgressHooksTest : public ::testing::Test {
 protected:
  // The callbacks and system hooks are process-wide, so the old hooks are saved before they are
  // replaced. The clipboard variables are not reset here; a test that reads them sets them first.
  void SetUp() override {
    saved_ = GetSysHooks();
    SetSysHooks(TestHooks());
    gLog.clear();
    gCursor = 0;
    gShift = gCtrl = false;
    SetBeforeProgressCallback([](bool c) { gLog.push_back(c ? "before(true)" : "before(false)"); });
    SetAfterProgressCallback([] { gLog.push_back("after"); });
    SetDisableCancelProgressCallback([] { gLog.push_back("disable"); });
    SetDizovCallback([](CCallbackInfo) { return true; });
  }
  void TearDown() override {
    SetBeforeProgressCallback(nullptr);
    SetAfterProgressCallback(nullptr);
    SetDisableCancelProgressCallback(nullptr);
    SetDizovCallback(nullptr);
    SetSysHooks(saved_);
  }
  TSysHooks saved_;
};

// The expected log fixes the nesting: the wait cursor goes up before the before-callback runs, and
// the old cursor returns only after the after-callback, so both callbacks run under the wait
// cursor.
TEST_F(ProgressHooksTest, OnePairRunsTheHooksAndRestoresTheCursor) {
  BeforeProgress(true);
  EXPECT_EQ(gCursor, 1);
  EXPECT_EQ(ProgressDepth(), 1);
  EXPECT_NE(DizovCallback(), nullptr);
  DisableCancelProgress();
  AfterProgress();
  EXPECT_EQ(gCursor, 0);
  EXPECT_EQ(ProgressDepth(), 0);
  EXPECT_EQ(gLog, (std::vector<std::string>{"wait", "before(true)", "disable", "after", "cursor"}));
}

// The callbacks run for both pairs, but only the outermost pair touches the cursor: two begins and
// two ends log one "wait" and one "cursor".
TEST_F(ProgressHooksTest, NestedPairsKeepTheOuterCursor) {
  BeforeProgress(false);
  BeforeProgress(true);
  EXPECT_EQ(ProgressDepth(), 2);
  AfterProgress();
  EXPECT_EQ(gCursor, 1);  // still busy: the outer operation runs on
  AfterProgress();
  EXPECT_EQ(gCursor, 0);
  EXPECT_EQ(gLog, (std::vector<std::string>{"wait", "before(false)", "before(true)", "after", "after", "cursor"}));
}

// The flag is a snapshot: releasing Ctrl in mid-operation does not change it, either key alone
// sets it, and the next BeforeProgress with both keys up overwrites it with false.
TEST_F(ProgressHooksTest, KeyFlagIsSampledAtBeforeProgress) {
  gCtrl = true;
  BeforeProgress(false);
  EXPECT_TRUE(KeyDownOnProgress());
  gCtrl = false;
  EXPECT_TRUE(KeyDownOnProgress());
  AfterProgress();
  gShift = true;
  BeforeProgress(false);
  EXPECT_TRUE(KeyDownOnProgress());
  AfterProgress();
  gShift = false;
  BeforeProgress(false);
  EXPECT_FALSE(KeyDownOnProgress());
  AfterProgress();
}

// Null callbacks are skipped, while the cursor switch and the key sample still happen because they
// do not depend on a registered callback.
TEST_F(ProgressHooksTest, WithoutHooksOnlyCursorAndFlag) {
  SetBeforeProgressCallback(nullptr);
  SetAfterProgressCallback(nullptr);
  SetDisableCancelProgressCallback(nullptr);
  SetDizovCallback(nullptr);
  gShift = true;
  BeforeProgress(true);
  DisableCancelProgress();
  EXPECT_TRUE(KeyDownOnProgress());
  EXPECT_EQ(DizovCallback(), nullptr);
  AfterProgress();
  EXPECT_EQ(gLog, (std::vector<std::string>{"wait", "cursor"}));
  EXPECT_EQ(gCursor, 0);
}

uint64_t gHooksTick = 0;
uint64_t HooksTick() { return gHooksTick; }
int gHooksReports = 0;
bool gHooksAnswer = true;
bool HooksRecord(CCallbackInfo) {
  ++gHooksReports;
  return gHooksAnswer;
}

// An operation's first report reaches its callback whatever reported just before it (a cancel
// that ended the last operation, a report that went on, from the tick source's first moments);
// inside one operation, nested pairs included, the throttle still paces the reports.
TEST_F(ProgressHooksTest, AnOperationsFirstReportIsDue) {
  struct Case {
    const char* name;
    uint64_t start;      // tick of the earlier report
    bool earlierGoesOn;  // its answer
    bool nested;         // the second pair opens inside the first
    bool reaches;        // the report 10 ms after the second BeforeProgress reaches the callback
  };
  // The second report comes 10 ms after the first, for example at 5010 after 5000, inside the 100
  // ms throttle. It gets through only because an outermost BeforeProgress makes the next report
  // due; a nested one does not. In the third case even the earlier report needs this, as tick 20
  // is less than 100 ms after 0.
  const Case cases[] = {
      {"after a report that cancelled", 5000, false, false, true},
      {"after a report that went on", 5000, true, false, true},
      {"in the tick source's first 100 ms", 20, true, false, true},
      {"in a nested pair", 5000, true, true, false},
  };
  const TTickSource saved = SetTickSource(&HooksTick);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gHooksTick = c.start;
    CCallbackInfo::gLastCallbacked = 0;
    gHooksReports = 0;
    gHooksAnswer = c.earlierGoesOn;
    BeforeProgress(true);
    EXPECT_EQ(CallbackPercent(&HooksRecord, 50.0), c.earlierGoesOn);  // takes the report slot
    EXPECT_EQ(gHooksReports, 1);
    gHooksReports = 0;
    if (!c.nested) AfterProgress();
    gHooksTick += 10;
    BeforeProgress(true);
    gHooksAnswer = false;  // the new operation's Cancel was pressed
    // A report that reaches the callback brings back its false; one held back returns true without
    // asking it.
    EXPECT_EQ(CallbackPercent(&HooksRecord, 1.0), !c.reaches);
    EXPECT_EQ(gHooksReports, c.reaches ? 1 : 0);
    AfterProgress();
    // The nested case still has its outer pair open here; closing it brings the depth back to 0
    // for the next case.
    if (c.nested) AfterProgress();
    EXPECT_EQ(ProgressDepth(), 0);
  }
  SetTickSource(saved);
  // The last granted fake tick must not stay behind as the throttle's base for later tests.
  CCallbackInfo::gLastCallbacked = 0;
}

TEST_F(ProgressHooksTest, ClipboardIsXmlAgreesWithTinyXml) {
  const char* texts[] = {"abc", "", "<a>", "<a/>", "<?xml version=\"1.0\"?><doc><item n=\"1\">x</item></doc>",
                         "  <root>\xE6\x97\xA5\xE6\x9C\xAC</root>  ", "<a></b>", "<a/><b/>", "<!-- only -->", "<a/>trailing"};
  for (const char* text : texts) {
    TiXmlDocument doc;
    doc.Parse(text, nullptr, TIXML_DEFAULT_ENCODING);
    const bool expected = !doc.Error() && doc.FirstChild() != nullptr;
    gClipboardHasText = true;
    gClipboard = text;
    EXPECT_EQ(ClipboardIsXML(), expected) << text;
  }
  // These answers are written out, so they hold whatever TinyXML says about the same texts.
  gClipboard = "abc";
  EXPECT_FALSE(ClipboardIsXML());
  gClipboard = "";
  EXPECT_FALSE(ClipboardIsXML());
  gClipboard = "<a>";
  EXPECT_FALSE(ClipboardIsXML());
  gClipboard = "<a/>";
  EXPECT_TRUE(ClipboardIsXML());
  gClipboard = "<doc><x a=\"1\"/><y>t</y></doc>";
  EXPECT_TRUE(ClipboardIsXML());
  // The valid XML is still in gClipboard; only the hook's "no text" answer makes the result false.
  gClipboardHasText = false;
  EXPECT_FALSE(ClipboardIsXML());
}

// Default hooks stand for a process without a platform layer. ClipboardText then fails and also
// empties the caller's string, so "stale" cannot be taken for clipboard content, and the form
// color falls back to a fixed value.
TEST(ClipboardHeadless, NoTextNoXml) {
  const TSysHooks saved = GetSysHooks();
  SetSysHooks(TSysHooks());
  std::string text = "stale";
  EXPECT_FALSE(ClipboardText(&text));
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(ClipboardIsXML());
  EXPECT_EQ(SystemFormColor(), 0xFFF0F0F0u);
  SetSysHooks(saved);
}

}  // namespace
}  // namespace kelm
