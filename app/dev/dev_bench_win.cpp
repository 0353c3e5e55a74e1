/*
 * Builds the bench window from tables of buttons, joins each control to a handler, and gives the
 * benches the memo, the clock and the progress bar they report through. A click goes to a thin
 * handler, which passes the form to a free function; that function brackets its work with
 * BeforeBench and AfterBench and prints the elapsed time left in BenchTick. The constructor must
 * finish before FormCreate, which selects combo items and writes the machine report. Progress
 * callbacks reach the window through the global form pointer.
 */
#include "app/dev/dev_bench_win.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/dev/dev_bench_doc_runs.h"
#include "app/dev/dev_bench_runs.h"
#include "app/dev/dev_window_face.h"
#include "app/frame/main_form.h"
#include "app/dev/memo_lines.h"
#include "kelm/base/charcode.h"
#include "kelm/base/numeric.h"
#include "kelm/base/run.h"

// Null while no window is registered; DevBenchProgress tests it before using the bar.
TFormDevBench* FormDevBench = nullptr;

// One instance for the whole process, built on the first call. The reference is mutable, so a size
// changed through it holds for later runs until it is changed again.
DevBenchSizes& DevBenchConfig() {
  static DevBenchSizes sizes;
  return sizes;
}

// Shared and mutable in the same way as the sizes: whoever sets a hook sets it for all later
// callers.
DevBenchMemory& DevBenchMemoryHooks() {
  static DevBenchMemory hooks;
  return hooks;
}

// Keeps the low 32 bits and prints them as a signed number. 4294967297 prints as 1, and 3000000000
// as -1294967296, so durations read normally up to 2147483647 ms, about 24 days.
std::string DevBenchLow32(uint64_t v) { return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(v))); }

