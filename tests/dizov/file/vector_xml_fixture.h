// Shared set-up of the vector-layer XML tests: a document core for the objects, XML printing
// and parsing, and the object list read back from an element.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "dizov/file/vli_vector.h"
#include "dizov/model/dizov_core.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer_vector.h"

namespace velmio_test {

// Text renders see only the fonts of the test configuration.
inline const bool kVectorFontsConfSet = [] {
  setenv("FONTCONFIG_FILE", VELMIO_FONTS_CONF, 1);
  return true;
}();

struct VectorDoc {
  kelm::CDizovSystem system;
  kelm::CDizovCore core{nullptr, nullptr, nullptr, &system};
  explicit VectorDoc(int w = 800, int h = 600, int dpi = 600) {
    core.Resize(w, h);
    core.SetDpi(dpi);
  }
  // A new object appended to objects, bound to this document.
  kelm::CDizovVector* Add(kelm::CDizovLayerVector& objects) {
    kelm::CDizovVector* v = objects.list.add(static_cast<int*>(nullptr));
    v->core = &core;
    return v;
  }
};

// The element and its children in one line, attributes in their order.
inline std::string Print(const TiXmlNode& node) {
  TiXmlPrinter printer;
  printer.SetStreamPrinting();
  node.Accept(&printer);
  return printer.CStr();
}

// Parses one element (and its children) from text; the document owns it.
inline TiXmlElement* Parse(TiXmlDocument& doc, const std::string& xml) {
  doc.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
  EXPECT_FALSE(doc.Error()) << xml;
  return doc.RootElement();
}

// Saves objects into a fresh "L" element without a packer.
inline std::string SaveXml(const kelm::CDizovLayerVector& objects) {
  TiXmlElement parent("L");
  kelm::CDizovFileVLIVector::Save(objects, parent, nullptr, "");
  return Print(parent);
}

}  // namespace velmio_test
