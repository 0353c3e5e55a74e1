/*
 * Writes the non-empty cells of a tiled image as a stream of compressed records and reads such
 * streams back. A stream is a cell count, then, if that is not zero, a tile size and one record
 * per cell: x, y, method and length, the data, and zeros up to a multiple of 4. The threaded
 * writer deals the cells out to workers with a buffer each and appends the buffers afterwards, or
 * falls back to the serial writer for small images. Record order is free, because each record
 * carries its own position.
 */
#include "dizov/file/vli_tile_stream.h"

#include <snappy.h>

#include <cstring>
#include <memory>

#include "kelm/base/bit_buffer.h"
#include "kelm/base/file.h"
#include "kelm/base/run.h"
#include "kelm/base/zlib_util.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace {

template <class I>
constexpr int kRawBytes = I::kTileSize * I::kRowBytes;
// A worker's share is measured in raw bytes, so the number of tiles falls as pixels get wider, as
// the two assertions below show.
template <class I>
constexpr int kTilesPerWorker = int(kTileStreamBytesPerWorker / kRawBytes<I>);

static_assert(kTilesPerWorker<CImageTile<CImage1, 128>> == 2048);
static_assert(kTilesPerWorker<CImageTile<CImage64, 128>> == 32);

void PutLe32(unsigned char* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

uint32_t GetLe32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A cell without a tile whose flat value is the default pixel is left out of the stream. The
// count, the cell list and both writers use this one test; if they disagreed, the count in front
// would not match the records behind it.
template <class I>
bool IsStored(const I& image, int c, int r) {
  return image.Tile(c, r) != nullptr || !(image.Color(c, r) == typename I::PixelType{});
}

template <class I>
int CountStored(const I& image) {
  int n = 0;
  for (int r = 0; r < image.Rows(); ++r)
    for (int c = 0; c < image.Columns(); ++c) n += IsStored(image, c, r);
  return n;
}

// The raw bytes of a stored cell: its tile, or `flat` filled with its flat value.
template <class I>
const unsigned char* RawTile(const I& image, int c, int r, unsigned char* flat) {
  // With a real tile, flat is not touched and may be null. The returned pointer is valid only
  // until flat is filled again.
  if (const auto* t = image.Tile(c, r)) return reinterpret_cast<const unsigned char*>(t->Pixels());
  tile_detail::FillRow(flat, size_t(kRawBytes<I>), image.Color(c, r));
  return flat;
}

// Compresses one raw tile into buffer; the compressed length, or -1 when it does not fit.
int Compress(const unsigned char* raw, int rawBytes, unsigned char* buffer, int capacity, bool zlib) {
  if (zlib) {
    int32_t produced = 0;
    if (!ZlibEncode(raw, rawBytes, buffer, &produced, capacity)) return -1;
    return produced;
  }
  // RawCompress takes no output limit, so the worst case must fit beforehand. Buffers of twice the
  // raw size are enough: 2048 raw bytes need at most 32 + 2048 + 341 = 2421 of 4096.
  if (snappy::MaxCompressedLength(size_t(rawBytes)) > size_t(capacity)) return -1;
  size_t produced = 0;
  snappy::RawCompress(reinterpret_cast<const char*>(raw), size_t(rawBytes),
                      reinterpret_cast<char*>(buffer), &produced);
  return int(produced);
}

// x, y, method and length of a record.
void RecordHeader(unsigned char head[16], int c, int r, bool zlib, int length) {
  PutLe32(head, uint32_t(c));
  PutLe32(head + 4, uint32_t(r));
  PutLe32(head + 8, zlib ? kTileStreamZlib : kTileStreamSnappy);
  PutLe32(head + 12, uint32_t(length));
}

// The outer remainder turns 4 into 0: 13 bytes get 3 zeros, 16 bytes get none.
int Padding(int64_t bytes) { return int((4 - bytes % 4) % 4); }

template <class I>
bool WriteSerial(const I& image, CFileSeek& file, bool zlib) {
  const int64_t start = file.Pos();
  const int n = CountStored(image);
  file.WriteDWORD(uint32_t(n));
  // An empty image is just the four bytes of the count; the reader stops there too and expects no
  // tile size.
  if (n == 0) return true;
  file.WriteDWORD(kTileStreamTileSize);
  const int capacity = 2 * kRawBytes<I>;
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size_t(capacity)]);
  std::unique_ptr<unsigned char[]> flat(new (std::nothrow) unsigned char[size_t(kRawBytes<I>)]);
  if (!buffer || !flat) return false;
  bool ok = true;
  const unsigned char zeros[4] = {};
  for (int r = 0; r < image.Rows(); ++r) {
    for (int c = 0; c < image.Columns(); ++c) {
      if (!IsStored(image, c, r)) continue;
      const int length = Compress(RawTile(image, c, r, flat.get()), kRawBytes<I>, buffer.get(), capacity, zlib);
      // The loop goes on, but the count already written is now too high, so the stream is unusable
      // and the result must be false.
      if (length < 0) {
        ok = false;
        continue;
      }
      unsigned char head[16];
      RecordHeader(head, c, r, zlib, length);
      file.Write(head, 16);
      file.Write(buffer.get(), length);
      // Measured from the start of the stream and not of the file, because the reader counts from
      // the first byte of its data and the stream may begin at any file position.
      const int pad = Padding(file.Pos() - start);
      if (pad != 0) file.Write(zeros, pad);
    }
  }
  return ok;
}

}  // namespace

