#include "kelm/base/bit_buffer.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "kelm/base/bit_ops.h"

namespace kelm {

CBitBuffer::CBitBuffer(int step, bool doubling)
    : m_stepInit(step > 0 ? step : 1),
      m_step(m_stepInit),
      m_size(0),
      m_error(false),
      m_pos(0),
      m_bit(0),
      m_data(nullptr),
      m_doubling(doubling) {}

CBitBuffer::~CBitBuffer() { std::free(m_data); }

void CBitBuffer::Free() {
  std::free(m_data);
  m_data = nullptr;
  m_size = 0;
  m_pos = 0;
  m_bit = 0;
  m_step = m_stepInit;
}

bool CBitBuffer::Grow(int64_t bytes) {
  if (m_error) return false;
  if (bytes < 0) bytes = 0;
  const int64_t partial = m_bit != 0 ? 1 : 0;
  const int64_t needed = int64_t(m_pos) + bytes + partial;
  if (m_size >= needed) return true;
  // Sizes are kept in int32; a request that cannot be expressed is refused like a failed malloc.
  if (needed > INT32_MAX) {
    m_error = true;
    return false;
  }
  int64_t step = m_step;
  if (m_doubling && step < needed) {
    while (step < needed) step *= 2;
    if (step > INT32_MAX) step = INT32_MAX;
    m_step = int32_t(step);
  }
  int64_t grow = step;
  if (bytes + partial >= step) grow = step * (bytes / step + 1);
  if (int64_t(m_size) + grow < needed) grow = needed - m_size;
  int64_t newSize = int64_t(m_size) + grow;
  if (newSize > INT32_MAX) newSize = INT32_MAX;  // needed <= INT32_MAX, so this still fits
  void* p = std::realloc(m_data, size_t(newSize));
  if (p == nullptr) {
    m_error = true;
    return false;
  }
  m_data = static_cast<uint8_t*>(p);
  m_size = int32_t(newSize);
  return true;
}

bool CBitBuffer::Touch(int n) { return Grow(n); }

void CBitBuffer::AdvanceBits(int64_t n) {
  const int64_t total = int64_t(m_pos) * 8 + m_bit + n;
  m_pos = int32_t(total >> 3);
  m_bit = int32_t(total & 7);
}

bool CBitBuffer::WriteBufferBit(const void* p, int n) {
  if (n <= 0 || m_error) return false;
  // The run's bytes plus two more, as every bit-wise write reserves.
  if (!Grow(int64_t(n) / 8 + 2)) return false;
  CBitOp::Copy(static_cast<const uint8_t*>(p), 0, n, m_data + m_pos, m_bit, ROP_COPY);
  AdvanceBits(n);
  return true;
}

bool CBitBuffer::WriteBufferByte(const void* p, int n) {
  if (n <= 0) return true;
  if (m_error) return false;
  if (m_bit != 0) {
    if (n > INT_MAX / 8) return false;
    return WriteBufferBit(p, n * 8);
  }
  if (!Grow(n)) return false;
  std::memcpy(m_data + m_pos, p, size_t(n));
  m_pos += n;
  return true;
}

bool CBitBuffer::WriteBYTE(uint8_t v) { return WriteBufferByte(&v, 1); }

bool CBitBuffer::WriteWORD(uint16_t v) {
  const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  return WriteBufferByte(b, 2);
}

bool CBitBuffer::WriteDWORD(uint32_t v) {
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  return WriteBufferByte(b, 4);
}

bool CBitBuffer::WriteBit(uint32_t v, int n) {
  // A 32-bit value has no bits beyond 32; wider requests are refused rather than padded.
  if (n > 32) return false;
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  return WriteBufferBit(b, n);
}

bool CBitBuffer::WriteAlignBYTE(bool fill) {
  if (m_error) return false;
  if (m_bit == 0) return true;
  return WriteBit(fill ? 0xFFu : 0u, 8 - m_bit);
}

bool CBitBuffer::WriteAlignWORD(bool fill) {
  if (!WriteAlignBYTE(fill)) return false;
  while (m_pos % 2 != 0)
    if (!WriteBYTE(fill ? 0xFF : 0x00)) return false;
  return true;
}

bool CBitBuffer::WriteAlignDWORD(bool fill) {
  if (!WriteAlignBYTE(fill)) return false;
  while (m_pos % 4 != 0)
    if (!WriteBYTE(fill ? 0xFF : 0x00)) return false;
  return true;
}

bool CBitBuffer::PeekBits(int n, uint32_t* out) const {
  if (n < 1 || n > 32 || m_data == nullptr) return false;
  const int64_t last = int64_t(m_pos) + (m_bit + n - 1) / 8;
  if (last >= m_size) return false;
  uint64_t acc = 0;
  const int bytes = int(last - m_pos) + 1;
  for (int i = 0; i < bytes; ++i) acc |= uint64_t(m_data[m_pos + i]) << (8 * i);
  acc >>= m_bit;
  *out = uint32_t(n == 32 ? acc : acc & ((uint64_t(1) << n) - 1));
  return true;
}

uint32_t CBitBuffer::ReadBit(int n) {
  uint32_t v = 0;
  if (!PeekBits(n, &v)) return 0;
  AdvanceBits(n);
  return v;
}

int32_t CBitBuffer::ReadBitS(int n) {
  uint32_t v = 0;
  if (!PeekBits(n, &v)) return 0;
  AdvanceBits(n);
  if (n < 32 && (v >> (n - 1)) & 1u) v |= ~uint32_t(0) << n;
  return int32_t(v);
}

uint8_t CBitBuffer::ReadBYTE() { return uint8_t(ReadBit(8)); }
uint16_t CBitBuffer::ReadWORD() { return uint16_t(ReadBit(16)); }
uint32_t CBitBuffer::ReadDWORD() { return ReadBit(32); }

bool CBitBuffer::ReadBufferBit(void* p, int n) {
  if (n <= 0 || m_data == nullptr) return false;
  const int64_t last = int64_t(m_pos) + (int64_t(m_bit) + n - 1) / 8;
  if (last >= m_size) return false;
  CBitOp::Copy(m_data + m_pos, m_bit, n, static_cast<uint8_t*>(p), 0, ROP_COPY);
  AdvanceBits(n);
  return true;
}

bool CBitBuffer::ReadBufferByte(void* p, int n) {
  if (n <= 0 || m_data == nullptr) return false;
  if (m_bit != 0) {
    if (n > INT_MAX / 8) return false;
    return ReadBufferBit(p, n * 8);
  }
  if (int64_t(m_pos) + n > m_size) return false;
  std::memcpy(p, m_data + m_pos, size_t(n));
  m_pos += n;
  return true;
}

void CBitBuffer::SeekSet() {
  m_pos = 0;
  m_bit = 0;
}

bool CBitBuffer::SeekByte(int n) {
  if (n < 0) {
    if (int64_t(m_pos) + n < 0) {
      m_pos = 0;
      m_bit = 0;
    } else {
      m_pos += n;
    }
    return true;
  }
  if (n == 0) return true;
  if (!Grow(n)) return false;
  m_pos += n;
  return true;
}

bool CBitBuffer::SeekBit(int n) {
  if (n < 0) {
    const int64_t total = int64_t(m_pos) * 8 + m_bit + n;
    if (total < 0) {
      m_pos = 0;
      m_bit = 0;
    } else {
      m_pos = int32_t(total >> 3);
      m_bit = int32_t(total & 7);
    }
    return true;
  }
  if (n == 0) return true;
  if (!Grow(int64_t(n) / 8 + 2)) return false;
  AdvanceBits(n);
  return true;
}

bool CBitBuffer::SeekAlign(int n) {
  if (n <= 0) return true;
  if (m_bit != 0 && !SeekBit(8 - m_bit)) return false;
  if (n > 1 && m_pos % n != 0) return SeekByte(n - m_pos % n);
  return true;
}

}  // namespace kelm
