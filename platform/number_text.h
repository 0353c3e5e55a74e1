// Numbers typed into the dialogs' edit boxes. The whole text must be the number: an optional
// sign, digits and, for decimals, one '.' and an exponent. The decimal mark is '.' whatever the
// locale, and spaces, "nan", "inf" and hexadecimal are not numbers. A text that is no number
// leaves the value untouched, so the caller keeps its last valid one.
#pragma once

#include <QString>

#include <string>

namespace shim {

bool TextToInt(const std::wstring& text, int* value);
bool TextToInt(const QString& text, int* value);
// Finite values only.
bool TextToDouble(const std::wstring& text, double* value);
bool TextToDouble(const QString& text, double* value);

}  // namespace shim