template <class I>
void CGetPackedThread<I>::Func(void* job) {
  auto* p = static_cast<Param*>(GetTaskFuncParam(job));
  const I& image = *p->image;
  std::unique_ptr<unsigned char[]> flat;
  const int size = int(p->list->size());
  // Each worker takes every count-th cell from its own index on: with 4 workers, number 1 handles
  // cells 1, 5, 9 and so on. No two workers meet, so no lock is needed.
  for (int k = p->index; k < size; k += p->count) {
    const NPOS at = (*p->list)[size_t(k)];
    if (image.CellIndex(at.x, at.y) < 0 || !IsStored(image, at.x, at.y)) continue;
    // Allocated at the first flat cell and reused for later ones, so a worker that meets only real
    // tiles never needs it.
    if (image.Tile(at.x, at.y) == nullptr && !flat) {
      flat.reset(new (std::nothrow) unsigned char[size_t(kRawBytes<I>)]);
      if (!flat) {
        p->error = true;
        return;
      }
    }
    const int length = Compress(RawTile(image, at.x, at.y, flat.get()), kRawBytes<I>, p->buffer,
                                p->capacity, p->zlib);
    if (length < 0) {
      // The worker stops here and its output stays incomplete; WriteThreaded reads this flag after
      // the run and fails the whole write.
      p->error = true;
      return;
    }
    unsigned char head[16];
    RecordHeader(head, at.x, at.y, p->zlib, length);
    // Every record starts at a multiple of 4 in the buffer, as in the file.
    p->out->WriteBufferByte(head, 16);
    p->out->WriteBufferByte(p->buffer, length);
    const unsigned char zeros[4] = {};
    // The length alone decides, since the 16-byte header is a multiple of 4 and the previous
    // record ended on one.
    const int pad = Padding(length);
    if (pad != 0) p->out->WriteBufferByte(zeros, pad);
    if (p->out->Failed()) {
      p->error = true;
      return;
    }
  }
}

