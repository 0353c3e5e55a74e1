// Saving whole documents: error codes, the counters that move even on failure, and saves that
// fail or die at any byte, which must leave the previous pair in place.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <fstream>
#include <random>
#include <thread>
#include <sstream>

#include "../../support/temp_folder.h"
#include "doc_fixture.h"
#include "kelm/base/packer.h"
#include "tests/support/requires.h"

namespace {

using namespace velmio_test;
using namespace kelm;


std::atomic<int64_t> g_written{0};
std::atomic<int64_t> g_failAt{-1};
std::atomic<int> g_failStep{-1};
std::atomic<int> g_stepSeen{0};
std::atomic<bool> g_exitInstead{false};

bool Hook(TFileStep step, int64_t length) {
  if (step == TFileStep::kWrite) {
    const int64_t before = g_written.fetch_add(length);
    if (g_failAt >= 0 && before + length > g_failAt) {
      if (g_exitInstead) ::_exit(0);
      return false;
    }
    return true;
  }
  // g_failStep counts the commit steps of the whole save (0, 1, ...).
  if (g_stepSeen.fetch_add(1) == g_failStep) {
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
    g_stepSeen = 0;
    g_exitInstead = false;
    old = NSetFileHook(&Hook);
  }
  ~HookScope() { NSetFileHook(old); }
  TFileHook old;
};

class VliSave : public ::testing::Test {
 protected:
  TempFolder folder{"vlisave"};
  std::wstring Path(const std::string& name) { return folder.Wide(name); }
  // A document whose content tells its version: the layer's pixels and name.
  static void Version(Doc& d, int v) {
    d.engine.Initialize(300, 200);
    CDizovLayer* l = d.Add(LAYER_32BPP, 1, L"v" + std::to_wstring(v));
    Paint(*l, uint32_t(v));
    Paint(*d.Add(LAYER_8BPP, 2, L"density"), uint32_t(v) + 100);
  }
  bool NoTemporaries() {
    for (const auto& e : std::filesystem::directory_iterator(folder.Path("")))
      if (e.path().filename().string().find(".tmp") != std::string::npos) return false;
    return true;
  }
};

TEST_F(VliSave, ErrorCodesAndCountersTable) {
  Doc d;
  Version(d, 1);
  const Saved first = SaveDoc(d.engine, Path("doc.vli"));
  const std::string oldVli = ReadBytes(first.vli), oldBin = ReadBytes(first.bin);
  // Bytes the container gets before the first layer's record: the thumbnail entry.
  const int64_t beforeLayers = kPackerHeaderSize + int64_t(GetEntry(first.bin, "thumb").header.storedSize);
  struct Row {
    const char* what;
    std::string vli, bin;  // relative to the folder
    int64_t failAt;
    int failStep;  // steps: description sync, binary sync, binary rename, folder sync, ...
    int error;
  } rows[] = {
      {"binary folder missing", "doc.vli", "missing/doc.vlibin", -1, -1, CVLISaveInfo::kErrorBinaryCreate},
      {"layer record fails", "doc.vli", "doc.vlibin", beforeLayers + 300, -1, CVLISaveInfo::kErrorLayer},
      {"thumbnail write fails (not reported, layer fails)", "doc.vli", "doc.vlibin", 10, -1, CVLISaveInfo::kErrorLayer},
      {"description folder missing", "missing/doc.vli", "doc.vlibin", -1, -1, CVLISaveInfo::kErrorDescription},
      {"description sync fails", "doc.vli", "doc.vlibin", -1, 0, CVLISaveInfo::kErrorDescription},
      {"binary sync fails", "doc.vli", "doc.vlibin", -1, 1, CVLISaveInfo::kErrorBinaryWrite},
      {"binary rename fails", "doc.vli", "doc.vlibin", -1, 2, CVLISaveInfo::kErrorBinaryWrite},
  };
  unsigned long long rev = d.engine.Rev();
  for (const Row& r : rows) {
    HookScope hook;
    g_failAt = r.failAt;
    g_failStep = r.failStep;
    CVLISaveInfo info;
    EXPECT_FALSE(CDizovFileVLI::Save(d.engine, folder.Wide(r.vli), folder.Wide(r.bin), info)) << r.what;
    EXPECT_EQ(info.error, r.error) << r.what;
    EXPECT_EQ(d.engine.Rev(), ++rev) << r.what;
    // The previous pair is untouched and no temporary file is left.
    EXPECT_EQ(ReadBytes(first.vli), oldVli) << r.what;
    EXPECT_EQ(ReadBytes(first.bin), oldBin) << r.what;
    EXPECT_TRUE(NoTemporaries()) << r.what;
  }
  // A failed first save still sets the creation time.
  Doc fresh;
  Version(fresh, 2);
  ASSERT_EQ(fresh.engine.CreateTime(), 0u);
  CVLISaveInfo info;
  EXPECT_FALSE(CDizovFileVLI::Save(fresh.engine, Path("x.vli"), Path("missing/x.vlibin"), info));
  EXPECT_NE(fresh.engine.CreateTime(), 0u);
  EXPECT_EQ(fresh.engine.Rev(), 1u);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("x.vli")));
}

