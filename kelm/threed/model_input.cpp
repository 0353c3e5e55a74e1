/*
 * Loads a model file as text and cuts it into tokens and checked numbers. The text and tokens are
 * views into the file's buffer, not copies, so the CFileRead passed to ReadModelText must outlive
 * them.
 */
#include "kelm/threed/model_input.h"

#include <cmath>
#include <cstring>

#include "kelm/base/config_file.h"
#include "kelm/base/file.h"

namespace kelm::model_detail {

bool ReadModelText(const std::wstring& path, CFileRead* file, std::string_view* text) {
  if (GetFileSize(path) > kMaxModelFile) return false;
  // The length is tested again on the opened file, which may have changed since the first test.
  if (!file->Open(path) || file->Length() > kMaxModelFile) return false;
  const char* data = reinterpret_cast<const char*>(file->Buffer());
  const void* nul = std::memchr(data, 0, size_t(file->Length()));
  *text = std::string_view(data, nul != nullptr ? size_t(static_cast<const char*>(nul) - data)
                                                : size_t(file->Length()));
  return true;
}

void SplitSpaces(std::string_view line, std::vector<std::string_view>* tokens) {
  tokens->clear();
  size_t start = 0;
  while (start < line.size()) {
    size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    // Neighbouring spaces make an empty piece, which is dropped: "a  b" gives "a" and "b".
    if (end > start) tokens->push_back(line.substr(start, end - start));
    start = end + 1;
  }
}

bool ParseCoordinate(std::string_view token, double* v) {
  return TryToDouble(token, v) && std::isfinite(*v) && std::fabs(*v) <= kMaxCoordinate;
}

bool ParseIndex(std::string_view token, int32_t* v) { return TryToInt(token, v); }

std::string_view FirstToken(std::string_view line) {
  const size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  // Without a later space, find gives npos and substr cuts the oversized count at the end of the
  // line.
  return line.substr(start, line.find(' ', start) - start);
}

}  // namespace kelm::model_detail
