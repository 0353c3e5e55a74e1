/*
 * Keeps a list of canvas presets and carries it to and from a <Styles> XML document with one
 * <Style> per preset. Save writes styles_ in list order and Open appends in file order, so the
 * ranking that Add maintains survives a round trip. Open does not clear the list first, so a
 * second call adds the file's presets again.
 */
#include "dizov/file/canvas_styles.h"

#include <tinyxml.h>

#include <cmath>

#include "dizov/file/res_xml_file.h"
#include "kelm/base/config_file.h"
#include "kelm/base/str.h"
#include "kelm/base/xml.h"

namespace kelm {

namespace {

const char* StyleUnitWord(int unit) {
  if (unit == 1) return "cm";
  if (unit == 2) return "inch";
  return "pixel";
}

// Inverse of StyleUnitWord. The match is exact, and a missing or unknown word such as "CM" becomes
// 0, pixel.
int StyleUnit(const std::string& word) {
  if (word == "cm") return 1;
  if (word == "inch") return 2;
  return 0;
}

// Throws on text that is not a number; a size that is not finite cannot make a canvas.
double StyleSize(const TiXmlElement* e, const char* name) {
  const std::string s = Attribute(e, name);
  if (s.empty()) return CDizovStyles::kFallbackSize;
  const double v = ToDouble(s);
  return std::isfinite(v) ? v : CDizovStyles::kFallbackSize;
}

}  // namespace

bool CDizovStyles::Save(const wchar_t* path) const {
  if (path == nullptr) return false;
  TiXmlElement root("Styles");
  for (const TDizovStyle& s : styles_) {
    TiXmlElement e("Style");
    e.SetAttribute("width", DoubleToString(s.width));
    e.SetAttribute("height", DoubleToString(s.height));
    e.SetAttribute("widthUnit", StyleUnitWord(s.widthUnit));
    e.SetAttribute("heightUnit", StyleUnitWord(s.heightUnit));
    e.SetAttribute("dpi", IntToString(s.dpi));
    root.InsertEndChild(e);
  }
  return ResSaveXml(root, path);
}

bool CDizovStyles::Open(const wchar_t* path, std::string* error) {
  if (path == nullptr) return false;
  TiXmlDocument doc;
  if (!ResLoadXml(doc, path, error)) return false;
  const TiXmlElement* root = doc.FirstChildElement("Styles");
  if (root == nullptr) {
    ResSetError(error, "no <Styles> element");
    return false;
  }
  if (ResTooMany(root, "Style", error)) return false;
  for (const TiXmlElement* e = root->FirstChildElement("Style"); e != nullptr;
       e = e->NextSiblingElement("Style")) {
    // Filled completely before push_back, so an entry with a damaged number never enters the list
    // half read.
    TDizovStyle s;
    try {
      s.width = StyleSize(e, "width");
      s.height = StyleSize(e, "height");
      const std::string dpi = Attribute(e, "dpi");
      s.dpi = dpi.empty() ? kFallbackDpi : ToInt(dpi);
    } catch (const std::exception&) {
      // A damaged entry ends the list here; the new-canvas dialog still opens.
      ResSetError(error, "a <Style> number is damaged");
      return false;
    }
    s.widthUnit = StyleUnit(Attribute(e, "widthUnit"));
    s.heightUnit = StyleUnit(Attribute(e, "heightUnit"));
    styles_.push_back(s);
  }
  return true;
}

// Units are compared, not converted: 2.54 cm and 1 inch at equal dpi are different styles, while
// widths 100 and 100.004 match.
bool CDizovStyles::SameStyle(const TDizovStyle* a, const TDizovStyle* b) {
  return std::fabs(a->width - b->width) < 0.01 && std::fabs(a->height - b->height) < 0.01 &&
         a->widthUnit == b->widthUnit && a->heightUnit == b->heightUnit && a->dpi == b->dpi;
}

bool CDizovStyles::Add(const TDizovStyle* style) {
  // Copied first because style may point into styles_, whose elements shift during erase and
  // insert.
  const TDizovStyle s = *style;
  for (size_t i = 0; i < styles_.size(); ++i) {
    if (SameStyle(&styles_[i], &s)) {
      styles_.erase(styles_.begin() + std::ptrdiff_t(i));
      styles_.insert(styles_.begin(), s);
      return false;
    }
  }
  // Dropping the last entry before the insert keeps a full list at its size: 32 becomes 31, then
  // 32 again.
  if (styles_.size() >= kMaxAdded) styles_.pop_back();
  styles_.insert(styles_.begin(), s);
  return true;
}

void CDizovStyles::Remove(int index) {
  if (index < 0 || size_t(index) >= styles_.size()) return;
  styles_.erase(styles_.begin() + index);
}

}  // namespace kelm
