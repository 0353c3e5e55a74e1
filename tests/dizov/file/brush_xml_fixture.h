// Brushes for the brush element tests: a rich unified brush, the element as text, and a check
// that a brush read back holds every stored setting of the one written, to six significant
// digits, less the losses the format has (draw colours without a word, kinds without a word,
// fixed colours' alpha, disabled sub-strokes moved to the front).
#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <string>

#include "dizov/file/brush_xml.h"
#include "kelm/stroke/brush_info.h"

namespace velmio_test {

using kelm::CBrushInfo;
using kelm::CBrushInputControl;
using kelm::CBrushUnifiedStroke;
using kelm::CBrushUnifiedTip;

// Equal after printing with six significant digits.
inline bool SameTo6(double a, double b) {
  // The exact comparison comes first because it settles equal infinities, whose difference is NaN.
  // Otherwise the gap may be at most 5e-6 of the larger magnitude, the widest relative error that
  // rounding to six digits can make. Thus 0.123456789 against 0.123457 differs by about 2.1e-7,
  // within the allowed 6.2e-7. Zero matches nothing but zero, and a NaN on either side fails.
  return a == b || std::fabs(a - b) <= 5e-6 * std::max(std::fabs(a), std::fabs(b));
}

// A macro rather than a function, so a failure is reported at the line that uses it, with both
// values printed. The check is not fatal: the comparison goes on to the next setting.
#define BRUSH_EXPECT_6(a, b, what) EXPECT_PRED2(SameTo6, a, b) << (what)

// Stream printing drops TinyXML's line breaks and indentation, so the result is one line that
// tests can compare with a literal.
inline std::string BrushXmlText(const TiXmlElement& e) {
  TiXmlPrinter p;
  p.SetStreamPrinting();
  e.Accept(&p);
  return p.Str();
}

// The two flags choose whether the group and the name go into the element; the tests that leave
// them out pass false for both. The element is returned by value with its children, so it does not
// depend on the brush b afterwards.
inline TiXmlElement BrushXmlElement(const CBrushInfo& b, bool group = true, bool name = true) {
  TiXmlElement e("Brush");
  kelm::CDizovFileVLB::SetElement(e, b, group, name);
  return e;
}

// Compares the four inputs of one control. The on/off flags must agree exactly, the curve
// coordinates to six digits.
inline void ExpectSameControl(const CBrushInputControl& a, const CBrushInputControl& b,
                              const std::string& what) {
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(a.enabled[i], b.enabled[i]) << what << " input " << i;
    // The points of a switched-off input are not in the element, so the reader cannot restore
    // them. If just one side is on, the flag check above has already recorded the failure.
    if (!a.enabled[i] || !b.enabled[i]) continue;
    const auto& pa = a.curve[i].ControlPoints();
    const auto& pb = b.curve[i].ControlPoints();
    // A fatal check, because the loop below indexes pb by the size of pa. In a helper it leaves
    // this function alone: the caller goes on with its next setting.
    ASSERT_EQ(pa.size(), pb.size()) << what << " input " << i;
    for (size_t k = 0; k < pa.size(); ++k) {
      BRUSH_EXPECT_6(pa[k].x, pb[k].x, what);
      BRUSH_EXPECT_6(pa[k].y, pb[k].y, what);
    }
  }
}

// Expects the three colour channels of a in b, but not its alpha. A colour written with alpha 7
// must come back with 255, so b's alpha is checked against that constant. The casts make a failure
// print the channels as numbers.
inline void ExpectSameRgb(kelm::TBpp32 a, kelm::TBpp32 b, const std::string& what) {
  EXPECT_EQ(int(a.r), int(b.r)) << what;
  EXPECT_EQ(int(a.g), int(b.g)) << what;
  EXPECT_EQ(int(a.b), int(b.b)) << what;
  EXPECT_EQ(int(b.a), 255) << what << ": read colours are opaque";
}

