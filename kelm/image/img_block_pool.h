// Recycling of image pixel blocks of the sizes tiles use, for the whole process.
//
// A tiled image makes and frees its tiles by the thousand (a turn or copy into a new image, an
// undo step, a stroke's working layer). When those blocks go back to malloc, it returns large
// freed runs to the system, and the next image of that size must fault every page in again:
// on virtual machines that costs far more than writing the pixels. Freed blocks of a
// power-of-two size from 2 KiB to 128 KiB (the tiles of every depth) are therefore kept here
// and handed out again, up to a byte limit; blocks past the limit, and every other size, go
// back to malloc. A malloc setting (trim or map thresholds) would also keep the memory, but it
// acts on every allocation of the process, holds up to its threshold per malloc arena (and
// glibc makes many under threads), and other allocators ignore it; the pool holds image
// memory only, under one limit, behind one lock that a tile takes once per 2-128 KiB.
//
// Blocks of the kept sizes come from mappings of the pool's own (4 MiB each, of one size), not
// from malloc: blocks freed past the limit, or all of them once the last document closes, are
// given back to the system by the pages (madvise) in a step of the release's pass
// (release_freed_memory.h), on its thread and outside the pool's lock. The heap's trim then
// finds little to walk, and the allocations the window's thread makes meanwhile do not wait
// for it. Where no mapping can be made a block comes from malloc.
//
// A fresh block, or one whose pages went back, is backed by the system in one request
// (NPrefaultForWrite); a recycled one is resident already. Every function is safe to call from
// any thread.
#pragma once

#include <cstdint>

namespace kelm {

// Block sizes kept: powers of two from kImageBlockPoolMinBytes to kImageBlockPoolMaxBytes.
inline constexpr uint64_t kImageBlockPoolMinBytes = uint64_t{1} << 11;
inline constexpr uint64_t kImageBlockPoolMaxBytes = uint64_t{1} << 17;

// An image block of the given bytes, recycled when one of that size is kept; null when the
// allocation fails (NImageMallocFailed is set then). Release it with NImageBlockFree and the
// same size.
void* NImageBlockAlloc(uint64_t bytes);
void NImageBlockFree(void* block, uint64_t bytes);

// Large blocks (an undo pack of a whole layer: tens of megabytes written once) are kept the same
// way under the same limit: a freed pack's block serves the next pack, whose pages are then
// resident instead of fresh. Blocks come from malloc and go back to it (free or realloc).
inline constexpr uint64_t kImageLargeBlockMinBytes = uint64_t{1} << 20;

// The smallest kept large block of minBytes to maxBytes, its size in *bytes; null when none
// fits. The caller owns it as if it came from malloc.
void* NImageLargeBlockTake(uint64_t minBytes, uint64_t maxBytes, uint64_t* bytes);
// Keeps a malloc'd block of at least the given bytes for NImageLargeBlockTake, or frees it (a
// size below kImageLargeBlockMinBytes, or past the limit).
void NImageLargeBlockGive(void* block, uint64_t bytes);

// Bytes of free blocks the pool keeps at most. The default is an eighth of the physical memory,
// at most 1 GiB. Lowering it gives the blocks above the new limit back (the tile-sized ones by
// the next pass of the release); 0 keeps none.
void NImageBlockPoolSetLimit(uint64_t bytes);
uint64_t NImageBlockPoolLimit();
// Bytes of free blocks (tile-sized and large) the pool keeps now for the next allocations.
uint64_t NImageBlockPoolBytes();
// Bytes of free tile-sized blocks still resident that the next pass of the release gives back
// (freed past the limit, or trimmed).
uint64_t NImageBlockPoolSpareBytes();
// Gives every kept block back: the large ones to malloc at once, the tile-sized ones to the
// system by the pass it asks for (when the last document closes, on a low-memory warning).
void NImageBlockPoolTrim();

}  // namespace kelm
