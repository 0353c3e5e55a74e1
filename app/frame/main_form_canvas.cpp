// The frame's actions behind the canvas, selection, grid, clouds, merged-picture and print
// commands: each runs its command, then the refresh its menu asks for.
#include <QAction>
#include <QMenu>

#include <functional>

#include "app/document/canvas_commands.h"
#include "app/dialogs/filter_kinds.h"
#include "app/frame/main_form.h"

// Builds the actions for these commands, keeps each in its member and its category's list, and
// places it in its menu if that menu exists. The local add does this work and connects the trigger
// to the command followed by AfterAction. The filter menu is then reordered around the cloud
// action, which must therefore exist before anything is inserted in front of it. The repeat action
// is set up by hand and runs RepeatLastFilter alone.
void TMainForm::BuildCanvasActions() {
  // Each ends with the common after-command refresh (the view, the navigator and the undo bar).
  const auto add = [this](std::vector<QAction*>& list, QMenu* menu, const char* caption,
                          std::function<void()> command) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    // Application scope lets a key work while a floating tool window has the focus, not just the
    // frame.
    a->setShortcutContext(Qt::ApplicationShortcut);
    list.push_back(a);
    if (menu != nullptr) menu->addAction(a);
    // The command is captured by value because the parameter is gone by the time the action fires.
    // With the frame as context, Qt drops the connection when the frame is destroyed.
    QObject::connect(a, &QAction::triggered, this, [this, command] {
      command();
      AfterAction();
    });
    return a;
  };
  using kelm::command::TCanvasRotateType;
  if (EditItem != nullptr) EditItem->addSeparator();
  ActionEditResample = add(ActionListEdit, EditItem, "画像解像度の変更(&R)...", EditResample);
  ActionEditResize = add(ActionListEdit, EditItem, "画像サイズの変更(&S)...", EditResize);
  ActionEditCrop = add(ActionListEdit, EditItem, "選択範囲で切り抜き(&K)", EditTrim);
  ActionEditLayerMerge = add(ActionListEdit, EditItem, "レイヤーの統合(&L)...", EditMergeAll);
  // The lambda binds the rotation type, since add takes a command without arguments.
  ActionEditRotateRight = add(ActionListEdit, EditItem, "右に90度回転(&R)", [] { Rotate(kelm::command::CANVAS_ROTATE_RIGHT); });
  ActionEditRotateLeft = add(ActionListEdit, EditItem, "左に90度回転(&L)", [] { Rotate(kelm::command::CANVAS_ROTATE_LEFT); });
  ActionEditRotate180 = add(ActionListEdit, EditItem, "180度回転(&1)", [] { Rotate(kelm::command::CANVAS_ROTATE_180); });
  ActionEditRotateMirror =
      add(ActionListEdit, EditItem, "左右反転(&M)", [] { Rotate(kelm::command::CANVAS_ROTATE_MIRROR); });
  ActionEditRotateUpside =
      add(ActionListEdit, EditItem, "上下反転(&U)", [] { Rotate(kelm::command::CANVAS_ROTATE_UPSIDE_DOWN); });

  ActionSelectExpand = add(ActionListSelect, SelectItem, "領域の拡張(&E)...", SelectExtend);
  ActionSelectContract = add(ActionListSelect, SelectItem, "領域の収縮(&S)...", SelectShrink);
  ActionSelectGauss = add(ActionListSelect, SelectItem, "ガウスぼかし(&G)...", SelectBlur);
  ActionSelectRect = add(ActionListSelect, SelectItem, "矩形化(&R)", SelectRectize);
  ActionSelectBorder = add(ActionListSelect, SelectItem, "選択境界の描画(&B)...", SelectFillBorder);

  ActionViewGridSettings = add(ActionListView, ViewItem, "グリッド設定(&S)...", GridSet);

  ActionFilterDrawCloud = add(ActionListFilter, FilterItem, "雲模様(&C)", [] { FilterMenuCommand(kFilterKindCloud); });
  ActionFilterDrawSand = add(ActionListFilter, FilterItem, "砂模様(&S)", [] { FilterMenuCommand(kFilterKindSand); });
  // The dialog filters, in the order of their kinds, around the two generators.
  ActionFilterColorHSV = add(ActionListFilter, FilterItem, "色相(&H)...", [] { FilterMenuCommand(kFilterKindHSV); });
  ActionFilterColorPoster =
      add(ActionListFilter, FilterItem, "ポスタリゼーション(&P)...", [] { FilterMenuCommand(kFilterKindPoster); });
  ActionFilterBlurGauss =
      add(ActionListFilter, FilterItem, "ガウスぼかし(&G)...", [] { FilterMenuCommand(kFilterKindGauss); });
  ActionFilterPixelMosaic =
      add(ActionListFilter, FilterItem, "モザイク(&M)...", [] { FilterMenuCommand(kFilterKindMosaic); });
  ActionFilterSharpUnsharp =
      add(ActionListFilter, FilterItem, "アンシャープマスク(&U)...", [] { FilterMenuCommand(kFilterKindUnsharp); });
  // These four were appended behind the generators, and inserting an action that is already in the
  // menu moves it. Each goes directly before the cloud action, so the list order is kept: hue,
  // posterize, blur, mosaic, cloud, sand, unsharp.
  if (FilterItem != nullptr) {
    for (QAction* a : {ActionFilterColorHSV, ActionFilterColorPoster, ActionFilterBlurGauss, ActionFilterPixelMosaic})
      FilterItem->insertAction(ActionFilterDrawCloud, a);
  }

  // The repeat of the last filter; the other filters join it as their commands come.
  ActionFilterRetry = new QAction(QString::fromUtf8("最後に呼び出したフィルタ"), this);
  ActionFilterRetry->setShortcutContext(Qt::ApplicationShortcut);
  ActionListFilter.push_back(ActionFilterRetry);
  // Inserted after the four moves, so it lands between mosaic and cloud; doing this earlier would
  // put it ahead of the four.
  if (FilterItem != nullptr) FilterItem->insertAction(ActionFilterDrawCloud, ActionFilterRetry);
  QObject::connect(ActionFilterRetry, &QAction::triggered, this, [] { RepeatLastFilter(); });

  // Menu order follows the order of these calls, so a new entry goes where it should appear.
  ActionFileRasterizeNew = add(ActionListFile, FileItem, "新規画像として書き出す(&N)...", RenderNew);
  ActionFileRasterizeClip = add(ActionListFile, FileItem, "結果をクリップボードにコピー(&C)...", RenderCopy);
  ActionFilePrint = add(ActionListFile, FileItem, "印刷(&P)...", PrintDocument);
}
