// The layer dialogs: halftone, merge, opacity, preview place and properties.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QObject>
#include <QSignalBlocker>
#include <memory>
#include <vector>

#include "app/windows/layer/form_layer_dialogs.h"
#include "app/windows/layer/form_layer_property.h"
#include "app/translation/translate_dialogs1.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {
namespace tr_layer_dialogs {

// These short names say what a row sets on its control. They sit in the inner namespace so that
// they stay out of the scope of translation itself.
constexpr TSet W = TSet::WindowCaption;
constexpr TSet C = TSet::Caption;
constexpr TSet E = TSet::ItemsEntry;
constexpr TSet X = TSet::SelectedIndex;

// A row gives the control's name, what to set on it, the English text and the Chinese text.
// CheckBoxHalftone and LabelLine come back in kLayerPropertyRows with the same texts, so a change
// of wording has to be made in both tables.
constexpr TTextRow kLayerHalftoneRows[] = {
    {"FormLayerHalftone", W, "Halftone Settings", "网点设置"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelHalftone", C, "Halftoning", "网点处理"},
    {"CheckBoxHalftone", C, "Apply", "应用"},
    {"LabelLine", C, "Lines", "线"},
};

constexpr TTextRow kLayerMergeRows[] = {
    {"FormLayerMerge", W, "Merge Layers", "合并图层"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"CheckBoxHidden", C, "Preserve Invisible Layers", "保留不可见层"},
    {"CheckBoxText", C, "Preserve Text Layers", "保留文字层"},
    {"CheckBoxBG", C, "Merge Including Background Color (Recommended)", "整合包括背景色 (推荐的)"},
};

constexpr TTextRow kLayerOpacityRows[] = {
    {"FormLayerOpacity", W, "Specify Opacity", "不透明度的规格"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelOpacity", C, "Opacity", "不透明性"},
};

// The last number of an entry row is its position in the group, counted down each column and then
// across: column * 3 + row. Right Center is column 2, row 1, so 2 * 3 + 1 = 7. Code that turns the
// chosen index into a place depends on this order, so entries can't be regrouped by row without
// changing that code as well.
constexpr TTextRow kLayerPreviewRows[] = {
    {"FormLayerPreview", W, "Layer Preview Settings", "Layer Preview Settings"},
    {"RadioGroup", C, "Position", "Position"},
    {"RadioGroup", E, "Top Left", "Top Left", 0},
    {"RadioGroup", E, "Left Center", "Left Center", 1},
    {"RadioGroup", E, "Bottom Left", "Bottom Left", 2},
    {"RadioGroup", E, "Top Center", "Top Center", 3},
    {"RadioGroup", E, "Center", "Center", 4},
    {"RadioGroup", E, "Bottom Center", "Bottom Center", 5},
    {"RadioGroup", E, "Top Right", "Top Right", 6},
    {"RadioGroup", E, "Right Center", "Right Center", 7},
    {"RadioGroup", E, "Bottom Right", "Bottom Right", 8},
    {"LabelSize", C, "Size", "Size"},
    {"BitBtnCancel", C, "Cancel", "取消"},
};

// The three ComboBoxAA entries carry the indexes 0 to 2, and the selected-index row stands after
// them because an index can only name an entry that is already in the list.
constexpr TTextRow kLayerPropertyRows[] = {
    {"FormLayerProperty", W, "Layer Property", "图层属性"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelName", C, "Name", "名称"},
    {"LabelTrans", C, "Opacity", "不透明度"},
    {"LabelOp", C, "Blend", "混合模式"},
    {"LabelColor", C, "Color", "颜色"},
    {"LabelLine", C, "Lines", "线"},
    {"LabelHalftone", C, "Halftone", "网点处理"},
    {"CheckBoxHalftone", C, "Apply", "应用"},
    {"CheckBoxDraft", C, "Draft (Do not Reference/Rasterize)", "草稿 (不能取样和栅格化)"},
    {"CheckBoxLumi", C, "Emission (Add Blend Option)", "发光 (添加剂混合选项)"},
    {"LabelEffect", C, "Effect", "效果"},
    {"LabelAA", C, "Anti-aliasing", "消除锯齿"},  // AAStr()
    {"ComboBoxAA", E, "Each", "分别设置", 0},
    {"ComboBoxAA", E, "On", "强制打开", 1},
    {"ComboBoxAA", E, "Off", "强制关闭", 2},
    {"ComboBoxAA", X, "", ""},
};

}  // namespace tr_layer_dialogs
}  // namespace

// The language is read at the time of the call, so calling this again after a language change
// applies the other column of the same table.
TApplied TranslateLayerHalftone() {
  return ApplyTextRows(FormLayerHalftone, tr_layer_dialogs::kLayerHalftoneRows, kelm::SLocale());
}
TApplied TranslateLayerMerge() {
  return ApplyTextRows(FormLayerMerge, tr_layer_dialogs::kLayerMergeRows, kelm::SLocale());
}
TApplied TranslateLayerOpacity() {
  return ApplyTextRows(FormLayerOpacity, tr_layer_dialogs::kLayerOpacityRows, kelm::SLocale());
}
TApplied TranslateLayerPreview() {
  const TApplied applied = ApplyTextRows(FormLayerPreview, tr_layer_dialogs::kLayerPreviewRows, kelm::SLocale());
  // A count above zero means that at least one row reached the form. With a count of zero the form
  // pointer is not touched here.
  if (applied.set > 0) {
    // The entries are new: none is chosen until the caller chooses one, and no handler hears it.
    const QSignalBlocker block(FormLayerPreview->RadioGroup);
    std::vector<std::unique_ptr<QSignalBlocker>> buttons;
    // Blocking the group silences only the group's own signals. A button sends its own as well, so
    // each one gets a blocker, kept in the vector until the end of this block.
    for (QAbstractButton* b : FormLayerPreview->RadioGroup->buttons()) {
      buttons.push_back(std::make_unique<QSignalBlocker>(b));
    }
    // This has to run while both kinds of blocker are alive. When they go out of scope they put
    // back the blocked state each object had before.
    FormLayerPreview->SetItemIndex(-1);
  }
  return applied;
}
TApplied TranslateLayerProperty() {
  return ApplyTextRows(FormLayerProperty, tr_layer_dialogs::kLayerPropertyRows, kelm::SLocale());
}

// Lists each dialog's name, translate function, form and rows, so that a caller can walk all five
// without knowing them. The form is given as a lambda because the table is built once, on the
// first call: a stored pointer would keep the value it had then, while the lambda reads the global
// pointer each time.
std::span<const TFormTable> LayerDialogTables() {
  static const TFormTable tables[] = {
      {"TranslateLayerHalftone", TranslateLayerHalftone, [] { return static_cast<QObject*>(FormLayerHalftone); },
       tr_layer_dialogs::kLayerHalftoneRows},
      {"TranslateLayerMerge", TranslateLayerMerge, [] { return static_cast<QObject*>(FormLayerMerge); }, tr_layer_dialogs::kLayerMergeRows},
      {"TranslateLayerOpacity", TranslateLayerOpacity, [] { return static_cast<QObject*>(FormLayerOpacity); },
       tr_layer_dialogs::kLayerOpacityRows},
      {"TranslateLayerPreview", TranslateLayerPreview, [] { return static_cast<QObject*>(FormLayerPreview); },
       tr_layer_dialogs::kLayerPreviewRows},
      {"TranslateLayerProperty", TranslateLayerProperty, [] { return static_cast<QObject*>(FormLayerProperty); },
       tr_layer_dialogs::kLayerPropertyRows},
  };
  // The array is static, so the returned span stays valid after the function ends.
  return tables;
}

}  // namespace translation
