/*
 * Edits four tone curves with the mouse and maps the canvas through them. Mouse positions are
 * shifted by the editor's corner and passed to curve_; Redraw then renders curve_ into view_, and
 * FormPaint does no more than copy view_ to the form. Tables turns the curves into lookup tables
 * for both the preview in UpdateChild and the final run in Filter, so the two work from the same
 * curves. FilterTonecurveExecute hands InitParam to the entry as its set-up, which puts the curves
 * back to their start.
 */
#include "app/dialogs/filter_tonecurve_win.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "app/dialogs/owner_drawn.h"
#include "dizov/command/corvan_filter.h"
#include "dizov/undo/wait_cursor.h"

TFormFilterTonecurve* FormFilterTonecurve = nullptr;

namespace {

constexpr int kCurveColumn = 268, kCurveColumnWidth = 106;

}  // namespace

TFormFilterTonecurve::TFormFilterTonecurve(QWidget* owner) : TFilterDialog(owner, false) {
  setWindowTitle(QString::fromUtf8("トーンカーブ"));
  PaintHandler = true;
  // The pointer's place picks the cursor and copies the master also without a button held.
  setMouseTracking(true);
  LabelEdit = MakeLabel(this, "LabelEdit", "操作チャンネル");
  // right follows the widest control of the column. At the design width it is 268 + 106 = 374, and
  // 374 + 4 stays below the minimum of 379; a label reaching to 400 makes the form 404 wide.
  int right = kCurveColumn + PlaceControl(LabelEdit, kCurveColumn, kViewTop, kCurveColumnWidth, 17);
  ComboBoxCh = MakeDropDownList(this, "ComboBoxCh");
  for (const char* item : {"RGB", "R", "G", "B"}) ComboBoxCh->addItem(QString::fromLatin1(item));
  ComboBoxCh->setGeometry(kCurveColumn, kViewTop + 20, kCurveColumnWidth, 22);
  right = std::max(right, kCurveColumn + kCurveColumnWidth);
  const int width = std::max(379, right + 4);
  const int buttonWidth = std::max({kCurveColumnWidth, BitBtnOk->sizeHint().width(), BitBtnCancel->sizeHint().width()});
  BitBtnOk->setGeometry(kCurveColumn, 200, buttonWidth, 25);
  BitBtnCancel->setGeometry(kCurveColumn, 231, buttonWidth, 25);
  StatusBar = MakeStatusBar(this, 264, std::max(width, kCurveColumn + buttonWidth + 4));
  setFixedSize(std::max(width, kCurveColumn + buttonWidth + 4), 283);
  // Qt emits activated for a user's pick only, so the setCurrentIndex calls in FormCreate and
  // InitParam do not come through ComboBoxChSelect.
  QObject::connect(ComboBoxCh, &QComboBox::activated, this, [this](int) { ComboBoxChSelect(); });
}

void TFormFilterTonecurve::FormCreate(shim::TObject*) {
  curve_.Resize(kViewSize, kViewSize);
  view_.Resize(kViewSize, kViewSize);
  ComboBoxCh->setCurrentIndex(0);
  Redraw();
}

void TFormFilterTonecurve::FormActivate(shim::TObject*) { FocusOk(); }

void TFormFilterTonecurve::Redraw() {
  // A change of the curves stays invisible until this runs, because painting reads view_ and not
  // the curves.
  curve_.Draw(&view_);
  update(kViewLeft, kViewTop, kViewSize, kViewSize);
}

void TFormFilterTonecurve::FormPaint(shim::TObject*) {
  QPainter painter(this);
  PaintSurface(painter, view_, kViewLeft, kViewTop);
}

void TFormFilterTonecurve::FormResize(shim::TObject*) { Redraw(); }

