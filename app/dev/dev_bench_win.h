// The hidden "Dev Bench" window: buttons that time the library's kernels at full scale and print
// one line per measured method into the memo. Every test runs on the UI thread inside its click
// and owns the images it makes; only "Circle New ->" leaves something behind (two new documents).
//
// Sizes, pass counts and byte totals live in one table (DevBenchSizes) so that tests can run each
// button on small images; nothing else writes it.
#pragma once

#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kelm/base/progress.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "platform/form_base.h"

class QCheckBox;
class QComboBox;
class QMenu;
class QAction;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

// Everything a benchmark's size depends on. The defaults are the sizes the figures are meant to be
// compared at; tests shrink them.
struct DevBenchSizes {
  // The document, packed-file, self-test and allocation buttons: "Thread 10000"'s jobs, the side
  // of "LayerAdd Sim"'s images and "SM Reak"'s cycles.
  int threadJobs = 10000;
  int layerAddSimSide = 10000;
  int strokeMaterialCycles = 100000;
  // "Fill 1" .. "Fill 64/16", "Alloc", "Line", "Pixel Set/Get": square side and passes.
  int fillSide = 5000;
  int fillPasses = 10;
  int allocSide = 5000;
  int allocPasses = 10;
  int lineSide = 5000;
  int linePasses = 10;
  int setGetSide = 5000;
  int setGetPasses = 5;
  // "Mipmap".
  int mipmapSide = 5000;
  int mipmapPasses = 10;
  // "FillCircle": circle k has its centre at origin + step * k on both axes.
  int circleSide = 5000;
  int circleCount = 50;
  double circleOrigin = 1000.0;
  double circleStep = 50.0;
  double circleRadius = 500.0;
  int airTableRuns = 50;
  double airTableRadius1 = 500.0;
  double airTableRadius2 = 2000.0;
  // "Circle New ->": cases 0 and 1 (large circles) and case 2 (small random ones).
  int circleNewSide = 10000;
  int circleNewCount = 50;
  double circleNewOrigin = 5000.0;
  double circleNewStep = 50.0;
  double circleNewRadius = 1000.0;
  int circleNewRandomCount = 5000;
  int circleNewRandomRadius = 100;  // radii 1 .. this
  uint64_t threadCostJobs = 3000;
  // "Rot (AA/MT)": the first round's side, halved each round.
  int rotSide = 3000;
  int rotRounds = 5;
  int rotCalls = 10;
  // "Max Malloc": block sizes in units, the unit, the time limit per size, the block table and
  // the floor of the memory cap (the cap is 90 % of the available memory, never below it).
  std::vector<int> mallocSizes{1, 10, 100, 256, 512, 1024};
  int64_t mallocUnit = 1048576;
  uint64_t mallocTimeLimitMs = 10000;
  int mallocTableEntries = 65536;
  uint64_t mallocFloorBytes = uint64_t{256} << 20;
  // "File Write": the file size, the block sizes of the six writes (every one divides the file
  // size), the passes of the seek and read tests, their steps per pass and the copy chunk.
  int64_t fileBytes = 128000000;
  int64_t fileBlocks[6] = {128000000, 512, 512000, 4000, 32000, 4000000};
  int filePasses = 30;
  int fileSteps = 1000;
  int64_t fileCopyChunk = 65536;
  // "Blt Rect" (the second rectangle is inset on every side; the red square sits at half the side,
  // a quarter wide), "Blt Copy Tiled", "Inline".
  int bltRectSide = 5000;
  int bltRectInset = 50;
  int bltCopySide = 1000;
  int bltCopyPasses = 500;
  int inlineSide = 5000;
  int inlinePasses = 10;
  // "Polygon Rand": side, polygon count and the spread of the corners; "Polygon Circle" and
  // "Polygon Circle 2": side (the circle fills it but for one pixel).
  int polygonRandSide = 3000;
  int polygonRandCount = 4000;
  int polygonRandSpread = 200;
  int polygonCircleSide = 5000;
  // "Tipp ->": the destination's side, the figure counts, the corner spread of the polygons,
  // the source side of the blits, the circle radii, the run limits of test 4 and the repeats of
  // test 7.
  int tippSide = 4096;
  int tippPolygons = 4000;
  int tippPolygonSpread = 800;
  int tippBlits = 2000;
  int tippBltSource = 512;
  int tippCircles = 2000;
  double tippCircleRadius = 300.0;
  double tippCircle2Radius = 999.0;
  uint64_t tippLimitMs = 1000;
  uint64_t tippLoopLimitMs = 100;
  int tippLeakRuns = 2000;
  // "Test ->" "Optimize": the side of its two images.
  int optimizeSide = 8192;
};
// The table the buttons read.
DevBenchSizes& DevBenchConfig();

