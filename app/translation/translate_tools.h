// The translations of the ten floating tool windows. Each window runs its own function once, at
// its first activation, whatever the language: the function asks the language itself (Japanese
// changes nothing but the navigator's hints). None of them runs with the dialogs' translations.
#pragma once

#include <initializer_list>
#include <span>
#include <utility>

#include "app/translation/text_rows.h"

namespace translation {

// A window's field and the name its rows give it. The tool windows build their controls in code,
// so a function names the fields it sets before its rows look them up; a row whose field the
// window lost shows up as missing.
using TField = std::pair<QObject*, const char*>;
void NameFields(std::initializer_list<TField> fields);

// The setter of the tool windows' rows: a row without literals (kAAStr) takes AAStr(), and a
// hand-placed label grows to its new caption afterwards.
inline constexpr const char* kAAStr = nullptr;
TTextSetter ToolSetter(const TTextSetter& set);
// Applies one window's rows through ToolSetter.
TApplied TranslateToolWindow(QObject* form, std::span<const TTextRow> rows, int language, const TTextSetter& set);

// The rows of each window, in the order they are set. Every translation function takes the
// setter (a test counts through it) and tells what it set.
std::span<const TTextRow> ColorRows();
std::span<const TTextRow> PaletteRows();
std::span<const TTextRow> ToolRows();
std::span<const TTextRow> NaviRows();
std::span<const TTextRow> BrushControlRows();
std::span<const TTextRow> ControlRows();
std::span<const TTextRow> BrushRows();
std::span<const TTextRow> LayerRows();
std::span<const TTextRow> ObjectRows();
std::span<const TTextRow> ProjectRows();

TApplied TranslateColor(const TTextSetter& set = SetText);
TApplied TranslatePalette(const TTextSetter& set = SetText);
TApplied TranslateTool(const TTextSetter& set = SetText);
TApplied TranslateNavi(const TTextSetter& set = SetText);
TApplied TranslateBrushControl(const TTextSetter& set = SetText);
TApplied TranslateControl(const TTextSetter& set = SetText);
TApplied TranslateBrush(const TTextSetter& set = SetText);
TApplied TranslateLayer(const TTextSetter& set = SetText);
TApplied TranslateObject(const TTextSetter& set = SetText);
TApplied TranslateProject(const TTextSetter& set = SetText);

}  // namespace translation
