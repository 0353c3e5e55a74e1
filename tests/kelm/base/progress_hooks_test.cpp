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

std::vector<std::string> gLog;
bool gShift = false, gCtrl = false;
int gCursor = 0;  // the cursor shown: 0 arrow, 1 wait
std::string gClipboard;
bool gClipboardHasText = false;

TSysHooks TestHooks() {
  TSysHooks h;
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
  h.clipboardText = [](std::string* text) {
    if (!gClipboardHasText) return false;
    *text = gClipboard;
    return true;
  };
  return h;
}

class ProgressHooksTest : public ::testing::Test {
 protected:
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
  gClipboardHasText = false;
  EXPECT_FALSE(ClipboardIsXML());
}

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
