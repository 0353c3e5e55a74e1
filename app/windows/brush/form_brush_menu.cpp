// The brush window's "Brush" and "View" menus, the group popup, the preview box, the drag's
// auto-scroll and files dropped on the window.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>

#include <functional>

#include "app/windows/brush/form_brush.h"
#include "app/windows/brush/form_brush_size_list.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/translation/window_text.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_tool.h"
#include "kelm/base/filepath.h"
#include "kelm/base/sys.h"
#include "kelm/ui/scroll_helpers.h"
#include "platform/cursors.h"
#include "platform/scroll_bar_qt.h"
#include "platform/surface_widget.h"
#include "platform/dropped_files.h"

namespace {

// The wrapper lambda drops the checked flag that triggered passes, so callers can hand over a
// plain callback. The action is also the connection's context object, so the connection ends when
// the menu deletes the action.
QAction* BrushMenuAction(QMenu* menu, const QString& text, std::function<void()> click) {
  QAction* a = menu->addAction(text);
  QObject::connect(a, &QAction::triggered, a, [click = std::move(click)] { click(); });
  return a;
}

// With no main form or no active child window this returns false, so the brush commands stay
// available when no document is open.
bool BrushMenuEditDisabled() {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  return w != nullptr && w->EditDisabled();
}

}  // namespace

// Expects to run once, before anything that refers to an item: BrushItemClick, ViewItemClick and
// GroupPopup use these pointers without testing them. Qt parents the bar and the menus to this
// window, so nothing here is deleted by hand.
void TFormBrush::BuildMenus() {
  MainMenu = new QMenuBar(this);
  BrushItem = MainMenu->addMenu(QStringLiteral("&Brush"));
  // The enabled states are worked out afresh each time the menu opens, so code that changes the
  // list or the selection need not update the items.
  connect(BrushItem, &QMenu::aboutToShow, this, [this] { BrushItemClick(); });
  BrushAddItem = BrushMenuAction(BrushItem, QStringLiteral("&Add..."), [this] { BrushAddItemClick(); });
  BrushAddBitmapItem =
      BrushMenuAction(BrushItem, QStringLiteral("Add (&Bitmap Brush)..."), [this] { AddBrushBitmap(); });
  BrushAddScriptItem = BrushMenuAction(BrushItem, QStringLiteral("Add (&Script)..."), [this] { AddBrushScript(); });
  BrushAddGroupItem =
      BrushMenuAction(BrushItem, QStringLiteral("Add &Group..."), [this] { BrushAddGroupItemClick(); });
  BrushCopyItem = BrushMenuAction(BrushItem, QStringLiteral("D&uplicate"), [this] { BrushCopyItemClick(); });
  BrushDeleteItem = BrushMenuAction(BrushItem, QStringLiteral("&Delete..."), [this] { BrushDeleteItemClick(); });
  BrushItem->addSeparator();
  BrushExportItem = BrushMenuAction(BrushItem, QStringLiteral("&Export..."), [this] { BrushExportItemClick(); });
  BrushImportItem = BrushMenuAction(BrushItem, QStringLiteral("&Import..."), [this] { BrushImportItemClick(); });
  BrushItem->addSeparator();
  BrushPrevItem = BrushMenuAction(BrushItem, QStringLiteral("&Prev Brush"), [this] { OnPrevBrush(); });
  BrushNextItem = BrushMenuAction(BrushItem, QStringLiteral("&Next Brush"), [this] { OnNextBrush(); });
  BrushLargeItem = BrushMenuAction(BrushItem, QStringLiteral("&Large Size"), [this] { OnLargeSize(); });
  BrushSmallItem = BrushMenuAction(BrushItem, QStringLiteral("S&mall Size"), [this] { OnSmallSize(); });
  BrushSizeListItem =
      BrushMenuAction(BrushItem, QStringLiteral("Diameter &List..."), [this] { BrushSizeListItemClick(); });
  BrushItem->addSeparator();
  BrushPropertyItem = BrushMenuAction(BrushItem, QStringLiteral("P&roperty..."), [this] { PropPopupBrush(); });

  ViewItem = MainMenu->addMenu(QStringLiteral("&View"));
  connect(ViewItem, &QMenu::aboutToShow, this, [this] { ViewItemClick(); });
  ViewBrushPreviewItem =
      BrushMenuAction(ViewItem, QStringLiteral("Show &Preview"), [this] { ViewBrushPreviewItemClick(); });
  ViewItem->addSeparator();
  ViewBrushStringItem =
      BrushMenuAction(ViewItem, QStringLiteral("&Simplified View"), [this] { ViewBrushStringItemClick(); });
  ViewBrushThumbItem =
      BrushMenuAction(ViewItem, QStringLiteral("&Thumbnail View"), [this] { ViewBrushThumbItemClick(); });
  // Without this the marks set by ViewItemClick would not show. Qt also toggles a checkable item
  // when it is clicked, so clicking the mode already in use clears its mark until ViewItemClick
  // sets it again from the real mode at the next opening.
  for (QAction* a : {ViewBrushPreviewItem, ViewBrushStringItem, ViewBrushThumbItem}) a->setCheckable(true);

  PopupMenuBrush = new QMenu(this);
  RenameGroupItem =
      BrushMenuAction(PopupMenuBrush, QStringLiteral("&Rename Group..."), [this] { RenameGroupItemClick(); });
  DeleteGroupItem =
      BrushMenuAction(PopupMenuBrush, QStringLiteral("&Delete Group"), [this] { DeleteGroupItemClick(); });
  PopupMenuBrush->addSeparator();
  UpperGroupItem =
      BrushMenuAction(PopupMenuBrush, QStringLiteral("Move Group &Upper"), [this] { UpperGroupItemClick(); });
  LowerGroupItem =
      BrushMenuAction(PopupMenuBrush, QStringLiteral("Move Group &Lower"), [this] { LowerGroupItemClick(); });
}

