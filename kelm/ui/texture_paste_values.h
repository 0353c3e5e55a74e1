// The numbers behind the pattern paste dialog: density and zoom as the paste reads them, the
// zoom and angle sliders' mappings, and the repeat image a small pattern is tiled into so that
// the preview and the fill never work on a tiny source.
#pragma once

#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"

namespace kelm::texture_paste {

constexpr double kMinZoom = 0.05;
constexpr double kMaxZoom = 100.0;
constexpr int kSliderMinPercent = 5;
constexpr int kSliderMaxPercent = 400;
constexpr int kRepeatSide = 128;  // from this size on both sides a pattern is used as it is

// Density 0..100 % as an opacity 0..255, halves away from zero (50 % gives 128).
int Alpha(int density);
// Zoom percent as a factor, clamped to 0.05..100.
double Zoom(int percent);

// Slider of `width` pixels: its left half covers 0..100 %, its right half 100..400 %.
int PosFromZoom(int percent, int width);
// 5..400.
int ZoomFromPos(int x, int width);
// Angle -180..180 degrees across the whole slider.
int PosFromDeg(int degree, int width);
// -180..180.
int DegFromPos(int x, int width);

// Copies of a w x h pattern per side in its repeat image: 1 from 128 x 128 on, else 4, 8 below
// 64 x 64, 16 below 32 x 32.
int RepeatCopies(int w, int h);
// The repeat image of a pattern; false (repeat unchanged) for an empty pattern or a size that
// cannot be allocated.
bool MakeRepeat(CImage32& repeat, const CImage32& pattern);
bool MakeRepeat(CImage8& repeat, const CImage8& pattern);
bool MakeRepeat(CImage1& repeat, const CImage1& pattern);

// The pattern's mip level shown at view zoom z: 0 above 50 %, k for 0.5^(k+1) < z <= 0.5^k up to
// 9, and -1 (nothing rendered for 8 and 32 bits) at 1/1024 and below.
int PreviewLevel(double viewZoom);
// The scale of that level: 0.5^k, 1 for level 0 and for no level.
double PreviewScale(int level);
// Side of mip level k (1..10) of a level-0 side: halved k times, truncated, then made even, down
// for the 8- and 32-bit chains, up for the 1-bit chain whose levels are its coverage; at least 1.
int MipSide(int side, int level, bool roundUp);

}  // namespace kelm::texture_paste
