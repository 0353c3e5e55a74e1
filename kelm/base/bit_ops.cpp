#include "kelm/base/bit_ops.h"

#include <bit>
#include <cstring>

namespace kelm {

namespace {

// Combines the bits of s selected by m into d with the raster operation (s has no bits outside m).
inline uint8_t Combine(uint8_t d, uint8_t s, uint8_t m, TRop rop) {
  switch (rop) {
    case ROP_COPY: return uint8_t((d & ~m) | s);
    case ROP_AND: return uint8_t(d & (s | ~m));
    case ROP_OR: return uint8_t(d | s);
    case ROP_ANDNOT: return uint8_t(d & ~s);
    case ROP_XOR: return uint8_t(d ^ s);
    default: return d;
  }
}

// Places count (1..8) bits held in the low bits of s at destination bit dstBit (0..7); the
// second byte is touched only when the run reaches into it.
inline void Apply(uint8_t* dst, int dstBit, int count, uint32_t s, TRop rop) {
  const uint32_t mask = ((1u << count) - 1u) << dstBit;
  const uint32_t v = (s << dstBit) & mask;
  dst[0] = Combine(dst[0], uint8_t(v), uint8_t(mask), rop);
  if (dstBit + count > 8) dst[1] = Combine(dst[1], uint8_t(v >> 8), uint8_t(mask >> 8), rop);
}

// The same on 64 bits at once. On a little-endian machine bit i of 8 bytes loaded as one word is
// bit i of the byte array, so words need no reordering; elsewhere only the byte forms run.
constexpr bool kWordWise = std::endian::native == std::endian::little;

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

inline uint64_t Combine64(uint64_t d, uint64_t s, uint64_t m, TRop rop) {
  switch (rop) {
    case ROP_COPY: return (d & ~m) | s;
    case ROP_AND: return d & (s | ~m);
    case ROP_OR: return d | s;
    case ROP_ANDNOT: return d & ~s;
    case ROP_XOR: return d ^ s;
    default: return d;
  }
}

// Whole 64-bit words of a byte-aligned source into the destination at bit dstBit (0..7), as
// long as 64 bits remain; advances both pointers and returns the bits done. The bits a source
// word pushes past its destination word are carried in a register into the next word (writing
// them to memory and reading them back would stall every step), and the last of them land in
// the byte after the run.
template <TRop kRop>
int CopyWords(const uint8_t*& src, uint8_t*& dst, int dstBit, int bits) {
  int done = 0;
  if (dstBit == 0) {
    for (; bits - done >= 64; done += 64, src += 8, dst += 8)
      Store64(dst, Combine64(Load64(dst), Load64(src), ~uint64_t{0}, kRop));
    return done;
  }
  uint64_t mask = ~uint64_t{0} << dstBit;  // the first word keeps its bits below the run
  uint64_t carry = 0;
  for (; bits - done >= 64; done += 64, src += 8, dst += 8) {
    const uint64_t s = Load64(src);
    Store64(dst, Combine64(Load64(dst), (s << dstBit) | carry, mask, kRop));
    carry = s >> (64 - dstBit);
    mask = ~uint64_t{0};
  }
  if (done > 0) dst[0] = Combine(dst[0], uint8_t(carry), uint8_t((1u << dstBit) - 1u), kRop);
  return done;
}

}  // namespace

void CBitOp::UpsideDown8(uint8_t* p) {
  uint32_t v = *p;
  v = ((v & 0xF0u) >> 4) | ((v & 0x0Fu) << 4);
  v = ((v & 0xCCu) >> 2) | ((v & 0x33u) << 2);
  v = ((v & 0xAAu) >> 1) | ((v & 0x55u) << 1);
  *p = uint8_t(v);
}

void CBitOp::CopyBase(const uint8_t* src, int srcBit, int count, uint8_t* dst, int dstBit, TRop rop) {
  srcBit &= 7;
  dstBit &= 7;
  if (count > 8 - srcBit) count = 8 - srcBit;
  if (count < 1) return;
  const uint32_t s = (uint32_t(src[0]) >> srcBit) & ((1u << count) - 1u);
  Apply(dst, dstBit, count, s, rop);
}

void CBitOp::Copy(const uint8_t* src, int srcBit, int count, uint8_t* dst, int dstBit, TRop rop) {
  if (count < 1) return;
  src += srcBit >> 3;
  srcBit &= 7;
  dst += dstBit >> 3;
  dstBit &= 7;
  // The rest of the first source byte, then whole source bytes, then the tail.
  int n = 8 - srcBit;
  if (n > count) n = count;
  CopyBase(src, srcBit, n, dst, dstBit, rop);
  ++src;
  int done = n;
  dst += (dstBit + n) >> 3;
  dstBit = (dstBit + n) & 7;
  // Word-wise only when the runs cannot overlap: the byte forms define what an overlapping copy
  // does, and reading ahead by words would change it.
  const size_t span = size_t(count - done) / 8 + 2;
  if (kWordWise && count - done >= 64 && (src + span <= dst || dst + span <= src)) {
    switch (rop) {
      case ROP_COPY: done += CopyWords<ROP_COPY>(src, dst, dstBit, count - done); break;
      case ROP_AND: done += CopyWords<ROP_AND>(src, dst, dstBit, count - done); break;
      case ROP_OR: done += CopyWords<ROP_OR>(src, dst, dstBit, count - done); break;
      case ROP_ANDNOT: done += CopyWords<ROP_ANDNOT>(src, dst, dstBit, count - done); break;
      case ROP_XOR: done += CopyWords<ROP_XOR>(src, dst, dstBit, count - done); break;
      default: return;  // leaves the destination unchanged
    }
  }
  if (dstBit == 0 && (rop == ROP_COPY)) {
    for (; count - done >= 8; done += 8) *dst++ = *src++;
  } else {
    for (; count - done >= 8; done += 8) {
      Apply(dst, dstBit, 8, *src++, rop);
      ++dst;
    }
  }
  if (count > done) CopyBase(src, 0, count - done, dst, dstBit, rop);
}

void CBitOp::FillBase(uint8_t* dst, int bit, int count, bool value, TRop rop) {
  if (count > 8) count = 8;
  if (count < 1) return;
  dst += bit >> 3;
  Apply(dst, bit & 7, count, value ? 0xFFu : 0u, rop);
}

void CBitOp::Fill(uint8_t* dst, int bit, int count, bool value, TRop rop) {
  if (count < 1) return;
  dst += bit >> 3;
  bit &= 7;
  const uint32_t s = value ? 0xFFu : 0u;
  int n = 8 - bit;
  if (n > count) n = count;
  Apply(dst, bit, n, s, rop);
  ++dst;
  count -= n;
  if (kWordWise) {
    const uint64_t s64 = value ? ~uint64_t{0} : 0;
    for (; count >= 64; count -= 64, dst += 8) Store64(dst, Combine64(Load64(dst), s64, ~uint64_t{0}, rop));
  }
  for (; count >= 8; count -= 8, ++dst) *dst = Combine(*dst, uint8_t(s), 0xFF, rop);
  if (count > 0) Apply(dst, 0, count, s, rop);
}

void CBitOp::RotateRight32(uint32_t& v, int n) { v = std::rotr(v, n); }
void CBitOp::RotateLeft32(uint32_t& v, int n) { v = std::rotl(v, n); }
void CBitOp::RotateRight64(uint64_t& v, int n) { v = std::rotr(v, n); }
void CBitOp::RotateLeft64(uint64_t& v, int n) { v = std::rotl(v, n); }

}  // namespace kelm
