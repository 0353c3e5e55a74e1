// The tile stream of layer images and masks: a count, the tile size (128) and one record per
// stored tile (column, row, method, length, zlib or snappy data, zero padding to 4 bytes). A tile
// is stored when it is allocated or its flat value is not zero; large images are compressed by
// one worker per 4 MiB of raw tiles and written in worker order (see vli_tile_stream.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

class CBitBuffer;
class CFileSeek;

constexpr int kTileStreamTileSize = 128;
// Tile sizes a reader accepts (the writer always writes 128).
constexpr uint32_t kTileStreamMaxTileSize = 4096;
constexpr uint32_t kTileStreamZlib = 0;
constexpr uint32_t kTileStreamSnappy = 1;
// Raw tile bytes each worker compresses: tiles per worker x raw tile bytes.
constexpr int64_t kTileStreamBytesPerWorker = 4 << 20;
// Compression and output buffers the threaded writer prepares, whatever its thread count.
constexpr int kTileStreamWorkerBuffers = 16;

// Appends a tile stream at the stream's position, on several threads when the image is large
// and multi-threaded runs are on. Each allocated tile's change counter advances by one (unless
// the image counts nothing), as the tiles count as written. False when a tile does not compress
// into twice its raw size, a buffer cannot be had or a write falls short.
bool GetPackedTile2_MT(CImageTile<CImage1, 128>& image, CFileSeek& file, bool zlib);
bool GetPackedTile2_MT(CImageTile<CImage8, 128>& image, CFileSeek& file, bool zlib);
bool GetPackedTile2_MT(CImageTile<CImage16, 128>& image, CFileSeek& file, bool zlib);
bool GetPackedTile2_MT(CImageTile<CImage32, 128>& image, CFileSeek& file, bool zlib);
bool GetPackedTile2_MT(CImageTile<CImage64, 128>& image, CFileSeek& file, bool zlib);

// The same on the calling thread, tiles in row order; counters are left alone.
bool GetPackedTile2_Old(const CImageTile<CImage1, 128>& image, CFileSeek& file, bool zlib);
bool GetPackedTile2_Old(const CImageTile<CImage8, 128>& image, CFileSeek& file, bool zlib);
bool GetPackedTile2_Old(const CImageTile<CImage16, 128>& image, CFileSeek& file, bool zlib);
bool GetPackedTile2_Old(const CImageTile<CImage32, 128>& image, CFileSeek& file, bool zlib);
bool GetPackedTile2_Old(const CImageTile<CImage64, 128>& image, CFileSeek& file, bool zlib);

// Reads a whole stream into an image already sized to the layer; records in any order, any
// tile size from 1 to kTileStreamMaxTileSize. False for a truncated stream, a record running
// past the end, a 128-pixel tile outside the grid, a failed allocation, or data that does not
// decompress to exactly the raw tile; the tiles read before stay.
bool ExtractPackedTile2_Old(CImageTile<CImage1, 128>& image, const unsigned char* data, int length);
bool ExtractPackedTile2_Old(CImageTile<CImage8, 128>& image, const unsigned char* data, int length);
bool ExtractPackedTile2_Old(CImageTile<CImage16, 128>& image, const unsigned char* data, int length);
bool ExtractPackedTile2_Old(CImageTile<CImage32, 128>& image, const unsigned char* data, int length);
bool ExtractPackedTile2_Old(CImageTile<CImage64, 128>& image, const unsigned char* data, int length);

// One worker of the threaded writer, run by NRun: compresses the list entries index,
// index + count, ... into its own buffers.
template <class I>
struct CGetPackedThread {
  struct Param {
    const I* image;
    unsigned char* buffer;             // compression buffer, twice the raw tile
    int capacity;                      // its bytes
    const std::vector<NPOS>* list;     // the stored tiles, row order
    bool zlib;
    CBitBuffer* out;                   // the records, padded to 4 bytes each
    bool error;                        // set by the worker
    int index;                         // this worker's first list entry
    int count;                         // the number of workers
  };
  static void Func(void* job);
};

}  // namespace kelm
