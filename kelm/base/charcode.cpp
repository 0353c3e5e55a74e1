#include "kelm/base/charcode.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <vector>

namespace kelm {

namespace {

static_assert(sizeof(wchar_t) == 4, "wide strings are UTF-32 here");

constexpr char32_t kReplacement = 0xFFFD;

bool IsScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void AppendUtf8(std::string& out, char32_t c) {
  if (!IsScalar(c)) c = kReplacement;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at p (p < end). An ill-formed sequence yields U+FFFD and
// consumes its maximal valid prefix (at least one byte), as Unicode recommends.
char32_t DecodeUtf8(const unsigned char*& p, const unsigned char* end) {
  const unsigned char b0 = *p++;
  if (b0 < 0x80) return b0;
  int more;
  char32_t c;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    more = 1;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    more = 2;
    c = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    more = 3;
    c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return kReplacement;
  }
  for (int i = 0; i < more; ++i) {
    if (p == end) return kReplacement;
    const unsigned char b = *p;
    if (b < lo || b > hi) return kReplacement;
    lo = 0x80;
    hi = 0xBF;
    c = (c << 6) | (b & 0x3F);
    ++p;
  }
  return c;
}

std::wstring Utf8ToWide(const char* s, size_t n) {
  std::wstring out;
  out.reserve(n);
  auto p = reinterpret_cast<const unsigned char*>(s);
  const auto end = p + n;
  while (p < end) out += wchar_t(DecodeUtf8(p, end));
  return out;
}

// Length up to the first NUL, for the conversions that read their input as a C string.
size_t CLength(const std::string& s) { return std::strlen(s.c_str()); }
size_t CLength(const std::wstring& s) { return std::wcslen(s.c_str()); }

// One iconv descriptor per direction and thread: descriptors keep shift state and are not
// safe to share, and opening one costs far more than a short conversion.
class IconvCache {
 public:
  IconvCache(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~IconvCache() {
    if (Ok()) iconv_close(m_cd);
  }
  IconvCache(const IconvCache&) = delete;
  IconvCache& operator=(const IconvCache&) = delete;
  bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return m_cd;
  }

 private:
  iconv_t m_cd;
};

constexpr const char* kLegacyPage = "CP932";
constexpr const char* kWideCharset = "WCHAR_T";

}  // namespace

std::string unicode_to_utf8(const std::wstring& s) {
  std::string out;
  out.reserve(s.size());
  for (wchar_t c : s) AppendUtf8(out, char32_t(c));
  return out;
}

std::string nstring_to_utf8(const std::wstring& s) { return unicode_to_utf8(s); }
std::string to_string(const std::wstring& s) { return unicode_to_utf8(s); }

bool IsUtf8(const char* s, size_t n) {
  auto p = reinterpret_cast<const unsigned char*>(s);
  const auto end = p + n;
  while (p < end) {
    const unsigned char* start = p;
    // A well-formed U+FFFD is three bytes EF BF BD; the decoder's own replacement is not.
    if (DecodeUtf8(p, end) == kReplacement && !(p - start == 3 && start[0] == 0xEF)) return false;
  }
  return true;
}

std::wstring utf8_to_unicode(const std::string& s) { return Utf8ToWide(s.data(), CLength(s)); }
std::wstring utf8_to_nstring(const std::string& s) { return utf8_to_unicode(s); }
std::wstring to_nstring(const std::string& s) { return utf8_to_unicode(s); }
std::wstring ToUnicodeString(const std::string& s) { return utf8_to_unicode(s); }

std::wstring sjis_to_unicode(const std::string& s) {
  const size_t n = CLength(s);
  if (n == 0) return {};
  thread_local IconvCache conv(kWideCharset, kLegacyPage);
  if (!conv.Ok()) return std::wstring(n, wchar_t(kReplacement));
  iconv_t cd = conv.Get();
  // Every CP932 character of one or two bytes gives one wide character.
  std::vector<wchar_t> buf(n + 1);
  char* in = const_cast<char*>(s.data());
  size_t inLeft = n;
  char* out = reinterpret_cast<char*>(buf.data());
  size_t outLeft = buf.size() * sizeof(wchar_t);
  std::wstring result;
  while (inLeft > 0) {
    const size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
    const size_t produced = (buf.size() * sizeof(wchar_t) - outLeft) / sizeof(wchar_t);
    result.append(buf.data(), produced);
    out = reinterpret_cast<char*>(buf.data());
    outLeft = buf.size() * sizeof(wchar_t);
    if (r != size_t(-1)) break;
    if (errno == E2BIG) continue;
    result += wchar_t(kReplacement);
    if (errno == EILSEQ) {
      ++in;  // skip the bad byte and go on
      --inLeft;
    } else {
      break;  // EINVAL: a lead byte at the very end
    }
  }
  return result;
}

std::string unicode_to_sjis(const std::wstring& s) {
  const size_t n = CLength(s);
  if (n == 0) return {};
  thread_local IconvCache conv(kLegacyPage, kWideCharset);
  if (!conv.Ok()) return std::string(n, '?');
  iconv_t cd = conv.Get();
  // At most two bytes per character.
  std::vector<char> buf(2 * n + 2);
  char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(s.data()));
  size_t inLeft = n * sizeof(wchar_t);
  char* out = buf.data();
  size_t outLeft = buf.size();
  std::string result;
  while (inLeft > 0) {
    const size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
    result.append(buf.data(), buf.size() - outLeft);
    out = buf.data();
    outLeft = buf.size();
    if (r != size_t(-1)) break;
    if (errno == E2BIG) continue;
    // A character without a CP932 form (or not a character at all) becomes '?'.
    result += '?';
    if (inLeft < sizeof(wchar_t)) break;
    in += sizeof(wchar_t);
    inLeft -= sizeof(wchar_t);
  }
  return result;
}

std::string sjis_to_utf8(const std::string& s) { return unicode_to_utf8(sjis_to_unicode(s)); }
std::string utf8_to_sjis(const std::string& s) { return unicode_to_sjis(utf8_to_unicode(s)); }

std::string utf16_to_mbs(const std::wstring& s) { return unicode_to_sjis(s); }
std::wstring mbs_to_utf16(const std::string& s) { return sjis_to_unicode(s); }

std::wstring ConvertStr(std::wstring s) { return s; }

std::u16string unicode_to_utf16(const std::wstring& s) {
  std::u16string out;
  out.reserve(s.size());
  for (wchar_t w : s) {
    char32_t c = char32_t(w);
    if (!IsScalar(c)) c = kReplacement;
    if (c < 0x10000) {
      out += char16_t(c);
    } else {
      c -= 0x10000;
      out += char16_t(0xD800 | (c >> 10));
      out += char16_t(0xDC00 | (c & 0x3FF));
    }
  }
  return out;
}

std::wstring utf16_to_unicode(const std::u16string& s) {
  std::wstring out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t u = s[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      out += wchar_t(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out += wchar_t(kReplacement);  // unpaired surrogate
    } else {
      out += wchar_t(u);
    }
  }
  return out;
}

std::string utf16_to_utf8(const std::u16string& s) { return unicode_to_utf8(utf16_to_unicode(s)); }

std::u16string utf8_to_utf16(const std::string& s) {
  return unicode_to_utf16(Utf8ToWide(s.data(), s.size()));
}

bool IsLegacyLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace kelm
