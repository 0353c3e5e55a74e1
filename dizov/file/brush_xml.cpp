// The brush element's own attributes and the words of the format. Numbers are written as a
// default output stream writes them (six significant digits); readers take an absent and an
// empty attribute alike and refuse a number that is not wholly a number.
#include "dizov/file/brush_xml.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "dizov/brush/brush_program.h"
#include "dizov/file/brush_xml_value.h"
#include "kelm/base/str.h"
#include "kelm/base/xml.h"
#include "kelm/pixel/blend_mode.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

namespace {

using Tip = CBrushUnifiedTip;
// The classic attributes have switches for this one input; other inputs are described by the child
// elements of unified brushes.
constexpr int kVlbPressure = CBrushInputControl::INPUT_PRESSURE;

struct TVlbTypeWord {
  TBrushType type;
  const char* word;
};
// Kinds without a word (the dot, stamp and liquify tools' brushes) are written as pens.
constexpr TVlbTypeWord kVlbTypeWords[] = {
    {BRUSH_PEN, "pen"},         {BRUSH_AIR, "air"},           {BRUSH_WC, "wc"},
    {BRUSH_ERASE, "erase"},     {BRUSH_EDGE, "edge"},         {BRUSH_EDGE2, "edge2"},
    {BRUSH_BLUR, "blur"},       {BRUSH_FINGER, "finger"},     {BRUSH_MIX, "mix"},
    {BRUSH_PROGRAM, "program"}, {BRUSH_BITMAP, "bitmap"},     {BRUSH_BITMAP_WC, "bitmapwc"},
    {BRUSH_SCATTER, "scatter"}, {BRUSH_SCATTER_WC, "scatterwc"}, {BRUSH_SCATTER_MIX, "scattermix"},
    {BRUSH_PATTERN, "pattern"}, {BRUSH_ROLLER, "roller"},     {BRUSH_UNIFIED, "unified"},
};
// The position is the stored operation number, 0 to 2, so reordering the words would change the
// meaning of brushes held in memory and of the numeric form sub-strokes use.
constexpr const char* kVlbTextureOps[] = {"mul", "sub", "mul2"};

// The last text after '\\' or '/': script names come from files written on other systems.
std::wstring VlbBaseName(const std::wstring& s) {
  // "old\set/leaf" gives "leaf", and a text that ends in a separator gives an empty name.
  const size_t p = s.find_last_of(L"\\/");
  return p == std::wstring::npos ? s : s.substr(p + 1);
}

// A brush that is not unified keeps its settings in sub-stroke 0 and that stroke's tip 0, which is
// why no other index is touched here or in ReadVlbClassic.
void WriteVlbClassic(TiXmlElement& e, const CBrushInfo& b) {
  const CBrushUnifiedStroke& s = b.unified.stroke[0];
  const Tip& tip = s.tips[0];
  e.SetAttribute("pressWidth", BoolToString(b.PressureSize()));
  e.SetAttribute("pressTrans", BoolToString(b.PressureOpacity()));
  // Script and tip image share the key "file". Nothing in the element tells them apart except the
  // type, which the reader therefore has to know first.
  if (b.IsProgram()) SetAttributeNstring(&e, "file", b.property.scriptFile);
  if (b.UseBitmapFile()) SetAttributeNstring(&e, "file", tip.file);
  if (b.UseTextureFile() && !s.textureFile.empty()) {
    SetAttributeNstring(&e, "texFile", s.textureFile);
    e.SetAttribute("texOp", CDizovFileVLB::TextureOpToString(s.textureOp));
    e.SetAttribute("texEffect", DoubleToString(s.textureEffect));
    if (s.textureRandomOfs) e.SetAttribute("texRandom", "true");
  }
  // Written even when false: the reader's fallback for a missing value is true for BRUSH_WC and
  // false for the other kinds.
  if (b.SoftEdgeEnabled()) e.SetAttribute("softEdge", BoolToString(tip.softEdge));
  switch (s.drawColor) {
    case Tip::COLOR_BG: e.SetAttribute("drawColor", "bg"); break;
    case Tip::COLOR_TRANS: e.SetAttribute("drawColor", "trans"); break;
    case Tip::COLOR_SPEC:
      e.SetAttribute("drawColor", "spec");
      e.SetAttribute("drawColorFixedR", IntToString(s.strokeColorSpec.r));
      e.SetAttribute("drawColorFixedG", IntToString(s.strokeColorSpec.g));
      e.SetAttribute("drawColorFixedB", IntToString(s.strokeColorSpec.b));
      break;
    default: break;  // fore; material and gradient have no word here
  }
  if (s.aa == CBrushUnifiedStroke::AA_ON) e.SetAttribute("aa", "on");
  if (s.aa == CBrushUnifiedStroke::AA_OFF) e.SetAttribute("aa", "off");
  // The row count is held to the array's size, so a larger num cannot read past value.
  for (int i = 0; i < std::min<int>(b.property.num, CBrushProperty::kRows); ++i) {
    e.SetAttribute("option" + IntToString(i), IntToString(b.property.value[size_t(i)]));
  }
}

void WriteVlbPostProcess(TiXmlElement& e, const CStrokePP& pp) {
  e.SetAttribute("iriNuki", "true");
  // ReadVlbPostProcess decides by this key alone; "iriNuki" is written beside it but not looked at
  // there.
  e.SetAttribute("pp", "true");
  e.SetAttribute("ppStylusMul", DoubleToString(pp.stylusMul));
  e.SetAttribute("ppFingerMul", DoubleToString(pp.fingerMul));
  e.SetAttribute("ppFadeInLen", DoubleToString(pp.fadeInLen));
  e.SetAttribute("ppFadeOutLen", DoubleToString(pp.fadeOutLen));
  e.SetAttribute("ppFadeFunc", CStrokePP::FadeFunction2Str(pp.fadeFunc));
  e.SetAttribute("ppInkPoolInLen", DoubleToString(pp.inkPoolInLen));
  e.SetAttribute("ppInkPoolOutLen", DoubleToString(pp.inkPoolOutLen));
  e.SetAttribute("ppInkPoolInAdd", DoubleToString(pp.inkPoolInAdd));
  e.SetAttribute("ppInkPoolOutAdd", DoubleToString(pp.inkPoolOutAdd));
  e.SetAttribute("ppInkFunc", CStrokePP::InkFunction2Str(pp.inkFunc));
}

void WriteVlbUnified(TiXmlElement& e, const CBrushUnified& u) {
  TiXmlElement uu("uUnified");
  uu.SetAttribute("uDest", u.DestString());
  if (u.OrderBelow()) uu.SetAttribute("uOrder", u.OrderString());
  // The erase settings are nested: the scope is written only under erase-through, and that only
  // under the eraser. A scope other than folder or selected gets no word, and the reader then
  // leaves the scope as it was.
  if (u.eraser) {
    uu.SetAttribute("uEraser", "true");
    if (u.eraseThrough) {
      uu.SetAttribute("uEraseThrough", "true");
      if (u.eraseThroughType == CBrushUnified::ERASE_FOLDER) {
        uu.SetAttribute("uEraseThroughType", "folder");
      } else if (u.eraseThroughType == CBrushUnified::ERASE_SELECTED) {
        uu.SetAttribute("uEraseThroughType", "selected");
      }
    }
  }
  uu.SetAttribute("uTriLinear", BoolToString(u.triLinear));
  if (u.oldTextureApply) uu.SetAttribute("uOldTextureApply", "true");
  // The value left out here must stay equal to the one Initialize sets, because the reader keeps
  // the existing value when the attribute is absent.
  if (u.updateDeltaMinPx != 0.01) {
    uu.SetAttribute("uUpdateDeltaMinPx", DoubleToString(u.updateDeltaMinPx));
  }
  // InsertEndChild stores a copy, so every attribute has to be set before this call; changes to uu
  // afterwards would not reach the document.
  e.InsertEndChild(uu);
  for (const CBrushUnifiedStroke& s : u.stroke) {
    // Sub-strokes that are off are not written and leave no gap: with strokes 0 and 2 on, the
    // element has two children, which are read into strokes 0 and 1.
    if (!s.Enabled()) continue;
    TiXmlElement us("uStroke");
    CDizovFileVLB::SetUnifiedStroke(s, us);
    e.InsertEndChild(us);
  }
}

void ReadVlbClassic(const TiXmlElement* e, CBrushInfo& b) {
  CBrushUnifiedStroke& s = b.unified.stroke[0];
  // The branches ask the brush for its kind, so GetElement sets the type before it calls this.
  if (b.IsProgram()) {
    b.property.scriptFile = VlbBaseName(AttributeNstring(e, "file"));
    // The script name has to be in place before this call, and the stored option rows are read
    // further down so that they are applied after whatever the script sets up.
    CDizovBrushProgram::SetParam(&b, false, false);
  } else if (b.UseBitmapFile()) {
    s.tips[0].SetFile(AttributeNstring(e, "file"));
  }
  const std::wstring texFile = AttributeNstring(e, "texFile");
  // Without a texture file the other texture attributes are ignored and the stroke keeps what it
  // had. With one, a missing "texOp" becomes operation 1 and a missing "texEffect" 0.5.
  if (!texFile.empty()) {
    s.textureFile = texFile;
    s.textureOp = CDizovFileVLB::StringToTextureOp(Attribute(e, "texOp"));
    s.textureEffect = VlbReal(e, "texEffect", 0.5);
    s.textureRandomOfs = ToBool(Attribute(e, "texRandom"), false);
  }
  // An unknown or missing word matches none of the tests and leaves the colour source alone.
  // "grad" is accepted although WriteVlbClassic has no word for it.
  const std::string color = Attribute(e, "drawColor");
  if (color == "fore") s.drawColor = Tip::COLOR_FORE;
  if (color == "bg") s.drawColor = Tip::COLOR_BG;
  if (color == "trans") s.drawColor = Tip::COLOR_TRANS;
  if (color == "grad") s.drawColor = Tip::COLOR_GRAD;
  if (color == "spec") {
    s.drawColor = Tip::COLOR_SPEC;
    const int r = VlbInt(e, "drawColorFixedR", 0);
    const int g = VlbInt(e, "drawColorFixedG", 0);
    const int bl = VlbInt(e, "drawColorFixedB", 0);
    // The initializer runs blue, green, red, alpha. The casts keep the low eight bits of each
    // number, so 300 would be stored as 44.
    s.strokeColorSpec = TBpp32{uint8_t(bl), uint8_t(g), uint8_t(r), 255};
  }
  const std::string aa = Attribute(e, "aa");
  if (aa == "on") s.aa = CBrushUnifiedStroke::AA_ON;
  if (aa == "off") s.aa = CBrushUnifiedStroke::AA_OFF;
  s.sizeControl.enabled[kVlbPressure] = ToBool(Attribute(e, "pressWidth"));
  s.opacityControl.enabled[kVlbPressure] = ToBool(Attribute(e, "pressTrans"));
  if (b.SoftEdgeEnabled()) {
    s.tips[0].softEdge = ToBool(Attribute(e, "softEdge"), b.type == BRUSH_WC);
  }
  // All rows are tried, not just the first num, and a row without an attribute keeps its present
  // value.
  for (int i = 0; i < CBrushProperty::kRows; ++i) {
    const std::string key = "option" + IntToString(i);
    if (VlbPresent(e, key.c_str())) b.property.value[size_t(i)] = VlbInt(e, key.c_str(), 0);
  }
  b.property.ForceValue();
}

void ReadVlbSizes(const TiXmlElement* e, CBrushInfo& b) {
  // "R" comes first because the writer leaves "curR" out when both sizes are equal; a "curR" that
  // is present then replaces the current size.
  b.SetSize(VlbRanged(e, "R", CBrushInfo::kSizeMin, CBrushInfo::kSizeMax, 0.0), true);
  if (VlbPresent(e, "curR")) {
    b.SetSize(VlbRanged(e, "curR", CBrushInfo::kSizeMin, CBrushInfo::kSizeMax, 0.0), false);
  }
  if (VlbPresent(e, "minR")) b.sizeMin = VlbRanged(e, "minR", 0.0, 1.0, 0.0);
  if (VlbPresent(e, "alpha")) b.opacity = VlbRanged(e, "alpha", 0.0, 1.0, 0.0);
  if (VlbPresent(e, "control")) {
    // Reset, not clamped: a curve exponent outside this range is a damaged value.
    const double c = VlbReal(e, "control", 1.0);
    // An exponent of 2.5 is kept, while 5, 0 or a NaN becomes 1.
    b.control = std::isfinite(c) && c >= 0.01 && c <= 4 ? c : 1.0;
  }
  // -1 is the lowest value kept and the one the writer omits: -7 is read as -1.
  if (VlbPresent(e, "correction")) b.correction = std::max(VlbInt(e, "correction", -1), -1);
}

void ReadVlbPostProcess(const TiXmlElement* e, CStrokePP& pp) {
  pp.enabled = ToBool(Attribute(e, "pp"), false);
  // With post-processing off the lengths and functions are not read, so they stay as Initialize
  // left them.
  if (!pp.enabled) return;
  pp.stylusMul = VlbReal(e, "ppStylusMul", 1.0);
  pp.fingerMul = VlbReal(e, "ppFingerMul", 1.0);
  pp.fadeInLen = VlbReal(e, "ppFadeInLen", 0.5);
  pp.fadeOutLen = VlbReal(e, "ppFadeOutLen", 0.5);
  pp.fadeFunc = CStrokePP::Str2FadeFunction(Attribute(e, "ppFadeFunc"));
  pp.inkPoolInLen = VlbReal(e, "ppInkPoolInLen", 0.0);
  pp.inkPoolOutLen = VlbReal(e, "ppInkPoolOutLen", 0.0);
  pp.inkPoolInAdd = VlbReal(e, "ppInkPoolInAdd", 0.0);
  pp.inkPoolOutAdd = VlbReal(e, "ppInkPoolOutAdd", 0.0);
  pp.inkFunc = CStrokePP::Str2InkFunction(Attribute(e, "ppInkFunc"));
}

void ReadVlbUnified(TiXmlElement* e, CBrushUnified& u) {
  if (const TiXmlElement* uu = e->FirstChildElement("uUnified")) {
    u.SetDest(Attribute(uu, "uDest"));
    u.SetOrder(Attribute(uu, "uOrder"));
    u.eraser = ToBool(Attribute(uu, "uEraser"));
    u.eraseThrough = ToBool(Attribute(uu, "uEraseThrough"), false);
    if (u.eraseThrough) {
      const std::string scope = Attribute(uu, "uEraseThroughType");
      if (scope == "folder") u.eraseThroughType = CBrushUnified::ERASE_FOLDER;
      if (scope == "selected") u.eraseThroughType = CBrushUnified::ERASE_SELECTED;
    }
    u.triLinear = ToBool(Attribute(uu, "uTriLinear"), false);
    if (VlbPresent(uu, "uOldTextureApply")) {
      u.oldTextureApply = ToBool(Attribute(uu, "uOldTextureApply"), false);
    }
    if (VlbPresent(uu, "uUpdateDeltaMinPx")) {
      u.updateDeltaMinPx = VlbReal(uu, "uUpdateDeltaMinPx", u.updateDeltaMinPx);
    }
  }
  // A damaged element may hold more children than the brush has sub-strokes: the rest are
  // ignored.
  const int n = std::min(TiChildNum(e, "uStroke"), CBrushUnified::kStrokes);
  for (int i = 0; i < n; ++i) {
    CDizovFileVLB::GetUnifiedStroke(u.stroke[size_t(i)], TiChildElement(e, "uStroke", i));
  }
  // Runs last so that it sees the brush-wide settings and the sub-strokes together.
  u.Sanitize();
}

// The rows of old bitmap and scatter brushes, as their version-0 files laid them out.
void ConvertVlbVersion0(const std::string& word, CBrushProperty& p) {
  // The file's own word is compared, not the type, since an unknown word has already become a pen
  // by then. The words exclude each other, so at most one conversion runs.
  if (word == "bitmap") ConvertBrushPropBitmap(&p);
  if (word == "bitmapwc") ConvertBrushPropBitmapWc(&p);
  if (word == "scatter") ConvertBrushPropScatter(&p);
  if (word == "scatterwc") ConvertBrushPropScatterWc(&p);
}

}  // namespace

