// The whole of one tiled image onto another at an offset through one blit kind at full
// opacity, as the layer commands cut, keep and paste through the selection.
#pragma once

#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

template <class D, class S>
void CommandBlit(D& dst, const S& src, int x, int y, TBltType type) {
  CBltInfo<TImagePixel<D>> info;
  info.cacheSlot = -1;
  info.type = type;
  SetDefaultFillColor(info.color);
  // The blit reads src only; its interface takes it by non-const reference.
  BltRect(&info, dst, x, y, const_cast<S&>(src), 0, 0, src.Width(), src.Height());
}

}  // namespace kelm
