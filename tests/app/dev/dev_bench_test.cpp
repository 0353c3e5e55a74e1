// The Dev Bench window: its frame and controls, the memo's two ways of appending, the progress
// callback, the machine report, and every benchmark button on shrunk sizes: the lines each prints
// in order, times that fit the click's wall time, no document touched and no file left behind
// (but "Circle New ->", which opens its two results), and the memory cap of "Max Malloc".

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/dev/dev_bench_win.h"
#include "dizov/model/layer.h"
#include "kelm/base/run.h"
#include "kelm/base/sys.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

// Every benchmark small enough for the sanitizers; the wiring stays that of the full sizes.
DevBenchSizes DevBenchSmall() {
  // Fields not set below keep the struct's own defaults; mallocTableEntries is one, and the "Max
  // Malloc" test changes it case by case.
  DevBenchSizes s;
  // The shared side of 300 and the shared two passes are what the "300 * 300, 2 times" heads in
  // DevBenchButtonCases expect, so a change here must be made there too.
  s.fillSide = s.allocSide = s.lineSide = s.setGetSide = s.mipmapSide = 300;
  s.fillPasses = s.allocPasses = s.linePasses = s.setGetPasses = s.mipmapPasses = 2;
  s.circleSide = 400;
  s.circleCount = 5;
  s.circleOrigin = 100.0;
  s.circleStep = 20.0;
  s.circleRadius = 60.0;
  s.airTableRuns = 2;
  // With centres at 500, 550 and 600 and a radius of 300, the last circle spans 300 to 900, well
  // inside a side of 1200, so no circle is cut by the image edge.
  s.circleNewSide = 1200;
  s.circleNewCount = 3;
  s.circleNewOrigin = 500.0;
  s.circleNewStep = 50.0;
  s.circleNewRadius = 300.0;
  s.circleNewRandomCount = 300;
  s.circleNewRandomRadius = 30;
  s.threadCostJobs = 10;
  // The rotation case lists the sizes got by halving this side, 200, 100, 50, 25 and 12, the last
  // one rounded down.
  s.rotSide = 200;
  s.rotCalls = 2;
  // A block the memo calls "1MB" is 1 KiB here: the labels keep the full-size names while the
  // amounts shrink by 1024.
  s.mallocUnit = 1024;
  s.mallocFloorBytes = 64 * 1024;
  s.fileBytes = 4000000;
  // The first block size is replaced together with the file size, so that one block still spans
  // the whole file. The remaining entries keep their defaults, which the unit names in the
  // expected lines rely on.
  s.fileBlocks[0] = 4000000;
  s.filePasses = 2;
  return s;
}

// Enough memory for the small blocks; the cap (90 % of it) keeps "Max Malloc" quick.
uint64_t DevBenchPlenty() { return uint64_t{16} << 20; }

// Every file and folder under a root, relative.
std::set<QString> DevBenchTree(const QString& root) {
  // A set makes two listings comparable whatever order the directory iterator returns. Hidden
  // entries are asked for too, so a leftover dot file would also show up as a difference.
  std::set<QString> names;
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) names.insert(it.next().mid(root.size()));
  return names;
}

// Gives each test the small sizes and a fixed figure for available memory, then restores the
// defaults. The sizes, the memory hooks and the tick source outlive a single test, so whatever a
// test changes in them has to be undone here.
class DevBench : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    DevBenchConfig() = DevBenchSmall();
    // Clears all hooks before setting one, so the allocate and release hooks stay null unless a
    // test fills them in.
    DevBenchMemoryHooks() = DevBenchMemory{};
    DevBenchMemoryHooks().available = DevBenchPlenty;
  }
  void TearDown() override {
    // A failed ASSERT leaves a test at once, and the AddMemo test never takes its clock back
    // itself, so the tick source is reset here rather than trusted to the test bodies.
    kelm::SetTickSource(nullptr);
    DevBenchConfig() = DevBenchSizes{};
    DevBenchMemoryHooks() = DevBenchMemory{};
    MdiFixture::TearDown();
  }
  // The memo's lines after a click of b, with the click's wall time.
  static std::vector<std::string> Click(QPushButton* b, int64_t* wallMs = nullptr) {
    // This clock does not go through kelm's tick source, so it measures real time even when a test
    // has installed a stepping one. It encloses the whole click and is therefore an upper bound
    // for the times printed during it.
    QElapsedTimer clock;
    clock.start();
    b->click();
    if (wallMs != nullptr) *wallMs = clock.elapsed();
    return FormDevBench->Lines();
  }
};

// Expected lines: a regular expression each; "T" alone stands for a timing line ending " ms".
struct DevBenchButtonCase {
  const char* caption;
  // A pointer to member rather than a button pointer: the table can be built without a window, and
  // the button is looked up in the current FormDevBench when the case runs.
  QPushButton* TFormDevBench::*button;
  std::vector<std::string> lines;
};