// ---- Words ----

std::string CDizovFileVLB::TypeToString(TBrushType type) {
  for (const TVlbTypeWord& w : kVlbTypeWords) {
    if (w.type == type) return w.word;
  }
  return "pen";
}

// Unknown and empty words give a pen, so a brush of a kind this table lacks still loads.
TBrushType CDizovFileVLB::StringToType(const std::string& word) {
  for (const TVlbTypeWord& w : kVlbTypeWords) {
    if (word == w.word) return w.type;
  }
  return BRUSH_PEN;
}

std::string CDizovFileVLB::TextureOpToString(int op) {
  // A number outside the table gives an empty word, which StringToTextureOp reads back as 1, the
  // same result as for a missing attribute.
  return op >= 0 && op < 3 ? kVlbTextureOps[op] : std::string();
}

int CDizovFileVLB::StringToTextureOp(const std::string& word) {
  for (int i = 0; i < 3; ++i) {
    if (word == kVlbTextureOps[i]) return i;
  }
  return 1;
}

std::string CDizovFileVLB::ColorSpaceToString(int space) { return space == 1 ? "HSL" : "HCL"; }
// Everything but "HSL" is space 0, so an absent attribute agrees with writers that omit the space
// when it is 0.
int CDizovFileVLB::StringToColorSpace(const std::string& word) { return word == "HSL" ? 1 : 0; }

