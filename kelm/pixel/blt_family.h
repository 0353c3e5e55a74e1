// The names every kernel family of one source pixel type declares alike: the destination
// records, the kernel forms of each pair, the per-pixel functions the generic mode forms take,
// and the selectors (GetBltFunc of each pair, chosen once per row or rectangle).
#pragma once

#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_info.h"

namespace kelm {

template <class S>
struct TBltFamily {
  using Rec64 = CBltInfo<TBpp64>;
  using Rec32 = CBltInfo<TBpp32>;
  using Rec16 = CBltInfo<TBpp16>;
  using Rec8 = CBltInfo<TBpp8>;
  using Rec1 = CBltInfo<TBpp1>;
  using Fn64 = TBltFunc<S, TBpp64>;
  using Fn32 = TBltFunc<S, TBpp32>;
  using Fn16 = TBltFunc<S, TBpp16>;
  using Fn8 = TBltFunc<S, TBpp8>;
  using Fn1 = TBltFunc<S, TBpp1>;

  // Per-pixel functions of the blend modes, as the generic forms take them.
  using Pixel64 = void (*)(TBpp64*, const TBpp64*, unsigned short);
  using Pixel32 = void (*)(TBpp32*, const TBpp32*, unsigned char);

  static Fn64 GetFunc64(const Rec64* info) { return GetBltFunc(info, static_cast<const S*>(nullptr)); }
  static Fn32 GetFunc32(const Rec32* info) { return GetBltFunc(info, static_cast<const S*>(nullptr)); }
  static Fn16 GetFunc16(const Rec16* info) { return GetBltFunc(info, static_cast<const S*>(nullptr)); }
  static Fn8 GetFunc8(const Rec8* info) { return GetBltFunc(info, static_cast<const S*>(nullptr)); }
  static Fn1 GetFunc1(const Rec1* info) { return GetBltFunc(info, static_cast<const S*>(nullptr)); }
};

}  // namespace kelm