namespace {

// The designed client size. FormCreate centres the window by it and FormResize measures growth
// from it, so the fixed geometries in the constructor must agree with these two numbers.
constexpr int kDevBenchClientW = 540;
constexpr int kDevBenchClientH = 596;

// A button of the window's tables: caption, place and size on its tab.
struct DevBenchButtonRow {
  const char* caption;
  const char* name;
  // The form's field for this button. The constructor stores the new button through it, and the
  // connections made later read the field.
  QPushButton* TFormDevBench::*member;
  int x, y, w;
};

// A row makes the button and fills its field but gives it no action; that comes from the list of
// connections at the end of the constructor. A new button therefore needs a field, a row and a
// connection. Positions are relative to the tab page, and the height is the same for all rows.
const DevBenchButtonRow kDevBenchBenchButtons[] = {
    {"Fill 1", "ButtonFillTest1", &TFormDevBench::ButtonFillTest1, 8, 3, 97},
    {"Fill 8", "ButtonFillTest8", &TFormDevBench::ButtonFillTest8, 111, 3, 90},
    {"Fill 32", "ButtonFillTest32", &TFormDevBench::ButtonFillTest32, 207, 3, 97},
    {"Fill 64/16", "ButtonFillTest64", &TFormDevBench::ButtonFillTest64, 310, 3, 97},
    {"Polygon Rand", "ButtonPolygon", &TFormDevBench::ButtonPolygon, 413, 4, 97},
    {"FillCircle", "ButtonCircle", &TFormDevBench::ButtonCircle, 8, 34, 97},
    {"Rot (AA/MT)", "ButtonRot", &TFormDevBench::ButtonRot, 111, 34, 90},
    {"Alloc", "ButtonAlloc", &TFormDevBench::ButtonAlloc, 207, 34, 97},
    {"Line", "ButtonLine", &TFormDevBench::ButtonLine, 310, 34, 97},
    {"Polygon Circle", "ButtonPolygon2", &TFormDevBench::ButtonPolygon2, 413, 35, 97},
    {"UpdateView M", "ButtonUV", &TFormDevBench::ButtonUV, 8, 65, 97},
    {"UpdateView SC", "ButtonUV2", &TFormDevBench::ButtonUV2, 111, 65, 90},
    {"File Write", "ButtonFileWrite", &TFormDevBench::ButtonFileWrite, 207, 65, 97},
    {"Polygon Circle 2", "ButtonPolygon3", &TFormDevBench::ButtonPolygon3, 310, 65, 97},
    {"Inline", "ButtonInline", &TFormDevBench::ButtonInline, 413, 65, 97},
    {"Thread 10000", "ButtonThread", &TFormDevBench::ButtonThread, 8, 96, 97},
    {"Pixel Set/Get", "ButtonSetGet", &TFormDevBench::ButtonSetGet, 111, 96, 90},
    {"Mipmap", "ButtonMipmap", &TFormDevBench::ButtonMipmap, 207, 96, 97},
    {"Blt Rect", "ButtonBltRect", &TFormDevBench::ButtonBltRect, 310, 96, 97},
    {"Blt Copy Tiled", "ButtonBltCopy", &TFormDevBench::ButtonBltCopy, 413, 96, 97},
    {"NTick times", "ButtonNTick", &TFormDevBench::ButtonNTick, 8, 127, 97},
    {"UpdateView", "ButtonUpdateView", &TFormDevBench::ButtonUpdateView, 111, 127, 90},
    {"UpdateView Dirty", "ButtonUpdateViewDirty", &TFormDevBench::ButtonUpdateViewDirty, 207, 127, 97},
    {"Layer Bytes", "ButtonLayerBytes", &TFormDevBench::ButtonLayerBytes, 310, 127, 97},
    {"LayerAdd Sim", "ButtonLayerAddSim", &TFormDevBench::ButtonLayerAddSim, 413, 127, 97},
    {"Update Vector", "ButtonVectorBuffer", &TFormDevBench::ButtonVectorBuffer, 8, 158, 97},
    {"GetViewCache", "ButtonViewCache", &TFormDevBench::ButtonViewCache, 111, 158, 90},
    {"CDizovUndo", "ButtonDizovUndo", &TFormDevBench::ButtonDizovUndo, 207, 158, 97},
    {"Stroke", "ButtonStroke", &TFormDevBench::ButtonStroke, 310, 158, 97},
    {"Tipp ->", "ButtonTipp", &TFormDevBench::ButtonTipp, 8, 191, 97},
    {"Test ->", "ButtonExperiment", &TFormDevBench::ButtonExperiment, 8, 222, 97},
    {"Circle New ->", "ButtonCircleNew", &TFormDevBench::ButtonCircleNew, 8, 253, 97},
};

// Same layout as the table above, for the second tab, whose positions start again from that page's
// own corner.
const DevBenchButtonRow kDevBenchTestButtons[] = {
    {"Valid Vlp", "ButtonValidVlp", &TFormDevBench::ButtonValidVlp, 3, 11, 97},
    {"CBrushInfo push", "ButtonBrushInfo", &TFormDevBench::ButtonBrushInfo, 106, 11, 97},
    {"Max Malloc", "ButtonMaxMalloc", &TFormDevBench::ButtonMaxMalloc, 209, 11, 97},
    {"VLP Test", "ButtonVlpTest", &TFormDevBench::ButtonVlpTest, 312, 11, 97},
    {"Grad Gamma", "ButtonGrad", &TFormDevBench::ButtonGrad, 3, 42, 97},
    {"ACO", "ButtonAco", &TFormDevBench::ButtonAco, 106, 43, 97},
    {"Debug Dump", "ButtonDump", &TFormDevBench::ButtonDump, 209, 42, 97},
    {"String Test", "ButtonString", &TFormDevBench::ButtonString, 312, 42, 97},
    {"BrushPreview", "ButtonBrushPreview", &TFormDevBench::ButtonBrushPreview, 3, 74, 97},
    {"Blend", "ButtonBlend", &TFormDevBench::ButtonBlend, 106, 74, 97},
    {"Rasterize2", "ButtonRaster2", &TFormDevBench::ButtonRaster2, 209, 74, 97},
    {"Raster Bench", "ButtonRasterBench", &TFormDevBench::ButtonRasterBench, 312, 73, 97},
    {"BltRect Mask", "ButtonBltRectMask", &TFormDevBench::ButtonBltRectMask, 3, 105, 97},
    {"Layer Clip Folder", "ButtonLayerClip", &TFormDevBench::ButtonLayerClip, 106, 105, 97},
    {"Weight Rand", "ButtonWeightRand", &TFormDevBench::ButtonWeightRand, 209, 105, 97},
    {"Gauss", "ButtonGauss", &TFormDevBench::ButtonGauss, 312, 104, 97},
    {"PixelSetBlend", "ButtonPixelSetBlend", &TFormDevBench::ButtonPixelSetBlend, 3, 136, 97},
    {"Bilinear", "Bilinear", &TFormDevBench::Bilinear, 106, 136, 97},
    {"SM Reak", "ButtonSM", &TFormDevBench::ButtonSM, 209, 136, 97},
    {"TileEditCount", "ButtonTileEditCount", &TFormDevBench::ButtonTileEditCount, 312, 135, 97},
};

// The order of the items matters: handlers and FormCreate work with the index, not the text, so
// inserting an item in the middle shifts the meaning of those after it.
QComboBox* DevBenchCombo(QWidget* parent, const char* name, int x, int y, std::initializer_list<const char*> items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(false);
  box->setGeometry(x, y, 193, 21);
  for (const char* item : items) box->addItem(QString::fromLatin1(item));
  return box;
}

// The figures of "Name:   123 kB" lines, in bytes; false when the line is missing.
bool DevBenchKbField(const std::string& text, const char* key, uint64_t* bytes) {
  // The colon belongs to the search key, so a longer field name that merely begins with the key
  // does not match.
  const std::string k = std::string(key) + ":";
  size_t at = 0;
  while ((at = text.find(k, at)) != std::string::npos) {
    // A hit counts only at the start of the text or of a line. One inside a longer name, such as
    // "VmSize:" within "XVmSize:", is stepped over and the search goes on behind it.
    if (at == 0 || text[at - 1] == '\n') break;
    at += k.size();
  }
  if (at == std::string::npos) return false;
  // Parsing begins after the colon. The blanks must be skipped by hand because from_chars accepts
  // no leading white space.
  const char* p = text.data() + at + k.size();
  const char* end = text.data() + text.size();
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  uint64_t kb = 0;
  const auto [q, ec] = std::from_chars(p, end, kb);
  // Missing digits or a number too large for 64 bits count as a missing line, and the caller's
  // value stays as it was. On success "16384 kB" becomes 16777216 bytes.
  if (ec != std::errc() || q == p) return false;
  *bytes = kb * 1024;
  return true;
}

// Reads until the stream ends instead of asking for a size first, since files under /proc commonly
// report a size of zero. A file that cannot be opened gives an empty string, in which no field is
// found.
std::string DevBenchReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Works only on the texts and the limit it is given and reads no file itself, so it can be run on
// any sample. A field that is not found drops its line instead of printing zero.
std::vector<std::string> DevBenchMemoryReport(const std::string& meminfo, const std::string& status,
                                              uint64_t addressLimit) {
  std::vector<std::string> lines;
  const auto line = [&](const char* label, uint64_t bytes) {
    // The shift divides by 1048576 and drops the remainder: 1536 kB is 1572864 bytes and prints as
    // 1 MB.
    lines.push_back(label + std::to_string(static_cast<int64_t>(bytes >> 20)) + " MB");
  };
  uint64_t v = 0;
  if (DevBenchKbField(meminfo, "MemTotal", &v)) line("TotalPhys: ", v);
  if (DevBenchKbField(meminfo, "MemAvailable", &v)) line("AvailPhys: ", v);
  // Zero stands for an unknown limit and suppresses both virtual lines.
  if (addressLimit != 0) {
    line("TotalVirtual: ", addressLimit);
    // The values are unsigned, so a process size above the limit would wrap to a huge number; it
    // is shown as 0 instead.
    if (DevBenchKbField(status, "VmSize", &v)) line("AvailVirtual: ", addressLimit > v ? addressLimit - v : 0);
  }
  return lines;
}

// Creates the controls first and connects them last, because the connections read the button
// fields that the tables fill. Widgets get a parent when they are made or when their tab is added,
// so Qt deletes them with the window.
TFormDevBench::TFormDevBench(QWidget* owner) : FormBase(owner) {
  setWindowTitle(QStringLiteral("Dev Bench"));
  SetDevWindowFace(this, false);
  resize(kDevBenchClientW, kDevBenchClientH);

  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setGeometry(0, 0, 537, 250);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With wrapping off and no horizontal bar, a report line wider than the memo runs on past its
  // right edge and keeps to one row.
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);