// ---- The element ----

void CDizovFileVLB::SetElement(TiXmlElement& e, const CBrushInfo& b, bool group, bool name) {
  e.SetAttribute("type", TypeToString(b.type));
  if (name) SetAttributeNstring(&e, "name", b.name);
  if (b.blend != BLEND_NORMAL) e.SetAttribute("blend", ModeString(b.blend));
  if (group && b.group != -1) e.SetAttribute("group", IntToString(b.group));
  e.SetAttribute("R", DoubleToString(b.baseSize));
  // Attributes from here on are left out at fixed values: no "minR" for 0, no "control" for 1, no
  // "correction" for -1. GetElement then keeps what Initialize set, so the two must agree.
  if (b.size != b.baseSize) e.SetAttribute("curR", DoubleToString(b.size));
  if (b.sizeMin != 0) e.SetAttribute("minR", DoubleToString(b.sizeMin));
  e.SetAttribute("alpha", DoubleToString(b.opacity));
  if (b.control != 1) e.SetAttribute("control", DoubleToString(b.control));
  if (b.correction != -1) e.SetAttribute("correction", IntToString(b.correction));
  if (!b.IsUnified()) WriteVlbClassic(e, b);
  if (b.postProcess.enabled && b.RedrawEnabled()) WriteVlbPostProcess(e, b.postProcess);
  if (b.IsUnified()) WriteVlbUnified(e, b.unified);
}

