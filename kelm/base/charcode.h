// Conversions between the three text forms of the program: UTF-8 narrow strings (settings,
// XML, archive entry names), wide strings (paths and everything the user sees; UTF-32 on
// Linux) and narrow strings in the legacy Japanese code page CP932 (older settings values,
// PSD layer names). UTF-16 appears only where units reach a file or a peer.
//
// None of these report errors. Well-formed text converts exactly; malformed input (invalid
// UTF-8, unpaired surrogates, bytes outside CP932) becomes U+FFFD on the wide side and '?' on
// the CP932 side, so a bad value never stops a caller.
#pragma once

#include <string>

namespace kelm {

// The native string of the library is the wide string.
using nstring = std::wstring;

// Wide -> UTF-8, over the whole string (embedded NULs included).
std::string unicode_to_utf8(const std::wstring& s);
std::string nstring_to_utf8(const std::wstring& s);
std::string to_string(const std::wstring& s);

// UTF-8 -> wide, up to the first NUL of the input.
std::wstring utf8_to_unicode(const std::string& s);
std::wstring utf8_to_nstring(const std::string& s);
std::wstring to_nstring(const std::string& s);
// Whether n bytes are well-formed UTF-8 (no truncated, overlong or surrogate sequence, nothing
// above U+10FFFF); NUL bytes count as characters.
bool IsUtf8(const char* s, size_t n);
// The wide string handed to the user interface; the same as utf8_to_unicode.
std::wstring ToUnicodeString(const std::string& s);

// CP932 (the legacy "ANSI" page) <-> UTF-8 / wide. Inputs end at their first NUL.
std::string sjis_to_utf8(const std::string& s);
std::string utf8_to_sjis(const std::string& s);
std::wstring sjis_to_unicode(const std::string& s);
std::string unicode_to_sjis(const std::wstring& s);

// The "OEM" page; on the Japanese systems whose data we read it is CP932 as well.
std::string utf16_to_mbs(const std::wstring& s);
std::wstring mbs_to_utf16(const std::string& s);

// Native string from a wide string: the same text.
std::wstring ConvertStr(std::wstring s);

// UTF-16 code units <-> UTF-8 (surrogate pairs joined and split), over the whole input.
std::string utf16_to_utf8(const std::u16string& s);
std::u16string utf8_to_utf16(const std::string& s);

// Wide <-> UTF-16 code units, for UTF-16 fields of files; over the whole input.
std::u16string unicode_to_utf16(const std::wstring& s);
std::wstring utf16_to_unicode(const std::u16string& s);

// True when the byte starts a two-byte character of CP932 (0x81-0x9F, 0xE0-0xFC).
bool IsLegacyLeadByte(unsigned char c);

}  // namespace kelm
