/*
 * Sets the Japanese texts of the windows' controls. The tables pair a control's name with the
 * property to set and its wording; kJapaneseTables ties them to a form name and a function that
 * gives the form. TranslateJapaneseDesign finds the form's table, names the form, turns the rows
 * into those of the shared appliers and hands them to TranslateToolWindow. It does so only while
 * the message language is Japanese, and the form's pointer must be set by then.
 * JapaneseDesignTables gives the same tables out as data, with no language check.
 */
#include "app/translation/japanese_design.h"

#include <array>
#include <string_view>
#include <vector>

#include "app/translation/translate_tools.h"
#include "app/dialogs/grid_set_win.h"
#include "app/frame/main_form.h"
#include "app/windows/brush/form_brush.h"
#include "app/windows/brush/form_brush_design.h"
#include "app/windows/layer/form_layer.h"
#include "app/windows/layer/form_layer_dialogs.h"
#include "app/windows/layer/form_layer_property.h"
#include "app/windows/project/form_project.h"
#include "app/windows/control/form_control.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {

// One wording for the anti-alias controls of the tool option, brush property and layer property
// tables. The layer menu's PopupAAMenu row has the word written out, so a change here does not
// reach it.
constexpr const char* kAntiAlias = "アンチエイリアス";

// to_array takes the count from the list, so rows can be added freely. The first row names the
// form itself and sets its title with WindowCaption; the others set the Caption of a control. A
// wording may repeat while the control names differ: 拡張 stands once each for the bucket, the fill
// lasso and the wand, and a new term has to go into the three rows.
constexpr auto kControlJapanese = std::to_array<TJapaneseRow>({
    {"FormControl", TSet::WindowCaption, "ツールオプション"},
    {"LabelNoToolOption", TSet::Caption, "ツールの設定はありません"},
    {"LabelLatency", TSet::Caption, "手ブレ補正"},
    {"CheckBoxBrushBezier", TSet::Caption, "曲線補間"},
    {"CheckBoxBrushPress", TSet::Caption, "筆圧適用"},
    {"CheckBoxBrushAA", TSet::Caption, kAntiAlias},
    {"CheckBoxBrushDither", TSet::Caption, "ディザ"},
    {"CheckBoxDotAA", TSet::Caption, kAntiAlias},
    {"CheckBoxBrushShape", TSet::Caption, "形状"},
    {"CheckBoxBrushSymm", TSet::Caption, "対称"},
    {"CheckBoxEraseDither", TSet::Caption, "ディザ"},
    {"LabelFillOpacity", TSet::Caption, "不透明度"},
    {"CheckBoxFillAA", TSet::Caption, kAntiAlias},
    {"CheckBoxFillCenter", TSet::Caption, "中心から"},
    {"CheckBoxFillOddEven", TSet::Caption, "奇偶規則"},
    {"CheckBoxFillAspect", TSet::Caption, "縦横比固定"},
    {"CheckBoxFillRound", TSet::Caption, "角丸"},
    {"LabelFillRoundRate", TSet::Caption, "比率"},
    {"LabelFillWidth", TSet::Caption, "線幅"},
    {"CheckBoxFillSymm", TSet::Caption, "対称"},
    {"RadioButtonVertex", TSet::Caption, "選択・操作"},
    {"RadioButtonVertexAdd", TSet::Caption, "(+)頂点の追加"},
    {"RadioButtonVertexDelete", TSet::Caption, "(-)頂点の削除"},
    {"RadioButtonVertexPick", TSet::Caption, "線の変形"},
    {"CheckBoxEnvDiv", TSet::Caption, "環境設定の値を使う"},
    {"LabelDivWidth", TSet::Caption, "左右間隔"},
    {"LabelDivHeight", TSet::Caption, "上下間隔"},
    {"LabelRefBucket", TSet::Caption, "参照"},
    {"LabelBucketExpand", TSet::Caption, "拡張"},
    {"CheckBoxBucketAA", TSet::Caption, kAntiAlias},
    {"CheckBoxBucketProtect", TSet::Caption, "線画を保護"},
    {"CheckBoxBucketLeak", TSet::Caption, "隙間を閉じる"},
    {"LabelBucketTole", TSet::Caption, "許容誤差"},
    {"CheckBoxClosed", TSet::Caption, "閉領域"},
    {"LabelFillLassoRef", TSet::Caption, "参照"},
    {"LabelFillLassoTole", TSet::Caption, "許容誤差"},
    {"CheckBoxFillLassoAA", TSet::Caption, kAntiAlias},
    {"LabelFillLassoExtend", TSet::Caption, "拡張"},
    {"LabelFillLassoDensity", TSet::Caption, "不透明度"},
    {"CheckBoxLassoLeak", TSet::Caption, "隙間を閉じる"},
    {"LabelGradColor", TSet::Caption, "色"},
    {"LabelGradType", TSet::Caption, "形状"},
    {"LabelGradSpread", TSet::Caption, "繰り返し"},
    {"CheckBoxTextAA", TSet::Caption, kAntiAlias},
    {"CheckBoxMoveActive", TSet::Caption, "クリックしたレイヤーを選択"},
    {"ButtonLayerDone", TSet::Caption, "位置を確定"},
    {"CheckBoxMoveUndo", TSet::Caption, "ドラッグごとに確定"},
    {"LabelMove", TSet::Caption, "1px 移動"},
    {"CheckBoxSelectAA", TSet::Caption, kAntiAlias},
    {"CheckBoxSelectCenter", TSet::Caption, "中心から"},
    {"CheckBoxSelectOddEven", TSet::Caption, "奇偶規則"},
    {"CheckBoxSelectAspect", TSet::Caption, "縦横比固定"},
    {"CheckBoxSelectRound", TSet::Caption, "角丸"},
    {"LabelSelectRoundRatio", TSet::Caption, "比率"},
    {"LabelRefWand", TSet::Caption, "参照"},
    {"LabelWandExpand", TSet::Caption, "拡張"},
    {"CheckBoxWandAA", TSet::Caption, kAntiAlias},
    {"CheckBoxWandRef", TSet::Caption, "選択範囲も参照"},
    {"CheckBoxWandLeak", TSet::Caption, "隙間を閉じる"},
    {"LabelWandTole", TSet::Caption, "許容誤差"},
    {"RadioButtonSelectPen", TSet::Caption, "ペン"},
    {"RadioButtonSelectErase", TSet::Caption, "消しゴム"},
    {"CheckBoxSelectPenAA", TSet::Caption, kAntiAlias},
    {"CheckBoxSpoitIgnore", TSet::Caption, "レイヤーカラーを無視"},
    {"CheckBoxSpoitDraft", TSet::Caption, "下書きレイヤーを無視"},
    {"CheckBoxSpoitTrans", TSet::Caption, "透明色を取得"},
    {"LabelSpoitAve", TSet::Caption, "平均化"},
    {"LabelStampMode", TSet::Caption, "モード"},
    {"LabelStampType", TSet::Caption, "タイプ"},
});