// Turns a plain label into a pattern with the milliseconds as its one group: "Rot (AA) MT: "
// becomes "Rot \(AA\) MT: (-?\d+) ms". The optional minus lets a negative time match here and then
// fail the range check, which gives the clearer message.
std::string DevBenchTimed(const std::string& label) {
  // Just the characters ( ) / [ ] * are escaped. A label with another special character, such as a
  // dot or a plus, would need it added to this set.
  return std::regex_replace(label, std::regex(R"([()/\[\]*])"), R"(\$&)") + "(-?\\d+) ms";
}

std::vector<DevBenchButtonCase> DevBenchButtonCases() {
  const auto t = DevBenchTimed;
  std::vector<std::string> rot;
  for (int n : {200, 100, 50, 25, 12}) {
    // Five lines per size, the first one empty, which makes 25 in all.
    rot.insert(rot.end(), {"", std::to_string(n) + " \\* " + std::to_string(n) + " px, 2 times", t("Rot (NA): "),
                           t("Rot (AA): "), t("Rot (AA) MT: ")});
  }
  // The groups below add up to 28 lines: 3, then 5, 4, 5, 4 and 3 timings, with 4 empty lines
  // between them. The screenshot test expects the same number, so both change together.
  std::vector<std::string> circle = {t("Air Tbl 500: "), t("Air Tbl 2000: "), ""};
  for (const char* l : {"Circle 64 (NA): ", "Circle 64 (AA): ", "Circle 64 (Air): ", "Circle 64 (Air/MT): ",
                        "Circle 64 (Air/Tiled): "})
    circle.push_back(t(l));
  circle.push_back("");
  for (const char* l : {"Circle 16 (NA): ", "Circle 16 (AA): ", "Circle 16 (Air): ", "Circle 16 (AA/MT): "})
    circle.push_back(t(l));
  circle.push_back("");
  for (const char* l : {"Circle 32 (NA): ", "Circle 32 (AA): ", "Circle 32 (Air): ", "Circle 32 (Air/MT): ",
                        "Circle 32 (Air/Tiled): "})
    circle.push_back(t(l));
  circle.push_back("");
  for (const char* l : {"Circle 8 (NA): ", "Circle 8 (AA): ", "Circle 8 (MT): ", "Circle 8 (Abo): "})
    circle.push_back(t(l));
  circle.push_back("");
  for (const char* l : {"Circle 1: ", "Circle 1 (Fast): ", "Circle 1 (MT): "}) circle.push_back(t(l));
  std::vector<std::string> malloc;
  for (int size : {1, 10, 100, 256, 512, 1024}) {
    // Two groups, the block total first and the time last. The "(limit)" ending is a non-capturing
    // group, so the last group remains the time, which is the one the caller reads.
    malloc.push_back("(\\d+) \\[MB\\] \\(malloc/" + std::to_string(size) + "MB\\) (-?\\d+) \\[ms\\](?: \\(limit\\))?");
  }
  // Captions are compared as plain text but lines are regular expressions, hence the escaped
  // brackets and asterisks in the lines alone. The order within a list matters, since line i is
  // matched with pattern i.
  return {
      {"Fill 1", &TFormDevBench::ButtonFillTest1, {t("Fill Once: "), t("Fill PS: "), t("Fill Cache: ")}},
      {"Fill 8", &TFormDevBench::ButtonFillTest8, {t("Fill Once: "), t("Fill PS: "), t("Fill Cache: ")}},
      {"Fill 32",
       &TFormDevBench::ButtonFillTest32,
       {"CImageTile32 ->", "", t("Fill Once: "), t("Fill PixelSet: "), t("Fill PixelSetDA: "), t("Fill Cache: ")}},
      {"Fill 64/16",
       &TFormDevBench::ButtonFillTest64,
       {"\\[64\\]", "CImageTile64 ->", "", t("Fill Once: "), t("Fill PixelSet: "), t("Fill PixelSetDA: "),
        t("Fill Cache: "), "", "\\[16\\]", t("Fill PS: "), t("Fill Cache: ")}},
      {"Mipmap",
       &TFormDevBench::ButtonMipmap,
       {"300 \\* 300, 2 times", "", t("Mipmap 64: "), "", t("Mipmap 32: "), t("Mipmap 32 (Part): "),
        t("Mipmap 32 (Part/Tiles): "), t("Mipmap 32 (Boost/Once): "), t("Mipmap 32 (Boost/EachTiles): "),
        t("Mipmap 32 (BoostMT/Once): "), "", t("Mipmap 32 Noise: "), t("Mipmap 32 Noise (Part): "),
        t("Mipmap 32 Noise (Boost/Once): "), t("Mipmap 32 Noise (Boost/EachTiles): "),
        t("Mipmap 32 Noise (BoostMT/Once): "), "", t("Mipmap 16: "), t("Mipmap 8 (Part): "), "", t("Mipmap 8: ")}},
      {"FillCircle", &TFormDevBench::ButtonCircle, circle},
      {"Rot (AA/MT)", &TFormDevBench::ButtonRot, rot},
      {"Alloc",
       &TFormDevBench::ButtonAlloc,
       {"300 \\* 300, 2 times", "", t("Tile32 Alloc First: "), t("Tile32 PixelSet (Allocated): "),
        t("Alloc Img32: "), t("Fill Img32: ")}},
      {"Line", &TFormDevBench::ButtonLine, {t("Line T: "), t("Line P: "), t("Line T (A): "), t("Line P (A): ")}},
      {"Max Malloc", &TFormDevBench::ButtonMaxMalloc, malloc},
      {"Pixel Set/Get",
       &TFormDevBench::ButtonSetGet,
       {"300 \\* 300 px, 2 times", "", t("Set (Tiled): "), t("Set (Tiled/Cache): "), t("Set (Tiled/DrawXLine): "),
        t("Set (Plain): "), t("Set (Plain/Ptr): "), "", t("Get (Tiled): "), t("Get (Tiled/Cache): "),
        t("Get (Plain): "), t("Get (Plain/Ptr): "), "", "Sum: 0"}},
      {"File Write",
       &TFormDevBench::ButtonFileWrite,
       {t("4 MB Memset: "), t("4 MB File Write (Once): "), t("4 MB File Write (512 bytes unit): "),
        t("4 MB File Write (512 kilo bytes unit): "), t("4 MB File Write (4 kilo bytes unit): "),
        t("4 MB File Write (32 kilo bytes unit): "), t("4 MB File Write (4 mega bytes unit): "),
        t("4 MB Seek (2 times): "), t("4 MB Read (2 times): "), t("4 MB Read/Seek (2 times): "),
        t("4 MB ReadAndWrite: ")}},
  };
}

