/*
 * Shared base of the dialogs that draw lines with a CFilterLineBase: sliders, preview and final
 * application. Moving a slider draws a quick preview at once and stamps the time; a timer compares
 * the control values with the last ones recorded and draws a full preview once they have rested.
 * Both previews go through UpdateChild into the view's work layer, while ApplyLines draws a
 * coverage image and fills the real layer with an undo step. A deriving dialog supplies DrawLines
 * and may add the wave rows. The seed is kept between draws, so preview and result use the same
 * random sequence.
 */
#include "app/dialogs/line_filter_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <optional>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/undo/act.h"
#include "dizov/undo/wait_cursor.h"
#include "dizov/view/view_info.h"
#include "kelm/base/numeric.h"
#include "kelm/base/random.h"
#include "kelm/filter/speed_lines.h"
#include "kelm/image/img_tile.h"
#include "platform/control_events.h"
#include "platform/up_down.h"

namespace ff = kelm::filter_frame;

TLinePickBox::TLinePickBox(QWidget* parent, const char* name, int width, int height) : SurfaceWidget(parent) {
  setObjectName(QString::fromLatin1(name));
  setFixedSize(width, height);
  setCursor(Qt::PointingHandCursor);
  // The image takes the widget's size before it is attached, so one surface pixel matches one
  // widget pixel. The surface is a member and is referred to by address, not copied here.
  View.Resize(width, height);
  SetSurface(&View);
}

void TLinePickBox::mouseMoveEvent(QMouseEvent* event) {
  // Qt keeps sending moves to the widget that was pressed, so a drag can report coordinates that
  // are negative or beyond the box. The receiver has to cope with them.
  if ((event->buttons() & Qt::LeftButton) != 0 && OnDrag) {
    const QPoint p = event->position().toPoint();
    OnDrag(p.x(), p.y());
  }
}

void TLinePickBox::mouseReleaseEvent(QMouseEvent* event) {
  if (!OnRelease) return;
  const QPoint p = event->position().toPoint();
  OnRelease(p.x(), p.y());
}

// Copies the job into a line filter, except area and scale, which DrawLines must take from the job
// itself. Call it after GetBaseInfo: forceAntiAlias only switches antiAlias on, and GetBaseInfo
// would overwrite it with the check box's state.
void TLineJob::Setup(kelm::CFilterLineBase& line) const {
  line.target32 = target32;
  line.target8 = target8;
  line.target1 = target1;
  line.color32 = color32;
  line.color8 = color8;
  line.color1 = color1;
  line.rangeMask = rangeMask;
  line.clip = clip;
  line.offsetX = offsetX;
  line.offsetY = offsetY;
  line.thinLine = thinLine;
  line.oversampling = oversampling;
  line.callback = callback;
  if (forceAntiAlias) line.antiAlias = true;
}

TLineFilterDialog::TLineFilterDialog(QWidget* owner) : TFilterDialog(owner, true) {
  // The timer runs only while the dialog is open (RunLineEntry).
  TimerUpdate->stop();
  // The seed changes only here and in ButtonRndClick. Between those the lines keep their random
  // pattern however the sliders move.
  seed_ = uint32_t(kelm::NTick());
  CheckBoxAADraw = MakeCheckBox(this, "CheckBoxAADraw", "アンチエイリアス", true);
  ButtonRnd = new QPushButton(QString::fromUtf8("乱数初期化"), this);
  ButtonRnd->setObjectName(QStringLiteral("ButtonRnd"));
  ButtonReset = new QPushButton(QString::fromUtf8("リセット"), this);
  ButtonReset->setObjectName(QStringLiteral("ButtonReset"));
  StatusBar = MakeLabel(this, "StatusBar", "");
  QObject::connect(ButtonRnd, &QPushButton::clicked, this, [this] { ButtonRndClick(); });
}