// BitBtnCancel, LabelName and LabelAA also stand in kLayerPropertyJapanese. They do not clash,
// since a table's rows are applied to its own form alone.
constexpr auto kBrushDesignJapanese = std::to_array<TJapaneseRow>({
    {"FormBrushDesign", TSet::WindowCaption, "ブラシのプロパティ"},
    {"BitBtnCancel", TSet::Caption, "キャンセル"},
    {"LabelName", TSet::Caption, "名前"},
    {"LabelStyle", TSet::Caption, "スタイル"},
    {"LabelSize", TSet::Caption, "サイズ"},
    {"LabelMin", TSet::Caption, "最小"},
    {"LabelAlpha", TSet::Caption, "不透明度"},
    {"LabelPressure", TSet::Caption, "筆圧の調整"},
    {"CheckBoxPressSize", TSet::Caption, "筆圧でサイズ"},
    {"CheckBoxPressTrans", TSet::Caption, "筆圧で不透明度"},
    {"CheckBoxSoft", TSet::Caption, "エッジをぼかす"},
    {"LabelStabi", TSet::Caption, "手ブレ補正 (ブラシごと)"},
    {"LabelBlend", TSet::Caption, "合成"},
    {"LabelTexture", TSet::Caption, "ブラシテクスチャ"},
    {"LabelTextureOp", TSet::Caption, "テクスチャ合成"},
    {"LabelTextureStr", TSet::Caption, "テクスチャ効果"},
    {"TabSheetPressure", TSet::Caption, "筆圧"},
    {"TabSheetTexture", TSet::Caption, "テクスチャ"},
    {"TabSheetColor", TSet::Caption, "色"},
    {"LabelDrawColor", TSet::Caption, "描画色 (クリックで指定)"},
    {"LabelAA", TSet::Caption, kAntiAlias},
    {"TabSheetPP", TSet::Caption, "後処理"},
    {"LabelPreset", TSet::Caption, "プリセット"},
    {"CheckBoxPP", TSet::Caption, "後処理を有効にする"},
});

