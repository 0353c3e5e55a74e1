#include "dizov/file/vli_document_info.h"

#include <tinyxml.h>

#include "dizov/file/vli_description.h"
#include "dizov/file/vli_file.h"
#include "dizov/file/vli_value.h"

namespace kelm {

void CVLIDocumentInfo::Clear() {
  width = 1;
  height = 1;
  dpi = 600;
  layerCount = 0;
  comicTemplateCount = 0;
}

bool CVLIDocumentInfo::Open(const std::wstring& path) {
  Clear();
  TiXmlDocument doc;
  if (!VliLoadDescription(doc, path)) return false;
  const TiXmlElement* root = doc.FirstChildElement("Velmio");
  if (root == nullptr) return false;
  auto integer = [&](const char* name) {
    int32_t v = 0;
    return VliGetInt(root, name, &v) == TVliValue::kRead ? v : 0;
  };
  width = integer("width");
  height = integer("height");
  dpi = integer("dpi");
  if (const TiXmlElement* layers = root->FirstChildElement("Layers")) {
    // The comic templates of comic vector objects are read once the vector-layer file is
    // linked here; until then only the layers are counted.
    for (const TiXmlElement* l = layers->FirstChildElement("Layer"); l != nullptr; l = l->NextSiblingElement("Layer")) {
      ++layerCount;
    }
  }
  if (const TiXmlElement* guide = root->FirstChildElement("ComicGuide")) {
    CDizovFileVLI::OpenComicGuide(comicGuide, guide);
    comicGuidePresent = true;
  }
  return true;
}

}  // namespace kelm
