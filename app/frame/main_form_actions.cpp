// The frame's action table: every command as a QAction with its caption, wired to its handler,
// and the ten menus laid out over them. The builders of the earlier commands made their own rows;
// this one adds the rest and then orders every menu once.
#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include <functional>

#include "app/document/canvas_commands.h"
#include "app/dialogs/filter_kinds.h"
#include "app/windows/brush/form_brush.h"
#include "app/windows/layer/form_layer.h"
#include "app/frame/main_form.h"
#include "app/frame/menu_items.h"

namespace {

// A holder of a submenu: the submenu's own menu action carries the caption and runs nothing.
QMenu* Holder(QWidget* owner, const char* caption, QAction** holder) {
  // The frame is the submenu's parent, so a later clear() of the menu that lists it takes the row
  // away but leaves the submenu itself alive. Adding actions to it does not change who owns them
  // either.
  auto* m = new QMenu(QString::fromUtf8(caption), owner);
  // Callers pass null when no member needs the caption row, as the save-to-recent-folder submenu
  // does. Otherwise the member points at an action owned by the submenu and stays valid only as
  // long as that submenu exists.
  if (holder != nullptr) *holder = m->menuAction();
  return m;
}

// Appends rows in list order, with a null entry standing for a separator. A member that is still
// null is therefore drawn as a separator and raises no error, so every action named in a list must
// be built before the list is used. For example, {Undo, Redo, nullptr, Cut} gives two rows, a line
// and a third row.
void AddAll(QMenu* menu, std::initializer_list<QAction*> actions) {
  for (QAction* a : actions) {
    if (a == nullptr) {
      // addSeparator() creates a fresh action owned by the menu, so clear() deletes these lines
      // along with the layout, unlike the command actions, which belong to the frame.
      menu->addSeparator();
    } else {
      menu->addAction(a);
    }
  }
}

}  // namespace

