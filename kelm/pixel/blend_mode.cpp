#include "kelm/pixel/blend_mode.h"

namespace kelm {

namespace {

// Stored names are a file-format contract: never change or reorder them.
constexpr const char* kModeNames[kBlendModeCount] = {
    "through", "normal",   "mul",        "add",   "add2",       "sub",       "inverse",
    "div",     "overlay",  "screen",     "light", "dark",       "diff",      "exclusion",
    "dodge",   "burn",     "ldodge",     "lburn", "softlight",  "hardlight", "hue",
    "saturation", "color", "luminosity", "hardmix",
};

// Kernels of modes 2..24, indexed by mode - 2. The kernel order differs from the mode order:
// mul, add, add2 and sub come first among the modes, inverse is the last kernel of each block.
constexpr int32_t kFirstTableMode = BLEND_MUL;
constexpr int32_t kTableSize = 23;
constexpr int32_t kPlainKernels[kTableSize] = {
    BLT_MUL,           BLT_ADD,         BLT_ADD2,       BLT_SUB,        BLT_INV,
    BLT_DIV,           BLT_OVERLAY,     BLT_SCREEN,     BLT_LIGHT,      BLT_DARK,
    BLT_DIFF,          BLT_EXCLUSION,   BLT_DODGE,      BLT_BURN,       BLT_DODGE_LINEAR,
    BLT_BURN_LINEAR,   BLT_SOFT_LIGHT,  BLT_HARD_LIGHT, BLT_HSL_HUE,    BLT_HSL_SATURATION,
    BLT_HSL_COLOR,     BLT_HSL_LUMINOSITY, BLT_HARDMIX,
};
constexpr int32_t kAlphaKernels[kTableSize] = {
    BLT_MUL_DA,         BLT_ADD_DA,        BLT_ADD2_DA,       BLT_SUB_DA,     BLT_INV_DA,
    BLT_DIV_DA,         BLT_OVERLAY_DA,    BLT_SCREEN_DA,     BLT_LIGHT_DA,   BLT_DARK_DA,
    BLT_DIFF_DA,        BLT_EXCLUSION_DA,  BLT_DODGE_DA,      BLT_BURN_DA,    BLT_DODGE_LINEAR_DA,
    BLT_BURN_LINEAR_DA, BLT_SOFT_LIGHT_DA, BLT_HARD_LIGHT_DA, BLT_HSL_HUE_DA, BLT_HSL_SATURATION_DA,
    BLT_HSL_COLOR_DA,   BLT_HSL_LUMINOSITY_DA, BLT_HARDMIX_DA,
};

}  // namespace

std::string ModeString(TBlendMode mode) {
  const int32_t m = mode;
  if (m < 0 || m >= kBlendModeCount) return kModeNames[BLEND_NORMAL];
  return kModeNames[m];
}

TBlendMode StringMode(std::string name) {
  for (int32_t m = 0; m < kBlendModeCount; ++m) {
    if (name == kModeNames[m]) return static_cast<TBlendMode>(m);
  }
  return BLEND_NORMAL;
}

TBltType GetBltType(TBlendMode mode, bool keepAlpha) {
  const uint32_t index = static_cast<uint32_t>(mode) - static_cast<uint32_t>(kFirstTableMode);
  if (index >= uint32_t(kTableSize)) return keepAlpha ? BLT_NORMAL : BLT_NORMAL_DA;
  return static_cast<TBltType>(keepAlpha ? kPlainKernels[index] : kAlphaKernels[index]);
}

bool SkipableOp(TBltType type) {
  switch (type) {
    // These change the destination even where the source is all zero: copy writes the zero,
    // and clears bits, mul by zero clears single-channel destinations, the inverted-source
    // types act at full strength, and max-alpha lowers the alpha to zero.
    case BLT_COPY:
    case BLT_AND:
    case BLT_MUL:
    case BLT_SUB_ALPHA_I:
    case BLT_SUB_ALPHA2_I:
    case BLT_SUB_I:
    case BLT_NORMAL_I:
    case BLT_MAX_ALPHA:
      return false;
    default:
      return true;
  }
}

}  // namespace kelm
