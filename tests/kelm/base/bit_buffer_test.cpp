/*
 * Checks the bit tables, the operations on runs of bits and the growing bit buffer built around a
 * byte and bit cursor. Bits count from the lowest bit of each byte, so bit n lies in byte n / 8
 * under the mask 1 << (n % 8), and wider values go low byte first. CBitOp::Get and Put are tested
 * on literal values first and then serve as the measure for the run operations and the buffer.
 * Buffer tests write, go back with SeekSet and read with the same widths in the same order, since
 * the stream does not record widths.
 */
#include "kelm/base/bit_buffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "kelm/base/bit_ops.h"

namespace kelm {
namespace {

static_assert(BitFlags().count8[255] == 8, "tables are built at compile time");
static_assert(BitFlags().highMask[0] == 255 && BitFlags().lowMask[7] == 127);

TEST(BitFlags, TablesMatchTheirDefinitions) {
  const CBitFlags& f = BitFlags();
  // Compares addresses: the function and the global name must give the same object, not equal
  // copies.
  EXPECT_EQ(&f, &_bf);
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(f.bit[n], 1 << n);
    // For n = 3 the masks are 0x07 below the bit, 0xF8 from the bit up and 0x0F up to and
    // including it. At n = 7 the inclusive mask is the full 0xFF.
    EXPECT_EQ(f.lowMask[n], (1 << n) - 1);
    EXPECT_EQ(f.highMask[n], (0xFF << n) & 0xFF);
    EXPECT_EQ(f.lowMaskIncl[n], (2 << n) - 1);
  }
  for (int n = 0; n < 256; ++n) {
    EXPECT_EQ(f.count8[n], __builtin_popcount(unsigned(n)));
    if (n < 16) {
      EXPECT_EQ(f.count4[n], __builtin_popcount(unsigned(n)));
    }
    if (n < 4) {
      EXPECT_EQ(f.count2[n], __builtin_popcount(unsigned(n)));
    }
  }
  // The tables sit one after another, first table first.
  EXPECT_EQ(reinterpret_cast<const int32_t*>(&f), f.bit);
  EXPECT_EQ(f.lowMask + 8, f.highMask);
}

TEST(BitOp, UpsideDown8MirrorsEveryByte) {
  for (int v = 0; v < 256; ++v) {
    uint8_t b = uint8_t(v);
    CBitOp::UpsideDown8(&b);
    int expect = 0;
    for (int i = 0; i < 8; ++i)
      if (v & (1 << i)) expect |= 1 << (7 - i);
    EXPECT_EQ(b, expect) << v;
  }
  // Literal values back up the loop above, whose expected value is computed by a formula of its
  // own.
  uint8_t b = 0x01;
  CBitOp::UpsideDown8(&b);
  EXPECT_EQ(b, 0x80);
  b = 0x0F;
  CBitOp::UpsideDown8(&b);
  EXPECT_EQ(b, 0xF0);
}

TEST(BitOp, GetPutAndRotate) {
  uint8_t d[3] = {};
  // Bit 13 is bit 5 of byte 1, hence 0x20.
  CBitOp::Put(d, 13, true);
  EXPECT_EQ(d[1], 0x20);
  EXPECT_TRUE(CBitOp::Get(d, 13));
  EXPECT_FALSE(CBitOp::Get(d, 12));
  CBitOp::Put(d, 13, false);
  EXPECT_EQ(d[1], 0);

  uint32_t v = 0x80000001u;
  CBitOp::RotateRight32(v, 1);
  EXPECT_EQ(v, 0xC0000000u);
  CBitOp::RotateLeft32(v, 2);
  EXPECT_EQ(v, 0x00000003u);
  // Rotating by zero must keep the value; a plain pair of shifts would shift by 32 here, which C++
  // leaves undefined.
  CBitOp::RotateLeft32(v, 0);
  EXPECT_EQ(v, 0x00000003u);
  uint64_t w = 0x8000000000000001ull;
  CBitOp::RotateLeft64(w, 4);
  EXPECT_EQ(w, 0x0000000000000018ull);
  // 0x18 has bits 3 and 4 set; five places to the right they wrap round to bits 62 and 63.
  CBitOp::RotateRight64(w, 5);
  EXPECT_EQ(w, 0xC000000000000000ull);
}

// Combines one bit at a time, with both operands 0 or 1. The logical !s is a bit inversion only
// under that condition. Operation 5 falls to the default and keeps the destination.
uint8_t RefRop(uint8_t d, uint8_t s, int rop) {
  switch (rop) {
    case 0: return s;
    case 1: return d & s;
    case 2: return d | s;
    case 3: return d & !s;
    case 4: return d ^ s;
    default: return d;
  }
}

// Copy and Fill against a bit-by-bit reference, with guard bytes around the destination run:
// short runs at small offsets, and long runs at every word offset, which go through whole words.
TEST(BitOp, CopyAndFillMatchBitwiseReference) {
  struct Case {
    size_t srcBytes, dstBytes;
    int offsets, minCount, counts, iterations;
  };
  std::mt19937 rng(1234);
  // The limits keep each run inside its vectors. In the short case the last bit is at most 15 + 64
  // = 79 of 96 source bits, in the long one 63 + 1155 = 1218 of 1280. Short counts start at -1, so
  // negative and empty runs must change nothing, just as the reference loop does not run for them.
  for (const Case& c : {Case{12, 14, 16, -1, 66, 4000}, Case{160, 176, 64, 56, 1100, 3000}}) {
    for (int iter = 0; iter < c.iterations; ++iter) {
      std::vector<uint8_t> src(c.srcBytes), dst(c.dstBytes);
      for (auto& b : src) b = uint8_t(rng());
      for (auto& b : dst) b = uint8_t(rng());
      // The reference starts from the same random bytes, and whole vectors are compared, so a
      // stray write outside the run shows up too.
      std::vector<uint8_t> ref = dst;
      const int srcBit = int(rng() % unsigned(c.offsets));
      const int dstBit = int(rng() % unsigned(c.offsets));
      const int count = c.minCount + int(rng() % unsigned(c.counts));
      const int rop = int(rng() % 6);
      const bool fill = rng() % 3 == 0;
      const bool value = rng() & 1;
      for (int i = 0; i < count; ++i) {
        const uint8_t s = fill ? value : CBitOp::Get(src.data(), srcBit + i);
        CBitOp::Put(ref.data(), dstBit + i, RefRop(CBitOp::Get(ref.data(), dstBit + i), s, rop));
      }
      if (fill)
        CBitOp::Fill(dst.data(), dstBit, count, value, TRop(rop));
      else
        CBitOp::Copy(src.data(), srcBit, count, dst.data(), dstBit, TRop(rop));
      ASSERT_EQ(dst, ref) << "fill " << fill << " srcBit " << srcBit << " dstBit " << dstBit << " count "
                          << count << " rop " << rop;
    }
  }
}

TEST(BitOp, CopyChangesExactlyTheTargetBits) {
  // 10 bits from source bit 3 to destination bit 6: destination bits 6..15 only.
  const uint8_t src[2] = {0xFF, 0xFF};
  uint8_t dst[3] = {0, 0, 0};
  CBitOp::Copy(src, 3, 10, dst, 6, ROP_COPY);
  EXPECT_EQ(dst[0], 0xC0);
  EXPECT_EQ(dst[1], 0xFF);
  EXPECT_EQ(dst[2], 0x00);
}

TEST(BitOp, BaseFormsCutTheirCount) {
  const uint8_t src[2] = {0xFF, 0xFF};
  uint8_t dst[2] = {0, 0};
  // Source bits 5 to 7 land on destination bits 7 to 9: the run stays in one source byte but may
  // cross into a second destination byte.
  CBitOp::CopyBase(src, 5, 8, dst, 7, ROP_COPY);  // only 3 bits stay inside the source byte
  EXPECT_EQ(dst[0], 0x80);
  EXPECT_EQ(dst[1], 0x03);
  // Counts of zero and below leave the destination alone.
  CBitOp::CopyBase(src, 0, 0, dst, 0, ROP_XOR);
  CBitOp::FillBase(dst, 0, -2, true, ROP_COPY);
  EXPECT_EQ(dst[0], 0x80);
  // The count of 20 is cut to 8, so bits 4 to 11 are set over what the copy left there.
  CBitOp::FillBase(dst, 4, 20, true, ROP_OR);  // at most 8
  EXPECT_EQ(dst[0], 0xF0);
  EXPECT_EQ(dst[1], 0x0F);
  CBitOp::Fill(dst, 0, 16, true, TRop(9));  // unknown operation: nothing changes
  EXPECT_EQ(dst[0], 0xF0);
}

// Takes the whole bytes before the cursor. A partly filled last byte is left out, so align the
// buffer first.
std::vector<uint8_t> BitBufferBytes(const CBitBuffer& b) {
  return std::vector<uint8_t>(b.m_data, b.m_data + b.m_pos);
}

TEST(BitBuffer, MixedBitAndByteWritesKeepBitOrder) {
  CBitBuffer b(1024, false);
  // The bits 1, 0, 1 fill the bottom of byte 0 and the low five bits of 0xFF go above them, giving
  // 0xFD. The other three become 0x07, padded with zeros by the align. Reading back 3 + 8 = 11
  // bits leaves the cursor at byte 1, bit 3.
  ASSERT_TRUE(b.WriteBit(5, 3));
  ASSERT_TRUE(b.WriteBYTE(0xFF));
  ASSERT_TRUE(b.WriteAlignBYTE(false));
  EXPECT_EQ(BitBufferBytes(b), (std::vector<uint8_t>{0xFD, 0x07}));
  b.SeekSet();
  EXPECT_EQ(b.ReadBit(3), 5u);
  EXPECT_EQ(b.ReadBYTE(), 255);
  EXPECT_EQ(b.m_pos, 1);
  EXPECT_EQ(b.m_bit, 3);
}

TEST(BitBuffer, ReadsInsideAByte) {
  CBitBuffer b(16, false);
  b.WriteBit(1, 3);
  // From here each value starts at bit 3 of a byte and straddles byte borders; whole-byte reads
  // move m_pos and leave m_bit at 3.
  b.WriteDWORD(0x89ABCDEFu);
  b.WriteWORD(0x1234);
  const uint8_t run[3] = {0x11, 0x22, 0x33};
  b.WriteBufferByte(run, 3);
  b.SeekSet();
  EXPECT_EQ(b.ReadBit(3), 1u);
  EXPECT_EQ(b.ReadDWORD(), 0x89ABCDEFu);
  EXPECT_EQ(b.m_pos, 4);
  EXPECT_EQ(b.m_bit, 3);
  EXPECT_EQ(b.ReadWORD(), 0x1234);
  uint8_t out[3] = {};
  EXPECT_TRUE(b.ReadBufferByte(out, 3));
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), std::vector<uint8_t>(run, run + 3));
  EXPECT_EQ(b.m_pos, 9);
  EXPECT_EQ(b.m_bit, 3);
}