// In a menu caption the letter after & is the item's access key. The Japanese words contain no
// such letter, so it follows in brackets, as in 複製(&U); a new wording changes the word and keeps
// the bracket. Pattern commands such as 移動... go without one.
constexpr auto kBrushJapanese = std::to_array<TJapaneseRow>({
    {"FormBrush", TSet::WindowCaption, "ブラシ"},
    {"BrushItem", TSet::MenuCaption, "ブラシ(&B)"},
    {"BrushAddItem", TSet::MenuCaption, "追加(&A)..."},
    {"BrushAddBitmapItem", TSet::MenuCaption, "追加 (ビットマップブラシ)(&B)..."},
    {"BrushAddScriptItem", TSet::MenuCaption, "追加 (スクリプト)(&S)..."},
    {"BrushAddGroupItem", TSet::MenuCaption, "グループを追加(&G)..."},
    {"BrushCopyItem", TSet::MenuCaption, "複製(&U)"},
    {"BrushDeleteItem", TSet::MenuCaption, "削除(&D)..."},
    {"BrushExportItem", TSet::MenuCaption, "エクスポート(&E)..."},
    {"BrushImportItem", TSet::MenuCaption, "インポート(&I)..."},
    {"BrushPrevItem", TSet::MenuCaption, "前のブラシ(&P)"},
    {"BrushNextItem", TSet::MenuCaption, "次のブラシ(&N)"},
    {"BrushLargeItem", TSet::MenuCaption, "サイズを大きく(&L)"},
    {"BrushSmallItem", TSet::MenuCaption, "サイズを小さく(&M)"},
    {"BrushSizeListItem", TSet::MenuCaption, "直径リスト(&L)..."},
    {"BrushPropertyItem", TSet::MenuCaption, "プロパティ(&R)..."},
    {"PatternItem", TSet::MenuCaption, "パターン(&P)"},
    {"PatternAddFileItem", TSet::MenuCaption, "追加 (ファイルから)"},
    {"PatternAddDocumentItem", TSet::MenuCaption, "追加 (キャンバスから)"},
    {"PatternMoveItem", TSet::MenuCaption, "移動..."},
    {"PatternNameItem", TSet::MenuCaption, "名前の編集..."},
    {"PatternFolderOpenItem", TSet::MenuCaption, "パターンフォルダを開く..."},
    {"PatternFolderCreateItem", TSet::MenuCaption, "パターンフォルダの作成..."},
    {"PatternDeleteItem", TSet::MenuCaption, "削除"},
    {"ViewBrushItem", TSet::MenuCaption, "表示(&V)"},
    {"ViewBrushPreviewItem", TSet::MenuCaption, "プレビューを表示(&P)"},
    {"ViewBrushStringItem", TSet::MenuCaption, "簡易表示(&S)"},
    {"ViewBrushThumbItem", TSet::MenuCaption, "サムネイル表示(&T)"},
    {"ViewPatternItem", TSet::MenuCaption, "表示(&V)"},
    {"ViewPatternNormalItem", TSet::MenuCaption, "標準"},
    {"ViewPatternListItem", TSet::MenuCaption, "リスト"},
    {"ViewPatternCatalogueItem", TSet::MenuCaption, "カタログ"},
    {"ViewPatternPreviewItem", TSet::MenuCaption, "プレビューを表示"},
    {"RenameGroupItem", TSet::MenuCaption, "グループ名の変更(&R)..."},
    {"DeleteGroupItem", TSet::MenuCaption, "グループの削除(&D)"},
    {"UpperGroupItem", TSet::MenuCaption, "グループを上へ(&U)"},
    {"LowerGroupItem", TSet::MenuCaption, "グループを下へ(&L)"},
});

