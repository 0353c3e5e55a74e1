// The project file: round trips of every stored attribute, what an outside XML reader finds in
// our files, files written by another program, the same bytes under a German locale, saves that
// fail at every step or are killed, and a table of malformed files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../support/python_oracle.h"
#include "../../support/requires.h"
#include "../../support/temp_folder.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/ui/project_view.h"

namespace kelm {
namespace {

using velmio_test::TempFolder;

// Every attribute the file stores, one per line, for comparing two projects with a readable
// difference.
std::string ProjectFileFacts(const CDizovProjectView& p) {
  // A stream takes the global C++ locale when it is built, so the classic locale is set by hand; a
  // German global locale would otherwise put commas and digit grouping into the facts.
  std::ostringstream s;
  s.imbue(std::locale::classic());
  // Seventeen significant digits tell any two different doubles apart, so a width of 25.7 that
  // comes back one bit off shows up as a difference.
  s.precision(17);
  s << "begin " << p.begin << "\ndir " << p.dir << "\nnombre " << p.nombre << "\nwidth " << p.width
    << "\nheight " << p.height << "\nunit " << p.unitx << " " << p.unity << "\ndpi " << p.dpi
    << "\ntype " << p.type << "\nfont " << unicode_to_utf8(p.nombreInfo.nombreFont) << "\npos "
    << p.nombreInfo.nombrePos << "\nsize " << p.nombreInfo.nombreSize << "\nadjust "
    << p.nombreInfo.nombreAdjustX << " " << p.nombreInfo.nombreAdjustY << "\nedge "
    << p.nombreInfo.nombreEdgeEnabled << " " << p.nombreInfo.nombreEdgePixel << "\n";
  // The facts taken from a page's document (docWidth, docHeight, thumbnails) are left out because
  // they are not stored in the project file. The same goes for path and current, which the tests
  // check on their own.
  for (const CDizovPage& page : p.pages) {
    s << "page '" << unicode_to_utf8(page.filename) << "' " << page.spread << " " << page.nombrePos
      << " " << page.nombreAdjustX << " " << page.nombreAdjustY << " " << page.nombreDisabled
      << "\n";
  }
  return s.str();
}

// Projects of the round-trip table.
struct ProjectFileCase {
  // Printed with a failing check, to tell which row of the table it came from.
  const char* what;
  // Applied to a freshly built project, so a row sets only what differs from the defaults.
  std::function<void(CDizovProjectView&)> make;
};

// Other tests pick rows by index: 1 as the small or old project, 3 as the one with number
// settings. A new row belongs at the end, or those indices must move with it.
const std::vector<ProjectFileCase>& ProjectFileCases() {
  static const std::vector<ProjectFileCase> cases = {
      {"defaults, one page", [](CDizovProjectView& p) { p.SetPageNum(1); }},
      {"odd first number with a spread",
       [](CDizovProjectView& p) {
         // The page count comes first in each row, because the lines after it index into pages.
         p.SetPageNum(5);
         p.SetPageBegin(3);
         p.pages[1].spread = true;
         // 25.7 and 36.4 have no exact binary form, so they come back equal only if the file holds
         // enough digits.
         p.width = 25.7;
         p.height = 36.4;
         p.unitx = p.unity = 1;
         p.dpi = 350;
         p.type = 0;
       }},
      {"even first number, binding left, numbering off",
       [](CDizovProjectView& p) {
         p.SetPageNum(4);
         p.SetPageBegin(2);
         p.SetPageDir(1);
         p.SetNombre(false);
         p.pages[2].spread = true;
         p.width = 8.27;
         p.height = 11.69;
         p.unitx = 2;
         p.unity = 2;
         p.type = 2;
       }},
      {"per-page number settings",
       [](CDizovProjectView& p) {
         p.SetPageNum(3);
         p.nombreInfo.nombrePos = 2;
         p.nombreInfo.nombreSize = 10.5;
         p.nombreInfo.nombreAdjustX = -3;
         p.nombreInfo.nombreAdjustY = 12;
         p.nombreInfo.nombreEdgeEnabled = true;
         p.nombreInfo.nombreEdgePixel = 5;
         p.nombreInfo.nombreFont = L"Noto Sans CJK JP";
         p.pages[0].nombrePos = 3;
         p.pages[0].nombreAdjustX = -1000;
         p.pages[1].nombreAdjustY = 1000;
         p.pages[2].nombreDisabled = true;
       }},
      {"names outside the Basic Multilingual Plane and markup characters",
       [](CDizovProjectView& p) {
         p.SetPageNum(3);
         // The three characters take four, two and three bytes in UTF-8, and the ASCII ending
         // takes one each, so the name covers every sequence length.
         p.pages[0].filename = L"\U0001F600\u00e9\u6f2b.vlp";
         // Holds all five characters that XML predefines entities for; written raw, the ampersand,
         // the less-than sign or the double quote would break a double-quoted attribute.
         p.pages[1].filename = L"a&b<c>\"d'.vlp";
         p.nombreInfo.nombreFont = L"\U00020B9F Mincho & \"Co\"";
       }},
  };
  return cases;
}

// The temporary stream is closed at the end of the statement, so the bytes can be read back as
// soon as this returns. Former content is replaced, and binary mode leaves line ends alone.
void ProjectFileWrite(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so a file that vanished compares unequal
// to any real content.
std::string ProjectFileRead(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ProjectFile, RoundTripKeepsEveryAttribute) {
  TempFolder folder("project_roundtrip");
  for (const ProjectFileCase& c : ProjectFileCases()) {
    CDizovProjectView a;
    c.make(a);
    a.path = folder.Wide("book.vlps");
    ASSERT_TRUE(a.Save()) << c.what;
    CDizovProjectView b;
    // A value no row uses, so the comparison below fails if Open leaves dpi alone.
    b.dpi = 1;  // overwritten by the file
    // Starts as true so that Open has to write it: the rows without file names expect false.
    bool missing = true;
    ASSERT_TRUE(b.Open(a.path, &missing)) << c.what;
    // The pages' files do not exist: their names are dropped and reported.
    const bool named = std::any_of(a.pages.begin(), a.pages.end(),
                                   [](const CDizovPage& p) { return p.Exists(); });
    EXPECT_EQ(missing, named) << c.what;
    // Only the names are cleared. The spread flag and the number settings of a page whose file is
    // missing must still match.
    for (CDizovPage& p : a.pages) p.filename.clear();
    EXPECT_EQ(ProjectFileFacts(b), ProjectFileFacts(a)) << c.what;
    EXPECT_EQ(b.path, a.path);
    EXPECT_EQ(b.current, 0);
  }
}

TEST(ProjectFile, NamesOfExistingPagesRoundTrip) {
  TempFolder folder("project_names");
  CDizovProjectView a;
  // The middle page gets no name; an empty page must not count as missing.
  a.SetPageNum(3);
  a.pages[0].filename = L"\U0001F600\u00e9.vlp";
  a.pages[2].filename = L"a&b<c>.vlp";
  a.path = folder.Wide("book.vlps");
  // These bytes are the UTF-8 form of U+1F600 and U+00E9, the name given to the first page. The
  // files need only exist here, so one byte of content is enough.
  folder.Write("\xF0\x9F\x98\x80\xC3\xA9.vlp", {1});
  folder.Write("a&b<c>.vlp", {1});
  ASSERT_TRUE(a.Save());
  CDizovProjectView b;
  bool missing = true;
  ASSERT_TRUE(b.Open(a.path, &missing));
  EXPECT_FALSE(missing);
  EXPECT_EQ(ProjectFileFacts(b), ProjectFileFacts(a));
  // A file that is not a packed document gives no facts.
  EXPECT_FALSE(b.pages[0].sourceThumb.HasPixels());
  EXPECT_EQ(b.pages[0].docWidth, 1);
}

TEST(ProjectFile, OutsideReaderFindsNamesOrderAndValues) {
  TempFolder folder("project_etree");
  CDizovProjectView p;
  p.SetPageNum(2);
  p.SetPageBegin(3);
  p.width = 25.7;
  // A whole number of four digits: it must be written as 1024, with neither a decimal part nor a
  // grouping mark.
  p.height = 1024;
  p.unitx = 1;
  p.nombreInfo.nombreSize = 10.25;
  p.nombreInfo.nombreFont = L"F\U0001F600";
  p.pages[0].filename = L"\U0001F600.vlp";
  p.pages[0].spread = true;
  p.pages[1].nombreAdjustX = -4;
  p.path = folder.Wide("book.vlps");
  ASSERT_TRUE(p.Save());
  const std::string bytes = ProjectFileRead(folder.Utf8("book.vlps"));
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test. A byte-order mark would move the declaration to offset 3 and fail it.
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u) << "no byte-order mark";
  std::string out;
  if (!velmio::testing_python::RunPython(
          "import sys, xml.etree.ElementTree as ET\n"
          "sys.stdout.reconfigure(encoding='utf-8')\n"
          "root = ET.parse('" + folder.Utf8("book.vlps") + "').getroot()\n"
          "for e in [root] + list(root):\n"
          "    print(e.tag + ' ' + ' '.join(k + '=' + v for k, v in e.attrib.items()))\n",
          &out)) {
    return;
  }
  // ElementTree lists attributes in file order, so this text pins the order as well as the names
  // and values. Attributes left at their defaults, such as dpi=600 and type=-1, are expected too:
  // the writer omits none of them.
  EXPECT_EQ(out,
            "Project begin=3 dir=0 nombre=true width=25.7 height=1024 unitx=1 unity=0 dpi=600 "
            "type=-1 nombreFont=F\xF0\x9F\x98\x80 nombrePos=0 nombreSize=10.25 nombreAdjustX=0 "
            "nombreAdjustY=0 nombreEdgeEnabled=false nombreEdgePixel=2\n"
            "Page filename=\xF0\x9F\x98\x80.vlp spread=true nombrePos=-1 nombreAdjustX=0 "
            "nombreAdjustY=0 nombreDisabled=false\n"
            "Page filename= spread=false nombrePos=-1 nombreAdjustX=-4 nombreAdjustY=0 "
            "nombreDisabled=false\n");
}

TEST(ProjectFile, FilesOfAnotherWriterOpen) {
  TempFolder folder("project_python");
  // Created at the top of the folder and moved into sub once that exists, further down.
  folder.Write("\xF0\x9F\x98\x80 1.vlp", {1});
  std::string out;
  // Attributes in another order, elements we do not know, Windows separators and line ends,
  // numbers written the way another program writes them.
  if (!velmio::testing_python::RunPython(
          "import xml.etree.ElementTree as ET\n"
          "root = ET.Element('Project')\n"
          "for k, v in [('nombreEdgePixel', '4'), ('dpi', '350.0'), ('begin', '2'), ('width', '2.5E1'),\n"
          "             ('unitx', '1'), ('nombreFont', 'Ser\\u00eff'), ('nombre', 'false')]:\n"
          "    root.set(k, v)\n"
          "ET.SubElement(root, 'Meta').text = 'written elsewhere'\n"
          "ET.SubElement(root, 'Page', {'nombreDisabled': 'true', 'filename': 'sub\\\\\\U0001F600 1.vlp'})\n"
          "ET.SubElement(ET.SubElement(root, 'Group'), 'Page', {'filename': 'nested.vlp'})\n"
          "ET.SubElement(root, 'Page', {'spread': 'true', 'nombrePos': '1'})\n"
          "text = ET.tostring(root, encoding='unicode').replace('><', '>\\r\\n<')\n"
          "open('" + folder.Utf8("py.vlps") + "', 'wb').write(\n"
          "    ('<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\r\\n<!-- comment -->\\r\\n' + text).encode())\n",
          &out)) {
    return;
  }
  std::filesystem::create_directory(folder.Path("sub"));
  std::filesystem::rename(folder.Path("\xF0\x9F\x98\x80 1.vlp"), folder.Path("sub/\xF0\x9F\x98\x80 1.vlp"));
  CDizovProjectView p;
  bool missing = true;
  ASSERT_TRUE(p.Open(folder.Wide("py.vlps"), &missing));
  // The name was written with a backslash; it is found only because it is turned into a slash
  // before the lookup.
  EXPECT_FALSE(missing);
  EXPECT_EQ(p.begin, 2);
  // Written as 350.0: an integer setting accepts a number with a decimal part.
  EXPECT_EQ(p.dpi, 350);
  // Written as 2.5E1, which is 2.5 times 10.
  EXPECT_EQ(p.width, 25.0);
  EXPECT_EQ(p.unitx, 1);
  EXPECT_FALSE(p.nombre);
  EXPECT_EQ(p.nombreInfo.nombreFont, L"Ser\u00eff");
  EXPECT_EQ(p.nombreInfo.nombreEdgePixel, 4);
  ASSERT_EQ(p.PageNum(), 2);  // the page inside another element is not one of the book's
  // The backslashes pass through two languages: six in the C++ literal give three in the script,
  // where the first two make one backslash and the third begins the escape for U+1F600. The file
  // thus holds sub, one backslash and the character.
  EXPECT_EQ(p.pages[0].filename, L"sub/\U0001F600 1.vlp");
  EXPECT_TRUE(p.pages[0].nombreDisabled);
  EXPECT_TRUE(p.pages[1].spread);
  EXPECT_EQ(p.pages[1].nombrePos, 1);
  EXPECT_EQ(p.PagePath(0), folder.WidePrefix() + L"sub/\U0001F600 1.vlp");
}

TEST(ProjectFile, SameBytesUnderAGermanLocale) {
  TempFolder folder("project_locale");
  CDizovProjectView p;
  ProjectFileCases()[3].make(p);
  // Under German rules these two would print as 0,5 and 1.234,5, which covers both the decimal
  // comma and the grouping point.
  p.width = 0.5;
  p.height = 1234.5;
  p.path = folder.Wide("c.vlps");
  ASSERT_TRUE(p.Save());
  const std::string plain = ProjectFileRead(folder.Utf8("c.vlps"));
  // Without the locale installed only the plain save above is tested.
  if (!velmio::testing_deps::HaveGermanLocale()) return;
  // Copied into a string because a later setlocale call may overwrite the buffer the pointer
  // refers to. It must also come before the next line, since making a named C++ locale global
  // changes the C locale as well.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  const std::locale previousGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  p.path = folder.Wide("g.vlps");
  // Both results are only stored here and asserted after the locales are restored. A failing
  // ASSERT returns from the test at once and would leave the German locale on for the tests that
  // follow.
  const bool saved = p.Save();
  CDizovProjectView back;
  const bool opened = back.Open(p.path, nullptr);
  std::setlocale(LC_ALL, previous.c_str());
  std::locale::global(previousGlobal);
  ASSERT_TRUE(saved);
  EXPECT_EQ(ProjectFileRead(folder.Utf8("g.vlps")), plain);
  ASSERT_TRUE(opened);
  EXPECT_EQ(back.width, 0.5);
  EXPECT_EQ(back.nombreInfo.nombreSize, 10.5);
}

// The file hook fails the call whose number is gProjectFailAt (counting from 0).
int gProjectHookCalls = 0;
// Calls are counted upwards from 0, so -1 matches none of them and every step succeeds.
int gProjectFailAt = -1;
// Returning false fails the step. The counter is compared before it is raised, so a value of 0
// fails the very first call. The step and the size are ignored: only the order of calls matters.
bool ProjectFailingHook(TFileStep, int64_t) { return gProjectHookCalls++ != gProjectFailAt; }

TEST(ProjectFile, FailedSaveReturnsFalseAndKeepsThePreviousFile) {
  TempFolder folder("project_failsave");
  CDizovProjectView old;
  // The old and the edited project come from different rows, so their bytes differ and the loop
  // can tell which of the two is on disk.
  ProjectFileCases()[1].make(old);
  old.path = folder.Wide("book.vlps");
  ASSERT_TRUE(old.Save());
  const std::string oldBytes = ProjectFileRead(folder.Utf8("book.vlps"));
  CDizovProjectView edited;
  ProjectFileCases()[3].make(edited);
  edited.path = old.path;

  // Count the hook's calls in a good save to another file, then fail each one in turn.
  gProjectHookCalls = 0;
  gProjectFailAt = -1;
  // The hook stays installed until the loop is done, and no ASSERT may stand in between, since an
  // early return would leave it failing the saves of later tests. That is why the loop collects
  // call numbers in vectors instead of checking on the spot.
  const TFileHook previous = NSetFileHook(ProjectFailingHook);
  edited.path = folder.Wide("count.vlps");
  const bool counted = edited.Save();
  const int calls = gProjectHookCalls;
  edited.path = old.path;
  const std::string newBytes = ProjectFileRead(folder.Utf8("count.vlps"));
  std::vector<int> wrongResults, brokenFiles, replaced;
  for (int k = 0; k < calls; ++k) {
    // Each round starts from the old file again, as the round before may have replaced it. This
    // helper writes through a plain std::ofstream, so it adds nothing to the hook's count.
    ProjectFileWrite(folder.Utf8("book.vlps"), oldBytes);
    gProjectHookCalls = 0;
    gProjectFailAt = k;
    if (edited.Save()) wrongResults.push_back(k);
    const std::string now = ProjectFileRead(folder.Utf8("book.vlps"));
    // With four calls numbered 0 to 3, failing 0, 1 or 2 must leave the old bytes. Failing 3 comes
    // after the rename, so the new bytes are in place although Save still returns false.
    if (now == newBytes) replaced.push_back(k);
    // Also catches a file that is gone, since that reads as an empty string.
    if (now != oldBytes && now != newBytes) brokenFiles.push_back(k);
  }
  NSetFileHook(previous);
  ASSERT_TRUE(counted);
  ASSERT_GE(calls, 4);  // a write, the file's sync, the rename and the folder's sync
  EXPECT_EQ(wrongResults, std::vector<int>{}) << "a failed save reported success";
  EXPECT_EQ(brokenFiles, std::vector<int>{}) << "neither the old file nor the new one";
  // Only a failure after the rename (the folder's sync) leaves the new file in place.
  EXPECT_EQ(replaced, std::vector<int>{calls - 1});
  // The last round left the new content in place, so the old bytes are put back before checking
  // that they still open as the old project.
  ProjectFileWrite(folder.Utf8("book.vlps"), oldBytes);
  CDizovProjectView back;
  ASSERT_TRUE(back.Open(old.path, nullptr));
  EXPECT_EQ(ProjectFileFacts(back), ProjectFileFacts(old));
  // No temporary file is left behind.
  EXPECT_EQ(folder.List(), (std::vector<std::string>{"book.vlps", "count.vlps"}));

  // A project whose folder does not exist, or without a path, cannot be saved.
  edited.path = folder.Wide("no such folder/book.vlps");
  EXPECT_FALSE(edited.Save());
  edited.path.clear();
  EXPECT_FALSE(edited.Save());
}

TEST(ProjectFile, KilledSaveLeavesAWholeFile) {
  // Each round's child saves its project over and over and reports every finished save; it is
  // killed at a random moment after the first. The file then holds that project whole, whether
  // the kill fell inside a save or between two.
  TempFolder folder("project_kill");
  CDizovProjectView small;
  ProjectFileCases()[1].make(small);
  small.path = folder.Wide("book.vlps");
  CDizovProjectView big;
  // Many pages make a save longer, which gives the kill a better chance of landing inside one.
  // Numbering them by nombreAdjustX makes a lost or shifted page visible.
  big.SetPageNum(2000);
  for (int i = 0; i < big.PageNum(); ++i) big.pages[size_t(i)].nombreAdjustX = i;
  big.path = small.path;
  // Indexed by round % 2, so the order must match the child's choice: big in even rounds, small in
  // odd ones. As the two alternate, the file left by the previous round holds the other project
  // and cannot pass for this round's.
  const std::string facts[2] = {ProjectFileFacts(big), ProjectFileFacts(small)};
  // The fixed seed repeats the same delays on every run; where a save stands when the kill arrives
  // still varies.
  std::mt19937 rng(115);
  for (int round = 0; round < 8; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      // The child must never leave this loop. Returning would run the rest of the test and the
      // clean-up of the shared folder in a second process.
      for (;;) {
        // A byte is sent only after a save that reported success, so the parent's first byte means
        // that a whole file of this round's project is in place.
        if ((round % 2 == 0 ? big : small).Save()) (void)!::write(ready[1], "s", 1);
      }
    }
    ::close(ready[1]);
    char byte = 0;
    // Blocks until the first save is done. The parent has closed its own writing end, so if the
    // child dies early the read returns 0 instead of waiting for good.
    const bool saved = ::read(ready[0], &byte, 1) == 1;
    // From 0 to 29999 microseconds, so just under 30 ms at most.
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
    ::kill(child, SIGKILL);
    int status = 0;
    // Once the child has been reaped it can no longer touch the file that is opened below.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(ready[0]);
    // Checked only after the kill and the wait, so a failed round leaves no child behind that goes
    // on saving.
    ASSERT_TRUE(saved) << round;
    CDizovProjectView back;
    ASSERT_TRUE(back.Open(small.path, nullptr)) << round;
    ASSERT_EQ(ProjectFileFacts(back), facts[round % 2]) << round;
  }
}

// A file of the table and what opening it must give.
struct ProjectBadCase {
  const char* what;
  std::string bytes;
  // The result expected from Open. When it is false the loop checks the refused state itself and
  // does not call check.
  bool opens;
  // May be null, which leaves only the checks shared by all rows.
  std::function<void(const CDizovProjectView&)> check;
};

// Both parts are inserted as they are, without escaping, so that a row can carry broken bytes or
// values.
std::string ProjectXml(const std::string& rootAttributes, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Project " + rootAttributes + ">" + body +
         "</Project>\n";
}

std::string ProjectPages(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "<Page/>";
  return s;
}

TEST(ProjectFile, MalformedFilesAreRefusedOrReadWithinTheirGuards) {
  TempFolder folder("project_malformed");
  // The rows about names refer to a/b.vlp and a/../up.vlp. These files must exist, because the
  // loop expects no row to report a missing page; the second name also needs the folder a to
  // resolve.
  std::filesystem::create_directories(folder.Path("a"));
  folder.Write("a/b.vlp", {1});
  folder.Write("up.vlp", {1});
  std::string nested = "<?xml version=\"1.0\"?><Project>";
  // Well-formed XML, so the depth of 100 elements inside Project is the only ground for refusing
  // it.
  for (int i = 0; i < 100; ++i) nested += "<a>";
  for (int i = 0; i < 100; ++i) nested += "</a>";
  nested += "</Project>";
  // The padding alone is as long as the limit, and the markup around it takes the file over. Apart
  // from its size the project is valid.
  const std::string big = ProjectXml("dpi=\"72\"", "<!--" + std::string(kProjectMaxFileBytes, ' ') + "-->");
  const std::string nan = "nan";
  const ProjectBadCase cases[] = {
      {"not XML", "this is not <xml", false, nullptr},
      {"empty file", "", false, nullptr},
      {"no Project element", "<?xml version=\"1.0\"?><Book begin=\"3\"><Page/></Book>", false, nullptr},
      {"the first Project element counts, wherever it is", "<Other/><Project dpi=\"72\"/>", true,
       [](const CDizovProjectView& p) {
         EXPECT_EQ(p.dpi, 72);
         EXPECT_TRUE(p.IsClosed());
       }},
      {"not UTF-8", ProjectXml("nombreFont=\"\xFF\xFE\"", "<Page/>"), false, nullptr},
      {"too deep", nested, false, nullptr},
      {"over the size limit", big, false, nullptr},
      {"more pages than a book holds", ProjectXml("", ProjectPages(100000)), false, nullptr},
      {"as many pages as a book holds", ProjectXml("", ProjectPages(kProjectMaxPages)), true,
       [](const CDizovProjectView& p) { EXPECT_EQ(p.PageNum(), kProjectMaxPages); }},
      {"a byte-order mark", "\xEF\xBB\xBF" + ProjectXml("dpi=\"72\"", "<Page/>"), true,
       [](const CDizovProjectView& p) { EXPECT_EQ(p.dpi, 72); }},
      {"unitx not a number keeps it and the later settings, pages still read",
       ProjectXml("begin=\"5\" width=\"31\" unitx=\"one\" unity=\"2\" dpi=\"72\" nombreSize=\"9\"",
                  "<Page spread=\"true\"/><Page/>"),
       true,
       [](const CDizovProjectView& p) {
         // Settings are read in a fixed order up to the first bad one. The values of begin and
         // width come before unitx and are taken; unity, dpi and nombreSize come after it and keep
         // the loop's preset values, although their text is readable.
         EXPECT_EQ(p.begin, 5);
         EXPECT_EQ(p.width, 31.0);
         EXPECT_EQ(p.unitx, 1);
         EXPECT_EQ(p.unity, 1);
         EXPECT_EQ(p.dpi, 123);
         EXPECT_EQ(p.nombreInfo.nombreSize, 7.0);
         ASSERT_EQ(p.PageNum(), 2);
         EXPECT_TRUE(p.pages[0].spread);
       }},
      {"dpi 350.9 reads as 350", ProjectXml("dpi=\"350.9\" type=\"2\"", ""), true,
       [](const CDizovProjectView& p) {
         // The fraction is cut off, not rounded. The read goes on afterwards, as type shows.
         EXPECT_EQ(p.dpi, 350);
         EXPECT_EQ(p.type, 2);
       }},
      {"dpi 1e300", ProjectXml("dpi=\"1e300\" type=\"2\"", ""), true,
       [](const CDizovProjectView& p) {
         // The number parses but does not fit an int, so it counts as bad: dpi keeps its preset
         // 123, and type, which comes later, keeps 1 instead of taking 2.
         EXPECT_EQ(p.dpi, 123);
         EXPECT_EQ(p.type, 1);
       }},
      {"dpi NaN", ProjectXml("dpi=\"" + nan + "\" type=\"2\"", ""), true,
       [](const CDizovProjectView& p) {
         EXPECT_EQ(p.dpi, 123);
         EXPECT_EQ(p.type, 1);
       }},
      {"dpi -5", ProjectXml("dpi=\"-5\" type=\"2\"", ""), true,
       [](const CDizovProjectView& p) {
         // Zero and negative resolutions are refused; 0.5 in a row below falls under this too, as
         // it would be cut to 0.
         EXPECT_EQ(p.dpi, 123);
         EXPECT_EQ(p.type, 1);
       }},
      {"dpi 0.5", ProjectXml("dpi=\"0.5\"", ""), true,
       [](const CDizovProjectView& p) { EXPECT_EQ(p.dpi, 123); }},
      {"an integer past the int range", ProjectXml("begin=\"4\" dir=\"4294967297\" width=\"5\"", ""),
       true,
       [](const CDizovProjectView& p) {
         EXPECT_EQ(p.begin, 4);
         // 4294967297 is 2^32 + 1, which would wrap to 1, the same as the preset. That the read
         // stopped here is shown by width, which stays 30 instead of becoming 5.
         EXPECT_EQ(p.dir, 1);
         EXPECT_EQ(p.width, 30.0);
       }},
      {"a size that is not finite", ProjectXml("width=\"inf\" height=\"3\"", ""), true,
       [](const CDizovProjectView& p) {
         EXPECT_EQ(p.width, 30.0);
         // A readable height of 3 is not taken either, because it comes after the refused width.
         EXPECT_EQ(p.height, 40.0);
       }},
      {"width 0", ProjectXml("width=\"0\" unitx=\"0\"", "<Page/>"), true,
       [](const CDizovProjectView& p) {
         // Unlike an infinite width, zero is accepted as it stands, and the size in pixels is kept
         // to at least 1.
         EXPECT_EQ(p.width, 0.0);
         EXPECT_EQ(p.PixelWidth(), 1);
       }},
      {"a negative first number reads as 0", ProjectXml("begin=\"-3\"", "<Page/><Page/>"), true,
       [](const CDizovProjectView& p) {
         EXPECT_EQ(p.begin, 0);
         // Counting from 0, the two pages share a single layer.
         EXPECT_EQ(p.LayerNum(), 1);
       }},
      {"empty attributes keep their values", ProjectXml("dpi=\"\" nombre=\"\"", "<Page nombrePos=\"\"/>"),
       true,
       [](const CDizovProjectView& p) {
         EXPECT_EQ(p.dpi, 123);
         EXPECT_FALSE(p.nombre);
         EXPECT_EQ(p.pages[0].nombrePos, -1);
       }},
      {"bools are true only as \"true\"", ProjectXml("nombre=\"TRUE\" nombreEdgeEnabled=\"true\"",
                                                     "<Page spread=\"1\" nombreDisabled=\"true\"/>"),
       true,
       [](const CDizovProjectView& p) {
         EXPECT_FALSE(p.nombre);
         EXPECT_TRUE(p.nombreInfo.nombreEdgeEnabled);
         // Neither 1 nor TRUE turns a flag on; the text must match exactly.
         EXPECT_FALSE(p.pages[0].spread);
         EXPECT_TRUE(p.pages[0].nombreDisabled);
       }},
      {"a page's bad number leaves it and its later attributes at their defaults",
       ProjectXml("", "<Page spread=\"true\" nombrePos=\"x\" nombreDisabled=\"true\"/>"
                      "<Page nombreAdjustX=\"2\" nombreAdjustY=\"1.5\" nombreDisabled=\"true\"/>"),
       true,
       [](const CDizovProjectView& p) {
         EXPECT_TRUE(p.pages[0].spread);
         EXPECT_EQ(p.pages[0].nombrePos, -1);
         EXPECT_FALSE(p.pages[0].nombreDisabled);
         EXPECT_EQ(p.pages[1].nombreAdjustX, 2);
         // Here 1.5 is refused, whereas a dpi of 350.9 is cut to 350: a page's number must be a
         // whole one. As with the settings, the attribute before it is kept and the one after it
         // is skipped.
         EXPECT_EQ(p.pages[1].nombreAdjustY, 0);
         EXPECT_FALSE(p.pages[1].nombreDisabled);
       }},
      {"names with separators and parent folders are read as they are",
       ProjectXml("", "<Page filename=\"a\\b.vlp\"/><Page filename=\"a/b.vlp\"/>"
                      "<Page filename=\"a/../up.vlp\"/><Page filename=\"\"/><Page/>"),
       true,
       [](const CDizovProjectView& p) {
         EXPECT_EQ(p.pages[0].filename, L"a/b.vlp");
         EXPECT_EQ(p.pages[1].filename, L"a/b.vlp");
         // The parent step is kept in the name and not folded away to up.vlp.
         EXPECT_EQ(p.pages[2].filename, L"a/../up.vlp");
         // An empty name and an absent one both give a page without a file, and both still count
         // as pages.
         EXPECT_FALSE(p.pages[3].Exists());
         EXPECT_FALSE(p.pages[4].Exists());
       }},
  };
  for (const ProjectBadCase& c : cases) {
    SCOPED_TRACE(c.what);
    ProjectFileWrite(folder.Utf8("bad.vlps"), c.bytes);
    CDizovProjectView p;
    // The presets differ from the values in the rows wherever a check must tell a kept setting
    // from one that was read.
    p.width = 30;
    p.height = 40;
    p.unitx = 1;
    p.unity = 1;
    p.dpi = 123;
    p.type = 1;
    p.dir = 1;
    p.nombre = false;
    p.nombreInfo.nombreSize = 7;
    // Three pages with the last one current: a successful Open must replace both, a refused one
    // must drop the pages.
    p.SetPageNum(3);
    p.current = 2;
    bool missing = true;
    EXPECT_EQ(p.Open(folder.Wide("bad.vlps"), &missing), c.opens);
    // Refused files must clear the flag as well, which is why it starts as true.
    EXPECT_FALSE(missing);
    if (c.opens) {
      // The index goes to the first page, or to -1 for a book without pages.
      EXPECT_EQ(p.current, p.PageNum() > 0 ? 0 : -1);
      EXPECT_EQ(p.path, folder.Wide("bad.vlps"));
      if (c.check) c.check(p);
    } else {
      // No pages, the old index and path.
      EXPECT_TRUE(p.IsClosed());
      // A refused file still costs the project its pages, while the index stays at 2 even though
      // no page is left for it.
      EXPECT_EQ(p.current, 2);
      EXPECT_EQ(p.path, L"");
    }
  }
  // An absolute name stays below the project folder.
  ProjectFileWrite(folder.Utf8("abs.vlps"), ProjectXml("", "<Page filename=\"/up.vlp\"/>"));
  CDizovProjectView abs;
  ASSERT_TRUE(abs.Open(folder.Wide("abs.vlps"), nullptr));
  // The folder prefix already ends in a separator, so the result holds a double slash, which the
  // file system treats as one.
  EXPECT_EQ(abs.PagePath(0), folder.WidePrefix() + L"/up.vlp");

  // Without a file at the path nothing changes.
  CDizovProjectView untouched;
  // In contrast to a refused file, which drops the pages, a path without a file must leave pages
  // and settings alone.
  untouched.SetPageNum(2);
  untouched.dpi = 99;
  bool missing = true;
  EXPECT_FALSE(untouched.Open(folder.Wide("none.vlps"), &missing));
  EXPECT_FALSE(missing);
  EXPECT_EQ(untouched.PageNum(), 2);
  EXPECT_EQ(untouched.dpi, 99);
  // A name with a wildcard is not a pattern.
  ProjectFileWrite(folder.Utf8("q1.vlps"), ProjectXml("", "<Page/>"));
  // As a pattern this name would match the q1.vlps just written, and the project would then have
  // one page instead of two.
  EXPECT_FALSE(untouched.Open(folder.Wide("q?.vlps"), nullptr));
  EXPECT_EQ(untouched.PageNum(), 2);
}

}  // namespace
}  // namespace kelm
