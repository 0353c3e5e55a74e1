// The document window's keys: the canvas widget's key events go through FormKeyDown and
// FormKeyUp, which drop a key the canvas cannot take now (a stroke, a drag, the engine or the
// progress window busy) and otherwise hand it to the controller as a virtual-key code.
#include <QEvent>
#include <QKeyEvent>

#include <mutex>

#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_canvas_thread.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_mouse.h"
#include "kelm/base/sys.h"
#include "platform/canvas_input_qt.h"
#include "platform/form_base.h"
#include "platform/key_table.h"
#include "platform/view_widget.h"

namespace keys_detail {

constexpr uint16_t kVkReturn = 0x0D, kVkMenu = 0x12, kVkEscape = 0x1B;

// Installed on the canvas after the pointer router, so it sees the keys first (Qt asks the
// filters of an object newest first).
class CanvasKeyFilter : public QObject {
 public:
  CanvasKeyFilter(TMDIChild* window, QObject* parent) : QObject(parent), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // A held key repeats as press and release pairs here, but as presses alone for the canvas.
    if (type == QEvent::KeyRelease && key->isAutoRepeat()) return true;
    uint16_t vk = velmio::QtKeyToVK(*key);
    // Keys without a code (and dead keys) go on to Qt as before.
    if (vk == 0) return false;
    const shim::TShiftState shift = shim::ShiftStateOf(key->modifiers());
    // Ahead of the router, which would bring the key history in line first.
    if (velmio::CanvasInputQt* router = window_->Router(); router != nullptr && !key->isAutoRepeat()) {
      router->LetGoKeysReleasedElsewhere(type == QEvent::KeyRelease ? vk : 0);
    }
    if (type == QEvent::KeyPress) {
      window_->FormKeyDown(window_, vk, shift);
    } else {
      window_->FormKeyUp(window_, vk, shift);
    }
    return true;
  }

 private:
  TMDIChild* window_;
};

// A key the canvas took is not passed on: Qt would hand it up to the frame, whose key events
// forward keys to the canvas a second time. Shortcuts have had their turn before.
void Consumed(uint16_t& key) { key = 0; }

void Log(const char* line) {
  if (FormDebugLog != nullptr) FormDebugLog->PushString(line);
}

}  // namespace keys_detail

void TMDIChild::RouteKeys() {
  if (Canvas == nullptr) return;
  Canvas->installEventFilter(new keys_detail::CanvasKeyFilter(this, Canvas));
}

bool TMDIChild::KeyRefused() const {
  if (ac == nullptr || ac->Core() == nullptr || ac->Event() == nullptr) return true;
  if (thread != nullptr && thread->Enabled() && thread->Processing()) return true;
  if (ac->Core()->Working()) return true;
  kelm::CDizovEvent* e = ac->Event();
  if (e->Brush() != nullptr && e->Brush()->Drawing()) return true;
  if (e->Mouse() != nullptr && e->Mouse()->MouseDown()) return true;
  if (FormProgress != nullptr && FormProgress->isVisible()) return true;
  if (thread != nullptr && thread->Brushing()) return true;
  return FormLayer != nullptr && FormLayer->LayerPreviewShowing();
}

void TMDIChild::FormKeyDown(shim::TObject*, uint16_t& key, shim::TShiftState) {
  if (ac == nullptr || ac->Event() == nullptr) return;
  if (thread != nullptr && thread->Enabled() && thread->Processing()) {
    keys_detail::Log("KeyDown Ignored");
    return;
  }
  if (MainForm != nullptr) {
    if (kelm::IsKeydown(keys_detail::kVkReturn)) MainForm->EndFloatingLayerMove();
    if (kelm::IsKeydown(keys_detail::kVkEscape)) MainForm->CancelFloatingLayerMove();
  }
  if (KeyRefused()) return;
  kelm::CDizovEvent* e = ac->Event();
  int flags = 0;
  {
    std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
    // The message hook lets an Alt release through only 401 ms after this.
    if (key == keys_detail::kVkMenu && e->keyMode == 0) lastKeyTick = kelm::NTick();
    flags = ac->OnKeyDown(key);
  }
  CheckRepaint();
  if (MainForm != nullptr) MainForm->FormUpdate(flags);
  UpdateCaption();
  UpdateToolCursor();
  if (FormNavi != nullptr) FormNavi->UpdateCursor();
  if (FormLayer != nullptr && FormLayer->MouseOver) FormLayer->UpdateView();
  if (FormObject != nullptr && FormObject->MouseOver) FormObject->UpdateView();
  keys_detail::Consumed(key);
}

void TMDIChild::FormKeyUp(shim::TObject*, uint16_t& key, shim::TShiftState) {
  if (ac == nullptr || ac->Event() == nullptr) return;
  if (thread != nullptr && thread->Enabled() && thread->Processing()) {
    keys_detail::Log("KeyUp Ignored");
    return;
  }
  if (KeyRefused()) return;
  kelm::CDizovEvent* e = ac->Event();
  int flags = 0;
  uint32_t mode = 0;
  {
    std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
    lastKeyTick = kelm::NTick();
    mode = e->keyMode;
    flags = ac->OnKeyUp(key);
  }
  CheckRepaint();
  if (MainForm != nullptr) MainForm->FormUpdate(flags);
  UpdateCaption();
  if (FormNavi != nullptr) FormNavi->UpdateControl();
  if (FormUndo != nullptr) FormUndo->UpdateControl();
  if (FormLayer != nullptr) FormLayer->UpdateStatus();
  if (FormLayer != nullptr && FormLayer->MouseOver) FormLayer->UpdateView();
  if (FormObject != nullptr && FormObject->MouseOver) FormObject->UpdateView();
  // The view mode a held key started (hand move) has ended: the view's place goes to the
  // navigator's history.
  if (mode == 1 && FormNavi != nullptr) FormNavi->AddHandLog();
  UpdateToolCursor();
  if (FormNavi != nullptr) FormNavi->UpdateCursor();
  keys_detail::Consumed(key);
}
