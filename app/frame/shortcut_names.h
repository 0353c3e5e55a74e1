// The display names of the shortcut commands in the interface language, by group and row of the
// group's name table. The tool group (7) has no table here: its names are the toolbar's.
#pragma once

#include <string>

// English for any language but Japanese (0) and Chinese (2); a row without a Chinese text keeps
// the English one; a row outside the table gives an empty text.
std::wstring ShortcutCommandName(int group, int row);
