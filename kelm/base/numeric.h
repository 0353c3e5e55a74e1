// Small numeric helpers shared by the whole program: byte order for binary file formats, print
// units and resolutions, bitmap row alignment, integer and angle helpers, opacity in percent,
// word-sized memory fills, the display colour profile path and the interface language codes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kelm {

// ---- Byte order (all in place) ----

// Reverses 2 or 4 bytes at p; any other size changes nothing.
void BSWAP(void* p, int size);
void BSWAP(uint16_t* v);
void BSWAP(uint32_t* v);
void BSWAP(int32_t* v);

// Reverses the bytes only when swap is true (file byte order differs from the machine's).
void ESWAP(uint16_t* v, bool swap);
void ESWAP(uint32_t* v, bool swap);
void ESWAP(int32_t* v, bool swap);

// a in the low byte: two characters in reading order as a little-endian 16-bit code.
constexpr uint16_t Char2WORD(char a, char b) {
  return uint16_t(uint8_t(a) | uint8_t(b) << 8);
}
// Four characters in reading order as the 32-bit code they form in a little-endian file.
constexpr uint32_t Char2DWORD(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}

// ---- Units; resolution in dots per inch ----

double Inch2Pixel(double inch, int dpi);
int Inch2PixelI(double inch, int dpi);  // truncated toward zero, clamped to int
double Cm2Pixel(double cm, int dpi);
int Cm2PixelI(double cm, int dpi);      // truncated toward zero, clamped to int
double Mm2Pixel(double mm, int dpi);
// The reverse conversions give 0 for a resolution of 0.
double Pixel2Inch(double pixels, int dpi);
double Pixel2Cm(double pixels, int dpi);
double Pixel2Mm(double pixels, int dpi);
double Inch2Cm(double inch);
double Cm2Inch(double cm);
// Between the pixels-per-metre fields of PNG, BMP and TIFF and dots per inch, rounded half away
// from zero.
int PPM2dpi(int ppm);
int dpi2PPM(int dpi);

// ---- Bitmap rows ----

// Bytes of a row of `bits` bits padded to 4 bytes, and the pad bits up to the next multiple of
// 32 (0 when already a multiple). A negative bit count counts as 0.
void AlignLineDWORD(int bits, int* bytes, int* padBits);
// The same with 2 bytes and 16 bits.
void AlignLineWORD(int bits, int* bytes, int* padBits);

// ---- Integers ----

// a mod m in 0..m-1, also for negative a; 0 when m is 0.
constexpr uint32_t IMod32(int a, uint32_t m) {
  if (m == 0) return 0;
  int64_t r = int64_t(a) % int64_t(m);
  return uint32_t(r < 0 ? r + int64_t(m) : r);
}
// a / b rounded toward minus infinity, and toward plus infinity; b is not 0.
constexpr int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0) && ((a < 0) != (b < 0)) ? q - 1 : q;
}
constexpr int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }
// At most one bit set; 0 counts as a power of two.
constexpr bool PowerOfTwo32(uint32_t v) { return (v & (v - 1)) == 0; }
// Multiple of the 128-pixel tile size, sign ignored.
constexpr bool MTA_Aligned(int a) { return (a & 127) == 0; }
constexpr bool MTA_Aligned(int a, int b) { return ((a | b) & 127) == 0; }

// ---- Angles and opacity ----

double Rad(double degrees);
double Deg(double radians);
// The angle of the i-th of n equal steps round a circle.
double RadByIndex(int i, int n);
// atan2 with the axis cases answered exactly and (0, 0) giving 0.
double Atan3(double y, double x);
// Snaps |x| to a multiple of 0.5 (fraction below 0.25 down, above 0.75 up, else .5), sign kept.
double AlignOfsHalf(double x);
// Opacity 0..255 as percent 0..100 and back, rounded half away from zero and clamped.
int ToAlpha100(int opacity);
int ToAlpha255(int percent);

// ---- Memory ----

// Fills count bytes with the byte value.
void NMemSet(void* dst, int value, uint64_t count);
// Copies count bytes; the areas must not overlap.
void NMemCpy(void* dst, const void* src, uint64_t count);

// ---- Display colour profile ----

// The path of the display's colour profile, empty until set. Safe from any thread.
void NSetDisplayProfilePath(const std::wstring& path);
std::wstring NDisplayProfilePath();

// The platform layer installs a query that answers the first colour profile of the screen
// (true and the path) or false when there is none. Without one (headless), there is no profile.
using DisplayProfileQuery = std::function<bool(std::wstring& path)>;
void NSetDisplayProfileQuery(DisplayProfileQuery query);
// Stores the screen's first colour profile; without a profile the path stays as it was.
void NSetDisplayProfilePathAuto();

// ---- Interface languages ----

enum class NLanguage : int32_t {
  en = 0,
  ja = 1,
  zh_Hans = 2,
  zh_Hant = 3,
  ko = 4,
  pt = 5,
  es = 6,
  de = 7,
  fr = 8,
  ru = 9,
  hi = 10,
  bn = 11,
  pl = 12,
};

// The language code ("en", "ja", "zh_Hans", ...); empty for a value outside the list.
std::string NLanguageString(NLanguage language);

}  // namespace kelm
