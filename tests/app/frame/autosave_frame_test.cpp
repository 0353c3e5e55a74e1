// The frame's autosave: the run conditions, the 100 ms budget per tick with its log and status
// lines, a failed run, the files of a real run with the packed copy and its backup, the rotation
// of the backups, the clean-up, the recovery, and kills in the middle of a run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <thread>

#include "tests/dizov/file/doc_fixture.h"
#include "app/frame/autosave_frame.h"
#include "app/frame/autosave_frame_main.h"
#include "app/frame/main_config.h"
#include "tests/app/autosave_fixture.h"
#include "dizov/file/autosave.h"
#include "dizov/file/vli_pack.h"
#include "dizov/undo/undo.h"
#include "kelm/base/run.h"

namespace {

using namespace velmio_test;

// A document window over a real document.
class Child : public IAutoSaveChild {
 public:
  explicit Child(int layers = 3) : undo(&doc.engine) {
    for (int i = 0; i < layers; ++i) Paint(*doc.Add(kelm::LAYER_32BPP, i + 1, L"L" + std::to_wstring(i)), uint32_t(40 + i));
  }
  bool Initialised() const override { return initialised; }
  bool Closing() const override { return closing; }
  bool WorkerProcessing() const override { return worker; }
  bool MouseDown() const override { return mouse; }
  bool FloatingTransform() const override { return transform; }
  bool FilterPreview() const override { return preview; }
  kelm::CDizovEngine& Engine() override { return doc.engine; }
  kelm::CDizovUndo& Undo() override { return undo; }
  kelm::CDizovAutoSave& AutoSaveObject() override { return autosave; }
  int64_t CreationStamp() const override { return created; }
  void SetCreationStamp(int64_t s) override { created = s; }
  void SetChangedOutsideUndo() override { changedOutsideUndo = true; }
  // An edit the autosave must pick up.
  void Edit(int position) {
    Paint(*doc.L(position % doc.engine.LayerNum()), uint32_t(position * 7));
    doc.engine.Edit();
    undo.position = position;
  }

  Doc doc;
  kelm::CDizovUndo undo;
  kelm::CDizovAutoSave autosave;
  int64_t created = 1765000000;
  bool initialised = true, closing = false, worker = false, mouse = false, transform = false, preview = false;
  bool changedOutsideUndo = false;
};

// A writer standing in for the autosave object: a run of `layers` steps, each taking `layerMs`
// on the test clock, and a final step of `finalMs`; a scripted result can replace any step.
class TimedChild : public Child {
 public:
  bool NeedProcess() override {
    ++needCalls;
    return pending;
  }
  int NextLayer() override { return next; }
  int Process(const std::wstring&, const std::wstring&) override {
    ++processCalls;
    if (failAt == next) {
      pending = false;  // the object does nothing more after a failure
      return kelm::CDizovAutoSave::kStatusFailed;
    }
    if (next < 0) {
      next = 0;
      start = FrameScript::now;
      written = 0;
      return kelm::CDizovAutoSave::kStatusBegun;
    }
    const uint64_t ms = next < layers ? layerMs : finalMs;
    FrameScript::now += ms;
    written += ms;
    if (next < layers) {
      ++next;
      return kelm::CDizovAutoSave::kStatusLayer;
    }
    next = -1;
    pending = false;
    return kelm::CDizovAutoSave::kStatusComplete;
  }
  uint64_t WriteTime() override { return written; }
  uint64_t RunStartTick() override { return start; }

  int layers = 12;
  uint64_t layerMs = 30, finalMs = 10;
  bool pending = true;
  int next = -1, failAt = -2;
  uint64_t start = 0, written = 0;
  int needCalls = 0, processCalls = 0;
};

class Frame : public IAutoSaveFrame {
 public:
  IAutoSaveChild* ActiveChild() override { return active; }
  bool AutoSaveSwitch() const override { return autoSave; }
  bool ProgressVisible() const override { return progress; }
  void* Owner() override { return this; }
  void PushString(const std::wstring& line) override { log.push_back(line); }
  void PushStringCR(const std::wstring& line) override {
    log.push_back(line);
    log.push_back(L"");
  }
  void SetInfoStatus(const std::wstring& text) override { status.push_back(text); }
  bool OpenProject(const std::wstring& path) override {
    opened.push_back(path);
    auto child = std::make_unique<Child>(0);
    kelm::CVLIOpenInfo info;
    const bool ok = kelm::GetFileExtLower(path) == L".vlp"
                        ? kelm::CDizovFileVLP::Open(&child->doc.engine, path, nullptr, &info, nullptr)
                        : OpenDoc(child->doc.engine, Saved{path, kelm::ChangeFileExt(path, L".vlibin")}, info);
    if (!ok) return false;
    child->doc.engine.SetFileName(path);
    active = child.get();
    windows.push_back(std::move(child));
    return true;
  }