// The dialog is filled from sizeList before it is shown and read back only after OK, so cancelling
// leaves the list as it was.
void TFormBrush::BrushSizeListItemClick() {
  if (FormBrushSizeList == nullptr) return;
  FormBrushSizeList->SetList(sizeList);
  if (FormBrushSizeList->ShowModal() == shim::mrOk) FormBrushSizeList->GetList(sizeList);
}

// Uses the size hint rather than the laid-out height, so the value can be used before the bar has
// been shown. It is 0 until BuildMenus has made the bar.
int TFormBrush::MenuHeight() const { return MainMenu != nullptr ? MainMenu->sizeHint().height() : 0; }

// Starts from everything disabled and switches items on one by one, so an early return leaves the
// whole menu greyed out. A new item must be enabled here or it can never be clicked.
void TFormBrush::BrushItemClick() {
  for (QAction* a : BrushItem->actions()) a->setEnabled(false);
  if (BrushMenuEditDisabled() || listView == nullptr) return;
  for (QAction* a : {BrushAddItem, BrushAddGroupItem, BrushExportItem, BrushImportItem, BrushLargeItem,
                     BrushSmallItem, BrushSizeListItem}) {
    a->setEnabled(true);
  }
  // The eraser takes neither bitmap nor script brushes from this menu; the plain Add item stays
  // enabled for it.
  const bool eraser = kelm::AM()->tool->IsBrushEraser();
  BrushAddBitmapItem->setEnabled(!eraser);
  BrushAddScriptItem->setEnabled(!eraser);
  const int active = listView->ActiveIndex();
  BrushCopyItem->setEnabled(active != -1);
  BrushPropertyItem->setEnabled(active != -1);
  // Deleting needs a real entry, so the index is tested against the list's size too: with 4
  // brushes, 0 to 3 enable the item.
  BrushDeleteItem->setEnabled(active >= 0 && active < int(listView->List()->size()));
  BrushPrevItem->setEnabled(listView->PrevIndex() != -1);
  BrushNextItem->setEnabled(listView->NextIndex() != -1);
}

