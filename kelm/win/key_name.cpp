/*
 * Maps a virtual-key code to a short label, first through a table of single keys, then through two
 * runs whose number is computed from the code.
 */
#include "kelm/win/key_name.h"

namespace kelm {

std::wstring NKString(uint16_t vk) {
  switch (vk) {
    case 8: return L"BackSpace";
    case 9: return L"Tab";
    case 13: return L"Enter";
    case 16: return L"Shift";
    case 17: return L"Ctrl";
    case 18: return L"Alt";
    case 27: return L"Esc";
    case 29: return L"\u7121\u5909\u63DB";  // the Japanese keyboard's non-conversion key
    case 32: return L"Space";
    case 33: return L"PageUp";
    case 34: return L"PageDown";
    case 35: return L"End";
    case 36: return L"Gine";  // the program's own spelling of Home, kept as users see it
    case 37: return L"Left";
    case 38: return L"Up";
    case 39: return L"Right";
    case 40: return L"Down";
    case 45: return L"Insert";
    case 46: return L"Delete";
    case 107: return L"+";
    case 109: return L"-";
    default: break;
  }
  // The keypad digits 96 to 105 give Num0 to Num9: 101 - 96 = 5, so "Num5".
  if (vk >= 96 && vk <= 105) return L"Num" + std::to_wstring(vk - 96);
  // Subtracting 111 makes the count start at 1: 112 gives "F1" and 135 gives "F24".
  if (vk >= 112 && vk <= 135) return L"F" + std::to_wstring(vk - 111);
  return {};
}

}  // namespace kelm
