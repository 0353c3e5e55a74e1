/*
 * Passes typed sizes, units and resolution on to Sizes.Size, which holds the result. A key-up
 * handler first lets Size take the typed side and then derives the other side from the reference
 * ratio; in the reverse order the ratio would be applied to the previous value. Picking a unit in
 * one box moves the other box along. Each of these steps passes Dpi(), read afresh from the edit
 * box, so no second copy of the resolution can go stale.
 */
#include "app/dialogs/canvas_reso_win.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/dialog_run.h"
#include "app/dialogs/size_dialog_parts.h"
#include "dizov/engine/engine.h"
#include "dizov/model/message_text.h"
#include "dizov/model/layer.h"
#include "platform/control_events.h"
#include "platform/number_text.h"

TFormCanvasReso* FormCanvasReso = nullptr;

TFormCanvasReso::TFormCanvasReso(QWidget* owner)
    : FormBase(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Sizes(this) {
  setObjectName(QStringLiteral("FormCanvasReso"));
  // The caption the commands give it when they open it, so that it never shows the form's name.
  setWindowTitle(QString::fromStdWString(kelm::S(kelm::TDizovString(20))));
  setAttribute(Qt::WA_InputMethodEnabled, false);
  // These are second names for the widgets that Sizes holds, not further controls.
  EditWidth = Sizes.EditWidth;
  EditHeight = Sizes.EditHeight;
  ComboBoxX = Sizes.ComboBoxWidthUnit;
  ComboBoxY = Sizes.ComboBoxHeightUnit;
  EditDpi = MakeNumberEdit(this, "EditDpi");
  for (QLineEdit* e : {EditWidth, EditHeight}) e->setText(QStringLiteral("512"));
  CheckBoxAspect = MakeCheckBox(this, "CheckBoxAspect", "縦横比を固定", true);

  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  AddSizeRows(grid, this, Sizes);
  grid->addWidget(MakeLabel(this, "LabelReso", "解像度"), 2, 0);
  grid->addWidget(EditDpi, 2, 1);
  grid->addWidget(MakeLabel(this, "Label3", "dpi"), 2, 2);
  outer->addLayout(grid);
  outer->addWidget(CheckBoxAspect);
  outer->addLayout(MakeOkCancelRow(this, &BitBtnOk, &BitBtnCancel));

  shim::OnKeyUp(EditWidth, [this](uint16_t) { EditWidthKeyUp(); });
  shim::OnKeyUp(EditHeight, [this](uint16_t) { EditHeightKeyUp(); });
  shim::OnKeyUp(EditDpi, [this](uint16_t) { EditDpiKeyUp(); });
  shim::OnSelect(ComboBoxX, [this] { ComboBoxXSelect(); });
  shim::OnSelect(ComboBoxY, [this] { ComboBoxYSelect(); });
  FitClient(this, 230, 175);
}

int TFormCanvasReso::Run() { return RunSizeDialog(this); }

void TFormCanvasReso::FormShow(shim::TObject*) { EditWidth->setFocus(); }

void TFormCanvasReso::FormActivate(shim::TObject*) {
  EditWidth->setFocus();
  // With the whole width selected, the first digit typed replaces it.
  EditWidth->selectAll();
}

int TFormCanvasReso::Dpi() const {
  int dpi = 0;
  // 0 or below would make every cm and inch size 0 pixels and the document's resolution 0.
  return shim::TextToInt(EditDpi->text(), &dpi) && dpi >= 1 ? dpi : kFallbackDpi;
}

// Gives the size whose proportions are kept. A side of 0 counts as no reference because the
// callers divide by one side or the other; after false the outputs must not be used.
bool TFormCanvasReso::AspectSize(double* w, double* h) const {
  if (Engine == nullptr) return false;
  if (AspectSource == 1) {
    const kelm::CDizovLayer* layer = Engine->ActiveLayer();
    if (layer == nullptr) return false;
    *w = layer->Width();
    *h = layer->Height();
  } else {
    *w = Engine->Width();
    *h = Engine->Height();
  }
  return *w > 0 && *h > 0;
}

void TFormCanvasReso::AspectCorrectHeight() {
  double w = 0, h = 0;
  if (AspectLock || !CheckBoxAspect->isChecked() || !AspectSize(&w, &h)) return;
  // With a reference of 800 x 600, a width of 400 gives 600 / 800 * 400 = 300. The sides are
  // doubles, so the ratio keeps its fraction.
  Sizes.Size.SetY(h / w * Sizes.Size.Width(), Dpi());
}

void TFormCanvasReso::AspectCorrectWidth() {
  double w = 0, h = 0;
  if (AspectLock || !CheckBoxAspect->isChecked() || !AspectSize(&w, &h)) return;
  Sizes.Size.SetX(w / h * Sizes.Size.Height(), Dpi());
}

void TFormCanvasReso::EditWidthKeyUp() {
  Sizes.Size.OnWidthKeyUp(Dpi());
  AspectCorrectHeight();
}

void TFormCanvasReso::EditHeightKeyUp() {
  Sizes.Size.OnHeightKeyUp(Dpi());
  AspectCorrectWidth();
}

void TFormCanvasReso::ComboBoxXSelect() {
  Sizes.Size.OnSelectUnitX(Dpi());
  // Y's box takes the new index before OnSelectUnitY runs, so that both sides end in the same
  // unit.
  ComboBoxY->setCurrentIndex(ComboBoxX->currentIndex());
  Sizes.Size.OnSelectUnitY(Dpi());
}

void TFormCanvasReso::ComboBoxYSelect() {
  Sizes.Size.OnSelectUnitY(Dpi());
  ComboBoxX->setCurrentIndex(ComboBoxY->currentIndex());
  Sizes.Size.OnSelectUnitX(Dpi());
}

// A new resolution goes to Size alone; no aspect correction follows it.
void TFormCanvasReso::EditDpiKeyUp() { Sizes.Size.UpdateDpi(Dpi()); }
