// The description elements of a layer's companions (materials, mask, pen strokes, watercolour
// edge) and of the document's comic guide.
#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "dizov/file/brush_xml.h"
#include "dizov/file/vli_file.h"
#include "dizov/file/vli_line_stream.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/file/vli_tile_stream.h"
#include "dizov/file/vli_value.h"
#include "dizov/model/comic_guide.h"
#include "dizov/model/layer.h"
#include "kelm/base/bit_buffer.h"
#include "kelm/base/charcode.h"
#include "kelm/base/packer.h"

namespace kelm {

namespace {

using Tile32 = CImageTile<CImage32, 128>;

// Only a starting size, since the buffer grows as rows are appended. A bitmap 100 pixels wide is
// padded to 128, so each row takes 4 + 128 x 4 = 516 bytes: the first fits into 1024, the second
// makes the buffer grow.
constexpr int kMaterialBufferBytes = 1024;
// Sides of a material, mask or layer image read from a description: 1 to this. Larger sizes
// come only from damaged files, and a tiled image of them would cost memory before any pixel.
constexpr int32_t kElementsMaxSide = 32760;

// Releases the block that CPackerDecode::Get hands to its caller. The block is given back with
// std::free, so a default unique_ptr, which would use delete, must not hold it.
struct ElementsFreeDeleter {
  void operator()(unsigned char* p) const { std::free(p); }
};
using ElementsEntry = std::unique_ptr<unsigned char, ElementsFreeDeleter>;

// Reads name into *v when present; false when malformed (the element's remaining steps drop).
bool Int(const TiXmlElement* e, const char* name, int32_t* v) {
  // An absent attribute counts as success, so whatever the caller put into *v beforehand serves as
  // the default. Callers therefore have to initialise the variable they pass in.
  return VliGetInt(e, name, v) != TVliValue::kMalformed;
}
bool Real(const TiXmlElement* e, const char* name, double* v) {
  return VliGetDouble(e, name, v) != TVliValue::kMalformed;
}

// Alpha is not written. GetColor gives 255 back, so a colour with alpha 128 returns opaque after a
// save and a load.
void SetColor(TiXmlElement& e, const char* r, const char* g, const char* b, TBpp32 c) {
  VliSetInt(e, r, c.r);
  VliSetInt(e, g, c.g);
  VliSetInt(e, b, c.b);
}

// Channels read as integers and truncated to a byte; alpha opaque.
bool GetColor(const TiXmlElement* e, const char* r, const char* g, const char* b, TBpp32* c) {
  int32_t vr = 0, vg = 0, vb = 0;
  // *c is assigned only after all three channels have passed, so a malformed one leaves the
  // caller's colour as it was. An absent channel becomes 0 rather than keeping what *c held. The
  // casts below keep the low eight bits: 300 is read as 44 and -1 as 255.
  if (!Int(e, r, &vr) || !Int(e, g, &vg) || !Int(e, b, &vb)) return false;
  *c = TBpp32{uint8_t(vb), uint8_t(vg), uint8_t(vr), 255};
  return true;
}

// Built by appending: GCC 12 warns (-Wrestrict, a false alarm) on const char* + string here.
std::string Indexed(const char* prefix, int i) {
  std::string name = prefix;
  name += std::to_string(i);
  return name;
}

}  // namespace

// ---- Materials ----

void CDizovFileVLI::SaveLayerOverlay(const CDizovLayer& layer, TiXmlElement& element,
                                     CPackerEncode& packer, const std::string& base) {
  const CDizovLayerOverlay& overlay = layer.Overlay();
  // Each material that can be written becomes one child, in list order. Only bitmaps also put a
  // record into the container; frames live entirely in their attributes.
  for (int k = 0; k < overlay.Count(); ++k) {
    const CDizovLayerOverlayData* m = overlay.Material(k);
    if (m == nullptr) continue;
    TiXmlElement item("Material");
    switch (m->type) {
      case CDizovLayerOverlayData::TYPE_IMAGE: {
        item.SetAttribute("type", "bitmap");
        VliSetInt(item, "width", m->image.Width());
        VliSetInt(item, "height", m->image.Height());
        item.SetAttribute("bpp", "32");
        // Positions are stored in whole pixels, truncated toward zero.
        VliSetInt(item, "x", int(m->x));
        VliSetInt(item, "y", int(m->y));
        VliSetDouble(item, "mulx", m->mulx);
        VliSetDouble(item, "muly", m->muly);
        VliSetDouble(item, "rot", m->rot);
        const std::string name = base + std::to_string(k);
        item.SetAttribute("bin", name.c_str());
        CBitBuffer buffer(kMaterialBufferBytes);
        // The element is inserted even when the rows could not be packed. The reader accepts a
        // bitmap without an entry and gives it its size and no pixels.
        if (GetPackedTile_Old(m->image, buffer)) packer.AddData(buffer.m_data, buffer.m_pos, name, kPackerZlib);
        break;
      }
      case CDizovLayerOverlayData::TYPE_FRAME_RECT:
        item.SetAttribute("type", "frameRect");
        VliSetDouble(item, "x0", m->x0);
        VliSetDouble(item, "y0", m->y0);
        VliSetDouble(item, "x1", m->x1);
        VliSetDouble(item, "y1", m->y1);
        VliSetInt(item, "fw", m->fw);
        SetColor(item, "red", "green", "blue", m->color);
        break;
      case CDizovLayerOverlayData::TYPE_FRAME_POLY:
        item.SetAttribute("type", "framePoly");
        VliSetInt(item, "num", int(m->points.size()));
        for (size_t i = 0; i < m->points.size(); ++i) {
          VliSetDouble(item, Indexed("x", int(i)).c_str(), m->points[i].x);
          VliSetDouble(item, Indexed("y", int(i)).c_str(), m->points[i].y);
        }
        VliSetInt(item, "fw", m->fw);
        SetColor(item, "red", "green", "blue", m->color);
        break;
      default:
        // Continues the loop over the materials, not just the switch, so a material of another
        // type leaves no child without a "type" behind.
        continue;
    }
    element.InsertEndChild(item);
  }
}

// Adds one material per recognised child to the layer's overlay. A malformed number ends the
// reading, while a child of unknown type is passed over without an error. Bitmap entries are
// looked up by base and the child's position, not by the "bin" attribute.
bool CDizovFileVLI::OpenLayerOverlay(CDizovLayer& layer, const TiXmlElement* element,
                                     CPackerDecode* packer, const std::string& base) {
  CDizovLayerOverlay& overlay = layer.Overlay();
  bool ok = true;
  int k = 0;
  // k counts every "Material" child, and the increment also runs after a continue. With a bitmap,
  // an empty polygon and another bitmap, the bitmaps look for base + "0" and base + "2".
  for (const TiXmlElement* m = element != nullptr ? element->FirstChildElement("Material") : nullptr;
       m != nullptr && ok; m = m->NextSiblingElement("Material"), ++k) {
    const std::string type = VliGetText(m, "type");
    CDizovLayerOverlayProp p;
    if (type == "bitmap") {
      int32_t w = 0, h = 0;
      double x = 0, y = 0, mulx = 1.0, muly = 1.0, rot = 0;
      // The chain stops at the first malformed number, before anything is added for this child.
      // Absent scales stay 1.0, so a bitmap without them keeps its natural size.
      ok = Int(m, "width", &w) && Int(m, "height", &h) && Real(m, "x", &x) && Real(m, "y", &y) &&
           Real(m, "mulx", &mulx) && Real(m, "muly", &muly) && Real(m, "rot", &rot);
      if (!ok) break;
      p.SetImg(x, y, mulx, muly, rot);
      Tile32 pixels;
      TPackerHeader header;
      unsigned char* data = nullptr;
      // A size a material cannot have takes no pixels (and no memory).
      const bool sized = w >= 1 && h >= 1 && w <= kElementsMaxSide && h <= kElementsMaxSide;
      // Without its entry the material keeps its size and no pixels.
      if (sized && pixels.Resize(w, h) && packer != nullptr &&
          packer->Get(base + std::to_string(k), header, &data)) {
        // Takes ownership at once, so the block is freed when this scope ends, however the
        // extraction turns out.
        ElementsEntry entry(data);
        ExtractPackedTile_Old(pixels, entry.get(), int(header.unpackedSize));
      }
      overlay.AddImg(pixels, p, false);
    } else if (type == "frameRect") {
      // The values an incomplete element falls back on: a black frame from (0, 0) to (100, 100)
      // with a width of 4.
      double x0 = 0, y0 = 0, x1 = 100.0, y1 = 100.0;
      int32_t fw = 4;
      TBpp32 c{0, 0, 0, 255};
      ok = Real(m, "x0", &x0) && Real(m, "y0", &y0) && Real(m, "x1", &x1) && Real(m, "y1", &y1) &&
           Int(m, "fw", &fw) && GetColor(m, "red", "green", "blue", &c);
      if (!ok) break;
      p.SetFrameRect(x0, y0, x1, y1, fw);
      p.color = c;
      overlay.AddFrame(p, true, false);
    } else if (type == "framePoly") {
      int32_t num = 0;
      if (!(ok = Int(m, "num", &num))) break;
      // An absent count leaves num at 0. The child is then dropped and reading goes on, whereas a
      // malformed count fails the whole element.
      if (num < 1) continue;
      std::vector<CVector2<double>> points;
      // The points end at the first one missing from the element: a count that lies costs no
      // memory beyond the attributes really there.
      for (int32_t i = 0; i < num; ++i) {
        const std::string nx = Indexed("x", i), ny = Indexed("y", i);
        // Both coordinates must be missing to end the list; a single missing one is read as 0.
        // With num = 5 and only x0, y0 and x1 present, the points are (x0, y0) and (x1, 0), and
        // the loop ends at i = 2.
        if (m->Attribute(nx.c_str()) == nullptr && m->Attribute(ny.c_str()) == nullptr) break;
        double x = 0, y = 0;
        if (!(ok = Real(m, nx.c_str(), &x) && Real(m, ny.c_str(), &y))) break;
        points.push_back(CVector2<double>(x, y));
      }
      if (!ok) break;
      int32_t fw = 4;
      TBpp32 c{0, 0, 0, 255};
      if (!(ok = Int(m, "fw", &fw) && GetColor(m, "red", "green", "blue", &c))) break;
      // Tested only after the width and colour were read, so a malformed number there is still
      // reported for a polygon that has no points.
      if (points.empty()) continue;
      p.SetFramePoly(points, fw);
      p.color = c;
      overlay.AddFrame(p, false, false);
    }
  }
  // The breaks above lead here too: materials added before a malformed one stay in the overlay and
  // are brought up to date before false is returned.
  overlay.Update();
  return ok;
}

// ---- Mask ----

void CDizovFileVLI::SaveLayerMask(CDizovLayer& layer, TiXmlElement& element, CPackerEncode& packer,
                                  const std::string& name, const CVLISaveInfo& info) {
  const CDizovLayerMask* mask = layer.Mask();
  if (mask == nullptr) return;
  TiXmlElement item("LayerMask");
  VliSetInt(item, "width", mask->image.Width());
  VliSetInt(item, "height", mask->image.Height());
  // Offsets of 0, a linked mask and an enabled mask are left out. OpenLayerMask assumes exactly
  // these values for absent attributes, so the defaults on both sides have to change together.
  if (mask->ofsx != 0) VliSetInt(item, "ofsx", mask->ofsx);
  if (mask->ofsy != 0) VliSetInt(item, "ofsy", mask->ofsy);
  if (!layer.Prop().maskLinked) item.SetAttribute("link", "false");
  if (!mask->enabled) item.SetAttribute("enabled", "false");
  // Must agree with the 2 passed to SaveMaskBinary below, because the reader picks its decoder by
  // this attribute.
  item.SetAttribute("binType", "2");
  item.SetAttribute("bin", name.c_str());
  // Writes no record when info asks for no binaries, or for edited layers only and this one is
  // untouched. The element is added all the same and still names the record.
  SaveMaskBinary(packer, 2, name, layer, info);
  element.InsertEndChild(item);
}

bool CDizovFileVLI::OpenLayerMask(CDizovLayer& layer, const TiXmlElement* element,
                                  CPackerDecode* packer, const std::string& /*base*/) {
  const TiXmlElement* item = element != nullptr ? element->FirstChildElement("LayerMask") : nullptr;
  if (item == nullptr) return true;
  // An absent "binType" stays -1, which matches neither decoder: the entry is fetched and freed,
  // but its bytes are not put into the mask.
  int32_t w = 1, h = 1, ofsx = 0, ofsy = 0, binType = -1;
  if (!Int(item, "width", &w) || !Int(item, "height", &h) || !Int(item, "ofsx", &ofsx) ||
      !Int(item, "ofsy", &ofsy) || !Int(item, "binType", &binType)) {
    return false;
  }
  // A mask of no size or of a size no canvas has is refused with its element.
  if (w < 1 || h < 1 || w > kElementsMaxSide || h > kElementsMaxSide) return false;
  // Created only after every number and the size have passed, so a refused element does not leave
  // a half-described mask on the layer.
  CDizovLayerMask* mask = layer.CreateMask();
  if (mask == nullptr) return false;
  // Has to come before the extraction, since the line-stream decoder takes its row length and row
  // count from the image's size.
  mask->image.Resize(w, h);
  TPackerHeader header;
  unsigned char* data = nullptr;
  // The record's name comes from the element itself, unlike that of a material, which is rebuilt
  // from base and a position.
  const std::string bin = VliGetText(item, "bin");
  if (packer != nullptr && !bin.empty() && packer->Get(bin, header, &data)) {
    ElementsEntry entry(data);
    const int length = int(header.unpackedSize);
    if (binType == 2) {
      ExtractPackedTile2_Old(mask->image, entry.get(), length);
    } else if (binType == 1) {
      ExtractPackedTile_Old(mask->image, entry.get(), length);
    }
    mask->ResizeMipmap();
    mask->OnUpdate();
  }
  mask->SetOffset(ofsx, ofsy);
  layer.Prop().maskLinked = VliGetBool(item, "link", true);
  mask->SetEnabled(VliGetBool(item, "enabled", true));
  return true;
}

// ---- Pen strokes ----

void CDizovFileVLI::SaveLayerPen(const CDizovLayer& layer, TiXmlElement& pen) {
  for (const CPenObject& o : layer.Pen().objects) {
    TiXmlElement obj("Obj");
    TiXmlElement info("Info");
    CDizovFileVLB::SetElement(info, o.brushInfo, false, false);
    obj.InsertEndChild(info);
    // Kept beside the brush parameters although they hold the size too: OpenLayerPen falls back on
    // it when "Info" has no attributes.
    VliSetDouble(obj, "width", o.brushInfo.Size());
    VliSetBool(obj, "aa", o.updateInfo.antiAlias);
    SetColor(obj, "r", "g", "b", o.updateInfo.colorFore);
    if (o.updateInfo.tmpEraser) obj.SetAttribute("eraser", "true");
    for (const CStrokePoint& p : o.stroke.points) {
      TiXmlElement v("V");
      VliSetDouble(v, "x", p.x);
      VliSetDouble(v, "y", p.y);
      // A pressure of exactly 1.0 is left out, which keeps long strokes short. On reading, an
      // absent "p" leaves the pressure a new CStrokePoint starts with.
      if (p.pressure != 1.0) VliSetDouble(v, "p", p.pressure);
      obj.InsertEndChild(v);
    }
    pen.InsertEndChild(obj);
  }
}

bool CDizovFileVLI::OpenLayerPen(CDizovLayer& layer, const TiXmlElement* element) {
  const TiXmlElement* pen = element != nullptr ? element->FirstChildElement("Pen") : nullptr;
  bool ok = true;
  for (const TiXmlElement* o = pen != nullptr ? pen->FirstChildElement("Obj") : nullptr; o != nullptr && ok;
       o = o->NextSiblingElement("Obj")) {
    CBrushInfo info;
    double width = 1.0;
    TBpp32 color{0, 0, 0, 255};
    // The width is checked even when "Info" supplies the brush, so a malformed one ends the
    // reading in either case.
    if (!(ok = Real(o, "width", &width) && GetColor(o, "r", "g", "b", &color))) break;
    // Files of earlier versions hold an empty "Info": their strokes keep default parameters.
    TiXmlElement* brush = const_cast<TiXmlElement*>(o->FirstChildElement("Info"));
    if (brush != nullptr && brush->FirstAttribute() != nullptr) {
      if (!(ok = CDizovFileVLB::GetElement(brush, info, false, 1))) break;
    } else {
      info.SetSize(width, true);
    }
    CBrushStroke stroke;
    // The brush parameters must be complete by now, because both the stroke and the update record
    // below are set up from info.
    stroke.SetInfo(&info);
    for (const TiXmlElement* v = o->FirstChildElement("V"); v != nullptr; v = v->NextSiblingElement("V")) {
      CStrokePoint p;
      if (!(ok = Real(v, "x", &p.x) && Real(v, "y", &p.y) && Real(v, "p", &p.pressure))) break;
      stroke.points.push_back(p);
    }
    // The break inside the point loop leaves only that loop. This one stops the strokes as well,
    // before the partly read one is added.
    if (!ok) break;
    CDizovBrushUpdateInfo update(&info);
    update.colorFore = color;
    update.antiAlias = VliGetBool(o, "aa", true);
    update.tmpEraser = VliGetBool(o, "eraser", false);
    layer.Pen().Add(stroke, nullptr, update);
  }
  // Runs on every path, with no "Pen" element and after a malformed stroke alike. Strokes added
  // before the malformed one stay in the layer.
  layer.Pen().SetNeedsRefresh(true);
  return ok;
}

// ---- Comic guide ----

void CDizovFileVLI::SaveComicGuide(const CDizovComicGuide& guide, TiXmlElement& element) {
  VliSetBool(element, "visible", guide.visible);
  VliSetInt(element, "dpi", guide.dpi);
  VliSetBool(element, "spread", guide.spread);
  VliSetDouble(element, "nuritashi", guide.nuritashi);
  VliSetDouble(element, "spineWidth", guide.spineWidth);
  VliSetDouble(element, "outerWidth", guide.outerWidth);
  VliSetDouble(element, "outerHeight", guide.outerHeight);
  VliSetDouble(element, "innerWidth", guide.innerWidth);
  VliSetDouble(element, "innerHeight", guide.innerHeight);
  // Units are stored as UTF-8 text rather than as numbers; StringUnit turns the text back when the
  // guide is read.
  auto unit = [&](const char* name, int u) {
    element.SetAttribute(name, unicode_to_utf8(CDizovComicGuide::UnitString(u)).c_str());
  };
  unit("outerWidthUnit", guide.outerWidthUnit);
  unit("outerHeightUnit", guide.outerHeightUnit);
  unit("innerWidthUnit", guide.innerWidthUnit);
  unit("innerHeightUnit", guide.innerHeightUnit);
}

void CDizovFileVLI::OpenComicGuide(CDizovComicGuide& guide, const TiXmlElement* element) {
  // Each attribute on its own: absent or malformed gives the element's default.
  auto real = [&](const char* name, double def) {
    double v = def;
    // Anything but a clean read returns def. What guide held before does not survive: an element
    // with no attributes sets every field to its default.
    return VliGetDouble(element, name, &v) == TVliValue::kRead ? v : def;
  };
  guide.visible = VliGetBool(element, "visible", false);
  int32_t dpi = 0;
  guide.dpi = VliGetInt(element, "dpi", &dpi) == TVliValue::kRead ? dpi : 0;
  guide.spread = VliGetBool(element, "spread", false);
  guide.nuritashi = real("nuritashi", 0.3);
  guide.spineWidth = real("spineWidth", 0);
  guide.outerWidth = real("outerWidth", 2.0);
  guide.outerHeight = real("outerHeight", 2.0);
  guide.innerWidth = real("innerWidth", 1.0);
  guide.innerHeight = real("innerHeight", 1.0);
  guide.outerWidthUnit = CDizovComicGuide::StringUnit(VliGetText(element, "outerWidthUnit"));
  guide.outerHeightUnit = CDizovComicGuide::StringUnit(VliGetText(element, "outerHeightUnit"));
  guide.innerWidthUnit = CDizovComicGuide::StringUnit(VliGetText(element, "innerWidthUnit"));
  guide.innerHeightUnit = CDizovComicGuide::StringUnit(VliGetText(element, "innerHeightUnit"));
}

// ---- Watercolour edge ----

void CDizovFileVLI::SaveLayerEffect(const CDizovLayer& layer, TiXmlElement& element) {
  const CDizovLayerEffect& effect = layer.Effect();
  if (!effect.TypeWc()) return;
  // TypeWc() has already let only watercolour edges through, so whatever is not EFFECT_WC_EDGE is
  // written as the second kind.
  element.SetAttribute("effect", effect.Type() == CDizovLayerEffect::EFFECT_WC_EDGE ? "wcEdge" : "wcEdge2");
  VliSetInt(element, "wcEdgePx", effect.WcPixel());
  VliSetInt(element, "wcEdgeAlpha", effect.WcAlpha());
  if (effect.WcIgnoreEdge()) element.SetAttribute("wcEdgeIgnore", "true");
}

void CDizovFileVLI::LoadLayerEffect(const TiXmlElement* element, CDizovLayer& layer, bool* refresh) {
  const std::string type = VliGetText(element, "effect");
  CDizovLayerEffect& effect = layer.Effect();
  if (type == "wcEdge") {
    effect.SetType(CDizovLayerEffect::EFFECT_WC_EDGE);
  } else if (type == "wcEdge2") {
    effect.SetType(CDizovLayerEffect::EFFECT_WC_EDGE2);
  } else {
    // Without a known effect name the layer and *refresh stay untouched, even if the element
    // carries other edge attributes.
    return;
  }
  // Set before the numbers are read: the type has already changed, so a refresh is due even when a
  // malformed number ends the reading early.
  if (refresh != nullptr) *refresh = true;
  int32_t v = 0;
  // A malformed number ends the reading of the rest; the effect type stays.
  switch (VliGetInt(element, "wcEdgePx", &v)) {
    case TVliValue::kMalformed: return;
    case TVliValue::kRead: effect.SetWcPixel(v); break;
    case TVliValue::kAbsent: break;
  }
  switch (VliGetInt(element, "wcEdgeAlpha", &v)) {
    case TVliValue::kMalformed: return;
    case TVliValue::kRead: effect.SetWcAlpha(v); break;
    case TVliValue::kAbsent: break;
  }
  // Absent keeps the effect's current setting. When present, only the exact text "true" switches
  // it on, so "1" switches it off.
  if (element->Attribute("wcEdgeIgnore") != nullptr) {
    effect.SetWcIgnoreEdge(VliGetText(element, "wcEdgeIgnore") == "true");
  }
}

}  // namespace kelm
