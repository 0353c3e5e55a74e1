// The file and folder collectors on a temporary tree with hidden entries, links (one looping
// back up), an unreadable folder and names that are not UTF-8, against Python's os.walk; the
// extension filter; depth-first order; and appending calls.
#include "kelm/win/file_enum.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kelm/base/charcode.h"
#include "tests/support/python_oracle.h"
#include "tests/support/temp_folder.h"

namespace {

// "nobody": root reads every folder, so the unreadable one is only unreadable to another user.
constexpr uid_t kEnumNobody = 65534;

void EnumFile(const std::filesystem::path& p) { std::ofstream(p) << "x"; }

// The tree under the folder; returns false when the system refuses a part of it.
bool MakeEnumTree(const velmio_test::TempFolder& t) {
  namespace stdfs = std::filesystem;
  for (const char* d : {"sub/.hid", "sub/deeper", "locked"}) stdfs::create_directories(t.Path(d));
  for (const char* f : {"a.png", "B.PNG", "c.png.bak", "noext", ".hidden.png", "\xC3\xBC\xF0\x9F\x98\x80.png",
                        "sub/d.png", "sub/.hid/e.png", "sub/deeper/f.jpg", "sub/deeper/g.Png", "locked/h.png"}) {
    EnumFile(t.Path(f));
  }
  bool ok = ::symlink(".", t.Utf8("loop").c_str()) == 0 && ::symlink("..", t.Utf8("sub/back").c_str()) == 0 &&
            ::symlink("a.png", t.Utf8("link.png").c_str()) == 0 &&
            ::symlink("missing", t.Utf8("broken.png").c_str()) == 0;
  // Names that are not UTF-8: a file, and a folder holding one.
  const int fd = ::open(t.Utf8("bad\xFF.png").c_str(), O_CREAT | O_WRONLY, 0644);
  ok = ok && fd >= 0 && ::close(fd) == 0;
  ok = ok && ::mkdir(t.Utf8("bad\xFE").c_str(), 0755) == 0;
  EnumFile(t.Path("bad\xFE") / "i.png");
  return ok && ::chmod(t.Utf8("locked").c_str(), 0) == 0;
}

// Gives the unreadable folder its rights back, so the temporary tree can be removed.
struct EnumUnlock {
  std::string path;
  ~EnumUnlock() { ::chmod(path.c_str(), 0755); }
};

std::string EnumJoin(const std::vector<std::wstring>& list) {
  std::string s;
  for (const std::wstring& w : list) s += kelm::unicode_to_utf8(w) + "\n";
  return s;
}

// The three listings the oracle makes, one path a line, each section ended by "--".
std::string EnumListings(const std::wstring& root) {
  kelm::CFileEnum png;
  png.ExtractAdd(L".png");
  png.ListUp(root, true);
  kelm::CFileEnum top;
  top.ListUp(root, false);
  kelm::CFolderEnum folders;
  folders.ListUp(root);
  return EnumJoin(png.Files()) + "--\n" + EnumJoin(top.Files()) + "--\n" + EnumJoin(folders.Folders()) + "--\n";
}

// EnumListings as nobody when running as root.
bool EnumListingsAsUser(const std::wstring& root, std::string* out) {
  if (::geteuid() != 0) {
    *out = EnumListings(root);
    return true;
  }
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    int rc = 1;
    if (::setgid(kEnumNobody) == 0 && ::setuid(kEnumNobody) == 0) {
      const std::string text = EnumListings(root);
      rc = ::write(fds[1], text.data(), text.size()) == ssize_t(text.size()) ? 0 : 1;
    }
    ::_exit(rc);
  }
  ::close(fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out->append(buf, size_t(n));
  ::close(fds[0]);
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::vector<std::string>> EnumSections(const std::string& text) {
  std::vector<std::vector<std::string>> sections(1);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line == "--") {
      sections.emplace_back();
    } else {
      sections.back().push_back(line);
    }
  }
  sections.pop_back();
  return sections;
}

