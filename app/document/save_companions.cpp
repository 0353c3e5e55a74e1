/*
 * Writes the files that accompany a saved document: a dated backup copy, a PNG thumbnail and a
 * text file with the wording of its text objects. The settings decide which of them are made, and
 * the path helpers derive every name from the document's own path. Backup and text go through a
 * replacement file that takes the target's place only on commit, so an interrupted write leaves
 * the older file standing. The thumbnail goes through an exchangeable writer function.
 */
#include "app/document/save_companions.h"

#include <algorithm>
#include <vector>

#include "app/frame/main_config.h"
#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/message_text.h"
#include "dizov/model/vector_object.h"
#include "dizov/view/view_mipmap.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"
#include "kelm/base/rect.h"
#include "kelm/base/sys.h"
#include "kelm/format/save_png.h"
#include "kelm/image/img_32.h"

namespace {

// Upper limit of the copy buffer, 64 KiB, so that a large document is not read into memory whole.
constexpr int64_t kCopyPiece = 1 << 16;

std::wstring TwoDigits(int v) {
  std::wstring s = std::to_wstring(v);
  return v < 10 ? L"0" + s : s;
}

// The document's folder (with its '/'), its base name without extension.
std::wstring BaseName(const std::wstring& path) {
  const std::wstring name = kelm::GetFileName(path);
  const std::wstring ext = kelm::GetFileExt(name);
  return name.substr(0, name.size() - ext.size());
}

// Creates folder unless it exists; a failure shows up when the file inside cannot be written.
void EnsureFolder(const std::wstring& folder) {
  if (!kelm::IsFolderExists(folder)) kelm::NCreateDir(folder);
}

std::wstring BackupFailedText() {
  return kelm::SLocale() == kelm::SLOCALE_JAPANESE
             ? L"バックアップに失敗しました\n\n- ディスク容量が不足している\n- "
               L"ディスクが書き込み禁止になっている\n\n可能性があります"
             : L"Failed to backup.\n\nDisk capacity may be insufficient, or a disk may be write-protected.";
}

}  // namespace

// Takes a copy of the values, so a later change in the configuration has no effect until this is
// called again.
TCompanionSettings CompanionSettings(const CMainConfig& config) {
  TCompanionSettings s;
  s.autoBackup = config.autoBackup;
  s.autoBackupFolderName = config.autoBackupFolderName;
  s.thumbSave = config.thumbSave;
  s.thumbFolder = config.thumbFolder;
  s.thumbFolderName = config.thumbFolderName;
  s.thumbWidth = config.thumbWidth;
  s.textSave = config.textFile;
  return s;
}

// The name comes from the settings. One that is no valid file name, or that means the current or
// parent folder, gives way to the fallback, so the companions always land in a folder below the
// document's.
std::wstring CompanionFolderName(const std::wstring& name, const wchar_t* fallback) {
  if (!kelm::IsGoodFilename(name) || name == L"." || name == L"..") return fallback;
  return name;
}

std::wstring DayTimeFilename(const std::tm& t) {
  // The fields of std::tm count years from 1900 and months from 0. 5 March 2024, 09:07:02 becomes
  // "20240305-0907-02"; the fixed width makes names sort by time.
  return std::to_wstring(t.tm_year + 1900) + TwoDigits(t.tm_mon + 1) + TwoDigits(t.tm_mday) + L"-" +
         TwoDigits(t.tm_hour) + TwoDigits(t.tm_min) + L"-" + TwoDigits(t.tm_sec);
}

bool CopyFileReplacing(const std::wstring& src, const std::wstring& dst) {
  kelm::CFileSeek in;
  if (!in.OpenRead(src)) return false;
  const uint64_t size = kelm::GetFileSize(src);
  kelm::CFileReplace out;
  if (!out.Open(dst)) return false;
  // The buffer is as large as the file but stays between 1 byte and the limit: 10 bytes need 10,
  // 100000 are copied through 65536, and an empty file still gets a valid pointer.
  std::vector<uint8_t> buffer(size_t(std::clamp<uint64_t>(size, 1, kCopyPiece)));
  kelm::CFileSeek::ReadAndWrite(out.File(), in, buffer.data(), int64_t(buffer.size()), int64_t(size));
  if (in.ReadFailed()) return false;  // the replacement is abandoned, dst stays as it was
  return out.Commit();
}

std::string Utf16LeBytes(const std::wstring& text) {
  std::string bytes;
  // Low byte first: "A" becomes 41 00. A character beyond U+FFFF arrives as two units and takes
  // four bytes.
  for (char16_t u : kelm::unicode_to_utf16(text)) {
    bytes.push_back(char(u & 0xFF));
    bytes.push_back(char(u >> 8));
  }
  return bytes;
}

// Walks the vector layers in order and collects the text objects. Each line that is not empty ends
// in a line feed, and one more follows each object: lines "A" and "B" give "A", "B" and a blank
// line. An empty result means there is nothing to write.
std::string CompanionTextBytes(const kelm::CDizovEngine& engine) {
  std::wstring all;
  for (int i = 0; i < engine.LayerNum(); ++i) {
    const kelm::CDizovLayer* layer = engine.LayerAt(i);
    if (layer == nullptr || !layer->IsVector()) continue;
    const auto& list = layer->Vector().List();
    for (int k = 0; k < list.num; ++k) {
      const kelm::CDizovVector* object = list.items[k];
      if (object == nullptr || object->prop.type != kelm::VECTOR_TEXT) continue;
      const kelm::CTextBalloon& text = object->Text();
      for (int n = 0; n < text.LineNum(); ++n) {
        const std::wstring line = text.Line(n);
        if (line.empty()) continue;
        all += line;
        all += L'\n';
      }
      all += L'\n';
    }
  }
  // Only line feeds: no object gave a line.
  if (all.find_first_not_of(L'\n') == std::wstring::npos) return {};
  // FF FE is the byte order mark that tells a reader the text is UTF-16, low byte first.
  return "\xFF\xFE" + Utf16LeBytes(all);
}

