/*
 * Offers undo, redo and a small menu in a borderless bar, and hands the commands to the main form
 * without touching the document itself. UpdateControl switches the two buttons by what the
 * document allows and has to be called again whenever that changes. As there is no title bar, a
 * press on the free area starts a move by the window system, with the mouse handlers as a
 * fallback.
 */
#include "app/windows/form_undo.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <vector>

#include "app/windows/form_resource.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/translation/translate_untabled.h"
#include "app/document/mdi_child.h"
#include "dizov/model/message_text.h"
#include "kelm/base/dizov_globals.h"

namespace {

constexpr const char* kUndoSection = "UndoWindow";

}  // namespace

TFormUndo* FormUndo = nullptr;

TFormUndo::TFormUndo(QWidget* owner) : TToolForm(owner) {
  SetBorderStyle(shim::bsNone, 0);
  setWindowTitle(QStringLiteral("FormUndo"));
  QPalette sky = palette();
  sky.setColor(QPalette::Window, QColor(166, 202, 240));
  setPalette(sky);
  setAutoFillBackground(true);
  Image = new QLabel(this);
  Image->setGeometry(0, 0, 24, 24);
  Image->hide();
  ToolBar = new QToolBar(this);
  ToolBar->setMovable(false);
  ToolButtonUndo = new QToolButton(ToolBar);
  ToolButtonRedo = new QToolButton(ToolBar);
  ToolButtonMenu = new QToolButton(ToolBar);
  for (QToolButton* b : {ToolButtonUndo, ToolButtonRedo, ToolButtonMenu}) ToolBar->addWidget(b);
  // Both start disabled, since no document has been asked yet; UpdateControl enables them.
  ToolButtonUndo->setEnabled(false);
  ToolButtonRedo->setEnabled(false);
  PopupMenu = new QMenu(this);
  ItemClearLayer = PopupMenu->addAction(QStringLiteral("レイヤーをクリア"));
  // Undo and redo act on the press, as a held key would.
  QObject::connect(ToolButtonUndo, &QToolButton::pressed, this,
                   [] { if (MainForm != nullptr) MainForm->ActionEditUndoExecute(MainForm); });
  QObject::connect(ToolButtonRedo, &QToolButton::pressed, this,
                   [] { if (MainForm != nullptr) MainForm->ActionEditRedoExecute(MainForm); });
  QObject::connect(ToolButtonMenu, &QToolButton::clicked, this, [this] { ToolButtonMenuClick(); });
  QObject::connect(ItemClearLayer, &QAction::triggered, this, [this] { ItemClearLayerClick(); });
}

void TFormUndo::FormCreate(shim::TObject*) {
  const int size = ButtonPictureSize(kelm::CDizov::UIMag());
  const std::vector<QImage> pictures = ButtonPictures("Undo", size);
  QToolButton* buttons[3] = {ToolButtonUndo, ToolButtonRedo, ToolButtonMenu};
  // The loop stops at the shorter of the two lists, so missing pictures leave buttons without an
  // icon and nothing is read past the end.
  for (size_t i = 0; i < 3 && i < pictures.size(); ++i) buttons[i]->setIcon(QIcon(QPixmap::fromImage(pictures[i])));
  ToolBar->setIconSize(QSize(size, size));
  // Measured after the icon size is set, because the tool bar's size hint depends on it.
  const int height = ToolBar->sizeHint().height();
  // The bar starts 24 pixels in, which leaves a strip on the left by which the window can be
  // dragged.
  ToolBar->setGeometry(24, 0, ToolBar->sizeHint().width(), height);
  setFixedSize(kelm::CDizov::MagInt(96), height);
  LoadPlace(kUndoSection, false);
}

void TFormUndo::UpdateControl(TMDIChild* window) {
  const bool editable = window != nullptr && !window->EditDisabled();
  // Without a document editable is false, and the short circuit keeps window from being used while
  // null.
  ToolButtonUndo->setEnabled(editable && window->CanUndo());
  ToolButtonRedo->setEnabled(editable && window->CanRedo());
}

void TFormUndo::UpdateControl() { UpdateControl(MainForm != nullptr ? MainForm->ACI() : nullptr); }

void TFormUndo::Translate() { translation::TranslateUntabled("FormUndo"); }

void TFormUndo::ToolButtonMenuClick() {
  TMDIChild* window = MainForm != nullptr ? MainForm->AC() : nullptr;
  ItemClearLayer->setEnabled(window != nullptr && !window->EditDisabled());
  // The caption in the interface language, as it was put when the bar was first shown.
  translation::TranslateUntabled("FormUndo");
  PopupMenu->popup(QCursor::pos());
}

void TFormUndo::ItemClearLayerClick() {
  if (MainForm == nullptr) return;
  // A floating layer move is ended before the clear command starts, so the two do not overlap.
  MainForm->EndFloatingLayerMove();
  MainForm->ActionEditClearExecute(MainForm);
}

void TFormUndo::FormMouseDown(shim::TObject*, shim::TMouseButton Button, shim::TShiftState, int X, int Y) {
  if (Button != shim::mbLeft) return;
  QWindow* handle = windowHandle();
  // startSystemMove reports false where the platform cannot move the window; a window without a
  // native handle takes the same fallback.
  SelfDrag = handle == nullptr || !handle->startSystemMove();
  if (!SelfDrag) return;
  // Without a window manager that moves it, the bar follows the drag itself.
  dragging_ = true;
  // The distance from the frame's corner to the pointer, held for the whole drag. A press at (310,
  // 205) on a frame at (300, 200) gives (10, 5), so moving to (400, 300) puts the frame at (390,
  // 295).
  dragOffset_ = mapToGlobal(QPoint(X, Y)) - frameGeometry().topLeft();
}

void TFormUndo::FormMouseMove(shim::TObject*, shim::TShiftState, int X, int Y) {
  if (dragging_) move(mapToGlobal(QPoint(X, Y)) - dragOffset_);
}

void TFormUndo::FormMouseUp(shim::TObject*, shim::TMouseButton, shim::TShiftState, int, int) { dragging_ = false; }

void TFormUndo::InitWindowPos() {
  if (FormControl != nullptr) {
    // Centres the bar under the options window: a left edge of 100, a width of 400 and a bar 96
    // wide give 100 + 200 - 48 = 252.
    const int left = FormControl->Left() + FormControl->Width() / 2 - Width() / 2;
    SetBounds(left, FormControl->Top() + FormControl->Height() + 20, Width(), Height());
  }
  ShowPlaced();
}

void TFormUndo::SaveConfig() { SavePlace(kUndoSection, false); }
