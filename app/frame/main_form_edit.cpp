// The frame's edit operations on the active document: undo and redo, the whole-selection
// commands, zoom, colours, cut, copy and paste between the two clipboards, the background and
// the window list. Each ends with the after-action refresh.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <mutex>

#include "app/windows/form_bg_color.h"
#include "app/windows/form_color.h"
#include "app/windows/control/form_control.h"
#include "app/windows/layer/form_layer.h"
#include "app/windows/form_navi.h"
#include "app/windows/object/form_object.h"
#include "app/windows/form_undo.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/command/select_commands.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_canvas_thread.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "kelm/base/sys.h"
#include "kelm/win/util_clipboard.h"

namespace {

constexpr uint16_t kEditVkSpace = 0x20;

// A stroke, a hand drag or a held Space leave the history alone, as does any mode but editing.
bool HistoryRefused(const TMDIChild* w) {
  kelm::CDizovEvent* ev = w->ac->Event();
  if (ev == nullptr || !ev->ModeEdit()) return true;
  // With the worker the handler's stroke is the one being replayed: the undo queues behind it,
  // and the worker itself drops an undo while the pen is still down.
  const bool worker = w->thread != nullptr && w->thread->Enabled();
  if (!worker && ev->Brush() != nullptr && ev->Brush()->Drawing()) return true;
  if (ev->Mouse() != nullptr && !ev->Mouse()->HandModeNone()) return true;
  return kelm::IsKeydown(kEditVkSpace);
}

bool BrushDrawing(const TMDIChild* w) {
  return w != nullptr && w->ac != nullptr && w->ac->Event() != nullptr && w->ac->Event()->Brush() != nullptr &&
         w->ac->Event()->Brush()->Drawing();
}

}  // namespace

void TMainForm::UndoRedo(int kind) {
  TMDIChild* w = ACI();
  if (w == nullptr || w->ac == nullptr || HistoryRefused(w)) return;
  kelm::CorvanCanvas* c = w->ac;
  // The drags of an open transform are undone one by one inside it; a transform with none of
  // its own steps is ended first, and one the user keeps open takes no undo.
  const kelm::CDizovViewFloating* open = c->View() != nullptr ? c->View()->Floating() : nullptr;
  const bool withinTransform = open != nullptr && open->TransformMode() && open->undoStack.size() > 1;
  if (!withinTransform) {
    // Ending the floating selection would apply an open transform without asking.
    if (open == nullptr || !open->TransformMode()) FormUpdate(c->EndFloating(false));
    if (!EndTransform()) return;
  }
  const bool redo = kind == 1;
  int flags = 0;
  if (w->thread != nullptr && w->thread->Enabled()) {
    // Queued behind the strokes the worker has not replayed yet.
    flags = redo ? w->thread->OnRedo() : w->thread->OnUndo();
  } else {
    {
      std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
      if (!redo && c->CanUndo()) flags = c->OnUndo();
      else if (redo && c->CanRedo()) flags = c->OnRedo();
    }
    w->CheckRepaint();
  }
  FormUpdate(flags);
  const kelm::CDizovViewFloating* floating = c->View() != nullptr ? c->View()->Floating() : nullptr;
  if (floating == nullptr || !floating->TransformMode()) w->HideTransformPanel();
  if (FormUndo != nullptr) FormUndo->UpdateControl();
  AfterAction();
}

void TMainForm::DoSelect(int kind) {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr || w->ac->Event() == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  kelm::CDizovEvent* ev = w->ac->Event();
  switch (kind) {
    case 0: kelm::command::EventSelectAll(ev); break;
    case 1: kelm::command::EventSelectDeselect(ev); break;
    case 2: kelm::command::EventSelectInverse(ev); break;
    default: break;
  }
  AfterAction();
  w->FormResize(w);
  kelm::EndWaitCursor(cursor);
}

void TMainForm::DoZoom(int kind) {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr) return;
  // A negative step zooms in, as the wheel does.
  if (kind == 0) w->ZoomInOut(true, -120);
  else if (kind == 1) w->ZoomInOut(true, 120);
  else if (kind == 2) w->FitWindow();
  AfterAction();
}

void TMainForm::SetZoom(double zoom) {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr) return;
  w->Zoom(zoom);
  AfterAction();
}

void TMainForm::DoColor(int kind) {
  if (BrushDrawing(AC())) return;
  kelm::CDizovControl* control = kelm::AM()->control;
  switch (kind) {
    case 0:
      control->InitColor();
      if (FormColor != nullptr) FormColor->Palette.InitColor();
      break;
    case 1:
      control->SwapColor();
      if (FormColor != nullptr) FormColor->Palette.SwapColor();
      break;
    case 2: control->colorTrans = false; break;
    case 3: control->colorTrans = true; break;
    case 4: control->colorTrans = !control->colorTrans; break;
    default: break;
  }
  if ((kind == 0 || kind == 1) && FormGradEdit != nullptr && FormGradEdit->isVisible()) FormGradEdit->AfterEditAll();
  if (FormColor != nullptr) FormColor->UpdateView();
  FormUpdate(0x1000);
}