  IAutoSaveChild* active = nullptr;
  bool autoSave = true, progress = false;
  std::vector<std::wstring> log, status, opened;
  std::vector<std::unique_ptr<Child>> windows;
};

class AutoSaveFrame : public ::testing::Test {
 protected:
  TempFolder state{"autosave_frame"};
  FrameScript script;
  Frame frame;
  std::unique_ptr<CAutoSaveFrame> a;
  void SetUp() override {
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    std::filesystem::create_directories(state.Path("autosave"));
    std::filesystem::create_directories(state.Path("autosave_backup"));
    a = std::make_unique<CAutoSaveFrame>(frame, state.WidePrefix() + L"autosave/", state.WidePrefix() + L"autosave_backup/");
  }
  std::wstring Folder(const std::string& id) const { return state.Wide("autosave/" + id) + L"/"; }
  std::wstring Backup(const std::string& name) const { return state.Wide("autosave_backup/" + name); }
  std::vector<std::string> Backups() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(state.Path("autosave_backup"))) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Ticks until the child's run completes; false when it does not within `limit` ticks.
  bool RunToEnd(Child& child, int limit = 50) {
    frame.active = &child;
    a->AutoSave();  // starts the object's wait
    FrameScript::now += kelm::CDizovAutoSave::kWaitMs;
    for (int k = 0; k < limit; ++k) {
      a->AutoSave();
      if (!frame.status.empty() && frame.status.back() == L"Auto Save Done") return true;
      FrameScript::now += 200;
    }
    return false;
  }
};

