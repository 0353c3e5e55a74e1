// The trace log under a stepping clock: exact file bytes of nested sections, closing with a
// section open, the closed log's silence, flushing, and failed opens.
#include <gtest/gtest.h>

#include <string>

#include "bench_fake_clock.h"
#include "dizov/diag/trace_log.h"
#include "tests/support/temp_folder.h"

namespace {

using diag_test::FakeTimeScope;
using kelm::CDizovLog;

std::string Text(const velmio_test::TempFolder& dir, const std::string& name) {
  const auto b = dir.Read(name);
  return std::string(b.begin(), b.end());
}

// The log is one per process: each test starts and ends with it closed and no section open.
class DizovLogTest : public testing::Test {
 protected:
  void SetUp() override { Drain(); }
  void TearDown() override { Drain(); }
  // Pops sections left open by a test into a scratch file.
  void Drain() {
    CDizovLog::Close();
    ASSERT_TRUE(CDizovLog::Open(dir_.Wide("drain.txt")));
    while (!CDizovLog::Indent().empty()) CDizovLog::End();
    CDizovLog::Close();
    ASSERT_FALSE(CDizovLog::IsOpen());
  }

  velmio_test::TempFolder dir_{"trace_log"};
};

TEST_F(DizovLogTest, NestedSectionsAreIndentedAndTimed) {
  FakeTimeScope time(100, 0, 5);  // every tick read is 5 ms after the one before
  ASSERT_TRUE(CDizovLog::Open(dir_.Wide("log.txt")));
  EXPECT_TRUE(CDizovLog::IsOpen());
  CDizovLog::Begin("A");  // tick 100
  CDizovLog::Begin("B");  // tick 105
  EXPECT_EQ(CDizovLog::Indent(), "    ");
  CDizovLog::End();  // tick 110
  CDizovLog::End();  // tick 115
  EXPECT_EQ(Text(dir_, "log.txt"), "Begin: A\n  Begin: B\n  End: B [5 ms]\nEnd: A [15 ms]\n");
  CDizovLog::Close();
  EXPECT_EQ(Text(dir_, "log.txt"),
            "Begin: A\n  Begin: B\n  End: B [5 ms]\nEnd: A [15 ms]\n* Log Closed *\n");
}

TEST_F(DizovLogTest, EveryLineIsOnTheDiskAtOnce) {
  ASSERT_TRUE(CDizovLog::Open(dir_.Wide("log.txt")));
  CDizovLog::Log("first");
  EXPECT_EQ(Text(dir_, "log.txt"), "first\n");
  CDizovLog::Begin("S");
  CDizovLog::Log("inner");
  EXPECT_EQ(Text(dir_, "log.txt"), "first\nBegin: S\n  inner\n");
}

TEST_F(DizovLogTest, CloseWithASectionOpenIndentsItsLineAndASecondCloseDoesNothing) {
  ASSERT_TRUE(CDizovLog::Open(dir_.Wide("log.txt")));
  CDizovLog::Begin("A");
  CDizovLog::Close();
  EXPECT_FALSE(CDizovLog::IsOpen());
  EXPECT_EQ(Text(dir_, "log.txt"), "Begin: A\n  * Log Closed *\n");
  CDizovLog::Close();
  EXPECT_EQ(Text(dir_, "log.txt"), "Begin: A\n  * Log Closed *\n");
  // The section stays open across the close.
  EXPECT_EQ(CDizovLog::Indent(), "  ");
}

TEST_F(DizovLogTest, WhileClosedNothingIsWrittenOrRecorded) {
  ASSERT_TRUE(CDizovLog::Open(dir_.Wide("log.txt")));
  CDizovLog::Log("kept");
  CDizovLog::Close();
  CDizovLog::Begin("lost");
  CDizovLog::Log("lost");
  CDizovLog::End();
  CDizovLog::Close();
  EXPECT_EQ(CDizovLog::Indent(), "");
  EXPECT_EQ(Text(dir_, "log.txt"), "kept\n* Log Closed *\n");
}

TEST_F(DizovLogTest, EndWithoutAnOpenSectionWritesNothing) {
  ASSERT_TRUE(CDizovLog::Open(dir_.Wide("log.txt")));
  CDizovLog::End();
  CDizovLog::Log("x");
  EXPECT_EQ(Text(dir_, "log.txt"), "x\n");
  EXPECT_EQ(CDizovLog::Indent(), "");
}

TEST_F(DizovLogTest, ReopeningReplacesTheFileWithoutAClosingLine) {
  ASSERT_TRUE(CDizovLog::Open(dir_.Wide("a.txt")));
  CDizovLog::Log("one");
  ASSERT_TRUE(CDizovLog::Open(dir_.Wide("b.txt")));
  CDizovLog::Log("two");
  EXPECT_EQ(Text(dir_, "a.txt"), "one\n");
  EXPECT_EQ(Text(dir_, "b.txt"), "two\n");
  ASSERT_TRUE(CDizovLog::Open(dir_.Wide("b.txt")));
  EXPECT_EQ(Text(dir_, "b.txt"), "");
}

TEST_F(DizovLogTest, AnOpenThatFailsLeavesTheLogClosed) {
  const std::wstring bad = dir_.Wide("missing/folder/log.txt");
  EXPECT_FALSE(CDizovLog::Open(bad));
  EXPECT_FALSE(CDizovLog::IsOpen());
  // Also when a log was open before: nothing is left to write to.
  ASSERT_TRUE(CDizovLog::Open(dir_.Wide("log.txt")));
  CDizovLog::Log("before");
  EXPECT_FALSE(CDizovLog::Open(bad));
  EXPECT_FALSE(CDizovLog::IsOpen());
  CDizovLog::Log("after");
  CDizovLog::Close();
  EXPECT_EQ(Text(dir_, "log.txt"), "before\n");
}

}  // namespace