TEST_F(DevBench, EveryButtonPrintsItsLinesInOrderAndLeavesNothingBehind) {
  // An open document gives the benchmarks something they could wrongly touch. Its engine, its
  // layer count and the number of open windows are compared again after each button.
  TMDIChild* doc = NewDoc(64, 48);
  ASSERT_NE(doc, nullptr);
  const kelm::CDizovEngine* core = doc->ac->Core();
  const int layers = core->LayerNum();
  // Taken once, before the first click, so a file left by one button also fails the cases after
  // it.
  const std::set<QString> before = DevBenchTree(xdg_->Root());
  for (const DevBenchButtonCase& c : DevBenchButtonCases()) {
    SCOPED_TRACE(c.caption);
    QPushButton* b = FormDevBench->*c.button;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text().toStdString(), c.caption);
    // The stale line shows that a button starts with an empty memo: if it survived, the line count
    // below would be one too high.
    FormDevBench->AppendLine("left from before");
    int64_t wall = 0;
    const std::vector<std::string> lines = Click(b, &wall);
    // The counts must agree before the loop indexes both lists with the same i.
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(lines[i], m, std::regex(c.lines[i]))) << i << ": " << lines[i];
      // The last group of a timing line is its time, within what the click took.
      if (m.size() > 1 && lines[i].find("ms") != std::string::npos) {
        // Taking the last group serves both kinds of line: a plain timing line has one group,
        // while a "Max Malloc" line has the total before the time.
        const long long ms = std::stoll(m[m.size() - 1].str());
        EXPECT_GE(ms, 0) << lines[i];
        // Both clocks count whole milliseconds: one may turn over where the other does not.
        EXPECT_LE(ms, wall + 1) << lines[i];
      }
    }
    // What the memo shows is what was appended.
    EXPECT_EQ(FormDevBench->Memo->blockCount(), int(lines.size()));
    EXPECT_EQ(MainForm->ChildList().size(), 1u);
    EXPECT_EQ(doc->ac->Core(), core);
    EXPECT_EQ(core->LayerNum(), layers);
    EXPECT_EQ(DevBenchTree(xdg_->Root()), before);
  }
}