  PageControlBench = new QTabWidget(this);
  PageControlBench->setObjectName(QStringLiteral("PageControlBench"));
  PageControlBench->setGeometry(0, 254, 539, 342);
  // The two pages are made without a parent; addTab hands them to the tab widget, which then owns
  // them.
  TabSheetBench = new QWidget;
  TabSheetBench->setObjectName(QStringLiteral("TabSheetBench"));
  TabSheetTest = new QWidget;
  TabSheetTest->setObjectName(QStringLiteral("TabSheetTest"));
  PageControlBench->addTab(TabSheetBench, QStringLiteral("Bench"));
  PageControlBench->addTab(TabSheetTest, QStringLiteral("Test"));
  PageControlBench->setCurrentWidget(TabSheetBench);

  // The rows are taken as a reference to the array, so its length is kept and the same code walks
  // both tables, which differ in size.
  const auto buttons = [this](QWidget* tab, const auto& rows) {
    for (const DevBenchButtonRow& row : rows) {
      auto* b = new QPushButton(QString::fromLatin1(row.caption), tab);
      b->setObjectName(QString::fromLatin1(row.name));
      b->setGeometry(row.x, row.y, row.w, 25);
      // Where the face in use is wider than the designed one, a long caption shrinks to fit its
      // button: the buttons keep their places and sizes.
      QFont f = b->font();
      // The style's margin is counted on both sides. If it is 6, a button 97 wide leaves 85 for
      // the text.
      const int margins = 2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
      // Shrinks by one pixel at a time and stops at 7, even if the caption is still too wide, so
      // that it stays readable. A font sized in points reports a pixel size of -1, and then the
      // loop does not start.
      while (f.pixelSize() > 7 && QFontMetrics(f).horizontalAdvance(b->text()) + margins > row.w)
        f.setPixelSize(f.pixelSize() - 1);
      b->setFont(f);
      // Fills the field named by the row. The connections below would otherwise be given an unset
      // pointer.
      this->*row.member = b;
    }
  };
  buttons(TabSheetBench, kDevBenchBenchButtons);
  buttons(TabSheetTest, kDevBenchTestButtons);

