// The engine's own user-visible words by message id (0..137) in Japanese, English and simplified
// Chinese: default layer and object names, undo captions, status-bar hints, questions, blend-mode
// names and progress times. Japanese is the base: an id without a text in the chosen language
// shows the Japanese one. Up to three parameter strings fill the placeholders %0, %1 and %2.
//
// The locale and the parameters are process-wide and meant for the interface thread: a
// parameter set for a message is consumed by the next S.
#pragma once

#include <cstdint>
#include <string>

#include "kelm/pixel/blend_mode.h"

namespace kelm {

enum TDizovString : int32_t {};
inline constexpr int32_t kDizovStringCount = 138;

enum TSLocale : int32_t { SLOCALE_JAPANESE = 0, SLOCALE_ENGLISH = 1, SLOCALE_CHINESE = 2 };

// The tables, one text per id; empty where a language has none.
extern const wchar_t* const kMessageTextJPN[kDizovStringCount];
extern const wchar_t* const kMessageTextEN[kDizovStringCount];
extern const wchar_t* const kMessageTextCH[kDizovStringCount];

// A table's own text; empty outside 0..137 and where the table has none.
std::wstring S_JPN(TDizovString id);
std::wstring S_EN(TDizovString id);
std::wstring S_CH(TDizovString id);

// Any value outside 0..2 behaves as Japanese.
void SetSLocale(int locale);
int SLocale();

// Parameter 0, 1 or 2; other indexes are ignored.
void SParam(int index, const std::wstring& text);
// Replaces the first "%0" of the text by parameter 0, its first "%1" by parameter 1 and its first
// "%2" by parameter 2; marks inside a parameter stay as they are.
void SReplace(std::wstring& text);

// The text of the id in the current locale with the placeholders filled.
std::wstring S(TDizovString id);
// The display name of a layer blend mode; empty for 0, 4, 16 and values outside 1..24.
std::wstring S(TBlendMode mode);

}  // namespace kelm
