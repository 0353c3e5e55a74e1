// The English and Chinese texts of design texts that no form's translation table lists: the
// captions of forms without a translation function and controls the tables leave out. Without
// them a user of either language meets Japanese (or English, in Chinese) on those controls.
#pragma once

#include <span>

#include "app/translation/text_rows.h"

namespace translation {

// One form's rows, the form found through its global pointer.
struct TUntabledTable {
  const char* name;
  QObject* (*form)();
  std::span<const TTextRow> rows;
};
std::span<const TUntabledTable> UntabledTables();

// Sets the rows of the form of that name in the interface language (nothing in Japanese).
TApplied TranslateUntabled(const char* formName);
// The frame's and the dialogs' rows: run after the dialogs' translations, at the frame's first
// activation, one form after another in this order. The tool windows run theirs with their own
// translation.
std::span<const char* const> UntabledDialogNames();
void TranslateUntabledDialogs();

}  // namespace translation
