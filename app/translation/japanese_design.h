// The Japanese design texts of the tool options window, the brush design dialog and the brush
// and layer windows' menus and hints. Their controls were laid out from the English captions the
// translation gives them; in the Japanese interface they show these texts instead, so that the
// windows read in one language beside their Japanese lists.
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
// (nothing in the others); the fields are named by the form's translation first.
TApplied TranslateJapaneseDesign(const char* formName);

}  // namespace translation
