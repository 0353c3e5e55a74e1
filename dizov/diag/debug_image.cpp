/*
 * Turns images of several depths into numbered picture files and lines of text into numbered text
 * files. Wider forms are first narrowed and handed to the Dump of the narrower depth, which tests
 * Enabled again. A number is taken in DumpPath, which just the last step of such a chain calls, so
 * one dump uses one number however many conversions it went through. The folder, the flag and the
 * counter are shared by the whole process.
 */
#include "dizov/diag/debug_image.h"

#include <charconv>

#include "kelm/base/dirty_rect.h"
#include "kelm/base/file.h"
#include "kelm/format/save_bitmap.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_depth.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace {

// Constant-initialised, so a dump made from another static constructor finds an empty folder and
// returns instead of reading a string not yet built.
constinit std::wstring gFolder;

constexpr TBpp32 kCheckerLight = TBpp32::FromValue(0xFFE0E0E0u);
constexpr TBpp32 kCheckerDark = TBpp32::FromValue(0xFFC0C0C0u);
// The checkerboard's period: two squares of 8 pixels.
constexpr int kCheckerPeriod = 16;
// Opaque, so the checkerboard does not show through the marker.
constexpr TBpp32 kMarkerColor = TBpp32::FromValue(0xFF00FF00u);
constexpr int kMarkerSize = 8;
constexpr int kDirtyPitch = 128;
// 2 + 124 + 2 fills the pitch of 128, which leaves a black gap of 4 pixels between neighbouring
// dirty cells.
constexpr int kDirtyMargin = 2;
constexpr int kDirtySquare = 124;

// The picture of a 32-bit image: the image over the checkerboard, then saved.
void SaveOverChecker(CImage32& copy, const std::wstring& name) {
  // The checkerboard is merged into the image passed in, so callers hand over a private copy and
  // not the engine's own picture.
  copy.MergeChecker(kCheckerLight, kCheckerDark, kCheckerPeriod);
  SaveBitmap32(copy, CDizovDebugImage::DumpPath(name, CDizovDebugImage::KIND_PICTURE),
               CDizovDebugImage::kDpi, nullptr);
}

}  // namespace

bool CDizovDebugImage::Enabled() { return enabled_.load(std::memory_order_relaxed) && !gFolder.empty(); }

void CDizovDebugImage::SetEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_relaxed); }

void CDizovDebugImage::SetFolder(const std::wstring& folder) {
  // Folder() returns a reference to this same string, so a caller may pass it straight back; the
  // assignment is then skipped.
  if (&folder != &gFolder) gFolder = folder;
}

const std::wstring& CDizovDebugImage::Folder() { return gFolder; }

std::wstring CDizovDebugImage::DumpPath(const std::wstring& name, int kind) {
  // Taken before the kind is checked, so an unknown kind uses up a number too. Relaxed order is
  // enough: threads need different numbers, and no other data is published through the counter.
  const int n = counter_.fetch_add(1, std::memory_order_relaxed);
  const wchar_t* extension = kind == KIND_PICTURE ? L".bmp" : kind == KIND_TEXT ? L".txt" : nullptr;
  if (extension == nullptr) return {};
  char digits[16];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  std::wstring path = gFolder;
  // Number 7 has one digit, so pad starts at 3 and gives 0007; 12345 makes pad -1 and gets no
  // zeros.
  for (ptrdiff_t pad = 4 - (r.ptr - digits); pad > 0; --pad) path += L'0';
  for (const char* p = digits; p != r.ptr; ++p) path += wchar_t(*p);
  if (!name.empty()) path += L'_' + name;
  path += extension;
  return path;
}

void CDizovDebugImage::Dump(const CImage32& image, const std::wstring& name) {
  if (!Enabled()) return;
  CImage32 copy(image);
  SaveOverChecker(copy, name);
}

void CDizovDebugImage::Dump(const CImage64& image, const std::wstring& name) {
  if (!Enabled()) return;
  CImage32 narrow;
  ConvertDepth(narrow, image);
  Dump(narrow, name);
}

