// The frame's run-time texts by number, in the message language (0 Japanese, 1 English,
// 2 simplified Chinese). Only the rows the built windows show are here; a number without a row
// gives an empty text.
#pragma once

#include <string>

std::wstring MainStr(int index);
