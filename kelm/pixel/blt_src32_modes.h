// The common blend modes of 32-bit sources onto 32-bit rows as vector block rows: the kernels of
// their BLT_<mode> and BLT_<mode>_DA entries (blt_src32_modes.cpp).
#pragma once

#include <cstdint>

#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blt_info.h"

namespace kelm::blt32::modes {

// X(Name, TYPE): the modes with block rows, PixelSet<Name> and kernel index BLT_<TYPE>.
#define KELM_BLT32_BLOCK_MODES(X)                                                             \
  X(Mul, MUL) X(Overlay, OVERLAY) X(Screen, SCREEN) X(Light, LIGHT) X(Dark, DARK)             \
  X(Diff, DIFF) X(Exclusion, EXCLUSION) X(HardLight, HARD_LIGHT) X(DodgeLinear, DODGE_LINEAR) \
  X(SoftLight, SOFT_LIGHT) X(Dodge, DODGE) X(Burn, BURN) X(HslHue, HSL_HUE)                   \
  X(HslSaturation, HSL_SATURATION) X(HslColor, HSL_COLOR) X(HslLuminosity, HSL_LUMINOSITY)

enum TMode {
  kMul,
  kOverlay,
  kScreen,
  kLight,
  kDark,
  kDiff,
  kExclusion,
  kHardLight,
  kDodgeLinear,
  kSoftLight,
  kDodge,
  kBurn,
  kHslHue,
  kHslSaturation,
  kHslColor,
  kHslLuminosity
};

#define KELM_DECLARE(Name, Type)                                                             \
  void Name(const CBltInfo<TBpp32>* info, TBpp32* dst, const TBpp32* src, int count);        \
  void Name##DA(const CBltInfo<TBpp32>* info, TBpp32* dst, const TBpp32* src, int count);
KELM_BLT32_BLOCK_MODES(KELM_DECLARE)
#undef KELM_DECLARE

// The block row of one mode and instruction set, for tests: level 0 the baseline, 1 AVX2 with
// FMA, 2 AVX-512; null where this processor lacks it. It does the leading whole blocks of a row
// (returning how many pixels; some forms do the whole row) at full strength of the formulas, not
// in linear light.
using TBlockRowFn = int (*)(TBpp32* dst, const TBpp32* src, int count, uint32_t op);
TBlockRowFn BlockRowFor(TMode mode, bool da, int level);

}  // namespace kelm::blt32::modes