TEST(BitBuffer, ReadBitSIsTwosComplement) {
  // The top bit of the field carries the sign: 8 in 4 bits is 8 - 16 = -8, and 0x10000 in 17 bits
  // is 65536 - 131072 = -65536. The 32-bit cases need no extension.
  struct Case {
    uint32_t value;
    int bits;
    int32_t expect;
  } cases[] = {{8, 4, -8}, {7, 4, 7}, {15, 4, -1}, {1, 1, -1}, {0, 1, 0}, {0x80000000u, 32, INT32_MIN},
               {0x7FFFFFFFu, 32, INT32_MAX}, {0x10000u, 17, -65536}};
  for (const Case& c : cases) {
    CBitBuffer b(4, true);
    b.WriteBit(1, 1);  // misalign on purpose
    b.WriteBit(c.value, c.bits);
    b.SeekSet();
    b.SeekBit(1);
    EXPECT_EQ(b.ReadBitS(c.bits), c.expect) << c.value << "/" << c.bits;
  }
}

TEST(BitBuffer, ReadsPastTheStorageFailAndKeepTheCursor) {
  CBitBuffer b(8, false);
  EXPECT_EQ(b.ReadBYTE(), 0);  // no storage yet
  uint8_t out[4];
  EXPECT_FALSE(b.ReadBufferByte(out, 1));
  // Two DWORDs fill the one step of 8 bytes exactly, so the end of the storage is also the end of
  // the written data.
  ASSERT_TRUE(b.WriteDWORD(0x04030201u));
  ASSERT_TRUE(b.WriteDWORD(0x08070605u));
  ASSERT_EQ(b.m_size, 8);
  b.SeekSet();
  b.SeekByte(4);
  EXPECT_EQ(b.ReadBYTE(), 5);
  // A failed read returns 0, which could also be real data; the unmoved cursor is what tells them
  // apart.
  EXPECT_EQ(b.ReadDWORD(), 0u);  // three bytes left
  EXPECT_EQ(b.m_pos, 5);
  EXPECT_FALSE(b.ReadBufferByte(out, 4));
  // With 24 bits left, 25 are refused whole rather than read in part, while exactly 24 succeed and
  // bring the cursor to the end.
  EXPECT_FALSE(b.ReadBufferBit(out, 25));
  EXPECT_EQ(b.m_pos, 5);
  EXPECT_TRUE(b.ReadBufferBit(out, 24));
  EXPECT_EQ(b.m_pos, 8);
  EXPECT_EQ(b.ReadBit(1), 0u);
  b.SeekSet();
  // Bit counts outside 1 to 32 give 0 and do not move the cursor.
  EXPECT_EQ(b.ReadBit(0), 0u);
  EXPECT_EQ(b.ReadBit(33), 0u);
  EXPECT_EQ(b.ReadBit(-1), 0u);
  EXPECT_FALSE(b.ReadBufferByte(out, 0));
  EXPECT_FALSE(b.ReadBufferBit(out, -3));
  EXPECT_EQ(b.m_pos, 0);
  EXPECT_EQ(b.m_bit, 0);
}