  ComboBoxTipp = DevBenchCombo(TabSheetBench, "ComboBoxTipp", 111, 191,
                               {"Tipp 1 (Test)", "Tipp 2 (Fill)", "Tipp 3 (Polygon)", "Tipp 4 (Blt)", "Tipp 5 (Circle)",
                                "Tipp 6 (Circle2)", "Tipp 7 (Leak Test)"});
  ComboBoxTest = DevBenchCombo(TabSheetBench, "ComboBoxTest", 111, 222,
                               {"64A", "64B", "64C", "16", "Divide", "Grad32", "Grad64", "MoveAlign", "Optimize",
                                "APNG Decode", "APNG Encode", "GetBrushTextureName"});
  // Qt shows ten entries by default; the higher limit lets all twelve appear without scrolling.
  ComboBoxTest->setMaxVisibleItems(32);
  ComboBoxCircleNew =
      DevBenchCombo(TabSheetBench, "ComboBoxCircleNew", 111, 253, {"0: Large(32)", "1: Large(64)", "2: Small Random (32)"});
  CheckBoxFade = new QCheckBox(QStringLiteral("Fade"), TabSheetBench);
  CheckBoxFade->setObjectName(QStringLiteral("CheckBoxFade"));
  CheckBoxFade->setGeometry(310, 254, 97, 17);
  CheckBoxFade->setChecked(true);
  ProgressBar = new QProgressBar(TabSheetBench);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setGeometry(8, 290, 502, 17);
  // The bar counts in percent, which is the scale DevBenchProgress computes; its clamping reads
  // these ends back from the bar.
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);

  // Popped up by the packed-document tests themselves, attached to no control.
  PopupMenuVlp = new QMenu(this);
  PopupMenuVlp->setObjectName(QStringLiteral("PopupMenuVlp"));
  // The menu items go to the same kind of handlers as the buttons, but through their own
  // connecting helper below, since they are actions and not buttons.
  ItemVlpSaveAll = PopupMenuVlp->addAction(QStringLiteral("Save All"));
  ItemVlpSaveDiff = PopupMenuVlp->addAction(QStringLiteral("Save Diff"));
  ItemVlpImportDiff = PopupMenuVlp->addAction(QStringLiteral("Import Diff"));
  ItemVlpSaveFast = PopupMenuVlp->addAction(QStringLiteral("Save Fast"));

  // The handler is captured by value, because the parameter is gone when the click comes. The
  // lambda also drops the checked flag that clicked carries, as the handlers take no argument.
  // Passing the form as context ends the connection when the form is destroyed.
  const auto on = [this](QPushButton* b, void (TFormDevBench::*handler)()) {
    QObject::connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  on(ButtonUV, &TFormDevBench::ButtonUVClick);
  on(ButtonUV2, &TFormDevBench::ButtonUV2Click);
  on(ButtonThread, &TFormDevBench::ButtonThreadClick);
  on(ButtonRaster2, &TFormDevBench::ButtonRaster2Click);
  on(ButtonRasterBench, &TFormDevBench::ButtonRasterBenchClick);
  on(ButtonViewCache, &TFormDevBench::ButtonViewCacheClick);
  on(ButtonUpdateView, &TFormDevBench::ButtonUpdateViewClick);
  on(ButtonUpdateViewDirty, &TFormDevBench::ButtonUpdateViewDirtyClick);
  on(ButtonVectorBuffer, &TFormDevBench::ButtonVectorBufferClick);
  on(ButtonLayerBytes, &TFormDevBench::ButtonLayerBytesClick);
  on(ButtonLayerClip, &TFormDevBench::ButtonLayerClipClick);
  on(ButtonDump, &TFormDevBench::ButtonDumpClick);
  on(ButtonValidVlp, &TFormDevBench::ButtonValidVlpClick);
  on(ButtonVlpTest, &TFormDevBench::ButtonVlpTestClick);
  on(ButtonString, &TFormDevBench::ButtonStringClick);
  on(ButtonAco, &TFormDevBench::ButtonAcoClick);
  on(ButtonBrushPreview, &TFormDevBench::ButtonBrushPreviewClick);
  on(ButtonNTick, &TFormDevBench::ButtonNTickClick);
  on(ButtonWeightRand, &TFormDevBench::ButtonWeightRandClick);
  on(ButtonStroke, &TFormDevBench::ButtonStrokeClick);
  on(ButtonTileEditCount, &TFormDevBench::ButtonTileEditCountClick);
  on(ButtonBrushInfo, &TFormDevBench::ButtonBrushInfoClick);
  on(ButtonLayerAddSim, &TFormDevBench::ButtonLayerAddSimClick);
  on(ButtonDizovUndo, &TFormDevBench::ButtonDizovUndoClick);
  on(ButtonSM, &TFormDevBench::ButtonSMClick);
  // The counterpart of the helper above for menu actions, which signal with triggered instead of
  // clicked.
  const auto item = [this](QAction* a, void (TFormDevBench::*handler)()) {
    QObject::connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  item(ItemVlpSaveAll, &TFormDevBench::ItemVlpSaveAllClick);
  item(ItemVlpSaveDiff, &TFormDevBench::ItemVlpSaveDiffClick);
  item(ItemVlpImportDiff, &TFormDevBench::ItemVlpImportDiffClick);
  item(ItemVlpSaveFast, &TFormDevBench::ItemVlpSaveFastClick);
  on(ButtonFillTest1, &TFormDevBench::ButtonFillTest1Click);
  on(ButtonFillTest8, &TFormDevBench::ButtonFillTest8Click);
  on(ButtonFillTest32, &TFormDevBench::ButtonFillTest32Click);
  on(ButtonFillTest64, &TFormDevBench::ButtonFillTest64Click);
  on(ButtonMipmap, &TFormDevBench::ButtonMipmapClick);
  on(ButtonCircle, &TFormDevBench::ButtonCircleClick);
  on(ButtonCircleNew, &TFormDevBench::ButtonCircleNewClick);
  on(ButtonRot, &TFormDevBench::ButtonRotClick);
  on(ButtonAlloc, &TFormDevBench::ButtonAllocClick);
  on(ButtonLine, &TFormDevBench::ButtonLineClick);
  on(ButtonMaxMalloc, &TFormDevBench::ButtonMaxMallocClick);
  on(ButtonSetGet, &TFormDevBench::ButtonSetGetClick);
  on(ButtonFileWrite, &TFormDevBench::ButtonFileWriteClick);
  on(ButtonBltRect, &TFormDevBench::ButtonBltRectClick);
  on(ButtonBltCopy, &TFormDevBench::ButtonBltCopyClick);
  on(ButtonBltRectMask, &TFormDevBench::ButtonBltRectMaskClick);
  on(ButtonInline, &TFormDevBench::ButtonInlineClick);
  on(ButtonPixelSetBlend, &TFormDevBench::ButtonPixelSetBlendClick);
  on(Bilinear, &TFormDevBench::BilinearClick);
  on(ButtonPolygon, &TFormDevBench::ButtonPolygonClick);
  on(ButtonPolygon2, &TFormDevBench::ButtonPolygon2Click);
  on(ButtonPolygon3, &TFormDevBench::ButtonPolygon3Click);
  on(ButtonGauss, &TFormDevBench::ButtonGaussClick);
  on(ButtonBlend, &TFormDevBench::ButtonBlendClick);
  on(ButtonGrad, &TFormDevBench::ButtonGradClick);
  on(ButtonTipp, &TFormDevBench::ButtonTippClick);
  on(ButtonExperiment, &TFormDevBench::ButtonExperimentClick);
}

// Second stage of the setup: it selects the starting items, places the window and writes the
// machine report. It relies on the memo and combos made by the constructor.
void TFormDevBench::FormCreate(shim::TObject*) {
  ComboBoxTipp->setCurrentIndex(0);
  // Index 10 counts from zero and selects "APNG Encode", the eleventh item.
  ComboBoxTest->setCurrentIndex(10);
  ComboBoxCircleNew->setCurrentIndex(0);
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect g = s->geometry();
    // Centres the designed size on the primary screen and adds the screen's origin, which need not
    // be zero. On a 1920 by 1080 screen at the origin the window goes to 690, 242.
    move(g.x() + (g.width() - kDevBenchClientW) / 2, g.y() + (g.height() - kDevBenchClientH) / 2);
  }

  // The report goes in without running events: the other windows are still being made.
  AppendLine(std::to_string(kelm::NProcessorNum()) + " Processor(s)");
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    AppendLine(std::to_string(qRound(s->logicalDotsPerInch())) + " ppi (PixelsPerInch)");
    AppendLine(std::to_string(qRound(s->logicalDotsPerInchX())) + " , " + std::to_string(qRound(s->logicalDotsPerInchY())) +
               " dpi ( LOGPIXELS X,Y )");
    // Qt gives the geometry in logical units, so it is multiplied by the pixel ratio to report
    // real pixels: 1280 by 720 at a ratio of 1.5 gives 1920 by 1080.
    const QSize px = s->geometry().size() * s->devicePixelRatio();
    AppendLine(std::to_string(px.width()) + " * " + std::to_string(px.height()) + " px ( HORZRES,VERTRES )");
  }
  AppendLine(std::string());
  rlimit as{};
  uint64_t addressLimit = 0;
  // If the call fails the limit stays 0 and the report leaves out the virtual lines. An unlimited
  // process is given 2 to the 47th bytes in its place, which prints as 134217728 MB.
  if (getrlimit(RLIMIT_AS, &as) == 0) addressLimit = as.rlim_cur == RLIM_INFINITY ? uint64_t{1} << 47 : as.rlim_cur;
  for (const std::string& l :
       DevBenchMemoryReport(DevBenchReadAll("/proc/meminfo"), DevBenchReadAll("/proc/self/status"), addressLimit))
    AppendLine(l);
  AppendLine(std::string());
  // The profile path has to be set before the next line reads it back for the memo.
  kelm::NSetDisplayProfilePathAuto();
  AppendLine(kelm::unicode_to_utf8(kelm::NDisplayProfilePath()));
}

