// The layer forms of the vector-layer XML, and the standalone vector-layer file.
#include <tinyxml.h>

#include "dizov/engine/engine.h"
#include "dizov/file/vli_value.h"
#include "dizov/file/vli_vector.h"
#include "dizov/model/layer.h"
#include "kelm/base/file.h"
#include "kelm/base/str.h"
#include "kelm/base/xml.h"

namespace kelm {

// A null layer counts as success with nothing written, whereas Open below refuses one.
bool CDizovFileVLIVector::Save(CDizovLayer* layer, TiXmlElement& parent, bool,
                               CPackerEncode* packer, const std::string& prefix) {
  if (layer == nullptr) return true;
  return Save(layer->Vector(), parent, packer, prefix);
}

// When the read fails, the objects added before the failure stay in the layer and the layer's
// thumbnail is not refreshed.
bool CDizovFileVLIVector::Open(CDizovLayer* layer, TiXmlElement* parent, CPackerDecode* packer,
                               const std::string& prefix, CFontList* fonts,
                               TProgressCallback progress, std::string* error) {
  if (layer == nullptr) return false;
  if (!Open(layer->Vector(), layer->core, parent, packer, prefix, fonts, progress, error)) {
    return false;
  }
  layer->UpdateThumb();
  return true;
}

bool CDizovFileVLIVector::Save(int width, int height, CDizovLayer* layer, TiXmlDocument& doc,
                               bool flag) {
  // LinkEndChild passes ownership to the document, so neither node is deleted here. The
  // declaration is linked first because XML allows it only at the start.
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto* root = new TiXmlElement("VL");
  root->SetAttribute("w", IntToString(width));
  root->SetAttribute("h", IntToString(height));
  doc.LinkEndChild(root);
  return Save(layer, *root, flag, nullptr, "");
}

bool CDizovFileVLIVector::Save(int width, int height, CDizovLayer* layer,
                               const std::wstring& path, bool flag) {
  TiXmlDocument doc;
  Save(width, height, layer, doc, flag);
  // Written beside the path and renamed over it once complete: a failed export never leaves a
  // file cut short in place of an earlier one.
  CFileReplace out;
  if (!out.Open(path) || !doc.SaveFile(out.File().File())) return false;
  return out.Commit();
}

bool CDizovFileVLIVector::Open(CDizovLayer* layer, TiXmlDocument& doc, CFontList* fonts,
                               TProgressCallback progress, std::string* error) {
  TiXmlElement* root = doc.FirstChildElement("VL");
  if (root == nullptr) return false;
  // With no packer there are no stored pixels to look up: text objects are rendered again from
  // their attributes, and image objects get their position, zoom and dpi but no pixels.
  return Open(layer, root, nullptr, "", fonts, progress, error);
}

bool CDizovFileVLIVector::Open(CDizovLayer* layer, const std::wstring& path, CFontList* fonts,
                               TProgressCallback progress, std::string* error) {
  TiXmlDocument doc;
  if (!TiLoadFile(doc, path) || doc.Error()) return false;
  return Open(layer, doc, fonts, progress, error);
}

// The file is parsed and its size checked before the engine is touched, so a file refused for
// either reason leaves the open document as it was. After Initialize a failed read still returns
// false, but the engine already has the new canvas.
bool CDizovFileVLIVector::OpenDocument(CDizovEngine& engine, const std::wstring& path, CFontList* fonts,
                                       TProgressCallback progress, std::string* error) {
  TiXmlDocument doc;
  if (!TiLoadFile(doc, path) || doc.Error()) return false;
  const TiXmlElement* root = doc.FirstChildElement("VL");
  if (root == nullptr) return false;
  // The canvas of a file written before sizes were read back stays the old 10 x 10.
  int32_t w = 10, h = 10;
  const TVliValue hasW = VliGetInt(root, "w", &w), hasH = VliGetInt(root, "h", &h);
  // One size attribute makes both compulsory: w="800" without h is refused, as is w="0" or a side
  // above kMaxImageSide. Only when both are absent does the default canvas apply.
  if (hasW != TVliValue::kAbsent || hasH != TVliValue::kAbsent) {
    if (hasW != TVliValue::kRead || hasH != TVliValue::kRead) return false;
    if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide) return false;
  }
  engine.Initialize(w, h, LAYER_VECTOR);
  engine.SetDpi(300);
  CDizovLayer* layer = engine.ActiveLayer();
  if (layer == nullptr) return false;
  // Reading appends to the layer's object list rather than replacing it, so the new layer is
  // cleared first.
  layer->Vector().Delete();
  return Open(layer, doc, fonts, progress, error);
}

}  // namespace kelm
