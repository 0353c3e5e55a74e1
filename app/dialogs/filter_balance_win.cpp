/*
 * Lays out and runs the colour balance dialog, whose three bars are drawn on the form itself and
 * get its mouse events in form coordinates. The bars hold the only copy of the values: the edits,
 * the preview and the final filter all derive from position 0 of each bar. Dragging refreshes the
 * numbers, while a release or the reset button also renews the preview through UpdateChild.
 * Neutral values bypass the filter in both the preview and the final run.
 */
#include "app/dialogs/filter_balance_win.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "app/dialogs/owner_drawn.h"
#include "dizov/command/corvan_filter.h"
#include "kelm/base/dizov_globals.h"

TFormFilterBalance* FormFilterBalance = nullptr;

namespace {

constexpr double kBalanceLimit = 255.0;
constexpr int kBalanceArrowKind = 2;  // the arrow's row inside the bar
constexpr int kBalanceRowStep = 30, kBalanceTop = 8, kBalanceGap = 6;

int32_t Truncated(double v) { return int32_t(std::trunc(v)); }

// The filter passes every pixel through its hue, chroma and luma even when no colour pulls, which
// moves some channels by one: neutral bars must leave the layers as they are.
bool Neutral(const kelm::TColorBalance& b) {
  return b.red <= 0 && b.yellow <= 0 && b.green <= 0 && b.cyan <= 0 && b.blue <= 0 && b.magenta <= 0;
}

}  // namespace

TFormFilterBalance::TFormFilterBalance(QWidget* owner) : TFilterDialog(owner, false) {
  setWindowTitle(QString::fromUtf8("カラーバランス"));
  PaintHandler = true;
  const char* left[kBars][2] = {{"LabelCyan", "シアン"}, {"LabelMazenda", "マゼンダ"}, {"LabelYellow", "イエロー"}};
  const char* right[kBars][2] = {{"LabelRed", "レッド"}, {"LabelGreen", "グリーン"}, {"LabelBlue", "ブルー"}};
  const char* edits[kBars] = {"Edit1", "Edit2", "Edit3"};
  int leftWidth = 0, rightWidth = 0;
  for (int i = 0; i < kBars; ++i) {
    LabelsLeft[size_t(i)] = MakeLabel(this, left[i][0], left[i][1]);
    LabelsRight[size_t(i)] = MakeLabel(this, right[i][0], right[i][1]);
    leftWidth = std::max(leftWidth, LabelsLeft[size_t(i)]->fontMetrics().horizontalAdvance(LabelsLeft[size_t(i)]->text()));
    rightWidth =
        std::max(rightWidth, LabelsRight[size_t(i)]->fontMetrics().horizontalAdvance(LabelsRight[size_t(i)]->text()));
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(edits[i]));
    e->setReadOnly(true);
    e->setEnabled(false);
    Edits[size_t(i)] = e;
  }
  // Columns: left names, the bars, right names, the numbers.
  const int barX = 8 + leftWidth + kBalanceGap;
  const int rightX = barX + kBarWidth + kBalanceGap;
  const int editX = rightX + rightWidth + kBalanceGap;
  // Wide enough for "-255", the longest number a bar can give, plus 12 pixels for the frame and
  // margins.
  const int editWidth = std::max(44, Edits[0]->fontMetrics().horizontalAdvance(QStringLiteral("-255")) + 12);
  for (int i = 0; i < kBars; ++i) {
    const int y = kBalanceTop + i * kBalanceRowStep;
    PlaceControl(LabelsLeft[size_t(i)], barX - kBalanceGap - leftWidth, y + 2, leftWidth, kBarHeight - 2);
    PlaceControl(LabelsRight[size_t(i)], rightX, y + 2, rightWidth, kBarHeight - 2);
    Edits[size_t(i)]->setGeometry(editX, y, editWidth, kBarHeight);
    bars_[size_t(i)].InitPos(barX, y, kBarWidth, kBarHeight);
  }
  // With left names 48 wide and right names 40, the bars start at 62, the right names at 269 and
  // the numbers at 315. With a 44 pixel edit this ends at 367, so the minimum of 376 applies;
  // longer translations widen the dialog.
  const int width = std::max(376, editX + editWidth + 8);
  int y = kBalanceTop + kBars * kBalanceRowStep;
  CheckBox = MakeCheckBox(this, "CheckBox", "多チャンネル操作", false);
  PlaceControl(CheckBox, barX, y, 150, 22);
  y += 28;
  ButtonReset = new QPushButton(QString::fromUtf8("リセット"), this);
  ButtonReset->setObjectName(QStringLiteral("ButtonReset"));
  PlaceControl(ButtonReset, 8, y, 75, 25);
  PlaceOkCancel(BitBtnOk, BitBtnCancel, width - 8, y);
  y += 25 + 6;
  StatusBar = MakeStatusBar(this, y, width);
  // The rows add up to y = 8 + 90 + 28 + 31 = 157 for the status bar, so the height is 176.
  setFixedSize(width, std::max(172, y + 19));
  QObject::connect(ButtonReset, &QPushButton::clicked, this, [this] { ButtonResetClick(); });
}

void TFormFilterBalance::FormCreate(shim::TObject*) {
  const kelm::CImage32 arrow = HandleArrowPicture();
  for (kelm::CMultiTrackBar& bar : bars_) {
    bar.InitRange(-kBalanceLimit, kBalanceLimit, kBalanceLimit);
    // The bar gets a single handle, at index 0, which is the index all later reads and resets use.
    bar.AddPos(0.0);
    bar.AddArrow(arrow, kBalanceArrowKind);
  }
  UpdateControl();
}

