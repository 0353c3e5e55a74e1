// The thumbnail record of a native document: "Thumb" in the description names the entry
// "thumb", zlib-compressed, width x height x 4 bytes of B, G, R, A rows without padding. The
// size is the canvas fitted into 256 x 256 (1000 x 500 gives 256 x 128; smaller canvases are
// scaled up).
#pragma once

#include "kelm/base/rect.h"

class TiXmlElement;

namespace kelm {

class CImage32;
class CPackerEncode;

constexpr int kVliThumbSide = 256;
constexpr char kVliThumbEntry[] = "thumb";

// The thumbnail size of a w x h canvas; each side at least 1.
NRECT VliThumbSize(int w, int h);

// Writes the "Thumb" element's attributes and the entry of the thumbnail image (already drawn
// at VliThumbSize). False when the entry could not be added.
bool VliSaveThumb(const CImage32& thumb, TiXmlElement& element, CPackerEncode& packer);

// The readers are CDizovFileVLI::OpenThumb and OpenThumbFast (vli_file.h).

}  // namespace kelm