std::wstring CSaveCompanions::DayTimeFilename() const {
  std::tm t{};
  // A clock function set from outside takes precedence, which allows a fixed time; otherwise the
  // system's local time is used.
  if (localTime) {
    t = localTime();
  } else {
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &t);
  }
  // The leading colons choose the free function; without them the name would find this member.
  return ::DayTimeFilename(t);
}

// For "/art/cat.vlp" the result is "/art/", the backup folder, then "cat_20240305-0907-02.vlp".
// The extension is a parameter because a two-part document needs two such names.
std::wstring CSaveCompanions::BackupPath(const std::wstring& path, const std::wstring& stamp,
                                         const std::wstring& ext) const {
  return kelm::GetFileFolder(path) + CompanionFolderName(settings.autoBackupFolderName, kDefaultBackupFolder) +
         L"/" + BaseName(path) + L"_" + stamp + ext;
}

// In a folder of its own the thumbnail keeps the plain name. Next to the document it gets "_t", so
// that "cat_t.png" does not overwrite a picture the user exported as "cat.png".
std::wstring CSaveCompanions::ThumbPath(const std::wstring& path) const {
  if (settings.thumbFolder) {
    return kelm::GetFileFolder(path) + CompanionFolderName(settings.thumbFolderName, kDefaultThumbFolder) +
           L"/" + BaseName(path) + L".png";
  }
  return kelm::GetFileFolder(path) + BaseName(path) + L"_t.png";
}

std::wstring CSaveCompanions::TextPath(const std::wstring& path) {
  return kelm::GetFileFolder(path) + BaseName(path) + L"_t.txt";
}

// Copies the file as it stands on disk at the time of the call, and a path with no file yet has
// nothing to back up. The extension is compared as given, so the caller has to pass it in lower
// case.
bool CSaveCompanions::BackupAuto(const std::wstring& path, const std::wstring& extLower, void* owner) const {
  if (!settings.autoBackup || !kelm::IsFileExists(path)) return false;
  if (extLower != L".vlp" && extLower != L".vli") return false;
  EnsureFolder(kelm::GetFileFolder(path) + CompanionFolderName(settings.autoBackupFolderName, kDefaultBackupFolder));
  // Taken once for both files: a .vli document and its .vlibin belong together, and a second
  // reading of the clock could give them different names.
  const std::wstring stamp = DayTimeFilename();
  bool ok = CopyFileReplacing(path, BackupPath(path, stamp, extLower));
  // The second part is copied only after the first has succeeded; a failure of either brings up
  // the one warning.
  if (ok && extLower == L".vli") {
    ok = CopyFileReplacing(kelm::ChangeFileExt(path, L".vlibin"), BackupPath(path, stamp, L".vlibin"));
  }
  if (!ok) kelm::NDialog::Show(owner, BackupFailedText(), kelm::NDialog::TYPE_WARNING, kelm::NDialog::BUTTON_OK);
  return ok;
}

void CSaveCompanions::ThumbSize(int canvasWidth, int canvasHeight, int* width, int* height) const {
  const int longer = std::max(canvasWidth, canvasHeight);
  // The box is never larger than the canvas, so small pictures are not enlarged: with a setting of
  // 256, a 100 x 50 canvas stays 100 x 50, while 2000 x 1000 becomes 256 x 128.
  const int box = std::max(1, std::min(settings.thumbWidth, longer));
  const kelm::NRECT r = kelm::FitRect(box, box, canvasWidth, canvasHeight);
  *width = std::max(1, r.width);
  *height = std::max(1, r.height);
}

bool WriteThumbnailPng(const kelm::CImage32& image, const std::wstring& path) {
  return kelm::SavePng24(path, &image, nullptr, nullptr);
}

bool CSaveCompanions::SaveThumbAuto(kelm::CDizovEngine& engine, const std::wstring& path) const {
  if (!settings.thumbSave || !pngWriter) return false;
  int w = 0, h = 0;
  ThumbSize(engine.Width(), engine.Height(), &w, &h);
  kelm::CImage32 image;
  image.Resize(w, h);
  kelm::CDizovViewMisc::DrawThumbnail(&engine, &image);
  // The folder has to exist before the writer is called, as the path from ThumbPath then points
  // into it.
  if (settings.thumbFolder) {
    EnsureFolder(kelm::GetFileFolder(path) + CompanionFolderName(settings.thumbFolderName, kDefaultThumbFolder));
  }
  pngWriter(image, ThumbPath(path));
  return true;
}

bool CSaveCompanions::SaveTextAuto(const kelm::CDizovEngine& engine, const std::wstring& path) const {
  if (!settings.textSave) return false;
  const std::string bytes = CompanionTextBytes(engine);
  // A document without text creates no file, and a text file from an earlier save is left as it
  // is.
  if (bytes.empty()) return false;
  kelm::CFileReplace out;
  if (out.Open(TextPath(path))) {
    out.File().Write(bytes.data(), int64_t(bytes.size()));
    out.Commit();
  }
  return true;
}