// Fills rows 0 to 5 and returns 6, the next free row, which can be passed on to AddWaveRows. Only
// the length's start position is left to the caller.
int TLineFilterDialog::AddLineRows(QGridLayout* grid, int length) {
  TrackBarLen = AddSliderRow(grid, 0, "LabelLength", "長さ", "TrackBarLen", 4, 100, length, "LabelLenValue", &LabelLength,
                             &LabelLenValue);
  TrackBarWidth = AddSliderRow(grid, 1, "LabelWidth", "線の太さ", "TrackBarWidth", 4, 100, 33, "LabelWidthValue",
                               &LabelWidth, &LabelWidthValue);
  LabelWidthValue->setText(QStringLiteral("12.34"));
  // Reserves room for a long text, so the layout does not shift as the value changes. 50.00 px is
  // the slider's top: 100 * 0.25 * 2.
  LabelWidthValue->setMinimumWidth(LabelWidthValue->fontMetrics().horizontalAdvance(QStringLiteral("50.00 px / 99.99 mm")));
  TrackBarDensity = AddSliderRow(grid, 2, "LabelDensity", "密度", "TrackBarDensity", 1, 100, 25, "LabelDensityValue",
                                 &LabelDensity, &LabelDensityValue);
  TrackBarLenRandom = AddSliderRow(grid, 3, "LabelLengthRandom", "長さランダム", "TrackBarLenRandom", 0, 100, 20,
                                   "LabelLenRandomValue", &LabelLengthRandom, &LabelLenRandomValue);
  TrackBarWidthRandom = AddSliderRow(grid, 4, "LabelWidthRandom", "太さランダム", "TrackBarWidthRandom", 0, 100, 0,
                                     "LabelWidthRandomValue", &LabelWidthRandom, &LabelWidthRandomValue);
  TrackBarDensityRandom = AddSliderRow(grid, 5, "LabelDensityRandom", "密度ランダム", "TrackBarDensityRandom", 0, 100,
                                       20, "LabelDensityRandomValue", &LabelDensityRandom, &LabelDensityRandomValue);
  return 6;
}

// Optional: a dialog that skips this call leaves UpDownWaveNum null, and the other methods take
// that as the sign that there are no wave controls. Uses three rows from row on, so 6 returns 9.
int TLineFilterDialog::AddWaveRows(QGridLayout* grid, int row) {
  LabelWaveNum = MakeLabel(this, "LabelWaveNum", "波の数");
  EditWaveNum = MakeNumberEdit(this, "EditWaveNum");
  UpDownWaveNum = MakeUpDown(this, "UpDownWaveNum", EditWaveNum, 0, 1024, 0);
  auto* wave = new QHBoxLayout;
  wave->addWidget(EditWaveNum);
  wave->addWidget(UpDownWaveNum);
  wave->addStretch(1);
  grid->addWidget(LabelWaveNum, row, 0);
  grid->addLayout(wave, row, 1);
  TrackBarWavePower = AddSliderRow(grid, row + 1, "LabelWavePower", "波の振幅", "TrackBarWavePower", 0, 50, 10,
                                   "LabelWavePowerValue", &LabelWavePower, &LabelWavePowerValue);
  TrackBarWavePhase = AddSliderRow(grid, row + 2, "LabelWavePhase", "波の位相", "TrackBarWavePhase", 0, 100, 0,
                                   "LabelWavePhaseValue", &LabelWavePhase, &LabelWavePhaseValue);
  // A typed or stepped count only stamps the change: the timer previews it once rested.
  UpDownWaveNum->OnClick = [this](shim::TUDBtnType) { StampChange(); };
  UpDownWaveNum->OnMouseDown = [this](shim::TMouseButton, shim::TShiftState, int, int) { StampChange(); };
  shim::OnKeyUp(EditWaveNum, [this](uint16_t) { StampChange(); });
  return row + 3;
}

// Turns positions into the filter's units: percentages become fractions (20 gives 0.2) and the
// width counts quarter pixels (33 gives 8.25). The caption of WidthText shows twice that width.
void TLineFilterDialog::GetBaseInfo(kelm::CFilterLineBase& line) const {
  line.length = TrackBarLen->value() / 100.0;
  line.width = TrackBarWidth->value() * 0.25;
  line.density = TrackBarDensity->value() / 100.0;
  line.lengthRandom = TrackBarLenRandom->value() / 100.0;
  line.densityRandom = TrackBarDensityRandom->value() / 100.0;
  line.widthRandom = TrackBarWidthRandom->value() / 100.0;
  if (UpDownWaveNum != nullptr) {
    line.waveCount = UpDownWaveNum->Position();
    line.wavePower = TrackBarWavePower->value() / 100.0;
    line.wavePhase = TrackBarWavePhase->value() / 100.0;
  }
  // Also when the box is disabled.
  line.antiAlias = CheckBoxAADraw->isChecked();
}

