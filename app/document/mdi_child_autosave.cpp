/*
 * Answers questions about one window by following child_ to its controller, view, event and
 * worker, and hands out references to objects the window keeps. Methods that go through ac do not
 * check it, so HasDocument must hold for the attached window before they are called. A missing
 * event, view or worker counts as not busy.
 */
#include "app/document/mdi_child_autosave.h"

#include "app/document/mdi_child.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_canvas_thread.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/view/view.h"
#include "dizov/view/view_filter.h"
#include "dizov/view/view_floating.h"

// Checks in the order the pointers are followed, and covers what Engine, Undo and the creation
// stamp dereference. The event and the view are not covered, which is why MouseDown,
// FloatingTransform and FilterPreview test those themselves.
bool CMDIChildAutoSave::HasDocument(const TMDIChild* child) {
  return child != nullptr && child->ac != nullptr && child->ac->Data() != nullptr &&
         child->ac->Core() != nullptr && child->ac->Data()->Undo() != nullptr;
}

bool CMDIChildAutoSave::Initialised() const { return child_->initialized; }
bool CMDIChildAutoSave::Closing() const { return child_->closing; }

bool CMDIChildAutoSave::WorkerProcessing() const {
  return child_->thread != nullptr && child_->thread->Processing();
}

bool CMDIChildAutoSave::MouseDown() const {
  kelm::CDizovEvent* event = child_->ac->Event();
  return event != nullptr && event->Mouse() != nullptr && event->Mouse()->MouseDown();
}

bool CMDIChildAutoSave::FloatingTransform() const {
  const kelm::CDizovView* view = child_->ac->View();
  return view != nullptr && view->Floating() != nullptr && view->Floating()->TransformMode();
}

bool CMDIChildAutoSave::FilterPreview() const {
  const kelm::CDizovView* view = child_->ac->View();
  return view != nullptr && view->Filter() != nullptr && view->Filter()->Active();
}

kelm::CDizovEngine& CMDIChildAutoSave::Engine() { return *child_->ac->Core(); }
kelm::CDizovUndo& CMDIChildAutoSave::Undo() { return *child_->ac->Data()->Undo(); }
kelm::CDizovAutoSave& CMDIChildAutoSave::AutoSaveObject() { return child_->autoSave; }
int64_t CMDIChildAutoSave::CreationStamp() const { return child_->ac->Data()->created; }
void CMDIChildAutoSave::SetCreationStamp(int64_t stamp) { child_->ac->Data()->created = stamp; }
void CMDIChildAutoSave::SetChangedOutsideUndo() { child_->changedOutsideUndo = true; }
