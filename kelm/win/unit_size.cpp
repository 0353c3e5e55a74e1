/*
 * Keeps a width and a height in pixels in step with two edit boxes that may show them in other
 * units. An axis's pixel size is the value of record: unit changes rewrite the text from it, and
 * typed text is converted back into it. Both axes share the same private methods, told apart by
 * the Axis passed and by isWidth, which picks the percent base. The resolution is not stored, so
 * the caller passes the current one with each call that converts.
 */
#include "kelm/win/unit_size.h"

#include <charconv>
#include <cmath>
#include <string>

#include "kelm/base/numeric.h"
#include "kelm/base/str.h"

namespace kelm {

namespace {

bool KnownUnit(int unit) { return unit >= CUnitSizeManager::UNIT_PIXEL && unit <= CUnitSizeManager::UNIT_PERCENT; }

// Whole pixels as decimal text; -0 is written "0".
std::wstring WholePixels(double v) { return DoubleToStringN(v, -1); }

}  // namespace

bool CUnitSizeManager::ParseNumber(const std::wstring& text, double* value) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == L' ' || text[b] == L'\t')) ++b;
  while (e > b && (text[e - 1] == L' ' || text[e - 1] == L'\t')) --e;
  // std::from_chars does not accept a leading plus sign, so it is dropped here.
  if (b < e && text[b] == L'+') ++b;
  std::string ascii;
  for (size_t i = b; i < e; ++i) {
    const wchar_t c = text[i];
    if (c > 0x7F) return false;
    // A comma becomes a point, so "1,5" reads as 1.5, while "1,234.5" ends up with two points and
    // is refused by the end test below.
    ascii += c == L',' ? '.' : char(c);
  }
  if (ascii.empty()) return false;
  double v = 0;
  const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  // from_chars also accepts "inf" and "nan", hence the isfinite test; the end test refuses
  // trailing text such as "12px".
  if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

double CUnitSizeManager::PixelSize(double value, int dpi, int unit, bool isWidth) const {
  switch (unit) {
    case UNIT_CM: return Cm2Pixel(value, dpi);
    case UNIT_INCH: return Inch2Pixel(value, dpi);
    // 50 percent of a base of 512 is 256 pixels.
    case UNIT_PERCENT: return value / 100.0 * (isWidth ? x_.base : y_.base);
    default: return value;
  }
}

std::wstring CUnitSizeManager::SizeStr(double pixels, int dpi, int unit, bool isWidth) const {
  // Rounds where UnitText truncates: 99.6 gives "100" here and "99" there.
  if (unit == UNIT_PIXEL) return WholePixels(std::round(pixels));
  return UnitText(pixels, dpi, unit, isWidth);
}

std::wstring CUnitSizeManager::UnitText(double pixels, int dpi, int unit, bool isWidth) const {
  switch (unit) {
    case UNIT_PIXEL: return WholePixels(std::trunc(pixels));
    case UNIT_CM: return DoubleToStringN(Pixel2Cm(pixels, dpi), 2);
    case UNIT_INCH: return DoubleToStringN(Pixel2Inch(pixels, dpi), 2);
    case UNIT_PERCENT: {
      const double base = isWidth ? x_.base : y_.base;
      return DoubleToStringN(base == 0 ? 0.0 : pixels / base * 100.0, 2);
    }
    default: return std::wstring();
  }
}

void CUnitSizeManager::Init(IEditBox* widthEdit, IComboBox* widthUnit, IEditBox* heightEdit, IComboBox* heightUnit) {
  x_.edit = widthEdit;
  x_.unitBox = widthUnit;
  y_.edit = heightEdit;
  y_.unitBox = heightUnit;
  if (widthUnit != nullptr) widthUnit->SetItemIndex(0);
  if (heightUnit != nullptr) heightUnit->SetItemIndex(0);
}

void CUnitSizeManager::Set(int unitX, int unitY, double width, double height, int dpi) {
  SetX(unitX, width, dpi);
  SetY(unitY, height, dpi);
}

