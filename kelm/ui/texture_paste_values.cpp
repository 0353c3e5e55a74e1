/*
 * Converts between dialog percentages, slider pixels and angles, and picks repeat counts and mip
 * levels for a pattern. The functions keep no state; slider conversions truncate, so going to a
 * pixel and back can lose a little.
 */
#include "kelm/ui/texture_paste_values.h"

#include <algorithm>
#include <cmath>

namespace kelm::texture_paste {

namespace {

template <class Image>
bool RepeatInto(Image& repeat, const Image& pattern) {
  const int w = pattern.Width(), h = pattern.Height();
  if (w < 1 || h < 1) return false;
  const int n = RepeatCopies(w, h);
  // n is at most 16 and only for sides below 32, so n * side never overflows.
  if (!repeat.Resize(n * w, n * h)) return false;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) repeat.Blt(i * w, j * h, &pattern);
  }
  return true;
}

}  // namespace

int Alpha(int density) {
  // std::round takes halves away from zero.
  return static_cast<int>(std::round(static_cast<double>(density) * 255.0 / 100.0));
}

double Zoom(int percent) { return std::clamp(percent / 100.0, kMinZoom, kMaxZoom); }

// The two halves have different scales, meeting at 100 %. On a 200-pixel slider 50 % is pixel 50,
// and 250 % is 100 + 100 * 150 / 300 = 150.
int PosFromZoom(int percent, int width) {
  const int half = width / 2;
  if (percent <= 99) return static_cast<int>(half * percent / 100.0);
  return half + static_cast<int>(half * (percent - 100) / 300.0);
}

int ZoomFromPos(int x, int width) {
  const int half = width / 2;
  // A slider under 2 pixels wide has no half to divide by.
  if (half <= 0) return kSliderMinPercent;
  const int z = x < half ? static_cast<int>(static_cast<double>(x) / half * 100.0)
                         : 100 + static_cast<int>(static_cast<double>(x - half) / half * 300.0);
  return std::clamp(z, kSliderMinPercent, kSliderMaxPercent);
}

int PosFromDeg(int degree, int width) {
  const int half = width / 2;
  return half + static_cast<int>(half * degree / 180.0);
}

int DegFromPos(int x, int width) {
  const int half = width / 2;
  if (half <= 0) return 0;
  return std::clamp(static_cast<int>(static_cast<double>(x - half) / half * 180.0), -180, 180);
}

// Both sides must be small for the higher counts: 20 x 20 gets 16 copies a side, but 200 x 20 only
// 4.
int RepeatCopies(int w, int h) {
  if (w >= kRepeatSide && h >= kRepeatSide) return 1;
  int n = 4;
  if (w < 64 && h < 64) n *= 2;
  if (w < 32 && h < 32) n *= 2;
  return n;
}

bool MakeRepeat(CImage32& repeat, const CImage32& pattern) { return RepeatInto(repeat, pattern); }
bool MakeRepeat(CImage8& repeat, const CImage8& pattern) { return RepeatInto(repeat, pattern); }
bool MakeRepeat(CImage1& repeat, const CImage1& pattern) { return RepeatInto(repeat, pattern); }

int PreviewLevel(double viewZoom) {
  if (viewZoom > 0.5) return 0;
  double upper = 0.5;
  for (int k = 1; k <= 9; ++k, upper *= 0.5) {
    if (viewZoom > upper * 0.5 && viewZoom <= upper) return k;
  }
  return -1;
}

double PreviewScale(int level) { return level > 0 ? std::ldexp(1.0, -level) : 1.0; }

int MipSide(int side, int level, bool roundUp) {
  // A side of 100 at level 2 gives 25, then 24 or, rounding up, 26. A side of 1 at level 1
  // truncates to 0 and is raised to 1.
  int v = static_cast<int>(side * std::ldexp(1.0, -level));
  if (v % 2 != 0) v += roundUp ? 1 : -1;
  return std::max(v, 1);
}

}  // namespace kelm::texture_paste