TEST_F(VliSave, WriterOfTheCallerStaysOpen) {
  Doc d;
  Version(d, 3);
  CPackerEncode packer;
  ASSERT_TRUE(packer.Open(Path("own.vlibin")));
  CVLISaveInfo info;
  info.packer = &packer;
  ASSERT_TRUE(CDizovFileVLI::Save(d.engine, Path("own.vli"), Path("unused.vlibin"), info));
  EXPECT_EQ(info.error, 0);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("unused.vlibin")));
  // Still open: the caller adds to it and finishes it.
  const char extra[] = "extra";
  EXPECT_TRUE(packer.AddData(extra, 5, "extra", kPackerRaw));
  ASSERT_TRUE(packer.Save());
  EXPECT_TRUE(GetEntry(Path("own.vlibin"), "layer0img").found);
  EXPECT_TRUE(GetEntry(Path("own.vlibin"), "extra").found);
  Doc b;
  CVLIOpenInfo open;
  ASSERT_TRUE(OpenDoc(b.engine, {Path("own.vli"), Path("own.vlibin")}, open));
  EXPECT_TRUE(SamePixels(d.L(0)->img32, b.L(0)->img32));
}

TEST_F(VliSave, EditedOnlyWritesTheChangedLayers) {
  Doc d;
  Version(d, 4);
  d.L(0)->SetEdited(false);
  d.L(1)->SetEdited(false);
  d.L(1)->Edit();
  CVLISaveInfo info;
  info.editedOnly = true;
  ASSERT_TRUE(CDizovFileVLI::Save(d.engine, Path("e.vli"), info));
  EXPECT_FALSE(GetEntry(Path("e.vlibin"), "layer0img").found);
  EXPECT_TRUE(GetEntry(Path("e.vlibin"), "layer1img").found);
}

// A save failing at any byte of its writes, or at any step of its renames, keeps the old pair;
// the counters of the document move on regardless.
TEST_F(VliSave, FailureAtEveryStretchKeepsThePreviousPair) {
  Doc d;
  Version(d, 5);
  const Saved first = SaveDoc(d.engine, Path("sweep.vli"));
  const std::string oldVli = ReadBytes(first.vli), oldBin = ReadBytes(first.bin);
  int64_t total = 0;
  {
    HookScope hook;
    SaveDoc(d.engine, Path("probe.vli"));
    total = g_written;
  }
  ASSERT_GT(total, 1000);
  for (int64_t at = 0; at < total - 64; at += 1 + total / 100) {
    HookScope hook;
    g_failAt = at;
    CVLISaveInfo info;
    EXPECT_FALSE(CDizovFileVLI::Save(d.engine, first.vli, info)) << at;
    ASSERT_EQ(ReadBytes(first.vli), oldVli) << at;
    ASSERT_EQ(ReadBytes(first.bin), oldBin) << at;
  }
  EXPECT_TRUE(NoTemporaries());
}

