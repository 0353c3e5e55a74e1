/*
 * Checks the row kernels that read 1-bit sources, into 1-bit, 8-, 16-, 32- and 64-bit rows, along
 * with the fills and spans of 1-bit rows. Each test builds a fresh blit record, runs a kernel on a
 * small row and compares the result with an independent expectation. For 1-bit rows that is a
 * model holding one bool per bit; for colour rows it is worked numbers or the per-pixel blend
 * functions. Random rows come from fixed seeds, so a failure repeats on the next run.
 */
#include "kelm/pixel/blt_src1.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {
namespace {

// A negative op keeps the record's default opacity. Otherwise op is cast to the channel type of T,
// so its range follows the destination: up to 255 for 32-bit rows, up to 65535 for 64-bit rows.
template <class T>
CBltInfo<T> BltSrc1Rec(TBltType type, int op = -1) {
  CBltInfo<T> info;
  info.type = type;
  if (op >= 0) info.opacity = static_cast<typename CBltInfo<T>::TChannel>(op);
  return info;
}

// Bits are numbered from the lowest bit of each byte upwards, so 0x05 sets entries 0 and 2, and
// bit 8 is the lowest bit of the second byte.
std::vector<bool> ToBits(const std::vector<uint8_t>& bytes) {
  std::vector<bool> bits(bytes.size() * 8);
  for (size_t p = 0; p < bits.size(); ++p) bits[p] = (bytes[p / 8] >> (p % 8)) & 1;
  return bits;
}

// The pointer stays at the first byte of the row; a start inside a byte is passed to the kernel
// separately as a bit index.
const TBpp1* AsBits(const std::vector<uint8_t>& v) { return reinterpret_cast<const TBpp1*>(v.data()); }
TBpp1* AsBits(std::vector<uint8_t>& v) { return reinterpret_cast<TBpp1*>(v.data()); }

// ---- 1-bit into 1-bit rows against a model of bits ----------------------------------------------

TEST(Blt1Bits, KernelsAgainstBitModel) {
  struct Case {
    TBltType type;
    bool (*op)(bool d, bool s);
  };
  // For single bits, keeping the larger value is the same as Or, so BLT_ABOVE shares its model.
  const Case cases[] = {
      {BLT_COPY, [](bool, bool s) { return s; }},
      {BLT_AND, [](bool d, bool s) { return d && s; }},
      {BLT_OR, [](bool d, bool s) { return d || s; }},
      {BLT_XOR, [](bool d, bool s) { return d != s; }},
      {BLT_SUB, [](bool d, bool s) { return d && !s; }},
      {BLT_ABOVE, [](bool d, bool s) { return d || s; }},
      {BLT_NORMAL, [](bool, bool s) { return s; }},  // every other type copies
  };
  std::mt19937 rng(41);
  for (const Case& c : cases) {
    SCOPED_TRACE(BltKernelName(c.type));
    for (int round = 0; round < 400; ++round) {
      std::vector<uint8_t> src(16), dst(16);
      for (auto& b : src) b = uint8_t(rng());
      for (auto& b : dst) b = uint8_t(rng());
      // Starts reach 39 and counts 79, so the last bit touched is at most 117, inside the 128 bits
      // of a row. Wider ranges need longer rows, as neither the model nor the kernel call checks
      // bounds.
      const int sp = int(rng() % 40), dp = int(rng() % 40);
      // Every 50th round forces an empty run, which must leave the row as it was.
      const int count = round % 50 == 0 ? 0 : int(rng() % 80);
      // The model begins as a copy of the whole destination, so the comparison also catches bits
      // changed before or after the run.
      std::vector<bool> want = ToBits(dst);
      const std::vector<bool> s = ToBits(src);
      for (int i = 0; i < count; ++i) want[dp + i] = c.op(want[dp + i], s[sp + i]);
      auto info = BltSrc1Rec<TBpp1>(c.type);
      Blt(&info, AsBits(src), sp, AsBits(dst), dp, count);
      ASSERT_EQ(ToBits(dst), want) << "sp " << sp << " dp " << dp << " count " << count;
    }
  }
}

TEST(Blt1Bits, FillAgainstBitModel) {
  std::mt19937 rng(43);
  for (TBltType type : {BLT_COPY, BLT_NORMAL_DA, BLT_AND, BLT_OR, BLT_XOR, BLT_NORMAL, BLT_ADD}) {
    for (int round = 0; round < 200; ++round) {
      std::vector<uint8_t> row(12);
      for (auto& b : row) b = uint8_t(rng());
      const bool v = rng() & 1;
      // The last bit is at most 39 + 49 - 1 = 87, inside the row's 96 bits.
      const int x = int(rng() % 40), count = int(rng() % 50);
      std::vector<bool> want = ToBits(row);
      for (int i = x; i < x + count; ++i) {
        switch (type) {
          case BLT_COPY:
          case BLT_NORMAL_DA: want[i] = v; break;
          case BLT_AND: want[i] = want[i] && v; break;
          case BLT_OR: want[i] = want[i] || v; break;
          case BLT_XOR: want[i] = want[i] != v; break;
          default: break;  // writes nothing
        }
      }
      auto info = BltSrc1Rec<TBpp1>(type);
      // Using 0xFE for off, not 0, makes a fill that tests the whole byte for non-zero fail.
      info.color.v = uint8_t(v ? 0xFF : 0xFE);  // only bit 0 counts
      Fill(&info, AsBits(row), x, count);
      ASSERT_EQ(ToBits(row), want) << BltKernelName(type) << " x " << x << " count " << count;
    }
  }
}

// The row has 32 bits whatever the width, so a write past a smaller width shows up in the result.
// The width must not exceed 32.
std::vector<bool> SpanBits(double x0, double x1, int width) {
  std::vector<uint8_t> row(4, 0);
  auto info = BltSrc1Rec<TBpp1>(BLT_XOR);  // the type is not read
  FillAA(&info, AsBits(row), width, x0, x1);
  return ToBits(row);
}

// Positions must lie in 0..n-1, as the index is unchecked. The default n matches the 32-bit row of
// SpanBits.
std::vector<bool> Bits(std::initializer_list<int> set, int n = 32) {
  std::vector<bool> b(n);
  for (int p : set) b[p] = true;
  return b;
}

TEST(Blt1Bits, SpanAA) {
  // Cutting both ends down to whole numbers would give bits 2 and 3; this short span sets bit 2
  // alone.
  EXPECT_EQ(SpanBits(2.7, 3.2, 32), Bits({2}));
  // With whole-number ends the end bit is included: 2.0 to 5.0 sets four bits, not three. Swapped
  // ends give the same span.
  EXPECT_EQ(SpanBits(2.0, 5.0, 32), Bits({2, 3, 4, 5}));
  EXPECT_EQ(SpanBits(5.0, 2.0, 32), Bits({2, 3, 4, 5}));
  // Clipped to the row like every other depth: nothing at or past the width, nothing below 0.
  EXPECT_EQ(SpanBits(5.0, 40.0, 8), Bits({5, 6, 7}));
  EXPECT_EQ(SpanBits(-3.0, 1.0, 32), Bits({0, 1}));  // bits -3 .. 1
  EXPECT_EQ(SpanBits(-9.0, -4.0, 32), Bits({}));
  EXPECT_EQ(SpanBits(9.0, 12.0, 8), Bits({}));
  EXPECT_EQ(SpanBits(1.0, 2.0, 0), Bits({}));
}

// ---- Into colour rows ---------------------------------------------------------------------------

TEST(Blt1Colour, BitAddressing) {
  // 0x05 at bit 0: pixels 0 and 2 on; a run from bit 5 reads 5, 6, 7 and bit 0 of the next byte.
  const std::vector<uint8_t> src = {0x05 | 0xA0, 0x01};
  // The start value 7 is neither 0 nor 255, so it tells a pixel written as off from one left
  // untouched, which is what separates Copy from Or below.
  std::vector<TBpp8> d(8, TBpp8{7});
  auto info = BltSrc1Rec<TBpp8>(BLT_COPY);
  Blt(&info, AsBits(src), 0, d.data(), 0, 8);
  EXPECT_EQ(d, (std::vector<TBpp8>{{255}, {0}, {255}, {0}, {0}, {255}, {0}, {255}}));
  std::vector<TBpp16> d16(4, TBpp16{7});
  auto info16 = BltSrc1Rec<TBpp16>(BLT_NORMAL);  // everything copies into 16-bit rows
  Blt(&info16, AsBits(src), 5, d16.data(), 0, 4);
  EXPECT_EQ(d16, (std::vector<TBpp16>{{65535}, {0}, {65535}, {65535}}));
  std::vector<TBpp8> o(4, TBpp8{7});
  auto infoOr = BltSrc1Rec<TBpp8>(BLT_OR);
  Blt(&infoOr, AsBits(src), 5, o.data(), 0, 4);
  EXPECT_EQ(o, (std::vector<TBpp8>{{255}, {7}, {255}, {255}}));
}

// Blends one source bit onto one pixel and returns the result. The pixel is taken by value, so
// callers can pass temporaries and reuse constants.
TBpp32 Run32(TBltType type, int op, TBpp32 color, TBpp32 d, bool on = true) {
  auto info = BltSrc1Rec<TBpp32>(type, op);
  info.color = color;
  const uint8_t bit = on ? 1 : 0;
  Blt(&info, reinterpret_cast<const TBpp1*>(&bit), 0, &d, 0, 1);
  return d;
}

TEST(Blt1Colour, Into32) {
  const TBpp32 c{10, 20, 30, 40};
  // Copy writes an off bit as four zero bytes, alpha included, whereas Or leaves the pixel alone.
  EXPECT_EQ(Run32(BLT_COPY, 255, c, TBpp32{1, 2, 3, 4}, false), TBpp32{});
  EXPECT_EQ(Run32(BLT_COPY, 255, c, TBpp32{1, 2, 3, 4}, true), c);
  EXPECT_EQ(Run32(BLT_OR, 255, c, TBpp32{1, 2, 3, 4}, false), (TBpp32{1, 2, 3, 4}));
  EXPECT_EQ(Run32(BLT_OR, 255, c, TBpp32{1, 2, 3, 4}, true), c);
  // Xor at full opacity: opaque white becomes all zero bytes.
  EXPECT_EQ(Run32(BLT_XOR, 255, c, TBpp32{255, 255, 255, 255}), TBpp32{});
  // Each byte is inverted, alpha too: 255 - 51 = 204 and 255 - 128 = 127. The record's colour
  // plays no part.
  EXPECT_EQ(Run32(BLT_XOR, 255, c, TBpp32{51, 34, 17, 128}), (TBpp32{204, 221, 238, 127}));
  // ... at partial opacity an opaque pixel stays (the inverted alpha is 0).
  EXPECT_EQ(Run32(BLT_XOR, 100, c, TBpp32{51, 34, 17, 255}), (TBpp32{51, 34, 17, 255}));
  // Normal, w = ((128 + 1)·255) >> 8 = 128: 0 under 255 gives 127; alpha 0 is not painted.
  const TBpp32 white{255, 255, 255, 255};
  EXPECT_EQ(Run32(BLT_NORMAL, 128, white, TBpp32{0, 0, 0, 9}), (TBpp32{127, 127, 127, 9}));
  EXPECT_EQ(Run32(BLT_NORMAL, 128, white, TBpp32{0, 0, 0, 0}), (TBpp32{0, 0, 0, 0}));
  // NormalDA and AddDA onto transparent pixels.
  EXPECT_EQ(Run32(BLT_NORMAL_DA, 128, TBpp32{1, 2, 3, 255}, TBpp32{}), (TBpp32{1, 2, 3, 128}));
  EXPECT_EQ(Run32(BLT_ADD_DA, 128, TBpp32{1, 2, 3, 255}, TBpp32{}), (TBpp32{1, 2, 3, 128}));
  // AddDA takes the opacity as the new alpha and ignores the colour's 64, while NormalDA on the
  // next line multiplies them: 64·128 / 255 gives 32.
  EXPECT_EQ(Run32(BLT_ADD_DA, 128, TBpp32{1, 2, 3, 64}, TBpp32{}), (TBpp32{1, 2, 3, 128}));
  EXPECT_EQ(Run32(BLT_NORMAL_DA, 128, TBpp32{1, 2, 3, 64}, TBpp32{}), (TBpp32{1, 2, 3, 32}));
  // NormalDA on an opaque pixel blends like Normal, on a partial one through PixelSetDA.
  EXPECT_EQ(Run32(BLT_NORMAL_DA, 128, white, TBpp32{0, 0, 0, 255}), (TBpp32{127, 127, 127, 255}));
  TBpp32 want{0, 0, 0, 100};
  PixelSetDA(&want, &white, 128);
  EXPECT_EQ(Run32(BLT_NORMAL_DA, 128, white, TBpp32{0, 0, 0, 100}), want);
  // Inv: black at full opacity inverts; a colour channel of 255 leaves its channel.
  EXPECT_EQ(Run32(BLT_INV, 255, TBpp32{0, 0, 0, 0}, TBpp32{0, 200, 128, 77}), (TBpp32{255, 55, 127, 77}));
  EXPECT_EQ(Run32(BLT_INV, 255, TBpp32{255, 0, 0, 0}, TBpp32{10, 200, 128, 77}), (TBpp32{10, 55, 127, 77}));
  // Erase.
  EXPECT_EQ(Run32(BLT_SUB_ALPHA, 255, c, TBpp32{1, 2, 3, 200}), (TBpp32{1, 2, 3, 0}));
  // The opacity itself is subtracted, 200 - 100 = 100; the colour's alpha of 40 does not scale it.
  EXPECT_EQ(Run32(BLT_SUB_ALPHA, 100, c, TBpp32{1, 2, 3, 200}), (TBpp32{1, 2, 3, 100}));
  EXPECT_EQ(Run32(BLT_SUB_ALPHA, 100, c, TBpp32{1, 2, 3, 200}, false), (TBpp32{1, 2, 3, 200}));
  // The inverted erase acts on off bits and spares on bits. The subtraction stops at 0, as the
  // next case shows with 60 - 100.
  EXPECT_EQ(Run32(BLT_SUB_ALPHA_I, 100, c, TBpp32{1, 2, 3, 200}, false), (TBpp32{1, 2, 3, 100}));
  EXPECT_EQ(Run32(BLT_SUB_ALPHA_I, 100, c, TBpp32{1, 2, 3, 60}, false), (TBpp32{1, 2, 3, 0}));
  EXPECT_EQ(Run32(BLT_SUB_ALPHA_I, 100, c, TBpp32{1, 2, 3, 200}, true), (TBpp32{1, 2, 3, 200}));
  // The plain modes are the per-pixel functions on on pixels.
  TBpp32 mul{100, 150, 200, 255};
  const TBpp32 m{128, 128, 128, 255};
  PixelSetMul(&mul, &m, 200);
  EXPECT_EQ(Run32(BLT_MUL, 200, m, TBpp32{100, 150, 200, 255}), mul);
}

TEST(Blt1Colour, Into64) {
  auto info = BltSrc1Rec<TBpp64>(BLT_SCREEN_DA, 30000);
  info.color = TBpp64{1, 2, 3, 1000};
  const uint8_t on = 1, off = 0;
  TBpp64 d{9, 9, 9, 0};
  // An off bit must leave even a fully transparent pixel untouched, colour included.
  Blt(&info, reinterpret_cast<const TBpp1*>(&off), 0, &d, 0, 1);
  EXPECT_EQ(d, (TBpp64{9, 9, 9, 0}));
  Blt(&info, reinterpret_cast<const TBpp1*>(&on), 0, &d, 0, 1);
  EXPECT_EQ(d, (TBpp64{1, 2, 3, 30000}));  // the opacity as alpha, not the colour's alpha
  // Opaque destination: the plain function; partial: the DA one.
  info.color.a = 65535;
  TBpp64 opaque{40000, 20000, 0, 65535}, want = opaque;
  PixelSetScreen(&want, &info.color, 30000);
  Blt(&info, reinterpret_cast<const TBpp1*>(&on), 0, &opaque, 0, 1);
  EXPECT_EQ(opaque, want);
  TBpp64 part{40000, 20000, 0, 300};
  want = part;
  PixelSetScreenDA(&want, &info.color, 30000);
  Blt(&info, reinterpret_cast<const TBpp1*>(&on), 0, &part, 0, 1);
  EXPECT_EQ(part, want);
  // Every type outside 4..51 (and 28) but the masking erases paints through PixelSetDA.
  for (TBltType t : {BLT_COPY, BLT_NORMAL_DA, BLT_SUB_ALPHA2, BLT_DOT}) {
    auto r = BltSrc1Rec<TBpp64>(t, 30000);
    r.color = TBpp64{1, 2, 3, 40000};
    // A partly transparent destination makes Copy distinguishable from a plain overwrite: it too
    // must blend at the opacity.
    TBpp64 p{50000, 50000, 50000, 20000}, w = p;
    PixelSetDA(&w, &r.color, 30000);
    Blt(&r, reinterpret_cast<const TBpp1*>(&on), 0, &p, 0, 1);
    EXPECT_EQ(p, w) << t;
  }
}

// Inverse into 64-bit rows uses the 8-bit inverse scaled to 16 bits instead of doing nothing.
TEST(Blt1Colour, InverseInto64) {
  const uint8_t on = 1;
  // No opacity is passed, so the expected 65535 - 1000 = 64535, and the explicit 65535 given to
  // PixelSetInvDA below, rely on the record's default being full.
  auto info = BltSrc1Rec<TBpp64>(BLT_INV);
  info.color = TBpp64{0, 0, 0, 65535};
  TBpp64 d{0, 1000, 65535, 65535};
  Blt(&info, reinterpret_cast<const TBpp1*>(&on), 0, &d, 0, 1);
  EXPECT_EQ(d, (TBpp64{65535, 64535, 0, 65535}));
  info.type = BLT_INV_DA;
  d = TBpp64{0, 1000, 65535, 20000};
  TBpp64 want = d;
  PixelSetInvDA(&want, &info.color, 65535);
  Blt(&info, reinterpret_cast<const TBpp1*>(&on), 0, &d, 0, 1);
  EXPECT_EQ(d, want);
  // Guards against the kernel and the reference agreeing only because both did nothing.
  EXPECT_NE(d, (TBpp64{0, 1000, 65535, 20000}));
}

TEST(Blt1Colour, StretchedRow) {
  const std::vector<uint8_t> src = {0x05};
  std::vector<TBpp32> d(6, TBpp32{1, 1, 1, 1});
  auto info = BltSrc1Rec<TBpp32>(BLT_COPY);
  // The step is 16.16 fixed point: 0x8000 advances half a source pixel, so bits 0, 1 and 2 are
  // each read twice. On becomes opaque black and off opaque white, unlike the unstretched Copy,
  // which writes on as the colour and off as zero.
  BltStr(&info, AsBits(src), d.data(), 0, 6, 0, 8, 0x8000);
  const TBpp32 k{0, 0, 0, 255}, w{255, 255, 255, 255};
  EXPECT_EQ(d, (std::vector<TBpp32>{k, k, w, w, k, k}));
  info.type = BLT_ADD;  // nothing
  BltStr(&info, AsBits(src), d.data(), 0, 6, 0, 8, 0x10000);
  EXPECT_EQ(d[2], w);
  info.type = BLT_NORMAL;
  info.color = TBpp32{100, 100, 100, 255};
  // At a step of one whole pixel the bits read are on, off, on. The off pixel in the middle keeps
  // the black written by the first stretch.
  BltStr(&info, AsBits(src), d.data(), 0, 3, 0, 8, 0x10000);
  EXPECT_EQ(d[0], (TBpp32{100, 100, 100, 255}));
  EXPECT_EQ(d[1], k);
  EXPECT_EQ(d[2], (TBpp32{100, 100, 100, 255}));
}

}  // namespace
}  // namespace kelm
