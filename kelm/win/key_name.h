// Short display names of Windows virtual-key codes, used to list held keys in square brackets.
#pragma once

#include <cstdint>
#include <string>

namespace kelm {

// The empty string for codes without a name (letters and digits among them).
std::wstring NKString(uint16_t virtualKey);

}  // namespace kelm