TEST(BitBuffer, SeeksAndAlignment) {
  CBitBuffer b(8, false);
  ASSERT_TRUE(b.SeekByte(4));
  // Seeking back beyond the start stops at zero and still counts as success.
  EXPECT_TRUE(b.SeekByte(-10));
  EXPECT_EQ(b.m_pos, 0);
  EXPECT_EQ(b.m_bit, 0);

  // Byte 5, bit 3 rounds up to the next multiple of four bytes, 8, and the bit offset is cleared.
  ASSERT_TRUE(b.SeekBit(5 * 8 + 3));
  EXPECT_TRUE(b.SeekAlign(4));
  EXPECT_EQ(b.m_pos, 8);
  EXPECT_EQ(b.m_bit, 0);
  EXPECT_GE(b.m_size, 8);
  EXPECT_TRUE(b.SeekAlign(0));
  // 64 - 61 leaves bit 3, which also shows that SeekAlign(0) did not move the cursor.
  EXPECT_TRUE(b.SeekBit(-61));
  EXPECT_EQ(b.m_pos, 0);
  EXPECT_EQ(b.m_bit, 3);
  EXPECT_TRUE(b.SeekBit(-4));
  EXPECT_EQ(b.m_pos, 0);
  EXPECT_EQ(b.m_bit, 0);

  b.SeekSet();
  b.SeekByte(6);
  ASSERT_TRUE(b.WriteAlignDWORD(true));
  EXPECT_EQ(b.m_pos, 8);
  EXPECT_EQ(b.m_data[6], 0xFF);
  EXPECT_EQ(b.m_data[7], 0xFF);

  b.SeekSet();
  // One bit set and 15 bits of filling make two full bytes of ones.
  b.WriteBit(1, 1);
  ASSERT_TRUE(b.WriteAlignWORD(true));
  EXPECT_EQ(b.m_pos, 2);
  EXPECT_EQ(b.m_data[0], 0xFF);
  EXPECT_EQ(b.m_data[1], 0xFF);
  ASSERT_TRUE(b.WriteAlignWORD(false));  // already aligned: nothing
  EXPECT_EQ(b.m_pos, 2);
}

