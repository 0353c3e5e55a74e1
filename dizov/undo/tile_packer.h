// The pixels of the tiles of one tiled image kept as a compact byte pack for the undo history:
// absent and single-valued tiles as a 16-byte entry with their value, other tiles raw or
// compressed with snappy. Decoding puts the stored tiles back, with each tile's change counter,
// into an image of the same size. The pack lives only in memory.
//
// Byte layout (every integer u32 little-endian, every entry starting at a multiple of 4):
//   count, then count entries of: column, row, mode, counter (low 32 bits), and by mode
//   128 (absent, flat 0): nothing more;
//   255 (flat): the value (1, 1, 2, 4 or 8 bytes) padded to 4;
//   0 (raw):    length n, the tile's pixel block (n bytes), padding;
//   2 (snappy): length m, the block in snappy's raw format (m bytes), padding.
//
// One instance per tiled image type: 1-, 8-, 16-, 32- and 64-bit (tile_packer.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kelm/base/rect.h"

namespace kelm {

class CBitBuffer;
class CDirtyRect;
class CPackWriter;

// Whether a tiled image holds anything: an allocated tile or a flat value other than 0.
// One instance per tiled image type, as for the packer.
template <class I>
bool HoldsAnyPixel(const I& image);

template <class I>
class CTilePacker {
 public:
  enum TMode : int { MODE_RAW = 0, MODE_SNAPPY = 2, MODE_FLAT = 255, MODE_EMPTY = 128 };

  // mode: entry mode of tiles with pixel data, MODE_RAW or MODE_SNAPPY.
  explicit CTilePacker(int mode = MODE_SNAPPY);
  ~CTilePacker();
  CTilePacker(const CTilePacker&) = delete;
  CTilePacker& operator=(const CTilePacker&) = delete;

  // Packs the tiles that r touches (the whole image for a null pointer), row by row. With
  // flatTest a present tile of one value is stored as a flat entry. Throws std::bad_alloc when
  // the pack cannot be held.
  void Encode(const I& image, const NRECT* r, bool flatTest);
  // Packs one tile per dirty cell (the cell's position / 128). No dirty cell: nothing changes.
  void Encode(const I& image, const CDirtyRect& dirty, bool flatTest);
  // Puts the stored tiles back. False, leaving the image as it is, for a pack never filled, one
  // taken from an image of another size, or one whose bytes do not hold together.
  bool Decode(I& image) const;

  bool HasData() const { return hasData_; }
  int Mode() const { return mode_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The pack's bytes and their number (the buffer may be longer than the pack).
  const uint8_t* Bytes() const;
  int64_t ByteCount() const { return bytes_; }
  // What the pack counts towards the undo memory cap: its buffer's capacity, which grows in
  // steps of 1024 bytes and receives the pack in one write; 0 when never filled.
  int64_t Size() const;

 private:
  // Moves the finished pack into the buffer.
  void Store(CPackWriter& w);
  // Frees the buffer's block, or hands it to the image block pool for the next large pack.
  void ReleaseBlock();

  bool hasData_ = false;
  int mode_ = MODE_SNAPPY;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int64_t bytes_ = 0;
  size_t blockBytes_ = 0;  // the buffer block's size: its capacity, or up to an eighth more
  std::unique_ptr<CBitBuffer> buffer_;
};

}  // namespace kelm
