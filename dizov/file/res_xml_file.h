// Loading and saving the small XML files of the user's resources (brush lists, gradients,
// palettes, canvas-size presets). Loading goes through the description guard, so an oversized
// or deeply nested file is refused before TinyXML sees it; saving replaces the file whole.
#pragma once

#include <string>

class TiXmlDocument;
class TiXmlElement;

namespace kelm {

// Elements of one kind read from a resource file at most: a user keeps tens to thousands, and a
// hostile file of millions of tiny elements would cost far more memory than its bytes.
constexpr int kResMaxListItems = 100000;

// False, with doc empty and *error (when given) saying why, when the file is missing or cannot
// be parsed within the limits.
bool ResLoadXml(TiXmlDocument& doc, const std::wstring& path, std::string* error);

// Prints a document of the declaration and the root element and replaces the file with it; true
// only when the whole new file is in place (otherwise the old one stays).
bool ResSaveXml(const TiXmlElement& root, const std::wstring& path);

// Replaces the file with the bytes; true only when the whole new file is in place.
bool ResReplaceFile(const std::wstring& path, const void* data, size_t size);

// Whether the element has more than kResMaxListItems children of that name; sets *error then.
bool ResTooMany(const TiXmlElement* parent, const char* name, std::string* error);

void ResSetError(std::string* error, const std::string& text);

}  // namespace kelm
