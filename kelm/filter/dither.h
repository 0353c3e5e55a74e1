// The shared dithering tables of the engine settings.
//
// STAND-IN: empty until the dither filter lands; the settings only hold one.
#pragma once

namespace kelm {

class CDither {
 public:
  CDither() = default;
};

}  // namespace kelm
