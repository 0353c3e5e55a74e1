// Which file kinds the program opens and writes, by extension, and the filter lists of the open
// and image-import dialogs in the form "description|pattern;pattern|…".
// Free functions of the shell, outside the library namespace like the frame that calls them.
#pragma once

#include <string>

// The extension with its dot, already lower-cased by the caller: compared whole and exactly,
// so ".PNG" or ".Vlp" are refused like ".vlibin" and the empty text.
bool IsLoadableExt(std::wstring ext);
bool IsSavableExt(std::wstring ext);

// The filters in the current message language (SLocale).
std::wstring OpenImageFilter();
std::wstring ImportImageFilter();

// The two rows of the main window's text table the filters use, in the current message
// language: 40 "Project", 41 "Image File"; empty for any other row.
std::wstring FileTypeText(int row);
