// The program's texts in one language, as the interface checks read them: every translation
// table with its form, the run-time text tables, the engine's messages; and what counts as a name
// the user or the system supplies rather than a text of the program.
#pragma once

#include <QFontDatabase>
#include <QString>

#include <algorithm>

#include <initializer_list>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/document/mdi_child.h"
#include "app/frame/main_form.h"
#include "app/frame/form_registry.h"
#include "app/windows/project/form_project.h"
#include "app/translation/japanese_design.h"
#include "app/translation/main_text.h"
#include "app/translation/text_rows.h"
#include "app/translation/translate.h"
#include "app/translation/translate_dialogs1.h"
#include "app/translation/translate_dialogs2.h"
#include "app/translation/translate_tools.h"
#include "app/translation/translate_untabled.h"
#include "app/translation/window_text.h"
#include "dizov/model/message_text.h"

namespace velmio_test {

// One translation table and the form it works on.
struct InterfaceTable {
  std::string name;
  QObject* form;
  std::span<const translation::TTextRow> rows;
};

// Every table: the main menu, the dialogs and the tool windows.
inline std::vector<InterfaceTable> InterfaceTables() {
  std::vector<InterfaceTable> all{{"TranslateMainMenu", MainForm, translation::MainMenuRows()}};
  for (const auto tables :
       {translation::BrushCanvasTables(), translation::SettingsTables(), translation::LayerDialogTables(),
        translation::Object3DTables(), translation::ObjectDialogTables(), translation::ProjectDialogTables(),
        translation::EditDialogTables(), translation::SelectDialogTables(), translation::FilterDialogTables(),
        translation::LineFilterDialogTables()}) {
    for (const translation::TFormTable& t : tables) all.push_back({t.name, t.form(), t.rows});
  }
  const std::pair<const char*, std::pair<QObject*, std::span<const translation::TTextRow>>> tools[] = {
      {"TranslateColor", {FormColor, translation::ColorRows()}},
      {"TranslatePalette", {FormPalette, translation::PaletteRows()}},
      {"TranslateTool", {FormToolbar, translation::ToolRows()}},
      {"TranslateNavi", {FormNavi, translation::NaviRows()}},
      {"TranslateBrushControl", {FormBrushControl, translation::BrushControlRows()}},
      {"TranslateControl", {FormControl, translation::ControlRows()}},
      {"TranslateBrush", {FormBrush, translation::BrushRows()}},
      {"TranslateLayer", {FormLayer, translation::LayerRows()}},
      {"TranslateObject", {FormObject, translation::ObjectRows()}},
      {"TranslateProject", {FormProject, translation::ProjectRows()}},
  };
  for (const auto& [name, tool] : tools) all.push_back({name, tool.first, tool.second});
  for (const translation::TUntabledTable& t : translation::UntabledTables()) {
    all.push_back({std::string("Untabled ") + t.name, t.form(), t.rows});
  }
  return all;
}

using RunTimeTable = std::wstring (*)(int);

// The run-time text tables of the windows, by name.
inline std::span<const std::pair<const char*, RunTimeTable>> RunTimeTables() {
  static const std::pair<const char*, RunTimeTable> tables[] = {
      {"MainStr", MainStr},         {"ChildStr", ChildStr},
      {"ControlStr", ControlStr},   {"AlignStr", AlignStr},
      {"BrushStr", BrushStr},       {"BrushControlStr", BrushControlStr},
      {"BrushDesignStr", BrushDesignStr}, {"ColorManagementStr", ColorManagementStr},
      {"LayerStr", LayerStr},       {"LayerHalftoneStr", LayerHalftoneStr},
      {"LayerPropertyStr", LayerPropertyStr}, {"PaletteStr", PaletteStr},
      {"ToolbarStr", ToolbarStr},   {"ObjectStr", ObjectStr},
      {"Object3DStr", Object3DStr}, {"ObjectComicStr", ObjectComicStr},
      {"ObjectTextStr", ObjectTextStr}, {"ProjectStr", ProjectStr},
      {"ProjectDeleteStr", ProjectDeleteStr}, {"ProjectExportStr", ProjectExportStr},
      {"ProjectWebStr", ProjectWebStr}, {"NewStr", NewStr},
      {"NewProjectStr", NewProjectStr}, {"EnvStr", EnvStr},
      {"PrintOutStr", PrintOutStr}, {"PSDOptionStr", PSDOptionStr},
      {"RasterizeOptionStr", RasterizeOptionStr}, {"SelectBorderStr", SelectBorderStr},
      {"TextureNameStr", TextureNameStr}, {"DitherStr", DitherStr},
      {"FilterBalanceStr", FilterBalanceStr}, {"FilterLevelStr", FilterLevelStr},
      {"FilterMosaicStr", FilterMosaicStr}, {"WagaraStr", WagaraStr},
      {"GradStr", GradStr},         {"ShortcutStr", ShortcutStr},
      {"ShortcutInputStr", ShortcutInputStr}, {"ShortcutMenuStr", ShortcutMenuStr},
  };
  return tables;
}

// Kana, ideographs, CJK punctuation or full-width forms.
inline bool HasCjk(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x31F0 && u <= 0x31FF) || (u >= 0x3400 && u <= 0x4DBF) ||
        (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF))
      return true;
  }
  return false;
}