TEST_F(DevBench, FrameHasEveryControlInPlace) {
  EXPECT_EQ(FormDevBench->windowTitle(), QStringLiteral("Dev Bench"));
  EXPECT_EQ(FormDevBench->size(), QSize(540, 596));
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    // Halving lets positions 2k and 2k+1 count as equal, so 400 and 401 both give 200 and a
    // one-pixel rounding of the centre can pass.
    EXPECT_EQ(FormDevBench->geometry().center().x() / 2, s->geometry().center().x() / 2);
  }
  EXPECT_EQ(FormDevBench->ComboBoxTipp->currentIndex(), 0);
  EXPECT_EQ(FormDevBench->ComboBoxTest->currentText(), QStringLiteral("APNG Encode"));
  EXPECT_EQ(FormDevBench->ComboBoxTest->count(), 12);
  EXPECT_EQ(FormDevBench->ComboBoxCircleNew->currentIndex(), 0);
  EXPECT_EQ(FormDevBench->ComboBoxCircleNew->count(), 3);
  EXPECT_TRUE(FormDevBench->CheckBoxFade->isChecked());
  EXPECT_EQ(FormDevBench->ProgressBar->minimum(), 0);
  EXPECT_EQ(FormDevBench->ProgressBar->maximum(), 100);
  EXPECT_EQ(FormDevBench->PageControlBench->currentWidget(), FormDevBench->TabSheetBench);
  EXPECT_EQ(FormDevBench->PageControlBench->tabText(1), QStringLiteral("Test"));
  EXPECT_EQ(FormDevBench->PopupMenuVlp->actions().size(), 4);
  // Every button of both tabs, by name, with its size.
  const auto buttons = [](QWidget* tab) { return tab->findChildren<QPushButton*>(); };
  // findChildren searches the whole subtree, so buttons inside nested containers of the tab are
  // counted as well.
  EXPECT_EQ(buttons(FormDevBench->TabSheetBench).size(), 32);
  EXPECT_EQ(buttons(FormDevBench->TabSheetTest).size(), 20);
  // Looked up by object name, so this also checks that the name was set; a missing name gives null
  // and stops the test before the geometry is read.
  const QPushButton* circleNew = FormDevBench->findChild<QPushButton*>(QStringLiteral("ButtonCircleNew"));
  ASSERT_NE(circleNew, nullptr);
  EXPECT_EQ(circleNew->geometry(), QRect(8, 253, 97, 25));
  EXPECT_EQ(FormDevBench->ButtonSetGet->geometry(), QRect(111, 96, 90, 25));
  EXPECT_EQ(FormDevBench->ButtonTileEditCount->parentWidget(), FormDevBench->TabSheetTest);
  // The memo keeps its anchors when the window grows.
  FormDevBench->show();
  FormDevBench->resize(640, 696);
  // Delivers the pending resize and layout events before the geometry is read. The page control
  // should then end at 354 + 342 = 696, the new bottom edge of the window.
  QCoreApplication::processEvents();
  EXPECT_EQ(FormDevBench->Memo->size(), QSize(637, 350));
  EXPECT_EQ(FormDevBench->PageControlBench->geometry(), QRect(0, 354, 639, 342));
  FormDevBench->hide();
}

