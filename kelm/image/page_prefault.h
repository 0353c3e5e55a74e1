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

}  // namespace kelm