namespace {

template <class I>
bool WriteThreaded(I& image, CFileSeek& file, bool zlib) {
  const int n = CountStored(image);
  // The whole shares of work set the number of threads asked for: 100 CImage64 tiles at 32 a share
  // ask for 3.
  const int t = NProperThread(n / kTilesPerWorker<I>);
  if (t <= 1 || !NMultiThread()) return WriteSerial(image, file, zlib);

  file.WriteDWORD(uint32_t(n));
  if (n == 0) return true;
  file.WriteDWORD(kTileStreamTileSize);

  const int capacity = 2 * kRawBytes<I>;
  std::unique_ptr<unsigned char[]> buffers[kTileStreamWorkerBuffers];
  for (auto& b : buffers) {
    b.reset(new (std::nothrow) unsigned char[size_t(capacity)]);
    if (!b) return false;
  }
  std::unique_ptr<CBitBuffer> outs[kTileStreamWorkerBuffers];
  for (auto& o : outs) o = std::make_unique<CBitBuffer>(1024, true);  // doubling: no copy per record

  std::vector<NPOS> list;
  list.reserve(size_t(n));
  // Counters are raised here, before the run, so that the workers only read the image.
  for (int r = 0; r < image.Rows(); ++r) {
    for (int c = 0; c < image.Columns(); ++c) {
      if (!IsStored(image, c, r)) continue;
      list.push_back(NPOS{c, r});
      // The tile counts as written, for the change tracking of later saves.
      if (image.Tile(c, r) != nullptr && !image.NoCount()) ++image.Counter(image.CellIndex(c, r)).count;
    }
  }

  using Job = CGetPackedThread<I>;
  std::vector<typename Job::Param> params(static_cast<size_t>(t));
  for (int j = 0; j < t; ++j) {
    // The image and the list are shared; the compression buffer, the output and the error flag
    // belong to one worker.
    params[size_t(j)] = typename Job::Param{&image, buffers[j].get(), capacity, &list, zlib,
                                            outs[j].get(), false, j, t};
  }
  NRun<Job>(params, t, nullptr);

  bool ok = true;
  // Outputs follow one another by worker, so with 4 workers the file holds cells 0, 4, 8 and so on
  // before 1, 5, 9.
  for (int j = 0; j < t; ++j) {
    const CBitBuffer& out = *outs[j];
    if (out.m_pos > 0 && !file.Write(out.m_data, out.m_pos)) ok = false;
    if (params[size_t(j)].error) ok = false;
  }
  return ok;
}

// Decompresses one record's data into exactly `rawBytes` bytes at out.
bool Decompress(uint32_t method, const unsigned char* data, uint32_t length, unsigned char* out,
                int rawBytes) {
  if (method == kTileStreamSnappy) {
    size_t produced = 0;
    const char* in = reinterpret_cast<const char*>(data);
    // RawUncompress writes as much as the data announces and knows no output limit, so that size
    // has to equal the block's before it runs.
    if (!snappy::GetUncompressedLength(in, length, &produced) || produced != size_t(rawBytes)) {
      return false;
    }
    return snappy::RawUncompress(in, length, reinterpret_cast<char*>(out));
  }
  int32_t produced = 0;
  if (length > uint32_t(INT32_MAX)) return false;
  // Output that is too short is refused as well, or the rest of the scratch block would keep the
  // previous tile's bytes.
  return ZlibDecode(data, int32_t(length), out, &produced, rawBytes) && produced == rawBytes;
}

// Bytes of one row of an s-pixel-wide plain image of the type (1-bit rows are whole bytes).
template <class I>
int64_t ScratchRowBytes(uint32_t s) {
  // Rounded up to whole bytes: 100 pixels take 13.
  if constexpr (I::kBitsPerPixel == 1) return (int64_t{s} + 7) / 8;
  return int64_t{s} * (I::kBitsPerPixel / 8);
}

// Copies an s x s block of raw rows into the image at pixel (px, py), clipped to it.
template <class I>
void CopyBlock(I& image, const unsigned char* raw, uint32_t s, int64_t px, int64_t py,
               std::vector<unsigned char>& row) {
  using P = typename I::PixelType;
  const int64_t rowBytes = ScratchRowBytes<I>(s);
  // Only the overlap with the image is copied: a 256-wide block at px 256 in a 300-wide image
  // gives x0 = 256, x1 = 300, so 44 pixels. Positions stay in 64 bits until clipped, as a record's
  // x times s can exceed an int.
  const int64_t x0 = std::max<int64_t>(px, 0), x1 = std::min<int64_t>(px + s, image.Width());
  if (x0 >= x1) return;
  auto* buf = reinterpret_cast<P*>(row.data());
  for (uint32_t r = 0; r < s; ++r) {
    const int64_t y = py + r;
    if (y < 0) continue;
    if (y >= image.Height()) break;
    image.CachePush(buf, int(x0), int(y), int(x1 - x0));
    const unsigned char* src = raw + int64_t{r} * rowBytes;
    for (int64_t x = x0; x < x1; ++x) {
      const int64_t sx = x - px;
      if constexpr (I::kBitsPerPixel == 1) {
        // The lowest bit is the leftmost pixel: pixel 10 is bit 2 of byte 1. Only that bit of row
        // is replaced, so its neighbours in the byte keep their values.
        const uint8_t bit = uint8_t((src[sx / 8] >> (sx % 8)) & 1);
        uint8_t& b = row[size_t(x / 8)];
        b = uint8_t((b & ~(1u << (x % 8))) | (bit << (x % 8)));
      } else {
        std::memcpy(row.data() + x * int64_t(sizeof(P)), src + sx * int64_t(sizeof(P)), sizeof(P));
      }
    }
    image.CachePop(buf, int(x0), int(y), int(x1 - x0));
  }
}

template <class I>
bool ReadTiles(I& image, const unsigned char* data, int length) {
  // No data, or a count of 0, is a valid empty stream and leaves the image as it is.
  if (length == 0) return true;
  if (data == nullptr || length < 4) return false;
  const uint32_t n = GetLe32(data);
  if (n == 0) return true;
  // The smallest stream with a record has 8 bytes of count and tile size and one 16-byte record
  // header.
  if (length < 8 + 16) return false;
  const uint32_t s = GetLe32(data + 4);
  // s determines the size of the scratch block, so it is bounded before anything is allocated.
  if (s == 0 || s > kTileStreamMaxTileSize) return false;

  const bool native = s == uint32_t(I::kTileSize);
  const int64_t rawBytes = native ? kRawBytes<I> : ScratchRowBytes<I>(s) * s;
  std::unique_ptr<unsigned char[]> scratch(new (std::nothrow) unsigned char[size_t(rawBytes)]);
  if (!scratch) return false;
  std::vector<unsigned char> row;
  // Holds one full image row, indexed by absolute x; only blocks of a foreign tile size need it.
  if (!native) row.resize(size_t(std::max(image.Columns(), 1)) * I::kRowBytes);

  bool ok = true;
  int64_t pos = 8;
  for (uint32_t k = 0; k < n; ++k) {
    if (int64_t{length} - pos < 16) {
      ok = false;
      break;
    }
    const uint32_t x = GetLe32(data + pos), y = GetLe32(data + pos + 4);
    const uint32_t method = GetLe32(data + pos + 8), l = GetLe32(data + pos + 12);
    const unsigned char* body = data + pos + 16;
    // Compared by subtraction in 64 bits, so a length near 4 GiB cannot wrap past the test.
    if (int64_t{l} > int64_t{length} - pos - 16) {
      ok = false;
      break;
    }
    pos += 16 + int64_t{l};
    // The padding may carry pos beyond length when the last record has no zeros behind it. That is
    // harmless at the end of the loop, and if another record is due, the 16-byte test fails on the
    // negative remainder.
    pos += Padding(pos);
    const bool known = method == kTileStreamZlib || method == kTileStreamSnappy;
    if (native) {
      if (x > uint32_t(INT32_MAX) || y > uint32_t(INT32_MAX)) {
        ok = false;
        break;
      }
      auto* tile = image.TileAlloc(int(x), int(y));
      if (tile == nullptr) {
        // Like the other failures in this loop, this ends the read but keeps the tiles already
        // placed, so after false the image may be partly filled.
        ok = false;
        break;
      }
      // Through a scratch block, so that data that fails to decompress leaves the tile alone.
      if (known) {
        if (!Decompress(method, body, l, scratch.get(), int(rawBytes))) {
          ok = false;
          break;
        }
        std::memcpy(tile->Pixels(), scratch.get(), size_t(rawBytes));
      }
      image.OptimizeTile(int(x), int(y), true);
    } else if (known) {
      // An unknown method does not fail the read: its block is skipped, and pos has already moved
      // to the next record.
      if (!Decompress(method, body, l, scratch.get(), int(rawBytes))) {
        ok = false;
        break;
      }
      CopyBlock(image, scratch.get(), s, int64_t{x} * s, int64_t{y} * s, row);
    }
  }
  // Done once at the end, since a foreign block can cover several tiles or only part of one;
  // native tiles were optimized one by one.
  if (!native) image.Optimize(0, 0, image.Width(), image.Height());
  return ok;
}

}  // namespace

// The templates above are local to this file, so each pixel type needs its own expansion to get
// callable functions.
#define KELM_TILE_STREAM(T)                                                                     \
  template struct CGetPackedThread<CImageTile<T, 128>>;                                          \
  bool GetPackedTile2_MT(CImageTile<T, 128>& image, CFileSeek& file, bool zlib) {                \
    return WriteThreaded(image, file, zlib);                                                     \
  }                                                                                              \
  bool GetPackedTile2_Old(const CImageTile<T, 128>& image, CFileSeek& file, bool zlib) {         \
    return WriteSerial(image, file, zlib);                                                       \
  }                                                                                              \
  bool ExtractPackedTile2_Old(CImageTile<T, 128>& image, const unsigned char* data, int length) { \
    return ReadTiles(image, data, length);                                                       \
  }

KELM_TILE_STREAM(CImage1)
KELM_TILE_STREAM(CImage8)
KELM_TILE_STREAM(CImage16)
KELM_TILE_STREAM(CImage32)
KELM_TILE_STREAM(CImage64)

#undef KELM_TILE_STREAM

}  // namespace kelm
