/*
 * Swaps the commands in the frame's menus for row actions that mirror and trigger them.
 * LinkMenuRows gathers the names and the set of commands, puts the commands on the frame and then
 * walks the top menus, where LinkRowsOf has LinkMenuItem make the row that takes a command's
 * place. State flows from action to row through the changed signal, and a choice flows back
 * through triggered. The row is kept as a marked child of its action, so no separate table of
 * links exists. To be swapped, an action needs both a name and a place in one of the command
 * lists.
 */
#include "app/frame/menu_items.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/frame/main_form.h"

namespace {

// Set on the rows LinkMenuItem makes, so that LinkedMenuItem can tell them from other actions
// parented to the same command. An action without it yields an invalid value, which reads as
// false.
constexpr const char* kRowProperty = "velmioMenuRow";

using TRowNames = std::vector<std::pair<QAction*, QString>>;

// The design name of every row of the ten menus, by the command or row it shows.
TRowNames RowNames(const TMainForm& f) {
  // The names do not follow from the member names by a rule: ActionFileProject is
  // FileNewProjectItem and ActionFileTabletStd is FileTabletMode0Item. A new command therefore
  // needs its own pair here; without one LinkRowsOf skips it, and the command itself stays in the
  // menu with no row.
  TRowNames rows = {
      {f.ActionFileNew, "FileNewItem"},
      {f.ActionFileProject, "FileNewProjectItem"},
      {f.ActionFileClipboard, "FileNewClipItem"},
      {f.ActionFileOpen, "FileOpenItem"},
      {f.ActionFileSave, "FileSaveItem"},
      {f.ActionFileSaveAs, "FileSaveAsItem"},
      {f.ActionFileClose, "FileCloseItem"},
      {f.ActionFileTimelapseBegin, "FileTimelapseBeginItem"},
      {f.ActionFileTimelapseEnd, "FileTimelapseEndItem"},
      {f.ActionFileRasterizeNew, "FileRasterNewItem"},
      {f.ActionFileRasterizeClip, "FileRasterClipItem"},
      {f.ActionFileRasterCMYK, "FileRasterCMYKItem"},
      {f.ActionFileSerial, "FileSerialItem"},
      {f.ActionFilePrint, "FilePrintItem"},
      {f.ActionFilePrintSettings, "FilePrintSetItem"},
      {f.ActionFileTabletApiBoth, "FileTabletApiBoth"},
      {f.ActionFileTabletApiWintab, "FileTabletApiWintab"},
      {f.ActionFileTabletApiWin32, "FileTabletApiWin32"},
      {f.ActionFileTabletInit, "FileTabletInitItem"},
      {f.ActionFileTabletStd, "FileTabletMode0Item"},
      {f.ActionFileTabletPrimary, "FileTabletMode1Item"},
      {f.ActionFileTabletHigh, "FileTabletHighItem"},
      {f.ActionFileTabletSensitive, "FileTabletSensitiveItem"},
      {f.ActionFileTabletMouse, "FileTabletMouseItem"},
      {f.ActionFileEnv, "FileEnvItem"},
      {f.ActionFileShortcut, "FileShortcutItem"},
      {f.ActionFileQuit, "FileQuitItem"},

      {f.ActionEditUndo, "EditUndoItem"},
      {f.ActionEditRedo, "EditRedoItem"},
      {f.ActionEditCut, "EditCutItem"},
      {f.ActionEditCopy, "EditCopyItem"},
      {f.ActionEditCopyMerged, "EditCopyCombinedItem"},
      {f.ActionEditPaste, "EditPasteItem"},
      {f.ActionEditFill, "EditFillItem"},
      {f.ActionEditFillPat, "EditFillPatternItem"},
      {f.ActionEditClear, "EditClearItem"},
      {f.ActionEditClearThrough, "EditClearThroughItem"},
      {f.ActionEditCrop, "EditCropItem"},
      {f.ActionEditResample, "EditResampleItem"},
      {f.ActionEditResize, "EditResizeItem"},
      {f.ActionEditRotateLeft, "EditRotateLeftItem"},
      {f.ActionEditRotateRight, "EditRotateRightItem"},
      {f.ActionEditRotate180, "EditRotate180Item"},
      {f.ActionEditRotateMirror, "EditRotateMirrorItem"},
      {f.ActionEditRotateUpside, "EditRotateUpsideItem"},
      {f.ActionEditLayerMerge, "EditLayerMergeItem"},
      {f.ActionEditDeleteDraft, "EditDraftDeleteItem"},

      {f.ActionSelectAll, "SelectAllItem"},
      {f.ActionSelectClear, "SelectClearItem"},
      {f.ActionSelectInverse, "SelectInverseItem"},
      {f.ActionSelectExpand, "SelectExpandItem"},
      {f.ActionSelectContract, "SelectContractItem"},
      {f.ActionSelectGauss, "SelectGaussItem"},
      {f.ActionSelectRect, "SelectRectItem"},
      {f.ActionSelectConvert, "SelectConvertItem"},
      {f.ActionSelectConvertAdd, "SelectConvertAddItem"},
      {f.ActionSelectFore, "SelectForeItem"},
      {f.ActionSelectTransform, "SelectTransformItem"},
      {f.ActionSelectMesh, "SelectMeshItem"},
      {f.ActionSelectBorder, "SelectBorderItem"},
      {f.ActionSelectAnts, "SelectAntsItem"},
      {f.ActionSelectColor, "SelectColorItem"},
      {f.ActionSelectSettings, "SelectSettingItem"},

      {f.ActionFilterRetry, "FilterRetryItem"},
      {f.ActionFilterColorLevel, "FilterColorLevelItem"},
      {f.ActionFilterColorTonecurve, "FilterColorTonecurveItem"},
      {f.ActionFilterColorChannelAmp, "FilterColorChannelItem"},
      {f.ActionFilterColorChannelOp, "FilterColorARGBItem"},
      {f.ActionFilterColorHSV, "FilterColorHSVItem"},
      {f.ActionFilterColorBalance, "FilterColorBalanceItem"},
      {f.ActionFilterColorChromaticAbe, "FilterColorChromaticAbeItem"},
      {f.ActionFilterColorMonoY, "FilterColorMonoYItem"},
      {f.ActionFilterColorMonoRGB, "FilterColorMonoRGBItem"},
      {f.ActionFilterNegaPosi, "FilterColorNegaItem"},
      {f.ActionFilterColorPoster, "FilterColorPosterItem"},
      {f.ActionFilterColorGradmap, "FilterColorGradmapItem"},
      {f.ActionFilterBlurGauss, "FilterBlurGaussItem"},
      {f.ActionFilterBlurMotion, "FilterBlurMotionItem"},
      {f.ActionFilterBlurRadial, "FilterBlurRadialItem"},
      {f.ActionFilterBlurLens, "FilterBlurLensItem"},
      {f.ActionFilterSharpUnsharp, "FilterSharpUnsharpItem"},
      {f.ActionFilterPixelMosaic, "FilterPixelMosaicItem"},
      {f.ActionFilterPixelNoise, "FilterPixelNoiseItem"},
      {f.ActionFilterDrawConcent, "FilterDrawConcentItem"},
      {f.ActionFilterDrawRyusen, "FilterDrawRyusenItem"},
      {f.ActionFilterDrawUni, "FilterDrawUniItem"},
      {f.ActionFilterDrawCloud, "FilterDrawCloudItem"},
      {f.ActionFilterDrawSand, "FilterDrawSandItem"},
      {f.ActionFilterDrawWagara, "FilterDrawWagaraItem"},

      {f.ActionViewZoomIn, "ViewZoomInItem"},
      {f.ActionViewZoomOut, "ViewZoomOutItem"},
      {f.ActionViewFit, "ViewFitWindowItem"},
      {f.ActionViewConst12, "ViewZoom12Item"},
      {f.ActionViewConst25, "ViewZoom25Item"},
      {f.ActionViewConst33, "ViewZoom33Item"},
      {f.ActionViewConst50, "ViewZoom50Item"},
      {f.ActionViewConst66, "ViewZoom66Item"},
      {f.ActionViewConst100, "ViewZoom100Item"},
      {f.ActionViewConst150, "ViewZoom150Item"},
      {f.ActionViewConst200, "ViewZoom200Item"},
      {f.ActionViewConst300, "ViewZoom300Item"},
      {f.ViewZoom100bItem, "ViewZoom100bItem"},
      {f.ActionViewOpenFit, "ViewOpenFitItem"},
      {f.ActionViewLeft, "ViewLeftItem"},
      {f.ActionViewFlipInit, "ViewAllEndItem"},
      {f.ActionViewRight, "ViewRightItem"},
      {f.ActionViewFlip, "ViewMirrorItem"},
      {f.ActionViewActiveLayer, "ViewActiveLayerItem"},
      {f.ActionViewCMS, "ViewCMSItem"},
      {f.ActionViewCMSCMYK, "ViewCMSCMYKItem"},
      {f.ActionViewCMSSettings, "ViewCMSSettingsItem"},
      {f.ActionViewRuler, "ViewRulerItem"},
      {f.ActionViewBrushSize, "ViewBrushSizeItem"},
      {f.ActionViewGrid, "ViewGridItem"},
      {f.ActionViewPixelGrid, "ViewPixelGridItem"},
      {f.ActionViewGridSettings, "ViewGridSetItem"},
      {f.ActionViewLayerPreview, "ViewLayerPreviewItem"},
      {f.ActionViewLayerPreviewSettings, "ViewLayerPreviewSettingsItem"},
      {f.ActionViewTransBG, "ViewCheckerItem"},
      {f.ActionViewBGColor, "ViewBGColorItem"},
      {f.ActionViewOnion, "ViewOnionItem"},

      {f.ActionSnapOff, "SnapOffItem"},
      {f.ActionSnapBrushPara, "SnapBrushParaItem"},
      {f.ActionSnapBrushXY, "SnapBrushXyItem"},
      {f.ActionSnapBrushVanish, "SnapBrushVanishItem"},
      {f.ActionSnapBrushRadial, "SnapBrushRadialItem"},
      {f.ActionSnapBrushCircle, "SnapBrushCircleItem"},
      {f.ActionSnapBrushCurve, "SnapBrushCurveItem"},
      {f.ActionSnapBrush3D, "SnapBrush3DItem"},
      {f.ActionSnapShapeGrid, "SnapShapeGridItem"},
      {f.ActionSnapShapeCm, "SnapShapeCmItem"},
      {f.ActionSnapShapeMm, "SnapShapeMmItem"},
      {f.ActionSnapDraw, "SnapDrawItem"},
      {f.ActionSnapDrawIri, "SnapDrawIriItem"},
      {f.ActionSnapSave, "SnapAddItem"},

      {f.ActionColorInit, "ColorInitItem"},
      {f.ActionColorSwap, "ColorSwapItem"},
      {f.ActionColorForeBg, "ColorForeBgItem"},
      {f.ActionColorTrans, "ColorTransItem"},
      {f.ActionColorToggle, "ColorToggleItem"},
      {f.ActionColorBar, "ColorBarItem"},
      {f.ActionColorWheel, "ColorWheelItem"},
      {f.ActionColorShowLarge, "ColorShowLargeItem"},
      {f.ActionColorLockPalette, "ColorLockPaletteItem"},
      {f.ActionColorImportPal, "ColorImportPalItem"},
      {f.ActionColorExportPal, "ColorExportPalItem"},
      {f.ActionColorImportAco, "ColorImportAcoItem"},
      {f.ActionColorExportAco, "ColorExportAcoItem"},

      {f.ActionWindowNewView, "WindowNewViewItem"},
      {f.ActionWindowNavi, "WindowNaviItem"},
      {f.ActionWindowLayer, "WindowLayerItem"},
      {f.ActionWindowLayerInfo, "WindowObjectItem"},
      {f.ActionWindowBrush, "WindowBrushItem"},
      {f.ActionWindowBrushControl, "WindowBrushControlItem"},
      {f.ActionWindowColor, "WindowColorItem"},
      {f.ActionWindowPalette, "WindowPaletteItem"},
      {f.ActionWindowUndo, "WindowUndoItem"},
      {f.ActionWindowTab, "WindowTabItem"},
      {f.ActionWindowTabSettings, "WindowTabSettingItem"},
      {f.ActionWindowInit, "WindowInitItem"},
      {f.ActionWindowCanvasFix, "WindowCanvasFixItem"},
      {f.ActionWindowLightUI, "WindowLightItem"},
      {f.ActionWindowDarkUI, "WindowDarkItem"},
      {f.MDIChildSepalate, "MDIChildSepalate"},

      {f.ActionHelpVersion, "HelpVersionItem"},
      {f.ActionHelpDevBench, "HelpDevBenchItem"},
      {f.ActionHelpDevTest, "HelpDevDrawTestItem"},
      {f.HelpDevBrushTestItem, "HelpDevBrushTestItem"},
      {f.HelpDevPenStroke, "HelpDevPenStroke"},
      {f.HelpDevPenTile, "HelpDevPenTile"},
      {f.HelpDevSCItem, "HelpDevSCItem"},
      {f.HelpDevDebugLayerItem, "HelpDevDebugLayerItem"},
      {f.HelpDevDebugWMItem, "HelpDevDebugWMItem"},
      {f.HelpDevDebugStrokeRawItem, "HelpDevDebugStrokeRawItem"},
      {f.HelpDevDebugStrokeVertexItem, "HelpDevDebugStrokeVertexItem"},
      {f.HelpDevDebugStrokeFragmentItem, "HelpDevDebugStrokeFragmentItem"},
      {f.HelpDevDebugStrokeRegionItem, "HelpDevDebugStrokeRegionItem"},
      {f.HelpDevDebugLastFragmentItem, "HelpDevDebugLastFragmentItem"},
      {f.HelpDevDebugLastStrokeItem, "HelpDevDebugLastStrokeItem"},
      {f.HelpDevMultiTouchEmu, "HelpDevMultiTouchEmu"},
      {f.HelpDebugViewItem, "HelpDebugViewItem"},
      {f.ActionHelpMT, "HelpMultiThreadItem"},
      {f.HelpThreadAutoItem, "HelpThreadAutoItem"},
      {f.HelpBrushUpdateDirty, "HelpBrushUpdateDirty"},
      {f.HelpSaveVLPFastItem, "HelpSaveVLPFastItem"},
      {f.HelpEventThreadItem, "HelpEventThreadItem"},
      {f.HelpGammaItem, "HelpGammaItem"},
      {f.ActionHelpFolder, "HelpFolderItem"},
      {f.HelpLangAutoItem, "HelpLangAutoItem"},
      {f.HelpLangJapaneseItem, "HelpLangJapaneseItem"},
      {f.HelpLangEnglishItem, "HelpLangEnglishItem"},
      {f.HelpLangChineseItem, "HelpLangChineseItem"},
  };
  // Submenus and top menus: their own menu action is the row.
  const std::pair<QMenu*, const char*> menus[] = {
      {f.FileItem, "FileItem"},
      {f.FileRecentFileItem, "FileRecentFileItem"},
      {f.FileRecentFolderItem, "FileRecentFolderItem"},
      {f.FileSaveAsFolderItem, "FileSaveAsFolderItem"},
      {f.FileRasterItem, "FileRasterItem"},
      {f.FileTabletItem, "FileTabletItem"},
      {f.EditItem, "EditItem"},
      {f.EditRotateItem, "EditRotateItem"},
      {f.SelectItem, "SelectItem"},
      {f.FilterItem, "FilterItem"},
      {f.FilterColorItem, "FilterColorItem"},
      {f.FilterBlurItem, "FilterBlurItem"},
      {f.FilterSharpItem, "FilterSharpItem"},
      {f.FilterPixelItem, "FilterPixelItem"},
      {f.FilterDrawItem, "FilterDrawItem"},
      {f.ViewItem, "ViewItem"},
      {f.ViewConstItem, "ViewConstItem"},
      {f.SnapItem, "SnapItem"},
      {f.SnapBrushItem, "SnapBrushItem"},
      {f.SnapShapeItem, "SnapShapeItem"},
      {f.ColorItem, "ColorItem"},
      {f.ToolItem, "ToolItem"},
      {f.ToolBrushGroupItem, "ToolBrushGroupItem"},
      {f.ToolShapeGroupItem, "ToolShapeGroupItem"},
      {f.ToolSelectGroupItem, "ToolSelectGroupItem"},
      {f.WindowItem, "WindowItem"},
      {f.HelpItem, "HelpItem"},
      {f.HelpLangItem, "HelpLangItem"},
      {f.HelpDevItem, "HelpDevItem"},
      {f.HelpMaxThreadItem, "HelpMaxThreadItem"},
  };
  // A submenu appears in its parent as its menuAction, so that is the key the name is looked up
  // by. Null menus are left out here because menuAction is called on them; null actions from the
  // other lists are dropped later, in LinkMenuRows.
  for (const auto& [menu, name] : menus) {
    if (menu != nullptr) rows.emplace_back(menu->menuAction(), name);
  }
  // The tools by their toolbar index.
  static const char* const kTools[28] = {
      "ToolBrushItem",         "ToolEraserItem",        "ToolDotItem",          "ToolStampItem",
      "ToolLiquifyItem",       "ToolFillLassoItem",     "ToolFillRectItem",     "ToolFillEllipseItem",
      "ToolFillPolygonItem",   "ToolFillLineItem",      "ToolFrameItem",        "ToolFrameRectItem",
      "ToolObjectItem",        "ToolDivideItem",        "ToolBucketItem",       "ToolGradItem",
      "ToolTextItem",          "ToolMoveItem",          "ToolSelectRectItem",   "ToolSelectEllipseItem",
      "ToolSelectPolygonItem", "ToolSelectLassoItem",   "ToolSelectMagicItem",  "ToolSelectPenItem",
      "ToolSpoitItem",         "ToolRulerItem",         "ToolHandMoveItem",     "ToolHandRotItem"};
  // ActionTool may hold at most 28 tools, and its order must match kTools: index 0 gets
  // ToolBrushItem, index 14 ToolBucketItem.
  for (size_t i = 0; i < f.ActionTool.size(); ++i) rows.emplace_back(f.ActionTool[i], kTools[i]);
  // Rows of lists: numbered from 0.
  const auto numbered = [&rows](const auto& list, const char* prefix, const char* suffix) {
    // The index is not padded: the fourth entry of ReOpenItem becomes ReOpenItem3 and the fourth
    // of SnapSlotItem becomes Snap3Item. Null entries are counted too, so a gap does not shift the
    // names after it.
    for (size_t i = 0; i < list.size(); ++i) {
      rows.emplace_back(list[i], QString::fromLatin1(prefix) + QString::number(i) + QString::fromLatin1(suffix));
    }
  };
  numbered(f.ReOpenItem, "ReOpenItem", "");
  numbered(f.ReOpenFolder, "ReOpenFolder", "");
  numbered(f.ReSaveFolder, "ReSaveFolder", "");
  numbered(f.SnapSlotItem, "Snap", "Item");
  numbered(f.MDIChildItem, "MDIChildItem", "");
  numbered(f.HelpDevMM, "HelpDevMM", "");
  static const char* const kThreads[6] = {"HelpThread2Item", "HelpThread4Item", "HelpThread6Item",
                                          "HelpThread8Item", "HelpThread12Item", "HelpThread16Item"};
  // The number in these names is not the index: entry 0 is HelpThread2Item and entry 5
  // HelpThread16Item. They come from an array for that reason, which allows at most six entries.
  for (size_t i = 0; i < f.HelpThreadItem.size(); ++i) rows.emplace_back(f.HelpThreadItem[i], kThreads[i]);
  return rows;
}

void LinkRowsOf(QMenu* menu, const std::unordered_map<QAction*, QString>& names,
                const std::unordered_set<const QAction*>& commands) {
  // actions() returns the list by value, so the inserting and removing below does not disturb the
  // loop. Submenus are walked even where their own action has no name. A row from an earlier run
  // is not a key in names and is left alone, so walking a menu again adds no second row.
  for (QAction* a : menu->actions()) {
    if (QMenu* sub = a->menu()) LinkRowsOf(sub, names, commands);
    const auto name = names.find(a);
    if (name == names.end()) continue;
    // An action outside the command lists keeps its place and just takes the name. So does a
    // submenu's action even if it is listed: the row made by LinkMenuItem carries no menu, so the
    // submenu could no longer be opened from here.
    if (commands.count(a) == 0 || a->menu() != nullptr) {
      a->setObjectName(name->second);
      continue;
    }
    QAction* row = LinkMenuItem(a, name->second);
    // The row goes in before the command comes out, because the command marks the position;
    // without that anchor insertAction would append the row at the end. removeAction detaches the
    // command from this menu and does not delete it.
    menu->insertAction(a, row);
    menu->removeAction(a);
  }
}

}  // namespace

