#include "kelm/base/bit_ops.h"

#include <bit>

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
  for (; count >= 8; count -= 8, ++dst) *dst = Combine(*dst, uint8_t(s), 0xFF, rop);
  if (count > 0) Apply(dst, 0, count, s, rop);
}

void CBitOp::RotateRight32(uint32_t& v, int n) { v = std::rotr(v, n); }
void CBitOp::RotateLeft32(uint32_t& v, int n) { v = std::rotl(v, n); }
void CBitOp::RotateRight64(uint64_t& v, int n) { v = std::rotr(v, n); }
void CBitOp::RotateLeft64(uint64_t& v, int n) { v = std::rotl(v, n); }

}  // namespace kelm