void TFormBrush::ViewItemClick() {
  ViewBrushPreviewItem->setChecked(brushPreview);
  const int mode = listView != nullptr ? listView->ViewMode() : 0;
  ViewBrushStringItem->setChecked(mode == 0);
  ViewBrushThumbItem->setChecked(mode == 1);
}

void TFormBrush::BrushCopyItemClick() {
  if (listView == nullptr) return;
  std::vector<kelm::CBrushInfo>& list = *listView->List();
  const int active = listView->ActiveIndex();
  if (active < 0 || active >= int(list.size())) return;
  // The copy goes before its original, so that the copy is the active entry.
  kelm::CBrushInfo copy;
  // The copy is made in a local first, because the insertion shifts the entries and may move the
  // vector's storage. The active index is not changed: with entry 2 active, the copy becomes 2 and
  // the original 3.
  copy.Copy(&list[size_t(active)]);
  list.insert(list.begin() + active, copy);
  SetCurrentBrush(true);
  FormResize(this);
}

void TFormBrush::BrushDeleteItemClick() {
  if (listView == nullptr) return;
  std::vector<kelm::CBrushInfo>& list = *listView->List();
  const int active = listView->ActiveIndex();
  if (active < 0 || active >= int(list.size())) return;
  const std::wstring text = BrushStr(10) + L"\n\n" + list[size_t(active)].name;
  if (kelm::NDialog::Show(this, text, kelm::NDialog::TYPE_INFORMATION, kelm::NDialog::BUTTON_OK_CANCEL) !=
      kelm::NDialog::RESULT_OK) {
    return;
  }
  // Must run before the erase, while the index still names the brush being deleted.
  RemoveMaterialAndScript(active);
  list.erase(list.begin() + active);
  // The entry that moves into the gap becomes active, or the new last one when the end was
  // deleted: of 4 brushes, deleting 1 leaves 1 active and deleting 3 leaves 2. Deleting the only
  // brush gives -1, meaning none.
  listView->SetActiveIndex(active < int(list.size()) ? active : int(list.size()) - 1);
  SetCurrentBrush(true);
  FormResize(this);
  SaveBrushFile();
}

// The flag flips first, since the panel's visibility and the list's preview setting are taken from
// it. In the pattern mode the panel stays hidden whatever the flag says.
void TFormBrush::ViewBrushPreviewItemClick() {
  brushPreview = !brushPreview;
  PanelBrush->setVisible(windowMode == 0 && brushPreview);
  if (listView != nullptr) {
    listView->SetTop(ListTop());
    listView->SetPreviewEnabled(brushPreview);
  }
  FormResize(this);
}

void TFormBrush::ViewBrushStringItemClick() {
  if (listView != nullptr) listView->SetViewMode(0);
  FormResize(this);
}

void TFormBrush::ViewBrushThumbItemClick() {
  if (listView != nullptr) listView->SetViewMode(1);
  FormResize(this);
}

// Coordinates are the window's own; mapToGlobal turns them into screen positions for the menu. A
// hit on anything but a group header still opens the menu, with all four items disabled.
void TFormBrush::GroupPopup(int x, int y) {
  bool onGroup = false;
  const int g = listView->GetIndex(x, y, onGroup);
  // The eraser has its own set of groups, so the count has to come from the set being shown.
  const int n = int((eraserShown_ ? eraserGroups : brushGroups).size());
  const bool header = onGroup && g >= 0;
  RenameGroupItem->setEnabled(header);
  // Only an empty group can be deleted. The header test comes first, so GetGroup is not asked with
  // a negative index.
  DeleteGroupItem->setEnabled(header && listView->GetGroup(g).empty());
  // With 3 groups, group 0 can only go down, group 2 only up and group 1 both ways.
  UpperGroupItem->setEnabled(header && n >= 2 && g > 0);
  LowerGroupItem->setEnabled(header && n >= 2 && g < n - 1);
  // popup returns at once, before an item is chosen, so the group is kept here for later; -1 means
  // no group.
  popupGroup = header ? g : -1;
  PopupMenuBrush->popup(mapToGlobal(QPoint(x, y)));
}