// The memo takes all extra height, while the tabs keep theirs and move down. At 640 by 696 both
// differences are 100: the memo becomes 637 by 350, and the tabs start at 354 and end at 696. A
// window smaller than designed gives negative differences, which shrink the memo.
void TFormDevBench::FormResize(shim::TObject*) {
  const int dw = width() - kDevBenchClientW;
  const int dh = height() - kDevBenchClientH;
  Memo->setGeometry(0, 0, 537 + dw, 250 + dh);
  PageControlBench->setGeometry(0, 254 + dh, 539 + dw, 342);
}

// Adds a line without running events, so it may be used during start-up or between steps that must
// not be interrupted. The window may not show the line until events run again.
void TFormDevBench::AppendLine(const std::string& text) {
  AppendMemoLine(Memo, lines_, text);
}

// Runs events after adding the line, so it appears before the next long step begins. Other
// handlers can run during that call, so a bench should not have its clock running across it.
void TFormDevBench::AddMemo(const std::string& text) {
  AppendLine(text);
  ProcessMessages();
}

// Prints the value it is given, unlike AppendTime, which takes BenchTick itself.
void TFormDevBench::AddMemo(const std::string& text, uint64_t ms) { AddMemo(text + DevBenchLow32(ms) + " [ms]"); }

// Call it after AfterBench; before that BenchTick holds the start tick and not a duration. The
// finished line also stays in MemoLine, and no events are run.
void TFormDevBench::AppendTime(const std::string& label) {
  MemoLine = label + DevBenchLow32(BenchTick) + " ms";
  AppendLine(MemoLine);
}

