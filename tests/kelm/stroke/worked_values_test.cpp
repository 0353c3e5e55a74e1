// The worked values of the brush model in one table: each case builds what it needs, returns one
// number and names the value it must give.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/pixel/blend_mode.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/stroke.h"
#include "kelm/stroke/stroke_material.h"

namespace {

using namespace kelm;

// Stored x of sample k when raw x values 0, 3, 6, 9 arrive with correction 2.
double SmoothedX(int k) {
  // The expected 0, 1, 3, 6 are means over three raw values, with the first one repeated where the
  // stroke has no earlier sample: (0 + 0 + 3) / 3 = 1, (0 + 3 + 6) / 3 = 3 and (3 + 6 + 9) / 3 =
  // 6.
  CStroke s;
  s.correction = 2;
  CStrokePoint out;
  // All samples up to k must go in, in order, because each result depends on the earlier ones; out
  // keeps the last.
  for (int i = 0; i <= k; ++i) s.Add(CStrokePoint(3.0 * i, 0, 1.0), out);
  return out.x;
}

CStrokePP HalfFades(CStrokePP::TFadeFunction f) {
  CStrokePP pp;
  // Two halves fill the whole stroke, so every position lies in a fade. 0.25 is midway through the
  // fade-in: 0.5 when linear, sin(0.5 * pi / 2) = sqrt(0.5) when smooth. 0.9 is 0.1 from the end,
  // a fifth of the fade-out, hence sin(0.1 * pi).
  pp.SetFadeInOut(0.5, 0.5, f);
  return pp;
}

CImage32 Opaque(int w, int h, uint32_t argb) {
  CImage32 img(w, h);
  // The alpha comes from argb too, so the image is opaque only when the top byte is 0xFF.
  img.Fill(TBpp32::FromValue(argb));
  return img;
}

// Relative size of slot i in a set of 100 x 50, 40 x 80 and 20 x 20 tips.
double RelativeSize(int i) {
  // A tip counts by its longer side, measured against the longest in the set: 100 / 100, 80 / 100
  // and 20 / 100. The second tip is taller than the first but still smaller by this measure.
  CStrokeMaterialMulti m;
  const CImage32 a = Opaque(100, 50, 0xFF000000), b = Opaque(40, 80, 0xFF000000),
                 c = Opaque(20, 20, 0xFF000000);
  m.Set(&a, 0, 0);
  m.Set(&b, 1, 0);
  m.Set(&c, 2, 0);
  // No tip has a negative size, so a call that leaves z untouched fails the comparison.
  double z = -1;
  m.SafeSM(i, &z);
  return z;
}

// Side of level k of a 300 x 7 tip: width for side 0, height for side 1.
double MipSide(int k, int side) {
  // Each level halves the one before and rounds up, never going below 1: widths run 300, 150, 75,
  // 38 and heights 7, 4, 2, 1.
  CStrokeMaterial m;
  const CImage32 img = Opaque(300, 7, 0xFF808080);
  m.Set(&img, 0);
  const CImage32* level = m.imageMipmap.levels[k];
  return side == 0 ? level->Width() : level->Height();
}

double Density(uint32_t argb) {
  // Density is inverted brightness weighted by alpha: opaque grey 128 gives 255 - 128 = 127 and
  // opaque black 255, while black with alpha 0 gives 0.
  CStrokeMaterial m;
  const CImage32 img = Opaque(1, 1, argb);
  m.Set(&img, 0);
  return m.density.PixelGet(0, 0).v;
}

double Jitter(float v, int amount, double r) {
  CBrushColorJitter j;
  // The jitter is written back into v, this function's own copy. Amount 40 spans 0.4; centred on
  // 0.9 that would be 0.7 to 1.1, so the window slides down to end at 1, and r of 0 and 1 give 0.6
  // and 1.0.
  j.ApplyJitterLS(v, amount, r);
  return v;
}

// Input-control factor with the given inputs on and their tables built or not.
double InputGet(bool pressure, bool speed, bool build, double p, double v) {
  CBrushInputControl c;
  c.enabled[CBrushInputControl::INPUT_PRESSURE] = pressure;
  c.enabled[CBrushInputControl::INPUT_SPEED] = speed;
  // Activate builds the tables, and Get differs without them: pressure 1.5 is limited to 1 by the
  // table but passes through unchanged when there is none, and speed then has no effect and gives
  // 1.
  if (build) c.Activate();
  return c.Get(p, v);
}

double SizeAtHalf(bool pressureOn, bool build) {
  CBrushInfo b;
  // With pressure on, the expected 7.5 is 10 * (0.5 + 0.5 * 0.5); with it off, the size stays 10.
  // The result is the same whether or not the brush has been activated.
  b.SetStatus(10, pressureOn, false, 0.5);
  if (build) b.Activate(TBpp32::FromValue(0xFF000000), TBpp32::FromValue(0xFFFFFFFF));
  return b.Size(0.5);
}

double ScatterConverted(int row) {
  CBrushProperty p;
  // Seven old rows go in and nine are read back, converted in place. Rows 0 to 2 keep their
  // values, rows 3 to 5 read 0, 50 and 100, and the 40 from row 5 ends up in row 7.
  const int old[] = {20, 30, 20, 1, 1, 40, 0};
  for (int i = 0; i < 7; ++i) p.value[size_t(i)] = old[i];
  ConvertBrushPropScatter(&p);
  return p.value[size_t(row)];
}

double TextureEffect8(int target, bool pressure) {
  CBrushUnifiedStroke s;
  s.textureEffect = 0.5;
  s.textureTarget = target;
  if (pressure) {
    s.effectControl.Clear();  // identity curves
    s.effectControl.enabled[CBrushInputControl::INPUT_PRESSURE] = true;
    // Activate comes after the input is enabled, as in InputGet.
    s.effectControl.Activate();
  }
  // The pressure must be set before the effect is read. Results are truncated: 0.5 * 255 = 127.5
  // gives 127, and with pressure 0.5 as a further factor 63.75 gives 63.
  s.SetInput(0.5, 0);
  return s.TextureEffect8();
}

double BitmapStep() {
  CBrushInfo b;
  b.SetBitmap();
  return CBrushInfo::GetUpdateStep(&b, BRUSH_BITMAP, 0);
}

double UnifiedStep() {
  CBrushInfo b;
  b.SetUnified();
  // The expected step is 0.2, twice this interval.
  b.unified.stroke[0].SetInterval(0.1);
  return CBrushInfo::GetUpdateStep(&b, BRUSH_UNIFIED, 0);
}

struct Case {
  const char* what;
  // Held as a function so that the value is computed in the loop, next to the label that names it
  // on failure.
  std::function<double()> value;
  double expected;
  // 0 demands exact equality; rows that go through inexact floating-point arithmetic allow a small
  // error.
  double tolerance;
};

TEST(BrushModelWorkedValues, Table) {
  // Azimuth is a fraction of a turn and takes the shorter way round: 0.9 to 0.1 meets at 0.0, not
  // 0.5, and a quarter of the way from 0.1 to 0.9 steps back to 0.05. Fade lengths are first
  // limited to 0..1, then divided by their sum if it exceeds 1, so 0.8 and 0.6 become 0.8 / 1.4
  // and 0.6 / 1.4. In Color16, black is -1 and not 255 * 256, unlike grey, which is 127 * 256.
  const Case cases[] = {
      // Smoothing over the correction window.
      {"smoothing sample 0", [] { return SmoothedX(0); }, 0, 0},
      {"smoothing sample 1", [] { return SmoothedX(1); }, 1, 1e-12},
      {"smoothing sample 2", [] { return SmoothedX(2); }, 3, 1e-12},
      {"smoothing sample 3", [] { return SmoothedX(3); }, 6, 1e-12},
      // The azimuth seam.
      {"azimuth 0.9 to 0.1 at 0.5", [] { return CStylusParam::AzimuthInterpolate(0.9, 0.1, 0.5); }, 0.0, 1e-12},
      {"azimuth 0.1 to 0.9 at 0.25", [] { return CStylusParam::AzimuthInterpolate(0.1, 0.9, 0.25); }, 0.05, 1e-12},
      {"azimuth 0.2 to 0.7 at 0.5", [] { return CStylusParam::AzimuthInterpolate(0.2, 0.7, 0.5); }, 0.45, 1e-12},
      // Fades.
      {"GetFade smooth 0.25", [] { return HalfFades(CStrokePP::FADE_SMOOTH).GetFade(0.25, 1); }, std::sqrt(0.5), 1e-12},
      {"GetFade linear 0.25", [] { return HalfFades(CStrokePP::FADE_LINEAR).GetFade(0.25, 1); }, 0.5, 1e-12},
      {"GetFade smooth 0.9", [] { return HalfFades(CStrokePP::FADE_SMOOTH).GetFade(0.9, 1); }, std::sin(0.1 * M_PI), 1e-12},
      {"GetFade 0.5 scale 2", [] { return HalfFades(CStrokePP::FADE_SMOOTH).GetFade(0.5, 2); }, 1, 0},
      {"SetFadeInOut 0.8 0.6 in", [] { CStrokePP p; p.SetFadeInOut(0.8, 0.6, CStrokePP::FADE_LINEAR); return p.fadeInLen; }, 0.8 / 1.4, 1e-12},
      {"SetFadeInOut 0.8 0.6 out", [] { CStrokePP p; p.SetFadeInOut(0.8, 0.6, CStrokePP::FADE_LINEAR); return p.fadeOutLen; }, 0.6 / 1.4, 1e-12},
      {"SetFadeInOut -1 2 in", [] { CStrokePP p; p.SetFadeInOut(-1, 2, CStrokePP::FADE_LINEAR); return p.fadeInLen; }, 0, 0},
      {"SetFadeInOut -1 2 out", [] { CStrokePP p; p.SetFadeInOut(-1, 2, CStrokePP::FADE_LINEAR); return p.fadeOutLen; }, 1, 0},
      // Materials.
      {"density of opaque grey 128", [] { return Density(0xFF808080); }, 127, 0},
      {"density of opaque black", [] { return Density(0xFF000000); }, 255, 0},
      {"density of transparent", [] { return Density(0x00000000); }, 0, 0},
      {"relative size 100 x 50", [] { return RelativeSize(0); }, 1.0, 0},
      {"relative size 40 x 80", [] { return RelativeSize(1); }, 0.8, 0},
      {"relative size 20 x 20", [] { return RelativeSize(2); }, 0.2, 0},
      {"mip 1 width", [] { return MipSide(1, 0); }, 150, 0},
      {"mip 1 height", [] { return MipSide(1, 1); }, 4, 0},
      {"mip 2 width", [] { return MipSide(2, 0); }, 75, 0},
      {"mip 2 height", [] { return MipSide(2, 1); }, 2, 0},
      {"mip 3 width", [] { return MipSide(3, 0); }, 38, 0},
      {"mip 3 height", [] { return MipSide(3, 1); }, 1, 0},
      {"mip 10 width", [] { return MipSide(10, 0); }, 1, 0},
      // Input control fallbacks and the jitter window.
      {"Get both off", [] { return InputGet(false, false, true, 0.3, 0.7); }, 1.0, 0},
      {"Get pressure built", [] { return InputGet(true, false, true, 0.3, 0); }, 0.3, 0},
      {"Get pressure 1.5 built", [] { return InputGet(true, false, true, 1.5, 0); }, 1.0, 0},
      {"Get pressure not built", [] { return InputGet(true, false, false, 1.5, 0); }, 1.5, 0},
      {"Get speed built", [] { return InputGet(false, true, true, 0.9, 0.4); }, 0.4, 0},
      {"Get speed -0.1", [] { return InputGet(false, true, true, 0.9, -0.1); }, 1.0, 0},
      {"Get speed not built", [] { return InputGet(false, true, false, 0.9, 0.4); }, 1.0, 0},
      {"jitter window r 1", [] { return Jitter(0.9f, 40, 1.0); }, 1.0, 1e-6},
      {"jitter window r 0", [] { return Jitter(0.9f, 40, 0.0); }, 0.6, 1e-6},
      // Brush values.
      {"Size 0.5 built", [] { return SizeAtHalf(true, true); }, 7.5, 0},
      {"Size 0.5 not built", [] { return SizeAtHalf(true, false); }, 7.5, 0},
      {"Size pressure off", [] { return SizeAtHalf(false, true); }, 10, 0},
      {"Color16 black", [] { return CBrushInfo::Color16(TBpp32::FromValue(0xFF000000)); }, -1, 0},
      {"Color16 white", [] { return CBrushInfo::Color16(TBpp32::FromValue(0xFFFFFFFF)); }, 0, 0},
      {"Color16 grey 128", [] { return CBrushInfo::Color16(TBpp32::FromValue(0xFF808080)); }, 127 * 256, 0},
      {"list position 5", [] { return CBrushInfo::ListIndexToBlend(5, false); }, 7, 0},
      {"list position 0 with pass-through", [] { return CBrushInfo::ListIndexToBlend(0, true); }, 0, 0},
      {"mode 6 in the list", [] { return CBrushInfo::BlendToListIndex(TBlendMode(6), false); }, 0, 0},
      {"scatter row 0", [] { return ScatterConverted(0); }, 20, 0},
      {"scatter row 1", [] { return ScatterConverted(1); }, 30, 0},
      {"scatter row 2", [] { return ScatterConverted(2); }, 20, 0},
      {"scatter row 3", [] { return ScatterConverted(3); }, 0, 0},
      {"scatter row 4", [] { return ScatterConverted(4); }, 50, 0},
      {"scatter row 5", [] { return ScatterConverted(5); }, 100, 0},
      {"scatter row 6", [] { return ScatterConverted(6); }, 1, 0},
      {"scatter row 7", [] { return ScatterConverted(7); }, 40, 0},
      {"scatter row 8", [] { return ScatterConverted(8); }, 0, 0},
      {"Control -0.2", [] { return CBrushInfo().Control(-0.2); }, 0, 0},
      {"Control 0.3", [] { return CBrushInfo().Control(0.3); }, 0.3, 0},
      // Textures and steps.
      {"TextureEffect8 stroke target", [] { return TextureEffect8(1, false); }, 127, 0},
      {"TextureEffect8 tip, pressure 0.5", [] { return TextureEffect8(0, true); }, 63, 0},
      {"GetUpdateStep bitmap 50", [] { return BitmapStep(); }, 1.0, 0},
      {"GetUpdateStep unified 0.1", [] { return UnifiedStep(); }, 0.2, 0},
  };
  for (const Case& c : cases) {
    // A failing row does not stop the table, so one run reports every wrong value.
    EXPECT_NEAR(c.value(), c.expected, c.tolerance) << c.what;
  }
}

}  // namespace
