// What the MQO and OBJ readers share: the file as one text, its lines and space-separated
// tokens, and numbers that must convert and stay within the limits below.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelm {
class CFileRead;
}

namespace kelm::model_detail {

// Larger model files are refused before anything is read: the text is held whole.
inline constexpr uint64_t kMaxModelFile = uint64_t(512) << 20;
// Coordinates beyond this are no model a guide needs, and their products would overflow.
inline constexpr double kMaxCoordinate = 1e12;

// The file read into file, and its text up to the first NUL byte; false when it cannot be read
// or is too large.
bool ReadModelText(const std::wstring& path, CFileRead* file, std::string_view* text);

// Calls f(line) for every non-empty line between '\n's; stops early when f returns false, and
// returns false then.
template <class F>
bool ForEachLine(std::string_view text, F&& f) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start && !f(text.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

// The tokens of line between single spaces, empty ones dropped.
void SplitSpaces(std::string_view line, std::vector<std::string_view>* tokens);
// The first of them, empty for a line of spaces: a line's kind is known before it is split.
std::string_view FirstToken(std::string_view line);

// ToDouble and ToInt without their exception: false for text that is no number; a coordinate
// must also be finite and within kMaxCoordinate.
bool ParseCoordinate(std::string_view token, double* v);
bool ParseIndex(std::string_view token, int32_t* v);

}  // namespace kelm::model_detail
