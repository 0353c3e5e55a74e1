// Loading a native description with limits checked before TinyXML sees it: TinyXML parses
// nested elements by recursion, so a deep enough file would exhaust the stack.
#pragma once

#include <cstddef>
#include <string>

class TiXmlDocument;

namespace kelm {

// Largest description read, and deepest nesting of elements.
constexpr size_t kVliMaxDescriptionBytes = size_t(256) << 20;
constexpr int kVliMaxDescriptionDepth = 200;

// Whether the text stays within the nesting limit (a conservative scan: every "<" that opens a
// name counts as an element, every "</" and "/>" closes one).
bool VliDepthWithin(const char* text, size_t length, int maxDepth);

// Parses text (length bytes, not NUL-terminated) into doc. False, with doc empty, for an empty
// or oversized text, text that is not UTF-8, nesting beyond the limit, or a parse error.
bool VliParseDescription(TiXmlDocument& doc, const char* text, size_t length);
// The same for a file.
bool VliLoadDescription(TiXmlDocument& doc, const std::wstring& path);

}  // namespace kelm
