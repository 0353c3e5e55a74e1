// Keys pressed while the frame or a tool window has the focus: forwarded to the active document's
// canvas as virtual-key codes, so that tool keys and held modifiers act wherever the focus is.
#include <mutex>

#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/input/corvan_canvas.h"
#include "platform/canvas_input_qt.h"

namespace keys_detail {

// The document window a forwarded key is for, or null when the key is dropped: no usable
// document, or its canvas cannot take a key now (the document window's own rules).
TMDIChild* KeyTarget(TMainForm* frame) {
  TMDIChild* w = frame->ACI();
  if (w == nullptr || w->ac == nullptr) return nullptr;
  if (FormLayer != nullptr && FormLayer->LayerPreviewShowing()) return nullptr;
  return w->KeyRefused() ? nullptr : w;
}

}  // namespace keys_detail

void TMainForm::OnWheneverKeydown(uint16_t key) {
  TMDIChild* w = keys_detail::KeyTarget(this);
  if (w == nullptr) return;
  if (w->Router() != nullptr) w->Router()->LetGoKeysReleasedElsewhere();
  int flags = 0;
  {
    std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
    flags = w->ac->OnKeyDown(key);
  }
  w->CheckRepaint();
  FormUpdate(flags);
  w->UpdateToolCursor();
  w->UpdateCaption();
  FormNavi->UpdateCursor();
}

void TMainForm::OnWheneverKeyup(uint16_t key) {
  TMDIChild* w = keys_detail::KeyTarget(this);
  if (w == nullptr) return;
  if (w->Router() != nullptr) w->Router()->LetGoKeysReleasedElsewhere(key);
  int flags = 0;
  {
    std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
    flags = w->ac->OnKeyUp(key);
  }
  w->CheckRepaint();
  FormUpdate(flags);
  w->UpdateToolCursor();
  w->UpdateCaption();
  FormNavi->UpdateCursor();
  FormNavi->UpdateControl();
  FormUndo->UpdateControl();
}

void TMainForm::FormKeyDown(TObject* /*Sender*/, uint16_t& Key, shim::TShiftState /*Shift*/) {
  if (Key != 0) OnWheneverKeydown(Key);
}

void TMainForm::FormKeyUp(TObject* /*Sender*/, uint16_t& Key, shim::TShiftState /*Shift*/) {
  if (Key != 0) OnWheneverKeyup(Key);
}