// Jitter amounts are compared exactly, without the six-digit tolerance used for the real-valued
// settings.
inline void ExpectSameJitter(const kelm::CBrushColorJitter& a, const kelm::CBrushColorJitter& b,
                             const std::string& what) {
  EXPECT_EQ(a.colorSpace, b.colorSpace) << what << " jitter";
  EXPECT_EQ(a.hue, b.hue) << what << " jitter";
  EXPECT_EQ(a.sat, b.sat) << what << " jitter";
  EXPECT_EQ(a.light, b.light) << what << " jitter";
  EXPECT_EQ(a.alpha, b.alpha) << what << " jitter";
}

// A tip with a colour source of a word keeps it; the transparent one keeps the reader's.
inline void ExpectSameTip(const CBrushUnifiedTip& a, const CBrushUnifiedTip& b,
                          const std::string& what) {
  EXPECT_EQ(a.type, b.type) << what;
  // What a tip holds depends on its type: the file and layer are compared for bitmaps and the
  // outline and fill rule for paths. Values left over from another type are not expected to
  // survive.
  if (a.TypeBmp()) {
    EXPECT_EQ(a.file, b.file) << what;
    EXPECT_EQ(a.layerIndex, b.layerIndex) << what;
  }
  if (a.TypePath()) {
    EXPECT_EQ(a.path.SVGPath(), b.path.SVGPath()) << what;
    EXPECT_EQ(a.path.Rule(), b.path.Rule()) << what;
  }
  // A circle writes no rotation, so whatever a holds there is lost and b has its reset rotation.
  // Comparing it would fail for a circle set to ROT_NONE, which reads back as ROT_ALONG.
  if (!a.TypeCircle()) {
    EXPECT_EQ(a.rotType, b.rotType) << what;
    BRUSH_EXPECT_6(a.rotDeg, b.rotDeg, what);
    BRUSH_EXPECT_6(a.rotRandomPer, b.rotRandomPer, what);
    BRUSH_EXPECT_6(a.rotStrokeRandomPer, b.rotStrokeRandomPer, what);
  }
  EXPECT_EQ(a.mul, b.mul) << what;
  EXPECT_EQ(a.transformX, b.transformX) << what;
  EXPECT_EQ(a.transformY, b.transformY) << what;
  EXPECT_EQ(a.weight, b.weight) << what;
  EXPECT_EQ(a.drawColorStroke, b.drawColorStroke) << what;
  // COLOR_TRANS is written without a uColor attribute. A newly built tip then ends up with
  // COLOR_FORE, which is why the expected value is swapped before the comparison.
  EXPECT_EQ(a.drawColor == CBrushUnifiedTip::COLOR_TRANS ? CBrushUnifiedTip::COLOR_FORE : a.drawColor,
            b.drawColor)
      << what;
  if (a.DrawColorSpec()) {
    ExpectSameRgb(a.colorSpec, b.colorSpec, what + " colour");
  }
  EXPECT_EQ(a.opacity, b.opacity) << what;
  ExpectSameJitter(a.colorJitter, b.colorJitter, what);
  EXPECT_EQ(a.softEdge, b.softEdge) << what;
  // The hardness is compared for soft tips alone; with the soft edge off it has no effect that the
  // format needs to carry.
  if (a.softEdge) {
    BRUSH_EXPECT_6(a.softEdgeHardness, b.softEdgeHardness, what);
  }
}

