// Files becoming layers through the layers window: dropped on it, chosen by "Add From File...",
// or handed on by the document window. A packed document's layers are inserted in one undo step;
// any other file goes to the document window's image import.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "app/windows/layer/form_layer.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/translation/window_text.h"
#include "dizov/engine/engine.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_open_info.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/event.h"
#include "dizov/undo/undo.h"
#include "kelm/base/filepath.h"
#include "kelm/base/sys.h"
#include "platform/dialogs.h"
#include "platform/dropped_files.h"

void TFormLayer::AddLayerFile(const std::wstring& path) {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  if (w == nullptr || w->ac == nullptr) return;
  if (kelm::GetFileExtLower(path) != L".vlp") {
    w->AddImage(path);
    return;
  }
  kelm::CDizovEngine* e = w->ac->Core();
  if (!e->CanAddVLP()) {
    kelm::NDialog::Show(this, LayerStr(8), kelm::NDialog::TYPE_INFORMATION, kelm::NDialog::BUTTON_OK);
    return;
  }
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  w->ac->Event()->Undo()->PushUndoCore(*e, nullptr, "Import Layers");
  kelm::CVLIOpenInfo info;
  info.insertLayers = true;
  kelm::CDizovFileVLP::Open(e, path, &MainForm->FontList, &info, nullptr);
  MainForm->OpenVlpLog(info);
  MainForm->RefreshAll();
  kelm::EndWaitCursor(cursor);
}

void TFormLayer::WMDROPFILES(const std::vector<std::wstring>& paths) {
  if (MainForm == nullptr || MainForm->AC() == nullptr || !MainForm->EndFloating()) return;
  // Whole Unicode paths: nothing is cut to a fixed buffer or passed through a code page.
  for (const std::wstring& path : paths) AddLayerFile(path);
}

void TFormLayer::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormLayer::dropEvent(QDropEvent* event) {
  const std::vector<std::wstring> paths = shim::DroppedLocalFiles(event->mimeData());
  event->acceptProposedAction();
  WMDROPFILES(paths);
}

void TFormLayer::LayerAddFileItemClick() {
  const QString filter = QString::fromStdWString(LayerStr(9)) +
                         QStringLiteral("|*.vlp;*.png;*.jpg;*.jpeg;*.bmp|velmio+ (*.vlp)|*.vlp|PNG (*.png)|*.png|"
                                        "JPG (*.jpg)|*.jpg;*.jpeg|BMP (*.bmp)|*.bmp");
  int index = 1;
  QString file;
  if (!shim::Dialogs::OpenFile(this, QString(), shim::QtFilterFromBars(filter), &index, QString(), &file)) return;
  AddLayerFile(file.toStdWString());
}
