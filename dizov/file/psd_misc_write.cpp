/*
 * Appends Photoshop image resources and layer names to a CStringMerge. A resource with several
 * fields is first collected in a string, because its length goes in front of it; PsdBlockHead and
 * PsdBlockData then frame it, in that order. The swap flag matters only for numbers added straight
 * to the CStringMerge, as the string helpers always produce big-endian bytes. Functions that may
 * write nothing decide so before the head goes out, so no head is left without data.
 */
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dizov/engine/engine.h"
#include "dizov/file/psd_misc.h"
#include "dizov/model/layer.h"
#include "kelm/base/charcode.h"
#include "kelm/base/str.h"
#include "kelm/image/img_32.h"

namespace kelm {

namespace {

// Keys by blend mode 0 .. 24.
constexpr const char* kPsdBlendKeys[] = {
    "pass", "norm", "mul ", "lddg", "lddg", "fsub", "norm", "fdiv", "over",
    "scrn", "lite", "dark", "diff", "smud", "div ", "idiv", "norm", "lbrn",
    "sLit", "hLit", "hue ", "sat ", "colr", "lum ", "hMix"};
// Taken from the array, so the bounds check in ModeString follows the table when a key is added.
constexpr int kPsdBlendKeyCount = int(sizeof kPsdBlendKeys / sizeof kPsdBlendKeys[0]);

// Guides of the resource are in 1/32 pixel; the grid cycle is a fixed 576.
constexpr uint32_t kPsdGuideUnit = 32;
constexpr uint32_t kPsdGridCycle = 576;

// "8BIM", the id and the Pascal name, padded so that the block is even so far.
void PsdBlockHead(CStringMerge& sm, uint16_t id, const char* name, bool swap) {
  sm.Add("8BIM");
  sm.AddWORD(id, swap);
  const size_t n = std::strlen(name);
  sm.AddBYTE(uint8_t(n));
  sm.Add(name, n);
  // The length byte counts along with the name: "Guides" takes 1 + 6 = 7 bytes and gets a zero,
  // "Thumbnail" takes 10 and gets none.
  if ((1 + n) % 2 != 0) sm.AddBYTE(0);
}

// The data length, the data and the pad byte of an odd length.
void PsdBlockData(CStringMerge& sm, const void* data, uint32_t length, bool swap) {
  // The length written is the true one; the pad byte is not counted in it.
  sm.AddDWORD(length, swap);
  if (length > 0) sm.Add(data, length);
  if (length % 2 != 0) sm.AddBYTE(0);
}

// Shifting from the top byte down gives big-endian on any machine, so data built this way must not
// be swapped again.
void PsdAddDWORD(std::string& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(char(uint8_t(v >> s)));
}
void PsdAddWORD(std::string& b, uint16_t v) {
  b.push_back(char(uint8_t(v >> 8)));
  b.push_back(char(uint8_t(v)));
}

}  // namespace

const char* CPSDMisc::ModeString(int mode) {
  return mode >= 0 && mode < kPsdBlendKeyCount ? kPsdBlendKeys[mode] : "norm";
}

const char* CPSDMisc::ModeString(const CDizovLayer* layer) {
  return layer == nullptr ? "norm" : ModeString(int(layer->Mode()));
}

void CPSDMisc::SetResolutionResource(CStringMerge& sm, int dpi, bool swap) {
  PsdBlockHead(sm, kResResolution, "Resolution", swap);
  std::string d;
  // Horizontal and vertical resolution have the same layout, 8 bytes each. A dpi of 300 is stored
  // as 300 * 65536, or 0x012C0000.
  for (int axis = 0; axis < 2; ++axis) {
    PsdAddDWORD(d, uint32_t(dpi) << 16);
    PsdAddWORD(d, 1);  // pixels per inch
    PsdAddWORD(d, 2);  // sizes shown in centimetres
  }
  PsdBlockData(sm, d.data(), uint32_t(d.size()), swap);
}

void CPSDMisc::SetThumbResource(CStringMerge& sm, const CImage32* image, bool swap,
                                TPSDThumbEncoder encoder) {
  if (image == nullptr || encoder == nullptr) return;
  unsigned char* block = nullptr;
  int length = 0;
  encoder(image, &block, &length);
  // The encoder may leave a block with no usable length, so it is freed on this path too; free
  // accepts null.
  if (block == nullptr || length <= 0) {
    std::free(block);
    return;
  }
  const uint32_t w = uint32_t(image->Width()), h = uint32_t(image->Height());
  // Rows of 24-bit pixels are rounded up to whole 32-bit words: a width of 101 needs 303 bytes and
  // gives (2424 + 31) / 32 * 4 = 304.
  const uint32_t rowBytes = (24 * w + 31) / 32 * 4;
  std::string d;
  PsdAddDWORD(d, 1);  // JPEG, RGB
  PsdAddDWORD(d, w);
  PsdAddDWORD(d, h);
  PsdAddDWORD(d, rowBytes);
  PsdAddDWORD(d, rowBytes * h);
  PsdAddDWORD(d, uint32_t(length));
  PsdAddWORD(d, 24);
  PsdAddWORD(d, 1);
  d.append(reinterpret_cast<const char*>(block), size_t(length));
  // The string has its own copy by now, so the encoder's block can go; it came from malloc and
  // needs free, not delete.
  std::free(block);
  PsdBlockHead(sm, kResThumbnail, "Thumbnail", swap);
  PsdBlockData(sm, d.data(), uint32_t(d.size()), swap);
}

void CPSDMisc::SetTargetResource(CStringMerge& sm, unsigned short index, bool swap) {
  PsdBlockHead(sm, kResTargetLayer, "TargetLayer", swap);
  std::string d;
  PsdAddWORD(d, index);
  PsdBlockData(sm, d.data(), uint32_t(d.size()), swap);
}

void CPSDMisc::SetGuideResource(CStringMerge& sm, const CDizovEngine* engine, bool swap) {
  if (engine == nullptr || engine->guides.empty()) return;
  std::string d;
  PsdAddDWORD(d, 1);
  PsdAddDWORD(d, kPsdGridCycle);
  PsdAddDWORD(d, kPsdGridCycle);
  PsdAddDWORD(d, uint32_t(engine->guides.size()));
  for (const CDizovGuideData& g : engine->guides) {
    // Truncated toward zero; a position past the 32-bit range keeps the nearest end.
    const double v = g.pos * kPsdGuideUnit;
    // Converting a double outside the int32_t range is undefined, so the ends are tested first. A
    // position of 10.5 gives 10.5 * 32 = 336.
    const int32_t p = v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : int32_t(v);
    PsdAddDWORD(d, uint32_t(p));
    // One direction byte follows each position, so a guide takes 5 bytes after the 16-byte header.
    d.push_back(char(uint8_t(g.dir)));
  }
  PsdBlockHead(sm, kResGuides, "Guides", swap);
  PsdBlockData(sm, d.data(), uint32_t(d.size()), swap);
}

void CPSDMisc::SetICCResource(CStringMerge& sm, const std::vector<uint8_t>& profile, bool swap) {
  // The upper test keeps the cast to a 32-bit length below from cutting the size.
  if (profile.empty() || profile.size() > UINT32_MAX) return;
  PsdBlockHead(sm, kResICCProfile, "ICC Profile", swap);
  PsdBlockData(sm, profile.data(), uint32_t(profile.size()), swap);
}

void CPSDMisc::SetMBLayerNameToSM(CStringMerge& sm, const CDizovLayer* layer) {
  const std::wstring name = layer != nullptr ? layer->Name() : std::wstring(kDividerName);
  std::string bytes;
  // Character by character, so that a cut never splits a two-byte character.
  for (wchar_t c : name) {
    const std::string one = unicode_to_sjis(std::wstring(1, c));
    // The loop stops at the first character that does not fit, even if a shorter one follows: with
    // 254 bytes used, a two-byte character ends the name there. The size therefore always fits the
    // length byte.
    if (bytes.size() + one.size() > size_t(kMaxPascalName)) break;
    bytes += one;
  }
  sm.AddBYTE(uint8_t(bytes.size()));
  sm.Add(bytes.data(), bytes.size());
  // Counting starts at 1 for the length byte: a 3-byte name fills 4 bytes and needs no zeros, a
  // 4-byte name gets three.
  for (size_t n = 1 + bytes.size(); n % 4 != 0; ++n) sm.AddBYTE(0);
}

void CPSDMisc::SetUnicodeLayerNameToSM(CStringMerge& sm, const CDizovLayer* layer, bool swap) {
  const std::u16string units = unicode_to_utf16(layer != nullptr ? layer->Name() : std::wstring(kDividerName));
  sm.Add("8BIMluni");
  // The block length covers the 4-byte unit count and two bytes a unit: a name of 5 units gives
  // 14. It is always even, so no pad byte is needed.
  sm.AddDWORD(uint32_t(4 + 2 * units.size()), swap);
  sm.AddDWORD(uint32_t(units.size()), swap);
  for (char16_t u : units) sm.AddWORD(uint16_t(u), swap);
}

}  // namespace kelm