// b was read from a's sub-stroke into a newly built brush.
inline void ExpectSameStroke(const CBrushUnifiedStroke& a, const CBrushUnifiedStroke& b,
                             const std::string& what) {
  // The checks follow the conditions under which a setting is stored: a block that depends on a
  // mode, such as the gradient or the watercolour amounts, is compared when a has that mode on. A
  // new conditional setting in the format needs the same condition here.
  EXPECT_EQ(a.enabled, b.enabled) << what;
  EXPECT_EQ(a.draw, b.draw) << what;
  BRUSH_EXPECT_6(a.interval, b.interval, what);
  BRUSH_EXPECT_6(a.sizeMul, b.sizeMul, what);
  ExpectSameControl(a.sizeControl, b.sizeControl, what + " size");
  BRUSH_EXPECT_6(a.opacity, b.opacity, what);
  EXPECT_EQ(a.opacityByInterval, b.opacityByInterval) << what;
  ExpectSameControl(a.opacityControl, b.opacityControl, what + " opacity");
  EXPECT_EQ(a.aa, b.aa) << what;
  EXPECT_EQ(a.aaSoftness, b.aaSoftness) << what;
  EXPECT_EQ(a.prioritizeAA, b.prioritizeAA) << what;
  EXPECT_EQ(a.drawColor == CBrushUnifiedTip::COLOR_TRANS ? CBrushUnifiedTip::COLOR_FORE : a.drawColor,
            b.drawColor)
      << what;
  if (a.DrawColorSpec()) ExpectSameRgb(a.strokeColorSpec, b.strokeColorSpec, what + " colour");
  if (a.DrawColorGrad()) {
    // The anchor counts must agree before GetAnchor(i) is used on both gradients. On a mismatch
    // the remaining settings of this sub-stroke are skipped.
    ASSERT_EQ(a.grad.AnchorNum(), b.grad.AnchorNum()) << what;
    for (int i = 0; i < a.grad.AnchorNum(); ++i) {
      BRUSH_EXPECT_6(a.grad.GetAnchor(i)->position, b.grad.GetAnchor(i)->position, what);
      EXPECT_EQ(a.grad.GetAnchor(i)->interp, b.grad.GetAnchor(i)->interp) << what;
    }
    EXPECT_EQ(a.grad.GetName(), b.grad.GetName()) << what;
    ExpectSameControl(a.gradControl, b.gradControl, what + " gradient");
  }
  EXPECT_EQ(a.mixColor, b.mixColor) << what;
  if (a.MixColorWC()) {
    // The two around amounts count when a has them switched on. The flag itself is not compared,
    // since an element that carries uWcAround can be read with wcAroundEnabled still off, as
    // ReadingEdges shows.
    if (a.wcAroundEnabled) {
      EXPECT_EQ(a.wcAround, b.wcAround) << what;
      EXPECT_EQ(a.wcBrush, b.wcBrush) << what;
    }
    EXPECT_EQ(a.wcMix, b.wcMix) << what;
    EXPECT_EQ(a.wcWater, b.wcWater) << what;
    EXPECT_EQ(a.wcExt, b.wcExt) << what;
    ExpectSameControl(a.wcMixControl, b.wcMixControl, what + " wc mix");
    ExpectSameControl(a.wcWaterControl, b.wcWaterControl, what + " wc water");
    ExpectSameControl(a.wcExtControl, b.wcExtControl, what + " wc ext");
  }
  // The expected flag is not a.scatter but whether scatter takes effect with the current way of
  // drawing. In the rich brush sub-stroke 2 has scatter set while it draws as a roller, so
  // b.scatter must be false.
  EXPECT_EQ(a.DrawNormalScatter(), b.scatter) << what;
  if (a.DrawNormalScatter()) {
    BRUSH_EXPECT_6(a.scatterTimes, b.scatterTimes, what);
    BRUSH_EXPECT_6(a.scatterSizePer, b.scatterSizePer, what);
    BRUSH_EXPECT_6(a.scatterRandomPer, b.scatterRandomPer, what);
    BRUSH_EXPECT_6(a.scatterSpread, b.scatterSpread, what);
    EXPECT_EQ(a.scatterPoint, b.scatterPoint) << what;
    BRUSH_EXPECT_6(a.scatterPointDensityPer, b.scatterPointDensityPer, what);
  }
  EXPECT_EQ(a.colorOfs.colorSpace, b.colorOfs.colorSpace) << what;
  EXPECT_EQ(a.colorOfs.hue, b.colorOfs.hue) << what;
  EXPECT_EQ(a.colorOfs.sat, b.colorOfs.sat) << what;
  EXPECT_EQ(a.colorOfs.light, b.colorOfs.light) << what;
  ExpectSameJitter(a.colorJitter, b.colorJitter, what);
  BRUSH_EXPECT_6(a.ofsXPer, b.ofsXPer, what);
  BRUSH_EXPECT_6(a.ofsYPer, b.ofsYPer, what);
  ExpectSameControl(a.ofsControl, b.ofsControl, what + " offset");
  // A switched-off texture is not written, its file name included.
  EXPECT_EQ(a.textureEnabled, b.textureEnabled) << what;
  if (a.textureEnabled) {
    EXPECT_EQ(a.textureTarget, b.textureTarget) << what;
    EXPECT_EQ(a.textureFile, b.textureFile) << what;
    EXPECT_EQ(a.textureOp, b.textureOp) << what;
    BRUSH_EXPECT_6(a.textureEffect, b.textureEffect, what);
    ExpectSameControl(a.effectControl, b.effectControl, what + " texture effect");
    BRUSH_EXPECT_6(a.textureSizeMul, b.textureSizeMul, what);
    EXPECT_EQ(a.textureBrightness, b.textureBrightness) << what;
    EXPECT_EQ(a.textureContrast, b.textureContrast) << what;
    EXPECT_EQ(a.textureInvert, b.textureInvert) << what;
    EXPECT_EQ(a.textureInvertErasing, b.textureInvertErasing) << what;
    EXPECT_EQ(a.textureRandomOfs, b.textureRandomOfs) << what;
  } else {
    // Holds because b was new before the read. A brush that already had a texture file could keep
    // it, since reading does not clear that name.
    EXPECT_TRUE(b.textureFile.empty()) << what;
  }
  EXPECT_EQ(a.tipIndex, b.tipIndex) << what;
  EXPECT_EQ(a.tipOrder, b.tipOrder) << what;
  EXPECT_EQ(a.tipDrawCount, b.tipDrawCount) << what;
  ExpectSameControl(a.tipIndexControl, b.tipIndexControl, what + " tip index");
  // Guards the indexing of b.tips below; with differing counts no tip is compared.
  ASSERT_EQ(a.TipNum(), b.TipNum()) << what;
  for (int t = 0; t < a.TipNum(); ++t) {
    ExpectSameTip(a.tips[size_t(t)], b.tips[size_t(t)], what + " tip " + std::to_string(t));
  }
}

