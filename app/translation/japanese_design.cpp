#include "app/translation/japanese_design.h"

#include <array>
#include <string_view>
#include <vector>

#include "app/translation/translate_tools.h"
#include "app/windows/brush/form_brush_design.h"
#include "app/windows/control/form_control.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {

constexpr const char* kAntiAlias = "アンチエイリアス";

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

QObject* JapaneseControlForm() { return FormControl; }
QObject* JapaneseBrushDesignForm() { return FormBrushDesign; }

const TJapaneseTable kJapaneseTables[] = {
    {"FormControl", JapaneseControlForm, kControlJapanese},
    {"FormBrushDesign", JapaneseBrushDesignForm, kBrushDesignJapanese},
};

}  // namespace

std::span<const TJapaneseTable> JapaneseDesignTables() { return kJapaneseTables; }

TApplied TranslateJapaneseDesign(const char* formName) {
  if (kelm::SLocale() != kelm::SLOCALE_JAPANESE) return {};
  for (const TJapaneseTable& t : kJapaneseTables) {
    if (std::string_view(t.name) != formName || t.form() == nullptr) continue;
    // Still being created, the form may not carry its name yet.
    NameFields({{t.form(), t.name}});
    // The rows take the appliers' first text column, which sets them in language 1.
    std::vector<TTextRow> rows;
    for (const TJapaneseRow& r : t.rows) rows.push_back({r.control, r.set, r.japanese, r.japanese});
    return TranslateToolWindow(t.form(), rows, kelm::SLOCALE_ENGLISH, SetText);
  }
  return {};
}

}  // namespace translation
