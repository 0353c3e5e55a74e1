// The kernel index of a blit: which row kernel a blit record selects, and the kernel names.
#pragma once

#include <cstdint>

namespace kelm {

// Types 4..27 keep the destination alpha (destinations treated as opaque); 28..51 are the same
// blends in the same order onto a destination with its own alpha. Any int32 may be stored: a
// value a (source, destination) pair has no kernel for selects that pair's fallback kernel.
enum TBltType : int32_t {
  BLT_COPY = 0,
  BLT_AND = 1,
  BLT_OR = 2,
  BLT_XOR = 3,

  BLT_NORMAL = 4,
  BLT_ADD = 5,
  BLT_ADD2 = 6,
  BLT_SUB = 7,
  BLT_MUL = 8,
  BLT_DIV = 9,
  BLT_OVERLAY = 10,
  BLT_SCREEN = 11,
  BLT_LIGHT = 12,
  BLT_DARK = 13,
  BLT_DIFF = 14,
  BLT_EXCLUSION = 15,
  BLT_DODGE = 16,
  BLT_BURN = 17,
  BLT_DODGE_LINEAR = 18,
  BLT_BURN_LINEAR = 19,
  BLT_SOFT_LIGHT = 20,
  BLT_HARD_LIGHT = 21,
  BLT_HSL_HUE = 22,
  BLT_HSL_SATURATION = 23,
  BLT_HSL_COLOR = 24,
  BLT_HSL_LUMINOSITY = 25,
  BLT_HARDMIX = 26,
  BLT_INV = 27,

  BLT_NORMAL_DA = 28,
  BLT_ADD_DA = 29,
  BLT_ADD2_DA = 30,
  BLT_SUB_DA = 31,
  BLT_MUL_DA = 32,
  BLT_DIV_DA = 33,
  BLT_OVERLAY_DA = 34,
  BLT_SCREEN_DA = 35,
  BLT_LIGHT_DA = 36,
  BLT_DARK_DA = 37,
  BLT_DIFF_DA = 38,
  BLT_EXCLUSION_DA = 39,
  BLT_DODGE_DA = 40,
  BLT_BURN_DA = 41,
  BLT_DODGE_LINEAR_DA = 42,
  BLT_BURN_LINEAR_DA = 43,
  BLT_SOFT_LIGHT_DA = 44,
  BLT_HARD_LIGHT_DA = 45,
  BLT_HSL_HUE_DA = 46,
  BLT_HSL_SATURATION_DA = 47,
  BLT_HSL_COLOR_DA = 48,
  BLT_HSL_LUMINOSITY_DA = 49,
  BLT_HARDMIX_DA = 50,
  BLT_INV_DA = 51,

  BLT_SUB_ALPHA = 52,
  BLT_SUB_ALPHA_I = 53,
  BLT_SUB_ALPHA2 = 54,
  BLT_SUB_ALPHA2_I = 55,
  BLT_MIX = 56,
  BLT_MIX_PA = 57,
  BLT_ABOVE = 58,
  BLT_SUB_I = 59,
  BLT_SUB2 = 60,
  BLT_NORMAL_I = 61,
  BLT_ARGB_MOVE = 62,
  BLT_KEY = 63,
  BLT_A_COLOR = 64,
  BLT_BUCKET = 65,
  BLT_MAX_ALPHA = 66,
  BLT_COPY_A = 67,
  BLT_DOT = 68,
  BLT_DOT_DA = 69,
  BLT_DOT_ERASE = 70,
};

// Number of defined types (0 .. kBltTypeCount - 1).
inline constexpr int32_t kBltTypeCount = 71;

constexpr bool IsBltType(int32_t type) { return static_cast<uint32_t>(type) < uint32_t(kBltTypeCount); }

namespace blt_detail {
inline constexpr const char* kKernelNames[kBltTypeCount] = {
    "Copy", "And", "Or", "Xor",
    "Normal", "Add", "Add2", "Sub", "Mul", "Div", "Overlay", "Screen", "Light", "Dark", "Diff",
    "Exclusion", "Dodge", "Burn", "DodgeLinear", "BurnLinear", "SoftLight", "HardLight", "HslHue",
    "HslSaturation", "HslColor", "HslLuminosity", "Hardmix", "Inv",
    "NormalDA", "AddDA", "Add2DA", "SubDA", "MulDA", "DivDA", "OverlayDA", "ScreenDA", "LightDA",
    "DarkDA", "DiffDA", "ExclusionDA", "DodgeDA", "BurnDA", "DodgeLinearDA", "BurnLinearDA",
    "SoftLightDA", "HardLightDA", "HslHueDA", "HslSaturationDA", "HslColorDA", "HslLuminosityDA",
    "HardmixDA", "InvDA",
    "SubAlpha", "SubAlpha_I", "SubAlpha2", "SubAlpha2_I", "Mix", "MixPA", "Above", "Sub_I", "Sub2",
    "Normal_I", "ArgbMove", "Key", "A_Color", "Bucket", "MaxAlpha", "CopyA", "Dot", "DotDA",
    "DotErase",
};
}  // namespace blt_detail

// Every kernel family names its kernels after the type that selects them ("Sub" for BLT_SUB,
// "AddDA" for BLT_ADD_DA), so a type number also identifies a kernel. Null outside 0..70.
constexpr const char* BltKernelName(int32_t type) {
  return IsBltType(type) ? blt_detail::kKernelNames[type] : nullptr;
}

}  // namespace kelm