TEST_F(DevBench, AddMemoRunsEventsAndDirectLinesDoNot) {
  struct Case {
    uint64_t ms;
    const char* line;
  };
  // The time is printed as a signed 32-bit number: 2^32 + 5 keeps its low half and shows 5, while
  // 2^31 sets the sign bit and shows -2147483648.
  const Case cases[] = {{0, "abc0 [ms]"}, {(uint64_t{1} << 32) + 5, "abc5 [ms]"}, {uint64_t{1} << 31, "abc-2147483648 [ms]"}};
  FormDevBench->ClearMemo();
  for (const Case& c : cases) FormDevBench->AddMemo("abc", c.ms);
  ASSERT_EQ(FormDevBench->Lines().size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(FormDevBench->Lines()[i], cases[i].line);

  bool ran = false;
  // A zero timer fires when events are next processed, so the flag tells whether an append ran the
  // event loop. AppendLine must leave it false and AddMemo must set it. The lambda holds a
  // reference to a local, so the timer has to fire before the test ends.
  QTimer::singleShot(0, FormDevBench, [&ran] { ran = true; });
  FormDevBench->AppendLine("direct");
  EXPECT_FALSE(ran);
  FormDevBench->AddMemo("pumped");
  EXPECT_TRUE(ran);

  // A leading empty line stays a line of its own.
  FormDevBench->ClearMemo();
  FormDevBench->AppendLine(std::string());
  FormDevBench->AppendLine("x");
  // Reads the widget rather than Lines(), because an empty first line could be lost in the control
  // while the stored list still had it.
  EXPECT_EQ(FormDevBench->Memo->toPlainText(), QStringLiteral("\nx"));

  // The timed section: the elapsed milliseconds in BenchTick, the cursor back.
  static uint64_t now = 1000;
  // The tick source is a plain function pointer, which only a lambda without captures converts to;
  // that is why the counter is static.
  kelm::SetTickSource([] { return now; });
  FormDevBench->BeforeBench();
  now += 42;
  FormDevBench->AfterBench();
  // The clock went from 1000 to 1042 between the two calls. AppendTime takes its number from this
  // field, so it belongs after AfterBench.
  EXPECT_EQ(FormDevBench->BenchTick, 42u);
  FormDevBench->AppendTime("Label: ");
  EXPECT_EQ(FormDevBench->MemoLine, "Label: 42 ms");
}

TEST_F(DevBench, ProgressMovesTheBarOnlyOnTheUiThread) {
  struct Case {
    // Kind 0 reads percent and kind 1 reads step and steps; the figures a kind does not use are
    // left at 0 in the table.
    int kind;
    double percent;
    int step, steps;
    int bar;
  };
  // Kind 2 (a count) leaves the bar where the case before put it.
  // Figures past either end stop there, far ones (outside int) included.
  const Case cases[] = {{0, 99.9, 0, 0, 99},      {1, 0, 3, 4, 75},  {0, 1e12, 0, 0, 100},
                        {0, -0.5, 0, 0, 0},        {1, 0, 2147483647, 0, 100}, {0, std::nan(""), 0, 0, 0},
                        {1, 0, 1, 0, 100},         {1, 0, -3, 1, 0},  {0, 12.5, 0, 0, 12},
                        {2, 0, 0, 0, 12}};
  // The order of the cases matters, since the bar keeps its value from one to the next. Fractions
  // are cut, so 99.9 gives 99, and 3 of 4 steps give 75. With 0 steps a positive step fills the
  // bar instead of dividing by zero, and a NaN gives 0. The last two cases leave 12, which the
  // thread check below relies on.
  for (const Case& c : cases) {
    kelm::CCallbackInfo info;
    info.kind = c.kind;
    info.percent = c.percent;
    info.step = c.step;
    info.steps = c.steps;
    EXPECT_TRUE(DevBenchProgress(info));
    EXPECT_EQ(FormDevBench->ProgressBar->value(), c.bar) << c.kind << " " << c.percent << " " << c.step;
  }
  // Starts false, so a true afterwards must come from the call in the worker. join() comes before
  // the read, which keeps the two threads from using the variable at once.
  bool answer = false;
  std::thread worker([&answer] {
    kelm::CCallbackInfo info;
    info.SetPercent(50);
    answer = DevBenchProgress(info);
  });
  worker.join();
  EXPECT_TRUE(answer);
  // Still 12 from the table above: the worker's 50 was accepted but did not reach the bar.
  EXPECT_EQ(FormDevBench->ProgressBar->value(), 12);
}

// Reads to the end of the stream instead of asking for a size, which suits /proc files, as they
// report a length of 0. A file that cannot be opened gives an empty string.
std::string DevBenchFile(const char* path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(DevBench, MachineReportAtCreation) {
  // The window is made anew with the frame: its memo holds the report and nothing else.
  const std::vector<std::string>& lines = FormDevBench->Lines();
  const QScreen* s = QGuiApplication::primaryScreen();
  ASSERT_NE(s, nullptr);
  // Guards the fixed indexes 0 to 5 below; the exact count is checked further down, before the
  // later lines are read.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], std::to_string(kelm::NProcessorNum()) + " Processor(s)");
  EXPECT_EQ(lines[1], std::to_string(qRound(s->logicalDotsPerInch())) + " ppi (PixelsPerInch)");
  EXPECT_EQ(lines[2], std::to_string(qRound(s->logicalDotsPerInchX())) + " , " +
                          std::to_string(qRound(s->logicalDotsPerInchY())) + " dpi ( LOGPIXELS X,Y )");
  // Qt gives the geometry in device-independent pixels, so it is multiplied by the ratio to get
  // the physical pixels the report prints.
  const QSize px = s->geometry().size() * s->devicePixelRatio();
  EXPECT_EQ(lines[3], std::to_string(px.width()) + " * " + std::to_string(px.height()) + " px ( HORZRES,VERTRES )");
  EXPECT_EQ(lines[4], "");
  std::smatch m;
  const std::string meminfo = DevBenchFile("/proc/meminfo");
  ASSERT_TRUE(std::regex_search(meminfo, m, std::regex(R"(MemTotal:\s+(\d+) kB)")));
  // The kernel counts in units of 1024 bytes, so the value is made into bytes and shifted down to
  // whole MB: 16777216 kB becomes 16384.
  EXPECT_EQ(lines[5], "TotalPhys: " + std::to_string((std::stoull(m[1].str()) * 1024) >> 20) + " MB");
  ASSERT_EQ(lines.size(), 11u);
  // Just the shape is checked for the next three lines; available memory moves between the report
  // and this test, so no exact number could be expected.
  EXPECT_TRUE(std::regex_match(lines[6], std::regex(R"(AvailPhys: \d+ MB)"))) << lines[6];
  EXPECT_TRUE(std::regex_match(lines[7], std::regex(R"(TotalVirtual: \d+ MB)"))) << lines[7];
  EXPECT_TRUE(std::regex_match(lines[8], std::regex(R"(AvailVirtual: \d+ MB)"))) << lines[8];
  EXPECT_EQ(lines[9], "");

  // Lines whose source is missing are left out.
  struct Case {
    const char* meminfo;
    const char* status;
    uint64_t limit;
    std::vector<std::string> lines;
  };
  // In the first case 2^47 bytes are 134217728 MB, and taking off the 1024 MB of VmSize leaves
  // 134216704; 1536 kB is cut to 1 MB. Without VmSize the AvailVirtual line goes, and a limit of 0
  // drops both virtual lines.
  const Case cases[] = {
      {"MemTotal:       16777216 kB\nMemFree: 5 kB\nMemAvailable:       1536 kB\n", "VmSize:\t 1048576 kB\n",
       uint64_t{1} << 47,
       {"TotalPhys: 16384 MB", "AvailPhys: 1 MB", "TotalVirtual: 134217728 MB", "AvailVirtual: 134216704 MB"}},
      {"MemTotal: 2048 kB\n", "", uint64_t{8} << 20, {"TotalPhys: 2 MB", "TotalVirtual: 8 MB"}},
      // A key inside another line's name is not the key.
      {"XMemTotal: 2048 kB\nMemAvailable: 4096 kB\n", "VmSize: 1024 kB\n", 0, {"AvailPhys: 4 MB"}},
      {"", "", 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DevBenchMemoryReport(c.meminfo, c.status, c.limit), c.lines) << c.meminfo;
}

// The pixels of a document's only image, as 64-bit values.
template <class Img>
std::vector<uint64_t> DevBenchPixels(const Img& img) {
  // Filled row by row, so pixel (x, y) sits at y * width + x. DevBenchSameCover indexes by that
  // rule.
  std::vector<uint64_t> v;
  v.reserve(size_t(img.Width()) * size_t(img.Height()));
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) v.push_back(img.PixelGet(x, y).Value());
  return v;
}

// The deep flag must match the kind of document opened, as it chooses which of the layer's two
// images is read. 32-bit pixels are widened without scaling and stay in the low half of the value.
std::vector<uint64_t> DevBenchDocPixels(TMDIChild* w, bool deep) {
  const kelm::CDizovLayer* l = w->ac->Core()->ActiveLayer();
  return deep ? DevBenchPixels(l->img64) : DevBenchPixels(l->img32);
}

// Two fills of the same circles cover the same pixels but for a rim of one pixel; returns the
// largest channel difference of the pixels both cover.
int DevBenchSameCover(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b, int side, bool deep) {
  // Alpha is the top channel: bits 48 to 63 of a deep pixel, bits 24 to 31 of a 32-bit one.
  const int alphaShift = deep ? 48 : 24;
  const uint64_t channel = deep ? 0xFFFF : 0xFF;
  const auto covered = [&](const std::vector<uint64_t>& v, int x, int y) {
    return ((v[size_t(y) * side + x] >> alphaShift) & channel) != 0;
  };
  int largest = 0;
  int misses = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const bool ca = covered(a, x, y), cb = covered(b, x, y);
      if (ca && cb) {
        // Runs to bit 64 for both depths. For 32-bit pixels the upper four rounds compare zeros
        // and add nothing to the maximum.
        for (int s = 0; s < 64; s += deep ? 16 : 8) {
          // Both channels become int before the subtraction; as unsigned values a negative
          // difference would wrap to a huge number.
          const int d = std::abs(int((a[size_t(y) * side + x] >> s) & channel) - int((b[size_t(y) * side + x] >> s) & channel));
          largest = std::max(largest, d);
        }
      }
      if (ca == cb) continue;
      // A pixel only one fill covers must touch one the other covers.
      const std::vector<uint64_t>& other = ca ? b : a;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int nx = x + dx, ny = y + dy;
          // The bounds come first in the chain, so covered() is not called with a position outside
          // the image, where its index would hit another row or leave the vector.
          near = nx >= 0 && ny >= 0 && nx < side && ny < side && covered(other, nx, ny);
        }
      // Misses are counted and checked once after the loops, so a badly wrong picture gives one
      // failure instead of one per pixel.
      misses += !near;
    }
  }
  EXPECT_EQ(misses, 0);
  return largest;
}

