// A growable byte buffer whose cursor may stand inside a byte, so that values of any bit width
// and whole bytes can be written and read back as one stream (packed tile streams, undo packs).
#pragma once

#include <cstdint>

namespace kelm {

class CBitBuffer {
 public:
  explicit CBitBuffer(int step = 1024, bool doubling = false);
  ~CBitBuffer();
  CBitBuffer(const CBitBuffer&) = delete;
  CBitBuffer& operator=(const CBitBuffer&) = delete;

  // Releases the storage and rewinds; a failure stays recorded.
  void Free();
  // Makes room for n more bytes after the cursor.
  bool Touch(int n);

  bool WriteBYTE(uint8_t v);
  bool WriteWORD(uint16_t v);
  bool WriteDWORD(uint32_t v);
  bool WriteBufferByte(const void* p, int n);
  // The n lowest bits of v, n = 1..32.
  bool WriteBit(uint32_t v, int n);
  bool WriteBufferBit(const void* p, int n);

  bool WriteAlignBYTE(bool fill);
  bool WriteAlignWORD(bool fill);
  bool WriteAlignDWORD(bool fill);

  uint8_t ReadBYTE();
  uint16_t ReadWORD();
  uint32_t ReadDWORD();
  // The next n bits (n = 1..32); the first bit read becomes bit 0.
  uint32_t ReadBit(int n);
  // The same, sign-extended from bit n - 1.
  int32_t ReadBitS(int n);
  bool ReadBufferByte(void* p, int n);
  bool ReadBufferBit(void* p, int n);

  void SeekSet();
  bool SeekByte(int n);
  bool SeekBit(int n);
  bool SeekAlign(int n);

  bool Failed() const { return m_error; }

  int32_t m_stepInit;
  int32_t m_step;
  int32_t m_size;   // bytes allocated; reads never reach past this
  bool m_error;     // sticky allocation failure
  int32_t m_pos;    // cursor byte
  int32_t m_bit;    // cursor bit inside that byte, 0..7
  uint8_t* m_data;  // malloc'd
  bool m_doubling;

 private:
  // Grows so that bytes more bytes fit after the cursor byte (plus the partial byte).
  bool Grow(int64_t bytes);
  // Reads n bits (1..32) at the cursor without moving it; false when they are not all inside.
  bool PeekBits(int n, uint32_t* out) const;
  void AdvanceBits(int64_t n);
};

}  // namespace kelm
