// The blend modes that every colour kernel family supplies twice (the plain type and its _DA
// sibling for destinations with alpha), and the one place their kernel table entries are filled.
#pragma once

#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {

// X(Name, TYPE) for each of them: the per-pixel functions are PixelSet<Name> and
// PixelSet<Name>DA, the kernel indices BLT_<TYPE> and BLT_<TYPE>_DA.
#define KELM_BLT_BLEND_MODES(X)                                                               \
  X(Add, ADD) X(Add2, ADD2) X(Sub, SUB) X(Mul, MUL) X(Div, DIV) X(Overlay, OVERLAY)           \
  X(Screen, SCREEN) X(Light, LIGHT) X(Dark, DARK) X(Diff, DIFF) X(Exclusion, EXCLUSION)       \
  X(Dodge, DODGE) X(Burn, BURN) X(DodgeLinear, DODGE_LINEAR) X(BurnLinear, BURN_LINEAR)       \
  X(SoftLight, SOFT_LIGHT) X(HardLight, HARD_LIGHT) X(HslHue, HSL_HUE)                        \
  X(HslSaturation, HSL_SATURATION) X(HslColor, HSL_COLOR) X(HslLuminosity, HSL_LUMINOSITY)   \
  X(Hardmix, HARDMIX) X(Inv, INV)

// Fills the entries of those modes from the row templates of `Rows`, which bind the per-pixel
// functions at compile time so that each entry stays a row loop with the blend inlined:
//   Rows::Blend<F>         the kernel of the plain type,
//   Rows::BlendDA<FDA, F>  the kernel of the _DA type (F where the destination is opaque).
// A family that has its own kernel for one of them sets it after this call.
template <class Rows, class Fn>
constexpr void SetBltBlendModes(TBltKernelTable<Fn>& t) {
#define KELM_BLT_SET_MODE(Name, Type)                           \
  t.at[BLT_##Type] = &Rows::template Blend<&PixelSet##Name>; \
  t.at[BLT_##Type##_DA] = &Rows::template BlendDA<&PixelSet##Name##DA, &PixelSet##Name>;
  KELM_BLT_BLEND_MODES(KELM_BLT_SET_MODE)
#undef KELM_BLT_SET_MODE
}

}  // namespace kelm