TEST_F(DevBench, CircleNewOpensBothFillsAsDocuments) {
  struct Case {
    int kind;
    bool fade;
  };
  const Case cases[] = {{0, true}, {1, false}, {2, false}};
  const DevBenchSizes& cfg = DevBenchConfig();
  const int side = cfg.circleNewSide;
  // Index 0 keeps the direct picture and index 1 the tiled one from the first random round, for
  // comparison with the second.
  std::vector<uint64_t> firstRandom[2];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const bool deep = c.kind == 1;
    // Case 2 twice: the same circles and colours each time.
    for (int round = 0; round < (c.kind == 2 ? 2 : 1); ++round) {
      // Leaves no document open, so ChildList() afterwards holds just the two results, the direct
      // fill first and the tiled one second.
      CloseAll();
      FormDevBench->ComboBoxCircleNew->setCurrentIndex(c.kind);
      FormDevBench->CheckBoxFade->setChecked(c.fade);
      const std::vector<std::string> lines = Click(FormDevBench->ButtonCircleNew);
      const std::vector<TMDIChild*> docs = MainForm->ChildList();
      ASSERT_EQ(docs.size(), 2u);
      const std::vector<uint64_t> direct = DevBenchDocPixels(docs[0], deep);
      const std::vector<uint64_t> tiled = DevBenchDocPixels(docs[1], deep);
      ASSERT_EQ(direct.size(), size_t(side) * side);
      ASSERT_EQ(tiled.size(), direct.size());
      // Two blank pictures would agree perfectly, so the direct one must contain something for the
      // comparison to mean anything.
      EXPECT_GT(std::count_if(direct.begin(), direct.end(), [](uint64_t v) { return v != 0; }), 0);
      // The colour difference is printed for information and has no limit. The call is still a
      // check, because DevBenchSameCover itself fails the test when the covered areas differ by
      // more than the rim.
      std::cout << "case " << c.kind << ": largest channel difference " << DevBenchSameCover(direct, tiled, side, deep)
                << "\n";
      if (c.kind == 2) {
        ASSERT_EQ(lines.size(), 3u);
        if (round == 0) {
          firstRandom[0] = direct;
          firstRandom[1] = tiled;
        } else {
          EXPECT_TRUE(direct == firstRandom[0]);
          EXPECT_TRUE(tiled == firstRandom[1]);
        }
        // The random case prints 3 lines instead of 7, so the checks of the longer report are
        // skipped.
        continue;
      }
      ASSERT_EQ(lines.size(), 7u);
      EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(Circle Old: \d+ ms)")));
      EXPECT_EQ(lines[1], "");
      EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(Circle Tiled: \d+ ms)")));
      EXPECT_TRUE(std::regex_match(lines[3], std::regex(R"(Thread Cost: \d+ \[ms\])"))) << lines[3];
      EXPECT_TRUE(std::regex_match(lines[5], std::regex(R"(Table Ms: \d+ \[ms\])"))) << lines[5];
      EXPECT_TRUE(std::regex_match(lines[6], std::regex(R"(Draw Ms: \d+ \[ms\])"))) << lines[6];
      std::smatch m;
      ASSERT_TRUE(std::regex_match(lines[4], m, std::regex(R"(Draw Times: (\d+))"))) << lines[4];
      // Tiles drawn pixel by pixel: at least the rim of the last circle, at most all it covers.
      const double last = cfg.circleNewOrigin + cfg.circleNewStep * (cfg.circleNewCount - 1);
      // With the last centre at 500 + 2 * 50 = 600, the circle runs from 300 to 900, which is tile
      // 2 to tile 7 and so 6 across. At most 36 tiles may be drawn.
      const int tilesAcross = int((last + cfg.circleNewRadius) / 128) - int((last - cfg.circleNewRadius) / 128) + 1;
      const int drawn = std::stoi(m[1].str());
      EXPECT_GE(drawn, 1);
      EXPECT_LE(drawn, tilesAcross * tilesAcross);
    }
  }
  FormDevBench->ComboBoxCircleNew->setCurrentIndex(0);
  FormDevBench->CheckBoxFade->setChecked(true);
}

