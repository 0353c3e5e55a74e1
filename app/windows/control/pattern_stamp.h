// The stamp tool's pattern mode: the stamp paints the pattern loaded in the paste dialog, at the
// depth it was loaded in, and the tool options show it repeated in their first preview.
#pragma once

namespace kelm {
class CDizovControl;
class CImage32;
}  // namespace kelm

// Loads the brush window's active pattern when it changed and points the stamp images of the
// editing state at the loaded one: only the image of its depth is set. Nothing changes while a
// stroke draws.
void PointStampAtPattern(kelm::CDizovControl* control);
// The loaded pattern repeated from the top-left corner over preview, blended by its own alpha:
// one bits black and zero bits white, densities as grey 255 - v, colours as they are.
void DrawPatternStampPreview(kelm::CImage32& preview);
