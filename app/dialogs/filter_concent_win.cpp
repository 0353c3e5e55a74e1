#include "app/dialogs/filter_concent_win.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "dizov/view/view_mipmap.h"
#include "kelm/filter/speed_lines.h"
#include "platform/control_events.h"
#include "platform/up_down.h"

TFormFilterConcent* FormFilterConcent = nullptr;

TFormFilterConcent::TFormFilterConcent(QWidget* owner) : TLineFilterDialog(owner) {
  setWindowTitle(QString::fromUtf8("集中線"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  PaintBox = new TLinePickBox(this, "PaintBox", 200, 293);
  top->addWidget(PaintBox, 0, Qt::AlignTop);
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
  LabelWaveNum = MakeLabel(this, "LabelWaveNum", "波の数");
  EditWaveNum = MakeNumberEdit(this, "EditWaveNum");
  UpDownWaveNum = MakeUpDown(this, "UpDownWaveNum", EditWaveNum, 0, 1024, 0);
  auto* wave = new QHBoxLayout;
  wave->addWidget(EditWaveNum);
  wave->addWidget(UpDownWaveNum);
  wave->addStretch(1);
  grid->addWidget(LabelWaveNum, 6, 0);
  grid->addLayout(wave, 6, 1);
  TrackBarWavePower = AddSliderRow(grid, 7, "LabelWavePower", "波の振幅", "TrackBarWavePower", 0, 50, 10,
                                   "LabelWavePowerValue", &LabelWavePower, &LabelWavePowerValue);
  TrackBarWavePhase = AddSliderRow(grid, 8, "LabelWavePhase", "波の位相", "TrackBarWavePhase", 0, 100, 0,
                                   "LabelWavePhaseValue", &LabelWavePhase, &LabelWavePhaseValue);
  TrackBarAspect = AddSliderRow(grid, 9, "LabelAspect", "縦横比", "TrackBarAspect", -100, 100, 0, "LabelAspectValue",
                                &LabelAspect, &LabelAspectValue);
  top->addLayout(grid, 1);
  layout->addLayout(top);
  auto* row = new QHBoxLayout;
  CheckBoxAADraw = MakeCheckBox(this, "CheckBoxAADraw", "アンチエイリアス", true);
  ButtonRnd = new QPushButton(QString::fromUtf8("乱数初期化"), this);
  ButtonRnd->setObjectName(QStringLiteral("ButtonRnd"));
  ButtonReset = new QPushButton(QString::fromUtf8("リセット"), this);
  ButtonReset->setObjectName(QStringLiteral("ButtonReset"));
  row->addWidget(CheckBoxAADraw);
  row->addWidget(ButtonRnd);
  row->addWidget(ButtonReset);
  layout->addLayout(row);
  AddButtons(layout);
  StatusBar = MakeLabel(this, "StatusBar", "");
  layout->addWidget(StatusBar);
  FitClient(this, 617, 318);

  UpDownWaveNum->OnClick = [this](shim::TUDBtnType) { StampChange(); };
  UpDownWaveNum->OnMouseDown = [this](shim::TMouseButton, shim::TShiftState, int, int) { StampChange(); };
  shim::OnKeyUp(EditWaveNum, [this](uint16_t) { StampChange(); });
  shim::OnClick(CheckBoxAADraw, [this] { UpdateChild(false); });
  QObject::connect(ButtonRnd, &QPushButton::clicked, this, [this] { ButtonRndClick(); });
  QObject::connect(ButtonReset, &QPushButton::clicked, this, [this] { ButtonResetClick(); });
  PaintBox->OnDrag = [this](int x, int y) { PickCentre(x, y); };
  PaintBox->OnRelease = [this](int, int) { released_ = true; };
  UpdateView();
}

void TFormFilterConcent::FormShow(shim::TObject*) { UpdateChild(false); }

void TFormFilterConcent::FormActivate(shim::TObject*) { FocusOk(); }

void TFormFilterConcent::Prepare(kelm::CorvanCanvas* c) {
  kelm::CDizovEngine* e = c->Core();
  const kelm::NRECT fit = kelm::FitRect(PaintBox->View.Width(), PaintBox->View.Height(), e->Width(), e->Height());
  thumb_.Resize(std::max(fit.width, 1), std::max(fit.height, 1));
  ThumbScale = e->Width() > 0 ? double(thumb_.Width()) / e->Width() : 1.0;
  {
    kelm::filter_frame::InputHold hold;
    kelm::CDizovViewMisc::DrawThumbnail(e, &thumb_);
  }
  const kelm::CDizovLayer* l = e->ActiveLayer();
  CheckBoxAADraw->setEnabled(l == nullptr || !l->Is1Bpp());
  LineCentre(c, &CentreX, &CentreY);
  UpdateView();
}

void TFormFilterConcent::UpdateView() {
  kelm::CImageViewWin32& v = PaintBox->View;
  v.FillChecker(kelm::TBpp32::FromValue(0xFFFFFFFFu), kelm::TBpp32::FromValue(0xFFE8E8E8u), 5);
  OriginX = v.Width() / 2 - thumb_.Width() / 2;
  OriginY = v.Height() / 2 - thumb_.Height() / 2;
  if (thumb_.Width() > 0) v.Blt(OriginX, OriginY, &thumb_, 0, 0, thumb_.Width(), thumb_.Height());
  const int mx = int(OriginX + CentreX * ThumbScale), my = int(OriginY + CentreY * ThumbScale);
  v.Fill(mx - 3, my - 3, 6, 6, kelm::TBpp32::FromValue(0xFFFF0000u));
  v.Fill(mx - 2, my - 2, 4, 4, kelm::TBpp32::FromValue(0xFFFFFFFFu));
  PaintBox->update();
}

void TFormFilterConcent::PickCentre(int x, int y) {
  // Not clamped: lines may radiate from outside the canvas.
  CentreX = (x - OriginX) / ThumbScale;
  CentreY = (y - OriginY) / ThumbScale;
  UpdateView();
  UpdateChild(true);
}

void TFormFilterConcent::GetLineInfo(kelm::CFilterLineRadial& line) const {
  line.length = TrackBarLen->value() / 100.0;
  line.width = TrackBarWidth->value() * 0.25;
  line.density = TrackBarDensity->value() / 100.0;
  line.lengthRandom = TrackBarLenRandom->value() / 100.0;
  line.densityRandom = TrackBarDensityRandom->value() / 100.0;
  line.widthRandom = TrackBarWidthRandom->value() / 100.0;
  line.waveCount = UpDownWaveNum->Position();
  line.wavePower = TrackBarWavePower->value() / 100.0;
  line.wavePhase = TrackBarWavePhase->value() / 100.0;
  line.aspect = TrackBarAspect->value() / 100.0;
  // Also when the box is disabled.
  line.antiAlias = CheckBoxAADraw->isChecked();
}

void TFormFilterConcent::DrawLines(const TLineJob& job) {
  kelm::CFilterLineRadial line;
  GetLineInfo(line);
  job.Setup(line);
  line.Rasterlize(job.area, job.scale, CentreX, CentreY);
}

std::vector<int> TFormFilterConcent::Values() const {
  return {TrackBarLen->value(),          TrackBarWidth->value(),       TrackBarDensity->value(),
          TrackBarLenRandom->value(),    TrackBarDensityRandom->value(), TrackBarWidthRandom->value(),
          TrackBarAspect->value(),       UpDownWaveNum->Position(),    TrackBarWavePower->value(),
          TrackBarWavePhase->value()};
}

void TFormFilterConcent::UpdateLabel() {
  LabelLenValue->setText(QString::number(TrackBarLen->value()));
  LabelWidthValue->setText(WidthText(TrackBarWidth->value(), LabelDpi()));
  LabelDensityValue->setText(QString::number(TrackBarDensity->value()));
  LabelLenRandomValue->setText(QString::number(TrackBarLenRandom->value()));
  LabelWidthRandomValue->setText(QString::number(TrackBarWidthRandom->value()));
  LabelDensityRandomValue->setText(QString::number(TrackBarDensityRandom->value()));
  LabelWavePowerValue->setText(QString::number(TrackBarWavePower->value()));
  LabelWavePhaseValue->setText(QString::number(TrackBarWavePhase->value()));
  LabelAspectValue->setText(QString::number(TrackBarAspect->value()));
}

void TFormFilterConcent::BeforeTick() {
  const bool on = UpDownWaveNum->Position() != 0;
  for (QWidget* c : std::initializer_list<QWidget*>{TrackBarWavePower, TrackBarWavePhase, LabelWavePower,
                                                    LabelWavePowerValue, LabelWavePhase, LabelWavePhaseValue}) {
    if (c->isEnabled() != on) c->setEnabled(on);
  }
}

void TFormFilterConcent::ButtonResetClick() {
  {
    TUpdating u(updating_);
    TrackBarLen->setValue(50);
    TrackBarWidth->setValue(33);
    TrackBarDensity->setValue(25);
    TrackBarLenRandom->setValue(20);
    TrackBarDensityRandom->setValue(20);
    TrackBarWidthRandom->setValue(0);
    TrackBarAspect->setValue(0);
    UpDownWaveNum->SetPosition(0);
    TrackBarWavePower->setValue(10);
    TrackBarWavePhase->setValue(0);
  }
  UpdateChild(false);
  InitState();
}

void TFormFilterConcent::Filter() { ApplyLines("Filter (Line)", false); }

void FilterConcentExecute() {
  TFormFilterConcent* f = FormFilterConcent;
  RunLineEntry(f, [f] { f->Prepare(TFilterDialog::ActiveCanvas()); });
}