// ---- The preview box ----

bool TFormBrush::OnPreviewBox(int x, int y) const {
  // The box counts as hit only while it can be seen; a hidden panel keeps its old geometry and
  // would otherwise still match.
  if (!brushPreview || !PanelBrush->isVisible()) return false;
  // PaintBoxBrush's position is relative to PanelBrush, so the two are added to get the window's
  // coordinates, which x and y use.
  return QRect(PanelBrush->pos() + PaintBoxBrush->pos(), PaintBoxBrush->size()).contains(x, y);
}

void TFormBrush::PaintBoxBrushMouseDown() {
  if (CurrentBrush() != nullptr) PropPopupBrush();
}

void TFormBrush::PaintBoxBrushMouseMove() {
  setCursor(CurrentBrush() != nullptr ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
}


// ---- The drag's auto-scroll ----

void TFormBrush::AutoScroll() {
  // Scrolls only in the brush mode, while the window is visible and its bar enabled, and only when
  // a list entry is being held down.
  if (!isVisible() || !ScrollBarY->isEnabled() || windowMode != 0 || listView == nullptr) return;
  if (!listView->Pressed() || listView->PressedIndex() == -1) return;
  // Reads the pointer's present position instead of taking it from a mouse event, so scrolling can
  // go on while the pointer rests outside the list.
  const QPoint p = mapFromGlobal(kelm::CursorPos());
  const int top = listView->Top();
  const int height = listView->ListSurface().Height();
  // Each call moves the bar by one HL step. With the list at top 50 and 300 high, y 40 scrolls
  // back, y 360 scrolls on, and 50 to 350 does nothing, not even a redraw.
  if (p.y() < top) {
    kelm::ForceSetScrollBar(bar_.get(), bar_->Position() - listView->HL());
  } else if (p.y() > top + height) {
    kelm::ForceSetScrollBar(bar_.get(), bar_->Position() + listView->HL());
  } else {
    return;
  }
  UpdateView();
}

// ---- Dropped files ----

void TFormBrush::dragEnterEvent(QDragEnterEvent* event) {
  // Qt delivers the drop only if the enter event was accepted, so drags without URLs are turned
  // away here.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormBrush::dropEvent(QDropEvent* event) {
  const std::vector<std::wstring> paths = shim::DroppedLocalFiles(event->mimeData());
  event->acceptProposedAction();
  DropFiles(paths);
}

// The pattern mode takes all the dropped files, the brush mode only the first. Any extension other
// than .bs and .vlb is tried as a bitmap brush.
void TFormBrush::DropFiles(const std::vector<std::wstring>& paths) {
  if (windowMode == 1) {
    DropPatternFiles(paths);
    return;
  }
  if (paths.empty() || windowMode != 0) return;
  const std::wstring& path = paths.front();
  const std::wstring ext = kelm::GetFileExtLower(path);
  if (ext == L".bs") {
    DropBrushScript(path);
  } else if (ext == L".vlb") {
    const bool added = ImportVLB(path);
    FormResize(this);
    if (listView != nullptr) {
      listView->SetEndScrollbar();
      // The brush file is written only when the import added something.
      if (added) SaveBrushFile();
      listView->UpdateBrushPreview();
    }
    FormResize(this);
  } else {
    // The copy in the bitmap folder stays even when the brush is not added.
    std::wstring copied;
    AddBrushBitmap(path, &copied);
  }
}

