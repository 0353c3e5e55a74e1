/*
 * Turns description text into a TinyXML tree, with the checks ahead of the recursive parser. A
 * file is tested for size, read, and then joins the in-memory path in VliParseDescription, which
 * tests length, encoding and nesting. Both entry points clear doc first.
 */
#include "dizov/file/vli_description.h"

#include <tinyxml.h>

#include <cctype>
#include <cstdio>

#include "kelm/base/charcode.h"
#include "kelm/base/file.h"

namespace kelm {

// For "<a><b/></a>" depth runs 1, 2, 1, 0, so maxDepth 1 refuses it at "<b". "<?" and "<!" match
// no branch. Stopping at i + 1 < length keeps next inside the text.
bool VliDepthWithin(const char* text, size_t length, int maxDepth) {
  int depth = 0;
  for (size_t i = 0; i + 1 < length; ++i) {
    const char c = text[i], next = text[i + 1];
    if (c == '<' && next == '/') {
      --depth;
    } else if (c == '/' && next == '>') {
      --depth;
    } else if (c == '<' && (std::isalpha(static_cast<unsigned char>(next)) || next == '_' ||
                            (static_cast<unsigned char>(next) & 0x80) != 0)) {
      if (++depth > maxDepth) return false;
    }
  }
  return true;
}

bool VliParseDescription(TiXmlDocument& doc, const char* text, size_t length) {
  doc.Clear();
  if (text == nullptr || length == 0 || length > kVliMaxDescriptionBytes) return false;
  if (!IsUtf8(text, length) || !VliDepthWithin(text, length, kVliMaxDescriptionDepth)) return false;
  // Through a stream, as a file is read: TinyXML then turns CR LF into LF the same way.
  FILE* stream = fmemopen(const_cast<char*>(text), length, "rb");
  if (stream == nullptr) return false;
  const bool parsed = doc.LoadFile(stream, TIXML_DEFAULT_ENCODING);
  std::fclose(stream);
  if (!parsed || doc.Error()) {
    // A parse that fails midway can leave nodes behind; clearing them keeps doc empty on failure.
    doc.Clear();
    return false;
  }
  return true;
}

bool VliLoadDescription(TiXmlDocument& doc, const std::wstring& path) {
  doc.Clear();
  if (GetFileSize(path) > kVliMaxDescriptionBytes) return false;
  CFileRead file;
  if (!file.Open(path)) return false;
  return VliParseDescription(doc, reinterpret_cast<const char*>(file.Buffer()), size_t(file.Length()));
}

}  // namespace kelm