TEST(FileEnum, ListingsMatchPythonWalk) {
  velmio_test::TempFolder tree("file_enum");
  const EnumUnlock unlock{tree.Utf8("locked")};
  ASSERT_TRUE(MakeEnumTree(tree));
  const std::wstring root = tree.WidePrefix();
  std::string text;
  ASSERT_TRUE(EnumListingsAsUser(root, &text));
  std::string rootUtf8 = kelm::unicode_to_utf8(root);
  rootUtf8.pop_back();
  const std::string script =
      "import os\n"
      "if os.geteuid() == 0:\n"
      "    os.setgid(65534)\n"
      "    os.setuid(65534)\n"
      "root = bytes.fromhex('" + [&] {
        std::string hex;
        static const char* const kDigits = "0123456789abcdef";
        for (unsigned char c : rootUtf8) hex += {kDigits[c >> 4], kDigits[c & 15]};
        return hex;
      }() + "')\n"
      "def ok(n):\n"
      "    try:\n"
      "        n.decode('utf-8')\n"
      "        return True\n"
      "    except UnicodeDecodeError:\n"
      "        return False\n"
      "def ext(n):\n"
      "    return n[n.rfind(b'.'):].decode().lower() if b'.' in n else ''\n"
      "def show(paths):\n"
      "    for p in paths:\n"
      "        print(p.decode())\n"
      "    print('--')\n"
      "png = []\n"
      "for path, dirs, files in os.walk(root):\n"
      "    dirs[:] = [d for d in dirs if ok(d)]\n"
      "    png += [os.path.join(path, f) for f in files if ok(f) and ext(f) == '.png']\n"
      "show(png)\n"
      "_, dirs, files = next(os.walk(root))\n"
      "show([os.path.join(root, f) for f in files if ok(f)])\n"
      "show([os.path.join(root, d) for d in dirs if ok(d)])\n";
  std::string oracle;
  if (!velmio::testing_python::RunPython(script, &oracle)) return;
  auto got = EnumSections(text), want = EnumSections(oracle);
  ASSERT_EQ(got.size(), 3u) << text;
  ASSERT_EQ(want.size(), 3u) << oracle;
  const char* names[] = {"recursive .png", "top-level files", "folders"};
  for (size_t i = 0; i < 3; ++i) {
    std::vector<std::string> g = got[i], w = want[i];
    std::sort(g.begin(), g.end());
    std::sort(w.begin(), w.end());
    EXPECT_EQ(g, w) << names[i];
  }
  // The cases the tree is made of, named: hidden files and folders are walked, links to files
  // are files, the folder links are listed as folders but never walked.
  const std::string r = rootUtf8 + "/";
  for (const std::string& p : {r + ".hidden.png", r + "sub/.hid/e.png", r + "link.png", r + "broken.png",
                               r + "B.PNG", r + "sub/deeper/g.Png"}) {
    EXPECT_NE(std::find(got[0].begin(), got[0].end(), p), got[0].end()) << p;
  }
  for (const std::vector<std::string>& section : got) {
    for (const std::string& p : section) {
      EXPECT_EQ(p.find("/loop/"), std::string::npos) << p;
      EXPECT_EQ(p.find("/back/"), std::string::npos) << p;
      EXPECT_EQ(p.find("h.png"), std::string::npos) << p;  // in the unreadable folder
      EXPECT_EQ(p.find("i.png"), std::string::npos) << p;  // under a name that is not UTF-8
    }
  }
  EXPECT_NE(std::find(got[2].begin(), got[2].end(), r + "loop"), got[2].end());
  EXPECT_NE(std::find(got[2].begin(), got[2].end(), r + "locked"), got[2].end());
}

TEST(FileEnum, SubfoldersComeWholeWhereTheyAreMet) {
  velmio_test::TempFolder tree("file_enum_order");
  for (const char* d : {"a/b", "c"}) std::filesystem::create_directories(tree.Path(d));
  for (const char* f : {"1", "a/2", "a/b/3", "a/b/4", "a/5", "c/6", "7"}) EnumFile(tree.Path(f));
  kelm::CFileEnum files;
  files.ListUp(tree.WidePrefix(), true);
  ASSERT_EQ(files.Num(), 7);
  // Each folder's files, its subfolders' included, sit next to each other in the list.
  for (const wchar_t* folder : {L"a/", L"a/b/", L"c/"}) {
    const std::wstring prefix = tree.WidePrefix() + folder;
    std::vector<int> at;
    for (int i = 0; i < files.Num(); ++i) {
      if (files.Filename(i).rfind(prefix, 0) == 0) at.push_back(i);
    }
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(at.back() - at.front() + 1, int(at.size())) << kelm::unicode_to_utf8(prefix);
  }
  // Nothing is cleared between calls; Clear empties the list but keeps the filter.
  files.ExtractAdd(L".none");
  files.ListUp(tree.WidePrefix(), true);
  EXPECT_EQ(files.Num(), 7);
  files.ExtractClear();
  files.ListUp(tree.WidePrefix(), false);
  EXPECT_EQ(files.Num(), 9);
  files.Clear();
  EXPECT_EQ(files.Num(), 0);
  // A folder text without its "/" would make paths of another folder: it adds nothing, as a
  // missing folder does.
  files.ListUp(tree.WidePrefix() + L"a", true);
  files.ListUp(tree.WidePrefix() + L"missing/", true);
  EXPECT_EQ(files.Num(), 0);
  kelm::CFolderEnum folders;
  folders.ListUp(tree.WidePrefix());
  folders.ListUp(tree.WidePrefix());
  EXPECT_EQ(folders.Num(), 4);
  for (int i : {-1, 4}) EXPECT_EQ(folders.Folder(i), L"") << i;
  for (int i : {-1, 0}) EXPECT_EQ(files.Filename(i), L"") << i;
}

