// Files dropped on a document window become layers of that document: packed documents through
// the layers window's import, pictures through AddImage. Drops on the frame elsewhere open files
// as documents (the frame's own filter).
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>

#include "app/windows/layer/form_layer.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "platform/dropped_files.h"

void TMDIChild::WMDROPFILES(const std::vector<std::wstring>& paths) {
  if (MainForm == nullptr || FormLayer == nullptr) return;
  // The layers go to the window they were dropped on, which need not be the active one.
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (sub != nullptr && MainForm->ClientArea != nullptr && MainForm->ClientArea->activeSubWindow() != sub) {
    MainForm->ClientArea->setActiveSubWindow(sub);
  }
  if (MainForm->AC() != this) return;
  MainForm->EndFloatingLayerMove();
  FormLayer->WMDROPFILES(paths);
}

void TMDIChild::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData() != nullptr && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMDIChild::dropEvent(QDropEvent* event) {
  const std::vector<std::wstring> paths = shim::DroppedLocalFiles(event->mimeData());
  event->acceptProposedAction();
  WMDROPFILES(paths);
}
