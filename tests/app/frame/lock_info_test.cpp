// Document lock files and their list: the behaviours of taking, releasing and clearing locks,
// the exact bytes of a lock file and of lock.xml (read back by Python's own XML parser), and the
// entries a planted link, folder or fifo must not turn into a deletion, a redirected write or a
// hang.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "tests/support/python_oracle.h"
#include "app/frame/lock_info.h"
#include "tests/app/autosave_fixture.h"
#include "dizov/model/message_text.h"

namespace {

using namespace velmio_test;

class LockFiles : public ::testing::Test {
 public:
  TempFolder settings{"lock_settings"};
  TempFolder docs{"lock_docs"};
  FrameScript script;
  std::wstring S() const { return settings.WidePrefix(); }
  std::wstring Doc(const std::string& name) const { return docs.Wide(name); }
  std::wstring ListFile() const { return S() + L"lock.xml"; }
  std::vector<std::wstring> List() const {
    std::vector<std::wstring> l;
    CLockInfo::GetLockList(S(), l);
    return l;
  }
  CLockInfo On(const std::wstring& user = L"Ann") const {
    CLockInfo info;
    info.enabled = true;
    info.user = user;
    return info;
  }
};

// The situations the lock list must get right, one row each: what happens, then what must
// be on disk.
TEST_F(LockFiles, EdgeCases) {
  struct Row {
    const char* what;
    std::function<void(LockFiles&)> act;
    std::vector<std::string> lockFiles;   // documents whose ".lock" exists afterwards
    std::vector<std::string> listed;      // lock.xml's entries (document names)
    bool listExists;
  };
  const std::vector<Row> rows = {
      {"locking off: open and close create nothing",
       [](LockFiles& t) {
         CLockInfo off;
         off.LockAdd(t.S(), t.Doc("a.vlp"));
         off.LockRelease(t.S(), t.Doc("a.vlp"));
       },
       {}, {}, false},
      {"locking off: start and quit still remove an old lock.xml and its locks",
       [](LockFiles& t) {
         t.On().LockAdd(t.S(), t.Doc("a.vlp"));
         CLockInfo::LockReleaseAll(t.S());  // start
         CLockInfo off;
         off.LockAdd(t.S(), t.Doc("b.vlp"));
         CLockInfo::LockReleaseAll(t.S());  // quit
       },
       {}, {}, false},
      {"Untitled never gets a lock",
       [](LockFiles& t) { t.On().LockAdd(t.S(), L"Untitled"); }, {}, {}, false},
      {"the same lock twice is listed once",
       [](LockFiles& t) {
         t.On().LockAdd(t.S(), t.Doc("a.vlp"));
         t.On(L"Bob").LockAdd(t.S(), t.Doc("a.vlp"));
       },
       {"a.vlp"}, {"a.vlp"}, true},
      {"releasing a lock that is not listed deletes nothing",
       [](LockFiles& t) {
         t.On().LockAdd(t.S(), t.Doc("a.vlp"));
         WriteBytes(t.Doc("b.vlp.lock"), "x");  // someone else's
         t.On().LockRelease(t.S(), t.Doc("b.vlp"));
       },
       {"a.vlp", "b.vlp"}, {"a.vlp"}, true},
      {"paths differing in case are separate entries",
       [](LockFiles& t) {
         t.On().LockAdd(t.S(), t.Doc("a.vlp"));
         t.On().LockAdd(t.S(), t.Doc("A.vlp"));
         t.On().LockRelease(t.S(), t.Doc("A.vlp"));
       },
       {"a.vlp"}, {"a.vlp"}, true},
      {"release keeps the order of the others",
       [](LockFiles& t) {
         for (const char* n : {"a.vlp", "b.vli", "c.vlp"}) t.On().LockAdd(t.S(), t.Doc(n));
         t.On().LockRelease(t.S(), t.Doc("b.vli"));
       },
       {"a.vlp", "c.vlp"}, {"a.vlp", "c.vlp"}, true},
      {"a crash with two documents open: the next start removes both and the list",
       [](LockFiles& t) {
         t.On().LockAdd(t.S(), t.Doc("a.vlp"));
         t.On().LockAdd(t.S(), t.Doc("b.vli"));
         // The process ends here without releasing; the next start:
         CLockInfo::LockReleaseAll(t.S());
       },
       {}, {}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::filesystem::remove_all(settings.Path(""));
    std::filesystem::remove_all(docs.Path(""));
    std::filesystem::create_directories(settings.Path(""));
    std::filesystem::create_directories(docs.Path(""));
    r.act(*this);
    std::vector<std::string> locks;
    for (const std::string& n : docs.List()) {
      if (n.size() > 5 && n.compare(n.size() - 5, 5, ".lock") == 0) locks.push_back(n.substr(0, n.size() - 5));
    }
    std::vector<std::string> expected = r.lockFiles;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(locks, expected);
    std::vector<std::wstring> listed;
    for (const std::string& n : r.listed) listed.push_back(Doc(n) + L".lock");
    EXPECT_EQ(List(), listed);
    EXPECT_EQ(Exists(ListFile()), r.listExists);
  }
}

TEST_F(LockFiles, LockFileHoldsTheNameAsUtf16WithoutMarkOrEnd) {
  struct Row {
    std::wstring user;
    std::string bytes;
  } rows[] = {
      {L"Ann", std::string("A\0n\0n\0", 6)},
      {L"", ""},
      {L"\u00e9\U0001F600", std::string("\xE9\x00\x3D\xD8\x00\xDE", 6)},  // a surrogate pair
  };
  for (const Row& r : rows) {
    std::filesystem::remove(docs.Path("a.vlp.lock"));
    CLockInfo::LockReleaseAll(S());
    On(r.user).LockAdd(S(), Doc("a.vlp"));
    EXPECT_EQ(FileBytes(Doc("a.vlp.lock")), r.bytes);
    std::wstring name;
    EXPECT_TRUE(CLockInfo::ReadLock(Doc("a.vlp"), &name));
    EXPECT_EQ(name, r.user);
  }
  // Taking it again does not rewrite it.
  On(L"Bob").LockAdd(S(), Doc("a.vlp"));
  EXPECT_EQ(FileBytes(Doc("a.vlp.lock")), rows[2].bytes);
}

TEST_F(LockFiles, ListReadByAnotherParser) {
  for (const char* n : {"b.vlp", "a.vlp", "\xE6\x97\xA5\xE6\x9C\xAC.vli"}) On().LockAdd(S(), Doc(n));
  const std::string script =
      "import xml.etree.ElementTree as E\n"
      "p = '" + settings.Utf8("lock.xml") + "'\n"
      "raw = open(p, 'rb').read()\n"
      "print(raw.startswith(b'<?xml version=\"1.0\" encoding=\"UTF-8\"'), b'standalone' in raw)\n"
      "r = E.parse(p).getroot()\n"
      "print(r.tag, len(r), all(c.tag == 'File' and list(c.attrib) == ['name'] for c in r))\n"
      "for c in r: print(c.attrib['name'])\n";
  std::string out;
  if (!velmio::testing_python::RunPython(script, &out)) return;
  EXPECT_EQ(out, "True False\nFiles 3 True\n" + docs.Utf8("b.vlp.lock") + "\n" + docs.Utf8("a.vlp.lock") + "\n" +
                     docs.Utf8("\xE6\x97\xA5\xE6\x9C\xAC.vli.lock") + "\n");
  // An empty list: the declaration and an empty root.
  CLockInfo::SaveLockList(S(), {});
  out.clear();
  if (!velmio::testing_python::RunPython(
      "import xml.etree.ElementTree as E\nr = E.parse('" + settings.Utf8("lock.xml") + "').getroot()\n"
      "print(r.tag, len(r))\n",
      &out)) return;
  EXPECT_EQ(out, "Files 0\n");
}

TEST_F(LockFiles, ListFileReadOrCountedEmpty) {
  struct Row {
    std::string text;
    std::vector<std::wstring> entries;  // appended after "kept"
  } rows[] = {
      {"", {}},
      {"<Files><File name=\"/x.lock\"", {}},                      // cut short
      {"<Other><File name=\"/x.lock\"/></Other>", {}},            // another root
      {std::string("\xFF\xFE<\0F\0", 6), {}},                     // not UTF-8
      {"<Files><File name=\"/b.lock\"/><Skip name=\"/s\"/><File/></Files>", {L"/b.lock", L""}},
  };
  for (const Row& r : rows) {
    WriteBytes(ListFile(), r.text);
    std::vector<std::wstring> l = {L"kept"};
    CLockInfo::GetLockList(S(), l);
    std::vector<std::wstring> expected = {L"kept"};
    expected.insert(expected.end(), r.entries.begin(), r.entries.end());
    EXPECT_EQ(l, expected) << r.text;
  }
  // The next write replaces a broken file.
  WriteBytes(ListFile(), "<Files><File name=");
  On().LockAdd(S(), Doc("a.vlp"));
  EXPECT_EQ(List(), std::vector<std::wstring>{Doc("a.vlp") + L".lock"});
}

// Release-all deletes only regular files whose name ends in ".lock", never through a link:
// lock.xml is a file another program can write.
TEST_F(LockFiles, ReleaseAllDeletesOnlyLockFiles) {
  WriteBytes(Doc("doc.lock.vlp"), "document");  // contains ".lock" but is a document
  WriteBytes(Doc("victim.txt"), "victim");
  ASSERT_EQ(::symlink(docs.Utf8("victim.txt").c_str(), docs.Utf8("link.lock").c_str()), 0);
  std::filesystem::create_directory(docs.Path("folder.lock"));
  WriteBytes(Doc("real.lock"), std::string("A\0", 2));
  CLockInfo::SaveLockList(S(), {Doc("doc.lock.vlp"), Doc("link.lock"), Doc("folder.lock"), Doc("real.lock")});
  CLockInfo::LockReleaseAll(S());
  EXPECT_EQ(FileBytes(Doc("doc.lock.vlp")), "document");
  EXPECT_EQ(FileBytes(Doc("victim.txt")), "victim");
  EXPECT_TRUE(Exists(Doc("link.lock")));
  EXPECT_TRUE(std::filesystem::is_directory(docs.Path("folder.lock")));
  EXPECT_FALSE(Exists(Doc("real.lock")));
  EXPECT_FALSE(Exists(ListFile()));
}

// Taking a lock over whatever lies under its name: a stale file or a link is replaced by a new
// regular file (the link's target untouched); a folder is refused.
TEST_F(LockFiles, TakingReplacesEntriesWithoutFollowingLinks) {
  WriteBytes(Doc("victim.txt"), "victim");
  ASSERT_EQ(::symlink(docs.Utf8("victim.txt").c_str(), docs.Utf8("a.vlp.lock").c_str()), 0);
  On().LockAdd(S(), Doc("a.vlp"));
  EXPECT_EQ(FileBytes(Doc("victim.txt")), "victim");
  struct stat st;
  ASSERT_EQ(::lstat(docs.Utf8("a.vlp.lock").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(FileBytes(Doc("a.vlp.lock")), std::string("A\0n\0n\0", 6));

  WriteBytes(Doc("b.vlp.lock"), "a much longer stale content");
  On().LockAdd(S(), Doc("b.vlp"));
  EXPECT_EQ(FileBytes(Doc("b.vlp.lock")), std::string("A\0n\0n\0", 6));

  std::filesystem::create_directory(docs.Path("c.vlp.lock"));
  On().LockAdd(S(), Doc("c.vlp"));
  EXPECT_TRUE(std::filesystem::is_directory(docs.Path("c.vlp.lock")));
}

TEST_F(LockFiles, OpenCheckShowsTheNameAsPlainTextUpToOneKiB) {
  struct Row {
    const char* what;
    std::function<void(const std::wstring& lockPath)> make;
    bool locked;
    std::wstring name;
  };
  const std::string big(3000, 'a');  // 1500 units of U+6161
  const std::vector<Row> rows = {
      {"none", [](const std::wstring&) {}, false, L""},
      {"8 bytes: four characters", [](const std::wstring& p) { WriteBytes(p, std::string("W\0x\0y\0z\0", 8)); },
       true, L"Wxyz"},
      {"7 bytes: three", [](const std::wstring& p) { WriteBytes(p, std::string("W\0x\0y\0z", 7)); }, true, L"Wxy"},
      {"empty", [](const std::wstring& p) { WriteBytes(p, ""); }, true, L""},
      {"markup stays text", [](const std::wstring& p) { WriteBytes(p, std::string("<\0b\0>\0", 6)); }, true, L"<b>"},
      {"larger than 1 KiB: its first 512 units",
       [&](const std::wstring& p) { WriteBytes(p, big); }, true, std::wstring(512, L'\u6161')},
      {"a folder: locked, no name",
       [](const std::wstring& p) { std::filesystem::create_directory(kelm::unicode_to_utf8(p)); }, true, L""},
      {"a fifo: locked, no name, no hang",
       [](const std::wstring& p) { ASSERT_EQ(::mkfifo(kelm::unicode_to_utf8(p).c_str(), 0600), 0); }, true, L""},
      {"a link: not followed",
       [&](const std::wstring& p) {
         WriteBytes(Doc("secret"), std::string("s\0e\0c\0", 6));
         ASSERT_EQ(::symlink(docs.Utf8("secret").c_str(), kelm::unicode_to_utf8(p).c_str()), 0);
       },
       true, L""},
  };
  int k = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::wstring doc = Doc("d" + std::to_string(k++) + ".vlp");
    r.make(doc + L".lock");
    std::wstring name = L"stale";
    EXPECT_EQ(CLockInfo::ReadLock(doc, &name), r.locked);
    EXPECT_EQ(name, r.name);
  }
}

TEST_F(LockFiles, OpenCheckAsksOnlyWhenOnAndLocked) {
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  WriteBytes(Doc("a.vlp.lock"), std::string("B\0o\0b\0", 6));
  CLockInfo off;
  EXPECT_TRUE(off.OpenCheck(nullptr, Doc("a.vlp")));
  EXPECT_TRUE(On().OpenCheck(nullptr, Doc("free.vlp")));
  EXPECT_TRUE(script.shown.empty());
  script.answers = {kelm::NDialog::RESULT_OK, kelm::NDialog::RESULT_CANCEL, kelm::NDialog::RESULT_NONE};
  EXPECT_TRUE(On().OpenCheck(nullptr, Doc("a.vlp")));
  EXPECT_FALSE(On().OpenCheck(nullptr, Doc("a.vlp")));
  EXPECT_FALSE(On().OpenCheck(nullptr, Doc("a.vlp")));  // box closed
  ASSERT_EQ(script.shown.size(), 3u);
  EXPECT_EQ(script.shown[0].text, L"The file is locked by other user. \n Continue?\n\nBob");
  EXPECT_EQ(script.shown[0].type, kelm::NDialog::TYPE_WARNING);
  EXPECT_EQ(script.shown[0].button, kelm::NDialog::BUTTON_OK_CANCEL);
  kelm::SetSLocale(kelm::SLOCALE_JAPANESE);
  EXPECT_EQ(CLockInfo::LockWarningText(L"Bob"),
            L"ファイルは他のユーザーにロックされています。\n作業を続けますか？\n\nBob");
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
}

}  // namespace
