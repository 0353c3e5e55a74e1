// Writing a vector layer's objects, and the short number form.
#include "dizov/file/vli_vector.h"

#include <tinyxml.h>

#include <charconv>
#include <cmath>

#include "dizov/file/vli_vector_detail.h"
#include "dizov/model/vector_detail.h"
#include "dizov/model/layer_vector.h"
#include "kelm/base/str.h"
#include "kelm/base/xml.h"

namespace kelm {

using namespace vli_vector_detail;

namespace {

// Pairs, or triples for stroke points (their third value last).
template <class P>
std::string PointList(const std::vector<P>& pts) {
  std::string s;
  for (const P& p : pts) {
    // A point adds at least three characters, so s is empty only before the first one. The points
    // (1, 2) and (3.5, 4) give the flat list "1,2,3.5,4"; nothing in it marks where a point ends.
    if (!s.empty()) s += ',';
    s += CDizovFileVLIVector::ToString(p.x);
    s += ',';
    s += CDizovFileVLIVector::ToString(p.y);
    // Decided at compile time for each point type: a type without a member p gets pairs, and the
    // code below is then not compiled for it.
    if constexpr (requires { p.p; }) {
      s += ',';
      s += CDizovFileVLIVector::ToString(p.p);
    }
  }
  return s;
}

void SetInt(TiXmlElement* e, const char* name, int v) { e->SetAttribute(name, IntToString(v)); }

void SetRectAttributes(TiXmlElement* e, const NRECT& r) {
  SetInt(e, "x", r.x);
  SetInt(e, "y", r.y);
  SetInt(e, "w", r.width);
  SetInt(e, "h", r.height);
}

void SetRound(TiXmlElement* e, const CDizovVectorProp& p) {
  if (!p.round) return;
  e->SetAttribute("round", "true");
  e->SetAttribute("roundRate", DoubleToString(p.roundRate));
}

// Width and height of the image of the object's bit depth; 1 x 1 for another depth.
void SetImageSize(TiXmlElement* e, const CDizovVector& v) {
  int w = 1, h = 1;
  if (v.bpp == 32) w = v.image32.Width(), h = v.image32.Height();
  if (v.bpp == 8) w = v.image8.Width(), h = v.image8.Height();
  if (v.bpp == 1) w = v.image1.Width(), h = v.image1.Height();
  SetInt(e, "width", w);
  SetInt(e, "height", h);
}

void SaveKind(const CDizovVector& v, TiXmlElement* e) {
  const CDizovVectorProp& p = v.prop;
  switch (p.type) {
    case VECTOR_STROKE:
      // A stroke gets no "type". Its "a" repeats the alpha that Save has already written as
      // "alpha", but only when it is not 255.
      SetInt(e, "r", p.lineWidth);
      if (p.strokeParam != 0) e->SetAttribute("m", CDizovFileVLIVector::ToString(p.strokeParam));
      if (p.alpha != 255) SetInt(e, "a", p.alpha);
      e->SetAttribute("p", PointList(v.strokePoints));
      break;
    case VECTOR_RECT:
      e->SetAttribute("type", "rect");
      SetRectAttributes(e, v.rect);
      SetRound(e, p);
      break;
    case VECTOR_ELLIPSE:
      e->SetAttribute("type", "ellipse");
      SetRectAttributes(e, v.rect);
      break;
    case VECTOR_FRAME_RECT:
      e->SetAttribute("type", "frect");
      SetInt(e, "r", p.lineWidth);
      SetRectAttributes(e, v.rect);
      break;
    case VECTOR_POLYGON:
      e->SetAttribute("type", "poly");
      SetRound(e, p);
      e->SetAttribute("oddEven", BoolToString(p.oddEven));
      e->SetAttribute("p", PointList(v.points));
      break;
    case VECTOR_FRAME:
      e->SetAttribute("type", "frame");
      SetInt(e, "r", p.lineWidth);
      e->SetAttribute("p", PointList(v.points));
      break;
    case VECTOR_LINE:
      e->SetAttribute("type", "line");
      SetInt(e, "r", p.lineWidth);
      e->SetAttribute("p", PointList(v.points));
      break;
    case VECTOR_IMAGE:
      e->SetAttribute("type", "img");
      SetInt(e, "x", v.OfsX());
      SetInt(e, "y", v.OfsY());
      SetImageSize(e, v);
      // The depth tells which of the three images the width and height belong to.
      SetInt(e, "bpp", v.bpp);
      SetInt(e, "dpi", p.dpi);
      e->SetAttribute("zoomx", CDizovFileVLIVector::ToString(p.zoomx));
      e->SetAttribute("zoomy", CDizovFileVLIVector::ToString(p.zoomy));
      SetInt(e, "repeatx", p.repeatx);
      SetInt(e, "repeaty", p.repeaty);
      break;
    case VECTOR_TEXT:
      // The balloon's attributes go in first, so the offsets, size and depth set below win over
      // any of the same name.
      CDizovFileVLIVector::SetTextProperty(e, v.text);
      SetInt(e, "ofsx", v.OfsX());
      SetInt(e, "ofsy", v.OfsY());
      SetImageSize(e, v);
      SetInt(e, "bpp", v.bpp);
      break;
    case VECTOR_COMIC:
      e->SetAttribute("type", "comic");
      e->SetAttribute("innerWidth", DoubleToString(p.comic.innerWidth));
      e->SetAttribute("innerHeight", DoubleToString(p.comic.innerHeight));
      e->SetAttribute("outerWidth", DoubleToString(p.comic.outerWidth));
      e->SetAttribute("outerHeight", DoubleToString(p.comic.outerHeight));
      e->SetAttribute("cutSize", DoubleToString(p.comic.cutSize));
      e->SetAttribute("open", BoolToString(p.comic.open));
      e->SetAttribute("openOffset", DoubleToString(p.comic.openOffset));
      break;
    case VECTOR_3D:
      e->SetAttribute("type", "3d");
      // Works on the same "S" element: it adds the scene's attributes to it and hangs the scene's
      // objects below it as children.
      Save3D(v, e);
      break;
    // An object of another type still gets its "S", with just the common attributes from Save.
    default:
      break;
  }
}

}  // namespace

// Builds each "S" in two steps: the attributes common to all kinds here, then those of the kind in
// SaveKind.
bool CDizovFileVLIVector::Save(const CDizovLayerVector& objects, TiXmlElement& parent,
                               CPackerEncode* packer, const std::string& prefix) {
  for (int i = 0; i < objects.Num(); ++i) {
    const CDizovVector& v = *objects.Object(i);
    const CDizovVectorProp& p = v.prop;
    auto* s = new TiXmlElement("S");
    // Opaque black is left out, so an "S" without "c" stands for that colour.
    if (p.color.Value() != 0xFF000000u) s->SetAttribute("c", ColorLower(p.color.Value()));
    s->SetAttribute("aa", BoolToString(p.aa));
    SetAttributeNstring(s, "name", p.name);
    s->SetAttribute("visible", BoolToString(p.visible));
    SetInt(s, "alpha", p.alpha);
    SaveKind(v, s);
    if (packer != nullptr && (p.type == VECTOR_IMAGE || p.type == VECTOR_TEXT)) {
      // The index counts all objects, not just those with pixels. With a stroke at 0 and an image
      // at 1, the one entry written is prefix + "1".
      const std::string name = prefix + IntToString(i);
      s->SetAttribute("bin", name);
      SavePixels(v, *packer, name);
    }
    // The parent owns s from here on and deletes it with its other children.
    parent.LinkEndChild(s);
  }
  return true;
}

std::string CDizovFileVLIVector::ToString(double x) {
  // kIntEnd is the first value past int32, hence the >= in the test below; both bounds are exact
  // as doubles.
  constexpr double kIntMin = -2147483648.0, kIntEnd = 2147483648.0;
  if (std::isfinite(x) && (x < kIntMin || x >= kIntEnd)) {
    // Beyond the 32-bit range the value is never taken for an integer: three decimals.
    char buf[400];
    // The largest double has 309 digits before the point; with sign, point and three decimals that
    // makes 314 characters, so the buffer cannot run out.
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 3);
    return std::string(buf, r.ptr);
  }
  // The cast is defined only because the test above has taken out everything beyond int32. 5.0
  // gives "5", while 3000000000 has already left as "3000000000.000". NaN and infinities pass both
  // tests and reach DoubleToString.
  if (std::isfinite(x) && x == std::trunc(x)) return IntToString(int(x));
  return DoubleToString(x, 3);
}

namespace {
// Scales up, drops the fraction and scales back. With factor 8, 1.3 becomes 10.4, then 10, then
// 1.25; -1.3 gives -1.25. The factors used are powers of two, so the division adds no rounding
// error of its own.
double PrecLimit(double& v, double factor) {
  v = double(vector_detail::SatInt(v * factor)) / factor;
  return v;
}
}  // namespace

double CDizovFileVLIVector::PrecLimit1(double& v) { return PrecLimit(v, 8); }
double CDizovFileVLIVector::PrecLimit2(double& v) { return PrecLimit(v, 128); }
double CDizovFileVLIVector::PrecLimit3(double& v) { return PrecLimit(v, 1024); }

}  // namespace kelm