// The SpeedButton rows set a Hint and the menu rows a MenuCaption, and the two are worded apart:
// SpeedButtonAdd32 says 32 bpp レイヤー, LayerAdd32Item says カラーレイヤー. Edit and pop-up rows differ too,
// as EditFore2LayerItem and PopupFore2Layer show, so a new term has to be looked for in each
// group. No row names the window itself, so this table leaves its title as it is.
constexpr auto kLayerJapanese = std::to_array<TJapaneseRow>({
    {"SpeedButtonAdd1", TSet::Hint, "1 bpp レイヤーを追加"},
    {"SpeedButtonAdd8", TSet::Hint, "8 bpp レイヤーを追加"},
    {"SpeedButtonAdd32", TSet::Hint, "32 bpp レイヤーを追加"},
    {"SpeedButtonAddVector", TSet::Hint, "ベクターレイヤーを追加"},
    {"SpeedButtonAddCustom", TSet::Hint, "カスタムレイヤーを追加"},
    {"SpeedButtonAddFolder", TSet::Hint, "レイヤーフォルダを追加"},
    {"SpeedButtonRemove", TSet::Hint, "レイヤーを削除"},
    {"LayerItem", TSet::MenuCaption, "レイヤー"},
    {"LayerAdd1Item", TSet::MenuCaption, "1bpp レイヤーを追加"},
    {"LayerAdd8Item", TSet::MenuCaption, "8bpp レイヤーを追加"},
    {"LayerAdd32Item", TSet::MenuCaption, "カラーレイヤーを追加"},
    {"LayerAddVectorItem", TSet::MenuCaption, "ベクターレイヤーを追加"},
    {"LayerAddFolderItem", TSet::MenuCaption, "フォルダレイヤーを追加"},
    {"LayerAdd64Item", TSet::MenuCaption, "64bpp レイヤーを追加"},
    {"LayerAdd16Item", TSet::MenuCaption, "16bpp レイヤーを追加"},
    {"LayerAddPenItem", TSet::MenuCaption, "ペンレイヤーを追加"},
    {"LayerAddMaskItem", TSet::MenuCaption, "マスクレイヤーを追加 (8bpp)"},
    {"LayerAddStencilItem", TSet::MenuCaption, "ステンシルレイヤーを追加 (8bpp)"},
    {"LayerAddCustomItem", TSet::MenuCaption, "カスタムレイヤーを追加"},
    {"LayerAddCustomCurrentItem", TSet::MenuCaption, "現在のレイヤーの設定を保存..."},
    {"LayerAddFileItem", TSet::MenuCaption, "ファイルから追加..."},
    {"LayerCopyItem", TSet::MenuCaption, "複製"},
    {"LayerRasterItem", TSet::MenuCaption, "ラスタライズ"},
    {"LayerCombineFolderItem", TSet::MenuCaption, "フォルダにまとめる"},
    {"LayerMaskItem", TSet::MenuCaption, "マスク"},
    {"LayerMaskInverseItem", TSet::MenuCaption, "ステンシル"},
    {"LayerPropertyItem", TSet::MenuCaption, "プロパティ..."},
    {"LayerDeleteItem", TSet::MenuCaption, "削除"},
    {"MaskItem", TSet::MenuCaption, "マスク"},
    {"LayerAddLMItem", TSet::MenuCaption, "レイヤーマスクを追加"},
    {"LayerRemoveLMItem", TSet::MenuCaption, "レイヤーマスクを削除"},
    {"LayerApplyLMItem", TSet::MenuCaption, "レイヤーマスクを適用"},
    {"LayerEnableLMItem", TSet::MenuCaption, "レイヤーマスクを有効にする"},
    {"EditItem", TSet::MenuCaption, "編集"},
    {"EditMergeItem", TSet::MenuCaption, "下のレイヤーと結合"},
    {"EditMergeFolderItem", TSet::MenuCaption, "フォルダを結合"},
    {"EditMergeSelectedItem", TSet::MenuCaption, "選択したレイヤーを結合"},
    {"EditStretchItem", TSet::MenuCaption, "拡大縮小..."},
    {"EditRotateItem", TSet::MenuCaption, "回転"},
    {"EditRotateMirrorItem", TSet::MenuCaption, "左右反転"},
    {"EditRotateUpsideItem", TSet::MenuCaption, "上下反転"},
    {"EditRotateRightItem", TSet::MenuCaption, "右に 90 度回転"},
    {"EditRotateLeftItem", TSet::MenuCaption, "左に 90 度回転"},
    {"EditRotate180Item", TSet::MenuCaption, "180 度回転"},
    {"EditRotateRadItem", TSet::MenuCaption, "角度を指定して回転..."},
    {"EditMoveItem", TSet::MenuCaption, "移動"},
    {"EditMoveOffsetItem", TSet::MenuCaption, "オフセットを指定..."},
    {"EditMoveTopLeftItem", TSet::MenuCaption, "左上に揃える"},
    {"EditMoveTopCenterItem", TSet::MenuCaption, "上中央に揃える"},
    {"EditMoveTopRightItem", TSet::MenuCaption, "右上に揃える"},
    {"EditMoveLeftCenterItem", TSet::MenuCaption, "左中央に揃える"},
    {"EditMoveCenterItem", TSet::MenuCaption, "中央に揃える"},
    {"EditMoveRightCenterItem", TSet::MenuCaption, "右中央に揃える"},
    {"EditMoveBottomLeftItem", TSet::MenuCaption, "左下に揃える"},
    {"EditMoveBottomCenterItem", TSet::MenuCaption, "下中央に揃える"},
    {"EditMoveBottomRightItem", TSet::MenuCaption, "右下に揃える"},
    {"EditExpandItem", TSet::MenuCaption, "拡張..."},
    {"EditContractItem", TSet::MenuCaption, "収縮..."},
    {"EditHomogenItem", TSet::MenuCaption, "均一化..."},
    {"EditFore2LayerItem", TSet::MenuCaption, "描画色 -> レイヤーカラー"},
    {"EditLayer2ForeItem", TSet::MenuCaption, "レイヤーカラー -> 描画色"},
    {"EtcDetailViewItem", TSet::MenuCaption, "詳細表示"},
    {"ConvertItem", TSet::MenuCaption, "変換"},
    {"Convert1bppItem", TSet::MenuCaption, "1bpp レイヤーに変換..."},
    {"Convert8bppItem", TSet::MenuCaption, "8bpp レイヤーに変換..."},
    {"Convert32bppItem", TSet::MenuCaption, "カラーレイヤーに変換..."},
    {"ConvertHalftoneItem", TSet::MenuCaption, "網点の固定..."},
    {"ConvertAlphaItem", TSet::MenuCaption, "不透明化..."},
    {"ConvertBrightItem", TSet::MenuCaption, "線画に変換..."},
    {"PopupFore2Layer", TSet::MenuCaption, "描画色をレイヤーカラーに"},
    {"PopupLayer2Fore", TSet::MenuCaption, "レイヤーカラーを描画色に"},
    {"PopupCombineFolder", TSet::MenuCaption, "フォルダにまとめる"},
    {"PopupMergeSelected", TSet::MenuCaption, "選択したレイヤーを結合"},
    {"PopupSelectImport", TSet::MenuCaption, "選択範囲として読み込む"},
    {"PopupSelectImportAdd", TSet::MenuCaption, "選択範囲として読み込む (追加)"},
    {"PopupAAMenu", TSet::MenuCaption, "アンチエイリアス"},
    {"AADefineItem", TSet::MenuCaption, "個別"},
    {"AAOnItem", TSet::MenuCaption, "オン"},
    {"AAOffItem", TSet::MenuCaption, "オフ"},
});

