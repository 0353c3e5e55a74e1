/*
 * Computes MD5 digests over 64-byte blocks. LoadBlock fills X and Compress folds it into the state
 * words A to D, so the two calls go in pairs, after a Reset. Set does this for a whole message and
 * its padding; GetMD5Value and GetMD5String then read the state. GetAligned only returns a padded
 * copy, and GetHash runs full blocks without padding, so that copy given to GetHash yields the
 * same digest as Set.
 */
#include "kelm/base/hash_md5.h"

#include <bit>
#include <climits>
#include <cstring>

namespace kelm {

namespace {

// Entry i is the integer part of |sin(i + 1)| * 2^32 (RFC 1321, section 3.4).
constexpr uint32_t kSineTable[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

CMD5Hash::CMD5Hash() { std::memcpy(T, kSineTable, sizeof T); }

// The starting state of RFC 1321. Without it a second message would continue from the digest of
// the first.
void CMD5Hash::Reset() {
  A = 0x67452301;
  B = 0xefcdab89;
  C = 0x98badcfe;
  D = 0x10325476;
}

void CMD5Hash::LoadBlock(const uint8_t* block) {
  // Message words are little-endian; memcpy also keeps unaligned input legal.
  static_assert(std::endian::native == std::endian::little);
  std::memcpy(X, block, 64);
}

// Mixes X into copies of the state, because the old values are still needed for the sums at the
// end. The register arguments rotate by one from call to call, so each step builds on the word
// just changed; the order of the calls is therefore part of the algorithm.
void CMD5Hash::Compress() {
  uint32_t a = A, b = B, c = C, d = D;

  Round1(a, b, c, d, 0, 7, 0);
  Round1(d, a, b, c, 1, 12, 1);
  Round1(c, d, a, b, 2, 17, 2);
  Round1(b, c, d, a, 3, 22, 3);
  Round1(a, b, c, d, 4, 7, 4);
  Round1(d, a, b, c, 5, 12, 5);
  Round1(c, d, a, b, 6, 17, 6);
  Round1(b, c, d, a, 7, 22, 7);
  Round1(a, b, c, d, 8, 7, 8);
  Round1(d, a, b, c, 9, 12, 9);
  Round1(c, d, a, b, 10, 17, 10);
  Round1(b, c, d, a, 11, 22, 11);
  Round1(a, b, c, d, 12, 7, 12);
  Round1(d, a, b, c, 13, 12, 13);
  Round1(c, d, a, b, 14, 17, 14);
  Round1(b, c, d, a, 15, 22, 15);

  // From here the message words are taken in another order: the index grows by 5 modulo 16,
  // starting at 1 (1, 6, 11, 0).
  Round2(a, b, c, d, 1, 5, 16);
  Round2(d, a, b, c, 6, 9, 17);
  Round2(c, d, a, b, 11, 14, 18);
  Round2(b, c, d, a, 0, 20, 19);
  Round2(a, b, c, d, 5, 5, 20);
  Round2(d, a, b, c, 10, 9, 21);
  Round2(c, d, a, b, 15, 14, 22);
  Round2(b, c, d, a, 4, 20, 23);
  Round2(a, b, c, d, 9, 5, 24);
  Round2(d, a, b, c, 14, 9, 25);
  Round2(c, d, a, b, 3, 14, 26);
  Round2(b, c, d, a, 8, 20, 27);
  Round2(a, b, c, d, 13, 5, 28);
  Round2(d, a, b, c, 2, 9, 29);
  Round2(c, d, a, b, 7, 14, 30);
  Round2(b, c, d, a, 12, 20, 31);

  // The index now grows by 3 modulo 16, starting at 5 (5, 8, 11, 14, 1).
  Round3(a, b, c, d, 5, 4, 32);
  Round3(d, a, b, c, 8, 11, 33);
  Round3(c, d, a, b, 11, 16, 34);
  Round3(b, c, d, a, 14, 23, 35);
  Round3(a, b, c, d, 1, 4, 36);
  Round3(d, a, b, c, 4, 11, 37);
  Round3(c, d, a, b, 7, 16, 38);
  Round3(b, c, d, a, 10, 23, 39);
  Round3(a, b, c, d, 13, 4, 40);
  Round3(d, a, b, c, 0, 11, 41);
  Round3(c, d, a, b, 3, 16, 42);
  Round3(b, c, d, a, 6, 23, 43);
  Round3(a, b, c, d, 9, 4, 44);
  Round3(d, a, b, c, 12, 11, 45);
  Round3(c, d, a, b, 15, 16, 46);
  Round3(b, c, d, a, 2, 23, 47);

  // The index now grows by 7 modulo 16, starting at 0 (0, 7, 14, 5).
  Round4(a, b, c, d, 0, 6, 48);
  Round4(d, a, b, c, 7, 10, 49);
  Round4(c, d, a, b, 14, 15, 50);
  Round4(b, c, d, a, 5, 21, 51);
  Round4(a, b, c, d, 12, 6, 52);
  Round4(d, a, b, c, 3, 10, 53);
  Round4(c, d, a, b, 10, 15, 54);
  Round4(b, c, d, a, 1, 21, 55);
  Round4(a, b, c, d, 8, 6, 56);
  Round4(d, a, b, c, 15, 10, 57);
  Round4(c, d, a, b, 6, 15, 58);
  Round4(b, c, d, a, 13, 21, 59);
  Round4(a, b, c, d, 4, 6, 60);
  Round4(d, a, b, c, 11, 10, 61);
  Round4(c, d, a, b, 2, 15, 62);
  Round4(b, c, d, a, 9, 21, 63);

  // Adding to the previous state chains the blocks together; the unsigned sums wrap modulo 2^32,
  // as MD5 requires.
  A += a;
  B += b;
  C += c;
  D += d;
}

void CMD5Hash::SetPaddingBit(uint8_t* dst, int count) {
  if (count <= 0) return;
  // count includes this marker byte, so a count of 1 writes no zeros.
  dst[0] = 0x80;
  std::memset(dst + 1, 0, size_t(count - 1));
}

void CMD5Hash::SetPaddingSize(uint8_t* dst, uint64_t messageBytes) {
  const uint64_t bits = messageBytes * 8;  // modulo 2^64, as RFC 1321 asks
  // Lowest byte first: a message of 3 bytes is 24 bits, stored as 0x18 and seven zeros.
  for (int i = 0; i < 8; ++i) dst[i] = uint8_t(bits >> (8 * i));
}

bool CMD5Hash::Set(const uint8_t* data, int64_t length) {
  // Comes before the check, so refused input leaves the starting state and not an earlier digest.
  Reset();
  if (length < 0 || (data == nullptr && length != 0)) return false;

  // Whole blocks straight from the message, then one or two blocks of tail and padding built
  // in a local buffer, so no byte past the message is read.
  const uint64_t n = uint64_t(length);
  const uint64_t whole = n / 64;
  for (uint64_t i = 0; i < whole; ++i) {
    LoadBlock(data + i * 64);
    Compress();
  }
  uint8_t tail[128];
  const int rest = int(n % 64);
  // An empty message may come with a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (rest != 0) std::memcpy(tail, data + whole * 64, size_t(rest));
  // The marker byte and the 8 length bytes must fit behind the rest. A rest of 55 just fits one
  // block (64 - 8 - 55 = 1 byte of padding); a rest of 56 takes two and gets 128 - 8 - 56 = 64.
  const int tailLength = DoExtend(n) ? 128 : 64;
  SetPaddingBit(tail + rest, tailLength - 8 - rest);
  SetPaddingSize(tail + tailLength - 8, n);
  for (int off = 0; off < tailLength; off += 64) {
    LoadBlock(tail + off);
    Compress();
  }
  return true;
}

void CMD5Hash::GetMD5Value(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) const {
  *a = A;
  *b = B;
  *c = C;
  *d = D;
}

std::string CMD5Hash::GetMD5String() const {
  // Each word's bytes, lowest first: the digest in RFC byte order. No printf, so no locale.
  std::string s(32, '0');
  const uint32_t words[4] = {A, B, C, D};
  int pos = 0;
  for (uint32_t w : words) {
    for (int i = 0; i < 4; ++i) {
      // A word of 0x67452301 is thus printed as "01234567".
      const uint8_t byte = uint8_t(w >> (8 * i));
      s[pos++] = kHexDigits[byte >> 4];
      s[pos++] = kHexDigits[byte & 15];
    }
  }
  return s;
}

std::vector<uint8_t> CMD5Hash::GetAligned(const uint8_t* data, int length, int* newLength) const {
  *newLength = 0;
  if (length < 0 || (data == nullptr && length != 0)) return {};
  const int64_t n = length;
  // There is always at least one block beyond the whole ones, so 0 bytes give 64 and 64 bytes give
  // 128. The sum is done in 64 bits because padding can push a length near INT_MAX past int.
  const int64_t padded = (n / 64 + (DoExtend(uint64_t(n)) ? 2 : 1)) * 64;
  if (padded > INT_MAX) return {};
  std::vector<uint8_t> out(static_cast<size_t>(padded));
  if (n != 0) std::memcpy(out.data(), data, size_t(n));
  SetPaddingBit(out.data() + n, int(padded - 8 - n));
  SetPaddingSize(out.data() + padded - 8, uint64_t(n));
  *newLength = int(padded);
  return out;
}

void CMD5Hash::GetHash(const uint8_t* data, int length) {
  Reset();
  if (data == nullptr || length < 64) return;
  // Bytes after the last full block are ignored: of 130 bytes, 128 are hashed. Comparing the
  // remainder avoids off + 64, which could overflow near INT_MAX.
  for (int off = 0; length - off >= 64; off += 64) {
    LoadBlock(data + off);
    Compress();
  }
}

std::string MD5Hash(const std::string& text) {
  CMD5Hash md5;
  // Hashes the string's bytes as they are, embedded zeros included.
  md5.Set(reinterpret_cast<const uint8_t*>(text.data()), int64_t(text.size()));
  return md5.GetMD5String();
}

}  // namespace kelm
