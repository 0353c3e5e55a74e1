/*
 * Extracts the colour profile embedded in a PNG or JPEG file by stepping from one length-prefixed
 * piece to the next. Both scans read through CBoundedReader, whose position must land exactly on
 * the next piece after each step. The PNG scan inflates one chunk through InflateIccChunk, while
 * the JPEG scan appends segment payloads as they come. Each clears *profile first; the PNG one may
 * return true with it empty, the JPEG one may not.
 */
#include "kelm/format/icc_embedded.h"

#include <climits>
#include <cstring>
#include <new>

#include "kelm/base/file.h"
#include "kelm/base/str.h"
#include "kelm/base/zlib_util.h"

namespace kelm {

namespace {

// A read stream that knows how many bytes the file has left, so lengths read from the file can
// be checked before they are used.
class CBoundedReader {
 public:
  bool Open(const std::wstring& path) {
    size_ = int64_t(GetFileSize(path));
    return size_ > 0 && file_.OpenRead(path);
  }
  int64_t Left() const { return size_ - file_.Pos(); }
  bool AtEnd() const { return file_.Pos() >= size_; }
  bool Read(void* buffer, int64_t length) {
    // A length of 0 succeeds without touching the file, so an empty payload is no error.
    return length >= 0 && length <= Left() && (length == 0 || file_.Read(buffer, length));
  }
  bool ReadBE16(uint32_t* value) {
    uint8_t b[2];
    if (!Read(b, 2)) return false;
    *value = uint32_t(b[0]) << 8 | b[1];
    return true;
  }
  bool ReadBE32(uint32_t* value) {
    uint8_t b[4];
    if (!Read(b, 4)) return false;
    *value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    return true;
  }
  bool Skip(int64_t length) { return length >= 0 && length <= Left() && file_.Seek(length); }
  // Appends length bytes to the vector; the length has been checked against the file.
  bool Append(std::vector<uint8_t>* out, int64_t length) {
    if (length < 0 || length > Left()) return false;
    // The old size is kept so that a failed read takes back only the bytes added here, not
    // segments joined earlier.
    const size_t at = out->size();
    try {
      out->resize(at + size_t(length));
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (Read(out->data() + at, length)) return true;
    out->resize(at);
    return false;
  }

 private:
  CFileSeek file_;
  int64_t size_ = 0;
};

// The iCCP chunk: a NUL-terminated name, the compression method, then the zlib stream.
void InflateIccChunk(const std::vector<uint8_t>& chunk, std::vector<uint8_t>* profile) {
  const void* nul = std::memchr(chunk.data(), 0, chunk.size());
  if (nul == nullptr) return;  // no name inside the chunk: nothing to trust after it
  // With the NUL at index 3, the method byte is at 4 and the stream starts at 5. A NUL in the last
  // place leaves no method byte and is refused next.
  const size_t method = size_t(static_cast<const uint8_t*>(nul) - chunk.data()) + 1;
  if (method >= chunk.size() || chunk[method] != 0) return;
  const size_t start = method + 1;
  const size_t packed = chunk.size() - start;
  if (packed > size_t(INT32_MAX)) return;
  CStringMerge merged;
  // On failure the profile stays empty, as ReadPngIccProfile cleared it.
  if (!ZlibDecode(chunk.data() + start, int32_t(packed), merged, kMaxEmbeddedIccBytes)) return;
  try {
    profile->assign(merged.Buffer(), merged.Buffer() + merged.Length());
  } catch (const std::bad_alloc&) {
    profile->clear();
  }
}

}  // namespace

bool ReadPngIccProfile(const std::wstring& path, std::vector<uint8_t>* profile) {
  profile->clear();
  CBoundedReader in;
  if (!in.Open(path)) return false;
  uint8_t signature[8];
  if (!in.Read(signature, 8)) return false;
  static constexpr uint8_t kIccp[4] = {'i', 'C', 'C', 'P'};
  while (!in.AtEnd()) {
    uint32_t length = 0;
    uint8_t type[4];
    if (!in.ReadBE32(&length) || !in.Read(type, 4)) return false;
    if (length > uint64_t(in.Left())) return false;
    // An empty chunk has only its checksum to skip; an empty iCCP chunk does not end the scan.
    if (length != 0) {
      if (std::memcmp(type, kIccp, 4) == 0) {
        std::vector<uint8_t> chunk;
        if (!in.Append(&chunk, length)) return false;
        InflateIccChunk(chunk, profile);
        return true;
      }
      if (!in.Skip(length)) return false;
    }
    // The 4-byte checksum after the data is passed over, not verified.
    if (!in.Skip(4)) return false;
  }
  return false;
}

bool ReadJpegIccProfile(const std::wstring& path, std::vector<uint8_t>* profile) {
  profile->clear();
  CBoundedReader in;
  if (!in.Open(path)) return false;
  uint32_t soi = 0;
  if (!in.ReadBE16(&soi) || soi != 0xFFD8) return false;
  // Identifier, sequence number and chunk count of an ICC segment.
  static constexpr int64_t kHeader = 14;
  static constexpr char kIdentifier[12] = {'I', 'C', 'C', '_', 'P', 'R',
                                           'O', 'F', 'I', 'L', 'E', '\0'};
  for (;;) {
    uint32_t marker = 0;
    uint32_t length = 0;
    if (!in.ReadBE16(&marker) || marker < 0xFF00) break;
    // Tested before a length is read, because the end-of-image marker has none and coded picture
    // data follows the start of scan.
    if (marker == 0xFFD9 || marker == 0xFFDA) return !profile->empty();
    if (!in.ReadBE16(&length) || length < 2) break;
    // The length counts its own 2 bytes: 16 means a body of 14, just room for an ICC header with
    // no profile bytes.
    const int64_t body = int64_t(length) - 2;
    if (body > in.Left()) break;
    if (marker == 0xFFE2 && body >= kHeader) {
      uint8_t header[kHeader];
      if (!in.Read(header, kHeader)) break;
      if (std::memcmp(header, kIdentifier, sizeof kIdentifier) == 0) {
        if (!in.Append(profile, body - kHeader)) break;
      } else if (!in.Skip(body - kHeader)) {
        break;
      }
    } else if (!in.Skip(body)) {
      break;
    }
  }
  // Each break above lands here, so segments already joined are dropped.
  profile->clear();
  return false;
}

}  // namespace kelm
