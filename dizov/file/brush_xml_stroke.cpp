// One sub-stroke of a unified brush as a "uStroke" element, with its input controls and its
// tip list. The reader takes the older flat keys first and the child elements after them, so a
// child wins where both are present.
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "dizov/file/brush_xml.h"
#include "dizov/file/brush_xml_value.h"
#include "dizov/file/grad_xml.h"
#include "kelm/base/str.h"
#include "kelm/base/xml.h"
#include "kelm/image/color_code.h"
#include "kelm/stroke/brush_unified.h"

namespace kelm {

namespace {

using UStroke = CBrushUnifiedStroke;
using UTip = CBrushUnifiedTip;

// The colour sources that have a word; the transparent source has none here.
const char* StrokeColorWord(int c) {
  // Null means that the source cannot be written, so callers test the result before they set an
  // attribute.
  switch (c) {
    case UTip::COLOR_FORE: return "fore";
    case UTip::COLOR_BG: return "bg";
    case UTip::COLOR_MAT: return "mat";
    case UTip::COLOR_SPEC: return "spec";
    case UTip::COLOR_GRAD: return "grad";
    default: return nullptr;
  }
}

// True, with the source, for one of the five words.
bool StrokeColorFromWord(const std::string& w, UTip::TDrawColor* c) {
  // Each value from COLOR_FORE to COLOR_GRAD must have a word, because comparing a std::string
  // with a null pointer is undefined; a new source without a word has to lie outside this range.
  // When nothing matches, *c keeps its value.
  for (int i = UTip::COLOR_FORE; i <= UTip::COLOR_GRAD; ++i) {
    if (w == StrokeColorWord(i)) {
      *c = UTip::TDrawColor(i);
      return true;
    }
  }
  return false;
}

// The control's child, appended only when it lists an input.
void PutStrokeControl(TiXmlElement& e, const char* name, const CBrushInputControl& c,
                      bool alwaysPoints = false) {
  TiXmlElement child(name);
  // The child is a local that InsertEndChild copies, so it must be filled first. When no input is
  // on it is dropped, and TakeStrokeControl reads the missing child as all inputs off.
  if (CDizovFileVLB::SetBrushInput(c, child, alwaysPoints)) e.InsertEndChild(child);
}

// Every input off first: the child lists only those that are on.
void TakeStrokeControl(TiXmlElement* e, const char* name, CBrushInputControl& c) {
  // GetBrushInput switches inputs on but none off, so without this call an input that was on
  // before would survive an element that does not list it.
  c.Clear();
  if (TiXmlElement* child = e->FirstChildElement(name)) CDizovFileVLB::GetBrushInput(c, child);
}

void PutStrokeScatter(TiXmlElement& e, const UStroke& s) {
  TiXmlElement c("uScatter");
  // The caller writes this child only for a stroke that scatters, hence the constant.
  c.SetAttribute("uEnabled", "true");
  c.SetAttribute("uTimes", DoubleToString(s.scatterTimes));
  c.SetAttribute("uSizePer", DoubleToString(s.scatterSizePer));
  c.SetAttribute("uRandomPer", DoubleToString(s.scatterRandomPer));
  c.SetAttribute("uSpread", DoubleToString(s.scatterSpread));
  c.SetAttribute("uPoint", BoolToString(s.scatterPoint));
  c.SetAttribute("uPointDensityPer", DoubleToString(s.scatterPointDensityPer));
  e.InsertEndChild(c);
}

// The six scatter values under their names in the child or (with the prefix) as flat keys.
void TakeStrokeScatter(const TiXmlElement* e, const std::string& prefix, UStroke& s) {
  // With the prefix "uScatter", "Times" becomes the flat key "uScatterTimes"; with "u" it becomes
  // "uTimes" in the child.
  const auto key = [&](const char* n) { return prefix + n; };
  // A missing value takes the constant, not what the stroke holds. When a child follows flat keys
  // it therefore replaces all six: a child with just "uTimes" puts the size back to 50.
  s.scatterTimes = VlbReal(e, key("Times").c_str(), 10);
  s.scatterSizePer = VlbReal(e, key("SizePer").c_str(), 50);
  s.scatterRandomPer = VlbReal(e, key("RandomPer").c_str(), 50);
  s.scatterSpread = VlbReal(e, key("Spread").c_str(), 1);
  s.scatterPoint = ToBool(Attribute(e, key("Point")));
  s.scatterPointDensityPer = VlbReal(e, key("PointDensityPer").c_str(), 150);
}

void PutStrokeNonZero(TiXmlElement& e, const char* name, int v) {
  if (v != 0) e.SetAttribute(name, IntToString(v));
}

void SetIfPresent(const TiXmlElement* e, const std::string& name, int32_t& v) {
  // The present value is passed as the fallback too, and an absent attribute changes nothing,
  // which lets a child override flat keys one by one.
  if (VlbPresent(e, name.c_str())) v = VlbInt(e, name.c_str(), v);
}

// Colour offset or jitter values under prefix + "CS", "Hue", ...; each only when present.
template <class T>
void TakeStrokeColorValues(const TiXmlElement* e, const std::string& prefix, T& c) {
  // Unlike the scatter values these are merged: flat hue 10 and saturation 5 followed by a child
  // with hue 20 give 20 and 5. Alpha is read by the callers, as the offset type this also serves
  // is written without one.
  if (VlbPresent(e, (prefix + "CS").c_str())) {
    c.colorSpace = CDizovFileVLB::StringToColorSpace(Attribute(e, prefix + "CS"));
  }
  SetIfPresent(e, prefix + "Hue", c.hue);
  SetIfPresent(e, prefix + "Sat", c.sat);
  SetIfPresent(e, prefix + "Light", c.light);
}

void PutStrokeTexture(TiXmlElement& e, const UStroke& s) {
  TiXmlElement t("uTexture");
  t.SetAttribute("uEnabled", "true");
  t.SetAttribute("uTarget", IntToString(s.textureTarget));
  SetAttributeNstring(&t, "uFile", s.textureFile);
  // The operation is a number here, while classic brushes store it as a word.
  t.SetAttribute("uOp", IntToString(s.textureOp));
  t.SetAttribute("uEffect", DoubleToString(s.textureEffect));
  // With its points always: an identity curve without them would read back falling, since
  // the reader starts this control from inverted curves.
  PutStrokeControl(t, "uEffectControl", s.effectControl, true);
  if (s.textureSizeMul != 1) t.SetAttribute("uSizeMul", DoubleToString(s.textureSizeMul));
  PutStrokeNonZero(t, "uBrightness", s.textureBrightness);
  PutStrokeNonZero(t, "uContrast", s.textureContrast);
  if (s.textureInvert) t.SetAttribute("uInvert", "true");
  if (s.textureInvertErasing) t.SetAttribute("uInvertErasing", "true");
  if (s.textureRandomOfs) t.SetAttribute("uRandomOfs", "true");
  e.InsertEndChild(t);
}

// The texture values under prefix + name, from the child (prefix "u") or the flat keys
// (prefix "uTexture"); the invert-while-erasing switch has no flat key.
void TakeStrokeTexture(TiXmlElement* e, const std::string& prefix, bool child, UStroke& s) {
  const auto key = [&](const char* n) { return prefix + n; };
  s.textureEnabled = ToBool(Attribute(e, key("Enabled")));
  s.textureFile = AttributeNstring(e, key("File"));
  // Neither a switch nor a file name means no texture. The remaining values keep their old
  // contents, which do not matter while the texture is off.
  if (!s.textureEnabled && s.textureFile.empty()) return;
  // A file name alone is enough to switch the texture on, even beside a false "uEnabled".
  s.textureEnabled = true;
  // From here on a missing attribute takes a constant. The child is read after the flat keys, so
  // it replaces their values as a whole instead of filling gaps.
  s.textureTarget = VlbInt(e, key("Target").c_str(), 0);
  s.textureOp = VlbInt(e, key("Op").c_str(), 1);
  s.textureEffect = VlbReal(e, key("Effect").c_str(), 0.5);
  // Starts from falling curves, so an input listed without points falls with its source; the
  // writer stores the points even for the identity line for this reason.
  s.effectControl.ClearInvert();
  // The control is a child element in the older layout as well, but it hangs directly on the
  // sub-stroke under the longer name.
  const std::string control = child ? "uEffectControl" : "uTextureEffectControl";
  if (TiXmlElement* c = e->FirstChildElement(control)) CDizovFileVLB::GetBrushInput(s.effectControl, c);
  s.textureSizeMul = VlbReal(e, key("SizeMul").c_str(), 1);
  s.textureBrightness = VlbTruncated(e, key("Brightness").c_str(), 0);
  s.textureContrast = VlbTruncated(e, key("Contrast").c_str(), 0);
  s.textureInvert = ToBool(Attribute(e, key("Invert")));
  if (child) s.textureInvertErasing = ToBool(Attribute(e, key("InvertErasing")));
  s.textureRandomOfs = ToBool(Attribute(e, key("RandomOfs")));
}

// ---- Tips ----

void PutTip(TiXmlElement& list, const UTip& t) {
  TiXmlElement e("uTip");
  e.SetAttribute("uType", t.TypeString());
  if (t.TypeBmp()) {
    SetAttributeNstring(&e, "uFile", t.file);
    PutStrokeNonZero(e, "uLayerIndex", t.layerIndex);
  }
  if (t.TypePath()) {
    e.SetAttribute("uPath", t.path.SVGPath());
    if (t.path.Rule() == CPolygonInfo::RULE_EVEN_ODD) e.SetAttribute("uPathRule", "evenOdd");
    if (t.path.Rule() == CPolygonInfo::RULE_NON_ZERO) e.SetAttribute("uPathRule", "nonZero");
  }
  // Rotation keys are written for tips other than circles, and TakeTip skips them under the same
  // test, so a circle's rotation values are not stored.
  if (!t.TypeCircle()) {
    if (t.RotNone()) e.SetAttribute("uRotType", "none");
    if (t.RotAlong()) e.SetAttribute("uRotType", "along");
    if (t.RotAzimuth()) e.SetAttribute("uRotType", "azimuth");
    if (t.rotDeg != 0) e.SetAttribute("uRotDeg", DoubleToString(t.rotDeg));
    if (t.rotRandomPer != 0) e.SetAttribute("uRotRandomPer", DoubleToString(t.rotRandomPer));
    if (t.rotStrokeRandomPer != 0) {
      e.SetAttribute("uRotStrokeRandomPer", DoubleToString(t.rotStrokeRandomPer));
    }
  }
  // These are percentages whose neutral value of 100 is left out. TakeTip keeps the tip's own
  // value when the attribute is missing, so a new tip has to start at 100.
  if (t.mul != 100) e.SetAttribute("uMul", IntToString(t.mul));
  if (t.transformX != 100) e.SetAttribute("uTransformX", IntToString(t.transformX));
  if (t.transformY != 100) e.SetAttribute("uTransformY", IntToString(t.transformY));
  e.SetAttribute("uWeight", IntToString(t.weight));
  e.SetAttribute("uStrokeColor", BoolToString(t.drawColorStroke));
  // A source without a word leaves the attribute out, and the reader then leaves the tip's source
  // unchanged.
  if (const char* w = StrokeColorWord(t.drawColor)) e.SetAttribute("uColor", w);
  if (t.DrawColorSpec()) e.SetAttribute("uColorSpec", ColorToCode(t.colorSpec));
  if (t.opacity != 100) e.SetAttribute("uOpacity", IntToString(t.opacity));
  const CBrushColorJitter& j = t.colorJitter;
  if (j.colorSpace != 0) {
    e.SetAttribute("uColorJitterCS", CDizovFileVLB::ColorSpaceToString(j.colorSpace));
  }
  PutStrokeNonZero(e, "uColorJitterHue", j.hue);
  PutStrokeNonZero(e, "uColorJitterSat", j.sat);
  PutStrokeNonZero(e, "uColorJitterLight", j.light);
  PutStrokeNonZero(e, "uColorJitterAlpha", j.alpha);
  if (t.softEdge) {
    e.SetAttribute("uSoftEdge", "true");
    // Stored with the switch only: a hardness of 0.4 on a tip whose soft edge is off comes back as
    // 1.
    e.SetAttribute("uSoftEdgeHardness", DoubleToString(t.softEdgeHardness));
  }
  list.InsertEndChild(e);
}

void TakeTip(const TiXmlElement* e, UTip& t) {
  // Comes first because the branches below ask the tip for its type to decide which keys apply.
  t.SetType(Attribute(e, "uType"));
  if (t.TypeBmp()) {
    t.file = AttributeNstring(e, "uFile");
    SetIfPresent(e, "uLayerIndex", t.layerIndex);
  }
  if (t.TypePath()) {
    t.path.Set(Attribute(e, "uPath"));
    const std::string rule = Attribute(e, "uPathRule");
    if (rule == "evenOdd") t.path.SetRule(CPolygonInfo::RULE_EVEN_ODD);
    if (rule == "nonZero") t.path.SetRule(CPolygonInfo::RULE_NON_ZERO);
  }
  if (!t.TypeCircle()) {
    // Three steps, the last match winning: no rotation, then the older "uRotAlong" switch, then
    // the "uRotType" word. An element with both "uRotAlong" true and "uRotType" azimuth turns with
    // the azimuth.
    t.rotType = UTip::ROT_NONE;
    if (ToBool(Attribute(e, "uRotAlong"))) t.rotType = UTip::ROT_ALONG;
    const std::string rot = Attribute(e, "uRotType");
    if (rot == "none") t.rotType = UTip::ROT_NONE;
    if (rot == "along") t.rotType = UTip::ROT_ALONG;
    if (rot == "azimuth") t.rotType = UTip::ROT_AZIMUTH;
    t.rotDeg = VlbReal(e, "uRotDeg", 0);
    t.rotRandomPer = VlbReal(e, "uRotRandomPer", 0);
    t.rotStrokeRandomPer = VlbReal(e, "uRotStrokeRandomPer", 0);
  }
  SetIfPresent(e, "uMul", t.mul);
  SetIfPresent(e, "uTransformX", t.transformX);
  SetIfPresent(e, "uTransformY", t.transformY);
  SetIfPresent(e, "uWeight", t.weight);
  if (VlbPresent(e, "uStrokeColor")) t.drawColorStroke = ToBool(Attribute(e, "uStrokeColor"));
  const std::string color = Attribute(e, "uColor");
  // The result is not needed: an unknown or absent word leaves the source as it is. The fixed
  // colour is read only for "spec", the one source that uses it.
  StrokeColorFromWord(color, &t.drawColor);
  if (color == "spec") t.colorSpec = CodeToColor(Attribute(e, "uColorSpec"));
  SetIfPresent(e, "uOpacity", t.opacity);
  CBrushColorJitter& j = t.colorJitter;
  if (VlbPresent(e, "uColorJitterCS")) {
    j.colorSpace = CDizovFileVLB::StringToColorSpace(Attribute(e, "uColorJitterCS"));
  }
  SetIfPresent(e, "uColorJitterHue", j.hue);
  SetIfPresent(e, "uColorJitterLight", j.light);
  SetIfPresent(e, "uColorJitterSat", j.sat);
  SetIfPresent(e, "uColorJitterAlpha", j.alpha);
  t.softEdge = ToBool(Attribute(e, "uSoftEdge"));
  t.softEdgeHardness = VlbReal(e, "uSoftEdgeHardness", 1);
}

void PutTips(TiXmlElement& e, const UStroke& s) {
  // The control is placed on the sub-stroke beside the list, not inside it, and TakeTips looks for
  // it there.
  PutStrokeControl(e, "uTipIndexControl", s.tipIndexControl);
  TiXmlElement list("uTips");
  list.SetAttribute("uIndex", s.TipIndexString());
  list.SetAttribute("uOrder", s.TipOrderString());
  // The count is left out at 0 or below, and the reader then keeps the stroke's value.
  if (s.tipDrawCount > 0) list.SetAttribute("uDrawCount", IntToString(s.tipDrawCount));
  for (const UTip& t : s.tips) PutTip(list, t);
  e.InsertEndChild(list);
}

void TakeTips(TiXmlElement* e, UStroke& s) {
  s.SetTipIndex(Attribute(e, "uTipIndex"));
  s.SetTipOrder(Attribute(e, "uTipOrder"));
  SetIfPresent(e, "uTipDrawCount", s.tipDrawCount);
  TakeStrokeControl(e, "uTipIndexControl", s.tipIndexControl);
  TiXmlElement* list = e->FirstChildElement("uTips");
  // Without a list the tips the stroke already has stay, together with the flat settings just
  // read.
  if (list == nullptr) return;
  // Tested for presence first: otherwise a list without the attribute would hand an empty word to
  // the setter and undo the flat key read above.
  if (VlbPresent(list, "uIndex")) s.SetTipIndex(Attribute(list, "uIndex"));
  if (VlbPresent(list, "uOrder")) s.SetTipOrder(Attribute(list, "uOrder"));
  SetIfPresent(list, "uDrawCount", s.tipDrawCount);
  // The list grows to the children's count and is never shortened.
  int i = 0;
  for (const TiXmlElement* c = list->FirstChildElement("uTip"); c != nullptr;
       c = c->NextSiblingElement("uTip"), ++i) {
    // Child i goes into tip i, reusing a tip that exists; null means that i has reached the limit
    // on tips.
    UTip* t = s.TipAlloc(i);
    // The exception ends the reading of the whole brush element, and GetElement passes this text
    // on as its error. Tips already taken stay in the stroke.
    if (t == nullptr) throw CVlbValueError("more than " + IntToString(UStroke::kMaxTips) + " tips");
    TakeTip(c, *t);
  }
}

}  // namespace

// ---- Input controls ----

bool CDizovFileVLB::SetBrushInput(const CBrushInputControl& control, TiXmlElement& element,
                                  bool alwaysPoints) {
  bool any = false;
  for (int i = 0; i < CBrushInputControl::kInputs; ++i) {
    if (!control.enabled[size_t(i)]) continue;
    TiXmlElement input("uInput");
    input.SetAttribute("uType", CBrushInputControl::String(i));
    const CInputOutputCurve& curve = control.curve[size_t(i)];
    const CInputOutputCurve::Points& pts = curve.ControlPoints();
    // Exact comparison is enough, since a curve that differs at all from the line through (0,0)
    // and (1,1) must have its points stored.
    const bool identity = pts.size() == 2 && pts[0] == CVector2<double>(0, 0) &&
                          pts[1] == CVector2<double>(1, 1);
    if (!identity || alwaysPoints) {
      std::string text;
      for (const CVector2<double>& p : pts) {
        // Coordinates form one flat list parted by single spaces: the points (0,0), (0.5,0.8) and
        // (1,1) become "0 0 0.5 0.8 1 1". The reader pairs them up again by position.
        if (!text.empty()) text += ' ';
        text += DoubleToString(p.x) + ' ' + DoubleToString(p.y);
      }
      input.SetAttribute("uPoints", text);
    }
    element.InsertEndChild(input);
    any = true;
  }
  return any;
}

void CDizovFileVLB::GetBrushInput(CBrushInputControl& control, TiXmlElement* element) {
  for (const TiXmlElement* c = element->FirstChildElement("uInput"); c != nullptr;
       c = c->NextSiblingElement("uInput")) {
    const size_t input = size_t(CBrushInputControl::Source(Attribute(c, "uType")));
    control.enabled[input] = true;
    const std::string text = Attribute(c, "uPoints");
    // The input is on by now, but its curve stays as the caller prepared it: as Clear left it for
    // most controls, falling for the texture effect after ClearInvert.
    if (text.empty()) continue;
    // Counted before the split, which would hold a string for every piece of a hostile text.
    if (size_t(std::count(text.begin(), text.end(), ' ')) > 2 * size_t(kMaxCurvePoints)) {
      throw CVlbValueError("more than " + IntToString(kMaxCurvePoints) + " curve points");
    }
    const std::vector<std::string> pieces = Split(text, " ");
    CInputOutputCurve::Points pts;
    // Pieces are taken in pairs and a last one without a partner is ignored: "0 0 1 1 0.5" gives
    // two points.
    for (size_t k = 0; k + 1 < pieces.size(); k += 2) {
      double xy[2] = {0, 0};
      for (size_t m = 0; m < 2; ++m) {
        const std::string& piece = pieces[k + m];
        // An empty piece keeps its place in the pairing and counts as 0.
        if (piece.empty()) continue;
        try {
          xy[m] = ToDouble(piece);
        } catch (const std::exception&) {
          // Replaces the plain conversion error with one raised from the element and attribute at
          // hand, so the message can point to the place.
          VlbThrowNumber(c, "uPoints");
        }
        // Clamping gives a NaN no place in the square: it takes the lower bound.
        if (std::isnan(xy[m])) xy[m] = 0;
      }
      pts.emplace_back(xy[0], xy[1]);
    }
    // The curve is replaced in one go after the whole text has converted, so a bad number leaves
    // the old curve in place although the input is already switched on.
    control.curve[input].Clear(pts);
  }
}

// ---- The sub-stroke ----

void CDizovFileVLB::SetUnifiedStroke(const CBrushUnifiedStroke& s, TiXmlElement& e) {
  e.SetAttribute("uEnabled", BoolToString(s.enabled));
  e.SetAttribute("uMerge", s.MergeString());
  e.SetAttribute("uDraw", s.DrawString());
  e.SetAttribute("uInterval", DoubleToString(s.interval));
  // An omitted value must equal the constant GetUnifiedStroke falls back to: 1 for the size factor
  // and the opacity, 0 for the softness. Changing one side alone would alter brushes already
  // stored.
  if (s.sizeMul != 1) e.SetAttribute("uSizeMul", DoubleToString(s.sizeMul));
  PutStrokeControl(e, "uSizeControl", s.sizeControl);
  if (s.opacity != 1) e.SetAttribute("uOpacity", DoubleToString(s.opacity));
  e.SetAttribute("uOpacityByInterval", BoolToString(s.opacityByInterval));
  PutStrokeControl(e, "uOpacityControl", s.opacityControl);
  // AA_TOOL gets no attribute, and the reader leaves the mode alone when none is present; it also
  // accepts the word "global" for it.
  if (s.aa == UStroke::AA_ON) e.SetAttribute("uAA", "on");
  if (s.aa == UStroke::AA_OFF) e.SetAttribute("uAA", "off");
  if (s.aaSoftness > 0) e.SetAttribute("uAASoftness", IntToString(s.aaSoftness));
  if (s.prioritizeAA) e.SetAttribute("uPrioritizeAA", "true");
  if (!s.DrawColorFore()) {
    if (const char* w = StrokeColorWord(s.drawColor)) e.SetAttribute("uStrokeColor", w);
  }
  if (s.DrawColorSpec()) e.SetAttribute("uStrokeColorSpec", ColorToCode(s.strokeColorSpec));
  // The gradient and its control are stored only while the stroke draws with a gradient, so one
  // kept in memory behind another colour source is not saved.
  if (s.DrawColorGrad()) {
    TiXmlElement grad("uGrad");
    CDizovGradXml::SetGrad(s.grad, grad);
    e.InsertEndChild(grad);
    PutStrokeControl(e, "uGradControl", s.gradControl);
  }
  if (s.mixColor == UStroke::MIX_WC) e.SetAttribute("uStrokeMix", "wc");
  if (s.mixColor == UStroke::MIX_SMUDGE) e.SetAttribute("uStrokeMix", "smudge");
  if (s.mixColor == UStroke::MIX_BLUR) e.SetAttribute("uStrokeMix", "blur");
  // The mixing amounts belong to the "wc" mode. For the other modes neither side touches them, nor
  // the three controls.
  if (s.MixColorWC()) {
    if (s.wcAroundEnabled) {
      e.SetAttribute("uWcAround", IntToString(s.wcAround));
      e.SetAttribute("uWcBrush", IntToString(s.wcBrush));
    }
    e.SetAttribute("uWcMix", IntToString(s.wcMix));
    e.SetAttribute("uWcWater", IntToString(s.wcWater));
    e.SetAttribute("uWcExt", IntToString(s.wcExt));
    PutStrokeControl(e, "uWcMixControl", s.wcMixControl);
    PutStrokeControl(e, "uWcWaterControl", s.wcWaterControl);
    PutStrokeControl(e, "uWcExtControl", s.wcExtControl);
  }
  if (s.DrawNormalScatter()) PutStrokeScatter(e, s);
  // The child appears when at least one value differs from the default, and inside it zeros are
  // left out again.
  if (!s.colorOfs.IsDefault()) {
    TiXmlElement c("uColorOfs");
    if (s.colorOfs.colorSpace != 0) c.SetAttribute("uCS", ColorSpaceToString(s.colorOfs.colorSpace));
    PutStrokeNonZero(c, "uHue", s.colorOfs.hue);
    PutStrokeNonZero(c, "uSat", s.colorOfs.sat);
    PutStrokeNonZero(c, "uLight", s.colorOfs.light);
    e.InsertEndChild(c);
  }
  if (!s.colorJitter.IsDefault()) {
    TiXmlElement c("uColorJitter");
    if (s.colorJitter.colorSpace != 0) {
      c.SetAttribute("uCS", ColorSpaceToString(s.colorJitter.colorSpace));
    }
    PutStrokeNonZero(c, "uHue", s.colorJitter.hue);
    PutStrokeNonZero(c, "uSat", s.colorJitter.sat);
    PutStrokeNonZero(c, "uLight", s.colorJitter.light);
    PutStrokeNonZero(c, "uAlpha", s.colorJitter.alpha);
    e.InsertEndChild(c);
  }
  if (s.ofsXPer != 0) e.SetAttribute("uOfsXPer", DoubleToString(s.ofsXPer));
  if (s.ofsYPer != 0) e.SetAttribute("uOfsYPer", DoubleToString(s.ofsYPer));
  PutStrokeControl(e, "uOfsControl", s.ofsControl);
  // A texture that is off writes nothing, not even its file name, because the reader would take
  // the name as a sign to switch it on.
  if (s.textureEnabled) PutStrokeTexture(e, s);
  PutTips(e, s);
}

void CDizovFileVLB::GetUnifiedStroke(CBrushUnifiedStroke& s, TiXmlElement* e) {
  s.enabled = ToBool(Attribute(e, "uEnabled"));
  s.SetMerge(Attribute(e, "uMerge"));
  s.SetDraw(Attribute(e, "uDraw"));
  // Goes through the setter instead of the field; a missing attribute gives 0.1.
  s.SetInterval(VlbReal(e, "uInterval", 0.1));
  s.sizeMul = VlbReal(e, "uSizeMul", 1);
  TakeStrokeControl(e, "uSizeControl", s.sizeControl);
  s.opacity = VlbReal(e, "uOpacity", 1);
  s.opacityByInterval = ToBool(Attribute(e, "uOpacityByInterval"));
  TakeStrokeControl(e, "uOpacityControl", s.opacityControl);

  const std::string aa = Attribute(e, "uAA");
  if (aa == "global") s.aa = UStroke::AA_TOOL;
  if (aa == "on") s.aa = UStroke::AA_ON;
  if (aa == "off") s.aa = UStroke::AA_OFF;
  s.aaSoftness = VlbInt(e, "uAASoftness", 0);
  s.prioritizeAA = ToBool(Attribute(e, "uPrioritizeAA"));

  const std::string color = Attribute(e, "uStrokeColor");
  StrokeColorFromWord(color, &s.drawColor);
  if (color == "spec") s.strokeColorSpec = CodeToColor(Attribute(e, "uStrokeColorSpec"));
  // Without a "uGrad" child the stroke keeps its gradient, but the control is still cleared and
  // read anew.
  if (color == "grad") {
    if (TiXmlElement* grad = e->FirstChildElement("uGrad")) CDizovGradXml::GetGrad(s.grad, grad);
    TakeStrokeControl(e, "uGradControl", s.gradControl);
  }

  const std::string mix = Attribute(e, "uStrokeMix");
  if (mix == "none") s.mixColor = UStroke::MIX_NONE;
  if (mix == "wc") s.mixColor = UStroke::MIX_WC;
  if (mix == "smudge") s.mixColor = UStroke::MIX_SMUDGE;
  if (mix == "blur") s.mixColor = UStroke::MIX_BLUR;
  if (s.MixColorWC()) {
    // Each amount falls back to its own constant, so a stroke in this mode gets a complete set
    // even from an element with no amounts at all.
    s.wcAround = VlbInt(e, "uWcAround", 70);
    s.wcBrush = VlbInt(e, "uWcBrush", 30);
    s.wcMix = VlbInt(e, "uWcMix", 70);
    s.wcWater = VlbInt(e, "uWcWater", 70);
    s.wcExt = VlbInt(e, "uWcExt", 0);
    TakeStrokeControl(e, "uWcMixControl", s.wcMixControl);
    TakeStrokeControl(e, "uWcWaterControl", s.wcWaterControl);
    TakeStrokeControl(e, "uWcExtControl", s.wcExtControl);
  }

  s.scatter = ToBool(Attribute(e, "uScatterEnabled"));
  // DrawNormalScatter is asked after the switch is stored, once for the flat keys and once for the
  // child. A child with "uEnabled" false therefore ends the scattering that a flat key turned on.
  if (s.DrawNormalScatter()) TakeStrokeScatter(e, "uScatter", s);
  if (const TiXmlElement* c = e->FirstChildElement("uScatter")) {
    s.scatter = ToBool(Attribute(c, "uEnabled"));
    if (s.DrawNormalScatter()) TakeStrokeScatter(c, "u", s);
  }

  TakeStrokeColorValues(e, "uColorOfs", s.colorOfs);
  if (const TiXmlElement* c = e->FirstChildElement("uColorOfs")) {
    TakeStrokeColorValues(c, "u", s.colorOfs);
  }
  TakeStrokeColorValues(e, "uColorJitter", s.colorJitter);
  // Alpha is read beside the shared helper, with the flat key first, so that the child's "uAlpha"
  // below can override it.
  SetIfPresent(e, "uColorJitterAlpha", s.colorJitter.alpha);
  if (const TiXmlElement* c = e->FirstChildElement("uColorJitter")) {
    TakeStrokeColorValues(c, "u", s.colorJitter);
    SetIfPresent(c, "uAlpha", s.colorJitter.alpha);
  }

  s.ofsXPer = VlbReal(e, "uOfsXPer", 0);
  s.ofsYPer = VlbReal(e, "uOfsYPer", 0);
  TakeStrokeControl(e, "uOfsControl", s.ofsControl);

  // The flat pass also clears the switch and file name of an earlier brush when there are no flat
  // keys, so an element without a "uTexture" child ends up with the texture off.
  TakeStrokeTexture(e, "uTexture", false, s);
  if (TiXmlElement* c = e->FirstChildElement("uTexture")) TakeStrokeTexture(c, "u", true, s);

  TakeTips(e, s);
}

}  // namespace kelm
