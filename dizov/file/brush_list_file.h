// The brush window's lists between runs: a brush list (brush.xml, eraser.xml) holds every brush
// as a brush element with the list's named groups, the selected brush and the scroll position;
// the size list (brush_size.xml) holds the brush-size presets.
#pragma once

#include <string>
#include <vector>

namespace kelm {

class CBrushInfo;

// A named part of the brush list that the list view can fold; a new group is expanded.
struct CBrushListGroup {
  bool expand = true;
  std::wstring name;

  friend bool operator==(const CBrushListGroup&, const CBrushListGroup&) = default;
};

class CDizovFileBrush {
 public:
  CDizovFileBrush() = delete;

  // True only when the whole new file replaced the old one.
  static bool SaveList(std::wstring path, const std::vector<CBrushInfo>& brushes,
                       const std::vector<CBrushListGroup>& groups, int index, int scrollPos);
  // *index becomes 0 first, whatever follows. A missing or unreadable file leaves the lists
  // and *scrollPos as they were and gives false (*error, when given, says why). Otherwise
  // every Brush element becomes an entry, also one its reader rejects; a group number outside
  // the groups becomes -1. True when at least one brush read well.
  static bool OpenList(std::wstring path, std::vector<CBrushInfo>& brushes,
                       std::vector<CBrushListGroup>& groups, int* index, int* scrollPos,
                       std::string* error = nullptr);

  static constexpr int kListVersion = 1;
};

class CDizovFileBrushSize {
 public:
  CDizovFileBrushSize() = delete;

  static bool SaveList(const wchar_t* path, const std::vector<double>& sizes);
  // Replaces the sizes with the file's, each clamped to 0.1 .. 2000 (a value that is not a
  // number is left out, "nan" reads 0.1). False, sizes untouched, for a missing or damaged
  // file or one without Sizes; otherwise true when at least one size was read.
  static bool OpenList(const wchar_t* path, std::vector<double>& sizes,
                       std::string* error = nullptr);

  static constexpr double kMin = 0.1, kMax = 2000;
};

}  // namespace kelm
