// The file layer: a byte stream with its own position and sticky failure flags, a whole-file
// reader, and small operations on paths. Paths are wide strings with '/' as separator; every
// file-system call gets their UTF-8 form. Nothing here throws; results are bools or flags.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace kelm {

// A byte stream over one file. Callers issue a run of reads or writes and ask the flags once:
// the position is counted by the stream itself (advanced by every requested length, even
// when the operation failed), and each failure flag stays set until the next successful open
// of its kind. A fresh stream reports both flags set; Close keeps them. Seek is relative:
// for an absolute position call SeekSet and then Seek. Numbers are written little-endian.
class CFileSeek {
 public:
  CFileSeek() = default;
  ~CFileSeek();
  CFileSeek(const CFileSeek&) = delete;
  CFileSeek& operator=(const CFileSeek&) = delete;

  bool OpenRead(const std::wstring& path);      // "rb"; clears readFailed on success
  bool OpenWrite(const std::wstring& path);     // "wb"; clears writeFailed on success
  // Appends when something exists at the path, else OpenWrite; pos counts from 0.
  bool OpenWriteAdd(const std::wstring& path);
  // pos 0, flags kept; a write stream whose buffered bytes cannot be flushed sets
  // writeFailed here, so callers may close first and then ask.
  void Close();

  FILE* File() const { return m_file; }
  bool ReadFailed() const { return m_readFailed; }
  bool WriteFailed() const { return m_writeFailed; }
  int64_t Pos() const { return m_pos; }

  // length <= 0 or closed: false, nothing changes. Otherwise pos += length; a short
  // transfer sets the flag. True only when all bytes moved.
  bool Read(void* buffer, int64_t length);
  bool Write(const void* data, int64_t length);
  // Reads length bytes at the absolute offset of the file without moving the stream: pos and
  // the place of the next Read stay. length <= 0 or closed: false, nothing changes; a negative
  // offset or a short read sets readFailed.
  bool ReadAt(int64_t offset, void* buffer, int64_t length);
  bool WriteBufferByte(const void* data, int64_t length);

  bool WriteNum(int32_t value, int bytes);      // 1..4 low bytes, LSB first; else false
  bool WriteDWORD(uint32_t value);              // LSB first
  // Pads from position to a multiple of 4 with 0xFF (fill) or 0x00; true when none needed.
  bool WriteAlignDWORD(int64_t position, bool fill);
  void AlignSeek(int n);                        // seek forward to a multiple of n
  void AlignWrite(int n);                       // write zeros up to a multiple of n

  bool Seek(int64_t offset);                    // relative; pos += offset even on failure
  bool SeekSet();                               // to the start; pos 0

  // Copies count bytes from src to dst, piece by piece: inside the kernel where it can
  // (copy_file_range), else through buffer; failures only set the streams' flags.
  static void ReadAndWrite(CFileSeek& dst, CFileSeek& src, void* buffer, int64_t bufferSize,
                           int64_t count);
  // The same copy of count bytes that start at the absolute offset of src's file, with src left
  // where it stands (pos and the place of its next Read): the copy of one entry found through
  // an index costs no seek of the source. Bytes the source lacks are written as zeros and set
  // src's readFailed; dst is placed and counted past the count as ReadAndWrite does.
  static void ReadAtAndWrite(CFileSeek& dst, CFileSeek& src, int64_t offset, void* buffer,
                             int64_t bufferSize, int64_t count);

 private:
  bool OpenMode(const std::wstring& path, const char* mode);
  // The kernel-side part of both copies: up to count bytes from src's file at offset (advanced
  // past them) to dst, which is placed and counted past them; src's stream is not touched.
  // The bytes copied, 0 when the kernel cannot.
  static int64_t KernelCopy(CFileSeek& dst, const CFileSeek& src, int64_t& offset, int64_t count);

  FILE* m_file = nullptr;
  int64_t m_pos = 0;
  bool m_readFailed = true;
  bool m_writeFailed = true;
  bool m_writing = false;  // opened for writing: a failed flush at Close sets writeFailed
};

