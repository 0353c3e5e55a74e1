#include "app/dialogs/line_filter_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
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

namespace ff = kelm::filter_frame;

TLinePickBox::TLinePickBox(QWidget* parent, const char* name, int width, int height) : SurfaceWidget(parent) {
  setObjectName(QString::fromLatin1(name));
  setFixedSize(width, height);
  setCursor(Qt::PointingHandCursor);
  View.Resize(width, height);
  SetSurface(&View);
}

void TLinePickBox::mouseMoveEvent(QMouseEvent* event) {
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
  seed_ = uint32_t(kelm::NTick());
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
  QObject::connect(s, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
  return s;
}

void TLineFilterDialog::TrackBarChange() {
  if (updating_) return;
  UpdateChild(true);
  lastChange_ = kelm::NTick();
}

void TLineFilterDialog::StampChange() {
  if (updating_) return;
  lastChange_ = kelm::NTick();
}

void TLineFilterDialog::InitState() {
  lastValues_ = Values();
  released_ = false;
  lastChange_ = kelm::NTick();
}

void TLineFilterDialog::TimerUpdateTimer() {
  if (!Opened()) return;
  BeforeTick();
  if (!released_ && Values() == lastValues_) return;
  if (!QuietFor(lastChange_, kQuietMs)) return;
  InitState();
  UpdateChild(false);
}

void TLineFilterDialog::ButtonRndClick() {
  seed_ = uint32_t(kelm::NTick());
  UpdateChild(false);
}

QString TLineFilterDialog::WidthText(int position, int dpi) {
  const double w = position * 0.25 * 2.0;
  return QStringLiteral("%1 px / %2 mm").arg(w, 0, 'f', 2).arg(kelm::Pixel2Cm(w, dpi) * 10.0, 0, 'f', 2);
}

int TLineFilterDialog::LabelDpi() {
  const kelm::CorvanCanvas* c = ActiveCanvas();
  return c != nullptr && c->Core() != nullptr ? c->Core()->Dpi() : 600;
}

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
      kelm::NRECT area(0, 0, d.engine->Width(), d.engine->Height());
      job.area = &area;
      job.offsetX = l->OfsX();
      job.offsetY = l->OfsY();
      job.clip = d.view->ShownCanvasRect();
      job.thinLine = quick && LastFullMs >= kThinLineMs;
      job.rangeMask = d.engine->CurrentSelect()->GetMask();
      const kelm::CDizovControl* control = kelm::AM()->control;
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
        kelm::NRandSeed(seed_);
        const uint64_t tick = kelm::NTick();
        DrawLines(job);
        if (!quick) LastFullMs = uint32_t(kelm::NTick() - tick);
      }
    }
    d.view->UpdateViewDirty();
  }
  w->CheckRepaint();
}

void TLineFilterDialog::ApplyLines(const char* caption, bool halftone) {
  TMDIChild* w = ActiveWindow();
  ff::Doc d;
  if (w == nullptr || !ff::Resolve(w->ac, d)) return;
  kelm::BeforeProgress(false);
  {
    ff::InputHold hold;
    kelm::CDizovLayer* l = d.engine->ActiveLayer();
    kelm::CImageTile<kelm::CImage8, 128>* mask = d.engine->CurrentSelect()->GetMask();
    const bool screen = halftone && l != nullptr && l->Is1Bpp();
    kelm::CImageTile<kelm::CImage8, 128> coverage;
    coverage.Resize(d.engine->Width(), d.engine->Height());
    kelm::NRECT area(0, 0, d.engine->Width(), d.engine->Height());
    TLineJob job;
    job.area = &area;
    job.target8 = &coverage;
    job.color8 = kelm::TBpp8{255};
    job.rangeMask = mask;
    if (mask != nullptr) job.clip = mask->ColoredRectDetail();
    job.oversampling = true;
    job.forceAntiAlias = screen;
    job.callback = kelm::DizovCallback();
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
      r = kelm::CDizovAct::Fill1HT_(color, coverage, 70, d.engine->Dpi(), d.engine, undo, caption);
    } else if (l != nullptr && l->Is1Bpp()) {
      r = kelm::CDizovAct::Fill1_(color, coverage, d.engine, undo, caption);
    }
    if (l != nullptr) kelm::CDizovAct::LayerEdit(d.view, l, r);
  }
  kelm::AfterProgress();
}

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

void RunLineEntry(TLineFilterDialog* form, const std::function<void()>& setup) {
  RunFilterEntry(form, TFilterEntry::ActiveLayer, [form, setup] {
    if (setup) setup();
    form->TimerUpdate->start();
    form->InitState();
  });
  form->TimerUpdate->stop();
}