// Blocks handed out by the counting allocator, and the most held at once.
int gDevBenchLive = 0;
int gDevBenchMostLive = 0;
void* DevBenchCountingAllocate(size_t bytes) {
  // The live count is raised first, so the maximum includes the block being handed out.
  gDevBenchMostLive = std::max(gDevBenchMostLive, ++gDevBenchLive);
  return std::malloc(bytes);
}
void DevBenchCountingRelease(void* p) {
  --gDevBenchLive;
  std::free(p);
}
void* DevBenchFailingAllocate(size_t) { return nullptr; }
uint64_t DevBenchTinyMemory() { return 100 * 1024; }
uint64_t gDevBenchStepNow = 0;
// The counter is not reset between cases, which does no harm as long as the caller works with
// differences between readings.
uint64_t DevBenchSteppingTick() { return gDevBenchStepNow += 6000; }

TEST_F(DevBench, MaxMallocStopsAtTheCapTheTimeAndTheTable) {
  struct Case {
    const char* what;
    DevBenchMemory hooks;
    kelm::TTickSource tick;
    int table;
    std::vector<std::string> counts;  // the line up to " [ms]"'s number
    const char* suffix;
  };
  // The order is allocate, release, available memory. With 16 MiB on offer the cap is about 14.4
  // MiB, above the 8 MiB that eight of the largest blocks need, so the table ends that case and
  // not the cap.
  const DevBenchMemory counting{DevBenchCountingAllocate, DevBenchCountingRelease, DevBenchPlenty};
  // The expected counts are blocks times block size: two blocks of 10 print 20. In the cap case
  // 92160 bytes are allowed, which is 9 blocks of 10240, printed as 90, and less than a single
  // block of 102400. An allocation that fails ends the run with no suffix.
  const Case cases[] = {
      // 90 % of 100 KiB: 90 blocks of 1 KiB, 9 of 10 KiB, none larger.
      {"cap", {nullptr, nullptr, DevBenchTinyMemory}, nullptr, 65536,
       {"90", "90", "0", "0", "0", "0"}, " (limit)"},
      // Every tick 6 s later: the second block passes the 10 s limit.
      {"timeout", counting, DevBenchSteppingTick, 65536, {"2", "20", "200", "512", "1024", "2048"}, " (timeout)"},
      {"failing", {DevBenchFailingAllocate, nullptr, DevBenchPlenty}, nullptr, 65536, {"0", "0", "0", "0", "0", "0"}, ""},
      // A table of 8 entries holds 8 blocks and no more.
      {"table", counting, nullptr, 8, {"8", "80", "800", "2048", "4096", "8192"}, " (limit)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DevBenchMemoryHooks() = c.hooks;
    DevBenchConfig().mallocTableEntries = c.table;
    // Reset per case, so the balance and the maximum checked below belong to this click alone.
    gDevBenchLive = gDevBenchMostLive = 0;
    kelm::SetTickSource(c.tick);
    const std::vector<std::string> lines = Click(FormDevBench->ButtonMaxMalloc);
    // Given back before the first ASSERT, so a failure below does not leave the stepping clock
    // installed.
    kelm::SetTickSource(nullptr);
    ASSERT_EQ(lines.size(), 6u);
    const int sizes[] = {1, 10, 100, 256, 512, 1024};
    for (size_t i = 0; i < 6; ++i) {
      const std::string head = c.counts[i] + " [MB] (malloc/" + std::to_string(sizes[i]) + "MB) ";
      // rfind with position 0 can match at the start alone, which makes it a prefix test.
      EXPECT_EQ(lines[i].rfind(head, 0), 0u) << lines[i];
      const std::string tail = std::string(" [ms]") + c.suffix;
      // The length is compared first, since the subtraction would wrap for a line shorter than the
      // tail.
      EXPECT_TRUE(lines[i].size() > tail.size() && lines[i].compare(lines[i].size() - tail.size(), tail.size(), tail) == 0)
          << lines[i];
    }
    // Whatever ended the run, cap, time or table, all blocks and the table must have been
    // released. The cases that use other hooks never touch the counter, so it stays 0 there.
    EXPECT_EQ(gDevBenchLive, 0);
    // The table itself and at most its entries.
    EXPECT_LE(gDevBenchMostLive, c.table + 1);
  }
}

// The window as it looks after "FillCircle" on a real X display, kept as an artefact.
TEST_F(DevBench, ScreenshotAfterFillCircleUnderXvfb) {
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  VELMIO_REQUIRE_PACKAGE("xvfb", !xvfb.isEmpty());
  VELMIO_REQUIRE_PACKAGE("xauth", velmio::testing_deps::HaveProgram("xauth"));
  // The rest runs where InXvfbChild returns true; otherwise the test ends here with nothing more
  // to check.
  if (!InXvfbChild("VELMIO_DEV_BENCH_XVFB_CHILD", xvfb)) return;
  FormDevBench->show();
  // A window not yet exposed may not have been laid out and painted, so the picture is taken after
  // this wait.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FormDevBench));
  EXPECT_EQ(Click(FormDevBench->ButtonCircle).size(), 28u);
  QCoreApplication::processEvents();
  // QPixmap::save does not create folders. The path is relative to the working directory, and
  // mkpath also succeeds if the folder is already there.
  QDir().mkpath(QStringLiteral("artefacts"));
  EXPECT_TRUE(FormDevBench->grab().save(QStringLiteral("artefacts/FormDevBench_FillCircle.png")));
  FormDevBench->hide();
}

}  // namespace
}  // namespace app_test
