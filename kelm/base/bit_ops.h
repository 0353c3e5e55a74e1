// Bit-level helpers shared by the 1-bit pixel code and the 1-bit file readers and writers.
// Bit i of a byte array is bit (i mod 8) of byte i / 8, least significant bit first.
#pragma once

#include <cstdint>

namespace kelm {

// Lookup tables read at every 1-bit pixel. Constant-initialised, so they are valid before any
// other static initialiser runs and are safe to read from every thread.
struct CBitFlags {
  int32_t bit[8];          // 1 << n
  int32_t lowMask[8];      // (1 << n) - 1
  int32_t highMask[8];     // (0xFF << n) & 0xFF
  int32_t lowMaskIncl[8];  // (2 << n) - 1
  int32_t count8[256];     // set bits of n
  int32_t count4[16];
  int32_t count2[4];
};

namespace bitflags_detail {
constexpr int32_t PopCount(int32_t v) {
  int32_t c = 0;
  for (; v != 0; v &= v - 1) ++c;
  return c;
}
constexpr CBitFlags Make() {
  CBitFlags f{};
  for (int n = 0; n < 8; ++n) {
    f.bit[n] = 1 << n;
    f.lowMask[n] = (1 << n) - 1;
    f.highMask[n] = (0xFF << n) & 0xFF;
    f.lowMaskIncl[n] = (2 << n) - 1;
  }
  for (int n = 0; n < 256; ++n) f.count8[n] = PopCount(n);
  for (int n = 0; n < 16; ++n) f.count4[n] = PopCount(n);
  for (int n = 0; n < 4; ++n) f.count2[n] = PopCount(n);
  return f;
}
}  // namespace bitflags_detail

inline constexpr CBitFlags _bf = bitflags_detail::Make();

constexpr const CBitFlags& BitFlags() { return _bf; }

// Raster operation of bit copies and fills; d is the destination bit, s the source bit.
enum TRop : int32_t {
  ROP_COPY = 0,    // d = s
  ROP_AND = 1,     // d = d & s
  ROP_OR = 2,      // d = d | s
  ROP_ANDNOT = 3,  // d = d & ~s
  ROP_XOR = 4,     // d = d ^ s
  // any other value leaves the destination unchanged
};

class CBitOp {
 public:
  static bool Get(const uint8_t* p, int bit) { return (p[bit >> 3] >> (bit & 7)) & 1; }
  static void Put(uint8_t* p, int bit, bool value) {
    const uint8_t m = uint8_t(1u << (bit & 7));
    if (value)
      p[bit >> 3] |= m;
    else
      p[bit >> 3] &= uint8_t(~m);
  }

  // Mirrors the bit order of one byte (1-bit files store the first pixel in the top bit).
  static void UpsideDown8(uint8_t* p);

  // Up to 8 bits of one source byte into a destination that may span two bytes. The count is cut
  // so that the source bits stay inside the source byte; a count below 1 does nothing.
  static void CopyBase(const uint8_t* src, int srcBit, int count, uint8_t* dst, int dstBit, TRop rop);
  // A run of count bits: source bit srcBit + i into destination bit dstBit + i.
  static void Copy(const uint8_t* src, int srcBit, int count, uint8_t* dst, int dstBit, TRop rop);

  // The same with a constant source: all ones when value is true, all zeros otherwise.
  static void FillBase(uint8_t* dst, int bit, int count, bool value, TRop rop);
  static void Fill(uint8_t* dst, int bit, int count, bool value, TRop rop);

  static void RotateRight32(uint32_t& v, int n);
  static void RotateLeft32(uint32_t& v, int n);
  static void RotateRight64(uint64_t& v, int n);
  static void RotateLeft64(uint64_t& v, int n);
};

}  // namespace kelm
