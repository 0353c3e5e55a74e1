/*
 * Checks MD5, CRC-32 and 32-bit MurmurHash3 against fixed digests, zlib and published vectors.
 * Small helpers build the input bytes, and Md5Of sends such a buffer through a fresh CMD5Hash. MD5
 * is reached along two paths that must agree: Set on the raw message, and GetAligned followed by
 * GetHash on the padded copy; the padding bytes are then examined directly. The CRC tests rely on
 * zlib at run time for both results and table, while the Murmur key functions are compared with
 * the general byte hash.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <clocale>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kelm/base/hash_crc32.h"
#include "kelm/base/hash_md5.h"
#include "kelm/base/hash_murmur.h"
#include "tests/support/requires.h"

namespace kelm {
namespace {

// Copies exactly s.size() bytes with no terminator, so the empty string gives an empty vector,
// whose data() may be null; Md5Of then passes that pointer with length 0.
std::vector<uint8_t> HashBytes(const std::string& s) { return {s.begin(), s.end()}; }

// Byte i of the padding-length fixtures; the digests below were computed for these bytes.
std::vector<uint8_t> HashPattern(size_t n) {
  std::vector<uint8_t> v(n);
  // The cast keeps the value modulo 256: i = 0 gives 11, i = 1 gives 48, and i = 7 gives 270 - 256
  // = 14. As 37 is odd, the values repeat only after 256 positions, so the two blocks of a
  // 128-byte message differ.
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 37 + 11);
  return v;
}

// 1 MiB from a 32-bit LCG (x = x * 1664525 + 1013904223, byte = x >> 24, x0 = 12345).
std::vector<uint8_t> LcgMebibyte() {
  std::vector<uint8_t> v(1 << 20);
  uint32_t x = 12345;
  for (uint8_t& b : v) {
    // Unsigned overflow is defined and supplies the reduction modulo 2^32 that the generator
    // needs; with a signed type this line would be undefined.
    x = x * 1664525u + 1013904223u;
    // The top byte is used because the low bits of a generator with a power-of-two modulus repeat
    // after short periods.
    b = uint8_t(x >> 24);
  }
  return v;
}

// Each call has its own CMD5Hash, so no state carries over between messages. A refused Set is
// reported here without ending the test, and the caller's digest comparison still runs.
std::string Md5Of(const std::vector<uint8_t>& v) {
  CMD5Hash h;
  EXPECT_TRUE(h.Set(v.data(), int64_t(v.size())));
  return h.GetMD5String();
}

// Expected digests computed once with Python's hashlib and baked in.
TEST(Md5, RfcSuiteMatchesHashlib) {
  struct Case {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    // The one-call text function and the object interface must give the same digest. Both take
    // c.text up to its terminator, so a case string in this table cannot contain a zero byte.
    EXPECT_EQ(MD5Hash(c.text), c.digest) << '"' << c.text << '"';
    EXPECT_EQ(Md5Of(HashBytes(c.text)), c.digest) << '"' << c.text << '"';
  }
}

TEST(Md5, LengthsAroundThePaddingBoundaryMatchHashlib) {
  // Padding needs at least nine bytes: the 0x80 marker and the 8-byte length. A 55-byte message
  // therefore fills one block exactly (55 + 9 = 64) while 56 bytes need a second; 119 and 120
  // repeat the same edge one block later.
  struct Case {
    size_t length;
    const char* digest;
  } cases[] = {
      {55, "d872aa0473a24da995ce4ac518ade767"},  {56, "e23567645846677c205de80f9779081b"},
      {63, "4775b66278a8fc132ff80923378216cd"},  {64, "71e123b70c7aa64826fcfe472694cd1c"},
      {65, "5949948f26e35203661075214faa3966"},  {119, "87f72c7241c5fe218bb4df8c0aba3232"},
      {120, "bf240b8b7407fba3805adeec63a03b77"}, {128, "3e93b378458b77da96b2357c3bda8cc2"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> msg = HashPattern(c.length);
    EXPECT_EQ(Md5Of(msg), c.digest) << c.length;

    // The padded copy hashed block by block gives the same digest as the streaming Set.
    CMD5Hash h;
    // A value no padded size can equal, so an output that was never written fails the check below.
    int padded = -1;
    const std::vector<uint8_t> aligned = h.GetAligned(msg.data(), int(msg.size()), &padded);
    // Whole message blocks plus the one or two that hold the tail and padding: 55 gives 0 + 1, 64
    // gives 1 + 1, and 120 gives 1 + 2 = 3 blocks, or 192 bytes.
    const int blocks = int(c.length / 64) + (CMD5Hash::DoExtend(c.length) ? 2 : 1);
    ASSERT_EQ(padded, blocks * 64) << c.length;
    ASSERT_EQ(aligned.size(), size_t(padded));
    EXPECT_EQ(0, std::memcmp(aligned.data(), msg.data(), msg.size()));
    // The size is a multiple of 64 by now, so GetHash has no partial block left over; the message
    // length reaches it solely through the field at the end of the padding.
    h.GetHash(aligned.data(), padded);
    EXPECT_EQ(h.GetMD5String(), c.digest) << c.length;
  }
}

TEST(Md5, MebibyteOfSeededBytesMatchesHashlib) {
  // 2^20 bytes are exactly 16384 blocks, so the padding takes a further block of its own.
  EXPECT_EQ(Md5Of(LcgMebibyte()), "5a127240a0917141a7e4488a5610b44a");
}

TEST(Md5, PaddingLayoutAndSixtyFourBitLength) {
  // An extra block is needed when the length modulo 64 is between 56 and 63, because the 0x80 byte
  // and the length field no longer fit behind the message.
  EXPECT_FALSE(CMD5Hash::DoExtend(0));
  EXPECT_FALSE(CMD5Hash::DoExtend(55));
  EXPECT_TRUE(CMD5Hash::DoExtend(56));
  EXPECT_TRUE(CMD5Hash::DoExtend(63));
  EXPECT_FALSE(CMD5Hash::DoExtend(64));
  // 2^40 is a multiple of 64, which leaves a remainder of 60.
  EXPECT_TRUE(CMD5Hash::DoExtend((uint64_t(1) << 40) + 60));

  uint8_t pad[6];
  // The 0xEE fill shows exactly which bytes are written: five change to the marker and zeros, and
  // the sixth must stay 0xEE.
  std::memset(pad, 0xEE, sizeof pad);
  CMD5Hash::SetPaddingBit(pad, 5);
  const uint8_t wantPad[6] = {0x80, 0, 0, 0, 0, 0xEE};
  EXPECT_EQ(0, std::memcmp(pad, wantPad, 6));

  // The length field is the bit count in 64 bits, little-endian: from 512 MiB on a 32-bit field
  // would drop the high word.
  struct Case {
    // The field holds bytes * 8. For 0x1FFFFFFF that is 0xFFFFFFF8, the last value with an empty
    // high word; 0x20000000 gives 2^32, which sets byte 4; 0x2000000000000001 gives 2^64 + 8,
    // which wraps to 8.
    uint64_t bytes;
    uint8_t field[8];
  } cases[] = {
      {3, {24, 0, 0, 0, 0, 0, 0, 0}},
      {0x1FFFFFFF, {0xF8, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
      {0x20000000, {0, 0, 0, 0, 1, 0, 0, 0}},  // 512 MiB
      {0x123456789ull, {0x48, 0x3C, 0x2B, 0x1A, 0x09, 0, 0, 0}},
      {0x2000000000000001ull, {8, 0, 0, 0, 0, 0, 0, 0}},  // bits counted modulo 2^64
  };
  for (const Case& c : cases) {
    uint8_t field[10];
    std::memset(field, 0xEE, sizeof field);
    // Writing at field + 1 leaves one guard byte on each side, so a store wider than eight bytes
    // or off by one shows.
    CMD5Hash::SetPaddingSize(field + 1, c.bytes);
    EXPECT_EQ(field[0], 0xEE);
    EXPECT_EQ(field[9], 0xEE);
    EXPECT_EQ(0, std::memcmp(field + 1, c.field, 8)) << c.bytes;
  }

  // The padded copy ends with that field.
  CMD5Hash h;
  int padded = 0;
  // 70 bytes are one full block and 6 more: 70 + 1 marker + 49 zeros + 8 length bytes = 128. The
  // bit count 560 is 0x230, stored as 30 02.
  const std::vector<uint8_t> msg = HashPattern(70);
  const std::vector<uint8_t> aligned = h.GetAligned(msg.data(), 70, &padded);
  ASSERT_EQ(padded, 128);
  EXPECT_EQ(aligned[70], 0x80);
  for (int i = 71; i < 120; ++i) EXPECT_EQ(aligned[i], 0) << i;
  const uint8_t field70[8] = {0x30, 2, 0, 0, 0, 0, 0, 0};  // 560 bits
  EXPECT_EQ(0, std::memcmp(aligned.data() + 120, field70, 8));
}

TEST(Md5, RefusesBadArgumentsCleanly) {
  CMD5Hash h;
  EXPECT_FALSE(h.Set(nullptr, 5));
  EXPECT_FALSE(h.Set(reinterpret_cast<const uint8_t*>("x"), -1));
  // Null is accepted when the length is 0. Running this on the same object also shows that the two
  // refusals above leave it usable.
  EXPECT_TRUE(h.Set(nullptr, 0));
  EXPECT_EQ(h.GetMD5String(), "d41d8cd98f00b204e9800998ecf8427e");

  // Starts nonzero so that the refusal must store 0 itself.
  int padded = 77;
  EXPECT_TRUE(h.GetAligned(reinterpret_cast<const uint8_t*>("x"), -1, &padded).empty());
  EXPECT_EQ(padded, 0);
  // Padding would pass INT_MAX: refused before allocating (the data is never read).
  const uint8_t byte = 0;
  // 2147483637 bytes plus the nine needed for padding round up to 2^31, one more than an int can
  // hold.
  EXPECT_TRUE(h.GetAligned(&byte, INT32_MAX - 10, &padded).empty());
  EXPECT_EQ(padded, 0);

  // Fewer than 64 bytes only reset to the initial words.
  h.GetHash(&byte, 63);
  uint32_t a, b, c, d;
  h.GetMD5Value(&a, &b, &c, &d);
  EXPECT_EQ(a, 0x67452301u);
  EXPECT_EQ(b, 0xefcdab89u);
  EXPECT_EQ(c, 0x98badcfeu);
  EXPECT_EQ(d, 0x10325476u);
}

TEST(Md5, ValueWordsAreTheDigestBytesLittleEndian) {
  CMD5Hash h;
  h.Set(reinterpret_cast<const uint8_t*>("abc"), 3);
  uint32_t a, b, c, d;
  h.GetMD5Value(&a, &b, &c, &d);
  // The first and last words cover digest bytes 0 to 3 and 12 to 15, which fixes the word order as
  // well as the byte order within a word.
  EXPECT_EQ(a, 0x98500190u);  // digest bytes 90 01 50 98
  EXPECT_EQ(d, 0x727fe128u);  // digest bytes 28 e1 7f 72
}

TEST(Md5, DigestTextIgnoresTheCLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // setlocale returns a pointer to storage that a later call may overwrite, so the name is copied
  // before the locale changes.
  const std::string saved = old ? old : "C";
  if (!velmio::testing_deps::HaveGermanLocale()) return;
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  const std::string digest = MD5Hash("message digest");
  // Restored before the comparison, so the failure output and later tests run in the former
  // locale.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(digest, "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(Crc32, MatchesZlibOnRandomBuffers) {
  CCRC32 crc;
  const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // The nine digits are the customary CRC-32 check input. With a zero or negative length no byte
  // is processed, and the start value and the final inversion cancel: 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
  EXPECT_EQ(crc.get_crc(check, 9), 0xCBF43926u);
  EXPECT_EQ(crc.get_crc(check, 0), 0u);
  EXPECT_EQ(crc.get_crc(nullptr, 0), 0u);
  EXPECT_EQ(crc.get_crc(check, -4), 0u);

  std::mt19937 rng(20261214);
  for (int round = 0; round < 40; ++round) {
    // Sizes run from 0 to 4999, so an empty buffer is possible. The fixed seed makes every run use
    // the same buffers.
    std::vector<uint8_t> buf(rng() % 5000);
    for (uint8_t& b : buf) b = uint8_t(rng());
    const uint32_t want = uint32_t(crc32(0, buf.data(), uInt(buf.size())));
    EXPECT_EQ(crc.get_crc(buf.data(), int(buf.size())), want) << buf.size();

    // Split anywhere, update_crc continues where it left off.
    const int cut = buf.empty() ? 0 : int(rng() % buf.size());
    // update_crc works on the raw register: the caller supplies the 0xFFFFFFFF start and the final
    // inversion that get_crc applies itself. Leaving out either would make the result differ from
    // want.
    uint32_t c = crc.update_crc(0xFFFFFFFFu, buf.data(), cut);
    c = crc.update_crc(c, buf.data() + cut, int(buf.size()) - cut);
    EXPECT_EQ(c ^ 0xFFFFFFFFu, want);
  }
  const std::vector<uint8_t> big = LcgMebibyte();
  EXPECT_EQ(crc.get_crc(big.data(), int(big.size())), 0x525477EAu);  // Python's zlib.crc32
}

TEST(Crc32, TableIsTheReflectedPolynomialTable) {
  CCRC32 crc;
  const z_crc_t* zt = get_crc_table();
  for (int n = 0; n < 256; ++n) ASSERT_EQ(crc.table()[n], uint32_t(zt[n])) << n;

  // The per-byte table recurrence is what update_crc computes.
  const std::vector<uint8_t> buf = HashPattern(777);
  // An arbitrary start shows that update_crc takes the register as given.
  uint32_t c = 0x12345678u;
  // The low register byte XORed with the input picks the entry, and the rest moves down by 8 bits.
  // For the first byte, 0x0B, the index is 0x78 ^ 0x0B = 0x73 and the shifted rest is 0x00123456.
  for (uint8_t b : buf) c = crc.table()[(c ^ b) & 0xFF] ^ (c >> 8);
  EXPECT_EQ(crc.update_crc(0x12345678u, buf.data(), int(buf.size())), c);
}

// Published MurmurHash3_x86_32 test vectors.
TEST(Murmur3, PublishedVectors) {
  struct Case {
    // A std::string built with an explicit length keeps zero bytes, where a plain literal would
    // end at the first one. Lengths 1 to 3 exercise the tail that does not fill a 4-byte block.
    // Length is mixed in too: one zero byte with seed 0 and no bytes with seed 1 both give
    // 0x514E28B7.
    std::string data;
    uint32_t seed, want;
  } cases[] = {
      {"", 0, 0},
      {"", 1, 0x514E28B7u},
      {"", 0xffffffffu, 0x81F16F39u},
      {std::string("\0\0\0\0", 4), 0, 0x2362F9DEu},
      {"aaaa", 0x9747b28cu, 0x5A97808Au},
      {"aaa", 0x9747b28cu, 0x283E0130u},
      {"aa", 0x9747b28cu, 0x5D211726u},
      {"a", 0x9747b28cu, 0x7FA09EA6u},
      {"abcd", 0x9747b28cu, 0xF0478627u},
      {"abc", 0x9747b28cu, 0xC84A62DDu},
      {"ab", 0x9747b28cu, 0x74875592u},
      {"Hello, world!", 0x9747b28cu, 0x24884CBAu},
      {"The quick brown fox jumps over the lazy dog", 0x9747b28cu, 0x2FA826CDu},
      {std::string("\xff\xff\xff\xff", 4), 0, 0x76293B50u},
      {std::string("\x21\x43\x65\x87", 4), 0, 0xF55B516Bu},
      {std::string("\x21\x43\x65\x87", 4), 0x5082EDEEu, 0x2362F9DEu},
      {std::string("\x21\x43\x65", 3), 0, 0x7E4A8634u},
      {std::string("\x21\x43", 2), 0, 0xA0F7B07Au},
      {std::string("\x21", 1), 0, 0x72661CF4u},
      {std::string("\0\0\0", 3), 0, 0x85F0B427u},
      {std::string("\0\0", 2), 0, 0x30F4C306u},
      {std::string("\0", 1), 0, 0x514E28B7u},
  };
  for (const Case& c : cases) {
    const auto* p = reinterpret_cast<const uint8_t*>(c.data.data());
    EXPECT_EQ(N_murmur3_32(p, c.data.size(), c.seed), c.want)
        << '"' << c.data << "\" seed " << c.seed;
  }
}

TEST(Murmur3, KeyHashesAreTheHashOfTheLittleEndianKey) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 2000; ++i) {
    // The first four keys wrap around zero: 2^64 - 2, 2^64 - 1, 0 and 1. Later keys are random.
    const uint64_t key = i < 4 ? uint64_t(i) - 2 : rng();
    const uint32_t seed = i % 3 == 0 ? 0 : uint32_t(rng());
    uint8_t bytes[8];
    // Shifts produce the little-endian bytes whatever the host byte order, so the reference hash
    // does not depend on the machine.
    for (int k = 0; k < 8; ++k) bytes[k] = uint8_t(key >> (8 * k));
    const uint32_t h = N_murmur3_32(bytes, 8, seed);
    ASSERT_EQ(NRandHash(key, seed), h) << key;
    // Clearing the top bit leaves a value from 0 to 2^31 - 1, which fits a non-negative int.
    ASSERT_EQ(NRandHashPosi(key, seed), h & 0x7FFFFFFFu);
    // The divisor is 2^32 - 1, so the largest hash maps to exactly 1.0: the range is closed at
    // both ends, and code that scales the result to an index must allow for 1.0.
    ASSERT_EQ(FRandHash(key, seed), h / 4294967295.0);
  }
  EXPECT_EQ(NRandHash(12345), NRandHash(12345, 0));
  EXPECT_GE(FRandHash(99, 5), 0.0);
  EXPECT_LE(FRandHash(99, 5), 1.0);
}

}  // namespace
}  // namespace kelm
