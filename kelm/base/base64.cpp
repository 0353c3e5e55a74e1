#include "kelm/base/base64.h"

#include "kelm/base/random.h"

namespace kelm {

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character; anything else, "=" included, is 0.
uint32_t Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return uint32_t(c - 'A');
  if (c >= 'a' && c <= 'z') return uint32_t(c - 'a' + 26);
  if (c >= '0' && c <= '9') return uint32_t(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  return 0;
}

}  // namespace

std::string CBase64::Encode(const uint8_t* data, int length) {
  if (data == nullptr || length <= 0) return std::string();
  const size_t n = size_t(length);
  std::string text;
  text.reserve((n + 2) / 3 * 4);
  for (size_t i = 0; i < n; i += 3) {
    const size_t left = n - i;
    const uint32_t b0 = data[i];
    const uint32_t b1 = left > 1 ? data[i + 1] : 0;
    const uint32_t b2 = left > 2 ? data[i + 2] : 0;
    const uint32_t group = b0 << 16 | b1 << 8 | b2;
    text += kBase64Alphabet[group >> 18];
    text += kBase64Alphabet[group >> 12 & 63];
    text += left > 1 ? kBase64Alphabet[group >> 6 & 63] : '=';
    text += left > 2 ? kBase64Alphabet[group & 63] : '=';
  }
  return text;
}

bool CBase64::Decode(const char* text, int length, std::vector<uint8_t>& out) {
  if (text == nullptr || length < 4) return false;
  size_t size = size_t(length) / 4 * 3;
  for (int i = length - 3; i < length; ++i) {
    if (text[i] == '=') --size;
  }
  out.assign(size, 0);
  uint32_t bits = 0;
  int held = 0;
  size_t o = 0;
  for (int i = 0; i < length && o < size; ++i) {
    bits = (bits << 6 | Base64Value(text[i])) & 0xFFFFFF;
    held += 6;
    if (held >= 8) {
      held -= 8;
      out[o++] = uint8_t(bits >> held);
    }
  }
  return true;
}

bool CBase64::Test(int rounds) {
  for (int r = 0; r < rounds; ++r) {
    std::vector<uint8_t> bytes(size_t(NRand() % 256));
    for (uint8_t& b : bytes) b = uint8_t(NRand());
    const std::string text = Encode(bytes.data(), int(bytes.size()));
    std::vector<uint8_t> back;
    // An empty block encodes to nothing, which decodes to nothing.
    if (!Decode(text.data(), int(text.size()), back) && !bytes.empty()) return false;
    if (back != bytes) return false;
  }
  return true;
}

}  // namespace kelm
