// The layer forms of the vector-layer XML, and the standalone vector-layer file.
#include <tinyxml.h>

#include "dizov/file/vli_vector.h"
#include "dizov/model/layer.h"
#include "kelm/base/file.h"
#include "kelm/base/str.h"
#include "kelm/base/xml.h"

namespace kelm {

bool CDizovFileVLIVector::Save(CDizovLayer* layer, TiXmlElement& parent, bool,
                               CPackerEncode* packer, const std::string& prefix) {
  if (layer == nullptr) return true;
  return Save(layer->Vector(), parent, packer, prefix);
}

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
  return Open(layer, root, nullptr, "", fonts, progress, error);
}

bool CDizovFileVLIVector::Open(CDizovLayer* layer, const std::wstring& path, CFontList* fonts,
                               TProgressCallback progress, std::string* error) {
  TiXmlDocument doc;
  if (!TiLoadFile(doc, path) || doc.Error()) return false;
  return Open(layer, doc, fonts, progress, error);
}

}  // namespace kelm
