// The autosave: when a pass is due, one layer per call, restarts when the undo position moves,
// the info file, and a recovery file that is whole at every instant after the first pass.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <random>
#include <thread>

#include "../../support/temp_folder.h"
#include "dizov/file/autosave.h"
#include "dizov/file/vli_pack.h"
#include "dizov/undo/undo.h"
#include "doc_fixture.h"
#include "kelm/base/sys.h"

namespace {

using namespace velmio_test;
using namespace kelm;

std::atomic<uint64_t> g_now{1000000};
uint64_t FakeTick() { return g_now.load(); }

struct TickScope {
  TickScope() { old = SetTickSource(&FakeTick); }
  ~TickScope() { SetTickSource(old); }
  TTickSource old;
};

class AutoSave : public ::testing::Test {
 protected:
  TempFolder folder{"autosave"};
  TickScope tick;
  std::wstring Vli() { return folder.Wide("auto_save.vli"); }
  std::wstring Bin() { return folder.Wide("auto_save.vlibin"); }
  std::wstring Vlp() { return folder.Wide("auto_save.vlp"); }
  std::wstring Info() { return folder.Wide("auto_save_path.xml"); }
  // A document of three painted layers, edited, with its undo ring at position p.
  void Three(Doc& d, CDizovUndo& undo, int p) {
    for (int i = 0; i < 3; ++i) Paint(*d.Add(LAYER_32BPP, i + 1, L"L" + std::to_wstring(i)), uint32_t(60 + i));
    d.engine.Edit();
    undo.position = p;
  }
  int Step(CDizovAutoSave& a, Doc& d, CDizovUndo& undo) { return a.Process(d.engine, undo, Vli(), Bin(), false); }
};

TEST_F(AutoSave, WaitsSixtySecondsAndFiveAfterARelease) {
  struct Row {
    const char* what;
    bool edited;
    int position;
    uint64_t after;       // ms after the first tick that saw the change
    uint64_t releaseAgo;  // ms since the last pointer release (at or before that tick)
    bool due;
  } rows[] = {
      {"unedited, position 0", false, 0, 120000, 120000, false},
      {"edited, position 0 = the initial saved one", true, 0, 120000, 120000, false},
      {"59 s", true, 4, 59000, 59000, false},
      {"60 s", true, 4, 60000, 60000, true},
      {"60 s, released 4 s ago", true, 4, 60000, 4000, false},
      {"60 s, released 5 s ago", true, 4, 60000, 5000, true},
      {"moved but not edited", false, 4, 60000, 60000, false},
  };
  for (const Row& r : rows) {
    Doc d;
    CDizovUndo undo(&d.engine);
    undo.position = r.position;
    if (r.edited) d.engine.Edit();
    CDizovAutoSave a;
    EXPECT_FALSE(a.NeedProcess(d.engine, undo)) << r.what;  // starts the wait
    const uint64_t start = g_now;
    g_now = start + r.after - r.releaseAgo;
    a.Postponement();
    g_now = start + r.after;
    EXPECT_EQ(a.NeedProcess(d.engine, undo), r.due) << r.what;
    EXPECT_EQ(a.Process(d.engine, undo, Vli(), Bin(), false),
              r.due ? CDizovAutoSave::kStatusBegun : CDizovAutoSave::kStatusIdle)
        << r.what;
  }
}

TEST_F(AutoSave, PassOfThreeLayersThenRecovery) {
  Doc d;
  CDizovUndo undo(&d.engine);
  Three(d, undo, 5);
  CDizovAutoSave a;
  a.NeedProcess(d.engine, undo);
  g_now += CDizovAutoSave::kWaitMs;
  std::vector<int> statuses;
  for (int i = 0; i < 5; ++i) statuses.push_back(Step(a, d, undo));
  EXPECT_EQ(statuses, (std::vector<int>{0, 1, 1, 1, 2}));
  EXPECT_EQ(Step(a, d, undo), CDizovAutoSave::kStatusIdle);
  EXPECT_FALSE(a.NeedProcess(d.engine, undo));
  // Snappy records under the layers' names, then the document-level entries.
  const ReadEntry first = GetEntry(Bin(), "layer0img");
  EXPECT_TRUE(first.found);
  EXPECT_TRUE(GetEntry(Bin(), "thumb").found);
  CDizovAutoSave::ProcessDone(Info(), L"/home/u/\U0001F600 comic.vlp");
  CDizovAutoSave::Merge(Vli(), Bin(), Vlp());
  EXPECT_TRUE(CDizovFileVLP::IsValidStrict(Vlp()));
  EXPECT_EQ(CDizovAutoSave::Fullpath(Info()), L"/home/u/\U0001F600 comic.vlp");
  Doc b;
  CVLIOpenInfo info;
  ASSERT_TRUE(CDizovFileVLP::Open(&b.engine, Vlp(), nullptr, &info, nullptr));
  ASSERT_EQ(b.engine.LayerNum(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SamePixels(d.L(i)->img32, b.L(i)->img32)) << i;
  // Undo away and back: due again only while the position differs.
  undo.position = 6;
  a.NeedProcess(d.engine, undo);
  undo.position = 5;
  g_now += CDizovAutoSave::kWaitMs;
  EXPECT_FALSE(a.NeedProcess(d.engine, undo));
}

TEST_F(AutoSave, MovedPositionRestartsThePass) {
  Doc d;
  CDizovUndo undo(&d.engine);
  Three(d, undo, 5);
  // A description of an earlier pass must not survive into the new one.
  std::ofstream(unicode_to_utf8(Vli())) << "<Velmio/>";
  CDizovAutoSave a;
  a.NeedProcess(d.engine, undo);
  g_now += CDizovAutoSave::kWaitMs;
  EXPECT_EQ(Step(a, d, undo), 0);
  EXPECT_FALSE(IsFileExists(Vli()));
  EXPECT_EQ(Step(a, d, undo), 1);
  EXPECT_EQ(Step(a, d, undo), 1);
  undo.position = 7;  // an edit after layer 1
  EXPECT_EQ(Step(a, d, undo), 0);
  EXPECT_EQ(a.NextLayer(), 0);
  for (int s : {1, 1, 1, 2}) EXPECT_EQ(Step(a, d, undo), s);
  EXPECT_FALSE(GetEntry(Bin(), "layer3img").found);
}

// Undo back to position 0 after a completed pass: the pass that begins there completes.
TEST_F(AutoSave, PassBegunAtPositionZeroCompletes) {
  Doc d;
  CDizovUndo undo(&d.engine);
  Three(d, undo, 3);
  CDizovAutoSave a;
  a.NeedProcess(d.engine, undo);
  g_now += CDizovAutoSave::kWaitMs;
  while (Step(a, d, undo) != CDizovAutoSave::kStatusComplete) {
  }
  undo.position = 0;
  a.NeedProcess(d.engine, undo);
  g_now += CDizovAutoSave::kWaitMs;
  std::vector<int> statuses;
  for (int i = 0; i < 5; ++i) statuses.push_back(Step(a, d, undo));
  EXPECT_EQ(statuses, (std::vector<int>{0, 1, 1, 1, 2}));
}

TEST_F(AutoSave, FailureDisablesAndInfoFileTable) {
  Doc d;
  CDizovUndo undo(&d.engine);
  Three(d, undo, 2);
  CDizovAutoSave a;
  a.NeedProcess(d.engine, undo);
  g_now += CDizovAutoSave::kWaitMs;
  EXPECT_EQ(a.Process(d.engine, undo, Vli(), folder.Wide("missing/auto_save.vlibin"), false),
            CDizovAutoSave::kStatusFailed);
  EXPECT_TRUE(a.Disabled());
  EXPECT_EQ(Step(a, d, undo), CDizovAutoSave::kStatusIdle);
  struct Row {
    const char* what;
    const char* text;  // null: no file
    std::wstring path;
  } rows[] = {
      {"missing", nullptr, L"Untitled"},
      {"no root", "<Other path=\"x\"/>", L"Untitled"},
      {"not XML", "<Velmio path=", L"Untitled"},
      {"no path", "<Velmio/>", L""},
      {"path", "<Velmio path=\"/a/b.vlp\"/>", L"/a/b.vlp"},
  };
  for (const Row& r : rows) {
    const std::wstring info = folder.Wide("info.xml");
    NRemoveFile(info);
    if (r.text != nullptr) std::ofstream(unicode_to_utf8(info)) << r.text;
    EXPECT_EQ(CDizovAutoSave::Fullpath(info), r.path) << r.what;
  }
}

// A child running passes again and again (each completed one joined into the recovery file) is
// killed at random: after the first pass the recovery file is always whole and opens.
TEST_F(AutoSave, RecoveryFileWholeAcrossKills) {
  {
    // The first pass, before any kill.
    Doc d;
    CDizovUndo undo(&d.engine);
    Three(d, undo, 1);
    CDizovAutoSave a;
    a.NeedProcess(d.engine, undo);
    g_now += CDizovAutoSave::kWaitMs;
    while (Step(a, d, undo) != CDizovAutoSave::kStatusComplete) {
    }
    CDizovAutoSave::Merge(Vli(), Bin(), Vlp());
  }
  ASSERT_TRUE(CDizovFileVLP::IsValidStrict(Vlp()));
  std::mt19937 rng(7);
  for (int k = 0; k < 6; ++k) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Doc d;
      CDizovUndo undo(&d.engine);
      Three(d, undo, 1);
      CDizovAutoSave a;
      for (int pass = 2;; ++pass) {
        undo.position = pass;
        Paint(*d.L(pass % 3), uint32_t(pass));
        a.NeedProcess(d.engine, undo);
        g_now += CDizovAutoSave::kWaitMs;
        while (Step(a, d, undo) != CDizovAutoSave::kStatusComplete) {
        }
        CDizovAutoSave::Merge(Vli(), Bin(), Vlp());
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50 + rng() % 400));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(CDizovFileVLP::IsValidStrict(Vlp())) << k;
    Doc b;
    CVLIOpenInfo info;
    ASSERT_TRUE(CDizovFileVLP::Open(&b.engine, Vlp(), nullptr, &info, nullptr)) << k;
    EXPECT_EQ(b.engine.LayerNum(), 3) << k;
    EXPECT_TRUE(info.missingLayers.empty()) << k;
  }
}

}  // namespace
