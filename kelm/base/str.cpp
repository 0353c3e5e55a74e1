/*
 * Turns numbers, booleans and bytes into text and back, changes letter case, splits strings, and
 * assembles file data in a growable byte buffer. Number formatting goes through std::to_chars and
 * case mapping through a fixed locale object, so neither follows the process locale. The wide
 * number forms widen the narrow result. In the byte buffer, appends funnel into one raw Add, which
 * has Reserve grow the storage by doubling first and keeps a zero byte behind the content.
 */
#include "kelm/base/str.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <locale.h>
#include <new>
#include <utility>

#include "kelm/base/charcode.h"

namespace kelm {

namespace {

// std::to_chars never looks at the locale, so these texts read the same under any LC_ALL.
template <typename... Args>
std::string ToChars(Args... args) {
  char buf[400];  // a fixed double of 1e308 with decimals fits
  const auto r = std::to_chars(buf, buf + sizeof(buf), args...);
  // A result that does not fit the buffer comes back as an empty string, not as cut-off digits.
  if (r.ec != std::errc()) return {};
  return std::string(buf, r.ptr);
}

// Copies byte by byte without decoding, which is right only for ASCII, and that is all to_chars
// writes.
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The Unicode case tables of glibc's C.UTF-8 locale, used through the *_l functions so that
// the process locale (which the user interface sets from the environment) never changes the
// result. Without that locale only ASCII letters change case.
locale_t CaseLocale() {
  // Created once on first use and kept for the life of the process; null when the locale is
  // missing, so callers test it.
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
  return loc;
}

}  // namespace

std::string IntToString(int v) { return ToChars(v); }
std::wstring IntToStringN(int v) { return Widen(ToChars(v)); }

std::string DoubleToString(double x) { return ToChars(x, std::chars_format::general, 6); }

std::string DoubleToString(double x, int n) {
  // Infinity and NaN leave here because the fraction computed below would be meaningless for them.
  if (!std::isfinite(x)) return ToChars(x, std::chars_format::general, 6);
  const double ip = std::trunc(x);
  const double f = std::fabs(x - ip);
  // With n = 2 the limit is 0.001: 2.0004 gives "2", while 2.004 passes on and ends as "2.00". The
  // zero test below also keeps -0.0001 from being written as "-0".
  if (n < 0 || f < std::pow(0.1, n + 1)) {
    // The integer part; written from the double so that values beyond int stay defined.
    if (ip == 0) return "0";
    return ToChars(ip, std::chars_format::fixed, 0);
  }
  // Looks for the fewest decimals that hold x exactly: 1.25 with n = 4 gives 12.5, then 125, so it
  // is written with two decimals.
  double scale = 1;
  for (int i = 1; i <= n - 1; ++i) {
    scale *= 10;
    const double v = x * scale;
    if (std::trunc(v) == v) return ToChars(x, std::chars_format::fixed, i);
  }
  return ToChars(x, std::chars_format::fixed, n);
}

// 17 significant digits are enough to read the same double back.
std::wstring DoubleToStringN(double x) { return Widen(ToChars(x, std::chars_format::general, 17)); }
std::wstring DoubleToStringN(double x, int n) { return Widen(DoubleToString(x, n)); }

std::string BoolToString(bool v) { return v ? "true" : "false"; }
bool ToBool(const std::string& s) { return s == "true"; }
bool ToBool(const std::string& s, bool def) {
  if (s == "true") return true;
  if (s == "false") return false;
  return def;
}

std::string IntToHexStr(uint8_t v) {
  static const char digits[] = "0123456789abcdef";
  return std::string{digits[v >> 4], digits[v & 15]};
}

std::string IntToHexStr(const void* p, int length) {
  std::string out;
  if (p == nullptr || length <= 0) return out;
  out.reserve(size_t(length) * 2);
  const auto* b = static_cast<const uint8_t*>(p);
  for (int i = 0; i < length; ++i) out += IntToHexStr(b[i]);
  return out;
}

std::string NumToHexStr(uint32_t v, int minDigits) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // The body runs at least once so that 0 gives "0". 0x1F with minDigits 4 yields "F", "1F", then
  // "001F"; longer values are never cut.
  do {
    out.insert(out.begin(), digits[v & 15]);
    v >>= 4;
  } while (v != 0);
  // Clamped while still signed; a negative count converted to size_t would ask for enormous
  // padding.
  const size_t width = size_t(std::clamp(minDigits, 0, 32));
  if (out.size() < width) out.insert(0, width - out.size(), '0');
  return out;
}

