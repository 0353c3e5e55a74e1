// A width and a height in pixels behind two edit boxes, each with a unit box listing pixel, cm,
// inch and percent, converted at a resolution in dots per inch. Percent counts from a base size
// per axis that only the three-argument setters change. Texts never depend on the C locale; a
// typed decimal comma is read like a point.
#pragma once

#include <string>

#include "kelm/win/unit_controls.h"

namespace kelm {

class CUnitSizeManager {
 public:
  enum TUnit : int { UNIT_PIXEL = 0, UNIT_CM = 1, UNIT_INCH = 2, UNIT_PERCENT = 3 };

  // Keeps the controls (not owned) and chooses item 0 in each unit box given; the stored units
  // stay as they are.
  void Init(IEditBox* widthEdit, IComboBox* widthUnit, IEditBox* heightEdit, IComboBox* heightUnit);
  void Set(int unitX, int unitY, double width, double height, int dpi);
  // A value in a unit: only with both controls of the axis present, stores the unit, chooses it
  // in the box, and stores the value in pixels as the axis's size and 100 % base.
  void SetX(int unit, double value, int dpi);
  void SetY(int unit, double value, int dpi);
  // A size in pixels, shown in the axis's unit; the base stays.
  void SetX(double pixels, int dpi);
  void SetY(double pixels, int dpi);
  // Shows the size in another unit (pixels truncated); units outside 0..3 change nothing.
  void SetUnitX(int unit, int dpi);
  void SetUnitY(int unit, int dpi);
  // The unit boxes' handlers: as SetUnit with the box's item, when it differs from the unit.
  void OnSelectUnitX(int dpi);
  void OnSelectUnitY(int dpi);
  // The edits' handlers: text that reads as a number becomes the size; other text changes
  // nothing.
  void OnWidthKeyUp(int dpi);
  void OnHeightKeyUp(int dpi);
  // Shows both sizes at a new resolution, keeping the pixels.
  void SetDpi(int dpi);
  // Keeps the physical size instead: axes in cm or inches take their pixels from their text at
  // the new resolution. Nothing changes when either text does not read as a number.
  void UpdateDpi(int dpi);

  // A value in a unit as pixels; other units give the value as it is.
  double PixelSize(double value, int dpi, int unit, bool isWidth) const;
  // Pixels as text: rounded half away from zero for pixels, at most 2 decimals for the others,
  // empty for an unknown unit. A resolution or base of 0 gives "0".
  std::wstring SizeStr(double pixels, int dpi, int unit, bool isWidth) const;

  double Width() const { return x_.size; }
  double Height() const { return y_.size; }
  double BaseWidth() const { return x_.base; }
  double BaseHeight() const { return y_.base; }
  int UnitX() const { return x_.unit; }
  int UnitY() const { return y_.unit; }

  // The number a typed text holds: blanks around it ignored, a decimal comma taken as a point;
  // false for anything else, infinities and NaN included.
  static bool ParseNumber(const std::wstring& text, double* value);

 private:
  struct Axis {
    IEditBox* edit = nullptr;
    IComboBox* unitBox = nullptr;
    double base = 512.0;
    double size = 512.0;
    int unit = UNIT_PIXEL;
  };

  void SetUnit(Axis& a, int unit, double value, int dpi, bool isWidth);
  void SetPixels(Axis& a, double pixels, int dpi, bool isWidth);
  void ChangeUnit(Axis& a, int unit, int dpi, bool isWidth);
  void KeyUp(Axis& a, int dpi, bool isWidth);
  void Show(Axis& a, int dpi, bool isWidth);
  // The text of the unit paths: pixels truncated toward zero.
  std::wstring UnitText(double pixels, int dpi, int unit, bool isWidth) const;

  Axis x_, y_;
};

}  // namespace kelm
