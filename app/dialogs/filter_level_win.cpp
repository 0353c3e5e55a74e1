/*
 * Lets the user drag level handles on bars painted by the form itself, and previews and applies
 * the resulting table. Mouse events go to both bars, then CorrectGamma adjusts the mid handle, and
 * Refresh passes the new positions to the texts, the drawn surfaces and the canvas preview, in
 * that order. The bars hold the only copy of the settings: the edits merely display them, and
 * Params reads them afresh for preview and application. At opening, the histogram must be counted
 * and the handles reset before UpdateView draws them.
 */
#include "app/dialogs/filter_level_win.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cmath>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "app/dialogs/owner_drawn.h"
#include "app/translation/window_text.h"
#include "dizov/command/corvan_filter.h"
#include "dizov/undo/wait_cursor.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/fill/fill_grad.h"
#include "kelm/filter/histogram.h"

TFormFilterLevel* FormFilterLevel = nullptr;

namespace {

constexpr double kLevelTop = 255.0;
constexpr int kLevelArrowRow = 2;
constexpr int kLevelColumn = 308, kLevelColumnWidth = 106;

// The drawing takes the counts as unsigned long long.
using TLevelBins = std::array<unsigned long long, kelm::CorvanFilterHistogram::kEntries>;
// Copies at most kEntries counts; a shorter or empty vector leaves the remaining bins at zero.
TLevelBins LevelBins(const std::vector<uint64_t>& counts) {
  TLevelBins bins{};
  std::copy_n(counts.begin(), std::min(counts.size(), bins.size()), bins.begin());
  return bins;
}

// The edit is disabled: values go from the handles to the text, and nothing reads them back.
QLineEdit* LevelEdit(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* e = new QLineEdit(QString::fromUtf8(text), parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setEnabled(false);
  e->setGeometry(x, y, 34, TFormFilterLevel::kBarHeight);
  return e;
}

}  // namespace

TFormFilterLevel::TFormFilterLevel(QWidget* owner) : TFilterDialog(owner, false) {
  setWindowTitle(QString::fromUtf8("レベル補正"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  // The bars and the histogram are not widgets; FormPaint draws them.
  PaintHandler = true;
  LabelInput = MakeLabel(this, "LabelInput", "入力");
  LabelOutput = MakeLabel(this, "LabelOutput", "出力");
  PlaceControl(LabelInput, 4, kInputTop + 2, kLeft - 6, 17);
  PlaceControl(LabelOutput, 4, kOutputTop + 2, kLeft - 6, 17);
  LabelHistogram = MakeLabel(this, "LabelHistogram", "ヒストグラム表示");
  int right = kLevelColumn + PlaceControl(LabelHistogram, kLevelColumn, kHistTop, kLevelColumnWidth, 17);
  ComboBoxHist = MakeDropDownList(this, "ComboBoxHist");
  LabelGamma = MakeLabel(this, "LabelGamma", "xxx : ");
  EditLow = LevelEdit(this, "EditLow", "0", kLevelColumn, kInputTop);
  EditMid = LevelEdit(this, "EditMid", "128", kLevelColumn + 36, kInputTop);
  EditHigh = LevelEdit(this, "EditHigh", "255", kLevelColumn + 72, kInputTop);
  EditLow2 = LevelEdit(this, "EditLow2", "0", kLevelColumn, kOutputTop);
  EditHigh2 = LevelEdit(this, "EditHigh2", "255", kLevelColumn + 72, kOutputTop);
  right = std::max(right, kLevelColumn + kLevelColumnWidth);
  // The right column ends at 308 + 106 = 414, and a margin of 4 gives 418. A wider histogram label
  // widens the form instead of being cut off.
  const int width = std::max(418, right + 4);
  PlaceOkCancel(BitBtnOk, BitBtnCancel, width - 4, 164);
  setFixedSize(width, 194);
  // Qt emits activated for a user's choice only, so code that sets the index must call UpdateView
  // itself.
  QObject::connect(ComboBoxHist, &QComboBox::activated, this, [this](int) { UpdateView(); });
}

QString TFormFilterLevel::NStr(int index) { return QString::fromStdWString(FilterLevelStr(index)); }

void TFormFilterLevel::FormCreate(shim::TObject*) {
  ComboBoxHist->clear();
  // The order matters: index 1 is the separate red, green and blue display in UpdateView and in
  // FilterLevelExecute's channel.
  ComboBoxHist->addItem(NStr(0));
  ComboBoxHist->addItem(NStr(1));
  ComboBoxHist->setCurrentIndex(0);
  ComboBoxHist->setGeometry(kLevelColumn, kHistTop + 20, std::max(kLevelColumnWidth, ComboBoxHist->sizeHint().width()), 22);
  const kelm::CImage32 arrow = HandleArrowPicture();
  input_.InitPos(kLeft, kInputTop, kBarWidth, kBarHeight);
  input_.InitRange(0.0, kLevelTop, kLevelTop);
  // Handles are numbered in the order they are added, which must match TInput; the output handles
  // below must match TOutput.
  for (const double v : {0.0, 128.0, kLevelTop}) {
    input_.AddPos(v);
    input_.AddArrow(arrow, kLevelArrowRow);
  }
  output_.SetKeepOrder(false);
  output_.InitPos(kLeft, kOutputTop, kBarWidth, kBarHeight);
  output_.InitRange(0.0, kLevelTop, kLevelTop);
  for (const double v : {0.0, kLevelTop}) {
    output_.AddPos(v);
    output_.AddArrow(arrow, kLevelArrowRow);
  }
  kelm::CGradParam grad;
  // A black to white ramp, drawn once into the output bar's background; later updates reuse it.
  grad.Set(0, 0, kBarWidth, 0, kelm::GRAD_LINEAR, kelm::GRAD_PAD);
  kelm::NRECT all(0, 0, output_.Background().Width(), output_.Background().Height());
  kelm::DrawGrad(output_.Background(), static_cast<kelm::CImage8*>(nullptr), &all, 0, 0, &grad,
                 kelm::TBpp32::FromValue(0xFF000000u), kelm::TBpp32::FromValue(0xFFFFFFFFu), kelm::GRADCOLOR_AB,
                 nullptr);
  histView_.Resize(kBarWidth, kHistHeight);
  // Fills in the gamma text first, so that the label is placed with its real text and not the
  // constructor's placeholder.
  UpdateControl();
  PlaceControl(LabelGamma, kLevelColumn, kHistTop + 50, kLevelColumnWidth, 17);
  UpdateView();
}

void TFormFilterLevel::FormActivate(shim::TObject*) { FocusOk(); }

// White counts as one past its position, so the range is never empty while black does not exceed
// white. With 0 and 255, the range is 0 to 256: mid 64 gives t = 0.25 and gamma 0.5, mid 192 gives
// t = 0.75 and gamma 3.
double TFormFilterLevel::Gamma(double black, double mid, double white) {
  const double l = black, m = mid, h = white + 1.0;
  const double t = (m - l) / (h - l);
  // The tolerance absorbs truncation. With black 100, white 255 and mid at 177.5, the centre is
  // 178 and mid truncates to 177; the difference of 1 still counts as neutral.
  if (std::fabs(std::trunc((l + h) * 0.5) - std::trunc(m)) < 2.0) return 1.0;
  return t < 0.5 ? 2.0 * t : (t - 0.5) * 8.0 + 1.0;
}

double TFormFilterLevel::Gamma() const { return Gamma(input_.Pos(kBlack), input_.Pos(kMid), input_.Pos(kWhite)); }

kelm::CLevelTableInfo TFormFilterLevel::Params() const {
  kelm::CLevelTableInfo p;
  // Positions become fractions, so mid 128 is about 0.502; the gamma is worked out from the raw
  // positions.
  p.inLow = input_.Pos(kBlack) / kLevelTop;
  p.inMid = input_.Pos(kMid) / kLevelTop;
  p.inHigh = input_.Pos(kWhite) / kLevelTop;
  p.outLow = output_.Pos(kOutBlack) / kLevelTop;
  p.outHigh = output_.Pos(kOutWhite) / kLevelTop;
  p.gamma = Gamma();
  return p;
}

void TFormFilterLevel::UpdateControl() {
  // Truncated, not rounded: a handle at 127.9 shows 127.
  const auto text = [](double v) { return QString::number(int(std::trunc(v))); };
  EditLow->setText(text(input_.Pos(kBlack)));
  EditMid->setText(text(input_.Pos(kMid)));
  EditHigh->setText(text(input_.Pos(kWhite)));
  EditLow2->setText(text(output_.Pos(kOutBlack)));
  EditHigh2->setText(text(output_.Pos(kOutWhite)));
  LabelGamma->setText(NStr(2) + QStringLiteral(": ") + QString::number(Gamma(), 'f', 2));
}

void TFormFilterLevel::UpdateView() {
  const double mag = kelm::CDizov::UIMag();
  input_.UpdateView(mag);
  output_.UpdateView(mag);
  // The upper end is one past white, as in Gamma: 255 gives 256.
  const int lo = int(std::trunc(input_.Pos(kBlack))), hi = int(std::trunc(input_.Pos(kWhite) + 1.0));
  if (ComboBoxHist->currentIndex() == 1) {
    const TLevelBins r = LevelBins(hist_.histR), g = LevelBins(hist_.histG), b = LevelBins(hist_.histB);
    kelm::DrawHistogram(r.data(), g.data(), b.data(), &histView_, 1.0, lo, hi);
  } else {
    // The temporary bins live until the end of this full call, so the pointer stays valid while
    // drawing.
    kelm::DrawHistogram(LevelBins(hist_.histAll).data(), &histView_, 1.0, kelm::TBpp32::FromValue(0xFF000000u),
                        kelm::TBpp32::FromValue(0xFFFFFFFFu), lo, hi);
  }
  update();
}

void TFormFilterLevel::FormPaint(shim::TObject*) {
  QPainter painter(this);
  PaintSurface(painter, input_, kLeft, kInputTop);
  PaintSurface(painter, output_, kLeft, kOutputTop);
  PaintSurface(painter, histView_, kLeft, kHistTop);
}

void TFormFilterLevel::UpdateHist() {
  kelm::CorvanCanvas* c = ActiveCanvas();
  // Without a canvas the earlier counts stay.
  if (c == nullptr) return;
  kelm::CWaitCursor wait;
  kelm::CorvanFilter::GetHistogram(c, hist_);
}

// Updates the texts but not the drawn bars; the caller must follow with UpdateView.
void TFormFilterLevel::InitParams() {
  input_.SetPosForce(kBlack, 0.0);
  input_.SetPosForce(kMid, 128.0);
  input_.SetPosForce(kWhite, kLevelTop);
  output_.SetPosForce(kOutBlack, 0.0);
  output_.SetPosForce(kOutWhite, kLevelTop);
  UpdateControl();
}

void TFormFilterLevel::CorrectGamma() {
  // Dragging the mid handle itself is left alone, since that is how the gamma is chosen. Any other
  // input handle discards a chosen gamma.
  if (input_.Dragging() && input_.Grabbed() != kMid) input_.SetMiddle(kMid);
}

void TFormFilterLevel::Refresh() {
  UpdateControl();
  UpdateView();
  UpdateChild();
}

void TFormFilterLevel::FormMouseDown(shim::TObject*, shim::TMouseButton, shim::TShiftState, int X, int Y) {
  input_.OnMouseDown(X, Y);
  output_.OnMouseDown(X, Y);
  // Comes before Refresh, so that the texts, the bars and the preview all use the re-centred mid
  // handle.
  CorrectGamma();
  Refresh();
}

void TFormFilterLevel::FormMouseMove(shim::TObject*, shim::TShiftState, int X, int Y) {
  input_.OnMouseMove(X, Y);
  output_.OnMouseMove(X, Y);
  CorrectGamma();
  // Plain mouse movement without a drag skips the costly redraw and preview.
  if (input_.Dragging() || output_.Dragging()) Refresh();
}

void TFormFilterLevel::FormMouseUp(shim::TObject*, shim::TMouseButton, shim::TShiftState, int X, int Y) {
  input_.OnMouseUp(X, Y);
  output_.OnMouseUp(X, Y);
  Refresh();
}

void TFormFilterLevel::UpdateChild() {
  TMDIChild* w = ActiveWindow();
  if (w == nullptr) return;
  ++PreviewCount;
  FilterLevelPreview();
  w->CheckRepaint();
}

void FilterLevelPreview() {
  // Reads the global form, not an instance, so the form must exist before this is called.
  kelm::CorvanCanvas* c = TFilterDialog::ActiveCanvas();
  if (c == nullptr) return;
  kelm::CLevelTableInfo p = FormFilterLevel->Params();
  kelm::CorvanFilter::Level_Preview(c, &p);
}

void TFormFilterLevel::Filter() {
  TMDIChild* w = ActiveWindow();
  // Leaves before BeforeProgress and BeginProc, so each stays paired with its closing call below.
  if (w == nullptr) return;
  kelm::CLevelTableInfo p = Params();
  kelm::BeforeProgress(false);
  FormDebugLog->BeginProc();
  kelm::CorvanFilter::Level(w->ac, &p, kelm::DizovCallback());
  w->CheckRepaint();
  FormDebugLog->EndProc("Level: ");
  kelm::AfterProgress();
}

void FilterLevelExecute(int channel) {
  TFormFilterLevel* f = FormFilterLevel;
  RunFilterEntry(f, TFilterEntry::SelectedLayers, [f, channel] {
    f->UpdateHist();
    f->InitParams();
    // Other values, such as the menu's -1, keep the current display. Setting the index redraws
    // nothing by itself; the UpdateView below does.
    if (channel == 0 || channel == 1) f->ComboBoxHist->setCurrentIndex(channel);
    f->UpdateView();
  });
}