bool IsHexStr(const std::string& s) {
  for (char c : s)
    if (HexValue(c) < 0) return false;
  return true;
}

uint32_t HexStrToNum(const std::string& s) {
  uint32_t v = 0;
  for (char c : s) {
    const int d = HexValue(c);
    if (d < 0) return 0;
    v = (v << 4) | uint32_t(d);
  }
  return v;
}

bool IsSingleChar(char c) { return !IsLegacyLeadByte(static_cast<unsigned char>(c)); }

// Looking at every byte without skipping trail bytes is enough, since the scan stops at the first
// lead byte.
bool IncludeMultiByte(const char* s) {
  if (s == nullptr) return false;
  for (; *s != 0; ++s)
    if (IsLegacyLeadByte(static_cast<unsigned char>(*s))) return true;
  return false;
}

wchar_t ToLowerChar(wchar_t c) {
  if (const locale_t loc = CaseLocale()) return wchar_t(towlower_l(wint_t(c), loc));
  return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c;
}

wchar_t ToUpperChar(wchar_t c) {
  if (const locale_t loc = CaseLocale()) return wchar_t(towupper_l(wint_t(c), loc));
  return (c >= L'a' && c <= L'z') ? wchar_t(c - 32) : c;
}

void ToLower(std::wstring& s) {
  for (wchar_t& c : s) c = ToLowerChar(c);
}

// One character maps to one character, so the length never changes.
void ToHigher(std::wstring& s) {
  for (wchar_t& c : s) c = ToUpperChar(c);
}

std::vector<std::string> Split(const std::string& text, const std::string& delimiter) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  // An empty delimiter would be found at p every time and the loop below would never advance.
  if (delimiter.empty()) {
    out.push_back(text);
    return out;
  }
  // "a,,b," gives "a", "" and "b"; after the last comma p equals the size, so no empty piece
  // follows.
  size_t p = 0;
  while (p < text.size()) {
    const size_t q = text.find(delimiter, p);
    if (q == std::string::npos) {
      out.push_back(text.substr(p));
      break;
    }
    out.push_back(text.substr(p, q - p));
    p = q + delimiter.size();
  }
  return out;
}

// ---- CStringMerge ----

namespace {
// Must stay above zero: Extend doubles it and Reserve subtracts one from it.
constexpr uint64_t kInitialCapacity = 16;
}

CStringMerge::CStringMerge() { Clear(); }

CStringMerge::~CStringMerge() { std::free(m_buffer); }

CStringMerge::CStringMerge(CStringMerge&& o) noexcept
    : m_buffer(o.m_buffer), m_capacity(o.m_capacity), m_length(o.m_length) {
  // The source keeps no storage; its Buffer() is null until the next append or Clear allocates
  // afresh.
  o.m_buffer = nullptr;
  o.m_capacity = 0;
  o.m_length = 0;
}

CStringMerge& CStringMerge::operator=(CStringMerge&& o) noexcept {
  if (this != &o) {
    std::free(m_buffer);
    m_buffer = o.m_buffer;
    m_capacity = o.m_capacity;
    m_length = o.m_length;
    o.m_buffer = nullptr;
    o.m_capacity = 0;
    o.m_length = 0;
  }
  return *this;
}

