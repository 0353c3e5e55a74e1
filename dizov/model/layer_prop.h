// The property block every layer carries, the layer kinds and the kind predicates that the rest
// of the program asks instead of comparing kinds itself.
#pragma once

#include <cstdint>
#include <string>

#include "dizov/model/layer_aa.h"
#include "kelm/filter/halftone_data.h"
#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blend_mode.h"

namespace kelm {

enum TLayerType : int32_t {
  LAYER_1BPP = 1,
  LAYER_8BPP = 2,     // density, drawn in the layer colour
  LAYER_16BPP = 3,    // density at 16 bits
  LAYER_32BPP = 4,
  LAYER_64BPP = 5,
  LAYER_FOLDER = 6,
  LAYER_VECTOR = 7,
  LAYER_TEXT = 8,
  LAYER_PEN = 9,
  LAYER_ADJUST = 10,
};

// The file words of the halftone types ("none", "circle", "xline", "yline"); an unknown word
// reads as none.
const char* HalftoneTypeWord(THalftoneType type);
THalftoneType HalftoneTypeFromWord(const std::string& word);

// Which images and buffers hold a kind's content. True only for the kinds listed.
namespace layer_kind {
constexpr bool In(TLayerType t, int lo, int hi) { return int(t) >= lo && int(t) <= hi; }
constexpr bool Is1Bpp(TLayerType t) { return t == LAYER_1BPP; }
constexpr bool Is8Bpp(TLayerType t) { return t == LAYER_8BPP; }
constexpr bool Is16Bpp(TLayerType t) { return t == LAYER_16BPP; }
constexpr bool Is32Bpp(TLayerType t) { return t == LAYER_32BPP; }
constexpr bool Is64Bpp(TLayerType t) { return t == LAYER_64BPP; }
constexpr bool IsFolder(TLayerType t) { return t == LAYER_FOLDER; }
constexpr bool IsVector(TLayerType t) { return t == LAYER_VECTOR; }
constexpr bool IsText(TLayerType t) { return t == LAYER_TEXT; }
constexpr bool IsPen(TLayerType t) { return t == LAYER_PEN; }
constexpr bool IsAdjust(TLayerType t) { return t == LAYER_ADJUST; }
constexpr bool TypeBitmap(TLayerType t) { return In(t, 1, 5); }
constexpr bool TypeBitmapOrFolder(TLayerType t) { return In(t, 1, 6); }
constexpr bool TypeBrush(TLayerType t) { return In(t, 1, 5) || t == LAYER_PEN; }
constexpr bool TypeBrush32(TLayerType t) { return t == LAYER_32BPP || t == LAYER_PEN; }
constexpr bool TypeARGB(TLayerType t) { return t == LAYER_32BPP || t == LAYER_64BPP; }
constexpr bool TypeDensity(TLayerType t) { return t == LAYER_8BPP || t == LAYER_16BPP; }
constexpr bool TypeLayerColor(TLayerType t) { return t == LAYER_1BPP || t == LAYER_8BPP; }
constexpr bool LC8(TLayerType t) { return t == LAYER_8BPP || t == LAYER_32BPP; }
constexpr bool LC16(TLayerType t) { return t == LAYER_16BPP || t == LAYER_64BPP; }
constexpr bool TypeTransform(TLayerType t) { return In(t, 1, 6) || t == LAYER_PEN; }
constexpr bool Type32(TLayerType t) { return t == LAYER_32BPP || t == LAYER_TEXT || t == LAYER_PEN; }
constexpr bool TypeThumb32(TLayerType t) {
  return t == LAYER_32BPP || t == LAYER_VECTOR || t == LAYER_TEXT || t == LAYER_PEN;
}
}  // namespace layer_kind

class CDizovLayerProp {
 public:
  enum TOperand : int32_t { OP_LAYER = 0, OP_MASK = 1 };

  CDizovLayerProp() = default;
  // Every field back to its default; the name keeps its text.
  void Init() {
    std::wstring keep;
    keep.swap(name);
    *this = CDizovLayerProp();
    name.swap(keep);
  }

  bool NoParent() const { return parentId == -1; }
  bool ModeThrough() const { return mode == BLEND_THROUGH; }
  int Alpha16() const { return int(alpha) * 257; }
  bool HiddenOrLocked() const { return !visible || locked; }
  bool ClippingOrMasking() const { return clipping || masking; }
  bool MaskingTypeMask() const { return maskingType == 0; }
  bool MaskingTypeStencil() const { return maskingType == 1; }

  int32_t id = 0;
  int32_t parentId = -1;
  int32_t parentIndex = -1;
  TLayerType type = LAYER_32BPP;
  TBlendMode mode = BLEND_NORMAL;
  bool lumi = false;
  bool visible = true;
  uint8_t alpha = 255;
  TBpp32 color = TBpp32::FromValue(0xFF000000u);
  TBpp32 uiColor{};
  bool draft = false;
  bool locked = false;
  bool clipping = false;
  bool protectAlpha = false;
  bool referenced = false;
  int32_t frameNum = 1;
  bool folderOpen = true;
  TOperand op = OP_LAYER;
  bool maskLinked = true;
  int32_t ofsx = 0;
  int32_t ofsy = 0;
  double movingX = 0;
  double movingY = 0;
  double movingFixedX = 0;
  double movingFixedY = 0;
  bool masking = false;
  int32_t maskingType = 0;
  THalftoneType halftoneType = HALFTONE_NONE;
  int32_t halftoneLine = 60;
  int32_t halftoneDensityType = 0;
  int32_t halftoneDensityValue = 10;
  TLayerAA aa = LAYER_AA_OBJECT;
  std::wstring name;
};

// The attribute names under which the native document file stores the fields, in declaration
// order; fields without one (parentIndex, referenced, op, maskLinked, the moving values) are not
// stored.
inline constexpr const char* kLayerPropXmlNames[] = {
    "id",     "parentId",     "type",       "mode",         "lumi",         "visible",
    "alpha",  "color",        "uiColor",    "draft",        "locked",       "clipping",
    "protectAlpha", "frameNum", "folderOpen", "ofsx",       "ofsy",         "masking",
    "maskingType",  "halftoneType", "halftoneLine", "halftoneDensityType",
    "halftoneDensityValue", "aa", "name"};

}  // namespace kelm
