/*
 * Shows the brush window's size list in a small frameless window and tracks the size under the
 * pointer. The panel does the layout and drawing: DoResize fits the window and View to its image,
 * and UpdateView redraws that image and hands it to View. The timer started in FormCreate drives
 * the highlight.
 */
#include "app/windows/brush/form_brush_size.h"

#include <QTimer>

#include <vector>

#include "app/windows/brush/form_brush.h"
#include "platform/cursors.h"
#include "platform/surface_widget.h"

TFormBrushSize* FormBrushSize = nullptr;

namespace {

const std::vector<double>& SizePopupCandidates() {
  static const std::vector<double> none;
  return FormBrush != nullptr ? FormBrush->sizeList : none;
}

}  // namespace

TFormBrushSize::TFormBrushSize(QWidget* owner) : FormBase(owner) {
  // Not a Qt::Popup: that would grab the mouse and take the release the brush control window
  // waits for.
  SetBorderStyle(shim::bsNone, 0);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowTitle(QStringLiteral("FormBrushSize"));
  resize(211, 214);
  View = new velmio::SurfaceWidget(this);
  // Clicks pass through to the form, whose own handler hides it.
  View->setAttribute(Qt::WA_TransparentForMouseEvents);
  Timer = new QTimer(this);
  Timer->setInterval(50);
  QObject::connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
}

// View is a child widget and outlives the panel member during destruction, so it must let go of
// the panel's image first.
TFormBrushSize::~TFormBrushSize() { View->SetSurface(nullptr); }

void TFormBrushSize::FormCreate(shim::TObject*) {
  panel.SetPressed(true);
  PaintHandler = true;
  Timer->start();
}

void TFormBrushSize::DoResize() {
  panel.DoResize(SizePopupCandidates());
  kelm::CImageViewWin32& shown = panel.Shown();
  resize(shown.Width(), shown.Height());
  View->setGeometry(0, 0, shown.Width(), shown.Height());
}

void TFormBrushSize::UpdateView() {
  panel.UpdateView(SizePopupCandidates());
  View->SetSurface(&panel.Shown());
  View->update();
}

void TFormBrushSize::FormPaint(shim::TObject*) { UpdateView(); }

void TFormBrushSize::TimerTimer() {
  if (!isVisible()) return;
  const QPoint p = mapFromGlobal(kelm::CursorPos());
  if (panel.SetAct(p.x(), p.y())) UpdateView();
}

void TFormBrushSize::FormMouseDown(shim::TObject*, shim::TMouseButton, shim::TShiftState, int, int) { hide(); }

// Clears the highlight, so ActiveIndex has to be read before the window is hidden.
void TFormBrushSize::FormHide(shim::TObject*) { panel.SetActIndex(-1); }