// Gives the kind expected after a round trip: the three kinds without a word of their own are
// written as "pen". Without this mapping the type check in ExpectSameBrush would fail for them.
inline kelm::TBrushType StoredBrushType(kelm::TBrushType t) {
  return t == kelm::BRUSH_DOT_AA || t == kelm::BRUSH_STAMP || t == kelm::BRUSH_LIQUIFY
             ? kelm::BRUSH_PEN
             : t;
}

// b was read from a's element (name written, group as `group` says) into a new brush.
inline void ExpectSameBrush(const CBrushInfo& a, const CBrushInfo& b, bool group,
                            const std::string& what) {
  // Compares the shared settings first, then takes one of two paths: unified brushes are compared
  // sub-stroke by sub-stroke, the other kinds through their option rows and the first sub-stroke
  // and tip, where they keep their settings.
  EXPECT_EQ(StoredBrushType(a.type), b.type) << what;
  EXPECT_EQ(a.name, b.name) << what;
  EXPECT_EQ(a.blend, b.blend) << what;
  // With the group left out, the new brush must still hold -1, whatever group a was in.
  EXPECT_EQ(group ? a.group : -1, b.group) << what;
  BRUSH_EXPECT_6(a.baseSize, b.baseSize, what);
  BRUSH_EXPECT_6(a.size, b.size, what);
  BRUSH_EXPECT_6(a.sizeMin, b.sizeMin, what);
  BRUSH_EXPECT_6(a.opacity, b.opacity, what);
  BRUSH_EXPECT_6(a.control, b.control, what);
  EXPECT_EQ(a.correction, b.correction) << what;
  EXPECT_EQ(a.postProcess.enabled, b.postProcess.enabled) << what;
  if (a.postProcess.enabled) {
    const kelm::CStrokePP &p = a.postProcess, &q = b.postProcess;
    // Just the first pair names its type. It fixes the element type of the list, and the braced
    // pairs after it are converted to that type.
    for (auto [x, y] : {std::pair{p.stylusMul, q.stylusMul}, {p.fingerMul, q.fingerMul},
                        {p.fadeInLen, q.fadeInLen}, {p.fadeOutLen, q.fadeOutLen},
                        {p.inkPoolInLen, q.inkPoolInLen}, {p.inkPoolOutLen, q.inkPoolOutLen},
                        {p.inkPoolInAdd, q.inkPoolInAdd}, {p.inkPoolOutAdd, q.inkPoolOutAdd}}) {
      BRUSH_EXPECT_6(x, y, what + " post-correction");
    }
    EXPECT_EQ(p.fadeFunc, q.fadeFunc) << what;
    EXPECT_EQ(p.inkFunc, q.inkFunc) << what;
  }
  // The branch follows the kind that was read, b's, since that is the one whose settings the
  // reader filled in.
  if (b.IsUnified()) {
    const kelm::CBrushUnified &u = a.unified, &v = b.unified;
    EXPECT_EQ(u.dest, v.dest) << what;
    EXPECT_EQ(u.order, v.order) << what;
    EXPECT_EQ(u.eraser, v.eraser) << what;
    // Erase-through is stored as part of the eraser. A brush with eraseThrough set but the eraser
    // off must therefore read back with it off, and its type is compared when both are on.
    EXPECT_EQ(u.eraser && u.eraseThrough, v.eraseThrough) << what;
    if (u.eraser && u.eraseThrough) {
      EXPECT_EQ(u.eraseThroughType, v.eraseThroughType) << what;
    }
    EXPECT_EQ(u.triLinear, v.triLinear) << what;
    EXPECT_EQ(u.oldTextureApply, v.oldTextureApply) << what;
    BRUSH_EXPECT_6(u.updateDeltaMinPx, v.updateDeltaMinPx, what);
    // Enabled sub-strokes come back at the front, in their order; the first one merges normally.
    int k = 0;
    for (int i = 0; i < 3; ++i) {
      // i walks the sub-strokes of a and k those of b, and k advances for enabled ones alone. With
      // 0 and 2 enabled, stroke 0 is compared with v.stroke[0] and stroke 2 with v.stroke[1].
      if (!u.stroke[size_t(i)].enabled) continue;
      const std::string where = what + " sub-stroke " + std::to_string(i);
      ExpectSameStroke(u.stroke[size_t(i)], v.stroke[size_t(k)], where);
      // The merge mode is checked here rather than in ExpectSameStroke because it depends on the
      // place in b: whatever comes first reads as MERGE_NORMAL, even if a holds MERGE_CLIPPING
      // there.
      EXPECT_EQ(k == 0 ? CBrushUnifiedStroke::MERGE_NORMAL : u.stroke[size_t(i)].merge,
                v.stroke[size_t(k)].merge)
          << where;
      ++k;
    }
    return;
  }
  // The row count is b's, so a kind that is stored as a pen is compared over the pen's rows.
  for (int i = 0; i < b.property.num; ++i) {
    EXPECT_EQ(a.property.value[size_t(i)], b.property.value[size_t(i)]) << what << " option " << i;
  }
  const CBrushUnifiedStroke &s = a.unified.stroke[0], &t = b.unified.stroke[0];
  EXPECT_EQ(a.PressureSize(), b.PressureSize()) << what;
  EXPECT_EQ(a.PressureOpacity(), b.PressureOpacity()) << what;
  // For these kinds COLOR_MAT and COLOR_GRAD are not written and read back as COLOR_FORE.
  // COLOR_TRANS does survive here, unlike in the sub-strokes and tips of a unified brush.
  const bool worded = s.drawColor != CBrushUnifiedTip::COLOR_MAT && s.drawColor != CBrushUnifiedTip::COLOR_GRAD;
  EXPECT_EQ(worded ? s.drawColor : CBrushUnifiedTip::COLOR_FORE, t.drawColor) << what;
  if (s.DrawColorSpec()) ExpectSameRgb(s.strokeColorSpec, t.strokeColorSpec, what + " colour");
  EXPECT_EQ(s.aa, t.aa) << what;
  // Operation, effect and random offset depend on the file: the reader skips them when the file
  // name is empty, so without one there is nothing to compare.
  if (a.UseTextureFile() && !s.textureFile.empty()) {
    EXPECT_EQ(s.textureFile, t.textureFile) << what;
    EXPECT_EQ(s.textureOp, t.textureOp) << what;
    BRUSH_EXPECT_6(s.textureEffect, t.textureEffect, what);
    EXPECT_EQ(s.textureRandomOfs, t.textureRandomOfs) << what;
  }
  if (b.UseBitmapFile()) {
    EXPECT_EQ(s.tips[0].file, t.tips[0].file) << what;
  }
  if (b.SoftEdgeEnabled()) {
    EXPECT_EQ(s.tips[0].softEdge, t.tips[0].softEdge) << what;
  }
  if (b.IsProgram()) {
    EXPECT_EQ(a.property.scriptFile, b.property.scriptFile) << what;
  }
}