// The list is compared as a whole to detect a change, so its order matters only in being the same
// each time. The seed is not part of it, which is why ButtonRndClick refreshes the preview itself.
std::vector<int> TLineFilterDialog::BaseValues() const {
  std::vector<int> v = {TrackBarLen->value(),       TrackBarWidth->value(),         TrackBarDensity->value(),
                        TrackBarLenRandom->value(), TrackBarDensityRandom->value(), TrackBarWidthRandom->value()};
  if (UpDownWaveNum != nullptr) {
    v.insert(v.end(), {UpDownWaveNum->Position(), TrackBarWavePower->value(), TrackBarWavePhase->value()});
  }
  return v;
}

void TLineFilterDialog::UpdateBaseLabels() {
  LabelLenValue->setText(QString::number(TrackBarLen->value()));
  LabelWidthValue->setText(WidthText(TrackBarWidth->value(), LabelDpi()));
  LabelDensityValue->setText(QString::number(TrackBarDensity->value()));
  LabelLenRandomValue->setText(QString::number(TrackBarLenRandom->value()));
  LabelWidthRandomValue->setText(QString::number(TrackBarWidthRandom->value()));
  LabelDensityRandomValue->setText(QString::number(TrackBarDensityRandom->value()));
  if (UpDownWaveNum != nullptr) {
    LabelWavePowerValue->setText(QString::number(TrackBarWavePower->value()));
    LabelWavePhaseValue->setText(QString::number(TrackBarWavePhase->value()));
  }
}

// The numbers repeat the start positions given in AddLineRows and AddWaveRows and must stay equal
// to them. Each setValue that moves a slider runs TrackBarChange, which draws a preview at once
// unless updating_ is set. The seed is left alone.
void TLineFilterDialog::ResetBase(int length) {
  TrackBarLen->setValue(length);
  TrackBarWidth->setValue(33);
  TrackBarDensity->setValue(25);
  TrackBarLenRandom->setValue(20);
  TrackBarDensityRandom->setValue(20);
  TrackBarWidthRandom->setValue(0);
  if (UpDownWaveNum != nullptr) {
    UpDownWaveNum->SetPosition(0);
    TrackBarWavePower->setValue(10);
    TrackBarWavePhase->setValue(0);
  }
}

// Power and phase mean nothing without waves, so they are greyed while the count is 0. Checking at
// each tick catches a change of the count from whatever source, typing, stepping or reset.
void TLineFilterDialog::BeforeTick() {
  if (UpDownWaveNum == nullptr) return;
  const bool on = UpDownWaveNum->Position() != 0;
  for (QWidget* c : std::initializer_list<QWidget*>{TrackBarWavePower, TrackBarWavePhase, LabelWavePower,
                                                    LabelWavePowerValue, LabelWavePhase, LabelWavePhaseValue}) {
    if (c->isEnabled() != on) c->setEnabled(on);
  }
}

