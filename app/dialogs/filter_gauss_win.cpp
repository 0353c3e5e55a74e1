/*
 * Turns a slider position into a blur radius and hands it to the filter front end for preview and
 * apply. FormCreate fills the mapper that Radius depends on, so it must run before the dialog is
 * shown or the radius read. Slider moves only stamp the time, and the timer previews once they
 * settle; a click on the preview box acts at once.
 */
#include "app/dialogs/filter_gauss_win.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "app/dialogs/filter_entry.h"
#include "app/dialogs/dialog_controls.h"
#include "dizov/command/corvan_filter.h"
#include "dizov/undo/wait_cursor.h"
#include "platform/control_events.h"

TFormFilterGauss* FormFilterGauss = nullptr;

TFormFilterGauss::TFormFilterGauss(QWidget* owner) : TFilterDialog(owner, true) {
  setWindowTitle(QString::fromUtf8("ガウスぼかし"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  LabelRadius = MakeLabel(this, "LabelRadius", "半径");
  TrackBarRadius = MakeTrackBar(this, "TrackBarRadius", 0, 200, 10, 20);
  LabelPixel = MakeLabel(this, "LabelPixel", "2");
  LabelPixel->setMinimumWidth(LabelPixel->fontMetrics().horizontalAdvance(QStringLiteral("500.0")));
  grid->addWidget(LabelRadius, 0, 0);
  grid->addWidget(TrackBarRadius, 0, 1);
  grid->addWidget(LabelPixel, 0, 2);
  layout->addLayout(grid);
  CheckBoxPreview = MakeCheckBox(this, "CheckBoxPreview", "プレビュー", true);
  layout->addWidget(CheckBoxPreview);
  AddButtons(layout);
  FitClient(this, 290, 104);
  QObject::connect(TrackBarRadius, &QSlider::valueChanged, this, [this] { lastChange_ = kelm::NTick(); });
  shim::OnClick(CheckBoxPreview, [this] { UpdateChild(); });
}

void TFormFilterGauss::FormCreate(shim::TObject*) {
  // Each pair is a share of the slider's travel and its radius. On the 0..200 slider, position 80
  // is 0.4 and gives 10 pixels, and position 170 is 0.85 and gives 100.
  mapper_.Add(0.0, 0.5);
  mapper_.Add(0.4, 10.0);
  mapper_.Add(0.6, 50.0);
  mapper_.Add(0.85, 100.0);
  mapper_.Add(1.0, 500.0);
  // The first opening starts at the position for radius 1.0, not at the slider's initial 10; the
  // mapper must have its points by then.
  lastPreviewed_ = int(mapper_.GetPos(1.0, TrackBarRadius->maximum()));
}

void TFormFilterGauss::FormShow(shim::TObject*) {
  TrackBarRadius->setValue(lastPreviewed_);
  LabelPixel->setText(RadiusText(Radius()));
  UpdateChild();
}

void TFormFilterGauss::FormActivate(shim::TObject*) { FocusOk(); }

double TFormFilterGauss::Radius() const { return mapper_.GetValue(TrackBarRadius->value(), TrackBarRadius->maximum()); }

QString TFormFilterGauss::RadiusText(double radius) {
  // Truncated, not rounded: 57.9 shows as 57. Just below the limit the other branch rounds, so
  // 9.96 shows as 10.0.
  if (radius >= 10.0) return QString::number(std::trunc(radius), 'f', 0);
  return QString::number(radius, 'f', 1);
}

void TFormFilterGauss::TimerUpdateTimer() {
  if (!Opened()) return;
  LabelPixel->setText(RadiusText(Radius()));
  // With the box unchecked lastPreviewed_ stays as it is, so the next FormShow returns the slider
  // to the last position previewed here.
  if (!CheckBoxPreview->isChecked() || !QuietFor(lastChange_, kQuietMs)) return;
  if (TrackBarRadius->value() == lastPreviewed_) return;
  kelm::CWaitCursor wait;
  lastPreviewed_ = TrackBarRadius->value();
  UpdateChild();
}

void TFormFilterGauss::UpdateChild() {
  FrontEndPreview(this, CheckBoxPreview, [this](kelm::CorvanCanvas* c) { kelm::CorvanFilter::Gauss_Preview(c, Radius()); });
}

void TFormFilterGauss::Filter() {
  // The radius is read from the slider at this moment, so OK applies it even when the preview has
  // not caught up.
  FrontEndApply([this](kelm::CorvanCanvas* c) { kelm::CorvanFilter::Gauss(c, Radius(), kelm::DizovCallback()); },
                "Gauss: ");
}

void FilterGaussExecute() { RunFilterEntry(FormFilterGauss, TFilterEntry::FrontEnd); }