TEST_F(AutoSaveFrame, RunsOnlyWhenEveryConditionHolds) {
  struct Row {
    const char* what;
    std::function<void(Frame&, TimedChild&, FrameScript&)> set;
  };
  const std::vector<Row> rows = {
      {"switch off", [](Frame& f, TimedChild&, FrameScript&) { f.autoSave = false; }},
      {"no active window", [](Frame& f, TimedChild&, FrameScript&) { f.active = nullptr; }},
      {"not initialised", [](Frame&, TimedChild& c, FrameScript&) { c.initialised = false; }},
      {"closing", [](Frame&, TimedChild& c, FrameScript&) { c.closing = true; }},
      {"stroke worker busy", [](Frame&, TimedChild& c, FrameScript&) { c.worker = true; }},
      {"mouse button held", [](Frame&, TimedChild& c, FrameScript&) { c.mouse = true; }},
      {"Space held", [](Frame&, TimedChild&, FrameScript& s) { s.held = {0x20}; }},
      {"Ctrl held", [](Frame&, TimedChild&, FrameScript& s) { s.held = {0x11}; }},
      {"Shift held", [](Frame&, TimedChild&, FrameScript& s) { s.held = {0x10}; }},
      {"Alt held", [](Frame&, TimedChild&, FrameScript& s) { s.held = {0x12}; }},
      {"transforming", [](Frame&, TimedChild& c, FrameScript&) { c.transform = true; }},
      {"filter preview", [](Frame&, TimedChild& c, FrameScript&) { c.preview = true; }},
      {"engine working", [](Frame&, TimedChild& c, FrameScript&) { c.doc.engine.SetWorking(true); }},
      {"progress window shown", [](Frame& f, TimedChild&, FrameScript&) { f.progress = true; }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TimedChild child;
    auto clear = [&] {
      frame.active = &child;
      frame.autoSave = true;
      frame.progress = false;
      script.held = {0x41};  // a key that does not postpone
      child.initialised = true;
      child.closing = child.worker = child.mouse = child.transform = child.preview = false;
      child.doc.engine.SetWorking(false);
    };
    clear();
    r.set(frame, child, script);
    for (int k = 0; k < 6; ++k) a->AutoSave();
    EXPECT_EQ(child.needCalls, 0);
    EXPECT_FALSE(a->MayRun());
    // Released: the next tick runs.
    clear();
    EXPECT_TRUE(a->MayRun());
    a->AutoSave();
    EXPECT_EQ(child.needCalls, 1);
    EXPECT_EQ(child.processCalls, 1);
  }
}

// Twelve layers of 30 ms each: the first tick begins the run, the next three write four layers
// each (the fourth step takes the sum past 100 ms), the fifth completes it.
TEST_F(AutoSaveFrame, HundredMillisecondsOfWritingPerTick) {
  TimedChild child;
  frame.active = &child;
  const uint64_t t0 = FrameScript::now;
  std::vector<std::vector<std::wstring>> logs;
  for (int tick = 0; tick < 5; ++tick) {
    FrameScript::now = t0 + uint64_t(tick) * 200;
    frame.log.clear();
    a->AutoSave();
    logs.push_back(frame.log);
  }
  using V = std::vector<std::wstring>;
  EXPECT_EQ(logs[0], V{L"[AutoSave] Begin..."});
  EXPECT_EQ(logs[1], V{L"0 : 30 [ms], 1 : 30 [ms], 2 : 30 [ms], 3 : 30 [ms], "});
  EXPECT_EQ(logs[2], V{L"4 : 30 [ms], 5 : 30 [ms], 6 : 30 [ms], 7 : 30 [ms], "});
  EXPECT_EQ(logs[3], V{L"8 : 30 [ms], 9 : 30 [ms], 10 : 30 [ms], 11 : 30 [ms], "});
  EXPECT_EQ(logs[4], (V{L"12 : 10 [ms], ", L"[AutoSave] Done - 370/810 [ms]", L"[AutoSave] Merge - 0 [ms]", L""}));
  EXPECT_EQ(frame.status, (V{L"Auto Saving... 120/320 [ms]", L"Auto Saving... 240/520 [ms]",
                             L"Auto Saving... 360/720 [ms]", L"Auto Save Done"}));
  // The info file names the document; nothing is due afterwards.
  child.doc.engine.SetFileName(L"/a/b.vlp");
  EXPECT_EQ(kelm::CDizovAutoSave::Fullpath(Folder("1765000000") + L"auto_save_path.xml"),
            Child().doc.engine.FileName());
  frame.log.clear();
  a->AutoSave();
  EXPECT_TRUE(frame.log.empty());
  EXPECT_EQ(child.processCalls, 14);

  // A layer that alone takes longer is written whole in its tick, and one step is always made.
  TimedChild slow;
  slow.layers = 2;
  slow.layerMs = 250;
  frame.active = &slow;
  frame.log.clear();
  a->AutoSave();
  a->AutoSave();
  a->AutoSave();
  EXPECT_EQ(frame.log, (V{L"[AutoSave] Begin...", L"0 : 250 [ms], ", L"1 : 250 [ms], "}));

  // Exactly 100 ms spent ends the tick.
  TimedChild even;
  even.layerMs = 25;
  frame.active = &even;
  a->AutoSave();
  a->AutoSave();
  EXPECT_EQ(even.next, 4);
}

TEST_F(AutoSaveFrame, HeldSpaceOrButtonPostponesEveryStep) {
  TimedChild child;
  frame.active = &child;
  a->AutoSave();  // begun
  a->AutoSave();  // four layers
  for (int k = 0; k < 10; ++k) {
    script.held = {0x20};
    a->AutoSave();
    script.held.clear();
    child.mouse = true;
    a->AutoSave();
    child.mouse = false;
  }
  EXPECT_EQ(child.next, 4);
  a->AutoSave();
  EXPECT_EQ(child.next, 8);
}

TEST_F(AutoSaveFrame, FailedRunWarnsCleansAndKeepsTheLastCopy) {
  TimedChild child;
  child.failAt = 5;
  frame.active = &child;
  const std::wstring folder = Folder("1765000000");
  std::filesystem::create_directories(kelm::unicode_to_utf8(folder));
  for (const char* f : {"auto_save.vli", "auto_save.vlibin", "auto_save_path.xml", "auto_save.vlp"}) {
    WriteBytes(folder + kelm::utf8_to_unicode(f), "earlier");
  }
  script.answers = {kelm::NDialog::RESULT_OK};
  for (int k = 0; k < 4; ++k) a->AutoSave();
  ASSERT_EQ(script.shown.size(), 1u);
  EXPECT_EQ(script.shown[0].text,
            L"Auto Save Disabled (Insufficient Memory)\n\nThe stability of the application is significantly reduced");
  EXPECT_EQ(script.shown[0].type, kelm::NDialog::TYPE_WARNING);
  EXPECT_EQ(script.shown[0].button, kelm::NDialog::BUTTON_OK);
  const std::vector<std::wstring> tail(frame.log.end() - 3, frame.log.end());
  EXPECT_EQ(tail, (std::vector<std::wstring>{L"4 : 30 [ms], ", L"[AutoSave] Canceled", L""}));
  EXPECT_FALSE(Exists(folder + L"auto_save.vli"));
  EXPECT_FALSE(Exists(folder + L"auto_save.vlibin"));
  EXPECT_EQ(FileBytes(folder + L"auto_save_path.xml"), "earlier");
  EXPECT_EQ(FileBytes(folder + L"auto_save.vlp"), "earlier");
}

// A real document through the real autosave object: the four files, a packed copy that passes
// the strict test and opens with every layer, and its backup.
TEST_F(AutoSaveFrame, CompletedRunLeavesPackedCopyAndBackup) {
  Child child;
  child.doc.engine.SetFileName(L"/work/pictures/page \U0001F600.vlp");
  child.Edit(1);
  ASSERT_TRUE(RunToEnd(child));
  const std::wstring folder = Folder("1765000000");
  for (const char* f : {"auto_save.vli", "auto_save.vlibin", "auto_save_path.xml", "auto_save.vlp"}) {
    EXPECT_TRUE(Exists(folder + kelm::utf8_to_unicode(f))) << f;
  }
  EXPECT_EQ(kelm::CDizovAutoSave::Fullpath(folder + L"auto_save_path.xml"), L"/work/pictures/page \U0001F600.vlp");
  EXPECT_TRUE(kelm::CDizovFileVLP::IsValidStrict(folder + L"auto_save.vlp"));
  EXPECT_EQ(FileBytes(Backup("1765000000.vlp")), FileBytes(folder + L"auto_save.vlp"));
  Doc back;
  kelm::CVLIOpenInfo info;
  ASSERT_TRUE(kelm::CDizovFileVLP::Open(&back.engine, Backup("1765000000.vlp"), nullptr, &info, nullptr));
  EXPECT_EQ(back.engine.LayerNum(), 3);
  // The same document again after another edit: the backup is replaced, not added.
  child.Edit(2);
  frame.status.clear();
  ASSERT_TRUE(RunToEnd(child));
  EXPECT_EQ(Backups(), std::vector<std::string>{"1765000000.vlp"});
  EXPECT_EQ(FileBytes(Backup("1765000000.vlp")), FileBytes(folder + L"auto_save.vlp"));
  // Saving or closing the document cleans its folder; the backup stays.
  a->AutoSaveClean("1765000000", true);
  EXPECT_FALSE(Exists(folder));
  EXPECT_TRUE(Exists(Backup("1765000000.vlp")));
}

TEST_F(AutoSaveFrame, SwitchOffWritesNothing) {
  Child child;
  child.Edit(1);
  frame.autoSave = false;
  frame.active = &child;
  for (int k = 0; k < 5; ++k) {
    a->AutoSave();
    FrameScript::now += kelm::CDizovAutoSave::kWaitMs;
  }
  EXPECT_TRUE(std::filesystem::is_empty(state.Path("autosave")));
}

TEST_F(AutoSaveFrame, BackupRotation) {
  std::vector<std::string> thirty;
  for (int k = 1; k <= 30; ++k) thirty.push_back(std::to_string(k * 1000) + ".vlp");
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> v = thirty;
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
  };
  std::vector<std::string> named;
  for (int k = 0; k < 31; ++k) named.push_back("n" + std::to_string(100 + k) + ".vlp");
  struct Row {
    const char* what;
    std::vector<std::string> present;  // backups before
    std::string id;                    // the document backed up now ("" : none has a packed copy)
    std::string removed;               // at most one file per call
  };
  const std::vector<Row> rows = {
      {"a 31st copy removes the smallest number", thirty, "999999", "1000.vlp"},
      {"replacing an existing backup keeps 30", thirty, "5000", ""},
      {"a negative identifier goes first", thirty, "-7", "-7.vlp"},
      {"names that are not integers are passed over", with({"abc.vlp", "12x.vlp", "1e3.vlp"}), "31000", "1000.vlp"},
      {"no integer at all: the first in the listing", named, "", "n100.vlp"},
      {"other extensions, work files and folders do not count", with({"1.txt", "2.vlp.tmp1-1", "7.vlp/"}), "5000", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::filesystem::remove_all(state.Path("autosave_backup"));
    std::filesystem::create_directories(state.Path("autosave_backup"));
    std::vector<std::string> expected;
    for (const std::string& n : r.present) {
      if (n.back() == '/') {
        std::filesystem::create_directory(state.Path("autosave_backup/" + n));
        expected.push_back(n.substr(0, n.size() - 1));
      } else {
        WriteBytes(Backup(n), n);
        expected.push_back(n);
      }
    }
    const std::string id = r.id.empty() ? "1" : r.id;
    if (!r.id.empty()) {
      std::filesystem::create_directories(kelm::unicode_to_utf8(Folder(id)));
      WriteBytes(Folder(id) + L"auto_save.vlp", "packed " + id);
      if (std::find(expected.begin(), expected.end(), id + ".vlp") == expected.end()) expected.push_back(id + ".vlp");
    }
    a->AutoSaveBackup(id);
    if (!r.id.empty() && r.removed != id + ".vlp") {
      EXPECT_EQ(FileBytes(Backup(id + ".vlp")), "packed " + id);
    }
    if (!r.removed.empty()) expected.erase(std::find(expected.begin(), expected.end(), r.removed));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Backups(), expected);
  }
}

