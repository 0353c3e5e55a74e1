// Document lock files. With locking on, every document this instance has open gets a file beside
// it, "<document path>.lock", holding the user's name as UTF-16LE code units (no byte-order mark,
// no terminator), so that whoever opens the same document is warned who has it. The locks this
// instance took are listed in lock.xml in its settings folder, so that it can remove them when a
// document closes, at quit and at the next start after a crash.
//
// The settings folder passed to every call ends with '/'; "lock.xml" is appended to it directly.
// Results of file operations are not reported: a failure leaves list and disk out of step until
// the next LockReleaseAll.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CLockInfo {
 public:
  // The content of a lock file shown in the open warning is read up to this size.
  static constexpr uint64_t kMaxLockFileBytes = 1024;

  CLockInfo() = default;

  // Appends lock.xml's "File" names to the list; a missing or malformed file adds nothing.
  static void GetLockList(const std::wstring& settingsFolder, std::vector<std::wstring>& list);
  // Replaces lock.xml with the list (declaration 1.0 / UTF-8, root "Files", one "File" each).
  static void SaveLockList(const std::wstring& settingsFolder, const std::vector<std::wstring>& list);

  // Takes the document's lock: lists it and writes the lock file once. Nothing when locking is
  // off or the path is "Untitled".
  void LockAdd(const std::wstring& settingsFolder, const std::wstring& documentPath) const;
  // Releases it: the last equal entry's file is deleted and the entry removed; lock.xml is
  // rewritten either way. Nothing when locking is off or the path is "Untitled".
  void LockRelease(const std::wstring& settingsFolder, const std::wstring& documentPath) const;
  // Deletes every listed lock file and lock.xml itself, whatever the switch says.
  static void LockReleaseAll(const std::wstring& settingsFolder);

  // The open check: true when something exists at documentPath + ".lock". The name is read only
  // from a regular file (links not followed), at most kMaxLockFileBytes, as UTF-16LE code
  // units (an odd last byte ignored); otherwise it is left empty.
  static bool ReadLock(const std::wstring& documentPath, std::wstring* name);
  // The warning of an open while the lock exists: the locked text, two line breaks and the
  // name (English or Japanese by the message language).
  static std::wstring LockWarningText(const std::wstring& name);
  // Shows that warning (warning icon, OK and Cancel) when locking is on and the document is
  // locked; true when the open may go on (no lock, or OK).
  bool OpenCheck(void* owner, const std::wstring& documentPath) const;

  bool enabled = false;
  std::wstring user = L"UserName";
};