// Only ten menu items of the frame are set from here. The foreign languages keep their own name in
// brackets, 英語 (English) for one, so a user who does not read Japanese can still find the entry.
constexpr auto kMainJapanese = std::to_array<TJapaneseRow>({
    {"HelpItem", TSet::MenuCaption, "ヘルプ(&H)"},
    {"HelpLangItem", TSet::MenuCaption, "言語 (Language)"},
    {"HelpLangAutoItem", TSet::MenuCaption, "自動"},
    {"HelpLangJapaneseItem", TSet::MenuCaption, "日本語"},
    {"HelpLangEnglishItem", TSet::MenuCaption, "英語 (English)"},
    {"HelpLangChineseItem", TSet::MenuCaption, "中国語 簡体字 (简体中文)"},
    {"FileTabletApiBoth", TSet::MenuCaption, "タブレット: 両方の方式"},
    {"FileTabletApiWintab", TSet::MenuCaption, "タブレット: ペン方式"},
    {"FileTabletApiWin32", TSet::MenuCaption, "タブレット: ポインター方式"},
    {"SnapOffItem", TSet::MenuCaption, "オフ"},
});

// The three ComboBoxAA rows share a control name because they are entries of one list, and their
// order gives their places: 個別 0, オン 1, オフ 2. Swapping two of them swaps the texts in the list,
// while the rows of the other controls do not depend on their order for an index.
constexpr auto kLayerPropertyJapanese = std::to_array<TJapaneseRow>({
    {"FormLayerProperty", TSet::WindowCaption, "レイヤーのプロパティ"},
    {"BitBtnCancel", TSet::Caption, "キャンセル"},
    {"LabelName", TSet::Caption, "名前"},
    {"LabelTrans", TSet::Caption, "不透明度"},
    {"LabelOp", TSet::Caption, "合成"},
    {"LabelColor", TSet::Caption, "カラー"},
    {"LabelLine", TSet::Caption, "線数"},
    {"LabelHalftone", TSet::Caption, "網点"},
    {"CheckBoxHalftone", TSet::Caption, "適用"},
    {"CheckBoxDraft", TSet::Caption, "下書き (参照・ラスタライズしない)"},
    {"CheckBoxLumi", TSet::Caption, "発光 (加算合成オプション)"},
    {"LabelEffect", TSet::Caption, "効果"},
    {"LabelAA", TSet::Caption, kAntiAlias},
    {"ComboBoxAA", TSet::ItemsEntryPut, "個別"},
    {"ComboBoxAA", TSet::ItemsEntryPut, "オン"},
    {"ComboBoxAA", TSet::ItemsEntryPut, "オフ"},
});

