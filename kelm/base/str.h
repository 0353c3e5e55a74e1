// Text forms of numbers, booleans, hexadecimal and colour codes whose exact output is stored
// in files, a list splitter, and two small buffers. Numbers as text never depend on the C
// locale: a German locale must still write "0.5".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>


namespace kelm {

// ---- Numbers as text ----
std::string IntToString(int v);         // as "%d"
std::wstring IntToStringN(int v);       // as "%d", wide
std::string DoubleToString(double x);   // as an output stream by default: "%g", 6 digits
// At most n decimals, trailing zero decimals dropped when an exact shorter form exists;
// the truncated integer part when the fraction is below 0.1^(n+1) or n < 0.
std::string DoubleToString(double x, int n);
std::wstring DoubleToStringN(double x);         // "%.17g", wide
std::wstring DoubleToStringN(double x, int n);  // DoubleToString(x, n), widened

// ---- Booleans ----
std::string BoolToString(bool v);                 // "true" / "false"
bool ToBool(const std::string& s);                // exactly "true"
bool ToBool(const std::string& s, bool def);      // "true", "false", else def

// ---- Hexadecimal ----
std::string IntToHexStr(uint8_t v);                   // two lowercase digits
std::string IntToHexStr(const void* p, int length);   // two lowercase digits per byte
std::string NumToHexStr(uint32_t v, int minDigits);   // uppercase, zero-padded (max 32)
bool IsHexStr(const std::string& s);                  // all 0-9a-fA-F; true when empty
// Value of the hexadecimal digits, most significant first; 0 when empty or when a character
// is not a hexadecimal digit; with more than 8 digits the low 32 bits.
uint32_t HexStrToNum(const std::string& s);

// ---- Legacy code page (CP932) characters ----
bool IsSingleChar(char c);                  // not a lead byte of a two-byte character
bool IncludeMultiByte(const char* s);       // any lead byte before the terminator

// ---- Wide strings: case in place, independent of the process locale ----
void ToLower(std::wstring& s);
void ToHigher(std::wstring& s);
wchar_t ToLowerChar(wchar_t c);
wchar_t ToUpperChar(wchar_t c);

// ---- Splitting ----
// Pieces between delimiters; a final delimiter yields no empty piece; an empty text gives
// none; an empty delimiter gives the whole text as one piece.
std::vector<std::string> Split(const std::string& text, const std::string& delimiter);

// A growable byte buffer for assembling file data. The content is always followed by at
// least one zero byte, so c_str() is terminated when the content holds no zero byte.
// Throws std::bad_alloc when the C allocator fails or the size would overflow.
class CStringMerge {
 public:
  CStringMerge();
  ~CStringMerge();
  CStringMerge(const CStringMerge&) = delete;
  CStringMerge& operator=(const CStringMerge&) = delete;
  CStringMerge(CStringMerge&& o) noexcept;
  CStringMerge& operator=(CStringMerge&& o) noexcept;

  void Clear();                              // 16 zero bytes, length 0
  void Add(const void* p, uint64_t length);
  void Add(const char* s);                   // without the terminator
  void AddBYTE(uint8_t v);
  void AddWORD(uint16_t v);                  // little-endian
  void AddDWORD(uint32_t v);                 // little-endian
  void AddWORD(uint16_t v, bool bigEndian);
  void AddDWORD(uint32_t v, bool bigEndian);
  void AddCRLF();                            // 0x0D 0x0A
  void Align(uint64_t n);                    // n = 2 or 4 only: zero bytes up to a multiple
  void Extend();                             // doubles the capacity

  uint64_t Length() const { return m_length; }
  uint64_t Capacity() const { return m_capacity; }
  uint8_t* Buffer() const { return m_buffer; }
  const char* c_str() const { return reinterpret_cast<const char*>(m_buffer); }

 private:
  void Reserve(uint64_t add);

  uint8_t* m_buffer = nullptr;
  uint64_t m_capacity = 0;
  uint64_t m_length = 0;
};

// A writable, zero-terminated copy of a wide string for calls that need one.
class CStringBuffer {
 public:
  explicit CStringBuffer(const std::wstring& s);
  ~CStringBuffer();
  CStringBuffer(const CStringBuffer&) = delete;
  CStringBuffer& operator=(const CStringBuffer&) = delete;

  wchar_t* Buffer() { return m_buffer; }

 private:
  wchar_t* m_buffer = nullptr;
};

}  // namespace kelm