// Listings come in name order, letters without case, whatever order the files were made in
// (the file system's own order differs: hashed on ext4, newest first on tmpfs).
TEST(FileEnum, ListingsComeInNameOrderWhateverTheCreationOrder) {
  const std::vector<std::string> sorted = {"1.png", "a.png", "B.png", "b2.png", "C.png", "c.png", "\xC3\xA9.png"};
  const std::vector<std::vector<int>> creationOrders = {{0, 1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1, 0}, {3, 0, 6, 2, 5, 1, 4}};
  for (size_t k = 0; k < creationOrders.size(); ++k) {
    velmio_test::TempFolder tree("file_enum_sorted" + std::to_string(k));
    for (int i : creationOrders[k]) {
      EnumFile(tree.Path(sorted[size_t(i)]));
      std::filesystem::create_directories(tree.Path("d" + sorted[size_t(i)]));
    }
    kelm::CFileEnum files;
    files.ListUp(tree.WidePrefix(), false);
    kelm::CFolderEnum folders;
    folders.ListUp(tree.WidePrefix());
    ASSERT_EQ(files.Num(), int(sorted.size()));
    ASSERT_EQ(folders.Num(), int(sorted.size()));
    for (size_t i = 0; i < sorted.size(); ++i) {
      EXPECT_EQ(files.Filename(int(i)), tree.WidePrefix() + kelm::utf8_to_unicode(sorted[i])) << k << " " << i;
      EXPECT_EQ(folders.Folder(int(i)), tree.WidePrefix() + L"d" + kelm::utf8_to_unicode(sorted[i])) << k << " " << i;
    }
  }
  // Names equal without case keep a fixed order; a name before its longer continuation.
  EXPECT_TRUE(kelm::FolderNameLess(L"A", L"a"));
  EXPECT_FALSE(kelm::FolderNameLess(L"a", L"A"));
  EXPECT_TRUE(kelm::FolderNameLess(L"ab", L"AbC"));
  EXPECT_FALSE(kelm::FolderNameLess(L"x", L"x"));
}

TEST(FileEnum, ExtensionFilter) {
  velmio_test::TempFolder tree("file_enum_ext");
  const struct {
    const char* name;
    bool passesPng, passesNone;
  } cases[] = {
      {"Image.PNG", true, true},   {"image.png.bak", false, true}, {"noext", false, true},
      {"x.pngg", false, true},     {"x.pn", false, true},          {".png", true, true},
      {"dot.", false, true},       {"a.b.png", true, true},
  };
  for (const auto& c : cases) EnumFile(tree.Path(c.name));
  for (bool filtered : {true, false}) {
    kelm::CFileEnum files;
    if (filtered) {
      files.ExtractAdd(L".jpg");
      files.ExtractAdd(L".png");
    }
    files.ListUp(tree.WidePrefix(), false);
    for (const auto& c : cases) {
      const std::wstring path = tree.WidePrefix() + kelm::utf8_to_unicode(c.name);
      const bool listed = std::find(files.Files().begin(), files.Files().end(), path) != files.Files().end();
      EXPECT_EQ(listed, filtered ? c.passesPng : c.passesNone) << c.name << " filtered " << filtered;
    }
  }
  // The filter compares whole extensions: case, dot and length matter.
  kelm::CFileEnum filter;
  filter.ExtractAdd(L".png");
  for (const wchar_t* e : {L".PNG", L"png", L".pn", L".png ", L""}) EXPECT_FALSE(filter.ExtractOk(e));
  EXPECT_TRUE(filter.ExtractOk(L".png"));
}

}  // namespace
