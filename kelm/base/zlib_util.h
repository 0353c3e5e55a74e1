// One-call zlib helpers over the zlib stream format (RFC 1950: two-byte header, deflate data,
// Adler-32 trailer), as plain deflateInit writes and plain inflateInit reads it. Every call sets up
// and ends its own stream and keeps no state, so they may run on several threads at once.
#pragma once

#include <cstdint>
#include <cstdio>

namespace kelm {
class CStringMerge;
}

// Compresses the whole input at zlib's default level in one deflate call that finishes the stream.
// *outLength is 0 on failure (negative sizes, or the capacity is too small for the result), else
// the number of bytes produced.
bool ZlibEncode(const void* input, int32_t inputLength, void* output, int32_t* outLength,
                int32_t outCapacity);

// Inflates in one call into a block of known capacity; true only when the end of the stream was
// reached, with *outLength the bytes produced. False when the capacity is too small or the input is
// cut short or damaged (then *outLength is 0).
bool ZlibDecode(const void* input, int32_t inputLength, void* output, int32_t* outLength,
                int32_t outCapacity);

// Inflates through a 2048-byte window, appending to the buffer until the end of the stream. False
// when the stream cannot be set up, is damaged, ends before its end or would append more than
// maxOutput bytes; what was inflated before the fault stays appended (never past maxOutput).
bool ZlibDecode(const void* input, int32_t inputLength, kelm::CStringMerge& output,
                uint64_t maxOutput = UINT64_MAX);

// Inflates from a stream positioned at compressed data, reading it in blocks growing from 8 KiB
// to 256 KiB. The file is left after the last block read (usually past the compressed data);
// *consumed tells how many compressed bytes were really used, so the caller can find where the
// data ended. False when the file ends before the stream does, the data is damaged or the
// capacity is too small.
bool ZlibDecode(FILE* file, void* output, int32_t* outLength, int32_t outCapacity,
                int32_t* consumed);