void CStringMerge::Clear() {
  std::free(m_buffer);
  // The fields are reset before allocating, so a failed calloc leaves an empty object whose
  // destructor frees nothing twice.
  m_buffer = nullptr;
  m_capacity = 0;
  m_length = 0;
  auto* p = static_cast<uint8_t*>(std::calloc(kInitialCapacity, 1));
  if (p == nullptr) throw std::bad_alloc();
  m_buffer = p;
  m_capacity = kInitialCapacity;
}

void CStringMerge::Extend() {
  if (m_buffer == nullptr) {  // a moved-from buffer starts over
    Clear();
    return;
  }
  if (m_capacity > UINT64_MAX / 2 || m_capacity * 2 > SIZE_MAX) throw std::bad_alloc();
  const uint64_t cap = m_capacity * 2;
  // realloc may move the block, so pointers taken earlier from Buffer() or c_str() are no longer
  // valid.
  auto* p = static_cast<uint8_t*>(std::realloc(m_buffer, size_t(cap)));
  if (p == nullptr) throw std::bad_alloc();  // the old storage stays valid and owned
  // realloc leaves the new half unset; zeroing it keeps the content terminated.
  std::memset(p + m_capacity, 0, size_t(cap - m_capacity));
  m_buffer = p;
  m_capacity = cap;
}

void CStringMerge::Reserve(uint64_t add) {
  if (m_buffer == nullptr) Clear();
  // Keeps the sum in the loop below from wrapping. That loop holds one byte back: at capacity 16
  // and length 10, adding 5 fits, adding 6 doubles to 32.
  if (add > UINT64_MAX - m_length - 1) throw std::bad_alloc();
  while (m_length + add > m_capacity - 1) Extend();
}

// p must not point into this buffer, since Reserve may move the storage before the copy. With
// length 0, p is never read.
void CStringMerge::Add(const void* p, uint64_t length) {
  if (length == 0) return;
  Reserve(length);
  std::memcpy(m_buffer + m_length, p, size_t(length));
  m_length += length;
}

void CStringMerge::Add(const char* s) {
  if (s != nullptr) Add(s, std::strlen(s));
}

void CStringMerge::AddBYTE(uint8_t v) { Add(&v, 1); }

void CStringMerge::AddWORD(uint16_t v) { AddWORD(v, false); }
void CStringMerge::AddDWORD(uint32_t v) { AddDWORD(v, false); }

void CStringMerge::AddWORD(uint16_t v, bool bigEndian) {
  uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  if (bigEndian) std::swap(b[0], b[1]);
  Add(b, 2);
}

// Shifts fix the byte order whatever the host's: 0x11223344 is stored as 44 33 22 11, or 11 22 33
// 44 when bigEndian.
void CStringMerge::AddDWORD(uint32_t v, bool bigEndian) {
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  if (bigEndian) {
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
  }
  Add(b, 4);
}

void CStringMerge::AddCRLF() {
  static const uint8_t crlf[2] = {0x0D, 0x0A};
  Add(crlf, 2);
}

// Length 5 with n = 4 leaves remainder 1 and adds 3 zeros. Any other n, including 0, changes
// nothing.
void CStringMerge::Align(uint64_t n) {
  if (n != 2 && n != 4) return;
  static const uint8_t zeros[4] = {0, 0, 0, 0};
  const uint64_t r = m_length % n;
  if (r != 0) Add(zeros, n - r);
}

// ---- CStringBuffer ----

CStringBuffer::CStringBuffer(const std::wstring& s) {
  // Room for the terminator is added, and copying by size rather than up to a zero keeps embedded
  // zeros.
  m_buffer = static_cast<wchar_t*>(std::malloc((s.size() + 1) * sizeof(wchar_t)));
  if (m_buffer == nullptr) throw std::bad_alloc();
  std::wmemcpy(m_buffer, s.data(), s.size());
  m_buffer[s.size()] = 0;
}

CStringBuffer::~CStringBuffer() { std::free(m_buffer); }

}  // namespace kelm