// An existing row comes back as it is and name is ignored, so a command that stands in two menus
// shares one row. The action must not be null, as its icon and text are read below.
QAction* LinkMenuItem(QAction* action, const QString& name) {
  if (QAction* existing = LinkedMenuItem(action)) return existing;
  // With the action as parent, the row is deleted along with it. The icon is copied once here;
  // follow does not renew it when the action's icon changes.
  auto* row = new QAction(action->icon(), action->text(), action);
  row->setObjectName(name);
  row->setProperty(kRowProperty, true);
  // Shown beside the caption; the action itself answers the key (the row only while its menu has
  // the focus, where the two would be ambiguous and neither runs).
  row->setShortcutContext(Qt::WidgetShortcut);
  // last holds the action's caption as of the previous update, and the row is compared with that.
  // If both read Save and the action changes to Store, the row changes too. If the row has been
  // translated to Speichern, it differs from last and keeps its text, while last still moves on to
  // Store.
  auto follow = [action, row, last = action->text()]() mutable {
    row->setCheckable(action->isCheckable());
    // setChecked emits toggled but not triggered, so mirroring the check does not run the command.
    row->setChecked(action->isChecked());
    row->setEnabled(action->isEnabled());
    row->setVisible(action->isVisible());
    row->setShortcuts(action->shortcuts());
    if (action->text() != last) {
      if (row->text() == last) row->setText(action->text());
      last = action->text();
    }
  };
  // The changed signal reports later changes alone, so the first state is copied by hand;
  // otherwise a command that starts disabled or hidden would have an enabled, visible row.
  follow();
  // The connection holds its own copy of follow, and with it its own last. As row is the context
  // object, the connection ends when the row is deleted.
  QObject::connect(action, &QAction::changed, row, follow);
  // A checkable row has flipped its own check already; it takes the action's again afterwards,
  // also where the command left its check as it was.
  QObject::connect(row, &QAction::triggered, action,
                   [action = QPointer<QAction>(action), row = QPointer<QAction>(row)] {
                     // Should the command delete its own action, the row goes with it as its
                     // child. Both are therefore held by QPointer and tested after trigger
                     // returns. A disabled action ignores trigger.
                     action->trigger();
                     if (action != nullptr && row != nullptr) row->setChecked(action->isChecked());
                   });
  return row;
}

