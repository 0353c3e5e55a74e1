/*
 * Previews a slow lens blur in time slices and applies it at full size on OK. Slider changes only
 * set a flag and a time; the timer sees them come to rest, restarts the engine through
 * InitProgressPreview and then calls UpdateChild at each tick to compute and show one more slice.
 * The running flag links the two: a restart sets it, and UpdateChild clears it when the blur is
 * finished or the preview is switched off. Preview and application share the one engine object,
 * which is cleared after applying and on hiding.
 */
#include "app/dialogs/filter_lens_win.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "app/dialogs/filter_gauss_win.h"
#include "dizov/command/lens_blur_run.h"
#include "dizov/undo/wait_cursor.h"
#include "platform/control_events.h"

TFormFilterLens* FormFilterLens = nullptr;

TFormFilterLens::TFormFilterLens(QWidget* owner) : TFilterDialog(owner, true) {
  setWindowTitle(QString::fromUtf8("レンズぼかし"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  LabelRadius = MakeLabel(this, "LabelRadius", "半径");
  TrackBarRadius = MakeTrackBar(this, "TrackBarRadius", 0, 200, 10, 20);
  LabelRadiusValue = MakeLabel(this, "LabelRadiusValue", "2");
  // Room for a wide number from the start, so the grid does not shift as the radius text grows.
  LabelRadiusValue->setMinimumWidth(LabelRadiusValue->fontMetrics().horizontalAdvance(QStringLiteral("3000")));
  LabelBright = MakeLabel(this, "LabelBright", "明るさ");
  TrackBarAdjust = MakeTrackBar(this, "TrackBarAdjust", 0, 100, 0, 20);
  LabelBrightValue = MakeLabel(this, "LabelBrightValue", "0");
  grid->addWidget(LabelRadius, 0, 0);
  grid->addWidget(TrackBarRadius, 0, 1);
  grid->addWidget(LabelRadiusValue, 0, 2);
  grid->addWidget(LabelBright, 1, 0);
  grid->addWidget(TrackBarAdjust, 1, 1);
  grid->addWidget(LabelBrightValue, 1, 2);
  layout->addLayout(grid);
  CheckBoxPreview = MakeCheckBox(this, "CheckBoxPreview", "プレビュー", true);
  layout->addWidget(CheckBoxPreview);
  AddButtons(layout);
  FitClient(this, 293, 145);
  // A change only marks the time: the timer restarts the engine once the sliders rest.
  const auto changed = [this] {
    changed_ = true;
    lastChange_ = kelm::NTick();
  };
  QObject::connect(TrackBarRadius, &QSlider::valueChanged, this, changed);
  QObject::connect(TrackBarAdjust, &QSlider::valueChanged, this, changed);
  shim::OnClick(CheckBoxPreview, [this] {
    // UpdateChild does nothing unless running, so the flag is needed for both directions of the
    // click: clearing the box needs one pass to restore the work copy, and ticking it continues
    // with the engine as it stands, without a restart.
    running_ = true;
    UpdateChild();
  });
}

void TFormFilterLens::FormCreate(shim::TObject*) {
  // Pairs of slider fraction and radius, in rising order. On the 0 to 200 slider, position 80
  // (0.4) gives radius 10, position 120 (0.6) gives 50 and position 170 (0.85) gives 100.
  mapper_.Add(0.0, 1.0);
  mapper_.Add(0.4, 10.0);
  mapper_.Add(0.6, 50.0);
  mapper_.Add(0.85, 100.0);
  mapper_.Add(1.0, 300.0);
  changed_ = false;
  Remembered = int(mapper_.GetPos(1.0, TrackBarRadius->maximum()));
}

void TFormFilterLens::FormShow(shim::TObject*) {
  // Only the radius is put back; the brightness slider stays where it was left.
  TrackBarRadius->setValue(Remembered);
  InitProgressPreview();
  UpdateChild();
}

void TFormFilterLens::FormHide(shim::TObject*) { lens_.Clear(); }

void TFormFilterLens::FormActivate(shim::TObject*) { FocusOk(); }

double TFormFilterLens::Value() const { return mapper_.GetValue(TrackBarRadius->value(), TrackBarRadius->maximum()); }

// Position 0 gives 2.0, 50 gives 3.0 and 100 gives 4.0.
double TFormFilterLens::Bright() const { return 2.0 + TrackBarAdjust->value() / 50.0; }

// The radius shrinks with the preview scale: radius 30 at scale 0.25 is 7.5, which rounds to 8.
int TFormFilterLens::PreviewRadius(double scale) const { return int(std::round(Value() * scale)); }

int TFormFilterLens::AppliedRadius() const { return int(Value()); }

void TFormFilterLens::InitProgressPreview() {
  namespace ff = kelm::filter_frame;
  TMDIChild* w = ActiveWindow();
  ff::Doc d;
  if (w == nullptr || !ff::Resolve(w->ac, d)) return;
  ff::InputHold hold;
  // Cleared before the checks below, so a missing or non-32-bit layer leaves the preview stopped.
  running_ = false;
  kelm::CDizovLayer* l = d.engine->ActiveLayer();
  if (l == nullptr || !l->Is32Bpp()) return;
  kelm::CDizovViewFilter* f = d.view->Filter();
  // The work copy may still hold the previous blur. It is refreshed before the engine takes it as
  // source, or blur would be laid on blur.
  f->WorkUpdate(kFilterWorkMargin);
  kelm::CDizovViewFilter::Data* work = f->Entry(f->WorkIndex(d.engine->ActiveIndex()));
  if (work == nullptr || work->work32 == nullptr) return;
  kelm::CFilterInfo info;
  kelm::SetFilterInfoPreview(d.view, l, &info);
  lens_.Init(&info, *work->work32, PreviewRadius(ff::PreviewScale(d)), Bright());
  ++RestartCount;
  running_ = true;
}

void TFormFilterLens::UpdateChild() {
  namespace ff = kelm::filter_frame;
  TMDIChild* w = ActiveWindow();
  ff::Doc d;
  if (w == nullptr || !running_ || !ff::Resolve(w->ac, d)) return;
  {
    ff::InputHold hold;
    const kelm::CDizovLayer* l = d.engine->ActiveLayer();
    kelm::CDizovViewFilter* f = d.view->Filter();
    kelm::CDizovViewFilter::Data* work = f->Entry(f->WorkIndex(d.engine->ActiveIndex()));
    if (l != nullptr && l->Is32Bpp() && work != nullptr && work->work32 != nullptr) {
      if (CheckBoxPreview->isChecked()) {
        kelm::LensBlurSlice(lens_, kSliceMs);
        // The flag stops later ticks only; this last slice is still copied and shown below.
        if (lens_.finished) running_ = false;
        // Rows not computed yet show the unblurred pixels: the result starts as the source.
        kelm::TakeLensResult(*work->work32, lens_.result32);
        ++PreviewCount;
      } else {
        // Preview off: the refreshed work copy replaces the blurred rows, and one pass is enough.
        f->WorkUpdate(kFilterWorkMargin);
        running_ = false;
      }
    }
    d.view->UpdateViewDirty();
  }
  // The inner braces end the input hold before this repaint.
  w->CheckRepaint();
}

void TFormFilterLens::TimerUpdateTimer() {
  if (!Opened()) return;
  // The labels come before the check box test, so they follow the sliders with the preview off
  // too.
  LabelRadiusValue->setText(TFormFilterGauss::RadiusText(Value()));
  LabelBrightValue->setText(QString::number(Bright(), 'f', 1));
  if (!CheckBoxPreview->isChecked()) return;
  // With the preview off, changed_ stays set, so a slider moved meanwhile causes a restart once
  // the box is ticked again.
  if (changed_ && QuietFor(lastChange_, kQuietMs)) {
    // Remembered only at a restart: a radius chosen with the preview cleared is not.
    Remembered = TrackBarRadius->value();
    kelm::CWaitCursor wait;
    InitProgressPreview();
    changed_ = false;
  }
  UpdateChild();
}

void TFormFilterLens::Filter() {
  namespace ff = kelm::filter_frame;
  // Radius and brightness are read once here and captured by value; the radius is in full image
  // pixels, without the preview scale.
  const int radius = AppliedRadius();
  const double bright = Bright();
  ApplyActiveLayer("Filter (Lens Blur)",
                   ff::On<ff::T32>([this, radius, bright](const kelm::CFilterInfo* info, ff::T32& image) {
                     // A cancel keeps the rows done; the undo step restores the whole layer.
                     kelm::LensBlurInto(lens_, info, image, lens_.result32, radius, bright);
                     // The application has used the preview's engine, so its leftover state is
                     // dropped.
                     lens_.Clear();
                   }),
                   "Lens Blur 32: ");
}

void FilterLensExecute() { RunFilterEntry(FormFilterLens, TFilterEntry::ActiveLayer); }