TEST_F(AutoSaveFrame, PathsAndClean) {
  std::wstring d, b, i, p;
  a->AutoSavePath("-42", &d, &b, &i, &p);
  EXPECT_TRUE(std::filesystem::is_directory(state.Path("autosave/-42")));
  EXPECT_EQ(d, Folder("-42") + L"auto_save.vli");
  EXPECT_EQ(b, Folder("-42") + L"auto_save.vlibin");
  EXPECT_EQ(i, Folder("-42") + L"auto_save_path.xml");
  EXPECT_EQ(p, Folder("-42") + L"auto_save.vlp");
  for (const std::wstring& f : {d, b, i, p}) WriteBytes(f, "x");
  a->AutoSaveClean("-42", false);
  EXPECT_FALSE(Exists(d));
  EXPECT_FALSE(Exists(b));
  EXPECT_TRUE(Exists(i));
  EXPECT_TRUE(Exists(p));
  WriteBytes(Folder("-42") + L"stranger", "x");
  a->AutoSaveClean("-42", true);  // the folder stays while not empty
  EXPECT_FALSE(Exists(i));
  EXPECT_FALSE(Exists(p));
  EXPECT_TRUE(Exists(Folder("-42")));
  std::filesystem::remove(state.Path("autosave/-42/stranger"));
  a->AutoSaveClean("-42", true);
  EXPECT_FALSE(Exists(Folder("-42")));
  a->AutoSaveClean("-43", true);  // no folder: nothing
}