// A saving child that dies at byte N or at a commit step: each file is whole, either version,
// and a new description never stands beside an old binary part (the binary is renamed first).
TEST_F(VliSave, ChildDyingAnywhereLeavesWholeFiles) {
  Doc d;
  Version(d, 7);
  const Saved first = SaveDoc(d.engine, Path("die.vli"));
  const std::string oldVli = ReadBytes(first.vli), oldBin = ReadBytes(first.bin);
  int64_t total = 0;
  {
    HookScope hook;
    Doc probe;
    Version(probe, 8);
    SaveDoc(probe.engine, Path("probe.vli"));
    total = g_written;
  }
  std::vector<std::pair<int64_t, int>> points;
  for (int64_t at = 0; at < total - 64; at += 1 + total / 16) points.push_back({at, -1});
  for (int step = 0; step < 6; ++step) points.push_back({-1, step});
  for (const auto& [at, step] : points) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      HookScope hook;
      g_failAt = at;
      g_failStep = step;
      g_exitInstead = true;
      Doc next;
      Version(next, 8);
      CVLISaveInfo info;
      CDizovFileVLI::Save(next.engine, first.vli, info);
      ::_exit(3);  // the save ran to its end
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string vli = ReadBytes(first.vli), bin = ReadBytes(first.bin);
    const bool newVli = vli != oldVli, newBin = bin != oldBin;
    EXPECT_FALSE(newVli && !newBin) << at << " " << step;
    Doc b;
    CVLIOpenInfo info;
    ASSERT_TRUE(OpenDoc(b.engine, first, info)) << at << " " << step;
    ASSERT_EQ(b.engine.LayerNum(), 2);
    if (newVli == newBin) {
      // A matched pair: the version the description names, with its pixels.
      const int v = newVli ? 8 : 7;
      EXPECT_EQ(b.L(0)->Name(), L"v" + std::to_wstring(v));
      Doc expect;
      Version(expect, v);
      EXPECT_TRUE(SamePixels(expect.L(0)->img32, b.L(0)->img32)) << at << " " << step;
    }
    // Back to the old pair for the next point.
    std::ofstream(unicode_to_utf8(first.vli), std::ios::binary | std::ios::trunc) << oldVli;
    std::ofstream(unicode_to_utf8(first.bin), std::ios::binary | std::ios::trunc) << oldBin;
  }
}

// A child saving new versions again and again is killed at random: the pair always opens, the
// description names one whole version, and the binary part holds that version or the next
// (a kill between the two renames).
TEST_F(VliSave, SigkillDuringWholeSaves) {
  {
    Doc d;
    Version(d, 0);
    SaveDoc(d.engine, Path("kill.vli"));
  }
  std::mt19937 rng(11);
  // Each child goes on from the version the file names, so a binary part one version ahead
  // (a kill between the two renames) is always that version's successor.
  int start = 1;
  for (int k = 0; k < 6; ++k) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int v = start;; ++v) {
        Doc d;
        Version(d, v);
        SaveDoc(d.engine, Path("kill.vli"));
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30 + rng() % 300));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    Doc b;
    CVLIOpenInfo info;
    ASSERT_TRUE(OpenDoc(b.engine, {Path("kill.vli"), Path("kill.vlibin")}, info)) << k;
    ASSERT_EQ(b.engine.LayerNum(), 2) << k;
    const int v = std::stoi(std::wstring(b.L(0)->Name()).substr(1));
    Doc same, next;
    Version(same, v);
    Version(next, v + 1);
    EXPECT_TRUE(SamePixels(same.L(0)->img32, b.L(0)->img32) || SamePixels(next.L(0)->img32, b.L(0)->img32)) << k;
    start = v + 1;
  }
}

// Descriptions do not depend on the C locale: the same document saved under a German locale
// gives the same bytes, the save's own time stamps aside.
TEST_F(VliSave, GermanLocaleWritesTheSameBytes) {
  if (!velmio::testing_deps::HaveGermanLocale()) return;
  auto save = [&](const char* locale, const std::string& name) {
    Saved s;
    const bool set = SaveRichUnder(locale, [&](kelm::CDizovEngine& doc) { s = SaveDoc(doc, Path(name)); });
    std::string text = ReadBytes(s.vli);
    const size_t a = text.find("<UpdateTime"), b = text.find("/>", a);
    text.erase(a, b - a);
    return std::make_pair(set, text);
  };
  const auto c = save("C", "c.vli");
  const auto de = save("de_DE.UTF-8", "de.vli");
  ASSERT_TRUE(de.first);
  EXPECT_EQ(c.second, de.second);
  // Reals really are written (so the locale had something to spoil).
  EXPECT_NE(c.second.find("rad=\"0.125\""), std::string::npos);
  // And read back the same under that locale.
  const std::string old = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  Doc b;
  CVLIOpenInfo info;
  const bool ok = OpenDoc(b.engine, {Path("de.vli"), Path("de.vlibin")}, info);
  std::setlocale(LC_ALL, old.c_str());
  ASSERT_TRUE(ok);
  EXPECT_EQ(b.engine.snaps[0].angle, 0.125);
  EXPECT_EQ(b.engine.guides[0].pos, 12.5);
}

}  // namespace