// Entries of one list and nothing else: 網点 goes to place 0, 横線 to 1, 縦線 to 2. A row put before the
// first would push the three one place down.
constexpr auto kHalftoneJapanese = std::to_array<TJapaneseRow>({
    {"ComboBoxHalftoneType", TSet::ItemsEntryPut, "網点"},
    {"ComboBoxHalftoneType", TSet::ItemsEntryPut, "横線"},
    {"ComboBoxHalftoneType", TSet::ItemsEntryPut, "縦線"},
});

constexpr auto kGridJapanese = std::to_array<TJapaneseRow>({
    {"TabSheetPixel", TSet::Caption, "ピクセル"},
});

// The 3 and 4 after & are access keys that match the digit counts of the two file name forms. The
// thumbnail sizes have no access key.
constexpr auto kProjectJapanese = std::to_array<TJapaneseRow>({
    {"FormProject", TSet::WindowCaption, "プロジェクト"},
    {"ManageItem", TSet::MenuCaption, "管理(&M)"},
    {"ManagePropertyItem", TSet::MenuCaption, "プロパティ(&P)..."},
    {"ManageExportItem", TSet::MenuCaption, "書き出し(&E)"},
    {"ManageExportPSDItem", TSet::MenuCaption, "PSD ファイル(&P)..."},
    {"ManageExportWebItem", TSet::MenuCaption, "Web 用画像(&W)..."},
    {"ManageExportPrintItem", TSet::MenuCaption, "印刷(&P)..."},
    {"ManageExportDigit3Item", TSet::MenuCaption, "3 桁のファイル名 (000.xxx)(&3)"},
    {"ManageExportDigit4Item", TSet::MenuCaption, "4 桁のファイル名 (0000.xxx)(&4)"},
    {"ManageExportEmptyItem", TSet::MenuCaption, "空のページも書き出す(&E)"},
    {"ManageNombreItem", TSet::MenuCaption, "ノンブルの設定(&N)..."},
    {"ManageViewItem", TSet::MenuCaption, "表示(&V)"},
    {"ManageViewLarge3Item", TSet::MenuCaption, "サムネイル/特大"},
    {"ManageViewLarge2Item", TSet::MenuCaption, "サムネイル/かなり大"},
    {"ManageViewLargeItem", TSet::MenuCaption, "サムネイル/大"},
    {"ManageViewMiddleItem", TSet::MenuCaption, "サムネイル/中"},
    {"ManageViewSmallItem", TSet::MenuCaption, "サムネイル/小"},
    {"ManageFolderItem", TSet::MenuCaption, "プロジェクトフォルダを開く(&O)..."},
    {"ManageCloseItem", TSet::MenuCaption, "閉じる(&C)"},
    {"PageItem", TSet::MenuCaption, "ページ(&P)"},
    {"PageCreateItem", TSet::MenuCaption, "作成(&C)..."},
    {"PageSpreadItem", TSet::MenuCaption, "見開き(&S)"},
    {"PageNombreAdjustItem", TSet::MenuCaption, "ノンブルの調整(&N)"},
    {"PageNombreDefaultItem", TSet::MenuCaption, "標準の配置(&D)"},
    {"PageNombreCenterItem", TSet::MenuCaption, "中央(&C)"},
    {"PageNombreOutsideItem", TSet::MenuCaption, "外側(&O)"},
    {"PageNombreInsideItem", TSet::MenuCaption, "内側(&I)"},
    {"PageNombreHideItem", TSet::MenuCaption, "非表示(&H)"},
    {"PageNombrePageAdjustItem", TSet::MenuCaption, "ページ補正(&P)"},
    {"PageNombreDisableItem", TSet::MenuCaption, "無効(&D)"},
    {"PageInsertItem", TSet::MenuCaption, "挿入(&I)..."},
    {"PageRemoveItem", TSet::MenuCaption, "削除(&R)..."},
    {"PageClearItem", TSet::MenuCaption, "クリア(&C)..."},
});

