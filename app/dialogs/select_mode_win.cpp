/*
 * Edits two colours and two opacities in the dialog's own fields, which SelectSettingsExecute
 * loads from the system settings before the run and stores back only after OK. The opacity bars
 * are not widgets: the form passes its mouse events on to them and FormPaint draws their images.
 * Mouse handlers and the colour chooser all end in UpdateView, which brings bars, swatches and
 * labels in line with the fields and asks for a repaint.
 */
#include "app/dialogs/select_mode_win.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "app/dialogs/dialog_controls.h"
#include "app/windows/form_navi.h"
#include "app/windows/form_undo.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/win/color_dialog.h"
#include "platform/control_events.h"
#include "platform/surface_widget.h"

TFormSelectMode* FormSelectMode = nullptr;

namespace {

QLabel* PlacedLabel(QWidget* form, const char* name, const char* text, int x, int y) {
  QLabel* l = MakeLabel(form, name, text);
  // These labels sit at fixed positions outside a layout, so each has to be sized to its text
  // here.
  l->adjustSize();
  l->move(x, y);
  return l;
}

QWidget* Swatch(QWidget* form, const char* name, int x, int y) {
  auto* w = new QWidget(form);
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(x, y, 17, 17);
  // Without this a plain child widget does not paint its palette's window colour, and ShowColor
  // would have no visible effect.
  w->setAutoFillBackground(true);
  return w;
}

void ShowColor(QWidget* swatch, kelm::TBpp32 c) {
  QPalette p = swatch->palette();
  p.setColor(QPalette::Window, QColor(c.r, c.g, c.b));
  swatch->setPalette(p);
}

void InitBar(kelm::CMultiTrackBar& bar, const QRect& r) {
  // The rectangle is in form coordinates, which lets the mouse handlers pass x and y on unchanged
  // and FormPaint draw at the same place.
  bar.InitPos(r.x(), r.y(), r.width(), r.height());
  bar.InitRange(0, 255, 255);
  // The bar's single handle, read everywhere as position 0; it starts at the opaque end.
  bar.AddPos(255);
}

// The opacity a bar stores: its handle truncated and held to 16..240.
uint8_t StoredAlpha(const kelm::CMultiTrackBar& bar) { return uint8_t(TMainForm::SelectAlphaOf(bar.Pos(0))); }

}  // namespace

TFormSelectMode::TFormSelectMode(QWidget* owner) : TPromptDialog(owner) {
  setWindowTitle(QString::fromUtf8("選択範囲カラー設定"));
  PaintHandler = true;
  LabelEmphasis = PlacedLabel(this, "LabelEmphasis", "選択範囲外の強調", 8, 12);
  LabelTrans = PlacedLabel(this, "LabelTrans", "不透明度", 16, 40);
  LabelAlpha = PlacedLabel(this, "LabelAlpha", "100%", 240, 40);
  LabelColor = PlacedLabel(this, "LabelColor", "カラー", 16, 66);
  PaintBox = Swatch(this, "PaintBox", 89, 64);
  LabelQuickMask = PlacedLabel(this, "LabelQuickMask", "クイックマスク (選択ペン)", 8, 104);
  LabelQuickTrans = PlacedLabel(this, "LabelQuickTrans", "不透明度", 16, 132);
  LabelAlpha2 = PlacedLabel(this, "LabelAlpha2", "100%", 240, 132);
  LabelQuickColor = PlacedLabel(this, "LabelQuickColor", "カラー", 16, 158);
  PaintBox2 = Swatch(this, "PaintBox2", 89, 156);
  // The labels were sized for their first text and are not resized when UpdateView changes it, so
  // a fixed minimum keeps room for three digits.
  for (QLabel* l : {LabelAlpha, LabelAlpha2}) l->setMinimumWidth(40);
  BitBtnOk->setGeometry(110, 200, 80, 26);
  BitBtnCancel->setGeometry(197, 200, 80, 26);
  setFixedSize(287, 238);
  InitBar(BarAlpha, kBarRect);
  InitBar(BarAlpha2, kBarRect2);
  shim::OnMouse(PaintBox, {[this](int, int) { ChooseColor(&Color); }, nullptr, nullptr});
  shim::OnMouse(PaintBox2, {[this](int, int) { ChooseColor(&Color2); }, nullptr, nullptr});
  UpdateView();
}

