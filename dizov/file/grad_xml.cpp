// The gradient-map element. Words are compared whole and case-sensitively; an unknown word
// takes its field's default.
#include "dizov/file/grad_xml.h"

#include <tinyxml.h>

#include <stdexcept>

#include "dizov/file/brush_xml_value.h"
#include "kelm/base/str.h"
#include "kelm/base/xml.h"

namespace kelm {

namespace {

// SetGradWord indexes these tables with the field's numeric value, so each word has to stand at
// the position of its enum value. Only the writing side uses them: ReadGradAnchor and GetPropW
// spell the words out again, so a new word goes in both places.
constexpr const char* kGradTypeWords[] = {"linear", "radial", "conic"};
constexpr const char* kGradSpreadWords[] = {"pad", "repeat", "reflect"};
constexpr const char* kGradInterpWords[] = {"flat", "linear", "smooth50", "smooth", "cubic", "quint"};
constexpr const char* kGradColorWords[] = {"fore", "bg", "spec"};

template <size_t N>
void SetGradWord(TiXmlElement& e, const char* name, const char* const (&words)[N], int v) {
  // A value outside the table writes no attribute instead of reading past the array. A type of 3,
  // with three words, leaves "type" out, and GetPropW then gives GRAD_LINEAR.
  if (v >= 0 && v < int(N)) e.SetAttribute(name, words[v]);
}

void ReadGradAnchor(CGradMapMaker::Anchor& a, const TiXmlElement* c) {
  a.position = VlbReal(c, "pos", 0.0);
  a.alpha = VlbReal(c, "alpha", 0.0);
  const std::string interp = Attribute(c, "interp");
  if (interp == "flat") {
    a.interp = CGradMapMaker::flat;
  } else if (interp == "smooth50") {
    // The writer emits "smooth" and "cubic" only; "cosine" and "power" are accepted as second
    // spellings, so a gradient read with them is saved under the other word.
    a.interp = CGradMapMaker::smooth50;
  } else if (interp == "smooth" || interp == "cosine") {
    a.interp = CGradMapMaker::smooth;
  } else if (interp == "cubic" || interp == "power") {
    a.interp = CGradMapMaker::cubic;
  } else if (interp == "quint") {
    a.interp = CGradMapMaker::quint;
  } else {
    // "linear" has no branch of its own and arrives here with the unknown words.
    a.interp = CGradMapMaker::linear;
  }
  const std::string type = Attribute(c, "colorType");
  a.colorType = type == "bg"     ? CGradMapMaker::bg
                : type == "spec" ? CGradMapMaker::spec
                                 : CGradMapMaker::fore;
  // Each byte keeps the low eight bits of its number; the opacity lives in "alpha".
  const int r = VlbInt(c, "colorR", 0);
  // The numbers are read for every colour type, although SetAnchors writes them for spec stops
  // only; fore and bg stops saved by it come back as 0, 0, 0.
  const int g = VlbInt(c, "colorG", 0);
  const int b = VlbInt(c, "colorB", 0);
  // The initialiser runs blue, green, red, alpha. A stored 300 becomes 300 - 256 = 44.
  a.color = TBpp32{uint8_t(b), uint8_t(g), uint8_t(r), 255};
}

}  // namespace

void CDizovGradXml::SetPropW(const CGradMapMaker::Property& prop, TiXmlElement& element) {
  SetAttributeNstring(&element, "name", prop.name);
  SetGradWord(element, "type", kGradTypeWords, prop.type);
  SetGradWord(element, "spread", kGradSpreadWords, prop.spread);
  element.SetAttribute("hue", IntToString(prop.hue));
  element.SetAttribute("aa", BoolToString(prop.aa));
  element.SetAttribute("repeat", IntToString(prop.repeat));
}

void CDizovGradXml::GetPropW(CGradMapMaker::Property& prop, TiXmlElement* element) {
  prop.name = AttributeNstring(element, "name");
  const std::string type = Attribute(element, "type");
  prop.type = type == "radial" ? GRAD_RADIAL : type == "conic" ? GRAD_CONIC : GRAD_LINEAR;
  const std::string spread = Attribute(element, "spread");
  prop.spread = spread == "repeat" ? GRAD_REPEAT : spread == "reflect" ? GRAD_REFLECT : GRAD_PAD;
  prop.hue = VlbInt(element, "hue", 0);
  // Anything but the exact word "false" turns this on, "0" and "False" included.
  prop.aa = Attribute(element, "aa") != "false";
  prop.repeat = VlbInt(element, "repeat", 1);
}

void CDizovGradXml::SetAnchors(const std::vector<CGradMapMaker::Anchor>& list,
                               TiXmlElement& element) {
  for (const CGradMapMaker::Anchor& a : list) {
    // InsertEndChild stores a copy of the node, so this local element may end with each pass, but
    // its attributes must be set before the insertion.
    TiXmlElement c("Control");
    c.SetAttribute("pos", DoubleToString(a.position));
    c.SetAttribute("alpha", DoubleToString(a.alpha));
    SetGradWord(c, "interp", kGradInterpWords, a.interp);
    SetGradWord(c, "colorType", kGradColorWords, a.colorType);
    if (a.colorType == CGradMapMaker::spec) {
      c.SetAttribute("colorR", IntToString(a.color.r));
      c.SetAttribute("colorG", IntToString(a.color.g));
      c.SetAttribute("colorB", IntToString(a.color.b));
    }
    element.InsertEndChild(c);
  }
}

void CDizovGradXml::GetAnchors(std::vector<CGradMapMaker::Anchor>& list, TiXmlElement* element) {
  // Clearing comes before the null test, so a null element gives an empty list, not the old one.
  list.clear();
  if (element == nullptr) return;
  for (const TiXmlElement* c = element->FirstChildElement("Control"); c != nullptr;
       c = c->NextSiblingElement("Control")) {
    // The test runs before the push: 4096 stops are accepted and the next one throws, with the
    // first 4096 still in the list. This is a std::length_error, which a handler for
    // boost::bad_lexical_cast alone does not catch.
    if (int(list.size()) >= kMaxAnchors) throw std::length_error("too many gradient stops");
    CGradMapMaker::Anchor a;
    ReadGradAnchor(a, c);
    list.push_back(a);
  }
}

void CDizovGradXml::SetGrad(const CGradMapMaker& grad, TiXmlElement& element) {
  TiXmlElement prop("Prop"), propSrc("PropSrc"), controls("Controls"), controlsSrc("ControlsSrc");
  SetPropW(grad.Prop(), prop);
  SetPropW(grad.PropSrc(), propSrc);
  SetAnchors(grad.Anchors(), controls);
  SetAnchors(grad.AnchorsSrc(), controlsSrc);
  // The four children are copied in here, so they have to be complete by now; later changes to the
  // locals would not reach the element.
  element.InsertEndChild(prop);
  element.InsertEndChild(propSrc);
  element.InsertEndChild(controls);
  element.InsertEndChild(controlsSrc);
  if (!grad.ImportFileName().empty()) {
    SetAttributeNstring(&element, "importFileName", grad.ImportFileName());
  }
}

void CDizovGradXml::GetGrad(CGradMapMaker& grad, TiXmlElement* element) {
  if (element == nullptr) return;
  // A missing child leaves its part of the gradient as it was, so the caller's earlier values
  // remain. The import name at the end is set in every case.
  if (TiXmlElement* e = element->FirstChildElement("Prop")) GetPropW(grad.Prop(), e);
  if (TiXmlElement* e = element->FirstChildElement("PropSrc")) GetPropW(grad.PropSrc(), e);
  if (TiXmlElement* e = element->FirstChildElement("Controls")) {
    GetAnchors(grad.Anchors(), e);
    // Close gets the list only after GetAnchors has cleared and refilled it; when a stop throws,
    // this call and everything after it are skipped.
    grad.Close(grad.Anchors(), false);
  }
  if (TiXmlElement* e = element->FirstChildElement("ControlsSrc")) {
    GetAnchors(grad.AnchorsSrc(), e);
    grad.Close(grad.AnchorsSrc(), false);
  }
  grad.SetImportFileName(AttributeNstring(element, "importFileName"));
}

}  // namespace kelm
