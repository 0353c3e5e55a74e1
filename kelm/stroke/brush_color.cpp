/*
 * Changes a 16-bit colour by set amounts (CBrushColorOfs) or by random ones (CBrushColorJitter),
 * in HCL or HSL as colorSpace selects; any other value leaves the colour alone. Each path converts
 * from RGB, alters the components and converts back. The random numbers come from the caller and
 * the methods keep no state, so equal draws give equal results.
 */
#include "kelm/stroke/brush_color.h"

#include <algorithm>

#include "kelm/pixel/pixel_color.h"

namespace kelm {

namespace {

// The classic HSL model on 16-bit channels, hue in degrees.
struct Hsl {
  double h = 0, s = 0, l = 0;
};

Hsl ToHsl(const TBpp64& c) {
  const double r = c.r / 65535.0, g = c.g / 65535.0, b = c.b / 65535.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  Hsl o;
  o.l = (mx + mn) / 2;
  // A grey leaves with hue and saturation 0, before the divisions by d, which would be zero.
  if (mx == mn) return o;
  const double d = mx - mn;
  o.s = o.l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  if (r == mx) {
    o.h = (g - b) / d;
  } else if (g == mx) {
    o.h = (b - r) / d + 2;
  } else {
    o.h = (r - g) / d + 4;
  }
  o.h *= 60;
  if (o.h < 0) o.h += 360;
  return o;
}

// Truncates rather than rounds: 0.5 becomes 32767.
uint16_t Channel(double v) { return uint16_t(std::clamp(v, 0.0, 1.0) * 65535); }

// Grey when S is 0; the caller has already moved H.
void FromHsl(const Hsl& o, TBpp64& c) {
  if (o.s == 0) {
    c.r = c.g = c.b = Channel(o.l);
    return;
  }
  const double m2 = o.l <= 0.5 ? o.l * (1 + o.s) : o.l + o.s - o.l * o.s;
  const double m1 = 2 * o.l - m2;
  c.r = Channel(HLSValue(float(m1), float(m2), float(o.h + 120)));
  c.g = Channel(HLSValue(float(m1), float(m2), float(o.h)));
  c.b = Channel(HLSValue(float(m1), float(m2), float(o.h - 120)));
}

template <class T>
T WrapHue(T h) {
  // One turn at most is added or taken away, so the input must lie from -360 to below 720; 380
  // becomes 20.
  if (h >= 360) h -= 360;
  if (h < 0) h += 360;
  return h;
}

// Towards 1 for a positive amount, towards 0 for a negative one, by the amount's share.
template <class T>
T Shift(T v, int percent) {
  // A value of 0.4 becomes 0.7 at 50 percent and 0.2 at -50; amounts beyond 100 either way would
  // leave the range 0 to 1.
  const double s = percent / 100.0;
  if (s > 0) return T(v + (1 - v) * s);
  if (s < 0) return T(v * (1 + s));
  return v;
}

// HCL of a colour; a grey has no hue of its own and starts from 0.
void ToHcl(const TBpp64& c, float* h, float* ch, float* l) {
  RGB2HCL(c, h, ch, l);
  if (*h < 0) *h = 0;
}

}  // namespace

// ---- CBrushColorOfs ----

void CBrushColorOfs::Apply(TBpp64& c) const {
  // Skips the trip through the other colour space, whose rounding could alter the channels even
  // with nothing to change.
  if (hue == 0 && light == 0 && sat == 0) return;
  if (colorSpace == SPACE_HCL) {
    float h, ch, l;
    ToHcl(c, &h, &ch, &l);
    h = WrapHue(h + float(hue));
    ch = Shift(ch, sat);
    l = Shift(l, light);
    HCL2RGB(h, ch, l, c);
  } else if (colorSpace == SPACE_HSL) {
    Hsl o = ToHsl(c);
    o.l = Shift(o.l, light);
    o.s = Shift(o.s, sat);
    // Tests the saturation after its shift: a grey with sat = 50 now has 0.5 and takes its hue
    // from 0 plus the offset, while sat = -100 makes any colour grey.
    if (o.s != 0) o.h = WrapHue(o.h + hue);
    FromHsl(o, c);
  }
}

// ---- CBrushColorJitter ----

void CBrushColorJitter::ApplyJitterLS(float& v, int amount, double r) const {
  // The window is amount percent wide and centred on v, then slid, not cut, to fit 0 to 1. For v =
  // 0.1 and amount 40 it moves from -0.1..0.3 to 0..0.4, so r = 0.5 gives 0.2, not v.
  const double d = amount / 100.0 * 0.5;
  double lo = v - d, hi = v + d;
  if (lo < 0) {
    hi -= lo;
    lo = 0;
  }
  if (hi > 1) {
    lo -= hi - 1;
    hi = 1;
  }
  v = float(lo + (hi - lo) * r);
}

void CBrushColorJitter::Apply(TBpp64& c, double rHue, double rLight, double rSat) const {
  if (colorSpace == CBrushColorOfs::SPACE_HCL) {
    ApplyHCL(c, rHue, rLight, rSat);
  } else if (colorSpace == CBrushColorOfs::SPACE_HSL) {
    ApplyHLS(c, rHue, rLight, rSat);
  }
}

void CBrushColorJitter::ApplyHCL(TBpp64& c, double rHue, double rLight, double rSat) const {
  float h, ch, l;
  if (hue != 0) {
    ToHcl(c, &h, &ch, &l);
    // A draw of 0.5 keeps the hue; with hue = 100, draws from 0 to 1 reach half a turn either way.
    h = WrapHue(float((rHue - 0.5) * (hue / 100.0) * 360 + h));
    HCL2RGB(h, ch, l, c);
  }
  if (light > 0 || sat > 0) {
    ToHcl(c, &h, &ch, &l);
    if (light > 0) ApplyJitterLS(l, light, rLight);
    if (sat > 0) ApplyJitterLS(ch, sat, rSat);
    HCL2RGB(h, ch, l, c);
  }
}

void CBrushColorJitter::ApplyHLS(TBpp64& c, double rHue, double rLight, double rSat) const {
  if (hue >= 1) {
    Hsl o = ToHsl(c);
    if (o.s != 0) {
      o.h = WrapHue((rHue - 0.5) * (hue / 100.0) * 360 + o.h);
      FromHsl(o, c);
    }
  }
  if (light > 0 || sat > 0) {
    Hsl o = ToHsl(c);
    float l = float(o.l), s = float(o.s);
    if (light > 0) ApplyJitterLS(l, light, rLight);
    if (sat > 0) ApplyJitterLS(s, sat, rSat);
    o.l = l;
    o.s = s;
    FromHsl(o, c);
  }
}

void CBrushColorJitter::ApplyAlpha(int& a, double r) const {
  // Zero keeps the exact value. Otherwise a full 65535 with alpha = 50 has the window 0.5 to 1, so
  // r = 0 gives 32767.
  if (alpha == 0) return;
  float v = float(a / 65535.0);
  ApplyJitterLS(v, alpha, r);
  a = int(v * 65535);
}

}  // namespace kelm
