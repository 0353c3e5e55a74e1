/*
 * Marks a document as in use through a file beside it, and remembers those files in a list in the
 * settings folder. LockAdd and LockRelease load the list, change at most one entry together with
 * its file, and write the list back, so lock.xml is the only record kept between calls.
 * LockReleaseAll works through the same list, while OpenCheck ignores it and looks only at the
 * file beside the document.
 */
#include "app/frame/lock_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>

#include "app/document/save_companions.h"
#include "dizov/model/message_text.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/base/sys.h"
#include "kelm/base/xml.h"

namespace {

constexpr wchar_t kUntitled[] = L"Untitled";
constexpr wchar_t kLockSuffix[] = L".lock";
constexpr wchar_t kListName[] = L"lock.xml";

bool EndsWithLock(const std::wstring& path) {
  const size_t n = std::char_traits<wchar_t>::length(kLockSuffix);
  // The path must be longer than the suffix: "a.lock" passes, a bare ".lock" does not.
  return path.size() > n && path.compare(path.size() - n, n, kLockSuffix) == 0;
}

// Deletes a regular file whose name ends in ".lock". A listed name comes from a file another
// program could have edited, and a link or a folder under that name is not ours to remove.
void RemoveLockFile(const std::wstring& path) {
  if (!EndsWithLock(path)) return;
  const std::string p = kelm::FileSystemPath(path);
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  ::unlink(p.c_str());
}

// Creates the lock file anew with the name's UTF-16LE bytes. Whatever stood there that is not a
// folder is removed first, and the new file is made exclusively, so a link planted under the
// name can never redirect the write.
void WriteLockFile(const std::wstring& path, const std::wstring& user) {
  const std::string p = kelm::FileSystemPath(path);
  struct stat st;
  if (::lstat(p.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return;
    ::unlink(p.c_str());
  }
  // O_EXCL makes the open fail if the name has come back since the unlink; nothing is written
  // then.
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string bytes = Utf16LeBytes(user);
  size_t done = 0;
  // write may take fewer bytes than asked, so the loop goes on from where it stopped. An error
  // ends it and leaves the file with what was written so far.
  while (done < bytes.size()) {
    const ssize_t k = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (k <= 0) break;
    done += size_t(k);
  }
  ::close(fd);
}

}  // namespace

void CLockInfo::GetLockList(const std::wstring& settingsFolder, std::vector<std::wstring>& list) {
  const std::wstring file = settingsFolder + kListName;
  if (!kelm::IsFileExists(file)) return;
  TiXmlDocument xml;
  if (!kelm::TiLoadFile(xml, file) || xml.Error()) return;
  TiXmlElement* root = xml.FirstChildElement("Files");
  if (root == nullptr) return;
  const int n = kelm::TiChildNum(root, "File");
  for (int i = 0; i < n; ++i) {
    // Entries are appended in file order, duplicates included, and the list is not cleared, so a
    // caller that wants only the stored names passes an empty one.
    list.push_back(kelm::AttributeNstring(kelm::TiChildElement(root, "File", i), "name"));
  }
}

void CLockInfo::SaveLockList(const std::wstring& settingsFolder, const std::vector<std::wstring>& list) {
  TiXmlDocument xml;
  xml.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
  TiXmlElement root("Files");
  for (const std::wstring& name : list) {
    TiXmlElement file("File");
    kelm::SetAttributeNstring(&file, "name", name);
    // TinyXML inserts a copy of the node, so the attribute has to be set before this call, and the
    // local element may go out of scope after it. The same holds for the root below.
    root.InsertEndChild(file);
  }
  xml.InsertEndChild(root);
  TiXmlPrinter printer;
  xml.Accept(&printer);
  kelm::CFileReplace out;
  if (!out.Open(settingsFolder + kListName)) return;
  out.File().Write(printer.CStr(), int64_t(printer.Size()));
  out.Commit();
}

void CLockInfo::LockAdd(const std::wstring& settingsFolder, const std::wstring& documentPath) const {
  if (!enabled || documentPath == kUntitled) return;
  const std::wstring lock = documentPath + kLockSuffix;
  std::vector<std::wstring> list;
  GetLockList(settingsFolder, list);
  // A document that is already listed gets no second entry and its lock file is not rewritten. Two
  // adds are therefore undone by one release.
  if (std::find(list.begin(), list.end(), lock) == list.end()) {
    list.push_back(lock);
    WriteLockFile(lock, user);
  }
  SaveLockList(settingsFolder, list);
}

void CLockInfo::LockRelease(const std::wstring& settingsFolder, const std::wstring& documentPath) const {
  if (!enabled || documentPath == kUntitled) return;
  const std::wstring lock = documentPath + kLockSuffix;
  std::vector<std::wstring> list;
  GetLockList(settingsFolder, list);
  const auto last = std::find(list.rbegin(), list.rend(), lock);
  if (last != list.rend()) {
    // Must come before the erase, because *last refers to the string inside the list.
    RemoveLockFile(*last);
    // A reverse iterator's base() points one element further on. With {a, b, c} and b found,
    // last.base() is c and std::next(last).base() is b, the entry to erase.
    list.erase(std::next(last).base());
  }
  SaveLockList(settingsFolder, list);
}

void CLockInfo::LockReleaseAll(const std::wstring& settingsFolder) {
  std::vector<std::wstring> list;
  GetLockList(settingsFolder, list);
  for (const std::wstring& lock : list) RemoveLockFile(lock);
  // The list goes last: if the loop above is interrupted, lock.xml still names the locks for the
  // next call.
  kelm::NRemoveFile(settingsFolder + kListName);
}

bool CLockInfo::ReadLock(const std::wstring& documentPath, std::wstring* name) {
  name->clear();
  const std::string p = kelm::FileSystemPath(documentPath + kLockSuffix);
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return false;
  // O_NONBLOCK: a fifo planted under the name must not hang the open; it is refused below.
  const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // Something exists under the name, so the document counts as locked even when it can't be
  // opened. A symbolic link ends here: lstat sees it, O_NOFOLLOW refuses it, and the name stays
  // empty.
  if (fd < 0) return true;
  // Asks about the opened descriptor rather than the path, which may have come to mean another
  // file since the lstat.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    unsigned char bytes[kMaxLockFileBytes];
    size_t got = 0;
    while (got < sizeof bytes) {
      const ssize_t k = ::read(fd, bytes + got, sizeof bytes - got);
      if (k <= 0) break;
      got += size_t(k);
    }
    std::u16string units;
    // The low byte comes first: 0x42 0x30 gives 0x3042. Five bytes give two units, as the test on
    // i + 1 drops the last one.
    for (size_t i = 0; i + 1 < got; i += 2) units.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
    *name = kelm::utf16_to_unicode(units);
  }
  ::close(fd);
  return true;
}

std::wstring CLockInfo::LockWarningText(const std::wstring& name) {
  const std::wstring text = kelm::SLocale() == kelm::SLOCALE_JAPANESE
                                ? L"ファイルは他のユーザーにロックされています。\n作業を続けますか？"
                                : L"The file is locked by other user. \n Continue?";
  return text + L"\n\n" + name;
}

bool CLockInfo::OpenCheck(void* owner, const std::wstring& documentPath) const {
  std::wstring name;
  // With locking off the disk is not touched at all. On a locked document any answer but OK, such
  // as closing the box, refuses the open.
  if (!enabled || !ReadLock(documentPath, &name)) return true;
  return kelm::NDialog::Show(owner, LockWarningText(name), kelm::NDialog::TYPE_WARNING,
                             kelm::NDialog::BUTTON_OK_CANCEL) == kelm::NDialog::RESULT_OK;
}
