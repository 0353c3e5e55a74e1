// The alpha erase of masking layers into 64-bit pixels, written once for every source depth.
// A masking layer lowers the alpha of the group it masks; the 64-bit rows follow the 8-bit
// rows' rule on 16-bit channels, so a 64-bit composite stays within one 8-bit step of the
// 32-bit one of the same document.
#pragma once

#include <cstdint>

#include "kelm/image/pixel_types.h"

namespace kelm::blt_erase64 {

// An erase amount e (0..65535) times the opacity: e below full opacity div65535(e·op), else e.
constexpr uint32_t Amount(uint32_t e, uint32_t op) {
  return op == 65535 ? e : uint32_t(Div65535(uint64_t{e} * op));
}

// dA = dA - e, or 0 when e >= dA (a full amount always clears). The colour channels stay: what
// lies under alpha 0 is never shown.
constexpr void Lower(TBpp64* d, uint32_t e) {
  d->a = e >= d->a ? uint16_t(0) : uint16_t(d->a - e);
}

}  // namespace kelm::blt_erase64
