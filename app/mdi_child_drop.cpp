// Files dropped on a document window become layers of that document: packed documents through
// the layers window's import, pictures through AddImage. Drops on the frame elsewhere open files
// as documents (the frame's own filter).
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QUrl>

#include "app/form_layer.h"
#include "app/main_form.h"
#include "app/mdi_child.h"

void TMDIChild::WMDROPFILES(const std::vector<std::wstring>& paths) {
  if (MainForm == nullptr || FormLayer == nullptr) return;
  // The layers go to the window they were dropped on, which need not be the active one.
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (sub != nullptr && MainForm->ClientArea != nullptr && MainForm->ClientArea->activeSubWindow() != sub) {
    MainForm->ClientArea->setActiveSubWindow(sub);
  }
  if (MainForm->AC() != this) return;
  MainForm->EndFloatingLayerMove();
  if (!MainForm->EndFloating()) return;
  // Whole Unicode paths: nothing is cut to a fixed buffer or passed through a code page.
  for (const std::wstring& path : paths) FormLayer->AddLayerFile(path);
}

void TMDIChild::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData() != nullptr && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMDIChild::dropEvent(QDropEvent* event) {
  std::vector<std::wstring> paths;
  if (event->mimeData() != nullptr) {
    for (const QUrl& url : event->mimeData()->urls()) {
      if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdWString());
    }
  }
  event->acceptProposedAction();
  WMDROPFILES(paths);
}