TEST(AutoSaveIdentifier, FromTheStampAndBack) {
  struct Stamp {
    int64_t created;
    const char* id;
  } stamps[] = {{1765000000, "1765000000"}, {0x100000005LL, "5"}, {0xFFFFFFFFLL, "-1"},
                {0x80000000LL, "-2147483648"}, {-3, "-3"}, {0, "0"}};
  for (const Stamp& s : stamps) EXPECT_EQ(CAutoSaveFrame::AutoSaveID(s.created), s.id);
  struct Name {
    const wchar_t* name;
    bool ok;
    int32_t value;
  } names[] = {{L"123", true, 123},       {L"-5", true, -5},          {L"0", true, 0},
               {L"-2147483648", true, INT32_MIN}, {L"2147483647", true, INT32_MAX},
               {L"2147483648", false, 0}, {L"007", false, 0},         {L"-0", false, 0},
               {L"+5", false, 0},         {L"", false, 0},            {L"12x", false, 0},
               {L" 1", false, 0},         {L"backup", false, 0}};
  for (const Name& n : names) {
    int32_t v = 99;
    EXPECT_EQ(CAutoSaveFrame::ReadIdentifier(n.name, &v), n.ok) << kelm::unicode_to_utf8(n.name);
    if (n.ok) {
      EXPECT_EQ(v, n.value);
    }
  }
}