void CUnitSizeManager::SetUnit(Axis& a, int unit, double value, int dpi, bool isWidth) {
  if (a.edit == nullptr || a.unitBox == nullptr) return;
  a.unit = unit;
  a.unitBox->SetItemIndex(unit);
  // Converted before the base is replaced, because percent is measured against the old base: 50 on
  // a base of 512 gives 256, which then becomes the base and is shown as "100".
  a.size = PixelSize(value, dpi, unit, isWidth);
  a.base = a.size;
  a.edit->SetText(SizeStr(a.size, dpi, a.unit, isWidth));
}

void CUnitSizeManager::SetPixels(Axis& a, double pixels, int dpi, bool isWidth) {
  a.size = pixels;
  Show(a, dpi, isWidth);
}

void CUnitSizeManager::ChangeUnit(Axis& a, int unit, int dpi, bool isWidth) {
  if (!KnownUnit(unit)) return;
  // Only the text is rewritten; the exact size stays, so 100 pixels shown as 0.33 inch at 300 dpi
  // turn back into "100".
  if (a.edit != nullptr) a.edit->SetText(UnitText(a.size, dpi, unit, isWidth));
  a.unit = unit;
}

void CUnitSizeManager::KeyUp(Axis& a, int dpi, bool isWidth) {
  double v = 0;
  // The text is not written back, so the user's typing is left as it is.
  if (a.edit != nullptr && ParseNumber(a.edit->Text(), &v)) a.size = PixelSize(v, dpi, a.unit, isWidth);
}

void CUnitSizeManager::Show(Axis& a, int dpi, bool isWidth) {
  if (a.edit != nullptr) a.edit->SetText(SizeStr(a.size, dpi, a.unit, isWidth));
}

void CUnitSizeManager::SetX(int unit, double value, int dpi) { SetUnit(x_, unit, value, dpi, true); }
void CUnitSizeManager::SetY(int unit, double value, int dpi) { SetUnit(y_, unit, value, dpi, false); }
void CUnitSizeManager::SetX(double pixels, int dpi) { SetPixels(x_, pixels, dpi, true); }
void CUnitSizeManager::SetY(double pixels, int dpi) { SetPixels(y_, pixels, dpi, false); }

void CUnitSizeManager::SetUnitX(int unit, int dpi) {
  if (KnownUnit(unit) && x_.unitBox != nullptr) x_.unitBox->SetItemIndex(unit);
  ChangeUnit(x_, unit, dpi, true);
}

void CUnitSizeManager::SetUnitY(int unit, int dpi) {
  if (KnownUnit(unit) && y_.unitBox != nullptr) y_.unitBox->SetItemIndex(unit);
  ChangeUnit(y_, unit, dpi, false);
}

void CUnitSizeManager::OnSelectUnitX(int dpi) {
  // A box with nothing chosen gives -1, which ChangeUnit ignores.
  if (x_.unitBox != nullptr && x_.unitBox->ItemIndex() != x_.unit) ChangeUnit(x_, x_.unitBox->ItemIndex(), dpi, true);
}

void CUnitSizeManager::OnSelectUnitY(int dpi) {
  if (y_.unitBox != nullptr && y_.unitBox->ItemIndex() != y_.unit) ChangeUnit(y_, y_.unitBox->ItemIndex(), dpi, false);
}

void CUnitSizeManager::OnWidthKeyUp(int dpi) { KeyUp(x_, dpi, true); }
void CUnitSizeManager::OnHeightKeyUp(int dpi) { KeyUp(y_, dpi, false); }

void CUnitSizeManager::SetDpi(int dpi) {
  Show(x_, dpi, true);
  Show(y_, dpi, false);
}

void CUnitSizeManager::UpdateDpi(int dpi) {
  double vx = 0, vy = 0;
  if (x_.edit == nullptr || y_.edit == nullptr) return;
  // Both texts are read before either size changes, so one unreadable text leaves both axes as
  // they were.
  if (!ParseNumber(x_.edit->Text(), &vx) || !ParseNumber(y_.edit->Text(), &vy)) return;
  // A text of "2" inches goes from 300 pixels at 150 dpi to 600 at 300 dpi; pixel and percent axes
  // keep their size.
  if (x_.unit == UNIT_CM || x_.unit == UNIT_INCH) x_.size = PixelSize(vx, dpi, x_.unit, true);
  if (y_.unit == UNIT_CM || y_.unit == UNIT_INCH) y_.size = PixelSize(vy, dpi, y_.unit, false);
  SetDpi(dpi);
}

}  // namespace kelm
