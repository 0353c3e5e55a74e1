#include "dizov/view/view_stream.h"

#include <emmintrin.h>

#include <cstring>

namespace kelm::view_stream {

namespace {

// Bytes up to the next 16-byte boundary of p, at most n.
size_t Head(const void* p, size_t n) {
  const size_t head = (16 - (reinterpret_cast<uintptr_t>(p) & 15)) & 15;
  return head < n ? head : n;
}

}  // namespace

// SSE2 is part of every x86-64 processor: no dispatch is needed. The fence makes the stores,
// which are not ordered with the others, visible before the job that made them ends.
void Copy(void* dst, const void* src, size_t bytes) {
  auto* d = static_cast<unsigned char*>(dst);
  const auto* s = static_cast<const unsigned char*>(src);
  const size_t head = Head(d, bytes);
  std::memcpy(d, s, head);
  d += head, s += head, bytes -= head;
  for (; bytes >= 64; bytes -= 64, d += 64, s += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
    const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(d), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + 48), e);
  }
  for (; bytes >= 16; bytes -= 16, d += 16, s += 16)
    _mm_stream_si128(reinterpret_cast<__m128i*>(d),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
  std::memcpy(d, s, bytes);
  _mm_sfence();
}

void Fill(TBpp32* dst, size_t n, TBpp32 c) {
  auto* d = reinterpret_cast<unsigned char*>(dst);
  size_t bytes = n * 4;
  uint32_t v;
  std::memcpy(&v, &c, 4);
  // The head is whole pixels only when the block is 4-byte aligned; else every byte is stored
  // from the pattern rotated to the block's phase.
  const size_t head = Head(d, bytes);
  for (size_t i = 0; i < head; ++i) d[i] = static_cast<unsigned char>(v >> (8 * (i % 4)));
  const unsigned phase = unsigned(head % 4);
  const uint32_t rotated = phase == 0 ? v : (v >> (8 * phase)) | (v << (32 - 8 * phase));
  const __m128i p = _mm_set1_epi32(int(rotated));
  size_t i = head;
  for (; bytes - i >= 64; i += 64) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), p);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 16), p);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 32), p);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 48), p);
  }
  for (; bytes - i >= 16; i += 16) _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), p);
  for (; i < bytes; ++i) d[i] = static_cast<unsigned char>(v >> (8 * (i % 4)));
  _mm_sfence();
}

}  // namespace kelm::view_stream
