// The packer container: a plain run of named entries, each a 132-byte header followed by exactly
// `storedSize` bytes of data, stored raw or as a zlib stream. No index, no container header, no
// trailer; a reader scans headers from the container's start and stops at the end of the file or
// at the first 132 bytes that do not begin with "PAC ". Positions and sizes pass through signed
// 32-bit values, so a container file stays below 2 GiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kelm/base/file.h"

namespace kelm {

// The header as it is laid out in the file; all numbers little-endian.
struct TPackerHeader {
  char magic[4];            // "PAC "
  uint32_t entrySize;       // 132 + storedSize; written for every entry, read by nobody
  uint32_t storage;         // kPackerRaw or kPackerZlib
  uint32_t storedSize;      // data bytes that follow the header
  uint32_t unpackedSize;    // bytes of content: storedSize when raw, the inflated size otherwise
  uint8_t reserved[48];     // zero
  char name[64];            // at most 63 bytes, NUL-filled to the end of the field
};
static_assert(sizeof(TPackerHeader) == 132, "the header is 132 bytes in the file");

constexpr int32_t kPackerHeaderSize = 132;
constexpr uint32_t kPackerRaw = 0;
constexpr uint32_t kPackerZlib = 1;
// Names fill at most this many bytes, so the field always keeps a terminating NUL.
constexpr size_t kPackerMaxNameLength = 63;
// Largest container file the 32-bit positions can address.
constexpr int64_t kPackerMaxFileSize = INT32_MAX;
// Compressed entries hold at most this much content: the writer refuses more and a reader never
// allocates more for one ...
constexpr uint32_t kPackerMaxUnpackedSize = 1u << 30;
// ... and never more than deflate can produce from the stored bytes (zlib's limit is 1032:1).
constexpr uint64_t kPackerMaxDeflateRatio = 1032;

// Writes a container front to back into a replacement of its file (CFileReplace): the file at the
// path changes only when Save (or Commit) succeeds, and a writer dropped before that leaves it
// as it was. Write failures never stop the writer; `Save` reports them, and it reports a
// container that grew past what 32-bit positions can address.
class CPackerEncode {
 public:
  CPackerEncode() = default;
  ~CPackerEncode() = default;
  CPackerEncode(const CPackerEncode&) = delete;
  CPackerEncode& operator=(const CPackerEncode&) = delete;

  // Starts the replacement of the file at path.
  bool Open(const std::wstring& path);

  // Sets magic and storage and zeroes the reserved bytes; with a name of 64 bytes or more returns
  // false and leaves the name field as it was, else zero-fills the field and copies the name in.
  // The sizes are not touched.
  static bool InitHeader(TPackerHeader& header, const std::string& name, uint32_t storage);

  // Writes one complete entry, raw (storage 0) or compressed (storage 1). False, with nothing
  // written, for a long name, another storage kind, a negative length, compressed content above
  // kPackerMaxUnpackedSize, a compression that fails or an entry that would pass the 2 GiB limit.
  bool AddData(const void* data, int32_t length, const std::string& name, uint32_t storage);

  // Stores the current position in `position`, writes a 132-byte zero placeholder and returns the
  // stream; the caller writes the entry's raw data into it and then calls EndAddData.
  CFileSeek& BeginAddData(int32_t& position);

  // Fills in the placeholder at `position` as a raw entry of `size` bytes named `name`. False
  // for a long name (the zero placeholder stays and ends every later scan), when `size` is not
  // the number of bytes written since the placeholder, or when the file passed 2 GiB.
  bool EndAddData(int32_t position, int32_t size, const std::string& name);

  // Finish and Commit: true unless Open failed, a write fell short, the file passed 2 GiB or the
  // replacement failed.
  bool Save();
  // The two halves of Save, for a pair of files made whole before either replaces its old
  // one: Finish syncs and closes the container under its temporary name, Commit renames it.
  // A false Finish drops the temporary file.
  bool Finish();
  bool Commit();
  // Drops the container; the path keeps its old file.
  void Abandon();

 private:
  bool Fits(int64_t bytes);  // the file stays addressable after `bytes` more

  CFileReplace m_replace;
  CFileSeek& m_file = m_replace.File();
  bool m_opened = false;
  bool m_overflow = false;
};

// Reads entries from a container by name; the first entry of a name wins. Sizes and offsets
// read from the file are checked against the file's length before any seek or allocation. The
// first lookup scans the headers once and keeps an index of the entries' offsets, so a document
// of many layers costs one pass over its headers, not one per record.
class CPackerDecode {
 public:
  CPackerDecode() = default;
  ~CPackerDecode() = default;
  CPackerDecode(const CPackerDecode&) = delete;
  CPackerDecode& operator=(const CPackerDecode&) = delete;

  // Takes the file's length (0 when it cannot be had; at most kPackerMaxFileSize counts) and
  // opens it for reading.
  bool Open(const std::wstring& path);
  void SetOffset(int32_t offset) {
    m_offset = offset;
    m_indexed = false;
  }
  int32_t Length() const { return m_length; }

  // Finds the entry and delivers its header and content. On true `*data` is a malloc'ed buffer
  // of `unpackedSize` bytes for the caller to free, or null when that size is 0. `*data` is null
  // on false; the header is filled whenever the entry was found.
  bool Get(const std::string& name, TPackerHeader& header, unsigned char** data);

  // Copies the entry under `newName` to `destination`: the header with only its name changed,
  // then the stored bytes as they are (compressed data stays compressed). True when the entry was
  // found and the new name fits; failures of the copy itself stay in the two streams' flags.
  bool Get(const std::string& name, const std::string& newName, CFileSeek& destination);

  // Finds the entry and copies its header; no data is read.
  bool GetHeader(const std::string& name, TPackerHeader& header);

  // Opens `path` with a stream of its own, starts at `offset`, and delivers the entry as Get.
  static bool GetDirect(const std::wstring& path, int32_t offset, const std::string& name,
                        TPackerHeader& header, unsigned char** data);

 private:
  struct TIndexEntry {
    std::string name;
    TPackerHeader header;
    int64_t dataPos;
  };
  // The entry of that name in the index (built on first use), null when there is none. The
  // index is read by position, so no lookup moves the stream.
  const TIndexEntry* Find(const std::string& name);

  CFileSeek m_file;
  int32_t m_offset = 0;
  int32_t m_length = 0;
  bool m_indexed = false;
  std::vector<TIndexEntry> m_index;  // sorted by name, the first entry of each name only
};

}  // namespace kelm
