// Resolutions (dots per inch) a document takes from the new-document dialog or from a file. A
// halftone cell and the comic guide grow with the resolution, so a crafted file must not make
// them huge.
#pragma once

namespace kelm {

constexpr int kDpiMin = 1, kDpiMax = 10000;

// A resolution read from a file: values above kDpiMax become kDpiMax; 0 and below stay, for the
// document's own default ("unknown").
constexpr int BoundDpi(int dpi) { return dpi > kDpiMax ? kDpiMax : dpi; }

}  // namespace kelm
