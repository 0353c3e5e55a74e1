// Layer blend modes, their names as stored in files, and the blit types they composite with.
#pragma once

#include <cstdint>
#include <string>

#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_type.h"

namespace kelm {

enum TBlendMode : int32_t {
  BLEND_THROUGH = 0,  // pass-through of layer folders; blends as normal when asked for a kernel
  BLEND_NORMAL = 1,
  BLEND_MUL = 2,
  BLEND_ADD = 3,
  BLEND_ADD2 = 4,
  BLEND_SUB = 5,
  BLEND_INVERSE = 6,
  BLEND_DIV = 7,
  BLEND_OVERLAY = 8,
  BLEND_SCREEN = 9,
  BLEND_LIGHT = 10,
  BLEND_DARK = 11,
  BLEND_DIFF = 12,
  BLEND_EXCLUSION = 13,
  BLEND_DODGE = 14,
  BLEND_BURN = 15,
  BLEND_LDODGE = 16,
  BLEND_LBURN = 17,
  BLEND_SOFTLIGHT = 18,
  BLEND_HARDLIGHT = 19,
  BLEND_HUE = 20,
  BLEND_SATURATION = 21,
  BLEND_COLOR = 22,
  BLEND_LUMINOSITY = 23,
  BLEND_HARDMIX = 24,
};

inline constexpr int32_t kBlendModeCount = 25;

// The name stored in documents and brush files ("through", "normal", "mul", ...). Values
// without a name of their own give "normal".
std::string ModeString(TBlendMode mode);

// The mode whose stored name equals the text exactly (case-sensitive, no trimming); any other
// text, the empty one included, reads as BLEND_NORMAL.
TBlendMode StringMode(std::string name);

// The kernel a mode composites with: keepAlpha selects the kernels that leave the destination
// alpha unchanged (4..27), otherwise those that composite it too (28..51). Modes without a table
// entry (through, normal, out of range) give normal.
TBltType GetBltType(TBlendMode mode, bool keepAlpha);

// Whether an all-zero source row leaves the destination unchanged under this type, so that rows
// of an empty source may be skipped. Unknown types count as skippable.
bool SkipableOp(TBltType type);

// The same question asked of the kernel that will really run for a source/destination pair: a
// pair without the requested type falls back to another kernel (1-bit rows have no Normal and
// copy instead), and a copy writes over an empty source.
template <class S, class T>
bool SkipsEmptySource(const CBltInfo<T>* info) {
  using Pair = CBltPair<S, T>;
  int k = BltRouteKernel(Pair::route, info->type);
  if (k < 0 || Pair::kernels.at[k] == nullptr) k = Pair::route.fallback;
  return k >= 0 && Pair::kernels.at[k] != nullptr && SkipableOp(static_cast<TBltType>(k));
}

}  // namespace kelm
