// The text-balloon attributes and "Line" children, and the comic page template.
#include <tinyxml.h>

#include "dizov/file/vli_vector.h"
#include "dizov/file/vli_vector_detail.h"
#include "dizov/model/vector_prop.h"
#include "kelm/base/config_file.h"
#include "kelm/base/str.h"
#include "kelm/base/xml.h"
#include "kelm/text/text_balloon.h"
#include "kelm/win/font_list.h"

namespace kelm {

using namespace vli_vector_detail;

namespace {

// The character set of a face as the caller's font list knows it; 0 for a face it does not list
// or without a list.
unsigned long FontCharset(const CFontList* fonts, const std::wstring& face) {
  return fonts != nullptr ? fonts->Charset(face) : 0;
}

void SetEdge(TiXmlElement* e, const char* widthName, const char* colorName, int32_t width,
             TBpp32 color) {
  // A width below 1 means no edge, and then the colour is left out as well.
  if (width < 1) return;
  e->SetAttribute(widthName, IntToString(width));
  // Only the low 24 bits are stored, so 0xFF00FF80 is written as "00FF80"; GetEdgeColor puts an
  // opaque alpha back.
  e->SetAttribute(colorName, NumToHexStr(color.Value() & 0xFFFFFFu, 6));
}

// A missing or empty attribute keeps the colour the balloon already has.
void GetEdgeColor(const TiXmlElement* e, const char* name, TBpp32& color) {
  const std::string text = Attribute(e, name);
  if (!text.empty()) color = TBpp32::FromValue(HexStrToNum(text) | 0xFF000000u);
}

}  // namespace

void CDizovFileVLIVector::SetTextProperty(TiXmlElement* e, const CTextBalloon& b) {
  if (e == nullptr) return;
  e->SetAttribute("type", "text");
  SetAttributeNstring(e, "font", b.font);
  // "pt" first, so the attribute keeps its place when it becomes "pixel".
  e->SetAttribute("unit", "pt");
  if (b.unit == 1) e->SetAttribute("unit", "pixel");
  e->SetAttribute("cs", DoubleToString(b.cs));
  e->SetAttribute("lm", DoubleToString(b.lm));
  e->SetAttribute("cm", DoubleToString(b.cm));
  e->SetAttribute("column", BoolToString(b.column));
  e->SetAttribute("bold", BoolToString(b.bold));
  e->SetAttribute("italic", BoolToString(b.italic));
  e->SetAttribute("strike", BoolToString(b.strike));
  e->SetAttribute("under", BoolToString(b.under));
  // Any value other than 1 or 2 is written as "top".
  e->SetAttribute("align", b.align == 1 ? "center" : b.align == 2 ? "bottom" : "top");
  e->SetAttribute("rotRad", DoubleToString(b.rotRad));
  SetEdge(e, "edgePixel", "edgeColor", b.edgePixel, b.edgeColor);
  SetEdge(e, "edgePixel2", "edgeColor2", b.edgePixel2, b.edgeColor2);
  // Each line becomes its own child element, and the order of the children is the order of the
  // lines when they are read back.
  for (const std::wstring& line : b.lines) {
    auto* child = new TiXmlElement("Line");
    SetAttributeNstring(child, "text", line);
    e->LinkEndChild(child);
  }
}

// Fills b in place and lets no bad number escape, unlike GetComicTemplateInfo. Lines are appended,
// so the caller must pass a balloon without old lines; OpenKind calls SetText with an empty string
// first.
void CDizovFileVLIVector::GetTextProperty(TiXmlElement* e, CTextBalloon& b, CFontList* fonts) {
  const std::wstring face = AttributeNstring(e, "font");
  b.SetFont(face, FontCharset(fonts, face));
  b.column = ToBool(Attribute(e, "column"));
  b.bold = ToBool(Attribute(e, "bold"));
  b.italic = ToBool(Attribute(e, "italic"));
  b.strike = ToBool(Attribute(e, "strike"));
  b.under = ToBool(Attribute(e, "under"));
  const std::string unit = Attribute(e, "unit");
  // An unknown or missing unit leaves the balloon's unit unchanged. The alignment below works the
  // same way, so "top" sets nothing and relies on the value b came with.
  if (unit == "pt") b.unit = 0;
  if (unit == "pixel") b.unit = 1;
  const std::string align = Attribute(e, "align");
  if (align == "center") b.align = 1;
  // "right" is accepted as another word for 2, though SetTextProperty writes only "bottom".
  if (align == "bottom" || align == "right") b.align = 2;
  GetEdgeColor(e, "edgeColor", b.edgeColor);
  GetEdgeColor(e, "edgeColor2", b.edgeColor2);
  // One group: the first number that does not convert ends it silently, the values before it
  // kept.
  try {
    // The order decides what survives: with a bad "cm", "cs" is kept while "lm", the rotation and
    // both edge widths stay untouched. The first three become 0 when missing; the others are
    // tested first, so a missing one keeps its present value.
    b.cs = Num(e, "cs");
    b.cm = Num(e, "cm");
    b.lm = Num(e, "lm");
    if (!Attribute(e, "rotRad").empty()) b.rotRad = Num(e, "rotRad");
    if (!Attribute(e, "edgePixel").empty()) b.edgePixel = Int(e, "edgePixel");
    if (!Attribute(e, "edgePixel2").empty()) b.edgePixel2 = Int(e, "edgePixel2");
  } catch (const boost::bad_lexical_cast&) {
  }
  if (e == nullptr) return;
  for (TiXmlElement* line = e->FirstChildElement("Line"); line != nullptr;
       line = line->NextSiblingElement("Line")) {
    b.AddLine(AttributeNstring(line, "text"));
  }
}

// Missing numbers become 0. A bad one throws out of this method and, through OpenKind, makes the
// layer's Open return false, with the fields before it already changed.
void CDizovFileVLIVector::GetComicTemplateInfo(TiXmlElement* e, TComicTemplate& t) {
  t.innerWidth = Num(e, "innerWidth");
  t.innerHeight = Num(e, "innerHeight");
  t.outerWidth = Num(e, "outerWidth");
  t.outerHeight = Num(e, "outerHeight");
  t.cutSize = Num(e, "cutSize");
  t.open = ToBool(Attribute(e, "open"), false);
  t.openOffset = Num(e, "openOffset");
}

}  // namespace kelm