void TFormFilterTonecurve::FormMouseDown(shim::TObject*, shim::TMouseButton Button, shim::TShiftState, int X, int Y) {
  // The left button is passed as 1, and whichever other button was pressed as 2.
  curve_.OnMouseDown(X - kViewLeft, Y - kViewTop, Button == shim::mbLeft ? 1 : 2);
  Redraw();
}

void TFormFilterTonecurve::FormMouseMove(shim::TObject*, shim::TShiftState Shift, int X, int Y) {
  const int x = X - kViewLeft, y = Y - kViewTop;
  curve_.OnMouseMove(x, y);
  Redraw();
  const kelm::CInputOutputCurve& edited = curve_.Current();
  // A vertex lies on its own curve, so it is tested before the line; in the other order the cross
  // could hide it.
  if (curve_.Edit().OnVertex(&edited, x, y)) {
    setCursor(Qt::SizeAllCursor);
  } else if (curve_.Edit().OnLine(&edited, x, y)) {
    setCursor(Qt::CrossCursor);
  } else {
    unsetCursor();
  }
  if ((Shift & shim::ssLeft) != 0 && curve_.Channel() == kelm::CToneCurve::kMaster) curve_.ApplyToRGB();
  if (!StatusBar->currentMessage().isEmpty()) StatusBar->clearMessage();
}

void TFormFilterTonecurve::FormMouseUp(shim::TObject*, shim::TMouseButton, shim::TShiftState, int, int) {
  curve_.OnMouseUp();
  // The copy comes before UpdateChild because Tables reads all four curves, and the preview would
  // otherwise miss the last change of the master.
  if (curve_.Channel() == kelm::CToneCurve::kMaster) curve_.ApplyToRGB();
  Redraw();
  UpdateChild();
}

void TFormFilterTonecurve::ComboBoxChSelect() {
  // The list order RGB, R, G, B doubles as the channel number, so reordering the items would edit
  // the wrong curve.
  curve_.SetChannel(ComboBoxCh->currentIndex());
  Redraw();
}

void TFormFilterTonecurve::InitParam() {
  curve_.Init();
  ComboBoxCh->setCurrentIndex(0);
  const TMDIChild* w = ActiveWindow();
  const kelm::CDizovLayer* l = w != nullptr ? w->ac->Core()->ActiveLayer() : nullptr;
  // With no window or no active layer l is null, and the list is disabled just as for a layer
  // without colour.
  const bool colour = l != nullptr && l->TypeARGB();
  ComboBoxCh->setEnabled(colour);
  LabelEdit->setEnabled(colour);
  Redraw();
}

std::vector<std::vector<double>> TFormFilterTonecurve::Tables() const {
  std::vector<std::vector<double>> tables(4);
  for (int i = 0; i < 4; ++i) curve_.Curve(i).GetCurve16(tables[size_t(i)]);
  return tables;
}

void TFormFilterTonecurve::UpdateChild() {
  TMDIChild* w = ActiveWindow();
  if (w == nullptr) return;
  ++PreviewCount;
  {
    kelm::CWaitCursor wait;
    std::vector<std::vector<double>> t = Tables();
    kelm::CorvanFilter::ToneCurve16_Preview(w->ac, t[0].data(), t[1].data(), t[2].data(), t[3].data());
  }
  w->CheckRepaint();
}

void TFormFilterTonecurve::Filter() {
  kelm::CorvanCanvas* c = ActiveCanvas();
  // Leaving here comes before BeforeProgress, so that call is always paired with AfterProgress.
  if (c == nullptr) return;
  kelm::BeforeProgress(false);
  std::vector<std::vector<double>> t = Tables();
  kelm::CorvanFilter::ToneCurve16(c, t[0].data(), t[1].data(), t[2].data(), t[3].data(), kelm::DizovCallback());
  kelm::AfterProgress();
}

void FilterTonecurveExecute() {
  TFormFilterTonecurve* f = FormFilterTonecurve;
  RunFilterEntry(f, TFilterEntry::SelectedLayers, [f] { f->InitParam(); });
}
