// The replacement every save goes through: old or new file under the path, never a part, and no
// temporary file left behind by a failure.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "kelm/base/file.h"
#include "kelm/base/run.h"
#include "../../support/temp_folder.h"

namespace {

using velmio_test::TempFolder;

std::atomic<int64_t> g_written{0};
std::atomic<int64_t> g_failAt{-1};  // fail the write that reaches this byte
std::atomic<int> g_failStep{-1};    // or this step of the commit
std::atomic<bool> g_exitInstead{false};

bool Hook(kelm::TFileStep step, int64_t length) {
  if (step == kelm::TFileStep::kWrite) {
    const int64_t before = g_written.fetch_add(length);
    if (g_failAt >= 0 && before + length > g_failAt) {
      if (g_exitInstead) ::_exit(0);
      return false;
    }
    return true;
  }
  if (int(step) == g_failStep) {
    if (g_exitInstead) ::_exit(0);
    return false;
  }
  return true;
}

struct HookScope {
  HookScope() {
    g_written = 0;
    g_failAt = -1;
    g_failStep = -1;
    g_exitInstead = false;
    old = kelm::NSetFileHook(&Hook);
  }
  ~HookScope() { kelm::NSetFileHook(old); }
  kelm::TFileHook old;
};

// Writes bytes in pieces of 7, as a save writes fields.
bool Replace(const std::wstring& path, const std::string& bytes) {
  kelm::CFileReplace out;
  if (!out.Open(path)) return false;
  for (size_t i = 0; i < bytes.size(); i += 7)
    out.File().Write(bytes.data() + i, int64_t(std::min<size_t>(7, bytes.size() - i)));
  return out.Commit();
}

std::string AsString(const TempFolder::Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(FileReplace, CommitReplacesAndLeavesNoTemporary) {
  TempFolder dir("replace_ok");
  HookScope hook;
  dir.Write("doc.vli", {'o', 'l', 'd'});
  ASSERT_TRUE(Replace(dir.Wide("doc.vli"), "the new contents"));
  EXPECT_EQ(AsString(dir.Read("doc.vli")), "the new contents");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"doc.vli"});
  // A fresh path is created the same way.
  ASSERT_TRUE(Replace(dir.Wide("new.vli"), "x"));
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"doc.vli", "new.vli"}));
}

// A failure at any write or at any step of the commit keeps the old file and removes the
// temporary one.
TEST(FileReplace, FailureAtAnyByteOrStepKeepsTheOldFile) {
  TempFolder dir("replace_fail");
  HookScope hook;
  const std::string fresh(40, 'n');
  for (int64_t at = 0; at < int64_t(fresh.size()); at += 3) {
    dir.Write("doc.vli", {'o', 'l', 'd'});
    g_written = 0;
    g_failAt = at;
    EXPECT_FALSE(Replace(dir.Wide("doc.vli"), fresh)) << at;
    EXPECT_EQ(AsString(dir.Read("doc.vli")), "old") << at;
    EXPECT_EQ(dir.List(), std::vector<std::string>{"doc.vli"}) << at;
  }
  g_failAt = -1;
  for (kelm::TFileStep step : {kelm::TFileStep::kSync, kelm::TFileStep::kRename}) {
    dir.Write("doc.vli", {'o', 'l', 'd'});
    g_failStep = int(step);
    EXPECT_FALSE(Replace(dir.Wide("doc.vli"), fresh));
    EXPECT_EQ(AsString(dir.Read("doc.vli")), "old");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"doc.vli"});
  }
  // The folder sync comes after the rename: the new file stands, the save reports failure.
  g_failStep = int(kelm::TFileStep::kSyncFolder);
  EXPECT_FALSE(Replace(dir.Wide("doc.vli"), fresh));
  EXPECT_EQ(AsString(dir.Read("doc.vli")), fresh);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"doc.vli"});
}

TEST(FileReplace, AbandonedOrUncommittedReplacementLeavesThePathAlone) {
  TempFolder dir("replace_drop");
  dir.Write("a", {'1'});
  {
    kelm::CFileReplace out;
    ASSERT_TRUE(out.Open(dir.Wide("a")));
    out.File().Write("22", 2);
    ASSERT_TRUE(out.Finish());
  }
  {
    kelm::CFileReplace out;
    ASSERT_TRUE(out.Open(dir.Wide("a")));
    out.File().Write("33", 2);
    out.Abandon();
    EXPECT_FALSE(out.Commit());
  }
  EXPECT_EQ(AsString(dir.Read("a")), "1");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"a"});
  // Two replacements of one path at once get two temporary files.
  kelm::CFileReplace one, two;
  ASSERT_TRUE(one.Open(dir.Wide("a")));
  ASSERT_TRUE(two.Open(dir.Wide("a")));
  EXPECT_NE(one.TempPath(), two.TempPath());
  one.File().Write("one", 3);
  two.File().Write("two", 3);
  EXPECT_TRUE(one.Commit());
  EXPECT_TRUE(two.Commit());
  EXPECT_EQ(AsString(dir.Read("a")), "two");
  // A missing folder is refused at once.
  kelm::CFileReplace none;
  EXPECT_FALSE(none.Open(dir.Wide("missing/a")));
}

// A process that dies at byte N of the replacement (or between its steps) leaves the old file
// or the new one, whole, under the path; swept over every byte.
TEST(FileReplace, ProcessDyingAtAnyByteLeavesOldOrNewWhole) {
  TempFolder dir("replace_kill");
  const std::string fresh = "a new document, in pieces";
  const int64_t points = int64_t(fresh.size()) + 3;  // every byte, then sync, rename, folder
  int sawNew = 0;
  for (int64_t n = 0; n <= points; ++n) {
    dir.Write("doc.vli", {'o', 'l', 'd'});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      kelm::NSetMultiThread(false);
      g_written = 0;
      g_exitInstead = true;
      if (n < int64_t(fresh.size())) {
        g_failAt = n;
      } else {
        g_failStep = int(n - int64_t(fresh.size())) + int(kelm::TFileStep::kSync);
      }
      kelm::NSetFileHook(&Hook);
      Replace(dir.Wide("doc.vli"), fresh);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string now = AsString(dir.Read("doc.vli"));
    EXPECT_TRUE(now == "old" || now == fresh) << n << ": " << now;
    sawNew += now == fresh;
  }
  // Only a death at the folder sync, after the rename, or none at all leaves the new file.
  EXPECT_EQ(sawNew, 2);
}

}  // namespace
