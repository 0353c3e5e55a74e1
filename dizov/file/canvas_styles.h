// The recent canvas sizes that the new-canvas dialog offers (style.xml): most recent first, at
// most kMaxAdded entries kept when sizes are added.
#pragma once

#include <string>
#include <vector>

namespace kelm {

struct TDizovStyle {
  double width = 0;
  double height = 0;
  int widthUnit = 0;  // 0 pixel, 1 centimetre, 2 inch
  int heightUnit = 0;
  int dpi = 0;
};

class CDizovStyles {
 public:
  // True only when the whole new file replaced the old one.
  bool Save(const wchar_t* path) const;
  // Appends the file's presets. A missing or damaged file adds nothing; a number that does not
  // convert ends the reading there, keeping the presets before it. False in both cases, with
  // *error (when given) saying why.
  bool Open(const wchar_t* path, std::string* error = nullptr);
  // Sizes within 0.01 of each other, the same units and the same dpi.
  static bool SameStyle(const TDizovStyle* a, const TDizovStyle* b);
  // Puts the preset first. False when an equal entry was moved to the front (it takes the
  // preset's exact values), true when the list gained an entry (the oldest drops out past
  // kMaxAdded).
  bool Add(const TDizovStyle* style);
  // Nothing for an index outside the list.
  void Remove(int index);

  const std::vector<TDizovStyle>& Styles() const { return styles_; }
  std::vector<TDizovStyle>& Styles() { return styles_; }

  static constexpr size_t kMaxAdded = 32;
  static constexpr double kFallbackSize = 512;
  static constexpr int kFallbackDpi = 600;

 private:
  std::vector<TDizovStyle> styles_;
};

}  // namespace kelm
