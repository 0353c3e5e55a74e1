// The pattern folders' rules that need no file system: which files are patterns, the cache file
// name of a pattern, which names may become a pattern folder or file, the remembered selection
// per folder, and the two cached pictures made from a pattern.
#pragma once

#include <array>
#include <string>
#include <utility>

#include "kelm/image/img_32.h"

namespace kelm {

constexpr int kPatternThumbSide = 50;
constexpr int kPatternLoopWidth = 256;
constexpr int kPatternLoopHeight = 128;

// ".bmp", ".tga", ".jpg", ".jpeg", ".png" or ".psd" in any case.
bool IsPatternFile(const std::wstring& fileName);
// Name without extension, "_", extension without its dot, ".png": "stone.jpg" → "stone_jpg.png",
// "stone" → "stone_.png". Patterns of one stem with different extensions never share a cache.
std::wstring PatternCacheName(const std::wstring& fileName);
// A name that stays inside the folder it is made in: not empty, no '/' or '\\', not "." or "..".
bool IsPatternItemName(const std::wstring& name);

// Active index and scroll position remembered for the first 64 pattern folders.
class CPatternListState {
 public:
  static constexpr int kFolders = 64;
  // Ignored outside 0..63.
  void Store(int folder, int activeIndex, int scrollPos);
  // (active index, scroll position); (0, 0) outside 0..63, where nothing is remembered.
  std::pair<int, int> Restore(int folder) const;

 private:
  std::array<std::pair<int, int>, kFolders> states_{};
};

// The 50 x 50 thumbnail: transparent, the pattern fitted keeping its aspect ratio (small ones
// enlarged) by area cover, centred, with a half-opaque black frame round the fitted picture.
// False, thumb untouched, for an empty source.
bool MakePatternThumb(const CImage32& source, CImage32& thumb);
// The 256 x 128 loop picture: transparent, the pattern tiled from its top-left corner. False,
// loop untouched, for an empty source.
bool MakePatternLoop(const CImage32& source, CImage32& loop);

}  // namespace kelm
