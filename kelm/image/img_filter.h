// The simple per-pixel filter kinds of plain and tiled images, and the part of them every depth
// shares: bitwise operations on the whole pixel value.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kelm {

enum TFilterType : int32_t {
  FILTER_AND = 0,
  FILTER_OR = 1,   // with 0xFF000000 the file readers make a 32-bit image opaque
  FILTER_XOR = 2,
  FILTER_NOT = 3,
  FILTER_THRESHOLD = 4,       // 32-bit: alpha to 0 or 255; single channel: value to 0 or max
  FILTER_FLATTEN = 5,         // 32-bit: composite onto the colour
  FILTER_DARK_TO_ALPHA = 6,   // 32-bit: darkness becomes alpha, colour from the argument
  FILTER_GREY = 7,            // 32-bit: colour becomes its luma
  FILTER_MEAN_TO_ALPHA = 8,   // 32-bit: 255 - mean of B, G, R becomes alpha
};

namespace filter_detail {
template <std::size_t N>
struct UIntOf;
template <>
struct UIntOf<1> { using type = uint8_t; };
template <>
struct UIntOf<2> { using type = uint16_t; };
template <>
struct UIntOf<4> { using type = uint32_t; };
template <>
struct UIntOf<8> { using type = uint64_t; };
}  // namespace filter_detail

// Kinds 0..3 on count pixels, each taken as one unsigned value of its size. Returns false (and
// changes nothing) for any other kind, so callers can go on with their own kinds.
template <class T>
bool FilterBitwise(T* p, int count, int32_t kind, T c) {
  static_assert(std::is_trivially_copyable_v<T>);
  using U = typename filter_detail::UIntOf<sizeof(T)>::type;
  const U v = std::bit_cast<U>(c);
  switch (kind) {
    case FILTER_AND:
      for (int i = 0; i < count; ++i) p[i] = std::bit_cast<T>(U(std::bit_cast<U>(p[i]) & v));
      return true;
    case FILTER_OR:
      for (int i = 0; i < count; ++i) p[i] = std::bit_cast<T>(U(std::bit_cast<U>(p[i]) | v));
      return true;
    case FILTER_XOR:
      for (int i = 0; i < count; ++i) p[i] = std::bit_cast<T>(U(std::bit_cast<U>(p[i]) ^ v));
      return true;
    case FILTER_NOT:
      for (int i = 0; i < count; ++i) p[i] = std::bit_cast<T>(U(~std::bit_cast<U>(p[i])));
      return true;
    default:
      return false;
  }
}

}  // namespace kelm
