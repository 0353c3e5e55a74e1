/*
 * Builds the two distance dialogs on a common grid of edits and unit lists, and carries out the
 * layer move that one of them asks for. Key-ups and unit choices go to UnitSize, which converts
 * with the resolution GetDpi gives at that moment and holds both distances in pixels.
 * WholeDistance turns these into bounded whole pixels, for GetOffset as for the move. A caller
 * that loads new values raises Loading around the change, or the handlers would take it for input.
 */
#include "app/dialogs/distance_win.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/dialogs/dialog_controls.h"
#include "app/windows/form_undo.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/command/layer_move.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/event.h"
#include "dizov/model/layer.h"
#include "platform/control_events.h"
#include "platform/unit_controls_qt.h"

TFormOffset* FormOffset = nullptr;
TFormMove* FormMove = nullptr;

namespace {

QComboBox* UnitList(QWidget* form, const char* name) {
  QComboBox* box = MakeDropDownList(form, name);
  for (const char* unit : {"pixel", "cm", "inch"}) box->addItem(QString::fromLatin1(unit));
  return box;
}

}  // namespace

TDistanceDialog::TDistanceDialog(QWidget* owner, const char* xText, const char* yText) : TPromptDialog(owner) {
  LabelX = MakeLabel(this, "LabelX", xText);
  EditX = MakeNumberEdit(this, "EditX");
  ComboBoxX = UnitList(this, "ComboBoxX");
  LabelY = MakeLabel(this, "LabelY", yText);
  EditY = MakeNumberEdit(this, "EditY");
  ComboBoxY = UnitList(this, "ComboBoxY");
  QGridLayout* grid = ControlGrid();
  grid->addWidget(LabelX, 0, 0);
  grid->addWidget(EditX, 0, 1);
  grid->addWidget(ComboBoxX, 0, 2);
  grid->addWidget(LabelY, 1, 0);
  grid->addWidget(EditY, 1, 1);
  grid->addWidget(ComboBoxY, 1, 2);
  x_ = std::make_unique<shim::CEditBoxQt>(EditX);
  y_ = std::make_unique<shim::CEditBoxQt>(EditY);
  xu_ = std::make_unique<shim::CComboBoxQt>(ComboBoxX);
  yu_ = std::make_unique<shim::CComboBoxQt>(ComboBoxY);
  UnitSize.Init(x_.get(), xu_.get(), y_.get(), yu_.get());
  UnitSize.Set(kelm::CUnitSizeManager::UNIT_PIXEL, kelm::CUnitSizeManager::UNIT_PIXEL, 0, 0, 600);
  // GetDpi is pure virtual in this class. The handlers call it on input, not during construction,
  // so they reach the override of the finished dialog.
  shim::OnKeyUp(EditX, [this](uint16_t) {
    if (!Loading) UnitSize.OnWidthKeyUp(GetDpi());
  });
  shim::OnKeyUp(EditY, [this](uint16_t) {
    if (!Loading) UnitSize.OnHeightKeyUp(GetDpi());
  });
  shim::OnSelect(ComboBoxX, [this] {
    if (!Loading) UnitSize.OnSelectUnitX(GetDpi());
  });
  shim::OnSelect(ComboBoxY, [this] {
    if (!Loading) UnitSize.OnSelectUnitY(GetDpi());
  });
}

TDistanceDialog::~TDistanceDialog() = default;

void TDistanceDialog::FormActivate(shim::TObject*) {
  EditX->setFocus();
  EditX->selectAll();
}

int WholeDistance(double pixels, int limit) {
  // A NaN would pass through clamp unchanged, since its comparisons are all false, and converting
  // it to int is undefined. With a limit of 800, 12.9 gives 12, -12.9 gives -12 and 1e30 gives
  // 800.
  if (std::isnan(pixels)) return 0;
  return int(std::trunc(std::clamp(pixels, -double(limit), double(limit))));
}

TFormOffset::TFormOffset(QWidget* owner) : TDistanceDialog(owner, "横方向", "縦方向") {
  setWindowTitle(QString::fromUtf8("移動量の指定"));
  FitClient(this, 236, 107);
}

int TFormOffset::GetDpi() const { return ActiveDocumentDpi(600); }

void TFormOffset::GetOffset(int* dx, int* dy) const {
  // INT_MAX is exact in a double, so even without a canvas the clamped value still fits an int.
  const kelm::CorvanCanvas* c = ActiveCanvas();
  *dx = WholeDistance(UnitSize.Width(), c != nullptr ? c->Core()->Width() : INT_MAX);
  *dy = WholeDistance(UnitSize.Height(), c != nullptr ? c->Core()->Height() : INT_MAX);
}

TFormMove::TFormMove(QWidget* owner) : TDistanceDialog(owner, "X", "Y") {
  setWindowTitle(QString::fromUtf8("移動量"));
  FitClient(this, 203, 110);
}

void MoveActiveLayerExecute() {
  TMDIChild* w = TFilterDialog::ActiveWindow();
  TFormMove* f = FormMove;
  if (w == nullptr || f == nullptr) return;
  const int dpi = w->ac->Core()->Dpi();
  f->Loading = true;
  // Dpi is what GetDpi returns for this dialog, so it must match the resolution given to UnitSize
  // before the user can type or change a unit.
  f->Dpi = dpi;
  f->UnitSize.Set(kelm::CUnitSizeManager::UNIT_PIXEL, kelm::CUnitSizeManager::UNIT_PIXEL, 0, 0, dpi);
  f->Loading = false;
  if (f->Run() != shim::mrOk) return;
  // The layer is looked up after the dialog has closed, so the move goes to the layer active then;
  // without one nothing happens.
  kelm::CDizovLayer* layer = w->ac->Core()->ActiveLayer();
  if (layer == nullptr) return;
  // Held to the canvas's size like the offset: a longer move leaves the layer as far outside.
  const kelm::CDizovEngine* e = w->ac->Core();
  // The distance is put on the layer first, since the move command that follows is not given it.
  // On a canvas 1000 pixels wide, a typed 1500.7 moves the layer by 1000.
  layer->SetMoving(WholeDistance(f->UnitSize.Width(), e->Width()), WholeDistance(f->UnitSize.Height(), e->Height()));
  kelm::command::EventLayerMove(w->ac->Event(), false);
  MainForm->FormUpdate(2592);
  if (FormUndo != nullptr) FormUndo->UpdateControl();
}
