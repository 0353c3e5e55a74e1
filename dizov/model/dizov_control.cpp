/*
 * Sets up the shared brushes and colours, converts colours to the forms the layer depths need, and
 * gathers ICC profiles. The constructor ties the stroke to this object's own brushInfo and fills
 * the table that SuperEllipseRound reads. For profiles, AddProfile loads a file through
 * ReadProfile, checks it and files it by colour mode; AbbreviateName then shortens the collected
 * names in place.
 */
#include "dizov/model/dizov_control.h"

#include "kelm/base/file.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/icc_profile_check.h"

namespace kelm {

// Static, so every CDizovControl works with the same two symmetry settings.
CDizovBrushSymmetry CDizovControl::g_symmBrush;
CDizovBrushSymmetry CDizovControl::g_symmShape;

CDizovControl::CDizovControl() {
  brushStroke.SetInfo(&brushInfo);
  brushInfo.SetPen();
  brushStamp.SetPattern();
  brushStamp.SetStatus(30, true, false, 0.8);
  brushLiquify.SetLiquify();
  brushLiquify.SetStatus(80, true, true, 0.8);
  brushDot.SetDot();
  // Roundness 0 is a nearly square super-ellipse, 1 the ellipse.
  superEllipseMapper.Add(0, 30);
  superEllipseMapper.Add(0.25, 5);
  superEllipseMapper.Add(0.5, 3);
  superEllipseMapper.Add(0.75, 2.5);
  superEllipseMapper.Add(1, 2);
}

// Alpha 0 leaves the stored colour alone: after red and then a transparent value, Color() is still
// red while FillColor() is transparent. Alpha 128 is stored as 255.
void CDizovControl::SetColor(TBpp32 c) {
  if (c.a == 0) {
    colorTrans = true;
    return;
  }
  color = Opaque(c);
  colorTrans = false;
}

// colorTrans is not touched, so a transparent foreground stays transparent after the swap.
void CDizovControl::SwapColor() {
  const TBpp32 c = color;
  color = TBpp32(colorBG);
  colorBG = c;
}

void CDizovControl::InitColor() {
  color = TBpp32::FromValue(0xFF000000u);
  colorBG = TBpp32::FromValue(0xFFFFFFFFu);
  colorTrans = false;
}

TBpp64 CDizovControl::Color64() const { return Bpp64(Color()); }
TBpp64 CDizovControl::ColorBG64() const { return Bpp64(ColorBG()); }
uint8_t CDizovControl::Color8() const { return uint8_t(255 - ARGB2Y2(Color())); }
uint8_t CDizovControl::ColorBG8() const { return uint8_t(255 - ARGB2Y2(ColorBG())); }
// Agrees with Color8 at the midpoint: luminance 127 gives density 128 and 1, luminance 128 gives
// density 127 and 0.
uint8_t CDizovControl::Color1() const { return ARGB2Y2(Color()) <= 127 ? 1 : 0; }
uint8_t CDizovControl::ColorBG1() const { return ARGB2Y2(ColorBG()) <= 127 ? 1 : 0; }

double CDizovControl::SuperEllipseRound(double roundness) const {
  return superEllipseMapper.GetValue(roundness, 1);
}

int CDizovControl::LeakIndexToValue(int index) {
  switch (index) {
    case 1: return 4;
    case 2: return 8;
    case 3: return 12;
    case 4: return 15;
    default: return 2;
  }
}

// A toggle: the call that ends the placing also drops the points, so they must be used before it.
void CDizovControl::BeginBrushSymmetrySetting() {
  symmetryPoints.clear();
  symmetryHoverX = 0.0;
  symmetryHoverY = 0.0;
  symmetrySetting = !symmetrySetting;
}

void CColorProfiles::ClearProfile() {
  rgbPaths.clear();
  rgbNames.clear();
  cmykPaths.clear();
  cmykNames.clear();
}

bool CColorProfiles::ReadProfile(const std::wstring& path, std::vector<uint8_t>* bytes) {
  bytes->clear();
  const uint64_t size = GetFileSize(path);
  // Checked before the buffer is sized, so an oversized file costs no memory.
  if (size == 0 || size > kMaxProfileBytes) return false;
  CFileSeek file;
  if (!file.OpenRead(path)) return false;
  bytes->resize(size);
  if (!file.Read(bytes->data(), int64_t(size))) {
    bytes->clear();
    return false;
  }
  return true;
}

// Path and name are pushed together, so one index serves both lists. Profiles of other modes are
// dropped, and a file added twice is listed twice.
void CColorProfiles::AddProfile(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  if (!ReadProfile(path, &bytes)) return;
  int32_t mode = -1;
  std::string name;
  if (!CheckICCProfile(bytes.data(), bytes.size(), &mode, &name)) return;
  if (mode == ICC_COLOR_RGB) {
    rgbPaths.push_back(path);
    rgbNames.push_back(name);
  } else if (mode == ICC_COLOR_CMYK) {
    cmykPaths.push_back(path);
    cmykNames.push_back(name);
  }
}

namespace {

// Cuts after n code points of UTF-8, never inside one.
void Abbreviate(std::string& s, unsigned long long n) {
  unsigned long long points = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((uint8_t(s[i]) & 0xC0) == 0x80) continue;  // continuation byte
    // Tested before counting, so a name of exactly n points stays whole: with n = 3, "abc" is kept
    // and "abcd" becomes "abc...".
    if (points == n) {
      s.resize(i);
      s += "...";
      return;
    }
    ++points;
  }
}

}  // namespace

void CColorProfiles::AbbreviateName(unsigned long long n) {
  for (std::string& s : rgbNames) Abbreviate(s, n);
  for (std::string& s : cmykNames) Abbreviate(s, n);
}

}  // namespace kelm
