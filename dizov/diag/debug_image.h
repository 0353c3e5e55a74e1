// The debug image dumper: writes intermediate images and text of the engine to numbered files in
// a debug folder, so that a developer can follow an algorithm step by step. Pictures are BMP files
// at 600 dpi: 32-bit for colour (over a grey checkerboard), 8-bit grey for 8- and 16-bit values
// (stored as 255 - v, so density shows black on white), 1-bit for masks (set pixels black); text
// is each line followed by a line feed.
//
// File names: folder + the counter padded to 4 digits ("10000" after 9999) + "_" + name when one
// is given + ".bmp" or ".txt". The folder is a plain prefix, so it ends with its separator. The
// counter is never reset and grows by one for every path made, also when the write then fails.
//
// Off at start, and nothing in the program switches it on: dumping needs SetEnabled(true) and a
// folder. Every Dump tests that first, so while off it writes, converts and counts nothing.
//
// Threads: dumps may come from any thread (each path takes its own number); SetEnabled and
// SetFolder are for one thread while no dump runs.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "kelm/image/img_fwd.h"

namespace kelm {

class CDirtyRect;

class CDizovDebugImage {
 public:
  CDizovDebugImage() = delete;

  // What DumpPath makes.
  enum TKind : int { KIND_PICTURE = 0, KIND_TEXT = 1 };
  static constexpr int kDpi = 600;

  // Switched on and given a folder.
  static bool Enabled();
  static void SetEnabled(bool enabled);
  static void SetFolder(const std::wstring& folder);
  static const std::wstring& Folder();

  // The next file path (kind 0 ".bmp", 1 ".txt"); any other kind gives an empty path. Each call
  // uses up one number.
  static std::wstring DumpPath(const std::wstring& name, int kind);

  // Each writes exactly one file while enabled; the forms without a name dump without one.
  static void Dump(const CImage32& image, const std::wstring& name = {});
  static void Dump(const CImage64& image, const std::wstring& name = {});
  static void Dump(const CImageTile<CImage32, 128>& image, const std::wstring& name = {});
  static void Dump(const CImageTile<CImage64, 128>& image, const std::wstring& name = {});
  static void Dump(const CImage16& image, const std::wstring& name = {});
  static void Dump(const CImage8& image, const std::wstring& name = {});
  static void Dump(const CImageTile<CImage16, 128>& image, const std::wstring& name = {});
  static void Dump(const CImageTile<CImage8, 128>& image, const std::wstring& name = {});
  static void Dump(const CImage1& image, const std::wstring& name = {});
  static void Dump(const CImageTile<CImage1, 128>& image, const std::wstring& name = {});
  // A black picture of the grid with a white 124 x 124 square for each dirty cell, at
  // (column x 128 + 2, row x 128 + 2) whatever the grid's cell size.
  static void Dump(const CDirtyRect& dirty, const std::wstring& name = {});
  // A marker between other dumps: an 8 x 8 picture of opaque green.
  static void Dump(const std::wstring& name);
  // A text file.
  static void Dump(const std::vector<std::string>& lines, const std::wstring& name = {});

 private:
  static inline std::atomic<bool> enabled_{false};
  static inline std::atomic<int> counter_{0};
};

}  // namespace kelm
