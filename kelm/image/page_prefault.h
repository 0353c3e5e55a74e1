// Making fresh pages of a new block resident in one request before the block is filled.
// Touching new memory a page at a time costs one page fault per 4 KiB; asking the system for
// the whole range at once does the same work (the pages come zeroed either way) without the
// fault per page, which on virtual machines is most of the cost of a first fill.
#pragma once

#include <cstddef>

namespace kelm {

// Asks the system to back the whole pages inside [p, p + bytes) for writing. A hint only: the
// contents are unchanged, and where the system lacks the request (before Linux 5.14, other
// systems) nothing happens.
void NPrefaultForWrite(void* p, size_t bytes);

// Blocks of at least this many bytes are always mapped on their own by malloc, so advice given
// on their pages concerns no other allocation.
inline constexpr size_t kLargeMappedBytes = size_t{32} << 20;

// A malloc block (free and realloc take it) of the given bytes for a buffer that will be written
// through; null when the allocation fails. From kLargeMappedBytes on it starts on a 2 MiB
// boundary and its pages are advised to be 2 MiB pages: on virtual machines the first write to
// a fresh 4 KiB page costs many times its copy, while a 2 MiB page is backed for about the price
// of a few small ones. Where the system has no large pages it is a plain block.
void* NMallocWrittenThrough(size_t bytes);

}  // namespace kelm
