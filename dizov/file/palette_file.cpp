/*
 * Moves swatch lists between memory and two file forms, XML with names and a binary table of
 * 16-bit channels without them. Both writers build the whole content in memory before handing it
 * to a helper that writes the file. Both readers start each swatch from PaletteNewSwatch, then
 * fill in what the file holds, and drop single entries they cannot use instead of failing the
 * file. Alpha is stored in neither form.
 */
#include "dizov/file/palette_file.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

#include "dizov/file/res_xml_file.h"
#include "kelm/base/charcode.h"
#include "kelm/base/config_file.h"
#include "kelm/base/file.h"
#include "kelm/base/str.h"
#include "kelm/base/xml.h"

namespace kelm {

namespace {

constexpr uint16_t kAcoVersion = 1;
constexpr uint16_t kAcoSpaceRgb = 0;
constexpr uint16_t kAcoSpaceGray = 8;
// Five 16-bit numbers: the colour space and four components.
constexpr size_t kAcoRecordBytes = 10;

// The defaults stand where a file has no value: alpha in both forms, the name in swatch files.
CDizovPalette PaletteNewSwatch() {
  CDizovPalette s;
  s.color.a = 255;
  s.name = L"NONAME";
  return s;
}

// A channel attribute: missing gives 0, a number keeps its low byte, other text fails.
bool PaletteChannel(const TiXmlElement* e, const char* name, uint8_t* value) {
  // A failed conversion becomes false here, so one bad number costs its own swatch and not the
  // palette. A number such as 300 gives 44, and -1 gives 255.
  try {
    *value = uint8_t(uint32_t(ToInt(Attribute(e, name))) & 0xFF);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Shifts put the high byte first whatever the machine's byte order; bits above the low sixteen are
// lost.
void AcoPut16(uint8_t* p, unsigned v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}

unsigned AcoGet16(const uint8_t* p) { return unsigned(p[0]) << 8 | p[1]; }

}  // namespace

bool SavePalette(const std::wstring& path, const std::vector<CDizovPalette>& swatches) {
  TiXmlElement root("Palette");
  for (const CDizovPalette& s : swatches) {
    TiXmlElement e("Color");
    e.SetAttribute("r", IntToString(s.color.r));
    e.SetAttribute("g", IntToString(s.color.g));
    e.SetAttribute("b", IntToString(s.color.b));
    SetAttributeNstring(&e, "name", s.name);
    root.InsertEndChild(e);
  }
  return ResSaveXml(root, path);
}

bool OpenPalette(const std::wstring& path, std::vector<CDizovPalette>& swatches,
                 std::string* error) {
  TiXmlDocument doc;
  if (!ResLoadXml(doc, path, error)) return false;
  const TiXmlElement* root = doc.FirstChildElement("Palette");
  if (root == nullptr) return true;
  if (ResTooMany(root, "Color", error)) return false;
  // The old swatches go only after the load, the root test and the count limit have passed, which
  // keeps them intact on each early return.
  swatches.clear();
  for (const TiXmlElement* e = root->FirstChildElement("Color"); e != nullptr;
       e = e->NextSiblingElement("Color")) {
    CDizovPalette s = PaletteNewSwatch();
    if (!PaletteChannel(e, "r", &s.color.r) || !PaletteChannel(e, "g", &s.color.g) ||
        !PaletteChannel(e, "b", &s.color.b)) {
      continue;
    }
    s.name = AttributeNstring(e, "name");
    swatches.push_back(std::move(s));
  }
  return true;
}

bool SaveACO(const std::wstring& path, const std::vector<CDizovPalette>& swatches) {
  // The cap makes the count fit its 16-bit field and agree with the records that follow.
  const size_t count = std::min(swatches.size(), kAcoMaxSwatches);
  // Three swatches take 4 + 3 * 10 = 34 bytes. The zero fill also supplies the fourth component,
  // which the loop never writes.
  std::vector<uint8_t> bytes(4 + count * kAcoRecordBytes, 0);
  AcoPut16(&bytes[0], kAcoVersion);
  AcoPut16(&bytes[2], unsigned(count));
  for (size_t i = 0; i < count; ++i) {
    uint8_t* r = &bytes[4 + i * kAcoRecordBytes];
    const TBpp32 c = swatches[i].color;
    AcoPut16(r, kAcoSpaceRgb);
    // Multiplying by 257 repeats the byte in both halves: 0x12 becomes 0x1212 and 255 becomes
    // 65535. OpenACO takes the high byte, so the round trip is exact.
    AcoPut16(r + 2, c.r * 257u);
    AcoPut16(r + 4, c.g * 257u);
    AcoPut16(r + 6, c.b * 257u);
  }
  return ResReplaceFile(path, bytes.data(), bytes.size());
}

bool OpenACO(const std::wstring& path, std::vector<CDizovPalette>& swatches, std::string* error) {
  CFileSeek in;
  if (!in.OpenRead(path)) {
    ResSetError(error, "cannot open " + unicode_to_utf8(path));
    return false;
  }
  uint8_t head[4];
  if (!in.Read(head, sizeof head) || AcoGet16(head) != kAcoVersion) {
    ResSetError(error, "not a version 1 swatch file");
    return false;
  }
  // The count is at most 65535 records, so reading record by record bounds the memory; a file
  // that ends early ends the list there.
  const unsigned count = AcoGet16(head + 2);
  for (unsigned i = 0; i < count; ++i) {
    uint8_t r[kAcoRecordBytes];
    if (!in.Read(r, sizeof r)) {
      // The message is set although the answer will be true, so a filled error text alone does not
      // mean failure.
      ResSetError(error, "swatch file ends after " + std::to_string(i) + " of " +
                             std::to_string(count) + " records");
      break;
    }
    CDizovPalette s = PaletteNewSwatch();
    const unsigned space = AcoGet16(r);
    if (space == kAcoSpaceRgb) {
      s.color.r = uint8_t(AcoGet16(r + 2) >> 8);
      s.color.g = uint8_t(AcoGet16(r + 4) >> 8);
      s.color.b = uint8_t(AcoGet16(r + 6) >> 8);
    } else if (space == kAcoSpaceGray) {
      // Grayscale w counts black in hundredths of a percent (0 .. 10000).
      const int v = std::min(255, int(std::trunc(AcoGet16(r + 2) / 39.0625)));
      // A w of 5000 gives v = 128 and grey 127. For 10000 the quotient is 256, and without the cap
      // 255 - 256 would wrap round to white instead of black.
      s.color.r = s.color.g = s.color.b = uint8_t(255 - v);
    } else {
      // The whole record has been read already, so skipping it leaves the file at the next one.
      continue;
    }
    swatches.push_back(std::move(s));
  }
  return true;
}

}  // namespace kelm
