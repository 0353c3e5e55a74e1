// The palette's pictures: hue colours, the saturation/value gradient, the markers and the hosts'
// swatches.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "kelm/fill/fill_circle.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/ui/color_palette.h"

namespace kelm {

namespace {

constexpr TBpp32 kPaletteWhite = TBpp32::FromValue(0xFFFFFFFFu);
constexpr TBpp32 kPaletteBlack = TBpp32::FromValue(0xFF000000u);

// `from` moved toward `to` by weight 0..255 (to's alpha scales it; from's alpha kept).
TBpp32 PaletteMix(TBpp32 from, TBpp32 to, int weight) {
  // `from` arrives by value, so blending into it leaves the caller's pixel unchanged. The cast
  // keeps only eight bits, so a weight above 255 would wrap round instead of saturating.
  PixelSet(&from, &to, static_cast<unsigned char>(weight));
  return from;
}

// Lines 1, 2 or 4 pixels thick as the interface grows.
int SwatchLines(double scale) { return scale < 2.0 ? 1 : scale < 4.0 ? 2 : 4; }

// The one-pixel outline of (x, y, w, h) blended at the opacity, corners once.
void SwatchRing(CImage32* image, int x, int y, int w, int h, TBpp32 c, unsigned char o) {
  if (w <= 0 || h <= 0) return;
  // The frames are often drawn at half opacity, so no pixel may be filled twice or it would come
  // out darker. The rows take the corners, the columns only the h - 2 pixels between, and a
  // rectangle one pixel high or wide gets a single line.
  image->Fill(x, y, w, 1, c, o);
  if (h > 1) image->Fill(x, y + h - 1, w, 1, c, o);
  if (h > 2) {
    image->Fill(x, y + 1, 1, h - 2, c, o);
    if (w > 1) image->Fill(x + w - 1, y + 1, 1, h - 2, c, o);
  }
}

// Rings first .. first + count - 1 inside the rectangle's edge.
void SwatchRings(CImage32* image, int x, int y, int w, int h, int first, int count, TBpp32 c,
                 unsigned char o) {
  for (int k = first; k < first + count; ++k) {
    // Each ring steps in by one pixel on all four sides, hence the 2 * k. In a rectangle too small
    // for the count, the size reaches zero and SwatchRing draws nothing.
    SwatchRing(image, x + k, y + k, w - 2 * k, h - 2 * k, c, o);
  }
}

}  // namespace

TBpp32 CColorPalette::HueColor(double degrees) {
  double h = std::fmod(degrees, 360.0);
  // fmod keeps the sign, so -30 becomes 330. A tiny negative remainder can round up to exactly 360
  // here; the next test turns it into 0, as sector 6 would otherwise fall into the default case
  // and give magenta instead of red.
  if (h < 0.0) h += 360.0;
  if (!(h < 360.0)) h = 0.0;  // also NaN
  // The sector names the 60 degree span and f the way through it. For 90 degrees the sector is 1
  // and f is 0.5, so red falls to 0.5 and green stays full, giving (127, 255, 0) after truncation.
  const double sector = std::floor(h / 60.0);
  const double f = h / 60.0 - sector;
  double r = 0.0, g = 0.0, b = 0.0;
  switch (static_cast<int>(sector)) {
    case 0: r = 1.0, g = f; break;
    case 1: r = 1.0 - f, g = 1.0; break;
    case 2: g = 1.0, b = f; break;
    case 3: g = 1.0 - f, b = 1.0; break;
    case 4: r = f, b = 1.0; break;
    default: r = 1.0, b = 1.0 - f; break;
  }
  TBpp32 c{};
  c.r = static_cast<uint8_t>(r * 255.0);
  c.g = static_cast<uint8_t>(g * 255.0);
  c.b = static_cast<uint8_t>(b * 255.0);
  c.a = 255;
  return c;
}

double CColorPalette::ColorHue(TBpp32 c) {
  const int r = c.r, g = c.g, b = c.b;
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double delta = mx - mn;
  if (delta == 0.0) return 0.0;
  double h = 0.0;
  // Ties go to red first, then green. Magenta (255, 0, 255) therefore gives (0 - 255) / 255 = -1,
  // that is -60 degrees, which the return wraps to 300.
  if (mx == r) {
    h = (g - b) / delta;
  } else if (mx == g) {
    h = (b - r) / delta + 2.0;
  } else {
    h = (r - g) / delta + 4.0;
  }
  h *= 60.0;
  return h < 0.0 ? h + 360.0 : h;
}

TBpp32 CColorPalette::PosToCircleHue(double x, double y) {
  // atan2 returns -pi to pi; the negative half is moved up to give a full turn from 0. The
  // direction (0, 1) gives 90 degrees.
  double a = std::atan2(y, x);
  if (a < 0.0) a += 2.0 * std::numbers::pi;
  return HueColor(a * 180.0 / std::numbers::pi);
}

void CColorPalette::DrawGrad(TBpp32 colour, CImage32* image) {
  if (image == nullptr) return;
  const int w = image->Width(), n = image->Height();
  image->Fill(kPaletteWhite);
  // The two edge columns are made first, each fading to black, and the rows are then filled
  // between them. Starting at row 1 keeps an image one pixel high away from the division by n - 1.
  for (int i = 1; i < n; ++i) {
    const int weight = static_cast<int>(double(i) / (n - 1) * 255.0);
    image->PixelSet(0, i, PaletteMix(kPaletteWhite, kPaletteBlack, weight));
    image->PixelSet(w - 1, i, PaletteMix(colour, kPaletteBlack, weight));
  }
  image->PixelSet(w - 1, 0, colour);
  image->Fill(0, n - 1, w, 1, kPaletteBlack);
  image->PixelSet(0, 0, kPaletteWhite);
  for (int y = 0; y < n; ++y) {
    // Both ends of the row are read back from the finished edge columns, so the loop below must
    // not overwrite them: it writes columns 1 to w - 2 only.
    const TBpp32 left = image->PixelGet(0, y), right = image->PixelGet(w - 1, y);
    for (int j = 2; j < w; ++j) {
      // The weight divides by w, not w - 1: at width 256, column 128 gets 255 * 128 / 256 = 127.
      // The full right-hand colour appears only in the edge column itself.
      image->PixelSetNC(j - 1, y, PaletteMix(left, right, static_cast<int>(255LL * (j - 1) / w)));
    }
  }
}

// The marker sizes are meant for a ring 18 pixels thick, so a ring of 36 doubles them; beside the
// strip they stay fixed.
double CColorPalette::MarkerUnit() const { return type_ == kRing ? ringWidth_ / 18.0 : 1.0; }

void CColorPalette::DrawCurrent(CImage32* image, int x, int y, double /*scale*/) const {
  if (image == nullptr) return;
  // The pixel has to be read before any disc is drawn, because the discs cover it and the
  // innermost one repeats its colour.
  const TBpp32 c = image->PixelGet(x, y);
  const int luma = ARGB2Y(c);
  // The mixing weight below starts at 0 for luma 160 and reaches (65025 - 40800) / 95 = 255 at
  // luma 255, so the ring darkens without a jump at the threshold.
  TBpp32 ring = TBpp32::FromValue(0xFFD0D0D0u);
  // Over light colours the ring darkens toward mid grey.
  if (luma >= 160) ring = PaletteMix(ring, TBpp32::FromValue(0xFF808080u), (255 * luma - 40800) / 95);
  const double u = MarkerUnit();
  CCircleInfo<TBpp32> info;
  info.alpha = 255;
  const struct {
    double r;
    TBpp32 c;
  } discs[] = {{7.0 * u, ring}, {6.0 * u, kPaletteWhite}, {4.0 * u, c}};
  // Largest first: each smaller disc covers the middle of the one before, leaving a grey ring 1
  // unit wide and a white one 2 units wide around the colour.
  for (const auto& d : discs) {
    info.color = d.c;
    FillCircle(&info, image, CCirclePos{double(x), double(y), d.r});
  }
}

void CColorPalette::DrawForeBG(CImage32* surface, TBpp32 foreground, TBpp32 background, int size,
                               int side, bool emphasise, double scale) {
  if (surface == nullptr) return;
  const int t = SwatchLines(scale);
  // The background swatch starts at size - side: with size 40 and side 26 it covers 14 to 39, and
  // the foreground, drawn later over 0 to 25, hides the shared part.
  const int b = size - side;
  surface->Fill(b, b, side, side, background);
  SwatchRings(surface, b, b, side, side, 0, t, kPaletteBlack, 128);
  surface->Fill(0, 0, side, side, foreground);
  if (emphasise) {
    SwatchRings(surface, 0, 0, side, side, 0, t, TBpp32::FromValue(0xFF303030u), 255);
    // The light band starts at ring t, directly inside the dark one, so the strong frame is 2 * t
    // thick in total.
    SwatchRings(surface, 0, 0, side, side, t, t, TBpp32::FromValue(0xFFD0D0D0u), 255);
  } else {
    SwatchRings(surface, 0, 0, side, side, 0, t, kPaletteBlack, 128);
  }
}

void CColorPalette::DrawChecker(CImage32* image, int margin, bool redFrame, double scale) {
  if (image == nullptr) return;
  const int t = SwatchLines(scale);
  const int w = image->Width() - 2 * margin, h = image->Height() - 2 * margin;
  image->FillChecker(margin, margin, w, h, kPaletteWhite, TBpp32::FromValue(0xFFE0E0E0u), 16 * t,
                     margin, margin);
  SwatchRings(image, margin, margin, w, h, 0, t, TBpp32::FromValue(0xFF808080u), 255);
  // Drawn last and measured from the image's edge, not the margin, so it covers the grey frame
  // wherever the margin is narrower than 2 * t.
  if (redFrame) {
    SwatchRings(image, 0, 0, image->Width(), image->Height(), 0, 2 * t,
                TBpp32::FromValue(0xFFFF0000u), 255);
  }
}

void CColorPalette::DrawColor(CImage32* image, TBpp32 colour, double scale) {
  if (image == nullptr) return;
  image->Fill(colour);
  SwatchRings(image, 0, 0, image->Width(), image->Height(), 0, SwatchLines(scale), kPaletteBlack,
              128);
}

}  // namespace kelm
