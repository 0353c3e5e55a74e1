// The project file: a "Project" element with the book's settings and one "Page" element per
// page. Reading is guarded the way the file has always been read: the root's attributes in a
// fixed order until the first that fails to convert, then every page, each until its first
// failure. A value that is not a finite number within its type's range counts as a failure.
#include <tinyxml.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <system_error>
#include <limits>
#include <string>

#include "dizov/file/res_xml_file.h"
#include "dizov/file/vli_description.h"
#include "kelm/base/config_file.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"
#include "kelm/base/str.h"
#include "kelm/base/xml.h"
#include "kelm/ui/project_view.h"

namespace kelm {

namespace {

// The attribute's text converted, when it is present and not empty. False for text that is not
// a number of the type; the value then stays.
bool ProjectGetDouble(const TiXmlElement* e, const char* name, double* v) {
  const std::string text = Attribute(e, name);
  if (text.empty()) return true;
  double d = 0;
  try {
    d = ToDouble(text);
  } catch (const std::exception&) {
    return false;
  }
  if (!std::isfinite(d)) return false;
  *v = d;
  return true;
}

bool ProjectGetInt(const TiXmlElement* e, const char* name, int32_t* v) {
  const std::string text = Attribute(e, name);
  if (text.empty()) return true;
  try {
    *v = ToInt(text);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// A resolution, stored as a double by other writers: truncated, and only a positive one that
// fits an int is a resolution.
bool ProjectGetDpi(const TiXmlElement* e, const char* name, int32_t* v) {
  double d = 0;
  const bool absent = Attribute(e, name).empty();
  if (absent) return true;
  if (!ProjectGetDouble(e, name, &d)) return false;
  d = std::trunc(d);
  if (d < 1.0 || d > double(std::numeric_limits<int32_t>::max())) return false;
  *v = int32_t(d);
  return true;
}

bool ProjectGetBool(const TiXmlElement* e, const char* name, bool* v) {
  const std::string text = Attribute(e, name);
  if (!text.empty()) *v = ToBool(text);
  return true;
}

bool ProjectGetText(const TiXmlElement* e, const char* name, std::wstring* v) {
  if (!Attribute(e, name).empty()) *v = AttributeUnicode(e, name);
  return true;
}

void ProjectSetDouble(TiXmlElement& e, const char* name, double v) {
  e.SetAttribute(name, DoubleToString(v));
}

void ProjectSetBool(TiXmlElement& e, const char* name, bool v) {
  e.SetAttribute(name, BoolToString(v));
}

// Parses the file when it is within the size and nesting limits; doc stays empty otherwise.
bool ProjectLoadXml(TiXmlDocument& doc, const std::wstring& file) {
  if (GetFileSize(file) > kProjectMaxFileBytes) return false;
  CFileRead read;
  if (!read.Open(file) || read.Length() > kProjectMaxFileBytes) return false;
  const char* text = reinterpret_cast<const char*>(read.Buffer());
  const size_t length = size_t(read.Length());
  if (!VliDepthWithin(text, length, kProjectMaxDepth)) return false;
  return VliParseDescription(doc, text, length);
}

int ProjectPageElements(const TiXmlElement* root) {
  int n = 0;
  for (const TiXmlElement* e = root->FirstChildElement("Page"); e != nullptr;
       e = e->NextSiblingElement("Page")) {
    if (++n > kProjectMaxPages) break;
  }
  return n;
}

}  // namespace

bool CDizovProjectView::PathExists(const std::wstring& name) {
  std::error_code error;
  return !name.empty() && std::filesystem::exists(FileSystemPath(name), error);
}

bool CDizovProjectView::Save() const {
  TiXmlElement root("Project");
  root.SetAttribute("begin", begin);
  root.SetAttribute("dir", dir);
  ProjectSetBool(root, "nombre", nombre);
  ProjectSetDouble(root, "width", width);
  ProjectSetDouble(root, "height", height);
  root.SetAttribute("unitx", unitx);
  root.SetAttribute("unity", unity);
  root.SetAttribute("dpi", dpi);
  root.SetAttribute("type", type);
  SetAttributeUnicode(&root, "nombreFont", nombreInfo.nombreFont);
  root.SetAttribute("nombrePos", nombreInfo.nombrePos);
  ProjectSetDouble(root, "nombreSize", nombreInfo.nombreSize);
  root.SetAttribute("nombreAdjustX", nombreInfo.nombreAdjustX);
  root.SetAttribute("nombreAdjustY", nombreInfo.nombreAdjustY);
  ProjectSetBool(root, "nombreEdgeEnabled", nombreInfo.nombreEdgeEnabled);
  root.SetAttribute("nombreEdgePixel", nombreInfo.nombreEdgePixel);
  for (const CDizovPage& p : pages) {
    TiXmlElement e("Page");
    SetAttributeUnicode(&e, "filename", p.filename);
    ProjectSetBool(e, "spread", p.spread);
    e.SetAttribute("nombrePos", p.nombrePos);
    e.SetAttribute("nombreAdjustX", p.nombreAdjustX);
    e.SetAttribute("nombreAdjustY", p.nombreAdjustY);
    ProjectSetBool(e, "nombreDisabled", p.nombreDisabled);
    root.InsertEndChild(e);
  }
  return ResSaveXml(root, path);
}

bool CDizovProjectView::Open(const std::wstring& file, bool* missing) {
  if (missing != nullptr) *missing = false;
  if (!PathExists(file)) return false;
  pages.clear();
  TiXmlDocument doc;
  if (!ProjectLoadXml(doc, file)) return false;
  const TiXmlElement* root = doc.FirstChildElement("Project");
  if (root == nullptr || ProjectPageElements(root) > kProjectMaxPages) return false;

  // One guard over the root: the first failure ends it.
  const TiXmlElement* r = root;
  (void)(ProjectGetInt(r, "begin", &begin) && ProjectGetInt(r, "dir", &dir) &&
         ProjectGetBool(r, "nombre", &nombre) && ProjectGetDouble(r, "width", &width) &&
         ProjectGetDouble(r, "height", &height) && ProjectGetInt(r, "unitx", &unitx) &&
         ProjectGetInt(r, "unity", &unity) && ProjectGetDpi(r, "dpi", &dpi) &&
         ProjectGetInt(r, "type", &type) &&
         ProjectGetText(r, "nombreFont", &nombreInfo.nombreFont) &&
         ProjectGetInt(r, "nombrePos", &nombreInfo.nombrePos) &&
         ProjectGetDouble(r, "nombreSize", &nombreInfo.nombreSize) &&
         ProjectGetInt(r, "nombreAdjustX", &nombreInfo.nombreAdjustX) &&
         ProjectGetInt(r, "nombreAdjustY", &nombreInfo.nombreAdjustY) &&
         ProjectGetBool(r, "nombreEdgeEnabled", &nombreInfo.nombreEdgeEnabled) &&
         ProjectGetInt(r, "nombreEdgePixel", &nombreInfo.nombreEdgePixel));
  SetPageBegin(begin);

  for (const TiXmlElement* e = root->FirstChildElement("Page"); e != nullptr;
       e = e->NextSiblingElement("Page")) {
    CDizovPage& p = pages.emplace_back();
    // Files written elsewhere may separate folders with '\'.
    p.filename = SlashPath(AttributeUnicode(e, "filename"));
    (void)(ProjectGetBool(e, "spread", &p.spread) && ProjectGetInt(e, "nombrePos", &p.nombrePos) &&
           ProjectGetInt(e, "nombreAdjustX", &p.nombreAdjustX) &&
           ProjectGetInt(e, "nombreAdjustY", &p.nombreAdjustY) &&
           ProjectGetBool(e, "nombreDisabled", &p.nombreDisabled));
  }
  path = file;
  current = pages.empty() ? -1 : 0;
  try {
    UpdateThumbnail(missing);
  } catch (const std::exception&) {
    // The pages after the one that failed keep their defaults.
  }
  return true;
}

}  // namespace kelm