void TFormSelectMode::FormActivate(shim::TObject*) { FocusOk(); }

void TFormSelectMode::FormPaint(shim::TObject*) {
  QPainter painter(this);
  for (kelm::CMultiTrackBar* bar : {&BarAlpha, &BarAlpha2}) {
    const kelm::NRECT& r = bar->Rect();
    painter.drawImage(r.x, r.y, velmio::SurfaceImage(*bar));
  }
}

// There is no hit test here: both bars get each press in form coordinates. Moves and releases go
// to both in the same way, so a drag that leaves its bar's rectangle is still reported to it.
void TFormSelectMode::FormMouseDown(shim::TObject*, shim::TMouseButton, shim::TShiftState, int x, int y) {
  BarAlpha.OnMouseDown(x, y);
  BarAlpha2.OnMouseDown(x, y);
  UpdateView();
}

void TFormSelectMode::FormMouseMove(shim::TObject*, shim::TShiftState, int x, int y) {
  BarAlpha.OnMouseMove(x, y);
  BarAlpha2.OnMouseMove(x, y);
  UpdateView();
}

void TFormSelectMode::FormMouseUp(shim::TObject*, shim::TMouseButton, shim::TShiftState, int x, int y) {
  BarAlpha.OnMouseUp(x, y);
  BarAlpha2.OnMouseUp(x, y);
  UpdateView();
}

void TFormSelectMode::UpdateView() {
  BarAlpha.UpdateView(kelm::CDizov::UIMag());
  BarAlpha2.UpdateView(kelm::CDizov::UIMag());
  ShowColor(PaintBox, Color);
  ShowColor(PaintBox2, Color2);
  const auto show = [this](QLabel* label, const kelm::CMultiTrackBar& bar) {
    // Shows the handle truncated but not clamped: at 250.7 the label reads 250, while OK stores
    // 240.
    const QString text = QString::number(int(std::trunc(bar.Pos(0))));
    // Mouse moves come here constantly; comparing first avoids needless label updates and makes
    // LabelWrites count real changes only.
    if (label->text() == text) return;
    label->setText(text);
    ++LabelWrites;
  };
  show(LabelAlpha, BarAlpha);
  show(LabelAlpha2, BarAlpha2);
  // The bars are painted by the form itself, so their new images appear only once the form is
  // repainted.
  update();
}

// The chooser works with red and blue swapped, so 0x112233 goes in as 0x332211 and the result is
// swapped back. It edits a local copy, so cancelling leaves the red, green and blue of the field
// as they were.
void TFormSelectMode::ChooseColor(kelm::TBpp32* color) {
  uint32_t c = color->Value();
  kelm::RGB2BGR(&c);
  if (kelm::ColorDialog(this, kelm::kColorDialogFullOpen | kelm::kColorDialogAnyColor, &c)) {
    kelm::RGB2BGR(&c);
    *color = kelm::TBpp32::FromValue(c);
  }
  color->a = 255;
  UpdateView();
}

void SelectSettingsExecute() {
  TFormSelectMode* f = FormSelectMode;
  kelm::CDizovSystem* system = kelm::AM()->system;
  if (f == nullptr || system == nullptr) return;
  // The dialog object is reused, so all four values are loaded at each opening; otherwise edits
  // cancelled last time would show up again.
  f->BarAlpha.SetPos(0, system->selectColorAlpha.load());
  f->Color = system->selectColor.load();
  f->BarAlpha2.SetPos(0, system->quickMaskAlpha.load());
  f->Color2 = system->quickMaskColor.load();
  f->UpdateView();
  if (f->Run() == shim::mrOk) {
    system->selectColor = f->Color;
    system->selectColorAlpha = StoredAlpha(f->BarAlpha);
    system->quickMaskColor = f->Color2;
    system->quickMaskAlpha = StoredAlpha(f->BarAlpha2);
    if (TMDIChild* w = MainForm->AC()) w->FormResize(w);
  }
  // From here on the steps run after Cancel as well as after OK.
  if (!MainForm->Started) return;
  if (TMDIChild* w = MainForm->AC()) w->UpdateViewDirty();
  if (FormNavi != nullptr) FormNavi->UpdateControl();
  if (FormUndo != nullptr) FormUndo->UpdateControl();
}