// These functions read the global form pointer when called, not when the tables are set up, so a
// form created later is seen and one whose pointer is not set gives null. Turning the pointer into
// a QObject* needs the full class, hence the window headers included above.
QObject* JapaneseControlForm() { return FormControl; }
QObject* JapaneseBrushDesignForm() { return FormBrushDesign; }
QObject* JapaneseBrushForm() { return FormBrush; }
QObject* JapaneseLayerForm() { return FormLayer; }
QObject* JapaneseMainForm() { return MainForm; }
QObject* JapaneseLayerPropertyForm() { return FormLayerProperty; }
QObject* JapaneseHalftoneForm() { return FormLayerHalftone; }
QObject* JapaneseGridForm() { return FormGridSet; }
QObject* JapaneseProjectForm() { return FormProject; }

// The name is the key that TranslateJapaneseDesign matches and also the name it gives the form, so
// it must equal the control name in the table's WindowCaption row where there is one, as with
// FormControl. The keys are unique, and a second table under a used key would not be reached while
// the form exists.
const TJapaneseTable kJapaneseTables[] = {
    {"FormControl", JapaneseControlForm, kControlJapanese},
    {"FormBrushDesign", JapaneseBrushDesignForm, kBrushDesignJapanese},
    {"FormBrush", JapaneseBrushForm, kBrushJapanese},
    {"FormLayer", JapaneseLayerForm, kLayerJapanese},
    {"MainForm", JapaneseMainForm, kMainJapanese},
    {"FormLayerProperty", JapaneseLayerPropertyForm, kLayerPropertyJapanese},
    {"FormLayerHalftone", JapaneseHalftoneForm, kHalftoneJapanese},
    {"FormGridSet", JapaneseGridForm, kGridJapanese},
    {"FormProject", JapaneseProjectForm, kProjectJapanese},
};

}  // namespace