// The 32-bit pixels of every layer, for comparing a recovered document with the one written.
std::vector<std::vector<uint32_t>> BeforeEndPixels(kelm::CDizovEngine& e) {
  std::vector<std::vector<uint32_t>> out;
  for (int i = 0; i < e.LayerNum(); ++i) {
    std::vector<uint32_t>& row = out.emplace_back();
    for (int y = 0; y < e.Height(); ++y)
      for (int x = 0; x < e.Width(); ++x) row.push_back(e.LayerAt(i)->img32.PixelGet(x, y).Value());
  }
  return out;
}

// A termination request writes a changed document whole at once, without waiting the minute
// after its change or the seconds after a release, so that a kill right after loses nothing; a
// window in the middle of something, an unchanged document, one saved since its change or the
// switch off write nothing.
TEST_F(AutoSaveFrame, BeforeTheEndAChangedDocumentIsWrittenWholeAtOnce) {
  struct Row {
    const char* what;
    std::function<void(Frame&, Child&, FrameScript&)> set;
    bool written;
  };
  const std::vector<Row> rows = {
      {"changed a moment ago", [](Frame&, Child& c, FrameScript&) { c.Edit(1); }, true},
      {"changed, keys held", [](Frame&, Child& c, FrameScript& s) { c.Edit(1), s.held = {0x20, 0x11, 0x10, 0x12}; }, true},
      {"changed, progress window shown", [](Frame& f, Child& c, FrameScript&) { c.Edit(1), f.progress = true; }, true},
      {"unchanged", [](Frame&, Child&, FrameScript&) {}, false},
      {"saved after its change", [](Frame&, Child& c, FrameScript&) { c.Edit(1), c.doc.engine.Save(), c.autosave.OnSaved(); }, false},
      {"switch off", [](Frame& f, Child& c, FrameScript&) { c.Edit(1), f.autoSave = false; }, false},
      {"not initialised", [](Frame&, Child& c, FrameScript&) { c.Edit(1), c.initialised = false; }, false},
      {"closing", [](Frame&, Child& c, FrameScript&) { c.Edit(1), c.closing = true; }, false},
      {"stroke worker busy", [](Frame&, Child& c, FrameScript&) { c.Edit(1), c.worker = true; }, false},
      {"mouse button held", [](Frame&, Child& c, FrameScript&) { c.Edit(1), c.mouse = true; }, false},
      {"transforming", [](Frame&, Child& c, FrameScript&) { c.Edit(1), c.transform = true; }, false},
      {"filter preview", [](Frame&, Child& c, FrameScript&) { c.Edit(1), c.preview = true; }, false},
      {"engine working", [](Frame&, Child& c, FrameScript&) { c.Edit(1), c.doc.engine.SetWorking(true); }, false},
  };
  int64_t stamp = 100;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Child child;
    child.created = ++stamp;
    child.doc.engine.SetFileName(L"/docs/end.vlp");
    frame.autoSave = true;
    frame.progress = false;
    script.held.clear();
    r.set(frame, child, script);
    const std::wstring folder = Folder(child.AutoSaveID());
    EXPECT_EQ(a->AutoSaveNow(child), r.written);
    child.doc.engine.SetWorking(false);
    EXPECT_TRUE(script.shown.empty()) << "nothing is asked";
    EXPECT_EQ(Exists(folder + L"auto_save_path.xml"), r.written);
    EXPECT_EQ(Exists(folder + L"auto_save.vlp"), r.written);
    if (!r.written) continue;
    EXPECT_TRUE(kelm::CDizovFileVLP::IsValidStrict(folder + L"auto_save.vlp"));
    EXPECT_EQ(FileBytes(Backup(child.AutoSaveID() + ".vlp")), FileBytes(folder + L"auto_save.vlp"));
    // Written once: the next request finds nothing new.
    EXPECT_FALSE(a->AutoSaveNow(child));
  }

  // A run the timer had begun at an earlier state starts over and holds the latest one; the
  // next start offers it and it opens with those pixels.
  Child child;
  child.created = 7;
  child.doc.engine.SetFileName(L"/docs/late.vlp");
  child.Edit(1);
  frame.active = &child;
  a->AutoSave();
  FrameScript::now += kelm::CDizovAutoSave::kWaitMs;
  a->AutoSave();
  ASSERT_EQ(child.autosave.NextLayer(), 0) << "a run begun";
  // One layer written, as a tick whose budget ran out would leave it (the test clock stands
  // still, so a tick of the frame writes the whole run).
  std::wstring description, binary, info, packed;
  a->AutoSavePath(child.AutoSaveID(), &description, &binary, &info, &packed);
  ASSERT_EQ(child.Process(description, binary), kelm::CDizovAutoSave::kStatusLayer);
  ASSERT_GT(child.autosave.NextLayer(), 0) << "a run under way";
  child.Edit(2);
  ASSERT_TRUE(a->AutoSaveNow(child));
  const auto latest = BeforeEndPixels(child.doc.engine);
  // The frame stays (its close question was cancelled): a new change waits its minute again.
  child.Edit(3);
  frame.log.clear();
  a->AutoSave();
  EXPECT_TRUE(frame.log.empty());
  frame.active = nullptr;
  // Only this document's recovery is left to offer.
  for (int64_t s = 101; s <= stamp; ++s) a->AutoSaveClean(CAutoSaveFrame::AutoSaveID(s), true);
  script.answers = {kelm::NDialog::RESULT_YES};
  a->AutoSaveRecover();
  ASSERT_EQ(script.shown.size(), 1u);
  EXPECT_EQ(script.shown[0].text, L"Recover Auto Saved Image?\n\n/docs/late.vlp");
  ASSERT_EQ(frame.windows.size(), 1u);
  EXPECT_TRUE(BeforeEndPixels(frame.windows[0]->doc.engine) == latest);
}

