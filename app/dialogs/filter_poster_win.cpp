/*
 * Posterizes with a level count that Steps reads from the up-down control. The arrows, a key
 * released in the number field, the preview box and the showing of the dialog all lead to
 * UpdateChild, and OK runs the full command through FrontEndApply.
 */
#include "app/dialogs/filter_poster_win.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "dizov/command/corvan_filter.h"
#include "dizov/undo/wait_cursor.h"
#include "platform/control_events.h"
#include "platform/up_down.h"

TFormFilterPoster* FormFilterPoster = nullptr;

TFormFilterPoster::TFormFilterPoster(QWidget* owner) : TFilterDialog(owner, false) {
  setWindowTitle(QString::fromUtf8("ポスタリゼーション"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  LabelStep = MakeLabel(this, "LabelStep", "階調");
  EditStep = MakeNumberEdit(this, "EditStep");
  // The last three numbers are the range, 2 to 256, and the starting value 2.
  UpDownStep = MakeUpDown(this, "UpDownStep", EditStep, 2, 256, 2);
  CheckBoxPreview = MakeCheckBox(this, "CheckBoxPreview", "プレビュー", true);
  row->addWidget(LabelStep);
  row->addWidget(EditStep);
  row->addWidget(UpDownStep);
  row->addSpacing(8);
  row->addWidget(CheckBoxPreview);
  row->addStretch(1);
  layout->addLayout(row);
  AddButtons(layout);
  FitClient(this, 235, 82);
  UpDownStep->OnClick = [this](shim::TUDBtnType) { UpdateChild(); };
  shim::OnKeyUp(EditStep, [this](uint16_t) { UpdateChild(); });
  shim::OnClick(CheckBoxPreview, [this] { UpdateChild(); });
}

void TFormFilterPoster::FormShow(shim::TObject*) { UpdateChild(); }

void TFormFilterPoster::FormActivate(shim::TObject*) {
  // A number can be typed at once.
  EditStep->setFocus();
  // With the old number selected, the first digit typed replaces it instead of being added to it.
  EditStep->selectAll();
}

int TFormFilterPoster::Steps() const { return UpDownStep->Position(); }

void TFormFilterPoster::UpdateChild() {
  // The closure holds the dialog, not a number, so Steps is read when the command runs.
  FrontEndPreview(this, CheckBoxPreview, [this](kelm::CorvanCanvas* c) { kelm::CorvanFilter::Poster_Preview(c, Steps()); });
}

void TFormFilterPoster::Filter() {
  FrontEndApply(
      [this](kelm::CorvanCanvas* c) {
        // Lives until the lambda returns, so it spans the whole posterisation.
        kelm::CWaitCursor wait;
        kelm::CorvanFilter::Poster(c, Steps(), kelm::DizovCallback());
      },
      nullptr);
}

void FilterPosterExecute() { RunFilterEntry(FormFilterPoster, TFilterEntry::SelectedLayers); }