bool CDizovFileVLB::GetElement(TiXmlElement* e, CBrushInfo& b, bool group, int version,
                               std::string* error) {
  // The reset comes before the null test, so even a missing element leaves a freshly initialized
  // brush and no remains of the old one.
  b.Initialize();
  if (e == nullptr) {
    if (error != nullptr) *error = "no brush element";
    return false;
  }
  try {
    b.name = AttributeNstring(e, "name");
    b.blend = StringMode(Attribute(e, "blend"));
    const std::string typeWord = Attribute(e, "type");
    // The type has to be set before the readers below, as they choose what to read by the brush's
    // kind.
    b.SetType(StringToType(typeWord));
    if (!b.IsUnified()) ReadVlbClassic(e, b);
    if (group) b.group = VlbInt(e, "group", -1);
    ReadVlbSizes(e, b);
    ReadVlbPostProcess(e, b.postProcess);
    if (b.IsUnified()) ReadVlbUnified(e, b.unified);
    // Converts rows that ReadVlbClassic has already filled, so it cannot move ahead of it.
    if (version == 0) ConvertVlbVersion0(typeWord, b.property);
    return true;
  } catch (const std::exception& x) {
    // Conversion and bounds errors from any depth, such as a bad curve point in a tip control, end
    // here as false plus a message, so callers see no exceptions from the element's values.
    if (error != nullptr) *error = x.what();
  } catch (...) {
    if (error != nullptr) *error = "unreadable brush element";
  }
  return false;
}

}  // namespace kelm
