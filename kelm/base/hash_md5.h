// MD5 message digest (RFC 1321). The native document's time stamp is built on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelm {

class CMD5Hash {
 public:
  CMD5Hash();
  ~CMD5Hash() = default;

  // Digests the whole message, padding included, into A..D. Returns false only for a negative
  // length or a null pointer with a non-zero length.
  bool Set(const uint8_t* data, int64_t length);
  void GetMD5Value(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) const;
  // 32 lowercase hexadecimal digits, the digest bytes in RFC order.
  std::string GetMD5String() const;

  // A padded copy of the message (0x80, zero bytes, the 64-bit bit length) whose length, a
  // multiple of 64, goes to *newLength. Empty with *newLength 0 for a negative length or when
  // the padded length does not fit an int.
  std::vector<uint8_t> GetAligned(const uint8_t* data, int length, int* newLength) const;
  // Resets A..D and compresses every whole 64-byte block of an already padded message.
  void GetHash(const uint8_t* data, int length);

  // The four auxiliary functions.
  static uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
  static uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
  static uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
  static uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

  // One step: a = b + ((a + f + X[k] + T[i]) <<< s), with f the auxiliary function's value.
  void MD5Round(uint32_t& a, uint32_t b, uint32_t f, int k, int s, int i) const {
    const uint32_t t = a + f + X[k] + T[i];
    a = b + (t << s | t >> (32 - s));
  }
  void Round1(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, int k, int s, int i) const {
    MD5Round(a, b, F(b, c, d), k, s, i);
  }
  void Round2(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, int k, int s, int i) const {
    MD5Round(a, b, G(b, c, d), k, s, i);
  }
  void Round3(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, int k, int s, int i) const {
    MD5Round(a, b, H(b, c, d), k, s, i);
  }
  void Round4(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, int k, int s, int i) const {
    MD5Round(a, b, I(b, c, d), k, s, i);
  }

  // Writes 0x80 then zero bytes, count bytes in all (count >= 1).
  static void SetPaddingBit(uint8_t* dst, int count);
  // Writes the message length in bits as a 64-bit little-endian value (8 bytes): a 32-bit field
  // would give wrong digests from 512 MiB on.
  static void SetPaddingSize(uint8_t* dst, uint64_t messageBytes);
  // True when the padding of a message of this length needs one more block.
  static bool DoExtend(uint64_t length) { return length % 64 > 55; }

 private:
  void Reset();
  // Runs the 64 steps over the block in X and adds the result to A..D.
  void Compress();
  void LoadBlock(const uint8_t* block);

  uint32_t A = 0, B = 0, C = 0, D = 0;
  uint32_t X[16] = {};
  uint32_t T[64];
};

// Lowercase hexadecimal MD5 of the string's bytes.
std::string MD5Hash(const std::string& text);

}  // namespace kelm