// Switches one input on and replaces its points. The other inputs stay as they were, so a caller
// that wants this input alone clears the control first, as the gradient control below does.
inline void SetCurve(CBrushInputControl& c, int input, kelm::CInputOutputCurve::Points pts) {
  c.enabled[size_t(input)] = true;
  c.curve[size_t(input)].Clear(pts);
}

// A unified brush whose three sub-strokes use every child element: a gradient, watercolour with
// the old around amounts, scatter, colour offset and jitter, curves, a texture and four kinds of
// tips. Sub-stroke 1 is switched off, so sub-stroke 2 reads back in its place.
inline CBrushInfo RichUnifiedBrush() {
  using S = CBrushUnifiedStroke;
  using T = CBrushUnifiedTip;
  CBrushInfo b;
  b.SetType(kelm::BRUSH_UNIFIED);
  b.name = L"Wet \U0001F58C ink";
  // Passing true sets the base size, the one written as R. 42.125 has five digits and is written
  // unrounded.
  b.SetSize(42.125, true);
  b.unified.dest = kelm::CBrushUnified::DEST_LAYER;
  b.unified.order = kelm::CBrushUnified::ORDER_BELOW;
  b.unified.eraser = true;
  b.unified.eraseThrough = true;
  b.unified.eraseThroughType = kelm::CBrushUnified::ERASE_SELECTED;
  b.unified.triLinear = false;
  b.unified.oldTextureApply = true;
  b.unified.updateDeltaMinPx = 0.25;

  S& s0 = b.unified.stroke[0];
  s0.enabled = true;
  s0.SetInterval(0.123456789);
  // Too large for six plain digits: "%g" gives 1.23457e+06, which reads as 1234570. The gap of 3
  // is inside the tolerance of about 6.2, so this covers the exponent form.
  s0.sizeMul = 1234567;
  SetCurve(s0.sizeControl, CBrushInputControl::INPUT_SPEED, {{0, 0.1234567}, {0.5, 0.75}, {1, 1}});
  s0.opacity = 0.5;
  s0.opacityByInterval = true;
  s0.aa = S::AA_OFF;
  s0.aaSoftness = 3;
  s0.prioritizeAA = true;
  s0.drawColor = T::COLOR_GRAD;
  s0.grad.SetName(L"ramp");
  s0.grad.Anchors()[0].interp = kelm::CGradMapMaker::smooth50;
  s0.gradControl.Clear();
  // A falling line, so the points must be written out: an input without points would read back as
  // the rising identity line here.
  SetCurve(s0.gradControl, CBrushInputControl::INPUT_AZIMUTH, {{0, 1}, {1, 0}});
  s0.mixColor = S::MIX_WC;
  s0.wcAroundEnabled = true;
  s0.wcAround = 60;
  s0.wcBrush = 20;
  s0.wcMix = 11;
  s0.wcWater = 12;
  s0.wcExt = 13;
  s0.wcMixControl.enabled[0] = true;
  s0.scatter = true;
  s0.scatterTimes = 5.5;
  s0.scatterSizePer = 25;
  s0.scatterRandomPer = 75;
  s0.scatterSpread = 2.5;
  s0.scatterPoint = true;
  s0.scatterPointDensityPer = 175;
  s0.colorOfs.colorSpace = 1;
  s0.colorOfs.hue = 30;
  s0.colorOfs.light = -20;
  s0.colorJitter.sat = 40;
  s0.colorJitter.alpha = 50;
  s0.ofsXPer = 12.5;
  s0.ofsYPer = -7.25;
  SetCurve(s0.ofsControl, CBrushInputControl::INPUT_ALTITUDE, {{0, 0}, {1, 1}});
  s0.textureEnabled = true;
  s0.textureFile = L"paper \U0001F4C4.png";
  s0.textureTarget = S::TEXTURE_STROKE;
  s0.textureOp = 2;
  s0.textureEffect = 0.75;
  s0.effectControl.Clear();
  s0.effectControl.enabled[0] = true;  // the identity line, which must not read back falling
  s0.textureSizeMul = 1.5;
  s0.textureBrightness = -12;
  s0.textureContrast = 30;
  s0.textureInvert = s0.textureInvertErasing = s0.textureRandomOfs = true;
  s0.tipIndex = S::TIP_SHUFFLE;
  s0.tipOrder = S::ORDER_DESCEND;
  s0.tipDrawCount = 4;
  s0.tipIndexControl.Clear();
  T& bmp = s0.tips[0];
  bmp.type = T::TYPE_BMP;
  bmp.file = L"tips/leaf.png";
  bmp.layerIndex = 2;
  bmp.rotType = T::ROT_AZIMUTH;
  bmp.rotDeg = 33.3;
  bmp.rotRandomPer = 10;
  bmp.rotStrokeRandomPer = 5;
  bmp.mul = 80;
  bmp.transformX = 90;
  bmp.transformY = 110;
  bmp.weight = 3;
  bmp.drawColorStroke = false;
  bmp.drawColor = T::COLOR_SPEC;
  // The alpha 0x80 is set to be lost: the colour must read back opaque.
  bmp.colorSpec = kelm::TBpp32{0x12, 0x34, 0x56, 0x80};
  bmp.opacity = 40;
  bmp.colorJitter.colorSpace = 1;
  bmp.colorJitter.hue = 1;
  bmp.colorJitter.sat = 2;
  bmp.colorJitter.light = 3;
  bmp.colorJitter.alpha = 4;
  bmp.softEdge = true;
  bmp.softEdgeHardness = 0.25;
  // Each tip is finished before the next TipAdd, and earlier references are not used again. Keep
  // that order: adding a tip may move the ones already held.
  T& path = *s0.TipAdd();
  path.type = T::TYPE_PATH;
  path.path.Set(kelm::CStrokePath::PathHeart());
  path.path.SetRule(kelm::CPolygonInfo::RULE_NON_ZERO);
  path.rotType = T::ROT_NONE;
  path.drawColor = T::COLOR_MAT;
  T& empty = *s0.TipAdd();
  empty.type = T::TYPE_EMPTY;
  empty.drawColor = T::COLOR_BG;
  T& circle = *s0.TipAdd();
  // The type is left at the reset value, which is a circle.
  circle.drawColor = T::COLOR_GRAD;
  circle.weight = 7;

  S& s2 = b.unified.stroke[2];
  s2.enabled = true;
  // Sub-stroke 2 is the second enabled one, so its merge mode must survive the move to index 1.
  s2.merge = S::MERGE_STENCIL;
  s2.draw = S::DRAW_ROLLER;
  s2.scatter = true;  // idle under the roller: not written
  s2.drawColor = T::COLOR_SPEC;
  s2.strokeColorSpec = kelm::TBpp32{1, 2, 3, 4};
  s2.mixColor = S::MIX_SMUDGE;
  // A reset sub-stroke has its texture on. Off is therefore the value that shows whether the
  // reader really switches it off when the element has no texture.
  s2.textureEnabled = false;
  // The same reasoning applies to the controls: a reset sub-stroke listens to pressure, so a
  // control without inputs must not fall back to that when it is read.
  s2.sizeControl.Clear();
  s2.opacityControl.Clear();
  s2.tipIndex = S::TIP_INPUT;
  s2.TipAdd();
  return b;
}

}  // namespace velmio_test