void TFormFilterBalance::FormActivate(shim::TObject*) { FocusOk(); }

void TFormFilterBalance::FormPaint(shim::TObject*) {
  QPainter painter(this);
  for (kelm::CMultiTrackBar& bar : bars_) {
    // The bar's surface is brought up to date for the current interface scale before it is copied
    // to the form.
    bar.UpdateView(kelm::CDizov::UIMag());
    PaintSurface(painter, bar, bar.Rect().x, bar.Rect().y);
  }
}

void TFormFilterBalance::RedrawBars() {
  for (const kelm::CMultiTrackBar& bar : bars_) update(bar.Rect().x, bar.Rect().y, bar.Rect().width, bar.Rect().height);
}

void TFormFilterBalance::FormMouseDown(shim::TObject*, shim::TMouseButton, shim::TShiftState, int X, int Y) {
  // All bars see the press, wherever it falls; which one is being dragged is asked later through
  // Dragging.
  for (kelm::CMultiTrackBar& bar : bars_) bar.OnMouseDown(X, Y);
  RedrawBars();
}

void TFormFilterBalance::FormMouseMove(shim::TObject*, shim::TShiftState, int X, int Y) {
  // With the box unchecked, the pairs that are not dragged go back to 0 before the move is
  // handled. If cyan-red stands at 100 and the magenta-green handle is dragged, cyan-red drops to
  // 0. Moving the mouse without a drag resets nothing.
  if (!CheckBox->isChecked()) {
    for (int i = 0; i < kBars; ++i) {
      if (!bars_[size_t(i)].Dragging()) continue;
      for (int j = 0; j < kBars; ++j) {
        if (j != i) bars_[size_t(j)].SetPosForce(0, 0.0);
      }
    }
  }
  for (kelm::CMultiTrackBar& bar : bars_) bar.OnMouseMove(X, Y);
  RedrawBars();
  UpdateControl();
}

void TFormFilterBalance::FormMouseUp(shim::TObject*, shim::TMouseButton, shim::TShiftState, int X, int Y) {
  for (kelm::CMultiTrackBar& bar : bars_) bar.OnMouseUp(X, Y);
  RedrawBars();
  UpdateChild();
}

void TFormFilterBalance::ButtonResetClick() {
  InitParam();
  // InitParam sets the handles and numbers but asks for no repaint, so the bars would still show
  // their old positions without this.
  RedrawBars();
  UpdateChild();
}

void TFormFilterBalance::InitParam() {
  for (kelm::CMultiTrackBar& bar : bars_) bar.SetPosForce(0, 0.0);
  UpdateControl();
}

void TFormFilterBalance::UpdateControl() {
  // Truncated in the same way as in Amounts, so the number shown is the amount the filter gets.
  for (int i = 0; i < kBars; ++i) Edits[size_t(i)]->setText(QString::number(Truncated(bars_[size_t(i)].Pos(0))));
}

// The sign picks the colour of the pair and the amount is its size: -40.7, 12.9, 0 gives cyan 40
// and green 12. A value between -1 and 1 truncates to 0 and so still counts as neutral.
kelm::TColorBalance TFormFilterBalance::Amounts(double cyanRed, double magentaGreen, double yellowBlue) {
  kelm::TColorBalance b;
  if (cyanRed > 0) b.red = Truncated(cyanRed);
  if (cyanRed < 0) b.cyan = Truncated(-cyanRed);
  if (magentaGreen > 0) b.green = Truncated(magentaGreen);
  if (magentaGreen < 0) b.magenta = Truncated(-magentaGreen);
  if (yellowBlue > 0) b.blue = Truncated(yellowBlue);
  if (yellowBlue < 0) b.yellow = Truncated(-yellowBlue);
  return b;
}

kelm::TColorBalance TFormFilterBalance::Amounts() const {
  return Amounts(bars_[0].Pos(0), bars_[1].Pos(0), bars_[2].Pos(0));
}

void TFormFilterBalance::UpdateChild() {
  TMDIChild* w = ActiveWindow();
  if (w == nullptr) return;
  ++PreviewCount;
  kelm::TColorBalance b = Amounts();
  if (Neutral(b)) {
    // Fresh work copies, unfiltered.
    namespace ff = kelm::filter_frame;
    ff::Doc d;
    if (!ff::Resolve(w->ac, d)) return;
    {
      // The hold covers the renewal of the work copies and the marking of the view, and ends with
      // this block, before the repaint.
      ff::InputHold hold;
      d.view->Filter()->WorkUpdate(d.engine->SelectedIndexBitmap(), kFilterWorkMargin);
      d.view->UpdateViewDirty();
    }
    w->CheckRepaint();
    return;
  }
  kelm::CorvanFilter::Balance_Preview(w->ac, b);
  w->CheckRepaint();
}

void TFormFilterBalance::Filter() {
  // Accepting neutral bars leaves without applying anything, matching the unfiltered preview.
  if (Neutral(Amounts())) return;
  FrontEndApply(
      [this](kelm::CorvanCanvas* c) {
        kelm::TColorBalance b = Amounts();
        kelm::CorvanFilter::Balance(c, b, kelm::DizovCallback());
      },
      "Balance: ");
}

void FilterBalanceExecute() {
  TFormFilterBalance* f = FormFilterBalance;
  // The set-up zeroes the bars, so values from the previous run never carry over.
  RunFilterEntry(f, TFilterEntry::SelectedLayers, [f] { f->InitParam(); });
}