void CDizovDebugImage::Dump(const CImageTile<CImage32, 128>& image, const std::wstring& name) {
  if (!Enabled()) return;
  CImage32 plain;
  // The exported image is already private to this call, so it goes to SaveOverChecker without the
  // extra copy that the plain 32-bit form needs.
  image.Export(&plain);
  SaveOverChecker(plain, name);
}

void CDizovDebugImage::Dump(const CImageTile<CImage64, 128>& image, const std::wstring& name) {
  if (!Enabled()) return;
  CImageTile<CImage32, 128> narrow;
  ConvertDepth(narrow, image);
  Dump(narrow, name);
}

void CDizovDebugImage::Dump(const CImage16& image, const std::wstring& name) {
  if (!Enabled()) return;
  CImage8 narrow;
  ConvertDepth(narrow, image);
  Dump(narrow, name);
}

void CDizovDebugImage::Dump(const CImage8& image, const std::wstring& name) {
  if (!Enabled()) return;
  SaveBitmap8(image, DumpPath(name, KIND_PICTURE), kDpi, nullptr);
}

void CDizovDebugImage::Dump(const CImageTile<CImage16, 128>& image, const std::wstring& name) {
  if (!Enabled()) return;
  CImageTile<CImage8, 128> narrow;
  ConvertDepth(narrow, image);
  Dump(narrow, name);
}

void CDizovDebugImage::Dump(const CImageTile<CImage8, 128>& image, const std::wstring& name) {
  if (!Enabled()) return;
  SaveBitmap8(image, DumpPath(name, KIND_PICTURE), kDpi, nullptr);
}

void CDizovDebugImage::Dump(const CImage1& image, const std::wstring& name) {
  if (!Enabled()) return;
  SaveBitmap1(image, DumpPath(name, KIND_PICTURE), kDpi, nullptr);
}

void CDizovDebugImage::Dump(const CImageTile<CImage1, 128>& image, const std::wstring& name) {
  if (!Enabled()) return;
  SaveBitmap1(image, DumpPath(name, KIND_PICTURE), kDpi, nullptr);
}

void CDizovDebugImage::Dump(const CDirtyRect& dirty, const std::wstring& name) {
  if (!Enabled()) return;
  CImage32 picture(dirty.Width(), dirty.Height());
  picture.Fill(TBpp32::FromValue(0xFF000000u));
  for (int i = 0; i < dirty.TileHeight(); ++i) {
    for (int j = 0; j < dirty.TileWidth(); ++j) {
      const CDirtyRect::DirtyInfo* cell = dirty.Tile(j, i);
      if (cell == nullptr || !cell->dirty) continue;
      // The cell in column 3, row 1 is drawn from (386, 130) to (509, 253).
      picture.Fill(j * kDirtyPitch + kDirtyMargin, i * kDirtyPitch + kDirtyMargin, kDirtySquare,
                   kDirtySquare, TBpp32::FromValue(0xFFFFFFFFu));
    }
  }
  SaveBitmap32(picture, DumpPath(name, KIND_PICTURE), kDpi, nullptr);
}

void CDizovDebugImage::Dump(const std::wstring& name) {
  if (!Enabled()) return;
  CImage32 marker(kMarkerSize, kMarkerSize);
  marker.Fill(kMarkerColor);
  Dump(marker, name);
}

void CDizovDebugImage::Dump(const std::vector<std::string>& lines, const std::wstring& name) {
  if (!Enabled()) return;
  const std::wstring path = DumpPath(name, KIND_TEXT);
  CFileReplace out;
  if (!out.Open(path)) return;
  for (const std::string& line : lines) {
    // An empty entry still gets its line feed, so it keeps its place as a blank line in the file.
    if (!line.empty()) out.File().Write(line.data(), int64_t(line.size()));
    out.File().Write("\n", 1);
  }
  out.Commit();
}

}  // namespace kelm
