#include "kelm/base/numeric.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <utility>

namespace kelm {

void BSWAP(void* p, int size) {
  auto* b = static_cast<uint8_t*>(p);
  if (size == 2) {
    std::swap(b[0], b[1]);
  } else if (size == 4) {
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
  }
}

void BSWAP(uint16_t* v) { *v = uint16_t(*v >> 8 | *v << 8); }
void BSWAP(uint32_t* v) { *v = __builtin_bswap32(*v); }
void BSWAP(int32_t* v) { *v = int32_t(__builtin_bswap32(uint32_t(*v))); }

void ESWAP(uint16_t* v, bool swap) {
  if (swap) BSWAP(v);
}
void ESWAP(uint32_t* v, bool swap) {
  if (swap) BSWAP(v);
}
void ESWAP(int32_t* v, bool swap) {
  if (swap) BSWAP(v);
}

namespace {

// Truncation toward zero; a size typed or read from a file may not fit an int, and converting
// such a double is undefined, so it is clamped (NaN gives 0).
int TruncToInt(double v) {
  if (v != v) return 0;
  if (v <= -2147483649.0) return INT32_MIN;
  if (v >= 2147483648.0) return INT32_MAX;
  return int(v);
}

}  // namespace

double Inch2Pixel(double inch, int dpi) { return inch * dpi; }
int Inch2PixelI(double inch, int dpi) { return TruncToInt(Inch2Pixel(inch, dpi)); }
double Cm2Pixel(double cm, int dpi) { return cm * dpi / 2.54; }
int Cm2PixelI(double cm, int dpi) { return TruncToInt(Cm2Pixel(cm, dpi)); }
double Mm2Pixel(double mm, int dpi) { return mm * dpi / 25.4; }

double Pixel2Inch(double pixels, int dpi) { return dpi == 0 ? 0.0 : pixels / dpi; }
double Pixel2Cm(double pixels, int dpi) { return dpi == 0 ? 0.0 : pixels * 2.54 / dpi; }
double Pixel2Mm(double pixels, int dpi) { return dpi == 0 ? 0.0 : pixels * 25.4 / dpi; }
double Inch2Cm(double inch) { return inch * 2.54; }
double Cm2Inch(double cm) { return cm / 2.54; }

namespace {

// Rounded half away from zero; resolutions read from files may be anything, so the result is
// clamped to int instead of overflowing.
int RoundToInt(double v) {
  if (!(v > -2147483648.5)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483647.5) return INT32_MAX;
  return int(std::lround(v));
}

}  // namespace

int PPM2dpi(int ppm) { return RoundToInt(ppm * 2.54 / 100); }
int dpi2PPM(int dpi) { return RoundToInt(double(dpi) * 100 / 2.54); }

namespace {

// bytes = whole bytes of the row rounded up to `unit` bytes; pad = bits to the next multiple of
// unit * 8. In 64 bits so that a row near INT_MAX bits cannot overflow.
void AlignLine(int bits, int unit, int* bytes, int* padBits) {
  const int64_t b = bits < 0 ? 0 : bits;
  const int64_t unitBits = int64_t(unit) * 8;
  const int64_t whole = (b + 7) / 8;
  *bytes = int((whole + unit - 1) / unit * unit);
  const int64_t rest = b % unitBits;
  *padBits = rest == 0 ? 0 : int(unitBits - rest);
}

// n / d rounded half away from zero, d > 0, exact in integers.
int64_t DivRoundHalfAway(int64_t n, int64_t d) {
  return n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
}

}  // namespace

void AlignLineDWORD(int bits, int* bytes, int* padBits) { AlignLine(bits, 4, bytes, padBits); }
void AlignLineWORD(int bits, int* bytes, int* padBits) { AlignLine(bits, 2, bytes, padBits); }

double Rad(double degrees) { return degrees / 360.0 * 2.0 * std::numbers::pi; }
double Deg(double radians) { return radians / (2.0 * std::numbers::pi) * 360.0; }
double RadByIndex(int i, int n) { return i * 2.0 * std::numbers::pi / n; }

double Atan3(double y, double x) {
  if (x == 0.0) {
    if (y > 0.0) return std::numbers::pi / 2;
    if (y < 0.0) return -std::numbers::pi / 2;
    if (y == 0.0) return 0.0;
  }
  return std::atan2(y, x);
}

double AlignOfsHalf(double x) {
  const double ax = std::fabs(x);
  const double whole = std::floor(ax);
  const double f = ax - whole;
  double r;
  if (f < 0.25)
    r = whole;
  else if (f > 0.75)
    r = whole + 1.0;
  else
    r = whole + 0.5;
  return x < 0 ? -r : r;
}

int ToAlpha100(int opacity) {
  const int64_t v = DivRoundHalfAway(int64_t(opacity) * 100, 255);
  return int(v < 0 ? 0 : v > 100 ? 100 : v);
}

int ToAlpha255(int percent) {
  const int64_t v = DivRoundHalfAway(int64_t(percent) * 255, 100);
  return int(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The C library picks the widest stores the machine has; the result is the same as filling
// word by word.
void NMemSet(void* dst, int value, uint64_t count) {
  if (count != 0) std::memset(dst, value & 0xFF, size_t(count));
}

void NMemCpy(void* dst, const void* src, uint64_t count) {
  if (count != 0) std::memcpy(dst, src, size_t(count));
}

namespace {

struct DisplayProfile {
  std::mutex mutex;
  std::wstring path;
  DisplayProfileQuery query;
};

DisplayProfile& Profile() {
  static DisplayProfile profile;
  return profile;
}

}  // namespace

void NSetDisplayProfilePath(const std::wstring& path) {
  DisplayProfile& p = Profile();
  std::lock_guard lock(p.mutex);
  p.path = path;
}

std::wstring NDisplayProfilePath() {
  DisplayProfile& p = Profile();
  std::lock_guard lock(p.mutex);
  return p.path;
}

void NSetDisplayProfileQuery(DisplayProfileQuery query) {
  DisplayProfile& p = Profile();
  std::lock_guard lock(p.mutex);
  p.query = std::move(query);
}

void NSetDisplayProfilePathAuto() {
  DisplayProfileQuery query;
  {
    DisplayProfile& p = Profile();
    std::lock_guard lock(p.mutex);
    query = p.query;
  }
  // The query talks to the platform; it runs outside the lock.
  std::wstring found;
  if (query && query(found) && !found.empty()) NSetDisplayProfilePath(found);
}

std::string NLanguageString(NLanguage language) {
  static const char* const kCodes[] = {"en", "ja", "zh_Hans", "zh_Hant", "ko", "pt", "es",
                                       "de", "fr", "ru",      "hi",      "bn", "pl"};
  const auto i = int32_t(language);
  if (i < 0 || i >= int32_t(std::size(kCodes))) return {};
  return kCodes[i];
}

}  // namespace kelm
