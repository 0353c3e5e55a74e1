#include "kelm/base/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "kelm/base/charcode.h"

namespace kelm {

namespace {

constexpr int64_t kPiece = 4096;

// The UTF-8 form for a system call; false for a path the system would read differently
// (empty, or cut short by an embedded NUL).
bool SysPath(const std::wstring& path, std::string& out) {
  out = unicode_to_utf8(path);
  return !out.empty() && out.find('\0') == std::string::npos;
}

// Positions and lengths may come from file data; a sum past the 64-bit range saturates
// instead of overflowing.
std::atomic<TFileHook> g_fileHook{nullptr};

bool HookAllows(TFileStep step, int64_t length) {
  const TFileHook hook = g_fileHook.load(std::memory_order_acquire);
  return hook == nullptr || hook(step, length);
}

// Syncs the folder that holds path ("." for a bare name), so that a rename in it is durable.
bool SyncFolderOf(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  const std::wstring folder = slash == std::wstring::npos ? L"." : path.substr(0, std::max<size_t>(slash, 1));
  const int fd = ::open(FileSystemPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

int64_t AddPos(int64_t pos, int64_t n) {
  int64_t r;
  if (__builtin_add_overflow(pos, n, &r)) return n > 0 ? INT64_MAX : INT64_MIN;
  return r;
}

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// '*' any run of characters, '?' any one; every other character, '[' and '\\' included,
// stands for itself. Matched on wide characters so that '?' takes one whole character.
bool WildMatch(const std::wstring& pat, const std::wstring& name) {
  size_t p = 0, n = 0, starP = std::wstring::npos, starN = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == L'?' || pat[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pat.size() && pat[p] == L'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::wstring::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == L'*') ++p;
  return p == pat.size();
}

// What a directory search for the path finds: 0 nothing, 1 a non-folder, 2 a folder.
// A file name holding '*' or '?' matches the entries of its folder as a pattern, and then
// the result is that of any matching folder or else of any match.
int FindEntry(const std::wstring& path) {
  std::string p;
  if (!SysPath(path, p)) return 0;
  struct stat st;
  if (lstat(p.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return 2;
    if (S_ISLNK(st.st_mode) && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 2;
    return 1;
  }
  const size_t slash = p.rfind('/');
  std::string folder = slash == std::string::npos ? "." : p.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  if (!HasWildcard(name) || HasWildcard(folder)) return 0;
  std::wstring pattern = utf8_to_unicode(name);
  if (pattern == L"*.*") pattern = L"*";  // as the Windows search reads it: any name
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return 0;
  int found = 0;
  while (const dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (!WildMatch(pattern, utf8_to_unicode(e->d_name))) continue;
    found = 1;
    const std::string full = (slash == std::string::npos ? std::string() : folder) + e->d_name;
    if (stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      found = 2;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

std::string FileSystemPath(const std::wstring& path) { return unicode_to_utf8(path); }

// ---- CFileSeek ----

CFileSeek::~CFileSeek() { Close(); }

bool CFileSeek::OpenMode(const std::wstring& path, const char* mode) {
  Close();
  std::string p;
  if (!SysPath(path, p)) return false;
  FILE* f = std::fopen(p.c_str(), mode);
  if (f == nullptr) return false;
  // A folder opens as a stream on Linux but never reads; refuse it as other systems do.
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return false;
  }
  m_file = f;
  m_writing = mode[0] != 'r';
  return true;
}

bool CFileSeek::OpenRead(const std::wstring& path) {
  if (!OpenMode(path, "rb")) return false;
  m_readFailed = false;
  fseeko(m_file, 0, SEEK_SET);
  return true;
}

bool CFileSeek::OpenWrite(const std::wstring& path) {
  if (!OpenMode(path, "wb")) return false;
  m_writeFailed = false;
  return true;
}

bool CFileSeek::OpenWriteAdd(const std::wstring& path) {
  if (FindEntry(path) == 0) return OpenWrite(path);
  // For update and placed at the end rather than in append mode: the writes land at the end
  // all the same, and kernel-side copies (which refuse append-mode files) can write into it.
  if (!OpenMode(path, "r+b") || fseeko(m_file, 0, SEEK_END) != 0) {
    Close();
    return false;
  }
  m_writing = true;
  m_writeFailed = false;
  return true;
}

void CFileSeek::Close() {
  if (m_file != nullptr) {
    // Buffered bytes reach the disk here; a write stream that cannot flush has lost data.
    if (std::fclose(m_file) != 0 && m_writing) m_writeFailed = true;
    m_file = nullptr;
  }
  m_writing = false;
  m_pos = 0;
}

bool CFileSeek::Read(void* buffer, int64_t length) {
  if (length <= 0 || m_file == nullptr) return false;
  m_pos = AddPos(m_pos, length);
  if (std::fread(buffer, 1, size_t(length), m_file) != size_t(length)) {
    m_readFailed = true;
    return false;
  }
  return true;
}

bool CFileSeek::Write(const void* data, int64_t length) {
  if (length <= 0 || m_file == nullptr) return false;
  m_pos = AddPos(m_pos, length);
  if (!HookAllows(TFileStep::kWrite, length)) {
    m_writeFailed = true;
    return false;
  }
  if (std::fwrite(data, 1, size_t(length), m_file) != size_t(length)) {
    m_writeFailed = true;
    return false;
  }
  return true;
}

bool CFileSeek::WriteBufferByte(const void* data, int64_t length) { return Write(data, length); }

bool CFileSeek::WriteNum(int32_t value, int bytes) {
  if (bytes < 1 || bytes > 4) return false;
  const auto v = uint32_t(value);
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  return Write(b, bytes);
}

bool CFileSeek::WriteDWORD(uint32_t value) { return WriteNum(int32_t(value), 4); }

bool CFileSeek::WriteAlignDWORD(int64_t position, bool fill) {
  const int64_t r = ((position % 4) + 4) % 4;
  if (r == 0) return true;
  const uint8_t pad[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  const uint8_t zero[4] = {0, 0, 0, 0};
  return Write(fill ? pad : zero, 4 - r);
}

void CFileSeek::AlignSeek(int n) {
  if (m_file == nullptr || n <= 0) return;
  const int64_t r = ((m_pos % n) + n) % n;
  if (r != 0) Seek(n - r);
}

void CFileSeek::AlignWrite(int n) {
  if (n <= 0) return;
  static const uint8_t zeros[kPiece] = {};
  int64_t left = (n - ((m_pos % n) + n) % n) % n;
  while (left > 0) {
    const int64_t k = std::min(left, kPiece);
    Write(zeros, k);
    left -= k;
  }
}

bool CFileSeek::Seek(int64_t offset) {
  if (m_file == nullptr) return false;
  m_pos = AddPos(m_pos, offset);
  return fseeko(m_file, off_t(offset), SEEK_CUR) == 0;
}

bool CFileSeek::SeekSet() {
  if (m_file == nullptr) return false;
  m_pos = 0;
  return fseeko(m_file, 0, SEEK_SET) == 0;
}

bool CFileSeek::ReadAt(int64_t offset, void* buffer, int64_t length) {
  if (length <= 0 || m_file == nullptr) return false;
  // Bytes this stream wrote are in the file only once flushed; a reading stream's buffer holds
  // nothing the file lacks.
  if (offset < 0 || (m_writing && std::fflush(m_file) != 0)) {
    m_readFailed = true;
    return false;
  }
  auto* out = static_cast<char*>(buffer);
  const int fd = fileno(m_file);
  int64_t done = 0;
  while (done < length) {
    const size_t piece = size_t(std::min<int64_t>(length - done, int64_t(1) << 30));
    const ssize_t n = ::pread(fd, out + done, piece, off_t(AddPos(offset, done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      m_readFailed = true;
      return false;
    }
    done += n;
  }
  return true;
}

void CFileSeek::ReadAndWrite(CFileSeek& dst, CFileSeek& src, void* buffer, int64_t bufferSize,
                             int64_t count) {
  if (count <= 0 || bufferSize <= 0 || buffer == nullptr) return;
  // The kernel copy starts at the source stream's own place (behind the bytes it buffered), and
  // the stream is placed after the bytes taken.
  const off_t start = src.m_file != nullptr ? ftello(src.m_file) : -1;
  if (start >= 0) {
    int64_t offset = start;
    const int64_t copied = KernelCopy(dst, src, offset, count);
    if (copied > 0) {
      if (fseeko(src.m_file, off_t(offset), SEEK_SET) != 0) src.m_readFailed = true;
      src.m_pos = AddPos(src.m_pos, copied);
      count -= copied;
    }
  }
  while (count > 0) {
    const int64_t k = std::min(count, bufferSize);
    if (!src.Read(buffer, k)) {
      // Write zeros rather than stale memory where the source fell short.
      std::memset(buffer, 0, size_t(k));
    }
    dst.Write(buffer, k);
    count -= k;
  }
}

void CFileSeek::ReadAtAndWrite(CFileSeek& dst, CFileSeek& src, int64_t offset, void* buffer,
                               int64_t bufferSize, int64_t count) {
  if (count <= 0 || bufferSize <= 0 || buffer == nullptr) return;
  if (offset >= 0 && !(src.m_writing && std::fflush(src.m_file) != 0)) {
    count -= KernelCopy(dst, src, offset, count);
  }
  while (count > 0) {
    const int64_t k = std::min(count, bufferSize);
    if (!src.ReadAt(offset, buffer, k)) std::memset(buffer, 0, size_t(k));
    dst.Write(buffer, k);
    offset = AddPos(offset, k);
    count -= k;
  }
}

int64_t CFileSeek::KernelCopy(CFileSeek& dst, const CFileSeek& src, int64_t& offset, int64_t count) {
  // The test hook sees every write: with one set, the bytes go through Write.
  if (g_fileHook.load(std::memory_order_acquire) != nullptr) return 0;
  if (src.m_file == nullptr || dst.m_file == nullptr || offset < 0) return 0;
  // Asked before the flush, the stream still knows its place (after a placement of ours, the
  // bytes buffered since) without asking the kernel; a flush makes it ask.
  off_t out = ftello(dst.m_file);
  if (out < 0 || std::fflush(dst.m_file) != 0) return 0;
  off_t in = off_t(offset);
  int64_t copied = 0;
  while (copied < count) {
    // Large pieces: no memory is held, and each call costs a pass through the kernel.
    const size_t piece = size_t(std::min<int64_t>(count - copied, int64_t(1) << 30));
    const ssize_t n = ::copy_file_range(fileno(src.m_file), &in, fileno(dst.m_file), &out, piece, 0);
    if (n < 0 && errno == EINTR) continue;
    // Another file system, a device, an append-mode stream, the source's end: the loop through
    // memory takes the rest and reports a short source as it always does.
    if (n <= 0) break;
    copied += n;
  }
  if (copied == 0) return 0;
  // The kernel wrote at explicit positions: the stream's own stays before the bytes until placed.
  if (fseeko(dst.m_file, out, SEEK_SET) != 0) dst.m_writeFailed = true;
  dst.m_pos = AddPos(dst.m_pos, copied);
  offset = in;
  return copied;
}

// ---- CFileReplace ----

CFileReplace::~CFileReplace() { Abandon(); }

void CFileReplace::Abandon() {
  if (m_temp.empty()) return;
  m_file.Close();
  NRemoveFile(m_temp);
  m_temp.clear();
  m_finished = false;
}

bool CFileReplace::Open(const std::wstring& path) {
  Abandon();
  // Only a file is replaced: a rename would put a plain file in the place of a device or a
  // socket (a symbolic link is replaced itself, as a new file at its name).
  struct stat st;
  if (::lstat(FileSystemPath(path).c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    return false;
  }
  static std::atomic<uint32_t> serial{0};
  const std::wstring temp = path + L".tmp" + std::to_wstring(::getpid()) + L"-" +
                            std::to_wstring(serial.fetch_add(1, std::memory_order_relaxed));
  if (!m_file.OpenWrite(temp)) return false;
  m_path = path;
  m_temp = temp;
  m_finished = false;
  return true;
}

bool CFileReplace::Finish() {
  if (m_temp.empty()) return false;
  if (m_finished) return true;
  FILE* fp = m_file.File();
  bool ok = fp != nullptr && std::fflush(fp) == 0 &&
            (!m_durable || (HookAllows(TFileStep::kSync, 0) && ::fsync(::fileno(fp)) == 0));
  m_file.Close();
  ok = ok && !m_file.WriteFailed();
  if (!ok) {
    Abandon();
    return false;
  }
  m_finished = true;
  return true;
}

bool CFileReplace::Commit() {
  if (!Finish()) return false;
  const bool renamed =
      HookAllows(TFileStep::kRename, 0) &&
      std::rename(FileSystemPath(m_temp).c_str(), FileSystemPath(m_path).c_str()) == 0;
  if (!renamed) {
    Abandon();
    return false;
  }
  m_temp.clear();
  m_finished = false;
  // The new name is durable only once the folder's entry is on the disk too. The file is
  // already in place, so a failure here reports the save as failed but leaves the new file.
  return !m_durable || (HookAllows(TFileStep::kSyncFolder, 0) && SyncFolderOf(m_path));
}

TFileHook NSetFileHook(TFileHook hook) {
  return g_fileHook.exchange(hook, std::memory_order_acq_rel);
}

// ---- CFileRead ----

CFileRead::~CFileRead() { Free(); }

void CFileRead::Free() {
  std::free(m_buffer);
  m_buffer = nullptr;
  m_length = 0;
}

bool CFileRead::Open(const std::wstring& path) {
  if (FindEntry(path) == 0) return false;
  std::string p;
  if (!SysPath(path, p)) return false;
  FILE* f = std::fopen(p.c_str(), "rb");
  if (f == nullptr) return false;
  // The size of the stream we hold, not of whatever the path names a moment later.
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      uint64_t(st.st_size) > uint64_t(PTRDIFF_MAX)) {
    std::fclose(f);
    return false;
  }
  const auto size = uint64_t(st.st_size);
  auto* data = static_cast<uint8_t*>(std::malloc(size_t(size)));
  if (data == nullptr) {
    std::fclose(f);
    Free();
    return false;
  }
  const size_t got = std::fread(data, 1, size_t(size), f);
  std::fclose(f);
  if (got != size) {
    // The file shrank or could not be read: keep what we had rather than a partial buffer.
    std::free(data);
    return false;
  }
  Free();
  m_buffer = data;
  m_length = size;
  return true;
}

bool CFileRead::OpenMem(const void* data, uint64_t size) {
  Free();
  if (size > uint64_t(PTRDIFF_MAX)) return false;
  // malloc(0) may give null; one byte keeps "open" meaning a valid buffer.
  auto* p = static_cast<uint8_t*>(std::malloc(size_t(std::max<uint64_t>(size, 1))));
  if (p == nullptr) return false;
  if (size > 0) std::memcpy(p, data, size_t(size));
  m_buffer = p;
  m_length = size;
  return true;
}

// ---- Free functions ----

FILE* NFOpen(std::wstring path, std::wstring mode) {
  std::string p;
  if (!SysPath(path, p)) return nullptr;
  return std::fopen(p.c_str(), unicode_to_utf8(mode).c_str());
}

uint64_t GetFileSize(std::wstring path) {
  std::string p;
  if (!SysPath(path, p)) return 0;
  struct stat st;
  if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return 0;
  return uint64_t(st.st_size);
}

bool IsFileExists(std::wstring path) { return FindEntry(path) != 0; }

bool IsFolderExists(std::wstring path) { return FindEntry(path) == 2; }

int NRemoveFile(std::wstring path) {
  std::string p;
  return SysPath(path, p) && unlink(p.c_str()) == 0 ? 1 : 0;
}

int NRemoveDir(std::wstring path) {
  std::string p;
  return SysPath(path, p) && rmdir(p.c_str()) == 0 ? 1 : 0;
}

int NCreateDir(std::wstring path) {
  std::string p;
  return SysPath(path, p) && mkdir(p.c_str(), 0777) == 0 ? 1 : 0;
}

bool NCopyFile(std::wstring src, std::wstring dst) {
  std::string s, d;
  if (!SysPath(src, s) || !SysPath(dst, d)) return false;
  std::error_code ec;
  return std::filesystem::copy_file(s, d, std::filesystem::copy_options::overwrite_existing, ec) &&
         !ec;
}

bool NCopyFile_Own(std::wstring src, std::wstring dst) {
  std::string s, d;
  if (!SysPath(src, s) || !SysPath(dst, d)) return false;
  // Opening the destination for writing would empty a source that is the same file.
  std::error_code ec;
  if (std::filesystem::equivalent(s, d, ec) && !ec) return false;
  CFileSeek in;
  if (!in.OpenRead(src)) return false;
  const uint64_t size = GetFileSize(src);
  CFileSeek out;
  if (!out.OpenWrite(dst)) return false;
  uint8_t buf[kPiece];
  bool ok = true;
  for (uint64_t left = size; left > 0 && ok;) {
    const int64_t k = int64_t(std::min<uint64_t>(left, kPiece));
    ok = in.Read(buf, k) && out.Write(buf, k);
    left -= uint64_t(k);
  }
  out.Close();
  return ok && !out.WriteFailed();
}

std::wstring NTempPath() {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::temp_directory_path(ec);
  if (ec) return {};
  std::wstring w = utf8_to_unicode(p.string());
  if (w.empty()) return {};
  if (w.back() != L'/') w += L'/';
  return w;
}

bool IsFileSame(std::wstring a, std::wstring b) {
  const uint64_t size = GetFileSize(a);
  if (size != GetFileSize(b)) return false;
  CFileSeek fa, fb;
  if (!fa.OpenRead(a) || !fb.OpenRead(b)) return false;
  uint8_t ba[kPiece], bb[kPiece];
  for (uint64_t left = size; left > 0;) {
    const int64_t k = int64_t(std::min<uint64_t>(left, kPiece));
    if (!fa.Read(ba, k) || !fb.Read(bb, k)) return false;
    if (std::memcmp(ba, bb, size_t(k)) != 0) return false;
    left -= uint64_t(k);
  }
  return true;
}

}  // namespace kelm
