#include "app/dialogs/filter_uni_win.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "kelm/filter/speed_lines.h"
#include "platform/control_events.h"
#include "platform/up_down.h"

TFormFilterUni* FormFilterUni = nullptr;

TFormFilterUni::TFormFilterUni(QWidget* owner) : TLineFilterDialog(owner) {
  setWindowTitle(QString::fromUtf8("ウニフラッシュ"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  TrackBarLen = AddSliderRow(grid, 0, "LabelLength", "長さ", "TrackBarLen", 4, 100, 50, "LabelLenValue", &LabelLength,
                             &LabelLenValue);
  TrackBarWidth = AddSliderRow(grid, 1, "LabelWidth", "線の太さ", "TrackBarWidth", 4, 100, 33, "LabelWidthValue",
                               &LabelWidth, &LabelWidthValue);
  LabelWidthValue->setMinimumWidth(LabelWidthValue->fontMetrics().horizontalAdvance(QStringLiteral("50.00 px / 99.99 mm")));
  TrackBarDensity = AddSliderRow(grid, 2, "LabelDensity", "密度", "TrackBarDensity", 1, 100, 25, "LabelDensityValue",
                                 &LabelDensity, &LabelDensityValue);
  TrackBarLenRandom = AddSliderRow(grid, 3, "LabelLengthRandom", "長さランダム", "TrackBarLenRandom", 0, 100, 20,
                                   "LabelLenRandomValue", &LabelLengthRandom, &LabelLenRandomValue);
  TrackBarWidthRandom = AddSliderRow(grid, 4, "LabelWidthRandom", "太さランダム", "TrackBarWidthRandom", 0, 100, 0,
                                     "LabelWidthRandomValue", &LabelWidthRandom, &LabelWidthRandomValue);
  TrackBarDensityRandom = AddSliderRow(grid, 5, "LabelDensityRandom", "密度ランダム", "TrackBarDensityRandom", 0, 100,
                                       20, "LabelDensityRandomValue", &LabelDensityRandom, &LabelDensityRandomValue);
  TrackBarOffsetRandom = AddSliderRow(grid, 6, "LabelOffsetRandom", "位置ランダム", "TrackBarOffsetRandom", 0, 100, 0,
                                      "LabelOffsetRandomValue", &LabelOffsetRandom, &LabelOffsetRandomValue);
  LabelWaveNum = MakeLabel(this, "LabelWaveNum", "波の数");
  EditWaveNum = MakeNumberEdit(this, "EditWaveNum");
  UpDownWaveNum = MakeUpDown(this, "UpDownWaveNum", EditWaveNum, 0, 1024, 0);
  auto* wave = new QHBoxLayout;
  wave->addWidget(EditWaveNum);
  wave->addWidget(UpDownWaveNum);
  wave->addStretch(1);
  grid->addWidget(LabelWaveNum, 7, 0);
  grid->addLayout(wave, 7, 1);
  TrackBarWavePower = AddSliderRow(grid, 8, "LabelWavePower", "波の振幅", "TrackBarWavePower", 0, 50, 10,
                                   "LabelWavePowerValue", &LabelWavePower, &LabelWavePowerValue);
  TrackBarWavePhase = AddSliderRow(grid, 9, "LabelWavePhase", "波の位相", "TrackBarWavePhase", 0, 100, 0,
                                   "LabelWavePhaseValue", &LabelWavePhase, &LabelWavePhaseValue);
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
  auto* row = new QHBoxLayout;
  CheckBoxAADraw = MakeCheckBox(this, "CheckBoxAADraw", "アンチエイリアス", true);
  ButtonReset = new QPushButton(QString::fromUtf8("リセット"), this);
  ButtonReset->setObjectName(QStringLiteral("ButtonReset"));
  ButtonRnd = new QPushButton(QString::fromUtf8("乱数初期化"), this);
  ButtonRnd->setObjectName(QStringLiteral("ButtonRnd"));
  row->addWidget(CheckBoxAADraw);
  row->addWidget(ButtonReset);
  row->addWidget(ButtonRnd);
  layout->addLayout(row);
  AddButtons(layout);
  StatusBar = MakeLabel(this, "StatusBar", "");
  layout->addWidget(StatusBar);
  FitClient(this, 422, 338);

  QObject::connect(TrackBarCenter, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
  UpDownWaveNum->OnClick = [this](shim::TUDBtnType) { StampChange(); };
  UpDownWaveNum->OnMouseDown = [this](shim::TMouseButton, shim::TShiftState, int, int) { StampChange(); };
  shim::OnKeyUp(EditWaveNum, [this](uint16_t) { StampChange(); });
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
  QObject::connect(ButtonRnd, &QPushButton::clicked, this, [this] { ButtonRndClick(); });
  QObject::connect(ButtonReset, &QPushButton::clicked, this, [this] { ButtonResetClick(); });
}

void TFormFilterUni::FormShow(shim::TObject*) { UpdateChild(false); }

void TFormFilterUni::FormActivate(shim::TObject*) { FocusOk(); }

void TFormFilterUni::EnableCenter() { TrackBarCenter->setEnabled(CheckBoxOutside->isChecked() && CheckBoxInside->isChecked()); }

void TFormFilterUni::GetLineInfo(kelm::CFilterLineUrchin& line) const {
  line.length = TrackBarLen->value() / 100.0;
  line.width = TrackBarWidth->value() * 0.25;
  line.density = TrackBarDensity->value() / 100.0;
  line.lengthRandom = TrackBarLenRandom->value() / 100.0;
  line.densityRandom = TrackBarDensityRandom->value() / 100.0;
  line.widthRandom = TrackBarWidthRandom->value() / 100.0;
  line.offsetRandom = TrackBarOffsetRandom->value() / 100.0;
  line.waveCount = UpDownWaveNum->Position();
  line.wavePower = TrackBarWavePower->value() / 100.0;
  line.wavePhase = TrackBarWavePhase->value() / 100.0;
  line.fadeOutside = CheckBoxOutside->isChecked();
  line.fadeInside = CheckBoxInside->isChecked();
  line.fadeCenter = TrackBarCenter->value() / 100.0;
  line.antiAlias = CheckBoxAADraw->isChecked();
}

void TFormFilterUni::DrawLines(const TLineJob& job) {
  kelm::CFilterLineUrchin line;
  GetLineInfo(line);
  job.Setup(line);
  line.Rasterlize(job.area, job.scale, CentreX, CentreY);
}

std::vector<int> TFormFilterUni::Values() const {
  return {TrackBarLen->value(),          TrackBarWidth->value(),        TrackBarDensity->value(),
          TrackBarLenRandom->value(),    TrackBarDensityRandom->value(), TrackBarWidthRandom->value(),
          TrackBarOffsetRandom->value(), UpDownWaveNum->Position(),     TrackBarWavePower->value(),
          TrackBarWavePhase->value(),    TrackBarCenter->value()};
}

void TFormFilterUni::UpdateLabel() {
  LabelLenValue->setText(QString::number(TrackBarLen->value()));
  LabelWidthValue->setText(WidthText(TrackBarWidth->value(), LabelDpi()));
  LabelDensityValue->setText(QString::number(TrackBarDensity->value()));
  LabelLenRandomValue->setText(QString::number(TrackBarLenRandom->value()));
  LabelWidthRandomValue->setText(QString::number(TrackBarWidthRandom->value()));
  LabelDensityRandomValue->setText(QString::number(TrackBarDensityRandom->value()));
  LabelOffsetRandomValue->setText(QString::number(TrackBarOffsetRandom->value()));
  LabelWavePowerValue->setText(QString::number(TrackBarWavePower->value()));
  LabelWavePhaseValue->setText(QString::number(TrackBarWavePhase->value()));
}

void TFormFilterUni::BeforeTick() {
  const bool on = UpDownWaveNum->Position() != 0;
  for (QWidget* c : std::initializer_list<QWidget*>{TrackBarWavePower, TrackBarWavePhase, LabelWavePower,
                                                    LabelWavePowerValue, LabelWavePhase, LabelWavePhaseValue}) {
    if (c->isEnabled() != on) c->setEnabled(on);
  }
}

void TFormFilterUni::ButtonResetClick() {
  {
    TUpdating u(updating_);
    TrackBarLen->setValue(50);
    TrackBarWidth->setValue(33);
    TrackBarDensity->setValue(25);
    TrackBarLenRandom->setValue(20);
    TrackBarDensityRandom->setValue(20);
    TrackBarWidthRandom->setValue(0);
    UpDownWaveNum->SetPosition(0);
    TrackBarWavePower->setValue(10);
    TrackBarWavePhase->setValue(0);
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
    f->CheckBoxAADraw->setEnabled(l == nullptr || !l->Is1Bpp());
    LineCentre(c, &f->CentreX, &f->CentreY);
  });
}
