#include "kelm/threed/model_mqo.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "kelm/base/file.h"
#include "kelm/threed/model_input.h"

namespace kelm {

namespace {

bool IsMqoBlank(char c) { return c == '\t' || c == '\n' || c == '\r'; }

std::string_view MqoDigits(std::string_view token, std::string* out) {
  out->clear();
  for (char c : token) {
    if (c >= '0' && c <= '9') out->push_back(c);
  }
  return *out;
}

// Face corner k of a face line (tokens 1 .. n), offset by the objects read before; false when it
// does not convert or names no vertex read so far.
bool MqoCorner(std::string_view token, int64_t base, int count, std::string* scratch,
               int* corner) {
  int32_t v = 0;
  if (!model_detail::ParseIndex(MqoDigits(token, scratch), &v)) return false;
  const int64_t i = int64_t(v) + base;
  if (i < 0 || i >= count) return false;
  *corner = int(i);
  return true;
}

}  // namespace

std::string getNumberPart(const std::string& text) {
  std::string out;
  MqoDigits(text, &out);
  return out;
}

std::string removeTab(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (!IsMqoBlank(c)) out.push_back(c);
  }
  return out;
}

bool OpenMqo(const std::wstring& path, CVertices3D* vertices, CMesh3D* mesh) {
  CFileRead file;
  std::string_view text;
  if (!model_detail::ReadModelText(path, &file, &text)) return false;
  bool inVertex = false, inFace = false;
  int64_t base = 0;
  std::string clean, digits;
  std::vector<std::string_view> tokens;
  const bool read = model_detail::ForEachLine(text, [&](std::string_view line) {
    // Tabs, CR and LF are taken out of each token; taking them out of the line first gives the
    // same tokens, since only spaces separate. Where they only indent and end the line, that is
    // trimming; only a line with one inside is copied.
    size_t first = 0, last = line.size();
    while (first < last && IsMqoBlank(line[first])) ++first;
    while (last > first && IsMqoBlank(line[last - 1])) --last;
    line = line.substr(first, last - first);
    bool inner = false;
    for (char c : line) inner = inner || IsMqoBlank(c);
    if (inner) {
      clean.clear();
      for (char c : line) {
        if (!IsMqoBlank(c)) clean.push_back(c);
      }
      line = clean;
    }
    model_detail::SplitSpaces(line, &tokens);
    if (tokens.empty()) return true;
    if (inVertex && tokens.size() == 3) {
      double p[3];
      for (int k = 0; k < 3; ++k) {
        if (!model_detail::ParseCoordinate(tokens[size_t(k)], &p[k])) return false;
      }
      vertices->Add(p[0], p[1], p[2]);
    }
    if (inFace && tokens.size() >= 4) {
      int32_t n = 0;
      if (!model_detail::ParseIndex(tokens[0], &n)) return false;
      // A quad line needs five tokens; a shorter one is as odd as any other corner count.
      if (n == 3 || (n == 4 && tokens.size() >= 5)) {
        int c[4] = {0, 0, 0, 0};
        for (int k = 0; k < n; ++k) {
          if (!MqoCorner(tokens[size_t(k + 1)], base, vertices->Num(), &digits, &c[k])) {
            return false;
          }
        }
        if (n == 3) mesh->Add(c[0], c[1], c[2]);
        if (n == 4) mesh->Add(c[0], c[1], c[2], c[3]);
      }
    }
    if (tokens[0] == "vertex") {
      inVertex = true;
    } else if (tokens[0] == "face") {
      inFace = true;
    } else if (tokens[0] == "}") {
      if (inFace) base = vertices->Num();
      inVertex = inFace = false;
    }
    return true;
  });
  if (!read) return false;
  mesh->Inverse();
  return true;
}

}  // namespace kelm