TEST(BitBuffer, GrowthSteps) {
  CBitBuffer fixed(1024, false);
  std::vector<uint8_t> big(3000, 0x5A);
  // A fixed step grows in multiples: 3000 bytes need three steps of 1024.
  ASSERT_TRUE(fixed.WriteBufferByte(big.data(), 3000));
  EXPECT_EQ(fixed.m_size, 3072);
  EXPECT_EQ(fixed.m_step, 1024);

  CBitBuffer doubling(16, true);
  // The step doubles from 16 until it covers the request, 128 for 100 bytes. The next growth
  // doubles it again and adds it to the storage, 128 + 256 = 384.
  ASSERT_TRUE(doubling.Touch(100));
  EXPECT_EQ(doubling.m_step, 128);
  EXPECT_EQ(doubling.m_size, 128);
  doubling.SeekByte(100);
  ASSERT_TRUE(doubling.Touch(100));
  EXPECT_EQ(doubling.m_step, 256);
  EXPECT_EQ(doubling.m_size, 384);

  doubling.Free();
  EXPECT_EQ(doubling.m_size, 0);
  EXPECT_EQ(doubling.m_pos, 0);
  // Free also puts back the step given to the constructor, not just the storage and the cursor.
  EXPECT_EQ(doubling.m_step, 16);
  EXPECT_EQ(doubling.m_data, nullptr);
  // Writing zero bytes succeeds, but zero bits are refused, as are more than 32 bits in one
  // WriteBit.
  EXPECT_TRUE(doubling.WriteBufferByte(big.data(), 0));
  EXPECT_FALSE(doubling.WriteBufferBit(big.data(), 0));
  EXPECT_FALSE(doubling.WriteBit(1, 33));
}

