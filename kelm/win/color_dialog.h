// The colour chooser for a colour box: colours are 0x00BBGGRR (red in the low byte). Sixteen
// custom colours live for the whole process, black at start, and every caller shares them. The
// platform layer installs the chooser; without one (headless) every request counts as cancelled.
#pragma once

#include <array>
#include <cstdint>

namespace kelm {

// The flags the colour boxes pass: the full chooser, any colour.
constexpr uint32_t kColorDialogRgbInit = 0x1;
constexpr uint32_t kColorDialogFullOpen = 0x2;
constexpr uint32_t kColorDialogAnyColor = 0x100;

using TColorCustom = std::array<uint32_t, 16>;

// Shows a chooser starting at initial with the custom colours (which it may change); true with
// the chosen colour when the user confirms.
using TChooseColor = bool (*)(void* owner, uint32_t flags, uint32_t initial, TColorCustom* custom, uint32_t* chosen);
TChooseColor SetColorChooser(TChooseColor choose);  // returns the one before

// True with *color set to the chosen 0x00BBGGRR when confirmed; false leaves it. The top byte of
// the colour passed in is not shown; the initial-colour flag is always added. UI thread only.
bool ColorDialog(void* owner, uint32_t flags, uint32_t* color);

// The process's custom colours as they are now.
TColorCustom ColorDialogCustomColors();

}  // namespace kelm