class Recovery : public AutoSaveFrame {
 protected:
  // A completed autosave of a document (named path) under the identifier of stamp.
  std::string Leave(int64_t stamp, const std::wstring& path) {
    Child child;
    child.created = stamp;
    child.doc.engine.SetFileName(path);
    child.Edit(3);
    EXPECT_TRUE(RunToEnd(child));
    frame.active = nullptr;
    frame.status.clear();
    return CAutoSaveFrame::AutoSaveID(stamp);
  }
};

TEST_F(Recovery, YesReopensThePackedCopyAsAnUnsavedDocument) {
  const std::string id = Leave(-17, L"/docs/page.vlp");
  script.answers = {kelm::NDialog::RESULT_YES};
  a->AutoSaveRecover();
  ASSERT_EQ(script.shown.size(), 1u);
  EXPECT_EQ(script.shown[0].text, L"Recover Auto Saved Image?\n\n/docs/page.vlp");
  EXPECT_EQ(script.shown[0].type, kelm::NDialog::TYPE_INFORMATION);
  EXPECT_EQ(script.shown[0].button, kelm::NDialog::BUTTON_YES_NO);
  EXPECT_EQ(frame.opened, std::vector<std::wstring>{Folder(id) + L"auto_save.vlp"});
  ASSERT_EQ(frame.windows.size(), 1u);
  Child& back = *frame.windows[0];
  EXPECT_EQ(back.created, -17);
  EXPECT_EQ(back.AutoSaveID(), "-17");
  EXPECT_EQ(back.doc.engine.FileName(), L"/docs/page.vlp");
  ASSERT_EQ(back.doc.engine.LayerNum(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(back.doc.engine.LayerAt(i)->IsEdited()) << i;
  EXPECT_TRUE(back.changedOutsideUndo);
  // The files stay until the document is saved or closed.
  EXPECT_TRUE(Exists(Folder(id) + L"auto_save.vlp"));
}

TEST_F(Recovery, NoRemovesTheFolderAndKeepsTheBackup) {
  const std::string id = Leave(1765000000, L"");  // never saved
  script.answers = {kelm::NDialog::RESULT_NO};
  a->AutoSaveRecover();
  ASSERT_EQ(script.shown.size(), 1u);
  EXPECT_EQ(script.shown[0].text, L"Recover Auto Saved Image?\n\n");
  EXPECT_TRUE(frame.opened.empty());
  EXPECT_FALSE(Exists(Folder(id)));
  EXPECT_TRUE(Exists(Backup(id + ".vlp")));
  // Not asked again.
  a->AutoSaveRecover();
  EXPECT_EQ(script.shown.size(), 1u);
}

TEST_F(Recovery, TruncatedPackedCopyIsNotOpenedThePairIs) {
  const std::string id = Leave(1765000000, L"");
  const std::wstring packed = Folder(id) + L"auto_save.vlp";
  const std::string whole = FileBytes(packed);
  WriteBytes(packed, whole.substr(0, whole.size() / 2));
  script.answers = {kelm::NDialog::RESULT_YES};
  a->AutoSaveRecover();
  EXPECT_EQ(frame.opened, std::vector<std::wstring>{Folder(id) + L"auto_save.vli"});
  ASSERT_EQ(frame.windows.size(), 1u);
  EXPECT_EQ(frame.windows[0]->doc.engine.LayerNum(), 3);
  EXPECT_EQ(frame.windows[0]->doc.engine.FileName(), L"");
  // Without the pair nothing opens and the folder goes.
  const std::string id2 = Leave(1765000001, L"");
  WriteBytes(Folder(id2) + L"auto_save.vlp", "PAC broken");
  std::filesystem::remove(kelm::unicode_to_utf8(Folder(id2) + L"auto_save.vli"));
  frame.opened.clear();
  script.answers = {kelm::NDialog::RESULT_YES, kelm::NDialog::RESULT_YES};
  a->AutoSaveRecover();
  EXPECT_EQ(frame.opened, std::vector<std::wstring>{Folder(id) + L"auto_save.vli"});  // the first, again
  EXPECT_FALSE(Exists(Folder(id2)));
}

TEST_F(Recovery, FoldersWithoutInfoGoSilentlyStrangersStay) {
  std::filesystem::create_directories(state.Path("autosave/55"));
  WriteBytes(Folder("55") + L"auto_save.vlp", "x");
  std::filesystem::create_directories(state.Path("autosave/notes"));
  std::filesystem::create_directories(state.Path("autosave/007"));
  WriteBytes(state.Wide("autosave/notes/auto_save_path.xml"), "<Velmio path=\"/x\"/>");
  a->AutoSaveRecover();
  EXPECT_TRUE(script.shown.empty());
  EXPECT_FALSE(Exists(Folder("55")));
  EXPECT_TRUE(Exists(Folder("notes")));
  EXPECT_TRUE(Exists(Folder("007")));
}

// Children running autosave passes again and again (each joined into the packed copy and
// backed up) are killed at random: the packed copy and the backup are always whole.
TEST_F(AutoSaveFrame, PackedCopyAndBackupWholeAcrossKills) {
  {
    Child child;
    child.Edit(1);
    ASSERT_TRUE(RunToEnd(child));
  }
  const std::wstring packed = Folder("1765000000") + L"auto_save.vlp";
  const std::wstring backup = Backup("1765000000.vlp");
  std::mt19937 rng(5);
  for (int round = 0; round < 5; ++round) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      kelm::NSetMultiThread(false);
      Child child;
      for (int pass = 2;; ++pass) {
        child.Edit(pass);
        frame.status.clear();
        RunToEnd(child);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(80 + rng() % 400));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    for (const std::wstring& f : {packed, backup}) {
      ASSERT_TRUE(kelm::CDizovFileVLP::IsValidStrict(f)) << round;
      Doc b;
      kelm::CVLIOpenInfo info;
      ASSERT_TRUE(kelm::CDizovFileVLP::Open(&b.engine, f, nullptr, &info, nullptr)) << round;
      EXPECT_EQ(b.engine.LayerNum(), 3);
      EXPECT_TRUE(info.missingLayers.empty());
    }
  }
}

}  // namespace

namespace {

// The frame's half over the real main configuration, before the frame's windows exist: the
// switch follows the configuration, nothing else is there, and no tick runs without a window.
TEST(MainFormAutoSave, BeforeTheWindowsExist) {
  CMainConfig config;
  CMainFormAutoSave host(&config);
  EXPECT_TRUE(host.AutoSaveSwitch());
  config.autoSave = false;
  EXPECT_FALSE(host.AutoSaveSwitch());
  EXPECT_FALSE(CMainFormAutoSave(nullptr).AutoSaveSwitch());
  EXPECT_FALSE(host.ProgressVisible());
  EXPECT_EQ(host.ActiveChild(), nullptr);
  EXPECT_FALSE(host.OpenProject(L"/nowhere.vlp"));
  host.PushString(L"x");
  host.PushStringCR(L"x");
  host.SetInfoStatus(L"x");
  config.autoSave = true;
  Child child;
  host.activeChild = [&] { return &child; };
  EXPECT_EQ(host.ActiveChild(), &child);
  CAutoSaveFrame a(host, L"/nonexistent/", L"/nonexistent/");
  EXPECT_TRUE(a.MayRun());
}

}  // namespace
