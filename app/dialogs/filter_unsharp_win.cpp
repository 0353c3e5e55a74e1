/*
 * Sharpens the canvas by a radius and an amount, with a preview that waits for the sliders to
 * rest. A slider move just records the time and sets changed_; TimerUpdateTimer later finds the
 * flag, stores the positions and calls UpdateChild. The radius is not proportional to its slider:
 * mapper_ translates between them, so FormCreate must have filled it before Radius is asked.
 * FormShow puts the sliders back to the stored positions.
 */
#include "app/dialogs/filter_unsharp_win.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "app/dialogs/filter_gauss_win.h"
#include "dizov/command/corvan_filter.h"
#include "dizov/undo/wait_cursor.h"
#include "platform/control_events.h"

TFormFilterUnsharp* FormFilterUnsharp = nullptr;

TFormFilterUnsharp::TFormFilterUnsharp(QWidget* owner) : TFilterDialog(owner, true) {
  setWindowTitle(QString::fromUtf8("アンシャープマスク"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  LabelRadius = MakeLabel(this, "LabelRadius", "半径");
  TrackBarRadius = MakeTrackBar(this, "TrackBarRadius", 0, 200, 10, 20);
  LabelRadiusValue = MakeLabel(this, "LabelRadiusValue", "100");
  LabelApply = MakeLabel(this, "LabelApply", "適用量");
  TrackBarApply = MakeTrackBar(this, "TrackBarApply", 1, 300, 100, 100);
  LabelApplyValue = MakeLabel(this, "LabelApplyValue", "100");
  // Room for the widest amount text is reserved, so the sliders do not change length as the digits
  // change.
  const int valueWidth = LabelApplyValue->fontMetrics().horizontalAdvance(QStringLiteral("300 %"));
  LabelRadiusValue->setMinimumWidth(valueWidth);
  LabelApplyValue->setMinimumWidth(valueWidth);
  grid->addWidget(LabelRadius, 0, 0);
  grid->addWidget(TrackBarRadius, 0, 1);
  grid->addWidget(LabelRadiusValue, 0, 2);
  grid->addWidget(LabelApply, 1, 0);
  grid->addWidget(TrackBarApply, 1, 1);
  grid->addWidget(LabelApplyValue, 1, 2);
  layout->addLayout(grid);
  CheckBoxPreview = MakeCheckBox(this, "CheckBoxPreview", "プレビュー", true);
  layout->addWidget(CheckBoxPreview);
  AddButtons(layout);
  FitClient(this, 311, 136);
  // No updating flag: the positions the show sets count as changes too.
  QObject::connect(TrackBarRadius, &QSlider::valueChanged, this, [this] { Changed(); });
  QObject::connect(TrackBarApply, &QSlider::valueChanged, this, [this] { Changed(); });
  shim::OnClick(CheckBoxPreview, [this] { UpdateChild(); });
}

void TFormFilterUnsharp::FormCreate(shim::TObject*) {
  // Pairs of slider fraction and radius. Position 80 of 200 is 0.4 and gives 10.0, position 120 is
  // 0.6 and gives 50.0, so the first two fifths of the travel are kept for fine steps among small
  // radii.
  mapper_.Add(0.0, 0.5);
  mapper_.Add(0.4, 10.0);
  mapper_.Add(0.6, 50.0);
  mapper_.Add(1.0, 100.0);
  // The cast drops the fraction because a slider holds whole positions, so the radius read back
  // can differ slightly from 1.0.
  radiusPos_ = int(mapper_.GetPos(1.0, TrackBarRadius->maximum()));
  applyPos_ = TrackBarApply->value();
  changed_ = false;
}

void TFormFilterUnsharp::FormShow(shim::TObject*) {
  // The stored positions are those of the last timed preview. A move made with the preview box
  // off, or closed before the quiet time ran out, is not brought back.
  TrackBarRadius->setValue(radiusPos_);
  TrackBarApply->setValue(applyPos_);
  UpdateLabels();
  UpdateChild();
}

void TFormFilterUnsharp::FormActivate(shim::TObject*) { FocusOk(); }

void TFormFilterUnsharp::Changed() {
  lastChange_ = kelm::NTick();
  changed_ = true;
}

double TFormFilterUnsharp::Radius() const {
  return mapper_.GetValue(TrackBarRadius->value(), TrackBarRadius->maximum());
}

int TFormFilterUnsharp::Apply() const { return TrackBarApply->value(); }

void TFormFilterUnsharp::UpdateLabels() {
  LabelRadiusValue->setText(TFormFilterGauss::RadiusText(Radius()));
  LabelApplyValue->setText(QString::number(Apply()) + QStringLiteral(" %"));
}

void TFormFilterUnsharp::TimerUpdateTimer() {
  if (!Opened()) return;
  UpdateLabels();
  // While the box is off changed_ stays set, so the positions are still stored at a later tick
  // once it is on again.
  if (!CheckBoxPreview->isChecked() || !changed_ || !QuietFor(lastChange_, kQuietMs)) return;
  kelm::CWaitCursor wait;
  radiusPos_ = TrackBarRadius->value();
  applyPos_ = TrackBarApply->value();
  UpdateChild();
  changed_ = false;
}

void TFormFilterUnsharp::UpdateChild() {
  FrontEndPreview(this, CheckBoxPreview,
                  [this](kelm::CorvanCanvas* c) { kelm::CorvanFilter::UnsharpMask_Preview(c, Radius(), Apply()); });
}

void TFormFilterUnsharp::Filter() {
  // Radius and amount are read from the sliders here, so a move that was not yet previewed still
  // counts.
  FrontEndApply(
      [this](kelm::CorvanCanvas* c) { kelm::CorvanFilter::UnsharpMask(c, Radius(), Apply(), kelm::DizovCallback()); },
      nullptr);
}

void FilterUnsharpMaskExecute() { RunFilterEntry(FormFilterUnsharp, TFilterEntry::FrontEnd); }