QAction* LinkedMenuItem(const QAction* action) {
  if (action == nullptr) return nullptr;
  // Direct children are enough, since LinkMenuItem parents the row to the action itself. It also
  // asks here before making a row, which keeps an action to one.
  for (QAction* child : action->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child->property(kRowProperty).toBool()) return child;
  }
  return nullptr;
}

void LinkMenuRows(TMainForm& form) {
  std::unordered_map<QAction*, QString> names;
  // RowNames returns a temporary, so its names can be moved out. emplace keeps the first entry for
  // an action that is listed twice, so the earlier name wins.
  for (auto& [action, name] : RowNames(form)) {
    if (action != nullptr) names.emplace(action, std::move(name));
  }
  // This set decides whether a named action is replaced or merely named. It must be complete
  // before the first menu is walked, or a command still missing from it would stay in its menu.
  std::unordered_set<const QAction*> commands;
  for (const std::vector<QAction*>* list :
       {&form.ActionListFile, &form.ActionListEdit, &form.ActionListSelect, &form.ActionListFilter,
        &form.ActionListView, &form.ActionListSnap, &form.ActionListColor, &form.ActionListTool,
        &form.ActionListWindow, &form.ActionListEtc}) {
    for (QAction* a : *list) {
      commands.insert(a);
      // Out of the menus, a command's key needs a shown widget holding it.
      form.addAction(a);
    }
  }
  for (QAction* top : form.menuBar()->actions()) {
    if (QMenu* menu = top->menu()) {
      // The top action stays in the menu bar and gets a name but no row. Without an entry in names
      // it keeps the object name it has, and its menu is walked all the same.
      top->setObjectName(names.count(top) != 0 ? names.at(top) : top->objectName());
      LinkRowsOf(menu, names, commands);
    }
  }
}
