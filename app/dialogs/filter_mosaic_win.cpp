/*
 * Sets a mosaic's cell width, height and shape, with a preview that waits for the sizes to settle.
 * Size input goes through SizeChanged, which notes the time and mirrors the value to the other
 * side; the timer later compares the sizes with those it last previewed and calls UpdateChild.
 * Shape and check box changes call UpdateChild at once. Preview and application both read the
 * controls directly, so no separate parameter set has to be kept in step.
 */
#include "app/dialogs/filter_mosaic_win.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "app/translation/window_text.h"
#include "dizov/command/corvan_filter.h"
#include "dizov/engine/engine.h"
#include "dizov/undo/act.h"
#include "dizov/undo/wait_cursor.h"
#include "platform/control_events.h"
#include "platform/up_down.h"

TFormFilterMosaic* FormFilterMosaic = nullptr;

TFormFilterMosaic::TFormFilterMosaic(QWidget* owner) : TFilterDialog(owner, true) {
  setWindowTitle(QString::fromUtf8("モザイク"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  LabelWidth = MakeLabel(this, "LabelWidth", "幅");
  EditX = MakeNumberEdit(this, "EditX");
  UpDownX = MakeUpDown(this, "UpDownX", EditX, 2, 255, 2);
  Label3 = MakeLabel(this, "Label3", "pixel");
  LabelHeight = MakeLabel(this, "LabelHeight", "高さ");
  EditY = MakeNumberEdit(this, "EditY");
  UpDownY = MakeUpDown(this, "UpDownY", EditY, 2, 255, 2);
  Label4 = MakeLabel(this, "Label4", "pixel");
  grid->addWidget(LabelWidth, 0, 0);
  grid->addWidget(EditX, 0, 1);
  grid->addWidget(UpDownX, 0, 2);
  grid->addWidget(Label3, 0, 3);
  grid->addWidget(LabelHeight, 1, 0);
  grid->addWidget(EditY, 1, 1);
  grid->addWidget(UpDownY, 1, 2);
  grid->addWidget(Label4, 1, 3);
  layout->addLayout(grid);
  CheckBoxSync = MakeCheckBox(this, "CheckBoxSync", "幅と高さを一致", true);
  layout->addWidget(CheckBoxSync);
  auto* shape = new QHBoxLayout;
  LabelShape = MakeLabel(this, "LabelShape", "形状");
  ComboBoxType = MakeDropDownList(this, "ComboBoxType");
  shape->addWidget(LabelShape);
  shape->addWidget(ComboBoxType, 1);
  layout->addLayout(shape);
  CheckBoxPreview = MakeCheckBox(this, "CheckBoxPreview", "プレビュー", true);
  layout->addWidget(CheckBoxPreview);
  AddButtons(layout);
  // Each side passes itself as the source, so the side the user touched wins and the other
  // follows. Arrow clicks and typed keys take the same path.
  UpDownX->OnClick = [this](shim::TUDBtnType) { SizeChanged(UpDownX, UpDownY); };
  UpDownY->OnClick = [this](shim::TUDBtnType) { SizeChanged(UpDownY, UpDownX); };
  shim::OnKeyUp(EditX, [this](uint16_t) { SizeChanged(UpDownX, UpDownY); });
  shim::OnKeyUp(EditY, [this](uint16_t) { SizeChanged(UpDownY, UpDownX); });
  shim::OnSelect(ComboBoxType, [this] { UpdateChild(); });
  shim::OnClick(CheckBoxPreview, [this] { UpdateChild(); });
}

void TFormFilterMosaic::FormCreate(shim::TObject*) {
  ComboBoxType->clear();
  ComboBoxType->addItem(NStr(0));
  ComboBoxType->addItem(NStr(1));
  ComboBoxType->setCurrentIndex(1);
  FitClient(this, 209, 183);
}

QString TFormFilterMosaic::NStr(int index) const { return QString::fromStdWString(FilterMosaicStr(index)); }
std::wstring TFormFilterMosaic::Str(int index) const { return FilterMosaicStr(index); }

// The first preview does not wait for the timer.
void TFormFilterMosaic::FormShow(shim::TObject*) { UpdateChild(); }

void TFormFilterMosaic::FormActivate(shim::TObject*) { FocusOk(); }

// Runs at any key release, even when the number is unchanged; that only delays the timer, which
// compares the sizes before it previews. With the sync box ticked, a width of 12 sets the height
// to 12 as well.
void TFormFilterMosaic::SizeChanged(shim::TUpDown* from, shim::TUpDown* to) {
  lastChange_ = uint32_t(kelm::NTick());
  if (CheckBoxSync->isChecked()) to->SetPosition(from->Position());
}

void TFormFilterMosaic::TimerUpdateTimer() {
  if (!CheckBoxPreview->isChecked() || !Opened()) return;
  // The tick is kept in 32 bits, as the form always kept it: compared in the same width.
  const uint32_t now = uint32_t(kelm::NTick());
  // Unsigned subtraction stays right when the 32-bit tick wraps: from 0xFFFFFF00 to 0x00000100 it
  // gives 512.
  if (now - lastChange_ <= uint32_t(kQuietMs)) return;
  // Skips the work when the sizes end where the last timed preview left them, for example 8 to 9
  // and back to 8.
  if (UpDownX->Position() == lastX_ && UpDownY->Position() == lastY_) return;
  kelm::CWaitCursor wait;
  lastX_ = UpDownX->Position();
  lastY_ = UpDownY->Position();
  UpdateChild();
}

// The check box is handed over with the drawing step, so clearing it comes through here as well as
// ticking it.
void TFormFilterMosaic::UpdateChild() {
  FrontEndPreview(this, CheckBoxPreview, [this](kelm::CorvanCanvas* c) {
    kelm::CorvanFilter::Mosaic_Preview(c, UpDownX->Position(), UpDownY->Position(), ComboBoxType->currentIndex());
  });
}

void TFormFilterMosaic::Filter() {
  // The mosaic reports no progress.
  FrontEndApply(
      [this](kelm::CorvanCanvas* c) {
        // Takes the same three control values as the preview, read at the moment of applying.
        kelm::CorvanFilter::Mosaic(c, UpDownX->Position(), UpDownY->Position(), ComboBoxType->currentIndex());
      },
      nullptr);
}

void FilterMosaicExecute() {
  TFormFilterMosaic* f = FormFilterMosaic;
  RunFilterEntry(f, TFilterEntry::FrontEnd, [f] {
    // The shape only matters for a selection.
    kelm::CorvanCanvas* c = TFilterDialog::ActiveCanvas();
    // The test is made at each opening, because the selection can change between two uses of the
    // dialog.
    const bool selection = !kelm::CDizovAct::SelectEmpty(c->Core()->CurrentSelect());
    f->LabelShape->setEnabled(selection);
    // A disabled list keeps its index, and that index is still passed to the filter.
    f->ComboBoxType->setEnabled(selection);
  });
}
