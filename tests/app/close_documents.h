// Closes every document window of the frame without its save question: the tests' tear-down and
// the full-size developer runs, which would otherwise keep their documents (gigabytes there).
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QMdiSubWindow>

#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/undo/undo.h"

namespace velmio_test {

inline void CloseDocumentsUnasked() {
  for (TMDIChild* w : MainForm->ChildList()) {
    w->changedOutsideUndo = false;
    if (w->ac != nullptr && w->ac->Data() != nullptr) w->ac->Data()->Undo()->changeCount = 0;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->close();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

}  // namespace velmio_test