// The one way every save replaces a file: the bytes go to a temporary file in the target's
// folder, which is flushed, synced and closed, then renamed over the target, and the folder is
// synced so that the rename itself survives a power cut. A crash, a full disk or a failed write
// at any byte therefore leaves either the old file or the whole new one under the path; a
// failure removes the temporary file.
class CFileReplace {
 public:
  CFileReplace() = default;
  // Removes the temporary file unless Commit ran.
  ~CFileReplace();
  CFileReplace(const CFileReplace&) = delete;
  CFileReplace& operator=(const CFileReplace&) = delete;

  // Creates the temporary file "<path>.tmp<process id>-<n>" in the same folder (n counts the
  // replacements of this process, so two at once never share one); false when it cannot be
  // created. A replacement still open is abandoned first.
  bool Open(const std::wstring& path);
  // The stream of the temporary file; closed before Open.
  CFileSeek& File() { return m_file; }
  const std::wstring& TempPath() const { return m_temp; }
  // Flushes, syncs and closes the temporary file, leaving it under its temporary name, so that
  // a pair of files can be made whole before either is renamed. False when not open or when a
  // write fell short; the temporary is then removed.
  bool Finish();
  // Finish (unless it ran), then renames the temporary over the path and syncs the folder.
  // False when not open, when a write fell short or when the rename failed; the temporary is
  // then removed and whatever stood at the path is left as it was.
  bool Commit();
  // Drops the temporary file; the path is left as it was.
  void Abandon();
  // Off: Finish and Commit skip the file's and the folder's syncs, for files the program writes
  // again from its own data when they are found different (its built-in resources): a reader
  // still never sees half a file, and a start is not held up by a flush per file.
  void SetDurable(bool on) { m_durable = on; }

 private:
  CFileSeek m_file;
  std::wstring m_path;
  std::wstring m_temp;
  bool m_finished = false;
  bool m_durable = true;
};

// Test seam for the crash and failure tests of saves: called before each write of every stream
// with the bytes asked for, and before each step of a replacement's commit with length 0.
// Answering false fails that write (nothing of it is written, the stream's failure flag is set)
// or that step, as a full disk would. Null removes it; returns the previous hook.
enum class TFileStep { kWrite, kSync, kRename, kSyncFolder };
using TFileHook = bool (*)(TFileStep step, int64_t length);
TFileHook NSetFileHook(TFileHook hook);

// A whole file (or a copy of a memory block) in one malloc'ed buffer.
class CFileRead {
 public:
  CFileRead() = default;
  ~CFileRead();
  CFileRead(const CFileRead&) = delete;
  CFileRead& operator=(const CFileRead&) = delete;

  // False for a missing, empty or unreadable file, or when fewer bytes than the size could
  // be read; the previous contents are then kept. When the buffer cannot be allocated the
  // reader is left empty.
  bool Open(const std::wstring& path);
  bool OpenMem(const void* data, uint64_t size);

  uint8_t* Buffer() const { return m_buffer; }
  uint64_t Length() const { return m_length; }

 private:
  void Free();

  uint8_t* m_buffer = nullptr;
  uint64_t m_length = 0;
};

// The UTF-8 form of a wide path, as every file-system call takes it.
std::string FileSystemPath(const std::wstring& path);

FILE* NFOpen(std::wstring path, std::wstring mode);   // fopen on the UTF-8 path
uint64_t GetFileSize(std::wstring path);               // size of a regular file; 0 otherwise
// Something (file or folder) exists; a file name holding '*' or '?' matches as a pattern.
bool IsFileExists(std::wstring path);
bool IsFolderExists(std::wstring path);
int NRemoveFile(std::wstring path);                    // files only; nonzero on success
int NRemoveDir(std::wstring path);                     // empty folders only; nonzero on success
int NCreateDir(std::wstring path);                     // one level; nonzero on success
bool NCopyFile(std::wstring src, std::wstring dst);    // overwrites
bool NCopyFile_Own(std::wstring src, std::wstring dst);  // 4096-byte pieces through streams
std::wstring NTempPath();                              // ends with '/'; empty on failure
bool IsFileSame(std::wstring a, std::wstring b);       // byte-wise equal contents

}  // namespace kelm
