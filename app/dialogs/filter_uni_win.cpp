/*
 * Draws a burst of lines around a centre point. The controls flow through GetLineInfo into a line
 * object, which DrawLines rasterizes for the area and scale of the job it is given. CentreX and
 * CentreY are not controls: the set-up in FilterUniExecute fills them, and DrawLines relies on
 * that having happened. ButtonResetClick changes many controls at once under updating_ and then
 * asks for a single preview.
 */
#include "app/dialogs/filter_uni_win.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "kelm/filter/speed_lines.h"
#include "platform/control_events.h"

TFormFilterUni* FormFilterUni = nullptr;

TFormFilterUni::TFormFilterUni(QWidget* owner) : TLineFilterDialog(owner) {
  setWindowTitle(QString::fromUtf8("ウニフラッシュ"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // AddLineRows returns the next free grid row, so the offset slider takes that one and the wave
  // rows start just below it.
  const int row = AddLineRows(grid, 50);
  TrackBarOffsetRandom = AddSliderRow(grid, row, "LabelOffsetRandom", "位置ランダム", "TrackBarOffsetRandom", 0, 100, 0,
                                      "LabelOffsetRandomValue", &LabelOffsetRandom, &LabelOffsetRandomValue);
  AddWaveRows(grid, row + 1);
  layout->addLayout(grid);
  auto* taper = new QHBoxLayout;
  CheckBoxOutside = MakeCheckBox(this, "CheckBoxOutside", "外抜き", true);
  TrackBarCenter = MakeTrackBar(this, "TrackBarCenter", 0, 100, 50, 10);
  TrackBarCenter->setToolTip(QString::fromUtf8("入り抜きの中心位置"));
  CheckBoxInside = MakeCheckBox(this, "CheckBoxInside", "内抜き", true);
  taper->addWidget(CheckBoxOutside);
  taper->addWidget(TrackBarCenter, 1);
  taper->addWidget(CheckBoxInside);
  layout->addLayout(taper);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CheckBoxAADraw);
  buttons->addWidget(ButtonReset);
  buttons->addWidget(ButtonRnd);
  layout->addLayout(buttons);
  AddButtons(layout);
  layout->addWidget(StatusBar);
  FitClient(this, 422, 338);

  QObject::connect(TrackBarCenter, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
  // Both taper boxes share this handler. During a reset updating_ holds back the preview, while
  // the centre slider's enabled state is still brought in line.
  const auto taperClick = [this] {
    if (!updating_) {
      InitState();
      UpdateChild(false);
    }
    EnableCenter();
  };
  shim::OnClick(CheckBoxOutside, taperClick);
  shim::OnClick(CheckBoxInside, taperClick);
  shim::OnClick(CheckBoxAADraw, [this] { UpdateChild(false); });
  QObject::connect(ButtonReset, &QPushButton::clicked, this, [this] { ButtonResetClick(); });
}

void TFormFilterUni::FormShow(shim::TObject*) { UpdateChild(false); }

void TFormFilterUni::FormActivate(shim::TObject*) { FocusOk(); }

void TFormFilterUni::EnableCenter() { TrackBarCenter->setEnabled(CheckBoxOutside->isChecked() && CheckBoxInside->isChecked()); }

// Sliders count in percent and the line takes fractions: a taper centre of 50 becomes 0.5, an
// offset of 25 becomes 0.25.
void TFormFilterUni::GetLineInfo(kelm::CFilterLineUrchin& line) const {
  GetBaseInfo(line);
  line.offsetRandom = TrackBarOffsetRandom->value() / 100.0;
  line.fadeOutside = CheckBoxOutside->isChecked();
  line.fadeInside = CheckBoxInside->isChecked();
  line.fadeCenter = TrackBarCenter->value() / 100.0;
}

void TFormFilterUni::DrawLines(const TLineJob& job) {
  kelm::CFilterLineUrchin line;
  GetLineInfo(line);
  // Setup runs after the dialog's values are in, so whatever the job sets on the line is what gets
  // drawn.
  job.Setup(line);
  line.Rasterlize(job.area, job.scale, CentreX, CentreY);
}

std::vector<int> TFormFilterUni::Values() const {
  // The two taper boxes are not part of this list; taperClick requests their preview itself.
  std::vector<int> v = BaseValues();
  v.push_back(TrackBarOffsetRandom->value());
  v.push_back(TrackBarCenter->value());
  return v;
}

void TFormFilterUni::UpdateLabel() {
  UpdateBaseLabels();
  LabelOffsetRandomValue->setText(QString::number(TrackBarOffsetRandom->value()));
}

void TFormFilterUni::ButtonResetClick() {
  {
    TUpdating u(updating_);
    ResetBase(50);
    TrackBarCenter->setValue(50);
    TrackBarOffsetRandom->setValue(0);
    CheckBoxOutside->setChecked(true);
    CheckBoxInside->setChecked(true);
  }
  EnableCenter();
  UpdateChild(false);
  InitState();
}

// No halftone here: a 1-bit layer always takes the plain fill.
void TFormFilterUni::Filter() { ApplyLines("Filter (Uni)", false); }

void FilterUniExecute() {
  TFormFilterUni* f = FormFilterUni;
  RunLineEntry(f, [f] {
    kelm::CorvanCanvas* c = TFilterDialog::ActiveCanvas();
    const kelm::CDizovLayer* l = c->Core()->ActiveLayer();
    // Smoothing needs intermediate shades, which a 1-bit layer cannot hold. Without an active
    // layer the box stays enabled.
    f->CheckBoxAADraw->setEnabled(l == nullptr || !l->Is1Bpp());
    LineCentre(c, &f->CentreX, &f->CentreY);
  });
}