// What "Max Malloc" asks of the system; tests replace these.
struct DevBenchMemory {
  void* (*allocate)(size_t bytes) = nullptr;  // null: the C library's malloc
  void (*release)(void* block) = nullptr;     // null: free
  uint64_t (*available)() = nullptr;          // null: kelm::NAvailPhys
};
DevBenchMemory& DevBenchMemoryHooks();

// One block size of "Max Malloc": how many blocks of `bytes` could be held at once, stopped by
// the time limit (*timedOut), the memory cap or a full block table (*limited). 0 when the table
// itself cannot be had.
int MallocTest(int64_t bytes, bool* timedOut, bool* limited);

// The machine report's lines from their sources. meminfo and status are the texts of
// /proc/meminfo and /proc/self/status (empty when unreadable); addressLimit is RLIMIT_AS, 0 when
// unknown.
std::vector<std::string> DevBenchMemoryReport(const std::string& meminfo, const std::string& status,
                                              uint64_t addressLimit);

class TFormDevBench : public shim::FormBase<QWidget> {
 public:
  explicit TFormDevBench(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  // The memo grows with the window; the tabs keep to its lower edge.
  void FormResize(shim::TObject* Sender) override;

  // One line, then pending events run so that it shows at once (a click can run meanwhile).
  void AddMemo(const std::string& text);
  // text + the low 32 bits of ms read signed + " [ms]".
  void AddMemo(const std::string& text, uint64_t ms);
  // Appends a line directly: no events run.
  void AppendLine(const std::string& text);
  // label + BenchTick's low 32 bits read signed + " ms" into MemoLine, appended directly.
  void AppendTime(const std::string& label);
  void ClearMemo();
  // The memo's lines as appended (UTF-8).
  const std::vector<std::string>& Lines() const { return lines_; }

  // A timed section: wait cursor and start tick; then BenchTick holds the elapsed milliseconds.
  void BeforeBench();
  void AfterBench();

  void ButtonUVClick();
  void ButtonUV2Click();
  void ButtonThreadClick();
  void ButtonRaster2Click();
  void ButtonRasterBenchClick();
  void ButtonViewCacheClick();
  void ButtonUpdateViewClick();
  void ButtonUpdateViewDirtyClick();
  void ButtonVectorBufferClick();
  void ButtonLayerBytesClick();
  void ButtonLayerClipClick();
  void ButtonDumpClick();
  void ButtonValidVlpClick();
  void ButtonVlpTestClick();
  void ItemVlpSaveAllClick();
  void ItemVlpSaveDiffClick();
  void ItemVlpImportDiffClick();
  void ItemVlpSaveFastClick();
  void ButtonStringClick();
  void ButtonAcoClick();
  void ButtonBrushPreviewClick();
  void ButtonNTickClick();
  void ButtonWeightRandClick();
  void ButtonStrokeClick();
  void ButtonTileEditCountClick();
  void ButtonBrushInfoClick();
  void ButtonLayerAddSimClick();
  void ButtonDizovUndoClick();
  void ButtonSMClick();

  void ButtonFillTest1Click();
  void ButtonFillTest8Click();
  void ButtonFillTest32Click();
  void ButtonFillTest64Click();
  void ButtonMipmapClick();
  void ButtonCircleClick();
  void ButtonCircleNewClick();
  void ButtonRotClick();
  void ButtonAllocClick();
  void ButtonLineClick();
  void ButtonMaxMallocClick();
  void ButtonSetGetClick();
  void ButtonFileWriteClick();

  // The drawing tests: each opens its results as new documents (defined in dev_bench_draw_clicks.cpp).
  void ButtonBltRectClick();
  void ButtonBltCopyClick();
  void ButtonBltRectMaskClick();
  void ButtonInlineClick();
  void ButtonPixelSetBlendClick();
  void BilinearClick();
  void ButtonPolygonClick();
  void ButtonPolygon2Click();
  void ButtonPolygon3Click();
  void ButtonGaussClick();
  void ButtonBlendClick();
  void ButtonGradClick();
  // "Tipp ->" runs the test chosen in ComboBoxTipp.
  void ButtonTippClick();
  void Tipp1();
  void Tipp2();
  void Tipp3();
  void Tipp4();
  void Tipp5();
  void Tipp6();
  void Tipp7();
  // "Test ->" runs the experiment chosen in ComboBoxTest, timed as a whole.
  void ButtonExperimentClick();
  void Test64A();
  void Test64B();
  void Test64C();
  void Test16();
  void TestDivide();
  void TestGradMap32();
  void TestGradMap64();
  void TestMoveAlign();
  void TestOptimize();
  void TestAPNG();
  void TestAPNG2();
  void TestTexture();
  // Filter operations no control calls: 0 lens blur, 1 median, else an empty result; the
  // active document composited into image; its red channel raised by a fifth.
  void TestFilter(int kind);
  void GetRasterImage(kelm::CImageTile<kelm::CImage32, 128>* image);
  void TestColorBalance();

  std::string MemoLine;
  uint64_t BenchTick = 0;
  kelm::TCursorHandle BenchCursor = nullptr;

  QPlainTextEdit* Memo = nullptr;
  QTabWidget* PageControlBench = nullptr;
  QWidget* TabSheetBench = nullptr;
  QWidget* TabSheetTest = nullptr;
  QMenu* PopupMenuVlp = nullptr;
  QAction *ItemVlpSaveAll = nullptr, *ItemVlpSaveDiff = nullptr, *ItemVlpImportDiff = nullptr,
          *ItemVlpSaveFast = nullptr;

  QPushButton *ButtonFillTest1 = nullptr, *ButtonFillTest8 = nullptr, *ButtonFillTest32 = nullptr,
              *ButtonFillTest64 = nullptr, *ButtonPolygon = nullptr, *ButtonCircle = nullptr, *ButtonRot = nullptr,
              *ButtonAlloc = nullptr, *ButtonLine = nullptr, *ButtonPolygon2 = nullptr, *ButtonUV = nullptr,
              *ButtonUV2 = nullptr, *ButtonFileWrite = nullptr, *ButtonPolygon3 = nullptr, *ButtonInline = nullptr,
              *ButtonThread = nullptr, *ButtonSetGet = nullptr, *ButtonMipmap = nullptr, *ButtonBltRect = nullptr,
              *ButtonBltCopy = nullptr, *ButtonNTick = nullptr, *ButtonUpdateView = nullptr,
              *ButtonUpdateViewDirty = nullptr, *ButtonLayerBytes = nullptr, *ButtonLayerAddSim = nullptr,
              *ButtonVectorBuffer = nullptr, *ButtonViewCache = nullptr, *ButtonDizovUndo = nullptr,
              *ButtonStroke = nullptr, *ButtonTipp = nullptr, *ButtonExperiment = nullptr,
              *ButtonCircleNew = nullptr;
  QComboBox *ComboBoxTipp = nullptr, *ComboBoxTest = nullptr, *ComboBoxCircleNew = nullptr;
  QCheckBox* CheckBoxFade = nullptr;
  QProgressBar* ProgressBar = nullptr;

  QPushButton *ButtonValidVlp = nullptr, *ButtonBrushInfo = nullptr, *ButtonMaxMalloc = nullptr,
              *ButtonVlpTest = nullptr, *ButtonGrad = nullptr, *ButtonAco = nullptr, *ButtonDump = nullptr,
              *ButtonString = nullptr, *ButtonBrushPreview = nullptr, *ButtonBlend = nullptr,
              *ButtonRaster2 = nullptr, *ButtonRasterBench = nullptr, *ButtonBltRectMask = nullptr,
              *ButtonLayerClip = nullptr, *ButtonWeightRand = nullptr, *ButtonGauss = nullptr,
              *ButtonPixelSetBlend = nullptr, *Bilinear = nullptr, *ButtonSM = nullptr,
              *ButtonTileEditCount = nullptr;

 // The two halves of "Fill 64/16"; neither clears the memo.
  void Fill64();
  void Fill16();

 private:
  std::vector<std::string> lines_;
};
extern TFormDevBench* FormDevBench;

// The progress callback the tests hand to library operations: moves FormDevBench's bar and runs
// pending events. Off the UI thread it touches nothing. Never cancels.
bool DevBenchProgress(kelm::CCallbackInfo info);
