/*
 * Collects a document's summary from its description without building layers. Both Open overloads
 * parse into a local tree that lasts only for the call and hand it to Read, which also accepts a
 * tree parsed elsewhere. The results stay in the public fields.
 */
#include "dizov/file/vli_document_info.h"

#include <tinyxml.h>

#include <exception>

#include "dizov/file/vli_description.h"
#include "dizov/file/vli_file.h"
#include "dizov/file/vli_value.h"
#include "dizov/file/vli_vector.h"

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
  return Read(doc);
}

bool CVLIDocumentInfo::Open(const char* text, size_t length) {
  Clear();
  TiXmlDocument doc;
  if (!VliParseDescription(doc, text, length)) return false;
  return Read(doc);
}

bool CVLIDocumentInfo::Read(TiXmlDocument& doc) {
  // Repeated here because Read can be called on its own: the two counts below are only incremented
  // and would otherwise continue from the previous document.
  Clear();
  TiXmlElement* root = doc.FirstChildElement("Velmio");
  if (root == nullptr) return false;
  auto integer = [&](const char* name) {
    int32_t v = 0;
    // Malformed numbers give 0 just as absent ones do, so a successful Read can leave a width of
    // 0.
    return VliGetInt(root, name, &v) == TVliValue::kRead ? v : 0;
  };
  width = integer("width");
  height = integer("height");
  dpi = integer("dpi");
  if (TiXmlElement* layers = root->FirstChildElement("Layers")) {
    for (TiXmlElement* l = layers->FirstChildElement("Layer"); l != nullptr; l = l->NextSiblingElement("Layer")) {
      ++layerCount;
      if (VliGetText(l, "type") != "vector") continue;
      // Every comic object overwrites the template: the last one read remains.
      for (TiXmlElement* o = l->FirstChildElement("S"); o != nullptr; o = o->NextSiblingElement("S")) {
        if (VliGetText(o, "type") != "comic") continue;
        try {
          CDizovFileVLIVector::GetComicTemplateInfo(o, comicTemplate);
        } catch (const std::exception&) {
          // A length that does not convert ends this template's reading; the info stays usable.
        }
        // Outside the try, so an object whose template threw still counts: three comic objects
        // with one unreadable give 3.
        ++comicTemplateCount;
      }
    }
  }
  if (const TiXmlElement* guide = root->FirstChildElement("ComicGuide")) {
    CDizovFileVLI::OpenComicGuide(comicGuide, guide);
    comicGuidePresent = true;
  }
  return true;
}

}  // namespace kelm
