// The Japanese design texts of the windows laid out from the English captions their translations
// give them: the tool options window, the brush design and layer property dialogs, the brush,
// layer and project windows' menus and hints, and the frame's rows that every language shared.
// In the Japanese interface they show these texts instead, so that each window reads in one
// language beside its Japanese lists. Every form takes its rows once it is built.
#pragma once

#include <span>

#include "app/translation/text_rows.h"

namespace translation {

// One control's Japanese text.
struct TJapaneseRow {
  const char* control;
  TSet set;
  const char* japanese;
};

struct TJapaneseTable {
  const char* name;  // the form's name
  QObject* (*form)();
  std::span<const TJapaneseRow> rows;
};
std::span<const TJapaneseTable> JapaneseDesignTables();

// Sets the Japanese rows of the form of that name when the interface language is Japanese
// (nothing in the others, nor for a form without rows); the fields are named by the form's
// translation first.
TApplied TranslateJapaneseDesign(const char* formName);

}  // namespace translation
