// The header information of a native document read from its description alone: size,
// resolution, layer count, the comic template of its comic objects and its comic guide.
#pragma once

#include <cstddef>
#include <string>

#include "dizov/model/comic_guide.h"
#include "dizov/model/vector_prop.h"

class TiXmlDocument;

namespace kelm {

class CVLIDocumentInfo {
 public:
  CVLIDocumentInfo() = default;
  // Size 1 x 1, dpi 600, no layers, no templates; the template and the guide stay.
  void Clear();
  // False only when the file cannot be parsed or has no "Velmio" root. Absent root attributes
  // give 0.
  bool Open(const std::wstring& path);
  // The same from the description's text in memory, checked and parsed as Open parses its file.
  bool Open(const char* text, size_t length);
  // The same from a description already parsed.
  bool Read(TiXmlDocument& doc);

  int width = 1;
  int height = 1;
  int dpi = 600;
  int layerCount = 0;
  int comicTemplateCount = 0;
  TComicTemplate comicTemplate;
  CDizovComicGuide comicGuide;
  bool comicGuidePresent = false;
};

}  // namespace kelm