TEST(BitBuffer, OversizedGrowthIsRefusedAndSticky) {
  CBitBuffer b(1024, true);
  ASSERT_TRUE(b.WriteBYTE(0xAB));
  // One byte written: INT_MAX more cannot be counted in the buffer's sizes.
  EXPECT_FALSE(b.Touch(INT_MAX));
  EXPECT_TRUE(b.Failed());
  EXPECT_FALSE(b.WriteBYTE(1));
  EXPECT_FALSE(b.WriteBit(1, 1));
  EXPECT_FALSE(b.SeekByte(1));
  EXPECT_FALSE(b.SeekBit(1));
  // After a failure even a request for no extra room is refused, so a caller can do a series of
  // writes and check Failed once at the end.
  EXPECT_FALSE(b.Touch(0));
  EXPECT_EQ(b.m_pos, 1);
  EXPECT_TRUE(b.SeekByte(-1));  // backwards still works, and the data is kept
  EXPECT_EQ(b.ReadBYTE(), 0xAB);
  // Free releases the storage but keeps the failure.
  b.Free();
  EXPECT_TRUE(b.Failed());
  EXPECT_FALSE(b.WriteBYTE(1));

  CBitBuffer seek(8, false);
  ASSERT_TRUE(seek.WriteBit(1, 3));
  // The refused seek leaves both parts of the cursor as they were.
  EXPECT_FALSE(seek.SeekByte(INT_MAX));
  EXPECT_TRUE(seek.Failed());
  EXPECT_EQ(seek.m_pos, 0);
  EXPECT_EQ(seek.m_bit, 3);
}

