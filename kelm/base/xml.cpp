/*
 * Loads XML from memory into a TinyXML document and gives lookups over the direct children and
 * attributes of an element. Attribute text is kept in the document as UTF-8; the typed getters and
 * setters convert at that border. A null element counts as one without children or attributes, so
 * lookups can be chained without a check at each step.
 */
#include "kelm/base/xml.h"

#include <cstdio>

#include "kelm/base/charcode.h"
#include "kelm/base/file.h"

namespace kelm {

bool TiLoadFile(TiXmlDocument& doc, const std::wstring& path) {
  // Cleared first, so a failed load leaves an empty document and not the previous content.
  doc.Clear();
  CFileRead file;
  if (!file.Open(path)) return false;
  const char* text = reinterpret_cast<const char*>(file.Buffer());
  // Text that is not UTF-8 is refused before parsing, since the attribute getters decode values as
  // UTF-8.
  if (!IsUtf8(text, file.Length())) return false;
  // Through a stream, so TinyXML turns CR LF and lone CR into LF as it does for files.
  FILE* stream = fmemopen(file.Buffer(), file.Length(), "rb");
  if (stream == nullptr) return false;
  // The result is not passed on: true from this function means the text reached the parser, and a
  // parse error has to be read from doc.
  doc.LoadFile(stream, TIXML_DEFAULT_ENCODING);
  // The stream reads straight from the file's buffer, so it is closed while file is still alive.
  std::fclose(stream);
  return true;
}

int TiChildNum(const TiXmlElement* element, const std::string& name) {
  if (element == nullptr) return 0;
  int count = 0;
  for (const TiXmlElement* child = element->FirstChildElement(name.c_str()); child != nullptr;
       child = child->NextSiblingElement(name.c_str())) {
    ++count;
  }
  return count;
}

TiXmlElement* TiChildElement(TiXmlElement* element, const std::string& name, int index) {
  if (element == nullptr || index < 0) return nullptr;
  for (TiXmlElement* child = element->FirstChildElement(name.c_str()); child != nullptr;
       child = child->NextSiblingElement(name.c_str())) {
    // The index counts from 0 among children of that name only: for a, b, a, index 1 of "a" is the
    // third child.
    if (index-- == 0) return child;
  }
  return nullptr;
}

// Returns the first match in document order; the comparison is exact, and a child lacking the
// attribute never matches, even for an empty value. The document keeps ownership of the element.
TiXmlElement* TiChildElement(TiXmlElement* element, const std::string& name,
                             const std::string& attr, const std::string& value) {
  if (element == nullptr) return nullptr;
  for (TiXmlElement* child = element->FirstChildElement(name.c_str()); child != nullptr;
       child = child->NextSiblingElement(name.c_str())) {
    const char* text = child->Attribute(attr.c_str());
    if (text != nullptr && value == text) return child;
  }
  return nullptr;
}

TiXmlElement* TiLastChild(TiXmlElement* element, const std::string& name) {
  if (element == nullptr) return nullptr;
  TiXmlElement* last = nullptr;
  for (TiXmlElement* child = element->FirstChildElement(name.c_str()); child != nullptr;
       child = child->NextSiblingElement(name.c_str())) {
    last = child;
  }
  return last;
}

std::string Attribute(const TiXmlElement* element, const std::string& name) {
  if (element == nullptr) return std::string();
  const char* text = element->Attribute(name.c_str());
  // A missing attribute and an empty one both give an empty string; callers that must tell them
  // apart need TinyXML's own call.
  return text != nullptr ? std::string(text) : std::string();
}

std::string AttributeSJIS(const TiXmlElement* element, const std::string& name) {
  return utf8_to_sjis(Attribute(element, name));
}

void SetAttributeSJIS(TiXmlElement* element, const std::string& name, const std::string& text) {
  if (element == nullptr) return;
  // TinyXML copies the value, so the temporary string may end with this statement. An existing
  // attribute of that name is overwritten.
  element->SetAttribute(name.c_str(), sjis_to_utf8(text).c_str());
}

std::wstring AttributeUnicode(const TiXmlElement* element, const std::string& name) {
  return utf8_to_unicode(Attribute(element, name));
}

void SetAttributeUnicode(TiXmlElement* element, const std::string& name,
                         const std::wstring& text) {
  if (element == nullptr) return;
  element->SetAttribute(name.c_str(), unicode_to_utf8(text).c_str());
}

std::wstring AttributeNstring(const TiXmlElement* element, const std::string& name) {
  return AttributeUnicode(element, name);
}

void SetAttributeNstring(TiXmlElement* element, const std::string& name,
                         const std::wstring& text) {
  SetAttributeUnicode(element, name, text);
}

}  // namespace kelm