QSlider* TLineFilterDialog::AddSliderRow(QGridLayout* grid, int row, const char* labelName, const char* text,
                                         const char* trackName, int min, int max, int position, const char* valueName,
                                         QLabel** label, QLabel** value) {
  *label = MakeLabel(this, labelName, text);
  QSlider* s = MakeTrackBar(this, trackName, min, max, position, 10);
  *value = MakeLabel(this, valueName, "100");
  // Room for the widest value the label shows.
  (*value)->setMinimumWidth((*value)->fontMetrics().horizontalAdvance(QStringLiteral("-100")));
  grid->addWidget(*label, row, 0);
  grid->addWidget(s, row, 1);
  grid->addWidget(*value, row, 2);
  // Connected after MakeTrackBar has set the start position, so building the row draws no preview.
  QObject::connect(s, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
  return s;
}

void TLineFilterDialog::TrackBarChange() {
  if (updating_) return;
  // The preview comes before the stamp, so the quiet time counts from the end of the drawing. A
  // slow quick preview thus does not use up the wait by itself.
  UpdateChild(true);
  lastChange_ = kelm::NTick();
}

void TLineFilterDialog::StampChange() {
  if (updating_) return;
  lastChange_ = kelm::NTick();
}

// Declares the present values as already handled: the timer stays idle until a value differs from
// them or released_ is set.
void TLineFilterDialog::InitState() {
  lastValues_ = Values();
  released_ = false;
  lastChange_ = kelm::NTick();
}

// Draws the full preview when something is pending and has rested for kQuietMs. Pending means that
// the values differ from those recorded or that released_ is set, which forces a redraw even with
// equal values. While changes keep coming, each new stamp puts the preview off.
void TLineFilterDialog::TimerUpdateTimer() {
  if (!Opened()) return;
  BeforeTick();
  if (!released_ && Values() == lastValues_) return;
  if (!QuietFor(lastChange_, kQuietMs)) return;
  // Recorded before drawing, so the same change does not start a second full preview at the next
  // tick.
  InitState();
  UpdateChild(false);
}

void TLineFilterDialog::ButtonRndClick() {
  seed_ = uint32_t(kelm::NTick());
  UpdateChild(false);
}

// Position 33 gives 33 * 0.25 * 2 = 16.50 px. The factor 10 turns centimetres into millimetres.
QString TLineFilterDialog::WidthText(int position, int dpi) {
  const double w = position * 0.25 * 2.0;
  return QStringLiteral("%1 px / %2 mm").arg(w, 0, 'f', 2).arg(kelm::Pixel2Cm(w, dpi) * 10.0, 0, 'f', 2);
}

// Without a canvas, 600 stands in so that the millimetre figure can still be computed.
int TLineFilterDialog::LabelDpi() {
  const kelm::CorvanCanvas* c = ActiveCanvas();
  return c != nullptr && c->Core() != nullptr ? c->Core()->Dpi() : 600;
}

// Redraws the preview on the work image of the active layer; the layer itself is not drawn on.
// Without a window or a resolvable document it returns before touching labels or counters.
void TLineFilterDialog::UpdateChild(bool quick) {
  TMDIChild* w = ActiveWindow();
  ff::Doc d;
  if (w == nullptr || !ff::Resolve(w->ac, d)) return;
  UpdateLabel();
  ++PreviewCount;
  if (!quick) ++FullPreviewCount;
  // Quick previews follow a moving slider: never under the wait cursor.
  std::optional<kelm::CWaitCursor> wait;
  if (!quick) wait.emplace();
  {
    // The hold ends with this block, before the window repaints below.
    ff::InputHold hold;
    kelm::CDizovViewFilter* f = d.view->Filter();
    // Rebuilding the work layer wipes the previous preview.
    f->WorkUpdate(kFilterWorkMargin);
    kelm::CDizovLayer* l = d.engine->ActiveLayer();
    kelm::CDizovViewFilter::Data* work = l != nullptr ? f->Entry(f->WorkIndex(d.engine->ActiveIndex())) : nullptr;
    if (work != nullptr) {
      const double zoom = d.view->Info()->Zoom();
      int level = 0;
      TLineJob job;
      kelm::CDizovViewFilter::Ladder(zoom, &level, &job.scale);
      // The job only points to this rectangle, so the job must not be kept beyond DrawLines.
      kelm::NRECT area(0, 0, d.engine->Width(), d.engine->Height());
      job.area = &area;
      job.offsetX = l->OfsX();
      job.offsetY = l->OfsY();
      job.clip = d.view->ShownCanvasRect();
      // Thin lines are a shortcut for quick previews, taken only when the last full one needed at
      // least kThinLineMs. Full previews always draw the real width.
      job.thinLine = quick && LastFullMs >= kThinLineMs;
      job.rangeMask = d.engine->CurrentSelect()->GetMask();
      const kelm::CDizovControl* control = kelm::AM()->control;
      // The layer's depth selects one target and its colour. The zoom test must come before the
      // plain 1-bit case: at zoom 0.5 a 1-bit layer uses the 8-bit image, at 1.0 the 1-bit one.
      // Other layer kinds leave every target null, and nothing is drawn.
      if (l->Is32Bpp()) {
        job.target32 = work->work32.get();
        job.color32 = control->Color();
      } else if (l->Is8Bpp()) {
        job.target8 = work->work8.get();
        job.color8 = kelm::TBpp8{control->Color8()};
      } else if (l->Is1Bpp() && zoom <= 0.5) {
        // A 1-bit layer shown reduced has only its 8-bit work image.
        job.target8 = work->work8.get();
        job.color8 = kelm::TBpp8{control->Color8()};
      } else if (l->Is1Bpp()) {
        job.target1 = work->work1.get();
        job.color1 = kelm::TBpp1{control->Color1()};
      }
      if (job.target32 != nullptr || job.target8 != nullptr || job.target1 != nullptr) {
        // Reseeding before each draw repeats the random sequence; otherwise the lines would jump
        // about at every slider step.
        kelm::NRandSeed(seed_);
        const uint64_t tick = kelm::NTick();
        DrawLines(job);
        // Only full previews are timed. A quick one with thin lines would lower the figure and
        // switch the shortcut off again.
        if (!quick) LastFullMs = uint32_t(kelm::NTick() - tick);
      }
    }
    // Also runs when nothing was drawn, so that a wiped preview disappears from the view.
    d.view->UpdateViewDirty();
  }
  w->CheckRepaint();
}

// Draws the lines once as 8-bit coverage over the whole canvas, then lets the fill for the layer's
// depth apply the colour and take the undo object with the caption. The early return stands before
// BeforeProgress, so that call and AfterProgress stay paired.
void TLineFilterDialog::ApplyLines(const char* caption, bool halftone) {
  TMDIChild* w = ActiveWindow();
  ff::Doc d;
  if (w == nullptr || !ff::Resolve(w->ac, d)) return;
  kelm::BeforeProgress(false);
  {
    ff::InputHold hold;
    kelm::CDizovLayer* l = d.engine->ActiveLayer();
    kelm::CImageTile<kelm::CImage8, 128>* mask = d.engine->CurrentSelect()->GetMask();
    // Halftone applies to 1-bit layers only; for other depths the argument has no effect.
    const bool screen = halftone && l != nullptr && l->Is1Bpp();
    kelm::CImageTile<kelm::CImage8, 128> coverage;
    coverage.Resize(d.engine->Width(), d.engine->Height());
    kelm::NRECT area(0, 0, d.engine->Width(), d.engine->Height());
    TLineJob job;
    job.area = &area;
    job.target8 = &coverage;
    // 255 is full coverage, not a colour: the foreground colour enters in the fill below.
    job.color8 = kelm::TBpp8{255};
    job.rangeMask = mask;
    // Limits the drawing to the selection's bounds. Without a selection mask the job keeps its
    // default clip.
    if (mask != nullptr) job.clip = mask->ColoredRectDetail();
    job.oversampling = true;
    // A halftone needs intermediate coverage to turn into dots, so smoothing is forced here even
    // when the check box is off.
    job.forceAntiAlias = screen;
    job.callback = kelm::DizovCallback();
    // The same seed as in UpdateChild, so the result follows the pattern that the preview showed.
    kelm::NRandSeed(seed_);
    DrawLines(job);
    const kelm::TBpp32 color = kelm::AM()->control->Color();
    kelm::CDizovUndo* undo = w->ac->Data()->Undo();
    kelm::NRECT r;
    // 16- and 64-bit, vector and text layers take no lines; the refresh still runs.
    if (l != nullptr && l->Is32Bpp()) {
      r = kelm::CDizovAct::Fill32_(color, coverage, d.engine, undo, caption);
    } else if (l != nullptr && l->Is8Bpp()) {
      r = kelm::CDizovAct::Fill8_(color, coverage, d.engine, undo, caption);
    } else if (screen) {
      // This case must precede the plain 1-bit one, which would match the same layers.
      r = kelm::CDizovAct::Fill1HT_(color, coverage, 70, d.engine->Dpi(), d.engine, undo, caption);
    } else if (l != nullptr && l->Is1Bpp()) {
      r = kelm::CDizovAct::Fill1_(color, coverage, d.engine, undo, caption);
    }
    if (l != nullptr) kelm::CDizovAct::LayerEdit(d.view, l, r);
  }
  kelm::AfterProgress();
}

// Gives the canvas centre, replaced by the selection's centre when the mask has a non-empty
// coloured area. Halves are integer divisions: a width of 1001 gives 500, and a selection at x 10
// with width 5 gives 12. The canvas must have a core, as neither pointer is tested.
void LineCentre(kelm::CorvanCanvas* c, double* x, double* y) {
  const kelm::CDizovEngine* e = c->Core();
  *x = double(e->Width() / 2);
  *y = double(e->Height() / 2);
  const kelm::CImageTile<kelm::CImage8, 128>* mask = e->CurrentSelect()->GetMask();
  if (mask == nullptr) return;
  const kelm::NRECT r = mask->ColoredRectDetail();
  if (r.width <= 0 || r.height <= 0) return;
  *x = double(r.x + r.width / 2);
  *y = double(r.y + r.height / 2);
}

// Runs the filter dialog with the update timer active only for that time. The setup is optional
// and runs first inside the entry's callback.
void RunLineEntry(TLineFilterDialog* form, const std::function<void()>& setup) {
  RunFilterEntry(form, TFilterEntry::ActiveLayer, [form, setup] {
    if (setup) setup();
    form->TimerUpdate->start();
    // Comes after setup, so the values that setup placed in the controls count as the starting
    // state and not as a change.
    form->InitState();
  });
  // Reached after the entry returns, whether or not the callback started the timer; stopping an
  // idle timer does nothing.
  form->TimerUpdate->stop();
}