// The kept lines and the widget's text must be emptied together. If only the widget were cleared,
// the next AppendLine would still work with the old lines.
void TFormDevBench::ClearMemo() {
  lines_.clear();
  Memo->clear();
}

// Opens a timing. The tick is read last, so setting the cursor is not counted. There is one tick
// and one cursor per form, so a second call before AfterBench would overwrite both.
void TFormDevBench::BeforeBench() {
  BenchCursor = kelm::BeginWaitCursor();
  BenchTick = kelm::NTick();
}

void TFormDevBench::AfterBench() {
  // BenchTick changes meaning here, from start to duration: a start of 5000 read at 5123 becomes
  // 123. The clock is read before the cursor is released, and calling this twice would subtract a
  // duration from the clock.
  BenchTick = kelm::NTick() - BenchTick;
  kelm::EndWaitCursor(BenchCursor);
}

// Returns true on each path, including the one that drops the report, so it never asks the running
// work to stop.
bool DevBenchProgress(kelm::CCallbackInfo info) {
  // Widgets belong to the UI thread; a report from elsewhere is dropped.
  if (FormDevBench == nullptr || QThread::currentThread() != QCoreApplication::instance()->thread()) return true;
  QProgressBar* bar = FormDevBench->ProgressBar;
  // A position past either end stops there, as the bar cannot show it (and a figure outside the
  // int range must not be converted).
  const auto place = [bar](double position) {
    // NaN is tested on its own because clamp would let it through, and converting it to int is
    // undefined. It goes to the low end of the bar.
    const double clamped = std::isnan(position) ? bar->minimum() : std::clamp(position, double(bar->minimum()), double(bar->maximum()));
    bar->setValue(static_cast<int>(clamped));
  };
  // Kind 0 brings a finished percentage and kind 1 a step count. Another kind leaves the bar where
  // it is but still lets events run below.
  if (info.kind == 0) {
    place(std::trunc(info.percent));
  } else if (info.kind == 1) {
    // A total of zero is taken as one to avoid dividing by it. Step 1 of 3 gives 33.3 and shows
    // 33; step 2 of 0 gives 200, which is then held at the bar's end.
    const double steps = info.steps == 0 ? 1.0 : static_cast<double>(info.steps);
    place(std::trunc(static_cast<double>(info.step) / steps * 100.0));
  }
  // The work that reports here may be holding the UI thread, so events are run now to get the bar
  // painted.
  ProcessMessages();
  return true;
}

