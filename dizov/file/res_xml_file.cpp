/*
 * Moves small XML resource files between disk and TinyXML trees. Loading first checks that the
 * path exists and then goes through VliLoadDescription, so each of the two failures gets its own
 * message from ResSetError. Saving prints the whole tree into memory before ResReplaceFile opens
 * the target, and that function also serves callers with plain bytes.
 */
#include "dizov/file/res_xml_file.h"

#include <tinyxml.h>

#include "dizov/file/vli_description.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/base/xml.h"

namespace kelm {

void ResSetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

bool ResLoadXml(TiXmlDocument& doc, const std::wstring& path, std::string* error) {
  if (!IsFileExists(path)) {
    ResSetError(error, "file not found: " + unicode_to_utf8(path));
    return false;
  }
  if (!VliLoadDescription(doc, path)) {
    ResSetError(error, "not a readable XML file within the size and nesting limits: " +
                           unicode_to_utf8(path));
    return false;
  }
  return true;
}

bool ResSaveXml(const TiXmlElement& root, const std::wstring& path) {
  TiXmlDocument doc;
  doc.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
  doc.InsertEndChild(root);
  TiXmlPrinter printer;
  doc.Accept(&printer);
  return ResReplaceFile(path, printer.CStr(), printer.Size());
}

// Commit is reached only once Open and, for non-empty data, Write have succeeded.
bool ResReplaceFile(const std::wstring& path, const void* data, size_t size) {
  CFileReplace file;
  if (!file.Open(path)) return false;
  // A zero-length write counts as failed in the stream, but an empty file is whole.
  if (size > 0 && !file.File().Write(data, int64_t(size))) {
    file.Abandon();
    return false;
  }
  return file.Commit();
}

// Stops at the first element past the limit: exactly 100000 pass, and a longer list costs 100001
// steps however long it is. A null parent counts as no elements.
bool ResTooMany(const TiXmlElement* parent, const char* name, std::string* error) {
  int n = 0;
  for (const TiXmlElement* e = parent != nullptr ? parent->FirstChildElement(name) : nullptr;
       e != nullptr; e = e->NextSiblingElement(name)) {
    if (++n > kResMaxListItems) {
      ResSetError(error, std::string("more than ") + std::to_string(kResMaxListItems) + " <" +
                             name + "> elements");
      return true;
    }
  }
  return false;
}

}  // namespace kelm