// The span points at the static array, so it stays valid for the whole run and owns nothing. A
// table is listed whether or not its form exists: a caller that uses form() must be ready for
// null.
std::span<const TJapaneseTable> JapaneseDesignTables() { return kJapaneseTables; }

// Sets one form's Japanese texts, found by the form's name, and returns what the applier reports.
// A default result comes back when the language is not Japanese, no table has that name, or the
// form's pointer is null, and it does not say which of these it was. formName must not be null,
// since it is compared as a string.
TApplied TranslateJapaneseDesign(const char* formName) {
  // In another language nothing is touched, not even the form's name.
  if (kelm::SLocale() != kelm::SLOCALE_JAPANESE) return {};
  for (const TJapaneseTable& t : kJapaneseTables) {
    // string_view compares the characters of the two names, not their addresses. The name is
    // tested first, so form() runs only for the matching table. A form that is still being built
    // is found only if its global pointer is already assigned.
    if (std::string_view(t.name) != formName || t.form() == nullptr) continue;
    // Still being created, the form may not carry its name yet.
    NameFields({{t.form(), t.name}});
    // The rows take the appliers' first text column, which sets them in language 1.
    std::vector<TTextRow> rows;
    // A table row has one text where the appliers' row has two and an index, so a new list is
    // built at each call. The texts are literals and outlive it.
    for (const TJapaneseRow& r : t.rows) {
      // A list's entries stand in the table in their order.
      int index = 0;
      // Counts the rows already taken for this control. For ComboBoxAA in the layer properties
      // that gives 0, 1 and 2 for 個別, オン and オフ, though thirteen rows of other controls come
      // before them. The count does not look at the kind of row, so a Caption row for a list
      // control placed before its entries would move them down by one.
      for (const TTextRow& before : rows) index += std::string_view(before.control) == r.control ? 1 : 0;
      // The index is kept only for a list entry; the other kinds get 0. The wording fills both
      // text columns, so either one yields Japanese.
      rows.push_back({r.control, r.set, r.japanese, r.japanese, r.set == TSet::ItemsEntryPut ? index : 0});
    }
    // The English constant only picks a text column here; the wording stays Japanese. Returning
    // from inside the loop is enough, since a form name stands in the tables once.
    return TranslateToolWindow(t.form(), rows, kelm::SLOCALE_ENGLISH, SetText);
  }
  // Also the way out for a form whose pointer is null, since the loop passed over its table.
  return {};
}

}  // namespace translation
