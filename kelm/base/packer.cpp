#include "kelm/base/packer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kelm/base/zlib_util.h"

namespace kelm {

namespace {

constexpr char kMagic[4] = {'P', 'A', 'C', ' '};
constexpr int64_t kCopyBufferSize = 65536;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using MallocBuffer = std::unique_ptr<unsigned char, FreeDeleter>;

void PutLE32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

uint32_t GetLE32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The header in file order, little-endian whatever the machine.
void EncodeHeader(const TPackerHeader& h, unsigned char out[kPackerHeaderSize]) {
  std::memcpy(out, h.magic, 4);
  PutLE32(out + 4, h.entrySize);
  PutLE32(out + 8, h.storage);
  PutLE32(out + 12, h.storedSize);
  PutLE32(out + 16, h.unpackedSize);
  std::memcpy(out + 20, h.reserved, sizeof h.reserved);
  std::memcpy(out + 68, h.name, sizeof h.name);
}

void DecodeHeader(const unsigned char in[kPackerHeaderSize], TPackerHeader& h) {
  std::memcpy(h.magic, in, 4);
  h.entrySize = GetLE32(in + 4);
  h.storage = GetLE32(in + 8);
  h.storedSize = GetLE32(in + 12);
  h.unpackedSize = GetLE32(in + 16);
  std::memcpy(h.reserved, in + 20, sizeof h.reserved);
  std::memcpy(h.name, in + 68, sizeof h.name);
}

bool WriteHeader(CFileSeek& file, const TPackerHeader& h) {
  unsigned char bytes[kPackerHeaderSize];
  EncodeHeader(h, bytes);
  return file.Write(bytes, kPackerHeaderSize);
}

// Field bytes up to the first NUL, never more than the 64 bytes of the field.
bool NameEquals(const TPackerHeader& h, const std::string& name) {
  const size_t length = strnlen(h.name, sizeof h.name);
  return length == name.size() && std::memcmp(h.name, name.data(), length) == 0;
}

void SetName(TPackerHeader& h, const std::string& name) {
  std::memset(h.name, 0, sizeof h.name);
  std::memcpy(h.name, name.data(), name.size());
}

int32_t ClampedFileSize(const std::wstring& path) {
  return static_cast<int32_t>(std::min<uint64_t>(GetFileSize(path), kPackerMaxFileSize));
}

// The header walk every reader shares: read the headers from `start` by position, stepping over
// the data of the entries, and hand each header and the position of its data to visit, which
// answers false to stop. Every size is checked against the bytes left in the file first, so a
// damaged header ends the scan instead of sending it backwards or past the end: the data of the
// entry visit stopped at lies wholly inside the file. One read per header, no seek.
template <class Visit>
bool Walk(CFileSeek& file, int64_t start, int64_t length, Visit&& visit) {
  if (file.File() == nullptr || start < 0 || start > length) return false;
  int64_t pos = start;
  for (;;) {
    if (length - pos < kPackerHeaderSize) return false;
    unsigned char bytes[kPackerHeaderSize];
    if (!file.ReadAt(pos, bytes, kPackerHeaderSize)) return false;
    if (std::memcmp(bytes, kMagic, 4) != 0) return false;
    TPackerHeader h;
    DecodeHeader(bytes, h);
    pos += kPackerHeaderSize;
    if (int64_t(h.storedSize) > length - pos) return false;
    if (!visit(h, pos)) return true;
    pos += h.storedSize;
  }
}

// The position of the first entry's data, -1 when there is no entry of that name.
int64_t Lookup(CFileSeek& file, int64_t start, int64_t length, const std::string& name,
               TPackerHeader& header) {
  int64_t found = -1;
  Walk(file, start, length, [&](const TPackerHeader& h, int64_t dataPos) {
    if (!NameEquals(h, name)) return true;
    header = h;
    found = dataPos;
    return false;
  });
  return found;
}

// Reads the content of the entry whose data starts at dataPos.
bool Deliver(CFileSeek& file, const TPackerHeader& h, int64_t dataPos, unsigned char** data) {
  if (h.storage != kPackerRaw && h.storage != kPackerZlib) return false;
  // A raw entry's content is its stored bytes; any other claim is a damaged header.
  if (h.storage == kPackerRaw && h.unpackedSize != h.storedSize) return false;
  if (h.unpackedSize == 0) return true;

  if (h.storage == kPackerRaw) {
    MallocBuffer content(static_cast<unsigned char*>(std::malloc(h.unpackedSize)));
    if (!content || !file.ReadAt(dataPos, content.get(), h.unpackedSize)) return false;
    *data = content.release();
    return true;
  }

  if (h.unpackedSize > kPackerMaxUnpackedSize ||
      uint64_t(h.unpackedSize) > uint64_t(h.storedSize) * kPackerMaxDeflateRatio) {
    return false;
  }
  MallocBuffer content(static_cast<unsigned char*>(std::malloc(h.unpackedSize)));
  MallocBuffer packed(static_cast<unsigned char*>(std::malloc(h.storedSize)));
  if (!content || !packed || !file.ReadAt(dataPos, packed.get(), h.storedSize)) return false;
  int32_t produced = 0;
  if (!ZlibDecode(packed.get(), static_cast<int32_t>(h.storedSize), content.get(), &produced,
                  static_cast<int32_t>(h.unpackedSize))) {
    return false;
  }
  // Fewer bytes than announced would hand the caller uninitialised memory.
  if (uint32_t(produced) != h.unpackedSize) return false;
  *data = content.release();
  return true;
}

}  // namespace

// ---- CPackerEncode ----

bool CPackerEncode::Open(const std::wstring& path) {
  m_overflow = false;
  m_opened = m_replace.Open(path);
  return m_opened;
}

bool CPackerEncode::InitHeader(TPackerHeader& header, const std::string& name, uint32_t storage) {
  std::memcpy(header.magic, kMagic, 4);
  header.storage = storage;
  std::memset(header.reserved, 0, sizeof header.reserved);
  if (name.size() > kPackerMaxNameLength) return false;
  SetName(header, name);
  return true;
}

bool CPackerEncode::Fits(int64_t bytes) {
  if (m_file.Pos() + bytes > kPackerMaxFileSize) m_overflow = true;
  return !m_overflow;
}

bool CPackerEncode::AddData(const void* data, int32_t length, const std::string& name,
                            uint32_t storage) {
  if (name.size() > kPackerMaxNameLength) return false;
  if (storage != kPackerRaw && storage != kPackerZlib) return false;
  if (length < 0 || (data == nullptr && length > 0)) return false;

  TPackerHeader h{};
  InitHeader(h, name, storage);
  h.unpackedSize = static_cast<uint32_t>(length);

  if (storage == kPackerRaw) {
    if (!Fits(int64_t(kPackerHeaderSize) + length)) return false;
    h.storedSize = h.unpackedSize;
    h.entrySize = h.storedSize + kPackerHeaderSize;
    WriteHeader(m_file, h);
    if (length > 0) m_file.Write(data, length);
    return true;
  }

  // Readers refuse compressed content above this size; never write what cannot be read back.
  if (uint32_t(length) > kPackerMaxUnpackedSize) return false;
  // Room for anything deflate can produce, so compression cannot fail for lack of space.
  const uint64_t bound = compressBound(static_cast<uLong>(length));
  if (bound > uint64_t(INT32_MAX)) return false;
  MallocBuffer packed(static_cast<unsigned char*>(std::malloc(bound)));
  if (!packed) return false;
  int32_t packedLength = 0;
  if (!ZlibEncode(data, length, packed.get(), &packedLength, static_cast<int32_t>(bound))) {
    return false;
  }
  if (!Fits(int64_t(kPackerHeaderSize) + packedLength)) return false;
  h.storedSize = static_cast<uint32_t>(packedLength);
  h.entrySize = h.storedSize + kPackerHeaderSize;
  WriteHeader(m_file, h);
  m_file.Write(packed.get(), packedLength);
  return true;
}

CFileSeek& CPackerEncode::BeginAddData(int32_t& position) {
  if (!Fits(kPackerHeaderSize)) {
    position = -1;  // EndAddData refuses it
    return m_file;
  }
  position = static_cast<int32_t>(m_file.Pos());
  const unsigned char zeros[kPackerHeaderSize] = {};
  m_file.Write(zeros, kPackerHeaderSize);
  return m_file;
}

bool CPackerEncode::EndAddData(int32_t position, int32_t size, const std::string& name) {
  if (name.size() > kPackerMaxNameLength) return false;
  if (!Fits(0)) return false;
  // The header must describe exactly the bytes behind it, or every later scan goes astray.
  const int64_t here = m_file.Pos();
  if (position < 0 || size < 0 || int64_t(position) + kPackerHeaderSize + size != here) {
    return false;
  }

  TPackerHeader h{};
  InitHeader(h, name, kPackerRaw);
  h.storedSize = h.unpackedSize = static_cast<uint32_t>(size);
  h.entrySize = h.storedSize + kPackerHeaderSize;

  m_file.SeekSet();
  if (position != 0) m_file.Seek(position);
  WriteHeader(m_file, h);
  m_file.SeekSet();
  if (here != 0) m_file.Seek(here);
  return true;
}

bool CPackerEncode::Finish() {
  if (!m_opened || m_overflow) {
    Abandon();
    return false;
  }
  return m_replace.Finish();
}

bool CPackerEncode::Commit() {
  const bool ok = m_opened && m_replace.Commit();
  m_opened = false;
  return ok;
}

bool CPackerEncode::Save() { return Finish() && Commit(); }

void CPackerEncode::Abandon() {
  m_replace.Abandon();
  m_opened = false;
}

// ---- CPackerDecode ----

bool CPackerDecode::Open(const std::wstring& path) {
  m_length = ClampedFileSize(path);
  m_indexed = false;
  m_index.clear();
  return m_file.OpenRead(path);
}

const CPackerDecode::TIndexEntry* CPackerDecode::Find(const std::string& name) {
  if (!m_indexed) {
    m_index.clear();
    Walk(m_file, m_offset, m_length, [&](const TPackerHeader& h, int64_t dataPos) {
      m_index.push_back(TIndexEntry{std::string(h.name, strnlen(h.name, sizeof h.name)), h, dataPos});
      return true;
    });
    // Sorted by name with equal names in file order, so that the first of a name is kept.
    std::stable_sort(m_index.begin(), m_index.end(),
                     [](const TIndexEntry& a, const TIndexEntry& b) { return a.name < b.name; });
    m_index.erase(std::unique(m_index.begin(), m_index.end(),
                              [](const TIndexEntry& a, const TIndexEntry& b) { return a.name == b.name; }),
                  m_index.end());
    m_indexed = m_file.File() != nullptr;
  }
  const auto it = std::lower_bound(m_index.begin(), m_index.end(), name,
                                   [](const TIndexEntry& e, const std::string& n) { return e.name < n; });
  return it == m_index.end() || it->name != name ? nullptr : &*it;
}

bool CPackerDecode::Get(const std::string& name, TPackerHeader& header, unsigned char** data) {
  if (data == nullptr) return false;
  *data = nullptr;
  const TIndexEntry* e = Find(name);
  if (e == nullptr) return false;
  header = e->header;
  return Deliver(m_file, header, e->dataPos, data);
}

bool CPackerDecode::Get(const std::string& name, const std::string& newName,
                        CFileSeek& destination) {
  // The name field must keep its terminating NUL.
  if (newName.size() > kPackerMaxNameLength) return false;
  const TIndexEntry* e = Find(name);
  if (e == nullptr) return false;
  TPackerHeader h = e->header;
  SetName(h, newName);
  WriteHeader(destination, h);
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[kCopyBufferSize]);
  CFileSeek::ReadAtAndWrite(destination, m_file, e->dataPos, buffer.get(), kCopyBufferSize, h.storedSize);
  return true;
}

bool CPackerDecode::GetHeader(const std::string& name, TPackerHeader& header) {
  const TIndexEntry* e = Find(name);
  if (e == nullptr) return false;
  header = e->header;
  return true;
}

bool CPackerDecode::GetDirect(const std::wstring& path, int32_t offset, const std::string& name,
                              TPackerHeader& header, unsigned char** data) {
  if (data == nullptr) return false;
  *data = nullptr;
  const int32_t length = ClampedFileSize(path);
  CFileSeek file;
  if (!file.OpenRead(path)) return false;
  const int64_t dataPos = Lookup(file, offset, length, name, header);
  return dataPos >= 0 && Deliver(file, header, dataPos, data);
}

}  // namespace kelm