// Seeded mixed writes checked bit by bit against a plain bit vector, then read back.
TEST(BitBuffer, RandomRoundTripAgainstBitVector) {
  for (int config = 0; config < 4; ++config) {
    std::mt19937 rng(77 + config);
    // Covers steps of 3 and 64 bytes, each fixed and doubling. A step of 3 makes the storage grow
    // often, and at sizes that are no multiple of a word.
    CBitBuffer b(config < 2 ? 3 : 64, config % 2 == 0);
    std::vector<bool> ref;
    auto push = [&](uint64_t v, int n) {
      for (int i = 0; i < n; ++i) ref.push_back((v >> i) & 1);
    };
    struct Op {
      int kind;
      int n;
      uint64_t v;
      std::vector<uint8_t> bytes;
    };
    std::vector<Op> ops;
    for (int i = 0; i < 3000; ++i) {
      Op op{int(rng() % 7), 0, rng() | (uint64_t(rng()) << 32), {}};
      switch (op.kind) {
        // The value keeps random bits above op.n, which WriteBit must drop; the reference takes
        // the low op.n bits only.
        case 0: op.n = 1 + int(rng() % 32); ASSERT_TRUE(b.WriteBit(uint32_t(op.v), op.n)); push(op.v, op.n); break;
        case 1: ASSERT_TRUE(b.WriteBYTE(uint8_t(op.v))); push(op.v, 8); break;
        case 2: ASSERT_TRUE(b.WriteWORD(uint16_t(op.v))); push(op.v, 16); break;
        case 3: ASSERT_TRUE(b.WriteDWORD(uint32_t(op.v))); push(op.v, 32); break;
        case 4:
          op.n = 1 + int(rng() % 6);
          for (int k = 0; k < op.n; ++k) op.bytes.push_back(uint8_t(rng()));
          ASSERT_TRUE(b.WriteBufferByte(op.bytes.data(), op.n));
          for (uint8_t x : op.bytes) push(x, 8);
          break;
        case 5:
          op.n = 1 + int(rng() % 40);
          // Rounds up to whole bytes: 13 bits take 2 bytes, and the 3 spare bits must not reach
          // the buffer.
          for (int k = 0; k < (op.n + 7) / 8; ++k) op.bytes.push_back(uint8_t(rng()));
          ASSERT_TRUE(b.WriteBufferBit(op.bytes.data(), op.n));
          for (int k = 0; k < op.n; ++k) ref.push_back((op.bytes[size_t(k / 8)] >> (k % 8)) & 1);
          break;
        case 6: {
          const bool fill = op.v & 1;
          // The bits missing to the next byte border: 3 after 13 bits, none after 16.
          const int pad = (8 - int(ref.size() % 8)) % 8;
          ASSERT_TRUE(b.WriteAlignBYTE(fill));
          push(fill ? ~0ull : 0, pad);
          break;
        }
      }
      ops.push_back(op);
      ASSERT_EQ(int64_t(b.m_pos) * 8 + b.m_bit, int64_t(ref.size()));
      ASSERT_LE(b.m_pos, b.m_size);
    }
    // Looks at the storage directly before any read, so that a fault in writing cannot be hidden
    // by a matching one in reading.
    for (size_t i = 0; i < ref.size(); ++i) ASSERT_EQ(CBitOp::Get(b.m_data, int(i)), ref[i]) << "bit " << i;

    b.SeekSet();
    for (const Op& op : ops) {
      switch (op.kind) {
        case 0: {
          // 32 bits get their own mask, as shifting a 32-bit value by 32 is undefined.
          const uint32_t mask = op.n == 32 ? ~0u : (1u << op.n) - 1;
          ASSERT_EQ(b.ReadBit(op.n), uint32_t(op.v) & mask);
          break;
        }
        case 1: ASSERT_EQ(b.ReadBYTE(), uint8_t(op.v)); break;
        case 2: ASSERT_EQ(b.ReadWORD(), uint16_t(op.v)); break;
        case 3: ASSERT_EQ(b.ReadDWORD(), uint32_t(op.v)); break;
        case 4: {
          std::vector<uint8_t> out(size_t(op.n));
          ASSERT_TRUE(b.ReadBufferByte(out.data(), op.n));
          ASSERT_EQ(out, op.bytes);
          break;
        }
        case 5: {
          std::vector<uint8_t> out(op.bytes.size(), 0);
          ASSERT_TRUE(b.ReadBufferBit(out.data(), op.n));
          // Compares just the op.n bits read; the spare bits of the last byte belong to neither
          // side.
          for (int k = 0; k < op.n; ++k) ASSERT_EQ(CBitOp::Get(out.data(), k), CBitOp::Get(op.bytes.data(), k));
          break;
        }
        // Padding is skipped rather than read, which puts the cursor where the next write began.
        case 6: ASSERT_TRUE(b.SeekAlign(1)); break;
      }
    }
    EXPECT_EQ(int64_t(b.m_pos) * 8 + b.m_bit, int64_t(ref.size()));
  }
}

}  // namespace
}  // namespace kelm
