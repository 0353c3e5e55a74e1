// The five pixel types every raster of the program is made of, and the exact truncating
// divisions all blend arithmetic shares.
#pragma once

#include <cstdint>

namespace kelm {

// Truncated t / 255 for 0 <= t <= 65025, without a division; exact over that whole range.
constexpr uint32_t Div255(uint32_t t) { return (t + ((t + 1) >> 8) + 1) >> 8; }

// Truncated t / 65535 for 0 <= t <= 65535 * 65535, in 64-bit arithmetic; exact over that range.
constexpr uint64_t Div65535(uint64_t t) { return (t + ((t + 1) >> 16) + 1) >> 16; }

// One mask bit: bit 0 of the byte is the pixel. In 1-bit rows eight pixels share a byte,
// pixel k of a byte in bit k (least significant bit first).
struct TBpp1 {
  uint8_t v = 0;
  friend constexpr bool operator==(TBpp1, TBpp1) = default;
};

// Grey, density or alpha.
struct TBpp8 {
  uint8_t v = 0;
  friend constexpr bool operator==(TBpp8, TBpp8) = default;
};

// Grey, density or alpha at high precision.
struct TBpp16 {
  uint16_t v = 0;
  friend constexpr bool operator==(TBpp16, TBpp16) = default;
};

// Colour with straight alpha: bytes B, G, R, A in memory, i.e. 0xAARRGGBB read little-endian.
struct TBpp32 {
  uint8_t b = 0, g = 0, r = 0, a = 0;

  static constexpr TBpp32 FromValue(uint32_t v) {
    return TBpp32{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  }
  constexpr uint32_t Value() const {
    return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24;
  }
  constexpr void SetValue(uint32_t v) { *this = FromValue(v); }
  friend constexpr bool operator==(TBpp32, TBpp32) = default;
};

// Colour with straight alpha, 16 bits a channel: B, G, R, A in memory (0xAAAARRRRGGGGBBBB).
struct TBpp64 {
  uint16_t b = 0, g = 0, r = 0, a = 0;

  static constexpr TBpp64 FromValue(uint64_t v) {
    return TBpp64{uint16_t(v), uint16_t(v >> 16), uint16_t(v >> 32), uint16_t(v >> 48)};
  }
  constexpr uint64_t Value() const {
    return uint64_t(b) | uint64_t(g) << 16 | uint64_t(r) << 32 | uint64_t(a) << 48;
  }
  constexpr void SetValue(uint64_t v) { *this = FromValue(v); }
  friend constexpr bool operator==(TBpp64, TBpp64) = default;
};

static_assert(sizeof(TBpp1) == 1 && sizeof(TBpp8) == 1 && sizeof(TBpp16) == 2);
static_assert(sizeof(TBpp32) == 4 && sizeof(TBpp64) == 8);

// The default fill value of each type.
constexpr void SetDefaultFillColor(TBpp1& p) { p.v = 1; }
constexpr void SetDefaultFillColor(TBpp8& p) { p.v = 255; }
constexpr void SetDefaultFillColor(TBpp16& p) { p.v = 0xFFFF; }
constexpr void SetDefaultFillColor(TBpp32& p) { p.SetValue(0xFF000000u); }
constexpr void SetDefaultFillColor(TBpp64& p) { p.SetValue(0xFFFF000000000000ull); }

// Depth conversions: widening multiplies by 257, narrowing keeps the high byte.
constexpr TBpp64 Bpp64(const TBpp32& c) {
  return TBpp64{uint16_t(c.b * 257), uint16_t(c.g * 257), uint16_t(c.r * 257), uint16_t(c.a * 257)};
}
constexpr TBpp32 Bpp32(const TBpp64& c) {
  return TBpp32{uint8_t(c.b >> 8), uint8_t(c.g >> 8), uint8_t(c.r >> 8), uint8_t(c.a >> 8)};
}
constexpr TBpp16 Bpp16(const TBpp8& c) { return TBpp16{uint16_t(c.v * 257)}; }
constexpr TBpp8 Bpp8(const TBpp16& c) { return TBpp8{uint8_t(c.v >> 8)}; }

}  // namespace kelm