void TMainForm::DoCut() {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr) return;
  const kelm::CDizovLayer* layer = w->ac->Core() != nullptr ? w->ac->Core()->ActiveLayer() : nullptr;
  if (layer != nullptr && layer->Locked()) {
    kelm::NDialog::Show(this, SS(75), kelm::NDialog::TYPE_WARNING, kelm::NDialog::BUTTON_OK);
    return;
  }
  if (layer != nullptr && layer->IsVector()) {
    if (FormObject != nullptr) FormObject->SetClipboardCut();
  } else if (layer != nullptr) {
    // The cut pixels go to both clipboards, as a copy does; the clipboard change that emptying
    // causes must not clear the own clipboard again.
    kelm::SetClipboardEmpty();
    FormUpdate(kelm::AM()->EventCut(w->ac));
    LastClipTick = kelm::NTick();
  }
  AfterAction();
}

void TMainForm::DoCopy() {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr) return;
  const kelm::CDizovLayer* layer = w->ac->Core() != nullptr ? w->ac->Core()->ActiveLayer() : nullptr;
  if (layer != nullptr && layer->IsVector()) {
    if (FormObject != nullptr) FormObject->SetClipboardCopy();
  } else {
    kelm::SetClipboardEmpty();
    // A pixel copy ends an object cut: nothing is dimmed any more.
    if (FormObject != nullptr) {
      FormObject->ChangeCutState();
      FormObject->UpdateView();
    }
    kelm::AM()->EventCopy(w->ac);
    LastClipTick = kelm::NTick();
  }
  AfterAction();
}

void TMainForm::DoPaste() {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr) return;
  kelm::CorvanManager* m = kelm::AM();
  const kelm::CDizovLayer* layer = w->ac->Core() != nullptr ? w->ac->Core()->ActiveLayer() : nullptr;
  const bool objectPaste = !kelm::ClipboardIsImage() && layer != nullptr && layer->IsVector();
  if (objectPaste) {
    if (FormObject != nullptr) FormObject->PasteClipboard();
  } else {
    int flags = 0;
    if (m->HasClipboardBoth()) {
      int source = -1;
      if (m->clipboard.SystemDataPreferred()) {
        source = 0;
      } else if (FormClipSelect != nullptr && FormClipSelect->ShowModal() == shim::mrOk) {
        // The dialog's choice 1 is the system clipboard, 0 the own one.
        const int type = FormClipSelect->Type();
        source = type == 1 ? 0 : type == 0 ? 1 : -1;
      }
      if (source >= 0) flags = m->EventPaste(w->ac, source);
    } else {
      if (m->HasClipboardOwn()) flags = m->EventPaste(w->ac, 1);
      if (m->HasClipboardSystem()) flags = m->EventPaste(w->ac, 0);
    }
    FormUpdate(flags);
    AfterAction();
  }
  if (FormLayer != nullptr) FormLayer->UpdateStatus();
}

void TMainForm::DoTransBG() {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr || w->ac->Core() == nullptr) return;
  kelm::CDizovEngine* e = w->ac->Core();
  w->ac->Data()->Undo()->PushUndoBG(*e, "BG Color");
  e->checkerBG = !e->checkerBG;
  if (w->ac->View() != nullptr) w->ac->View()->AddDirty();
  if (FormNavi != nullptr) FormNavi->FormResize(FormNavi);
  FormUpdate(0x20);
  AfterAction();
}

void TMainForm::DoBGColor() {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr || w->ac->Core() == nullptr || FormBgColor == nullptr) return;
  kelm::CDizovEngine* e = w->ac->Core();
  const kelm::TBpp32 before = e->bgColor;
  FormBgColor->InitColor(before);
  if (FormBgColor->ShowModal() == shim::mrOk) {
    // The dialog showed its colours live: the step must hold the colour from before it.
    const kelm::TBpp32 after = e->bgColor;
    e->bgColor = before;
    w->ac->Data()->Undo()->PushUndoBG(*e, "BG Color");
    e->bgColor = after;
    if (w->ac->View() != nullptr) w->ac->View()->AddDirty();
    if (FormNavi != nullptr) FormNavi->FormResize(FormNavi);
  } else {
    FormBgColor->RevertColor();
  }
  AfterAction();
}

void TMainForm::ActivateChild(int index) {
  const QList<QMdiSubWindow*> list = ClientArea->subWindowList(QMdiArea::CreationOrder);
  if (index < 0 || index >= list.size()) return;
  QMdiSubWindow* sub = list[index];
  if (sub->isMinimized()) sub->showNormal();
  ClientArea->setActiveSubWindow(sub);
  sub->widget()->setFocus();
  AfterAction();
}
