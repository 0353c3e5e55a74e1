/*
 * Previews and applies a pair of offsets, with the preview held back until the sliders rest.
 * Moving a slider only stamps the time; TimerUpdateTimer weighs that stamp and the last previewed
 * offsets before it calls UpdateChild. UpdateChild filters into the view's work copies at the
 * mipmap level of the zoom, while Filter runs the unscaled offsets on the layers through
 * ApplyPerLayer. FormCreate has to run before the first FormShow, which puts the stored X on the
 * slider.
 */
#include "app/dialogs/filter_chromatic_win.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "dizov/undo/wait_cursor.h"
#include "kelm/filter/filter_channel.h"

TFormFilterChromaticAbe* FormFilterChromaticAbe = nullptr;

namespace {

namespace ff = kelm::filter_frame;

constexpr int kChromaticFirstX = 5;

// The kernel reads shifted pixels of the image it is writing, so it takes them from a copy;
// otherwise it would pick up pixels already filtered. UpdateChild needs no such copy, because it
// reads the layer and writes the work copy.
auto ChromaticKernel(int x, int y) {
  return ff::On<ff::T32>([=](const kelm::CFilterInfo* info, auto& image) {
    ff::WithSourceCopy(image, [&](const auto& source) { kelm::FilterChromaticAberration(info, image, source, x, y); });
  });
}

}  // namespace

TFormFilterChromaticAbe::TFormFilterChromaticAbe(QWidget* owner) : TFilterDialog(owner, true) {
  setWindowTitle(QString::fromUtf8("色収差 (RGBずらし)"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  LabelX = MakeLabel(this, "LabelX", "X");
  TrackBarValueX = MakeTrackBar(this, "TrackBarValueX", -kLimit, kLimit, kChromaticFirstX, 20);
  LabelPixelX = MakeLabel(this, "LabelPixelX", "100");
  LabelY = MakeLabel(this, "LabelY", "Y");
  TrackBarValueY = MakeTrackBar(this, "TrackBarValueY", -kLimit, kLimit, 0, 20);
  LabelPixelY = MakeLabel(this, "LabelPixelY", "100");
  const int valueWidth = LabelPixelX->fontMetrics().horizontalAdvance(QStringLiteral("-100"));
  QLabel* names[2] = {LabelX, LabelY};
  QSlider* bars[2] = {TrackBarValueX, TrackBarValueY};
  QLabel* values[2] = {LabelPixelX, LabelPixelY};
  for (int r = 0; r < 2; ++r) {
    grid->addWidget(names[r], r, 0);
    grid->addWidget(bars[r], r, 1);
    values[r]->setMinimumWidth(valueWidth);
    grid->addWidget(values[r], r, 2);
    QObject::connect(bars[r], &QSlider::valueChanged, this, [this] { lastChange_ = kelm::NTick(); });
  }
  layout->addLayout(grid);
  AddButtons(layout);
  FitClient(this, 349, 102);
}

void TFormFilterChromaticAbe::FormCreate(shim::TObject*) {
  lastChange_ = 0;
  lastX_ = kChromaticFirstX;
  lastY_ = 0;
}

void TFormFilterChromaticAbe::FormShow(shim::TObject*) {
  TrackBarValueX->setValue(lastX_);
  UpdateCaption();
  UpdateChild();
}

void TFormFilterChromaticAbe::UpdateCaption() {
  LabelPixelX->setText(QString::number(TrackBarValueX->value()));
  LabelPixelY->setText(QString::number(TrackBarValueY->value()));
}

void TFormFilterChromaticAbe::TimerUpdateTimer() {
  if (!Opened()) return;
  UpdateCaption();
  // The captions above follow the slider at every tick; only the costly preview waits for the
  // rest.
  if (!QuietFor(lastChange_, kQuietMs)) return;
  // A slider moved away and back to its previewed place costs no new preview.
  if (TrackBarValueX->value() == lastX_ && TrackBarValueY->value() == lastY_) return;
  kelm::CWaitCursor wait;
  lastX_ = TrackBarValueX->value();
  lastY_ = TrackBarValueY->value();
  UpdateChild();
}

bool TFormFilterChromaticAbe::PreviewLevel(double zoom, int* level, double* scale) {
  kelm::CDizovViewFilter::Ladder(zoom, level, scale);
  return *level >= 0;
}

// At scale 0.5 an offset of 5 becomes 2 and -5 becomes -2, so both directions shift equally; an
// offset of 1 becomes 0.
int TFormFilterChromaticAbe::ScaledOffset(int offset, double scale) { return int(std::trunc(offset * scale)); }

void TFormFilterChromaticAbe::UpdateChild() {
  TMDIChild* w = ActiveWindow();
  ff::Doc d;
  if (w == nullptr || !ff::Resolve(w->ac, d)) return;
  ++PreviewCount;
  {
    ff::InputHold hold;
    kelm::CDizovViewFilter* f = d.view->Filter();
    // Rebuilding first removes the previous preview, so offsets never add up from one preview to
    // the next.
    f->WorkUpdate(d.engine->SelectedIndexBitmap(), kFilterWorkMargin);
    int level = 0;
    double scale = 1.0;
    const bool shown = PreviewLevel(d.view->Info()->Zoom(), &level, &scale);
    // Without a level for the zoom the loop is skipped, yet the rebuilt copies are still redrawn.
    for (int i = 0; shown && i < f->WorkNum(); ++i) {
      kelm::CDizovLayer* l = d.engine->LayerAt(f->LayerIndex(i));
      kelm::CDizovViewFilter::Data* work = f->Entry(i);
      if (l == nullptr || !l->Is32Bpp() || work->work32 == nullptr) continue;
      // Level 0 is the layer's full-size image; the smaller levels come from its mipmap and may be
      // null.
      const ff::T32* source = level == 0 ? &l->img32 : l->mip32.Level(level);
      if (source == nullptr) continue;
      kelm::CFilterInfo info;
      kelm::SetFilterInfoPreview(d.view, l, &info);
      kelm::FilterChromaticAberration(&info, *work->work32, *source, ScaledOffset(TrackBarValueX->value(), scale),
                                      ScaledOffset(TrackBarValueY->value(), scale));
    }
    d.view->UpdateViewDirty();
  }
  w->CheckRepaint();
}

void TFormFilterChromaticAbe::Filter() {
  const int x = TrackBarValueX->value(), y = TrackBarValueY->value();
  // Two zero offsets would change nothing, so no undo step is recorded for them.
  if (ActiveWindow() == nullptr || (x == 0 && y == 0)) return;
  ApplyPerLayer("Filter (Chromatic)", "ChromaticAberration: ", ChromaticKernel(x, y));
}

void FilterChromaticAbeExecute() { RunFilterEntry(FormFilterChromaticAbe, TFilterEntry::SelectedLayers); }
