// The companion files of a native save (".vli" or ".vlp"), each switched by a setting: a dated
// backup of the file about to be overwritten, a PNG thumbnail and a UTF-16 text file of the
// document's text objects. The document window fills the settings from its configuration and
// calls BackupAuto before its writers run, SaveThumbAuto and SaveTextAuto after a successful
// save. Every file is written through a replacement (temporary file renamed over the target),
// so a crash in the middle leaves the earlier file whole.
#pragma once

#include <ctime>
#include <functional>
#include <string>

class CMainConfig;

namespace kelm {
class CDizovEngine;
class CImage32;
}  // namespace kelm

// The "MainWindow" keys that switch the companions.
struct TCompanionSettings {
  bool autoBackup = false;
  std::wstring autoBackupFolderName = L"_backup_";
  bool thumbSave = false;
  bool thumbFolder = true;
  std::wstring thumbFolderName = L"_thumb_";
  int thumbWidth = 256;
  bool textSave = false;
};

// The switches and names as the main configuration holds them.
TCompanionSettings CompanionSettings(const CMainConfig& config);

// The default names of the two subfolders, used when the configured one is not a plain name.
inline constexpr wchar_t kDefaultBackupFolder[] = L"_backup_";
inline constexpr wchar_t kDefaultThumbFolder[] = L"_thumb_";

// The configured folder name when it is a single plain name (no separator, not "." or ".."),
// else the fallback: the names come from config.xml and end up in paths.
std::wstring CompanionFolderName(const std::wstring& name, const wchar_t* fallback);

// Year (no leading zeros), month, day, "-", hour, minute, "-", second; two digits each after
// the year.
std::wstring DayTimeFilename(const std::tm& local);

// Copies src over dst through a replacement: dst is either the old file or the whole copy.
bool CopyFileReplacing(const std::wstring& src, const std::wstring& dst);

// The UTF-16 little-endian code units of a text, two bytes each, without mark or terminator.
std::string Utf16LeBytes(const std::wstring& text);

// The text file's bytes: BOM FF FE, then for each text object of each vector layer its
// non-empty lines each followed by LF and one more LF; empty when no object gave a line.
std::string CompanionTextBytes(const kelm::CDizovEngine& engine);

// The thumbnail as a 24-bit RGB PNG (kelm::SavePng24, no profile), replacing the file whole.
bool WriteThumbnailPng(const kelm::CImage32& image, const std::wstring& path);

class CSaveCompanions {
 public:
  // Writes a 24-bit RGB PNG of the image; false on failure.
  using TPngWriter = std::function<bool(const kelm::CImage32& image, const std::wstring& path)>;

  // The backup copy (copies of ".vli" also take the ".vlibin" beside it) into
  // F + backup folder + "/" + N + "_" + stamp + E. A failed copy shows the backup warning
  // (owned by owner) and stops further copies; the save goes on either way. Returns whether a
  // backup was made.
  bool BackupAuto(const std::wstring& path, const std::wstring& extLower, void* owner) const;
  // The thumbnail: the canvas fitted into a square of "ThumbWidth" (never enlarged) and written
  // through the PNG writer. False when switched off or when no writer is installed.
  bool SaveThumbAuto(kelm::CDizovEngine& engine, const std::wstring& path) const;
  // The text file F + N + "_t.txt"; false when switched off or when there is no line.
  bool SaveTextAuto(const kelm::CDizovEngine& engine, const std::wstring& path) const;
  // The date stamp of now.
  std::wstring DayTimeFilename() const;

  // Where the three files of a document saved at path go.
  std::wstring BackupPath(const std::wstring& path, const std::wstring& stamp, const std::wstring& ext) const;
  std::wstring ThumbPath(const std::wstring& path) const;
  static std::wstring TextPath(const std::wstring& path);
  // The thumbnail's size for a canvas.
  void ThumbSize(int canvasWidth, int canvasHeight, int* width, int* height) const;

  TCompanionSettings settings;
  // The local time for the stamp; the system's by default.
  std::function<std::tm()> localTime;
  // The 24-bit PNG writer of the thumbnail (WriteThumbnailPng); tests put in their own.
  TPngWriter pngWriter = &WriteThumbnailPng;
};