void TFormDevBench::ButtonUVClick() { DevBenchUpdateViewMerged(*this); }
void TFormDevBench::ButtonUV2Click() { DevBenchUpdateViewSwitch(*this); }
void TFormDevBench::ButtonThreadClick() { DevBenchThread(*this); }
void TFormDevBench::ButtonRaster2Click() { DevBenchRaster2(*this); }
void TFormDevBench::ButtonRasterBenchClick() { DevBenchRasterBench(*this); }
void TFormDevBench::ButtonViewCacheClick() { DevBenchViewCache(*this); }
// The flag picks the update to be timed: false for the plain one, true for the dirty one in the
// next handler.
void TFormDevBench::ButtonUpdateViewClick() { DevBenchUpdateView(*this, false); }
void TFormDevBench::ButtonUpdateViewDirtyClick() { DevBenchUpdateView(*this, true); }
void TFormDevBench::ButtonVectorBufferClick() { DevBenchVectorBuffer(*this); }
void TFormDevBench::ButtonLayerBytesClick() { DevBenchLayerBytes(*this); }
void TFormDevBench::ButtonLayerClipClick() { DevBenchLayerClip(*this); }
void TFormDevBench::ButtonDumpClick() { DevBenchDump(*this); }
void TFormDevBench::ButtonValidVlpClick() { DevBenchValidVlp(*this); }
void TFormDevBench::ButtonVlpTestClick() { DevBenchVlpMenu(*this); }
// The flag is editedOnly: this item saves the whole document, the next one only what was edited.
void TFormDevBench::ItemVlpSaveAllClick() { DevBenchVlpExport(*this, false); }
void TFormDevBench::ItemVlpSaveDiffClick() { DevBenchVlpExport(*this, true); }
void TFormDevBench::ItemVlpImportDiffClick() { DevBenchVlpImportDiff(*this); }
void TFormDevBench::ItemVlpSaveFastClick() { DevBenchVlpSaveFast(*this); }
void TFormDevBench::ButtonStringClick() { DevBenchString(*this); }
void TFormDevBench::ButtonAcoClick() { DevBenchAco(*this); }
void TFormDevBench::ButtonBrushPreviewClick() { DevBenchBrushPreview(*this); }
void TFormDevBench::ButtonNTickClick() { DevBenchNTick(*this); }
void TFormDevBench::ButtonWeightRandClick() { DevBenchWeightRand(*this); }
void TFormDevBench::ButtonStrokeClick() { DevBenchStroke(*this); }
void TFormDevBench::ButtonTileEditCountClick() { DevBenchTileEditCount(*this); }
void TFormDevBench::ButtonBrushInfoClick() { DevBenchBrushInfo(*this); }
void TFormDevBench::ButtonLayerAddSimClick() { DevBenchLayerAddSim(*this); }
void TFormDevBench::ButtonDizovUndoClick() { DevBenchDizovUndo(*this); }
void TFormDevBench::ButtonSMClick() { DevBenchStrokeMaterial(*this); }
// The three fill handlers share one bench and differ only in the number they pass.
void TFormDevBench::ButtonFillTest1Click() { DevBenchFill(*this, 1); }
void TFormDevBench::ButtonFillTest8Click() { DevBenchFill(*this, 8); }
void TFormDevBench::ButtonFillTest32Click() { DevBenchFill(*this, 32); }
// Puts two runs into one memo: it clears once, then writes a heading before each run and an empty
// line between them.
void TFormDevBench::ButtonFillTest64Click() {
  ClearMemo();
  AppendLine("[64]");
  Fill64();
  AppendLine(std::string());
  AppendLine("[16]");
  Fill16();
}
void TFormDevBench::Fill64() { DevBenchFill64(*this); }
void TFormDevBench::Fill16() { DevBenchFill16(*this); }
void TFormDevBench::ButtonMipmapClick() { DevBenchMipmap(*this); }
void TFormDevBench::ButtonCircleClick() { DevBenchCircle(*this); }
// The choice and the fade box are read at the moment of the click and passed as plain values, so
// the bench does not look at the controls itself. The index follows the order of the combo's
// items, starting from 0.
void TFormDevBench::ButtonCircleNewClick() {
  DevBenchCircleNew(*this, ComboBoxCircleNew->currentIndex(), CheckBoxFade->isChecked());
}
void TFormDevBench::ButtonRotClick() { DevBenchRot(*this); }
void TFormDevBench::ButtonAllocClick() { DevBenchAlloc(*this); }
void TFormDevBench::ButtonLineClick() { DevBenchLine(*this); }
void TFormDevBench::ButtonMaxMallocClick() { DevBenchMaxMalloc(*this); }
void TFormDevBench::ButtonSetGetClick() { DevBenchSetGet(*this); }
void TFormDevBench::ButtonFileWriteClick() { DevBenchFileWrite(*this); }
