// The colour window's texts of a colour: its hexadecimal form, grey density and the HSV and HLS
// numbers shown in the eyedropper panel, and the colour read from clipboard text.
#pragma once

#include <string>

#include "kelm/image/pixel_types.h"

namespace kelm {

// Red, green and blue as six upper-case hexadecimal digits; white is "FFFFFF".
std::string RGBStr(TBpp32 c);
// "[ d %]" with d = (255 - mean) x 100 / 255 for a grey; empty for any other colour.
std::string DensityText(TBpp32 c);
// "HSV (h,s,v) HLS (h,l,s)", each number truncated toward zero, computed in single precision:
// pure red gives "HSV (0,100,100) HLS (0,50,100)".
std::string SpoitText(TBpp32 c);

// Clipboard text of a colour: 6 characters, or 7 whose first is dropped unseen (usually "#"),
// the 6 all hexadecimal digits. True with the opaque colour and the text the menu offers ("#"
// and the 6 characters as pasted); false (nothing written) for anything else. Characters are
// counted as code points of the UTF-8 text.
bool ParseColorText(const std::string& text, TBpp32* colour, std::string* pasteText);

}  // namespace kelm
