// Helpers over classic TinyXML: picking child elements by name and reading and writing attributes
// as UTF-8, legacy code-page (CP932) or wide text. Text inside TinyXML is always UTF-8. A null
// element is accepted everywhere and reads as an element without children or attributes.
#pragma once

#include <tinyxml.h>

#include <string>

namespace kelm {

// Loads an XML file that the program keeps as UTF-8 into `doc`. A file that is missing, empty or
// not well-formed UTF-8 is refused (false) and leaves `doc` empty: TinyXML trusts the length
// that a UTF-8 lead byte announces and would read past the end of a text cut inside a character.
// Otherwise true, with `doc` holding what TinyXML parsed (up to its first error, if any).
bool TiLoadFile(TiXmlDocument& doc, const std::wstring& path);

// Number of child elements named `name`.
int TiChildNum(const TiXmlElement* element, const std::string& name);

// The child element named `name` at `index`, counting from 0 among the children of that name in
// document order; null when there are not that many.
TiXmlElement* TiChildElement(TiXmlElement* element, const std::string& name, int index);

// The first child element named `name` whose attribute `attr` equals `value` byte for byte; a
// child without the attribute does not match. Null when none does.
TiXmlElement* TiChildElement(TiXmlElement* element, const std::string& name,
                             const std::string& attr, const std::string& value);

// The last child element named `name`, or null.
TiXmlElement* TiLastChild(TiXmlElement* element, const std::string& name);

// The attribute's text as stored (UTF-8); empty when missing.
std::string Attribute(const TiXmlElement* element, const std::string& name);

// The attribute's text converted to the legacy code page; empty when missing.
std::string AttributeSJIS(const TiXmlElement* element, const std::string& name);
// Sets the attribute from legacy code-page text. Setting an existing attribute replaces its value
// in place, so attributes keep the order in which they were first set.
void SetAttributeSJIS(TiXmlElement* element, const std::string& name, const std::string& text);

// The attribute's text as a wide string; empty when missing.
std::wstring AttributeUnicode(const TiXmlElement* element, const std::string& name);
void SetAttributeUnicode(TiXmlElement* element, const std::string& name, const std::wstring& text);

// The forms the file readers and writers call; the same as the Unicode forms.
std::wstring AttributeNstring(const TiXmlElement* element, const std::string& name);
void SetAttributeNstring(TiXmlElement* element, const std::string& name, const std::wstring& text);

}  // namespace kelm
