// Reading a vector layer's objects back from their "S" elements.
#include <tinyxml.h>

#include "dizov/file/vli_vector.h"
#include "dizov/file/vli_vector_detail.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/vector_detail.h"
#include "kelm/base/config_file.h"
#include "kelm/base/str.h"
#include "kelm/base/xml.h"

namespace kelm {

using namespace vli_vector_detail;
using vector_detail::SatInt;

namespace {

// The numbers of "p", empty pieces dropped (two commas in a row are one separator).
std::vector<double> Numbers(const TiXmlElement* e) {
  std::vector<double> out;
  for (const std::string& piece : Split(Attribute(e, "p"), ",")) {
    if (piece.empty()) continue;
    try {
      out.push_back(ToDouble(piece));
    } catch (const boost::bad_lexical_cast&) {
      // Reports only the failing piece, so "1,x,3" names x and not the whole list.
      throw CNumberError("p", piece);
    }
  }
  return out;
}

// Pieces taken n at a time; the missing pieces of the last group count as 0.
double Piece(const std::vector<double>& v, size_t i) { return i < v.size() ? v[i] : 0.0; }

// An odd count still yields a last point: "1,2,3" gives (1, 2) and (3, 0).
CDizovVector::Points Pairs(const TiXmlElement* e) {
  const std::vector<double> v = Numbers(e);
  CDizovVector::Points pts;
  for (size_t i = 0; i < v.size(); i += 2) pts.push_back({Piece(v, i), Piece(v, i + 1)});
  return pts;
}

// Works as Pairs does with three numbers a point: "1,2,3,4,5" gives (1, 2, 3) and (4, 5, 0).
std::vector<CVectorStrokePoint> Triples(const TiXmlElement* e) {
  const std::vector<double> v = Numbers(e);
  std::vector<CVectorStrokePoint> pts;
  for (size_t i = 0; i < v.size(); i += 3) pts.push_back({Piece(v, i), Piece(v, i + 1), Piece(v, i + 2)});
  return pts;
}

// Absent attributes leave the object's own values standing; a "roundRate" that is not a number
// throws and ends the layer's read.
void ApplyRound(CDizovVector& v, const TiXmlElement* e) {
  if (Has(e, "round")) v.prop.round = ToBool(Attribute(e, "round"));
  if (Has(e, "roundRate")) v.prop.roundRate = Num(e, "roundRate");
}

// The text position; a value that does not convert leaves the position as it is.
void TextOffset(CDizovVector& v, const TiXmlElement* e) {
  try {
    // Both numbers are converted before the offset is set, so a bad "ofsy" also keeps "ofsx" from
    // taking effect. Missing ones read as 0 and do move the text.
    const double x = Num(e, "ofsx"), y = Num(e, "ofsy");
    v.SetOffset(SatInt(x), SatInt(y));
  } catch (const boost::bad_lexical_cast&) {
  }
}

// Sets what all kinds of object share, and must run before OpenKind, which uses the name for
// comics and replaces it for text.
void OpenCommon(CDizovVector& v, const TiXmlElement* e) {
  CDizovVectorProp& p = v.prop;
  // The alpha byte is forced to opaque, since opacity has its own attribute: "FF0000" becomes
  // 0xFFFF0000, and a missing "c" gives opaque black.
  p.color = TBpp32::FromValue(Has(e, "c") ? HexStrToNum(Attribute(e, "c")) | 0xFF000000u
                                          : 0xFF000000u);
  if (Has(e, "rot")) v.rot = Num(e, "rot");
  p.aa = ToBool(Attribute(e, "aa"));
  p.name = AttributeNstring(e, "name");
  if (Has(e, "visible")) p.visible = ToBool(Attribute(e, "visible"));
  if (Has(e, "alpha")) {
    try {
      // Only the low byte is kept, so 256 becomes 0 and -1 becomes 255 instead of being refused.
      p.alpha = uint8_t(ToInt(Attribute(e, "alpha")) & 0xFF);
    } catch (const boost::bad_lexical_cast&) {
      // A bad opacity is passed over: the object stays opaque.
    }
  }
}

// Turns v into the kind its "type" names. A stroke is the kind without a type, and an unknown type
// is no error: the object keeps just what OpenCommon gave it. Numbers are mostly read into locals
// ahead of the setter, so a bad one throws before the shape is built.
void OpenKind(CDizovVector& v, TiXmlElement* e, CPackerDecode* packer, const std::string& name,
              CFontList* fonts) {
  CDizovVectorProp& p = v.prop;
  const std::string type = Attribute(e, "type");
  if (type.empty()) {
    const double r = Num(e, "r"), m = Num(e, "m");
    v.SetStroke(Triples(e), r, m, true);
  } else if (type == "rect" || type == "ellipse" || type == "frect") {
    const double x = Num(e, "x"), y = Num(e, "y"), w = Num(e, "w"), h = Num(e, "h");
    if (type == "rect") v.SetRect(x, y, w, h);
    if (type == "ellipse") v.SetEllipse(x, y, w, h);
    if (type == "frect") v.SetFrameRect(x, y, w, h, Num(e, "r"));
    ApplyRound(v, e);
  } else if (type == "poly") {
    v.SetPolygon(Pairs(e), false, 1.0);
    ApplyRound(v, e);
    if (Has(e, "oddEven")) p.oddEven = ToBool(Attribute(e, "oddEven"));
  } else if (type == "frame") {
    const double r = Num(e, "r");
    v.SetFrame(Pairs(e), r);
  } else if (type == "line") {
    const double r = Num(e, "r");
    v.SetLine(Pairs(e), false, 0.5, r);
  } else if (type == "img") {
    const double x = Num(e, "x"), y = Num(e, "y");
    const int32_t dpi = Int(e, "dpi");
    const double zoomx = Num(e, "zoomx"), zoomy = Num(e, "zoomy");
    // The result is not needed: an image whose entry is missing still gets its offset, zoom and
    // dpi. These are set afterwards, so they apply to the object that OpenPixels has built.
    if (packer != nullptr) OpenPixels(v, *packer, name, e, VECTOR_IMAGE);
    v.SetOffset(SatInt(x), SatInt(y));
    p.zoomx = zoomx;
    p.zoomy = zoomy;
    p.dpi = dpi;
    if (Has(e, "repeatx")) p.repeatx = Int(e, "repeatx");
    if (Has(e, "repeaty")) p.repeaty = Int(e, "repeaty");
  } else if (type == "text") {
    v.SetText(L"");
    CDizovFileVLIVector::GetTextProperty(e, v.text, fonts);
    // The first line of the text takes the place of the "name" attribute read earlier.
    p.name = v.text.FirstLine();
    TextOffset(v, e);
    const std::string bpp = Attribute(e, "bpp");
    // Stored pixels are used when there are any; without a packer, a "bpp" or a matching entry,
    // the text is drawn from its properties.
    if (packer == nullptr || bpp.empty()) {
      v.UpdateText();
    } else if (!OpenPixels(v, *packer, name, e, VECTOR_TEXT)) {
      v.UpdateText();
    } else {
      // Setting the stored image comes after the first TextOffset, so the position is applied
      // again to make the file's values the final ones.
      TextOffset(v, e);
    }
  } else if (type == "comic") {
    v.SetComic(p.name);
    CDizovFileVLIVector::GetComicTemplateInfo(e, p.comic);
  } else if (type == "3d") {
    Open3D(v, e);
  }
}

}  // namespace

// Appends one object for each "S" child, in document order. The first bad number that is not
// passed over stops the read and returns its message through error; the objects added so far,
// including the unfinished one, remain in the list.
bool CDizovFileVLIVector::Open(CDizovLayerVector& objects, CDizovCore* core,
                               TiXmlElement* parent, CPackerDecode* packer,
                               const std::string& prefix, CFontList* fonts,
                               TProgressCallback progress, std::string* error) {
  const int n = TiChildNum(parent, "S");
  TiXmlElement* e = parent != nullptr ? parent->FirstChildElement("S") : nullptr;
  for (int i = 0; i < n && e != nullptr; ++i, e = e->NextSiblingElement("S")) {
    CDizovVector* v = objects.list.add(static_cast<int*>(nullptr));
    // Objects that do not fit are skipped without failing the read, so the result can be true with
    // fewer objects than the file holds.
    if (v == nullptr) continue;  // the layer is full
    v->core = core;
    try {
      OpenCommon(*v, e);
      // The pixel entry is named by the element's place among the "S" children, counting skipped
      // ones: prefix "a" gives "a0", "a1" and so on.
      OpenKind(*v, e, packer, prefix + IntToString(i), fonts);
    } catch (const boost::bad_lexical_cast& x) {
      if (error != nullptr) *error = x.what();
      return false;
    }
    v->ResizeThumb();
    v->UpdateThumb();
    CallbackStep(progress, i, n);
  }
  return true;
}

}  // namespace kelm
