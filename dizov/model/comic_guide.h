// The comic page guide of a document (finished size, bleed, inner frame, two-page spread) with
// its trim marks, and the straight ruler guide lines of a document.
#pragma once

#include <cstdint>
#include <string>

#include "kelm/image/pixel_types.h"

namespace kelm {

class CDizovCore;
class CImage32;
template <class T, int N>
class CImageTile;

class CDizovComicGuide {
 public:
  enum TUnit : int32_t { UNIT_PX = 0, UNIT_CM = 1, UNIT_INCH = 2 };
  static constexpr double kOuterMinCm = 0.1;   // smallest finished size Init leaves
  static constexpr double kInnerRatio = 0.15;  // inner frame margin, of the smaller side
  static constexpr double kMarkCm = 2.0;       // length of every trim mark

  CDizovComicGuide() = default;

  // "cm" for 1, "inch" for 2, "px" otherwise; and back, exact names only.
  static std::wstring UnitString(int unit);
  static int StringUnit(const std::string& name);

  // Fits the finished size and the inner frame to the core's canvas, in centimetres.
  void Init(const CDizovCore* core);

  double OuterWidthPx(int dpi) const { return ToPx(outerWidth, outerWidthUnit, dpi); }
  double OuterHeightPx(int dpi) const { return ToPx(outerHeight, outerHeightUnit, dpi); }
  double InnerWidthPx(int dpi) const { return ToPx(innerWidth, innerWidthUnit, dpi); }
  double InnerHeightPx(int dpi) const { return ToPx(innerHeight, innerHeightUnit, dpi); }
  // Finished page plus the bleed on both sides, rounded half away from zero.
  int CanvasWidth(int dpi) const;
  int CanvasHeight(int dpi) const;

  // Draws the trim marks of the page or spread, centred on the target, in opaque black.
  void DrawTombo(CImageTile<CImage32, 128>& target, int dpi) const;

  bool visible = false;
  bool reserved = false;  // stored by no key; kept for the file code
  int32_t dpi = 600;
  bool spread = false;
  double nuritashi = 0.3;   // bleed, cm
  double spineWidth = 0.0;  // cm
  double innerWidth = 5.0, innerHeight = 5.0;
  double outerWidth = 10.0, outerHeight = 10.0;
  int32_t innerWidthUnit = UNIT_CM, innerHeightUnit = UNIT_CM;
  int32_t outerWidthUnit = UNIT_CM, outerHeightUnit = UNIT_CM;

 private:
  static double ToPx(double size, int unit, int dpi);
};

// One straight ruler guide line: dir 0 vertical, 1 horizontal (as PSD files store it).
class CDizovGuideData {
 public:
  CDizovGuideData() = default;

  int32_t dir = 0;
  double pos = 0;  // canvas pixels
  TBpp32 color = TBpp32::FromValue(0xFF00E0E0u);
};

}  // namespace kelm
