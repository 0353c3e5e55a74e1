/*
 * Lets the user pick a centre on a thumbnail and draws radial lines from it with the settings of
 * the controls. Prepare runs at the entry and sets the thumbnail, its scale and the centre, which
 * UpdateView and PickCentre then share to convert between picker and canvas points. The line and
 * wave rows, the preview and the apply come from TLineFilterDialog, which gets this dialog's
 * aspect and centre through DrawLines, Values and UpdateLabel.
 */
#include "app/dialogs/filter_concent_win.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "dizov/view/view_mipmap.h"
#include "kelm/filter/speed_lines.h"
#include "platform/control_events.h"

TFormFilterConcent* FormFilterConcent = nullptr;

TFormFilterConcent::TFormFilterConcent(QWidget* owner) : TLineFilterDialog(owner) {
  setWindowTitle(QString::fromUtf8("集中線"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  PaintBox = new TLinePickBox(this, "PaintBox", 200, 293);
  top->addWidget(PaintBox, 0, Qt::AlignTop);
  auto* grid = new QGridLayout;
  int row = AddLineRows(grid, 50);
  row = AddWaveRows(grid, row);
  TrackBarAspect = AddSliderRow(grid, row, "LabelAspect", "縦横比", "TrackBarAspect", -100, 100, 0, "LabelAspectValue",
                                &LabelAspect, &LabelAspectValue);
  top->addLayout(grid, 1);
  layout->addLayout(top);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CheckBoxAADraw);
  buttons->addWidget(ButtonRnd);
  buttons->addWidget(ButtonReset);
  layout->addLayout(buttons);
  AddButtons(layout);
  layout->addWidget(StatusBar);
  FitClient(this, 617, 318);

  shim::OnClick(CheckBoxAADraw, [this] { UpdateChild(false); });
  QObject::connect(ButtonReset, &QPushButton::clicked, this, [this] { ButtonResetClick(); });
  PaintBox->OnDrag = [this](int x, int y) { PickCentre(x, y); };
  // The release draws nothing here; it only raises the flag, while each drag point has already
  // asked for a quick preview.
  PaintBox->OnRelease = [this](int, int) { released_ = true; };
  // No thumbnail exists yet, so this draws just the checker and the marker.
  UpdateView();
}

void TFormFilterConcent::FormShow(shim::TObject*) { UpdateChild(false); }

void TFormFilterConcent::FormActivate(shim::TObject*) { FocusOk(); }

// The canvas must not be null. The centre is read after the thumbnail is sized, since the closing
// UpdateView needs both.
void TFormFilterConcent::Prepare(kelm::CorvanCanvas* c) {
  kelm::CDizovEngine* e = c->Core();
  const kelm::NRECT fit = kelm::FitRect(PaintBox->View.Width(), PaintBox->View.Height(), e->Width(), e->Height());
  // A very long or narrow document could fit to a side of 0; at least one pixel keeps ThumbScale
  // above zero, and PickCentre divides by it.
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
  // Canvas to picker: with OriginX 20 and ThumbScale 0.1, a CentreX of 500 is marked at 70.
  // PickCentre does the reverse, (70 - 20) / 0.1 = 500.
  const int mx = int(OriginX + CentreX * ThumbScale), my = int(OriginY + CentreY * ThumbScale);
  // The smaller square on top leaves a rim of one pixel, which keeps the marker visible on light
  // and dark pictures.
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
  GetBaseInfo(line);
  // The slider's -100..100 becomes -1.0..1.0, so -40 gives -0.4.
  line.aspect = TrackBarAspect->value() / 100.0;
}

void TFormFilterConcent::DrawLines(const TLineJob& job) {
  kelm::CFilterLineRadial line;
  GetLineInfo(line);
  // The job's own set-up comes after the controls' values and before the lines are rasterized.
  job.Setup(line);
  line.Rasterlize(job.area, job.scale, CentreX, CentreY);
}

std::vector<int> TFormFilterConcent::Values() const {
  std::vector<int> v = BaseValues();
  v.push_back(TrackBarAspect->value());
  return v;
}

void TFormFilterConcent::UpdateLabel() {
  UpdateBaseLabels();
  LabelAspectValue->setText(QString::number(TrackBarAspect->value()));
}

void TFormFilterConcent::ButtonResetClick() {
  {
    // The flag covers only the slider moves and is restored before the one full preview below.
    TUpdating u(updating_);
    ResetBase(50);
    TrackBarAspect->setValue(0);
  }
  UpdateChild(false);
  InitState();
}

void TFormFilterConcent::Filter() { ApplyLines("Filter (Line)", false); }

void FilterConcentExecute() {
  TFormFilterConcent* f = FormFilterConcent;
  RunLineEntry(f, [f] { f->Prepare(TFilterDialog::ActiveCanvas()); });
}
