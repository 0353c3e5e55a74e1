// The menu rows of the frame's edit operations: undo and redo, the clipboard, the whole
// selection, transforms, zoom and view, colours, the background and the window list.
#include <QAction>
#include <QMenu>

#include <functional>

#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"

// Adds the edit, selection, view and colour commands to menus that may already hold rows. A local
// helper makes each action, files it in its action list and ties it to one frame method, mostly
// with a number that picks the variant. Edit and Select rows are made without a menu and then
// inserted above what is there, while View and Color rows are appended as they are made. The
// method clears nothing first, so a second call would double the rows and the list entries.
void TMainForm::BuildEditActions() {
  const auto add = [this](std::vector<QAction*>& list, QMenu* menu, const char* caption,
                          std::function<void()> command) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    // The application-wide context lets a shortcut fire whichever of the program's windows has the
    // focus, not just the frame.
    a->setShortcutContext(Qt::ApplicationShortcut);
    list.push_back(a);
    // A null menu leaves the placing to the caller, which needs insertActions to get above
    // existing rows.
    if (menu != nullptr) menu->addAction(a);
    QObject::connect(a, &QAction::triggered, this, std::move(command));
    return a;
  };
  // The edit rows go on top of the Edit menu, above fill and clear.
  QAction* first = EditItem->actions().isEmpty() ? nullptr : EditItem->actions().first();
  ActionEditUndo = add(ActionListEdit, nullptr, "取り消し(&Z)", [this] { UndoRedo(0); });
  ActionEditRedo = add(ActionListEdit, nullptr, "やり直し(&Y)", [this] { UndoRedo(1); });
  ActionEditCut = add(ActionListEdit, nullptr, "切り取り(&X)", [this] { DoCut(); });
  ActionEditCopy = add(ActionListEdit, nullptr, "コピー(&C)", [this] { ActionEditCopyExecute(ActionEditCopy); });
  ActionEditPaste = add(ActionListEdit, nullptr, "貼り付け(&V)...", [this] { DoPaste(); });
  // Each insertion goes directly before the same old first row, so the groups end up in the order
  // they are written here. With an empty menu first is null, and Qt then appends instead.
  EditItem->insertActions(first, {ActionEditUndo, ActionEditRedo});
  EditItem->insertSeparator(first);
  EditItem->insertActions(first, {ActionEditCut, ActionEditCopy, ActionEditPaste});
  EditItem->insertSeparator(first);

  ActionSelectAll = add(ActionListSelect, nullptr, "全て選択(&A)", [this] { DoSelect(0); });
  ActionSelectClear = add(ActionListSelect, nullptr, "解除(&D)", [this] { DoSelect(1); });
  ActionSelectInverse = add(ActionListSelect, nullptr, "反転(&I)", [this] { DoSelect(2); });
  // The kind counts only when a transform starts: while one is open, DoTransform applies it
  // whichever of these two rows was chosen.
  ActionSelectTransform = add(ActionListSelect, nullptr, "選択領域の画像変形(&T)", [this] { DoTransform(0); });
  ActionSelectMesh = add(ActionListSelect, nullptr, "選択領域のメッシュ変形", [this] { DoTransform(2); });
  // Read before anything is inserted, since afterwards the first row would be one of the new ones.
  QAction* firstSelect = SelectItem->actions().isEmpty() ? nullptr : SelectItem->actions().first();
  SelectItem->insertActions(firstSelect, {ActionSelectAll, ActionSelectClear, ActionSelectInverse});
  SelectItem->insertSeparator(firstSelect);
  SelectItem->insertActions(firstSelect, {ActionSelectTransform, ActionSelectMesh});
  SelectItem->insertSeparator(firstSelect);

  ViewItem->addSeparator();
  ActionViewZoomIn = add(ActionListView, ViewItem, "ズームイン(&I)", [this] { DoZoom(0); });
  ActionViewZoomOut = add(ActionListView, ViewItem, "ズームアウト(&O)", [this] { DoZoom(1); });
  ActionViewFit = add(ActionListView, ViewItem, "ウィンドウに合わせる(&W)", [this] { DoZoom(2); });
  ViewItem->addSeparator();
  // The numbers are SetView's own codes and do not follow the row order, so moving a row must not
  // change its number.
  ActionViewLeft = add(ActionListView, ViewItem, "左回転", [this] { SetView(3); });
  ActionViewRight = add(ActionListView, ViewItem, "右回転", [this] { SetView(4); });
  ActionViewFlip = add(ActionListView, ViewItem, "左右反転(&M)", [this] { SetView(0); });
  ActionViewFlipInit = add(ActionListView, ViewItem, "回転・反転の解除(&N)", [this] { SetView(2); });
  ActionViewActiveLayer = add(ActionListView, ViewItem, "アクティブレイヤーのみ表示(&A)", [this] { SetView(5); });
  ViewItem->addSeparator();
  ActionViewTransBG = add(ActionListView, ViewItem, "透明背景(&T)", [this] { DoTransBG(); });
  ActionViewBGColor = add(ActionListView, ViewItem, "背景色の指定(&B)...", [this] { DoBGColor(); });

  ActionColorInit = add(ActionListColor, ColorItem, "色の初期化", [this] { DoColor(0); });
  ActionColorSwap = add(ActionListColor, ColorItem, "前景・背景色の交換", [this] { DoColor(1); });
  ActionColorForeBg = add(ActionListColor, ColorItem, "前景色・背景色", [this] { DoColor(2); });
  ActionColorTrans = add(ActionListColor, ColorItem, "透明色 (ブラシのみ)", [this] { DoColor(3); });
  ActionColorToggle = add(ActionListColor, ColorItem, "前景色・背景色と透明色をトグル", [this] { DoColor(4); });

}