// The texts the windows put on their controls while they run, in the language of the run
// (kelm::SLocale()), and the engine's messages in the language given.
inline std::set<QString> RunTimeTexts(int language) {
  std::set<QString> texts;
  for (const auto& [name, table] : RunTimeTables()) {
    for (int row = 0; row <= 600; ++row) {
      const std::wstring text = table(row);
      if (!text.empty()) texts.insert(QString::fromStdWString(text));
    }
  }
  for (int id = 0; id < kelm::kDizovStringCount; ++id) {
    const auto message = kelm::TDizovString(id);
    const std::wstring text = language == kelm::SLOCALE_ENGLISH   ? kelm::S_EN(message)
                              : language == kelm::SLOCALE_CHINESE ? kelm::S_CH(message)
                                                                  : kelm::S_JPN(message);
    texts.insert(QString::fromStdWString(text));
  }
  return texts;
}

// Every text of the language (kelm::SLOCALE_*): the translation tables' (English or Chinese),
// the run-time tables' and the engine's messages. The caller has made the forms in that language.
inline std::set<QString> LanguageTexts(int language) {
  std::set<QString> texts;
  if (language != kelm::SLOCALE_JAPANESE) {
    for (const InterfaceTable& t : InterfaceTables()) {
      for (const translation::TTextRow& row : t.rows) {
        const char* text = language == kelm::SLOCALE_ENGLISH ? row.english : row.chinese;
        texts.insert(text == nullptr ? translation::AAStr() : QString::fromUtf8(text));
      }
    }
  }
  if (language == kelm::SLOCALE_JAPANESE) {
    for (const translation::TJapaneseTable& t : translation::JapaneseDesignTables()) {
      for (const translation::TJapaneseRow& row : t.rows) texts.insert(QString::fromUtf8(row.japanese));
    }
  }
  texts.insert(translation::AAStr());
  texts.merge(RunTimeTexts(language));
  return texts;
}

// A name the user or the system supplies, or a text without words: numbers, sizes and marks,
// the fonts' family names.
inline bool SuppliedName(const QString& text) {
  bool letters = false;
  for (const QChar c : text) letters = letters || c.isLetter();
  if (!letters) return true;
  static const QStringList families = QFontDatabase::families();
  return families.contains(text);
}

// A text every language writes alike: made only of numbers, marks and the words of units,
// channels, paper sizes and the program's name.
inline bool NeutralText(const QString& text) {
  static const std::set<QString> words = {
      "OK", "pixel", "inch", "px", "pt", "dpi", "mm", "cm", "x", "X", "Y", "Z", "XYZ", "R", "G", "B", "A",
      "H", "S", "V", "L", "RGB", "CMYK", "HSV", "HLS", "HCL", "velmio", "bit", "bpp",
      // File kinds, and the marks a form shows before it fills in a value.
      "PNG", "JPEG", "Obj", "vlp", "xx", "xxx",
      // The snap bar's word for no snap, the same in every language.
      "off",
  };
  QString word;
  for (const QChar c : text + QLatin1Char(' ')) {
    if (c.isLetter()) {
      word += c;
      continue;
    }
    if (!word.isEmpty() && words.count(word) == 0) return false;
    word.clear();
  }
  return true;
}

// A text the program joins from texts of the table, numbers and neutral words ("Snap: off",
// "Diameter: 15.0 [px]", "Rotate 2 (Mirror)").
inline bool ComposedText(QString text, const std::set<QString>& table) {
  std::vector<QString> parts;
  for (const QString& t : table) {
    if (t.trimmed().size() >= 2 && text.contains(t)) parts.push_back(t);
  }
  std::sort(parts.begin(), parts.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
  bool found = false;
  for (const QString& t : parts) {
    if (!text.contains(t)) continue;
    text.replace(t, QStringLiteral(" "));
    found = true;
  }
  return found && NeutralText(text);
}

// The developer windows: reached only from the hidden developer menu, in English alone.
inline bool DeveloperForm(const std::string& form) {
  return form == "FormDevBench" || form == "FormDevBrush" || form == "FormDevTest" || form == "FormUserDebug" ||
         form == "FormDebugLog";
}

}  // namespace velmio_test