// Builds the rows through a few small lambdas that differ in what they wrap around the handler,
// then makes the indexed rows that have no caption yet, and lays out the menus last. The earlier
// builders must have run first, because FillMenus also places actions that are not made here, such
// as ActionFileNew and ActionEditUndo. Each run appends to the action lists and creates new
// actions, so it is meant for a single call while the frame is being set up.
void TMainForm::BuildActionTable() {
  const auto make = [this](std::vector<QAction*>& list, const char* caption, std::function<void()> run) {
    // The captions are UTF-8 bytes, so the source must be compiled with UTF-8 string literals or
    // the Japanese text comes out garbled. An ampersand marks the access key: "(&M)" shows an
    // underlined M in the menu.
    auto* a = new QAction(QString::fromUtf8(caption), this);
    // Application context lets a shortcut fire whichever of the program's windows is active, so
    // keys go on working while a tool window has the focus.
    a->setShortcutContext(Qt::ApplicationShortcut);
    // The list keeps creation order, which is separate from menu order: FillMenus places rows by
    // member name and never walks these lists.
    list.push_back(a);
    // The handler takes no arguments, so the checked flag that triggered carries is dropped. A
    // handler that needs the new state has to read it from the action or from its own setting.
    QObject::connect(a, &QAction::triggered, this, std::move(run));
    return a;
  };
  // Rows marked for the after-action refresh run it whatever the command did (handlers that end
  // with it themselves are wired plainly).
  const auto makeA = [this, make](std::vector<QAction*>& list, const char* caption, std::function<void()> run) {
    // The inner lambda holds its own copy of run, because it is called long after this function
    // has returned. AfterAction comes second so that it sees the state the command has left
    // behind.
    return make(list, caption, [this, run] {
      run();
      AfterAction();
    });
  };
  // Makes a row tickable and returns it, so it can wrap a make call in place. Qt flips the tick of
  // such a row before triggered is emitted. No QActionGroup is used for the rows built here, so Qt
  // does not untick the neighbours in a set of alternatives; code has to set those ticks.
  const auto check = [](QAction* a) {
    a->setCheckable(true);
    return a;
  };

  // ---- File ----
  std::vector<QAction*>& F = ActionListFile;
  // The handler gets the action as its argument, yet the member is not assigned until make
  // returns. This works because the lambda captures this and reads the member when the command
  // fires. Capturing the pointer by value here would store the old value instead.
  ActionFileProject = make(F, "新規プロジェクト(&M)...", [this] { ActionFileProjectExecute(ActionFileProject); });
  ActionFileClipboard =
      make(F, "クリップボードから新規作成(&B)...", [this] { ActionFileClipboardExecute(ActionFileClipboard); });
  ActionFileTimelapseBegin = make(F, "タイムラプスの録画を開始...",
                                  [this] { ActionFileTimelapseBeginExecute(ActionFileTimelapseBegin); });
  ActionFileTimelapseEnd =
      make(F, "タイムラプスの録画を終了", [this] { ActionFileTimelapseEndExecute(ActionFileTimelapseEnd); });
  ActionFileRasterCMYK = make(F, "CMYK形式のPSDファイルとして書き出す(&P)...",
                              [this] { ActionFileRasterCMYKExecute(ActionFileRasterCMYK); });
  ActionFileSerial = make(F, "レイヤーを連番出力...", [this] { ActionFileSerialExecute(ActionFileSerial); });
  ActionFilePrintSettings =
      make(F, "印刷設定(&R)...", [this] { ActionFilePrintSettingsExecute(ActionFilePrintSettings); });
  // The three tablet roads are named for what they carry, not for any vendor's interface.
  ActionFileTabletApiBoth = check(make(F, "Tablet: both roads", [this] { ActionFileTabletApiExecute(0); }));
  // The three rows share one handler and differ only in the number passed: 0 for both roads, 1 for
  // the pen road, 2 for the pointer road.
  ActionFileTabletApiWintab = check(make(F, "Tablet: pen road", [this] { ActionFileTabletApiExecute(1); }));
  ActionFileTabletApiWin32 = check(make(F, "Tablet: pointer road", [this] { ActionFileTabletApiExecute(2); }));
  ActionFileTabletInit =
      make(F, "タブレットの初期化(&I)", [this] { ActionFileTabletInitExecute(ActionFileTabletInit); });
  ActionFileTabletStd =
      check(make(F, "マッピング・標準(&S)", [this] { ActionFileTabletStdExecute(ActionFileTabletStd); }));
  ActionFileTabletPrimary = check(make(F, "マッピング・プライマリディスプレイ(&P)",
                                        [this] { ActionFileTabletPrimaryExecute(ActionFileTabletPrimary); }));
  ActionFileTabletHigh =
      check(make(F, "高精度の座標を使用する(&H)", [this] { ActionFileTabletHighExecute(ActionFileTabletHigh); }));
  ActionFileTabletSensitive = check(make(F, "スタイラスの感度を上げる(&B)",
                                         [this] { ActionFileTabletSensitiveExecute(ActionFileTabletSensitive); }));
  // Among the tablet rows this is the one wired through makeA, so AfterAction follows its handler;
  // the others use make and get no refresh from the wiring.
  ActionFileTabletMouse = check(makeA(F, "マウス座標を使う (描画位置のずれ対策) (&M)",
                                      [this] { ActionFileTabletMouseExecute(ActionFileTabletMouse); }));
  ActionFileEnv = make(F, "環境設定(&E)...", [this] { ActionFileEnvExecute(ActionFileEnv); });
  ActionFileShortcut = make(F, "ショートカット設定...", [this] { ActionFileShortcutExecute(ActionFileShortcut); });

  // ---- Edit ----
  std::vector<QAction*>& E = ActionListEdit;
  ActionEditCopyMerged =
      make(E, "コピー / 統合状態(&B)", [this] { ActionEditCopyMergedExecute(ActionEditCopyMerged); });
  // Calls LayerFill directly with 1 for the pattern fill, without an Execute handler of its own,
  // and leaves the refresh to makeA.
  ActionEditFillPat = makeA(E, "パターン塗りつぶし(&P)...", [this] { LayerFill(1); });
  ActionEditDeleteDraft =
      make(E, "下書きレイヤーを全て削除(&J)", [this] { ActionEditDeleteDraftExecute(ActionEditDeleteDraft); });

  // ---- Select ----
  std::vector<QAction*>& S = ActionListSelect;
  // DoSelect2 serves three rows by number: 0 turns the layer into the selection, 1 adds the layer
  // to the selection, 2 selects the range of the foreground colour. A new row needs a number that
  // DoSelect2 knows.
  ActionSelectConvert = make(S, "レイヤーの選択範囲化(&L)", [this] { DoSelect2(0); });
  ActionSelectConvertAdd = make(S, "レイヤーを選択範囲に追加(&M)", [this] { DoSelect2(1); });
  ActionSelectFore = make(S, "前景色の範囲を選択範囲化(&F)", [this] { DoSelect2(2); });
  ActionSelectAnts =
      check(makeA(S, "選択範囲を蟻表示(&N)", [this] { ActionSelectAntsExecute(ActionSelectAnts); }));
  ActionSelectColor =
      check(makeA(S, "マスク部分をカラー表示(&K)", [this] { ActionSelectColorExecute(ActionSelectColor); }));
  ActionSelectSettings = makeA(S, "表示設定(&V)...", [this] { ActionSelectSettingsExecute(ActionSelectSettings); });

  // ---- Filter: each remembers its number for the repeat ----
  std::vector<QAction*>& T = ActionListFilter;
  // The list is captured by reference, which is fine because this helper is used only inside the
  // function. The stored lambda outlives it and so takes kind by value; a reference there would
  // dangle by the time of the first click.
  const auto filter = [this, make, &T](const char* caption, int kind) {
    return make(T, caption, [this, kind] { FilterActionExecute(kind); });
  };
  // The number alone tells FilterActionExecute which filter to run, so changing one sends the row
  // to a different filter. The numbers are not consecutive: 5, 11, 13, 17, 22 and 23 are not used
  // here, while FillMenus also lists filter rows that are not made here, such as
  // ActionFilterColorHSV.
  ActionFilterColorLevel = filter("レベル補正(&L)...", 1);
  ActionFilterColorTonecurve = filter("トーンカーブ(&V)...", 2);
  ActionFilterColorChannelAmp = filter("チャンネル増幅(&C)...", 3);
  ActionFilterColorChannelOp = filter("チャンネル操作(&O)...", 4);
  ActionFilterColorBalance = filter("カラーバランス(&B)...", 6);
  ActionFilterColorChromaticAbe = filter("色収差/RGBずらし(&A)...", 7);
  ActionFilterColorMonoY = filter("モノクロ化 / 輝度(&M)", 8);
  ActionFilterColorMonoRGB = filter("モノクロ化 / RGB平均(&N)", 9);
  ActionFilterNegaPosi = filter("ネガポジ反転", 10);
  ActionFilterColorGradmap = filter("グラデーションマップ(&G)...", 12);
  ActionFilterBlurMotion = filter("移動ぼかし(&M)...", 14);
  ActionFilterBlurRadial = filter("放射状ぼかし(&R)...", 15);
  ActionFilterBlurLens = filter("レンズぼかし(&L)...", 16);
  ActionFilterPixelNoise = filter("ノイズ(&N)...", 18);
  ActionFilterDrawConcent = filter("集中線(&L)...", 19);
  ActionFilterDrawRyusen = filter("流線(&R)...", 20);
  ActionFilterDrawUni = filter("ウニフラッシュ(&U)...", 21);
  ActionFilterDrawWagara = filter("和柄(&J)...", 24);

  // ---- View ----
  std::vector<QAction*>& V = ActionListView;
  // The zoom is a factor, not a percentage: 1.0 is 100% and 0.125 is 12.5%. The caption and the
  // factor are written separately, so both must be changed together.
  const auto zoom = [this, make, &V](const char* caption, double z) {
    return make(V, caption, [this, z] { SetZoom(z); });
  };
  ActionViewConst12 = zoom("12.5%", 0.125);
  ActionViewConst25 = zoom("25%", 0.25);
  // The caption is rounded but the factor is a true third, so three image pixels fall on one
  // screen pixel. The operands must stay floating point, since 1 / 3 in integers would give a zoom
  // of 0.
  ActionViewConst33 = zoom("33%", 1.0 / 3.0);
  ActionViewConst50 = zoom("50%", 0.5);
  ActionViewConst66 = zoom("66%", 2.0 / 3.0);
  ActionViewConst100 = zoom("100%", 1.0);
  ActionViewConst150 = zoom("150%", 1.5);
  ActionViewConst200 = zoom("200%", 2.0);
  ActionViewConst300 = zoom("300%", 3.0);
  ActionViewOpenFit =
      check(makeA(V, "オープン時に表示倍率調整(&F)", [this] { ActionViewOpenFitExecute(ActionViewOpenFit); }));
  ActionViewCMS = check(
      make(V, "カラープロファイルを適用して表示(&C)", [this] { ActionViewCMSExecute(ActionViewCMS); }));
  ActionViewCMSCMYK =
      check(make(V, "CMYKソフトプルーフ(&Y)", [this] { ActionViewCMSCMYKExecute(ActionViewCMSCMYK); }));
  ActionViewCMSSettings =
      make(V, "カラーマネジメント設定(&K)...", [this] { ActionViewCMSSettingsExecute(ActionViewCMSSettings); });
  ActionViewRuler = check(makeA(V, "ルーラー表示(&R)", [this] { ActionViewRulerExecute(ActionViewRuler); }));
  ActionViewGrid = check(makeA(V, "グリッド表示(&G)", [this] { ActionViewGridExecute(ActionViewGrid); }));
  ActionViewPixelGrid = check(makeA(V, "拡大時のピクセル単位グリッドの表示",
                                    [this] { ActionViewPixelGridExecute(ActionViewPixelGrid); }));
  ActionViewBrushSize =
      check(makeA(V, "ブラシサイズの表示(&W)", [this] { ActionViewBrushSizeExecute(ActionViewBrushSize); }));
  ActionViewLayerPreview = check(
      makeA(V, "レイヤープレビュー(&P)", [this] { ActionViewLayerPreviewExecute(ActionViewLayerPreview); }));
  ActionViewLayerPreviewSettings = make(V, "レイヤープレビュー設定(&O)...", [this] {
    ActionViewLayerPreviewSettingsExecute(ActionViewLayerPreviewSettings);
  });
  ActionViewOnion = check(make(V, "アニメーションモード(&A)", [this] { ActionViewOnionExecute(ActionViewOnion); }));

  // ---- Snap ----
  std::vector<QAction*>& N = ActionListSnap;
  ActionSnapOff = check(make(N, "Off", [this] { ActionSnapOffExecute(ActionSnapOff); }));
  ActionSnapBrushPara = check(make(N, "平行スナップ", [this] { ActionSnapBrushParaExecute(ActionSnapBrushPara); }));
  // Numbers 2 to 7 pick the kind of brush snap, while off and parallel go through handlers of
  // their own.
  ActionSnapBrushXY = check(make(N, "縦横スナップ", [this] { SnapBrushExecute(2); }));
  ActionSnapBrushVanish = check(make(N, "消失点スナップ", [this] { SnapBrushExecute(3); }));
  ActionSnapBrushRadial = check(make(N, "放射状スナップ", [this] { SnapBrushExecute(4); }));
  ActionSnapBrushCircle = check(make(N, "同心円スナップ", [this] { SnapBrushExecute(5); }));
  ActionSnapBrushCurve = check(make(N, "曲線スナップ", [this] { SnapBrushExecute(6); }));
  ActionSnapBrush3D = check(make(N, "3Dスナップ", [this] { SnapBrushExecute(7); }));
  // Shape snaps are numbered separately from brush snaps: 2 means centimetres for SnapShapeExecute
  // but horizontal and vertical lines for SnapBrushExecute, so the two sets must not be mixed.
  ActionSnapShapeGrid = check(make(N, "グリッド", [this] { SnapShapeExecute(1); }));
  ActionSnapShapeCm = check(make(N, "cm", [this] { SnapShapeExecute(2); }));
  ActionSnapShapeMm = check(make(N, "mm", [this] { SnapShapeExecute(3); }));
  // Both drawing rows share one handler; false draws the curve plainly and true draws it with the
  // tapered ends named in the next caption.
  ActionSnapDraw = make(N, "曲線スナップを描画(&C)", [this] { ActionSnapDrawExecute(false); });
  ActionSnapDrawIri = make(N, "曲線スナップを描画 (入り抜き) (&I)", [this] { ActionSnapDrawExecute(true); });
  ActionSnapSave = make(N, "ブラシスナップの保存(&S)...", [this] { SaveSnap(); });

  // ---- Colour ----
  std::vector<QAction*>& C = ActionListColor;
  ActionColorBar = check(make(C, "色相バー", [this] { ColorPickerExecute(0); }));
  ActionColorWheel = check(make(C, "色相環", [this] { ColorPickerExecute(1); }));
  ActionColorShowLarge =
      check(make(C, "パレットを大きく表示", [this] { ActionColorShowLargeExecute(ActionColorShowLarge); }));
  ActionColorLockPalette =
      check(make(C, "パレットのロック", [this] { ActionColorLockPaletteExecute(ActionColorLockPalette); }));
  ActionColorImportPal =
      make(C, "カラーパレットのインポート...", [this] { ActionColorImportPalExecute(ActionColorImportPal); });
  ActionColorExportPal =
      make(C, "カラーパレットのエクスポート...", [this] { ActionColorExportPalExecute(ActionColorExportPal); });
  ActionColorImportAco =
      make(C, "カラーパレットのインポート (ACO)...", [this] { ActionColorImportAcoExecute(ActionColorImportAco); });
  ActionColorExportAco = make(C, "カラーパレットのエクスポート (ACO)...",
                              [this] { ActionColorExportAcoExecute(ActionColorExportAco); });
  // The three colour modes of the earlier rows check their state in the menu.
  for (QAction* a : {ActionColorForeBg, ActionColorTrans}) {
    // These two actions are not made in this function, so a null one is skipped rather than
    // dereferenced.
    if (a != nullptr) a->setCheckable(true);
  }

  // ---- Tool: by toolbar index ----
  static const char* const kToolCaption[28] = {
      "ブラシ",     "消しゴム",   "ドット",       "スタンプ",   "歪み",         "囲って塗る",   "矩形",
      "楕円",       "多角形",     "ライン",       "フレーム",   "矩形フレーム", "オブジェクト操作", "フレーム分割",
      "塗りつぶし", "グラデーション", "テキスト", "移動",       "矩形選択",     "楕円選択",     "多角形選択",
      "投げなわ選択", "自動選択", "選択ペン",     "スポイト",   "定規",         "手のひら",     "手のひら (回転)"};
  // The index is the tool's number, its place in ActionTool and its place in the caption table,
  // all at once. ActionTool must hold no more than 28 entries or the loop reads past the captions.
  // FillMenus cuts its groups by the same numbers, so inserting a tool in the middle means
  // shifting those ranges as well.
  for (int i = 0; i < int(ActionTool.size()); ++i) {
    // i is captured by value, so each row keeps its own number; i = 14 gives the fill row, which
    // runs ActionToolExecute(14).
    ActionTool[size_t(i)] = check(make(ActionListTool, kToolCaption[i], [this, i] { ActionToolExecute(i); }));
  }

  // ---- Window ----
  std::vector<QAction*>& W = ActionListWindow;
  ActionWindowNewView =
      make(W, "キャンバスの新規ビュー(&V)...", [this] { ActionWindowNewViewExecute(ActionWindowNewView); });
  // Each window row is a tick that calls ToggleToolWindow with the window's number and then
  // refreshes.
  const auto toggle = [this, makeA, check, &W](const char* caption, int window) {
    return check(makeA(W, caption, [this, window] { ToggleToolWindow(window); }));
  };
  ActionWindowNavi = toggle("ナビゲータの表示(&N)", 0);
  ActionWindowLayer = toggle("レイヤーの表示(&L)", 1);
  ActionWindowLayerInfo = toggle("レイヤー情報の表示(&O)", 2);
  ActionWindowBrush = toggle("ブラシ/パターンの表示(&B)", 3);
  ActionWindowBrushControl = toggle("ブラシコントロールの表示(&K)", 4);
  ActionWindowColor = toggle("カラーの表示(&C)", 5);
  ActionWindowPalette = toggle("パレットの表示(&P)", 6);
  // The numbers identify windows, not rows: this one jumps from 6 to 11, so they cannot be derived
  // from menu order.
  ActionWindowUndo = toggle("取り消し・やり直しの表示(&U)", 11);
  // Its Tab key is taken by the application hook before focus navigation can use it.
  ActionWindowTab = make(W, "ウィンドウを一時的に隠す(&T)", [this] { ActionWindowTabExecute(ActionWindowTab); });
  // Tab is answered by the frame's hook before focus navigation sees it; the menu shows it.
  ActionWindowTab->setShortcut(QKeySequence(Qt::Key_Tab));
  // Replaces the application-wide context that make has set. With that context left in place, Qt's
  // shortcut matching would claim Tab across the whole program and compete with the hook; widget
  // context keeps the key text in the menu and narrows the match to a focused widget that holds
  // the action.
  ActionWindowTab->setShortcutContext(Qt::WidgetShortcut);
  ActionWindowTabSettings =
      make(W, "隠すウィンドウの設定(&H)...", [this] { ActionWindowTabSettingsExecute(ActionWindowTabSettings); });
  ActionWindowInit = make(W, "位置の初期化(&I)...", [this] { ActionWindowInitExecute(ActionWindowInit); });
  ActionWindowCanvasFix =
      make(W, "キャンバスの初期位置に設定(&F)", [this] { ActionWindowCanvasFixExecute(ActionWindowCanvasFix); });
  ActionWindowLightUI = check(make(W, "ライトUI", [this] { ActionWindowThemeExecute(false); }));
  ActionWindowDarkUI = check(make(W, "ダークUI", [this] { ActionWindowThemeExecute(true); }));

  // ---- Help and the keyboard-only commands ----
  std::vector<QAction*>& X = ActionListEtc;
  ActionHelpVersion = makeA(X, "バージョン情報(&V)...", [this] { ActionHelpVersionExecute(ActionHelpVersion); });
  ActionHelpDevBench = make(X, "Benchmark...", [this] { ActionHelpDevBenchExecute(ActionHelpDevBench); });
  ActionHelpDevTest = make(X, "Draw Test...", [this] { ActionHelpDevTestExecute(ActionHelpDevTest); });
  ActionHelpDebug = (make(X, "デバッグ表示(&S)", [this] { ActionHelpDebugExecute(ActionHelpDebug); }));
  ActionHelpMT = check(make(X, "マルチスレッド処理による高速化(&M)", [this] { ActionHelpMTExecute(ActionHelpMT); }));
  // The row starts ticked. setChecked emits toggled but not triggered, so ActionHelpMTExecute does
  // not run here.
  ActionHelpMT->setChecked(true);

  // Takes a pointer to a TFormLayer method, so any method with no arguments and no result can
  // become a row in one line. The rows go into ActionListEtc and appear in none of the menus laid
  // out below; they reach the keyboard when that list is added to the frame.
  const auto layer = [this, make, &X](const char* caption, void (TFormLayer::*op)()) {
    return make(X, caption, [this, op] {
      // The prelude runs before the layer command, and it runs even when there is no layer window.
      LayerPrelude();
      // FormLayer is read when the command fires, not when the row is built, so the window may be
      // created after this table. While it is null the command ends after the prelude.
      if (FormLayer != nullptr) (FormLayer->*op)();
    });
  };
  ActionLayerAdd1 = layer("追加・1bpp / モノクロ(&M)", &TFormLayer::AddLayer1);
  ActionLayerAdd8 = layer("追加・8bpp / グレー(&G)", &TFormLayer::AddLayer8);
  ActionLayerAdd32 = layer("追加・32bpp / カラー(&T)", &TFormLayer::AddLayer32);
  ActionLayerAdd64 = layer("Add 64", &TFormLayer::AddLayer64);
  ActionLayerAdd16 = layer("Add 16", &TFormLayer::AddLayer16);
  ActionLayerAddPen = layer("Add Pen", &TFormLayer::AddLayerPen);
  ActionLayerAddLM = layer("レイヤーマスクを追加", &TFormLayer::AddLayerLM);
  ActionLayerRemoveLM = layer("レイヤーマスクの削除", &TFormLayer::RemoveLayerLM);
  ActionLayerApplyLM = layer("レイヤーマスクを適用", &TFormLayer::ApplyLayerLM);
  ActionLayerEnableLM = layer("レイヤーマスクを有効にする", &TFormLayer::EnableLayerLM);
  ActionLayerAddVector = layer("追加・ベクター(&V)", &TFormLayer::AddLayerVector);
  ActionLayerAddFolder = layer("追加・フォルダー(&F)", &TFormLayer::AddLayerFolder);
  ActionLayerAddMask = layer("追加・マスク (8bpp)(&Q)", &TFormLayer::AddLayerMask);
  ActionLayerAddStencil = layer("追加・ステンシル (8bpp)(&W)", &TFormLayer::AddLayerStencil);
  ActionLayerProtectAlpha = layer("ActionLayerProtectAlpha", &TFormLayer::OnProtectAlpha);
  ActionLayerClipping = layer("ActionLayerClipping", &TFormLayer::OnClipping);
  ActionLayerLock = layer("ActionLayerLock", &TFormLayer::OnLock);
  ActionLayerDup = layer("複製(&C)", &TFormLayer::OnDuplicate);
  ActionLayerRaster = layer("ラスタライズ(&R)...", &TFormLayer::OnRasterize);
  ActionLayerMask = layer("下のレイヤーのマスクにする(&K)", &TFormLayer::OnMask);
  ActionLayerMaskInv = layer("下のレイヤーのステンシルにする(&I)", &TFormLayer::OnMaskInv);
  ActionLayerProp = layer("プロパティ(&P)...", &TFormLayer::OnProp);
  ActionLayerDelete = layer("削除(&D)", &TFormLayer::OnDelete);
  ActionLayerMergeDown = layer("下のレイヤに統合(&C)", &TFormLayer::OnMergeDown);
  ActionLayerMergeFolder = layer("フォルダ内の結合(&G)", &TFormLayer::OnMergeFolder);
  ActionLayerMergeSelected = layer("選択済みレイヤーの結合(&L)", &TFormLayer::OnMergeSelected);
  ActionLayerFore2Layer = layer("前景色をレイヤーカラーに", &TFormLayer::OnFore2Layer);
  ActionLayerLayer2Fore = layer("レイヤーカラーを前景色に", &TFormLayer::OnLayer2Fore);
  ActionLayerCombineFolder = layer("フォルダにまとめる(&L)", &TFormLayer::CombineFolder);

  // Same pattern as the layer rows but without a prelude: the command goes straight to the brush
  // window and does nothing while that window is null.
  const auto brush = [this, make, &X](const char* caption, void (TFormBrush::*op)()) {
    return make(X, caption, [op] {
      if (FormBrush != nullptr) (FormBrush->*op)();
    });
  };
  ActionBrushPrev = brush("前のブラシを選択", &TFormBrush::OnPrevBrush);
  ActionBrushNext = brush("次のブラシを選択", &TFormBrush::OnNextBrush);
  ActionBrushLarge = brush("直径を大きくする", &TFormBrush::OnLargeSize);
  ActionBrushSmall = brush("直径を小さくする", &TFormBrush::OnSmallSize);

  // ---- Rows that are not actions ----
  for (int i = 0; i < int(ReOpenItem.size()); ++i) {
    // These rows get no caption and join no action list. The click handler receives only the slot
    // index, so what a slot stands for must be looked up by the same index.
    ReOpenItem[size_t(i)] = new QAction(this);
    QObject::connect(ReOpenItem[size_t(i)], &QAction::triggered, this, [this, i] { ReOpenItemClick(i); });
  }
  // One loop fills two arrays, opening from a recent folder and saving into one, with the same
  // index meaning the same slot in both. ReSaveFolder must be at least as long as ReOpenFolder;
  // any further entries would stay unbuilt.
  for (int i = 0; i < int(ReOpenFolder.size()); ++i) {
    ReOpenFolder[size_t(i)] = new QAction(this);
    QObject::connect(ReOpenFolder[size_t(i)], &QAction::triggered, this, [this, i] { ReOpenFolderClick(i); });
    ReSaveFolder[size_t(i)] = new QAction(this);
    QObject::connect(ReSaveFolder[size_t(i)], &QAction::triggered, this, [this, i] { ReSaveFolderClick(i); });
  }
  // Numbered snap slots, listed at the foot of the snap menu; slot i calls SnapItemClick(i).
  for (int i = 0; i < int(SnapSlotItem.size()); ++i) {
    SnapSlotItem[size_t(i)] = new QAction(this);
    QObject::connect(SnapSlotItem[size_t(i)], &QAction::triggered, this, [this, i] { SnapItemClick(i); });
  }
  // One row per child window slot, placed at the end of the window menu; choosing row i activates
  // child i.
  for (int i = 0; i < int(MDIChildItem.size()); ++i) {
    MDIChildItem[size_t(i)] = new QAction(this);
    QObject::connect(MDIChildItem[size_t(i)], &QAction::triggered, this, [this, i] { ActivateChild(i); });
  }
  // This separator belongs to the frame and is kept in a member, so it survives clear() and can be
  // shown or hidden by name, which the lines added through AddAll cannot.
  MDIChildSepalate = new QAction(this);
  MDIChildSepalate->setSeparator(true);

  // The keyboard-only commands answer their keys through the frame.
  addActions(QList<QAction*>(ActionListEtc.begin(), ActionListEtc.end()));

  // FillMenus neither clears nor fills the help menu, it only connects its opening and closing, so
  // the help rows are left to this call.
  BuildHelpMenu();
  // Must stay after all the rows above: a pointer still null at this point would turn into a
  // separator, or be passed to addAction as null in the loops over the arrays.
  FillMenus();
}

