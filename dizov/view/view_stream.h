// Copies and fills of window-sized images whose result is not read again in the same update:
// stored past the processor's caches (non-temporal stores), so that the lines written are not
// first read from memory and do not push out the rows the next steps read. The bytes are those
// of memcpy and of a fill.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kelm/image/pixel_types.h"

namespace kelm::view_stream {

// memcpy(dst, src, bytes) for buffers that do not overlap.
void Copy(void* dst, const void* src, size_t bytes);
// n pixels of c.
void Fill(TBpp32* dst, size_t n, TBpp32 c);

}  // namespace kelm::view_stream
