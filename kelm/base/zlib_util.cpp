#include "kelm/base/zlib_util.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

#include "kelm/base/str.h"

bool ZlibEncode(const void* input, int32_t inputLength, void* output, int32_t* outLength,
                int32_t outCapacity) {
  if (outLength == nullptr) return false;
  *outLength = 0;
  if (inputLength < 0 || outCapacity < 0 || output == nullptr) return false;
  if (input == nullptr && inputLength > 0) return false;

  z_stream strm{};
  if (deflateInit(&strm, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
  strm.next_in = static_cast<Bytef*>(const_cast<void*>(input));
  strm.avail_in = static_cast<uInt>(inputLength);
  strm.next_out = static_cast<Bytef*>(output);
  strm.avail_out = static_cast<uInt>(outCapacity);
  const int ret = deflate(&strm, Z_FINISH);
  const uLong produced = strm.total_out;
  deflateEnd(&strm);
  if (ret != Z_STREAM_END) return false;
  *outLength = static_cast<int32_t>(produced);
  return true;
}

bool ZlibDecode(const void* input, int32_t inputLength, void* output, int32_t* outLength,
                int32_t outCapacity) {
  if (outLength == nullptr) return false;
  *outLength = 0;
  if (inputLength < 0 || outCapacity < 0 || output == nullptr) return false;
  if (input == nullptr && inputLength > 0) return false;

  z_stream strm{};
  if (inflateInit(&strm) != Z_OK) return false;
  strm.next_in = static_cast<Bytef*>(const_cast<void*>(input));
  strm.avail_in = static_cast<uInt>(inputLength);
  strm.next_out = static_cast<Bytef*>(output);
  strm.avail_out = static_cast<uInt>(outCapacity);
  const int ret = inflate(&strm, Z_FINISH);
  const uLong produced = strm.total_out;
  inflateEnd(&strm);
  if (ret != Z_STREAM_END) return false;
  *outLength = static_cast<int32_t>(produced);
  return true;
}

bool ZlibDecode(const void* input, int32_t inputLength, kelm::CStringMerge& output,
                uint64_t maxOutput) {
  if (inputLength < 0 || (input == nullptr && inputLength > 0)) return false;

  z_stream strm{};
  if (inflateInit(&strm) != Z_OK) return false;
  strm.next_in = static_cast<Bytef*>(const_cast<void*>(input));
  strm.avail_in = static_cast<uInt>(inputLength);

  // Only the output goes through the window; the input is walked once, each pass starting where
  // the previous one stopped consuming.
  unsigned char window[2048];
  bool ok = false;
  uint64_t total = 0;
  for (;;) {
    strm.next_out = window;
    strm.avail_out = sizeof window;
    const int ret = inflate(&strm, Z_NO_FLUSH);
    const size_t produced = sizeof window - strm.avail_out;
    if (produced > maxOutput - total) break;
    total += produced;
    if (produced > 0) {
      try {
        output.Add(window, produced);
      } catch (const std::bad_alloc&) {
        break;
      }
    }
    if (ret == Z_STREAM_END) {
      ok = true;
      break;
    }
    // With a fresh window, no progress means the input ran out before the end of the stream.
    if (ret != Z_OK) break;
    if (produced == 0 && strm.avail_in == 0) break;
  }
  inflateEnd(&strm);
  return ok;
}

bool ZlibDecode(FILE* file, void* output, int32_t* outLength, int32_t outCapacity,
                int32_t* consumed) {
  if (outLength != nullptr) *outLength = 0;
  if (consumed != nullptr) *consumed = 0;
  if (file == nullptr || outLength == nullptr || consumed == nullptr || output == nullptr ||
      outCapacity < 0) {
    return false;
  }

  z_stream strm{};
  if (inflateInit(&strm) != Z_OK) return false;
  strm.next_out = static_cast<Bytef*>(output);
  strm.avail_out = static_cast<uInt>(outCapacity);

  // Reads start small, so that the many short streams of a file cost little reading past their
  // end, and double up to kMaxBlock: each return of inflate for more input copies up to 32 KiB
  // of output into its window, which small reads would repeat for most of a long stream.
  constexpr size_t kFirstBlock = 8192, kMaxBlock = size_t{1} << 18;
  unsigned char first[kFirstBlock];
  std::unique_ptr<unsigned char[]> large;
  size_t next = kFirstBlock, cap = kMaxBlock;
  int64_t used = 0;
  bool ok = false;
  for (;;) {
    if (strm.avail_in == 0) {
      unsigned char* block = first;
      if (next > kFirstBlock) {
        if (!large) large.reset(new (std::nothrow) unsigned char[kMaxBlock]);
        if (large) {
          block = large.get();
        } else {
          next = cap = kFirstBlock;  // no memory for more: small reads still work
        }
      }
      // Only the bytes really read go to inflate; a file that ends first ends the decode.
      const size_t got = std::fread(block, 1, next, file);
      if (got == 0) break;
      strm.next_in = block;
      strm.avail_in = static_cast<uInt>(got);
      next = std::min(next * 2, cap);
    }
    const uInt before = strm.avail_in;
    const int ret = inflate(&strm, Z_NO_FLUSH);
    used += before - strm.avail_in;
    if (used > INT32_MAX) break;
    if (ret == Z_STREAM_END) {
      ok = true;
      break;
    }
    if (ret != Z_OK && ret != Z_BUF_ERROR) break;  // damaged data, no memory, dictionary wanted
    // Input left over but no progress: the output is full before the end of the stream.
    if (ret == Z_BUF_ERROR && strm.avail_in != 0) break;
  }
  const uLong produced = strm.total_out;
  inflateEnd(&strm);
  *consumed = static_cast<int32_t>(used > INT32_MAX ? INT32_MAX : used);
  if (!ok) return false;
  *outLength = static_cast<int32_t>(produced);
  return true;
}