// Empties nine menus and lays them out again in their final order, creating the submenus on the
// way. Rows are only ever appended, apart from the hidden zoom row, so the order of the statements
// is the order on screen. The submenus and the connections at the end are made anew on each call,
// so a second call would run every opening handler twice.
void TMainForm::FillMenus() {
  for (QMenu* m : {FileItem, EditItem, SelectItem, FilterItem, ViewItem, SnapItem, ColorItem, ToolItem, WindowItem}) {
    // clear() removes the rows put there by the earlier builders. It deletes only actions that the
    // menu itself owns, so commands whose parent is the frame survive and can be added again
    // below.
    m->clear();
  }

  // Each submenu is built and filled first, then hung into its parent with addMenu at the right
  // point. The holder member receives the caption row, which lets other code enable or hide the
  // whole submenu through one action.
  FileRecentFileItem = Holder(this, "最近使ったファイル(&R)", &ActionFileRecentFile);
  for (QAction* a : ReOpenItem) FileRecentFileItem->addAction(a);
  FileRecentFolderItem = Holder(this, "最近使ったフォルダ(&D)", &ActionFileRecentFolder);
  for (QAction* a : ReOpenFolder) FileRecentFolderItem->addAction(a);
  FileSaveAsFolderItem = Holder(this, "最近使ったフォルダに保存(&G)", nullptr);
  for (QAction* a : ReSaveFolder) FileSaveAsFolderItem->addAction(a);
  FileRasterItem = Holder(this, "統合イメージ(&I)", &ActionFileRasterize);
  AddAll(FileRasterItem, {ActionFileRasterizeNew, ActionFileRasterizeClip, ActionFileRasterCMYK});
  FileTabletItem = Holder(this, "タブレット(&T)", &ActionFileTablet);
  AddAll(FileTabletItem, {ActionFileTabletApiBoth, ActionFileTabletApiWintab, ActionFileTabletApiWin32, nullptr,
                          ActionFileTabletInit, ActionFileTabletStd, ActionFileTabletPrimary, ActionFileTabletHigh,
                          nullptr, ActionFileTabletSensitive, ActionFileTabletMouse});
  AddAll(FileItem, {ActionFileNew, ActionFileProject, ActionFileClipboard, ActionFileOpen});
  // addMenu appends like addAction, which is why the file rows are split into several AddAll calls
  // around the submenus.
  FileItem->addMenu(FileRecentFileItem);
  FileItem->addMenu(FileRecentFolderItem);
  AddAll(FileItem, {nullptr, ActionFileClose, ActionFileSave, ActionFileSaveAs});
  FileItem->addMenu(FileSaveAsFolderItem);
  FileItem->addSeparator();
  FileItem->addMenu(FileRasterItem);
  AddAll(FileItem, {ActionFileSerial, nullptr, ActionFileTimelapseBegin, ActionFileTimelapseEnd, nullptr,
                    ActionFilePrint, ActionFilePrintSettings, nullptr});
  FileItem->addMenu(FileTabletItem);
  AddAll(FileItem, {ActionFileEnv, ActionFileShortcut, nullptr, ActionFileQuit});

  EditRotateItem = Holder(this, "画像の回転(&T)", &ActionEditRotate);
  AddAll(EditRotateItem, {ActionEditRotateRight, ActionEditRotateLeft, ActionEditRotate180, nullptr,
                          ActionEditRotateMirror, ActionEditRotateUpside});
  AddAll(EditItem, {ActionEditUndo, ActionEditRedo, nullptr, ActionEditCut, ActionEditCopy, ActionEditCopyMerged,
                    ActionEditPaste, nullptr, ActionEditFill, ActionEditFillPat, ActionEditClear,
                    ActionEditClearThrough, nullptr, ActionEditCrop, ActionEditResample, ActionEditResize});
  EditItem->addMenu(EditRotateItem);
  AddAll(EditItem, {nullptr, ActionEditLayerMerge, ActionEditDeleteDraft});

  AddAll(SelectItem, {ActionSelectAll, ActionSelectClear, ActionSelectInverse, nullptr, ActionSelectExpand,
                      ActionSelectContract, ActionSelectGauss, ActionSelectRect, nullptr, ActionSelectConvert,
                      ActionSelectConvertAdd, ActionSelectFore, nullptr, ActionSelectTransform, ActionSelectMesh,
                      nullptr, ActionSelectBorder, nullptr, ActionSelectAnts, ActionSelectColor,
                      ActionSelectSettings});

  FilterColorItem = Holder(this, "色調補正(&C)", &ActionFilterColor);
  AddAll(FilterColorItem, {ActionFilterColorLevel, ActionFilterColorTonecurve, ActionFilterColorChannelAmp,
                           ActionFilterColorChannelOp, ActionFilterColorHSV, ActionFilterColorBalance,
                           ActionFilterColorChromaticAbe, nullptr, ActionFilterColorMonoY, ActionFilterColorMonoRGB,
                           ActionFilterNegaPosi, ActionFilterColorPoster, ActionFilterColorGradmap});
  FilterSharpItem = Holder(this, "シャープ(&S)", &ActionFilterSharp);
  AddAll(FilterSharpItem, {ActionFilterSharpUnsharp});
  FilterBlurItem = Holder(this, "ぼかし(&B)", &ActionFilterBlur);
  AddAll(FilterBlurItem, {ActionFilterBlurGauss, ActionFilterBlurMotion, ActionFilterBlurRadial, ActionFilterBlurLens});
  FilterPixelItem = Holder(this, "ピクセレート(&P)", &ActionFilterPixel);
  AddAll(FilterPixelItem, {ActionFilterPixelMosaic, ActionFilterPixelNoise});
  FilterDrawItem = Holder(this, "描画(&D)", &ActionFilterDraw);
  AddAll(FilterDrawItem, {ActionFilterDrawConcent, ActionFilterDrawRyusen, ActionFilterDrawUni, nullptr,
                          ActionFilterDrawCloud, ActionFilterDrawSand, ActionFilterDrawWagara});
  // The repeat row stands first, above a separator, and the five filter groups follow in the order
  // of the loop below.
  AddAll(FilterItem, {ActionFilterRetry, nullptr});
  for (QMenu* m : {FilterColorItem, FilterSharpItem, FilterBlurItem, FilterPixelItem, FilterDrawItem}) {
    FilterItem->addMenu(m);
  }

  ViewConstItem = Holder(this, "表示倍率(&Z)", &ActionViewConst);
  AddAll(ViewConstItem, {ActionViewConst12, ActionViewConst25, ActionViewConst33, ActionViewConst50,
                         ActionViewConst66, ActionViewConst100, ActionViewConst150, ActionViewConst200,
                         ActionViewConst300});
  // The second "100%" row is a menu item of its own, bound to the fixed zoom, not a command. It
  // stays hidden: the submenu would list "100%" twice, one under the other.
  ViewZoom100bItem = new QAction(QStringLiteral("100%"), this);
  QObject::connect(ViewZoom100bItem, &QAction::triggered, this, [this] { SetZoom(1.0); });
  // insertAction puts the row in front of the one named, so it lands just after the ordinary 100%
  // row. The 150% row must already be in the submenu, or Qt would append the new row at the end
  // instead.
  ViewConstItem->insertAction(ActionViewConst150, ViewZoom100bItem);
  ViewZoom100bItem->setVisible(false);
  AddAll(ViewItem, {ActionViewZoomIn, ActionViewZoomOut, ActionViewFit});
  ViewItem->addMenu(ViewConstItem);
  AddAll(ViewItem, {ActionViewOpenFit, nullptr, ActionViewLeft, ActionViewRight, ActionViewFlip,
                    ActionViewFlipInit, ActionViewActiveLayer, nullptr, ActionViewTransBG, ActionViewBGColor,
                    ActionViewOnion, nullptr, ActionViewCMS, ActionViewCMSCMYK, ActionViewCMSSettings, nullptr,
                    ActionViewRuler, ActionViewGrid, ActionViewPixelGrid, ActionViewGridSettings,
                    ActionViewBrushSize, nullptr, ActionViewLayerPreview, ActionViewLayerPreviewSettings});

  SnapBrushItem = Holder(this, "ブラシスナップ(&B)", &ActionSnapBrush);
  AddAll(SnapBrushItem, {ActionSnapBrushPara, ActionSnapBrushXY, ActionSnapBrushVanish, ActionSnapBrushRadial,
                         ActionSnapBrushCircle, ActionSnapBrushCurve, ActionSnapBrush3D});
  SnapShapeItem = Holder(this, "図形スナップ(&P)", &ActionSnapShape);
  AddAll(SnapShapeItem, {ActionSnapShapeGrid, ActionSnapShapeCm, ActionSnapShapeMm});
  AddAll(SnapItem, {ActionSnapOff});
  SnapItem->addMenu(SnapBrushItem);
  SnapItem->addMenu(SnapShapeItem);
  // The closing null draws the line between the commands and the numbered slots that the next loop
  // appends.
  AddAll(SnapItem, {nullptr, ActionSnapDraw, ActionSnapDrawIri, nullptr, ActionSnapSave, nullptr});
  for (QAction* a : SnapSlotItem) SnapItem->addAction(a);

  AddAll(ColorItem, {ActionColorInit, ActionColorSwap, nullptr, ActionColorForeBg, ActionColorTrans,
                     ActionColorToggle, nullptr, ActionColorBar, ActionColorWheel, nullptr, ActionColorShowLarge,
                     ActionColorLockPalette, nullptr, ActionColorImportPal, ActionColorExportPal,
                     ActionColorImportAco, ActionColorExportAco});

  ToolBrushGroupItem = Holder(this, "ブラシ(&B)", &ActionToolBrushGroup);
  ToolShapeGroupItem = Holder(this, "図形(&S)", &ActionToolShapeGroup);
  ToolSelectGroupItem = Holder(this, "選択範囲(&E)", &ActionToolSelectGroup);
  // The groups are half-open ranges of tool numbers: 0 to 4 are the brushes (brush to distortion),
  // 5 to 16 the shapes (enclosed fill to text), 18 to 23 the selections (rectangle to selection
  // pen). Numbers 17 and 24 to 27, which are move, eyedropper, ruler and the two hands, belong to
  // no group; the named rows under the separator cover those tools.
  for (int i = 0; i < 5; ++i) ToolBrushGroupItem->addAction(ActionTool[size_t(i)]);
  for (int i = 5; i < 17; ++i) ToolShapeGroupItem->addAction(ActionTool[size_t(i)]);
  for (int i = 18; i < 24; ++i) ToolSelectGroupItem->addAction(ActionTool[size_t(i)]);
  for (QMenu* m : {ToolBrushGroupItem, ToolShapeGroupItem, ToolSelectGroupItem}) ToolItem->addMenu(m);
  AddAll(ToolItem, {nullptr, ActionToolMove, ActionToolSpoit, ActionToolRuler, ActionToolHandMove,
                    ActionToolHandRot});

  // The members' separator comes last in this list so that the child window rows, added right
  // after it, stand below the line.
  AddAll(WindowItem, {ActionWindowNewView, nullptr, ActionWindowNavi, ActionWindowLayer, ActionWindowLayerInfo,
                      ActionWindowBrush, ActionWindowBrushControl, ActionWindowColor, ActionWindowPalette,
                      ActionWindowUndo, nullptr, ActionWindowTab, ActionWindowTabSettings, ActionWindowInit,
                      ActionWindowCanvasFix, nullptr, ActionWindowLightUI, ActionWindowDarkUI, MDIChildSepalate});
  for (QAction* a : MDIChildItem) WindowItem->addAction(a);

  // Each opening sets its menu from the defaults; the closing gives the keys back every command,
  // whose handlers make their own checks.
  const std::array<std::pair<QMenu*, void (TMainForm::*)()>, 10> clicks{{
      {FileItem, &TMainForm::FileItemClick},
      {EditItem, &TMainForm::EditItemClick},
      {SelectItem, &TMainForm::SelectItemClick},
      {FilterItem, &TMainForm::FilterItemClick},
      {ViewItem, &TMainForm::ViewItemClick},
      {SnapItem, &TMainForm::SnapItemClick},
      {ColorItem, &TMainForm::ColorItemClick},
      {ToolItem, &TMainForm::ToolItemClick},
      {WindowItem, &TMainForm::WindowItemClick},
      {HelpItem, &TMainForm::HelpItemClick},
  }};
  for (const auto& [menu, click] : clicks) {
    // click = click makes a real copy, since a structured binding cannot be captured directly
    // before C++20. The copy also outlives the local array, which is gone long before a menu
    // opens. aboutToShow is emitted before the menu appears, so the handler's changes are already
    // visible when it does.
    QObject::connect(menu, &QMenu::aboutToShow, this, [this, click = click] { (this->*click)(); });
    // A disabled QAction does not answer its shortcut, so a row greyed out for display would keep
    // its key dead after the menu has closed. Re-enabling on each close prevents that.
    QObject::connect(menu, &QMenu::aboutToHide, this, [this] { EnableCommandKeys(); });
  }
  // Runs last, once all rows and submenus are in place, so it works on the finished layout.
  LinkMenuRows(*this);
}
