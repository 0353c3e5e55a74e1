// The PSD writers: blend keys, names and resource blocks byte by byte, the record order of
// folders, the layered and single-layer forms with their records read back by our own small
// parser and by psd-tools, Pillow and ImageMagick (psd_oracle.py), the document put back after
// an export, and failures.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dizov/engine/engine_cms.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/file/psd_misc.h"
#include "dizov/file/psd_save.h"
#include "doc_fixture.h"
#include "psd_command.h"
#include "kelm/base/hash_md5.h"
#include "kelm/base/str.h"
#include "tests/support/python_oracle.h"
#include "tests/support/requires.h"
#include "tests/support/temp_folder.h"

namespace velmio_test {
namespace {

using namespace kelm;
using PsdBytes = std::vector<uint8_t>;

// Copies the bytes out, so the result does not depend on sm living on.
PsdBytes PsdOf(const CStringMerge& sm) { return PsdBytes(sm.Buffer(), sm.Buffer() + sm.Length()); }
PsdBytes PsdText(const std::string& s) { return PsdBytes(s.begin(), s.end()); }
PsdBytes PsdCat(std::initializer_list<PsdBytes> parts) {
  PsdBytes out;
  for (const PsdBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// PSD numbers are stored high byte first: 0x01020304 becomes 1, 2, 3, 4. The expected bytes are
// built here by hand, apart from the writer's own number code.
PsdBytes PsdBE32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
// Takes 32 bits but keeps only the low 16: 1005 becomes 0x03, 0xED.
PsdBytes PsdBE16(uint32_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }

// ---- A small reader of what the writer puts into a file ----

struct PsdRead {
  // Only a reference: the vector must outlive the reader, and at is an offset into it that callers
  // also move by hand.
  const PsdBytes& b;
  size_t at = 0;
  bool ok = true;
  // Reads n bytes, at most 4, as one big-endian number. Past the end it clears ok, returns 0 and
  // leaves at where it was. Nothing sets ok again, so loops that test it stop and one check at the
  // end covers all reads.
  uint32_t U(int n) {
    if (at + size_t(n) > b.size()) {
      ok = false;
      return 0;
    }
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | b[at++];
    return v;
  }
  // Rectangle edges are signed, since a layer may begin left of or above the canvas: 0xFFFFFFFF
  // reads as -1.
  int32_t I32() { return int32_t(U(4)); }
  std::string S(size_t n) {
    if (at + n > b.size()) {
      ok = false;
      return {};
    }
    std::string s(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
    at += n;
    return s;
  }
};

// One layer record as stored, with the values left undecoded so that tests can compare them with
// the file. Folders and the dividers that close them are records too.
struct PsdRecordInfo {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  // Channel id and byte length. Ids 0, 1 and 2 are red, green and blue, -1 is transparency and -2
  // the layer mask. The length includes the two-byte compression code, so 2 means a channel
  // without pixels.
  std::vector<std::pair<int, uint32_t>> channels;
  std::string key;
  int opacity = 0, clipping = 0, flags = 0;
  bool hasMask = false;
  // Top, left, bottom, right, with bottom and right exclusive, in the same order as the record's
  // own rectangle.
  int32_t mask[4] = {};
  int maskDefault = 0, maskFlags = 0;
  PsdBytes pascal;  // length byte, text and padding
  std::u16string luni;
  // Stays 0 when the record has no such block, as for a plain layer. The tests expect 2 for a
  // closed folder and 3 for a divider.
  int lsct = 0;
};

struct PsdFileInfo {
  int channels = 0, height = 0, width = 0, depth = 0, mode = 0;
  std::vector<int> resourceIds;
  std::map<int, PsdBytes> resources;
  // The lengths as the file states them, neither counting its own four bytes. A sectionLength of 0
  // means the file has no layer records, and the fields from infoLength to channelData then keep
  // their defaults, apart from sectionAt.
  uint32_t sectionLength = 0, infoLength = 0;
  size_t sectionAt = 0, globalMaskAt = 0;
  int count = 0;
  std::vector<PsdRecordInfo> records;
  std::vector<std::vector<uint16_t>> channelCodes;  // per record
  std::vector<std::vector<PsdBytes>> channelData;   // per record, after each code
  size_t imageAt = 0;
  int compression = -1;
  // Set as the last step of PsdParse, so an early return on a bad signature leaves it false.
  bool ok = false;
};

// Walks the file once from front to back: header, colour mode data, resources, layer records,
// channel data, then the start of the merged image. It checks signatures and bounds only; judging
// the values is left to the tests.
PsdFileInfo PsdParse(const PsdBytes& b) {
  PsdFileInfo f;
  PsdRead r{b};
  if (r.S(4) != "8BPS" || r.U(2) != 1) return f;
  // Steps over the six reserved bytes of the header.
  r.at += 6;
  f.channels = int(r.U(2));
  f.height = int(r.U(4));
  f.width = int(r.U(4));
  f.depth = int(r.U(2));
  f.mode = int(r.U(2));
  // In C++17 the right side is evaluated first, so at already stands behind the four length bytes
  // when the length is added. Under the older order rules this line could not be relied on.
  r.at += r.U(4);  // colour mode data
  const uint32_t resLength = r.U(4);
  const size_t resEnd = r.at + resLength;
  while (r.ok && r.at < resEnd) {
    if (r.S(4) != "8BIM") return f;
    const int id = int(r.U(2));
    const uint32_t nameLength = r.U(1);
    r.at += nameLength;
    // The name is padded so that its length byte and text together are even: "Resolution" takes 1
    // + 10 = 11 bytes and gets one pad byte, "ICC Profile" takes 12 and gets none.
    if ((1 + nameLength) % 2 != 0) r.at += 1;
    const uint32_t n = r.U(4);
    const std::string data = r.S(n);
    // The stated length leaves out the pad byte, so the stored data has its true size and the pad
    // is stepped over here.
    if (n % 2 != 0) r.at += 1;
    f.resourceIds.push_back(id);
    // A repeated id would replace the earlier data here, while resourceIds lists each block in
    // file order and would show the repeat.
    f.resources[id] = PsdBytes(data.begin(), data.end());
  }
  f.sectionAt = r.at;
  f.sectionLength = r.U(4);
  if (f.sectionLength != 0) {
    f.infoLength = r.U(4);
    const size_t infoStart = r.at;
    // The count is a signed 16-bit number, and PSD allows it to be negative, with its size still
    // giving the number of records. The sign is kept for the tests, and the loop uses the absolute
    // value.
    f.count = int(int16_t(r.U(2)));
    for (int i = 0; r.ok && i < std::abs(f.count); ++i) {
      PsdRecordInfo rec;
      rec.top = r.I32(), rec.left = r.I32(), rec.bottom = r.I32(), rec.right = r.I32();
      const int channels = int(r.U(2));
      for (int k = 0; k < channels; ++k) {
        // Goes through int16_t so that 0xFFFF becomes -1 and 0xFFFE becomes -2.
        const int id = int(int16_t(r.U(2)));
        rec.channels.emplace_back(id, r.U(4));
      }
      if (r.S(4) != "8BIM") return f;
      rec.key = r.S(4);
      rec.opacity = int(r.U(1));
      rec.clipping = int(r.U(1));
      rec.flags = int(r.U(1));
      r.at += 1;
      const uint32_t extra = r.U(4);
      const size_t extraEnd = r.at + extra;
      const uint32_t maskLength = r.U(4);
      // Four edges of 4 bytes, the default value, the flags and two pad bytes make 20. Another
      // length, 0 included, is skipped and leaves hasMask false.
      if (maskLength == 20) {
        rec.hasMask = true;
        for (int32_t& v : rec.mask) v = r.I32();
        rec.maskDefault = int(r.U(1));
        rec.maskFlags = int(r.U(1));
        r.at += 2;
      } else {
        r.at += maskLength;
      }
      r.at += r.U(4);  // blending ranges
      const size_t nameAt = r.at;
      const uint32_t nameLength = r.U(1);
      // The Pascal name is padded to a multiple of 4 with its length byte counted: four letters
      // make 5 bytes and take 8, three letters make exactly 4.
      size_t nameEnd = nameAt + 1 + nameLength;
      while ((nameEnd - nameAt) % 4 != 0) ++nameEnd;
      // Keeps the padding, so tests can check it as well. The end is cut to the file size because
      // the length byte comes from the file and could point past it.
      rec.pascal.assign(b.begin() + std::ptrdiff_t(nameAt), b.begin() + std::ptrdiff_t(std::min(nameEnd, b.size())));
      r.at = nameEnd;
      while (r.ok && r.at < extraEnd) {
        if (r.S(4) != "8BIM") return f;
        const std::string key = r.S(4);
        const uint32_t n = r.U(4);
        // The next block is found from the stated length and not from what was read, so blocks
        // with other keys are passed over whole.
        const size_t end = r.at + n;
        if (key == "luni") {
          const uint32_t units = r.U(4);
          // Units are UTF-16, so a character beyond the BMP arrives as two of them.
          for (uint32_t u = 0; u < units; ++u) rec.luni.push_back(char16_t(r.U(2)));
        } else if (key == "lsct") {
          rec.lsct = int(r.U(4));
        }
        r.at = end;
      }
      // Trusts the record's own extra length for where the next record starts, so a wrong length
      // written there shows up as a bad signature or bad values in the record after it.
      r.at = extraEnd;
      f.records.push_back(rec);
    }
    // Pixel data comes after the last record, in the same order of records and channels, so it
    // needs a second pass with the lengths collected in the first.
    for (const PsdRecordInfo& rec : f.records) {
      std::vector<uint16_t> codes;
      std::vector<PsdBytes> data;
      for (const auto& [id, length] : rec.channels) {
        const size_t start = r.at;
        codes.push_back(uint16_t(r.U(2)));
        const size_t end = std::min(start + length, b.size());
        // Both ends are held inside the buffer, so a length that runs past the file gives a
        // shorter block and not an invalid iterator. A channel of length 2 gives an empty block.
        data.emplace_back(b.begin() + std::ptrdiff_t(std::min(start + 2, end)), b.begin() + std::ptrdiff_t(end));
        r.at = start + length;
      }
      f.channelCodes.push_back(codes);
      f.channelData.push_back(data);
    }
    // Computed from the stated length, so a test that looks for the global mask here also checks
    // that the pad byte was counted in infoLength.
    f.globalMaskAt = infoStart + f.infoLength;
    // Jumps by the section length instead of going on from the last channel, so the merged image
    // is found only if that length is right.
    r.at = f.sectionAt + 4 + f.sectionLength;
  }
  f.compression = int(r.U(2));
  f.imageAt = r.at;
  f.ok = r.ok;
  return f;
}

// ---- Documents ----

bool PsdFakeJpeg(const CImage32*, unsigned char** block, int* length) {
  // Nine letters and a terminator that is not copied. The odd length is useful: the resource block
  // around it then needs a pad byte.
  static const char kData[] = "JPEGDATA!";
  *block = static_cast<unsigned char*>(std::malloc(9));
  std::memcpy(*block, kData, 9);
  *length = 9;
  return true;
}

// Saves with the writer's defaults unless changed by set, and returns the file's bytes.
template <class Set>
PsdBytes PsdSaveBytes(CDizovEngine& e, const TempFolder& folder, const std::string& name, Set set,
                      bool* ok = nullptr) {
  // A new writer for each save, so options set by one call do not reach the next.
  CSavePSD w;
  set(w);
  const bool done = w.Save(folder.Wide(name), &e, nullptr, nullptr, nullptr);
  if (ok != nullptr) *ok = done;
  // A failed save fails the test unless the caller passed ok and so takes over the check. The file
  // is read back in both cases.
  EXPECT_TRUE(done || ok != nullptr) << name;
  return folder.Read(name);
}
PsdBytes PsdSaveBytes(CDizovEngine& e, const TempFolder& folder, const std::string& name) {
  return PsdSaveBytes(e, folder, name, [](CSavePSD&) {});
}

// TBpp32 lists blue, green, red, alpha, so the third number in the literals of this file is red.
void PsdFill32(CDizovLayer* l, TBpp32 c) {
  for (int y = 0; y < l->img32.Height(); ++y)
    for (int x = 0; x < l->img32.Width(); ++x) l->img32.PixelSet(x, y, c);
}

// ---- Pieces ----

TEST(PsdMisc, BlendKeys) {
  // Indexed by the blend mode's number. Several modes share a key: 3 and 4 both give "lddg", and
  // 1, 6 and 16 all give "norm", so the key alone does not always tell which mode was saved. Short
  // keys are filled to four characters with a space.
  const char* want[] = {"pass", "norm", "mul ", "lddg", "lddg", "fsub", "norm", "fdiv", "over",
                        "scrn", "lite", "dark", "diff", "smud", "div ", "idiv", "norm", "lbrn",
                        "sLit", "hLit", "hue ", "sat ", "colr", "lum ", "hMix"};
  for (int m = 0; m < 25; ++m) EXPECT_STREQ(CPSDMisc::ModeString(m), want[m]) << m;
  // Numbers on either side of the table, and a null layer, fall back to the normal key. The cast
  // names the overload that takes a layer.
  EXPECT_STREQ(CPSDMisc::ModeString(25), "norm");
  EXPECT_STREQ(CPSDMisc::ModeString(-1), "norm");
  EXPECT_STREQ(CPSDMisc::ModeString(static_cast<const CDizovLayer*>(nullptr)), "norm");
}

TEST(PsdMisc, PascalAndUnicodeNames) {
  CDizovLayer layer;
  const std::wstring longJapanese(128, L'\u3042');  // two bytes each in CP932
  struct Case {
    const char* title;
    std::wstring name;
    PsdBytes pascal;
    size_t units;
  };
  // 128 characters of two bytes are 256 bytes, one more than a length byte can count. The name is
  // cut after whole characters: 127 of them make 254 bytes, and the length byte plus one zero
  // bring the field to 256.
  PsdBytes cut{254};
  for (int i = 0; i < 127; ++i) cut.insert(cut.end(), {0x82, 0xA0});
  cut.push_back(0);
  const Case cases[] = {
      {"ab", L"ab", {0x02, 'a', 'b', 0}, 2},
      {"three bytes take 4", L"abc", {0x03, 'a', 'b', 'c'}, 3},
      {"four bytes take 8", L"abcd", {0x04, 'a', 'b', 'c', 'd', 0, 0, 0}, 4},
      {"empty", L"", {0, 0, 0, 0}, 0},
      {"cut before the character passing 255 bytes", longJapanese, cut, 128},
      {"a character beyond the BMP counts two units", L"a\U0001F600", {0x02, 'a', '?', 0}, 3},
  };
  for (const Case& c : cases) {
    layer.SetName(c.name);
    CStringMerge sm;
    CPSDMisc::SetMBLayerNameToSM(sm, &layer);
    EXPECT_EQ(PsdOf(sm), c.pascal) << c.title;
    CStringMerge uni;
    CPSDMisc::SetUnicodeLayerNameToSM(uni, &layer, true);
    // Eight bytes of signature and key, a four-byte length and a four-byte unit count make the 16
    // checked first. The length covers the count and the units: for "ab" it is 4 + 2 * 2 = 8, and
    // the block is 20 bytes long.
    const PsdBytes u = PsdOf(uni);
    ASSERT_GE(u.size(), 16u) << c.title;
    EXPECT_EQ(PsdBytes(u.begin(), u.begin() + 16),
              PsdCat({PsdText("8BIMluni"), PsdBE32(uint32_t(4 + 2 * c.units)), PsdBE32(uint32_t(c.units))}))
        << c.title;
    EXPECT_EQ(u.size(), 16 + 2 * c.units) << c.title;
  }
  layer.SetName(L"ab");
  CStringMerge uni;
  CPSDMisc::SetUnicodeLayerNameToSM(uni, &layer, true);
  const PsdBytes ab = PsdOf(uni);
  EXPECT_EQ(PsdBytes(ab.begin() + 16, ab.end()), (PsdBytes{0, 'a', 0, 'b'}));
  // No layer: the record that closes a folder, named as other writers name it.
  CStringMerge divider;
  // A null layer is valid input here and selects the divider's name: 14 letters and the length
  // byte make 15 bytes, so one zero follows.
  CPSDMisc::SetMBLayerNameToSM(divider, nullptr);
  EXPECT_EQ(PsdOf(divider), PsdCat({{14}, PsdText("</Layer group>"), {0}}));
  CStringMerge dividerUni;
  CPSDMisc::SetUnicodeLayerNameToSM(dividerUni, nullptr, true);
  PsdBytes dividerUnits;
  for (char c : std::string("</Layer group>")) dividerUnits.insert(dividerUnits.end(), {0, uint8_t(c)});
  EXPECT_EQ(PsdOf(dividerUni), PsdCat({PsdText("8BIMluni"), PsdBE32(4 + 2 * 14), PsdBE32(14), dividerUnits}));
}

TEST(PsdMisc, ResourceBlocks) {
  CStringMerge res;
  // The resolution is a 16.16 fixed-point number, so 350 is written as 350 * 65536 = 22937600,
  // once for each direction. Each half is 4 + 2 + 2 bytes, which gives the block length of 16.
  CPSDMisc::SetResolutionResource(res, 350, true);
  EXPECT_EQ(PsdOf(res), PsdCat({PsdText("8BIM"), PsdBE16(1005), {10}, PsdText("Resolution"), {0},
                                PsdBE32(16), PsdBE32(350u << 16), PsdBE16(1), PsdBE16(2),
                                PsdBE32(350u << 16), PsdBE16(1), PsdBE16(2)}));
  CStringMerge target;
  CPSDMisc::SetTargetResource(target, 0xFFFF, true);
  EXPECT_EQ(PsdOf(target), PsdCat({PsdText("8BIM"), PsdBE16(1024), {11}, PsdText("TargetLayer"),
                                   PsdBE32(2), {0xFF, 0xFF}}));
  CStringMerge icc;
  CPSDMisc::SetICCResource(icc, {1, 2, 3}, true);
  EXPECT_EQ(PsdOf(icc), PsdCat({PsdText("8BIM"), PsdBE16(1039), {11}, PsdText("ICC Profile"),
                                PsdBE32(3), {1, 2, 3, 0}}))
      << "odd data is padded";
  // An empty profile writes no block at all, rather than a header with length 0.
  CStringMerge noIcc;
  CPSDMisc::SetICCResource(noIcc, {}, true);
  EXPECT_EQ(noIcc.Length(), 0u);

  CImage32 thumb(30, 20);
  CStringMerge th;
  CPSDMisc::SetThumbResource(th, &thumb, true, PsdFakeJpeg);
  // Rows are rounded up to whole 32-bit words: 30 pixels of 24 bits are 90 bytes and take (720 +
  // 31) / 32 * 4 = 92. The full size stated in the block is then 92 * 20 = 1840.
  const uint32_t row = (24 * 30 + 31) / 32 * 4;
  // The fixed part is six 4-byte and two 2-byte numbers, 28 bytes. With the 9 JPEG bytes the block
  // has 37, which is odd, so a zero follows that the length does not count.
  EXPECT_EQ(PsdOf(th), PsdCat({PsdText("8BIM"), PsdBE16(1036), {9}, PsdText("Thumbnail"),
                               PsdBE32(28 + 9), PsdBE32(1), PsdBE32(30), PsdBE32(20), PsdBE32(row),
                               PsdBE32(row * 20), PsdBE32(9), PsdBE16(24), PsdBE16(1),
                               PsdText("JPEGDATA!"), {0}}));
  CStringMerge noThumb;
  CPSDMisc::SetThumbResource(noThumb, nullptr, true, PsdFakeJpeg);
  EXPECT_EQ(noThumb.Length(), 0u);

  Doc d(64, 64);
  CStringMerge none;
  CPSDMisc::SetGuideResource(none, &d.engine, true);
  EXPECT_EQ(none.Length(), 0u);
  d.engine.guides.resize(3);
  // Positions are stored in 1/32 pixel: 10.5 gives 336, 10.99 gives 351.68 and is cut to 351, and
  // -0.99 gives -31.68 and is cut to -31, where rounding down would give -32.
  d.engine.guides[0].pos = 10.5, d.engine.guides[0].dir = 0;
  d.engine.guides[1].pos = 10.99, d.engine.guides[1].dir = 1;
  d.engine.guides[2].pos = -0.99, d.engine.guides[2].dir = 1;
  CStringMerge guides;
  CPSDMisc::SetGuideResource(guides, &d.engine, true);
  // Each guide takes five bytes, so three add 15 to the 16 bytes before them. The sum of 31 is odd
  // and gets the last zero as its pad.
  EXPECT_EQ(PsdOf(guides), PsdCat({PsdText("8BIM"), PsdBE16(1032), {6}, PsdText("Guides"), {0},
                                   PsdBE32(16 + 15), PsdBE32(1), PsdBE32(576), PsdBE32(576), PsdBE32(3),
                                   PsdBE32(336), {0}, PsdBE32(351), {1}, PsdBE32(uint32_t(-31)), {1}, {0}}))
      << "positions truncated toward zero";
}

// ---- Record order ----

TEST(PsdRecords, FoldersBecomeDividersBelowTheirMembers) {
  // Checks the record order without writing a file: the stack is handed to SetDivider directly and
  // the order it leaves is turned into a short text.
  struct Entry {
    TLayerType kind;
    int id;
    int parent;
    const wchar_t* name;
  };
  struct Case {
    const char* title;
    std::vector<Entry> stack;  // bottom up
    std::string records;       // names, "/" for a divider
  };
  // A folder's record stands above its members and its divider below them, so read bottom up each
  // folder is "/", members, name. With G inside F two dividers follow each other: "/ / E G A F".
  const Case cases[] = {
      {"flat", {{LAYER_32BPP, 1, -1, L"Z"}, {LAYER_32BPP, 2, -1, L"A"}}, "Z A"},
      {"folder over a layer",
       {{LAYER_32BPP, 1, -1, L"Z"}, {LAYER_32BPP, 2, 5, L"B"}, {LAYER_32BPP, 3, 5, L"A"}, {LAYER_FOLDER, 5, -1, L"F"}},
       "Z / B A F"},
      {"nested folder",
       {{LAYER_32BPP, 1, -1, L"Z"}, {LAYER_32BPP, 2, 6, L"E"}, {LAYER_FOLDER, 6, 5, L"G"}, {LAYER_32BPP, 3, 5, L"A"},
        {LAYER_FOLDER, 5, -1, L"F"}},
       "Z / / E G A F"},
      {"empty folder alone", {{LAYER_FOLDER, 5, -1, L"F"}}, "/ F"},
      {"empty folder over a layer", {{LAYER_32BPP, 1, -1, L"Z"}, {LAYER_FOLDER, 5, -1, L"F"}}, "Z / F"},
      {"folder at the bottom", {{LAYER_32BPP, 2, 5, L"A"}, {LAYER_FOLDER, 5, -1, L"F"}, {LAYER_32BPP, 1, -1, L"T"}},
       "/ A F T"},
  };
  for (const Case& c : cases) {
    Doc d(32, 32);
    // Stacks run bottom up, so a member's parent id is set before the folder with that id has been
    // added.
    for (const Entry& en : c.stack) d.Add(en.kind, en.id, en.name)->SetParentID(en.parent);
    d.engine.SetActive(0);
    CSavePSD w;
    for (int i = 0; i < d.engine.LayerNum(); ++i) w.layers.push_back(d.L(i));
    // Needs layers filled bottom up first, because the entries of order are indexes into that
    // list.
    w.SetDivider(&d.engine);
    std::string got;
    // The order is held from the top down and is read backwards to match the titles. A negative
    // entry is a divider and has no layer, so it must be tested before the value is used as an
    // index.
    for (auto it = w.order.rbegin(); it != w.order.rend(); ++it) {
      if (!got.empty()) got += ' ';
      got += *it < 0 ? std::string("/") : utf16_to_utf8(unicode_to_utf16(w.layers[size_t(*it)]->Name()));
    }
    EXPECT_EQ(got, c.records) << c.title;
    // The count includes dividers: the empty folder alone gives 2.
    EXPECT_EQ(w.count, int(w.order.size())) << c.title;
  }
}

// ---- Forms ----

TEST(PsdForms, HeaderByTheLoneLayer) {
  TempFolder folder("psd_forms");
  struct Case {
    const char* title;
    TLayerType kind;
    bool opaque;      // the writer's option
    int alpha;        // of one pixel of a 32-bit layer
    int channels, depth, mode;
    bool layered;
  };
  // One opaque colour layer, one 8-bit or one 1-bit layer is written as a plain image. A single
  // pixel of alpha 254 is enough to bring the layered form, and so does a vector layer even when
  // opaque. The opaque option drops the fourth channel of the plain colour form, and 64-bit pixels
  // are still written with depth 8.
  const Case cases[] = {
      {"opaque colour", LAYER_32BPP, false, 255, 4, 8, 3, false},
      {"opaque colour, opaque option", LAYER_32BPP, true, 255, 3, 8, 3, false},
      {"one pixel of alpha 254", LAYER_32BPP, false, 254, 4, 8, 3, true},
      {"64-bit opaque", LAYER_64BPP, true, 255, 3, 8, 3, false},
      {"density", LAYER_8BPP, false, 255, 1, 8, 1, false},
      {"one bit", LAYER_1BPP, false, 255, 1, 1, 0, false},
      {"vector, even opaque", LAYER_VECTOR, false, 255, 4, 8, 3, true},
      {"lone 16-bit density", LAYER_16BPP, false, 255, 4, 8, 3, true},
      {"lone folder", LAYER_FOLDER, false, 255, 4, 8, 3, true},
  };
  for (const Case& c : cases) {
    // The paper setting adds a record to the layered form, but it must change neither the choice
    // of form nor the header.
    for (bool checker : {true, false}) {
      Doc d(40, 30);
      d.engine.checkerBG = checker;
      CDizovLayer* l = d.Add(c.kind, 1, L"Only");
      // Fills the whole canvas with alpha 255, so that the one pixel changed further down is all
      // that decides between the two forms.
      if (c.kind == LAYER_32BPP) PsdFill32(l, TBpp32{10, 20, 30, 255});
      if (c.kind == LAYER_64BPP) {
        for (int y = 0; y < 30; ++y)
          for (int x = 0; x < 40; ++x) l->img64.PixelSet(x, y, TBpp64{1, 2, 3, 65535});
      }
      if (c.alpha != 255) l->img32.PixelSet(5, 5, TBpp32{10, 20, 30, uint8_t(c.alpha)});
      d.engine.SetActive(0);
      // For a lone 16-bit layer or a lone folder this function answers false, although the file
      // does get layer records. The expected value leaves these two kinds out for that reason.
      EXPECT_EQ(CheckSaveAsLayerIncludedPSD(&d.engine), c.layered && c.kind != LAYER_16BPP && c.kind != LAYER_FOLDER)
          << c.title;
      const PsdFileInfo f = PsdParse(PsdSaveBytes(d.engine, folder, "f.psd", [&](CSavePSD& w) { w.opaque = c.opaque; }));
      ASSERT_TRUE(f.ok) << c.title;
      const std::string at = std::string(c.title) + (checker ? " checkered" : " on paper");
      EXPECT_EQ(f.channels, c.channels) << at;
      EXPECT_EQ(f.depth, c.depth) << at;
      EXPECT_EQ(f.mode, c.mode) << at;
      EXPECT_EQ(f.sectionLength != 0, c.layered) << at;
      if (c.layered) {
        const int records = int(f.records.size());
        const bool folder1 = c.kind == LAYER_FOLDER;
        // Paper adds one record and a folder adds its divider: a lone folder on paper gives 3, a
        // lone vector layer on checkers gives 1.
        ASSERT_EQ(records, (checker ? 1 : 2) + (folder1 ? 1 : 0)) << at;
        if (!checker) {
          EXPECT_EQ(f.records[0].luni, u"BG") << at;
          EXPECT_EQ(f.resources.at(1024), (PsdBytes{0, 0})) << at << ": the paper layer is the target";
        }
      }
      // The paper record comes from a layer that exists only during the save, so the count must be
      // back at 1.
      EXPECT_EQ(d.engine.LayerNum(), 1) << at;
    }
  }
}

TEST(PsdForms, SingleLayerPixels) {
  TempFolder folder("psd_single");
  Doc d(10, 2);
  CDizovLayer* l = d.Add(LAYER_8BPP, 1, L"Grey");
  // Density is ink, while a grey image stores light, so values are turned round: 0 becomes 255,
  // 255 becomes 0 and 3 becomes 252. The fourth byte checked belongs to an untouched pixel and is
  // 255.
  l->img8.PixelSet(0, 0, TBpp8{0});
  l->img8.PixelSet(1, 0, TBpp8{255});
  l->img8.PixelSet(2, 0, TBpp8{3});
  d.engine.SetActive(0);
  PsdBytes b = PsdSaveBytes(d.engine, folder, "g.psd", [](CSavePSD& w) { w.compress = false; });
  PsdFileInfo f = PsdParse(b);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.compression, 0);
  // Raw data of 10 x 2 pixels at one byte each, with nothing after it.
  ASSERT_EQ(b.size(), f.imageAt + 20);
  EXPECT_EQ(PsdBytes(b.begin() + std::ptrdiff_t(f.imageAt), b.begin() + std::ptrdiff_t(f.imageAt) + 4),
            (PsdBytes{255, 0, 252, 255}));

  Doc one(10, 2);
  CDizovLayer* bit = one.Add(LAYER_1BPP, 1, L"Bits");
  bit->img1.PixelSet(1, 0, TBpp1{1});
  bit->img1.PixelSet(9, 1, TBpp1{1});
  one.engine.SetActive(0);
  b = PsdSaveBytes(one.engine, folder, "b.psd", [](CSavePSD& w) { w.compress = false; });
  f = PsdParse(b);
  ASSERT_EQ(b.size(), f.imageAt + 4);
  // Rows begin on a new byte, so 10 pixels take 2 bytes. Pixel 1 of row 0 is the second bit from
  // the top of byte 0, and pixel 9 of row 1 is the same bit of byte 3. Set bits stay set, unlike
  // the density values above.
  EXPECT_EQ(PsdBytes(b.begin() + std::ptrdiff_t(f.imageAt), b.end()), (PsdBytes{0x40, 0x00, 0x00, 0x40}));
}

// A layered document of every record feature.
void PsdBuildLayered(Doc& d) {
  // Tests below rely on the exact numbers here and on a 40 x 30 canvas, which the mask sizes
  // repeat. Changing a pixel, an id or the order of the layers changes their expected rectangles,
  // names and record numbers.
  CDizovLayer* z = d.Add(LAYER_32BPP, 1, L"Zed \U0001F600");
  PsdFill32(z, TBpp32{200, 100, 50, 255});
  z->SetMode(BLEND_MUL);
  CDizovLayer* b = d.Add(LAYER_8BPP, 2, L"ab");
  b->SetParentID(10);
  b->SetColor(TBpp32{0, 0, 255, 255});
  // All these values are above 0, from 40 to 190, so the record's rectangle is the whole block:
  // top 3, left 4, bottom 9, right 20.
  for (int y = 3; y < 9; ++y)
    for (int x = 4; x < 20; ++x) b->img8.PixelSet(x, y, TBpp8{uint8_t(x * 10)});
  b->SetVisible(false);
  b->SetProtectAlpha(true);
  b->SetMode(BLEND_LDODGE);
  CDizovLayer* a = d.Add(LAYER_1BPP, 3, L"\u3042\u3044");
  a->SetParentID(10);
  // Two single pixels in opposite corners fix the rectangle: top 7, left 7, bottom 13, right 31.
  a->img1.PixelSet(7, 7, TBpp1{1});
  a->img1.PixelSet(30, 12, TBpp1{1});
  a->SetClipping(true);
  a->SetAlpha(128);
  a->SetMode(BLEND_ADD2);
  CDizovLayerMask* m = a->CreateMask(40, 30, CDizovLayerProp::OP_LAYER);
  // The largest value is 8 * 4000 = 32000, so nothing wraps in 16 bits. The rectangle expected for
  // this mask is 2, 3, 5, 9.
  for (int y = 2; y < 5; ++y)
    for (int x = 3; x < 9; ++x) m->image.PixelSet(x, y, TBpp16{uint16_t(x * 4000)});
  a->Prop().maskLinked = false;
  CDizovLayer* f = d.Add(LAYER_FOLDER, 10, L"Folder");
  f->SetOpenFolder(false);
  f->SetMode(BLEND_THROUGH);
  CDizovLayer* t = d.Add(LAYER_64BPP, 4, L"Top");
  t->img64.PixelSet(1, 2, TBpp64{0x1200, 0x3400, 0x5600, 0xFFFF});
  // Moves the only pixel from (1, 2) to (6, 1). The record must use the moved place, while the
  // image itself keeps its coordinates.
  t->SetOffset(5, -1);
  CDizovLayerMask* tm = t->CreateMask(40, 30, CDizovLayerProp::OP_LAYER);
  // Nothing is painted into this mask: it tests an empty mask that is still written, with a zero
  // rectangle and the disabled flag.
  tm->SetEnabled(false);
  d.engine.SetActive(1);
}

TEST(PsdLayered, RecordsByteByByte) {
  TempFolder folder("psd_layered");
  Doc d(40, 30);
  PsdBuildLayered(d);
  d.engine.checkerBG = true;
  const PsdBytes b = PsdSaveBytes(d.engine, folder, "l.psd");
  const PsdFileInfo f = PsdParse(b);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ((std::vector<int>{f.channels, f.depth, f.mode}), (std::vector<int>{4, 8, 3}));
  EXPECT_EQ(f.resourceIds, (std::vector<int>{1005, 1024}));
  EXPECT_EQ(f.resources.at(1024), (PsdBytes{0, 1}));
  // The section holds the info's own length field, the info and the empty global mask's length
  // field: two fields of 4 bytes beyond infoLength.
  EXPECT_EQ(f.infoLength, f.sectionLength - 8);
  EXPECT_EQ(f.infoLength % 2, 0u);
  // Five layers and the divider of the one folder.
  EXPECT_EQ(f.count, 6);
  ASSERT_EQ(f.records.size(), 6u);
  const std::vector<std::u16string> names{u"Zed \U0001F600", u"</Layer group>", u"ab", u"\u3042\u3044", u"Folder", u"Top"};
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(f.records[i].luni, names[i]) << i;

  const PsdRecordInfo& z = f.records[0];
  EXPECT_EQ((std::vector<int32_t>{z.top, z.left, z.bottom, z.right}), (std::vector<int32_t>{0, 0, 30, 40}));
  EXPECT_EQ(z.key, "mul ");
  EXPECT_EQ(z.flags, 0x08);
  // The name is sent through CP932, which has no such emoji, so a single "?" stands for it. Six
  // bytes with the length are padded to 8. The exact name is in the Unicode block only.
  EXPECT_EQ(z.pascal, (PsdBytes{5, 'Z', 'e', 'd', ' ', '?', 0, 0}));

  const PsdRecordInfo& div = f.records[1];
  EXPECT_EQ((std::vector<int32_t>{div.top, div.left, div.bottom, div.right}), (std::vector<int32_t>{0, 0, 0, 0}));
  // Four channels of length 2: just the compression code, as the rectangle is empty. The folder's
  // own record below has the same shape.
  EXPECT_EQ(div.channels, (std::vector<std::pair<int, uint32_t>>{{0, 2}, {1, 2}, {2, 2}, {-1, 2}}));
  EXPECT_EQ(div.key, "norm");
  EXPECT_EQ(div.opacity, 255);
  EXPECT_EQ(div.clipping, 0);
  EXPECT_EQ(div.flags, 0x08);
  EXPECT_FALSE(div.hasMask);
  EXPECT_EQ(div.pascal, PsdCat({{14}, PsdText("</Layer group>"), {0}}));
  EXPECT_EQ(div.lsct, 3);

  const PsdRecordInfo& grey = f.records[2];
  EXPECT_EQ((std::vector<int32_t>{grey.top, grey.left, grey.bottom, grey.right}), (std::vector<int32_t>{3, 4, 9, 20}));
  EXPECT_EQ(grey.key, "norm") << "linear dodge has no key of its own";
  // 0x08 is set in all records of this file; 0x02 is added for a hidden layer and 0x01 for
  // protected transparency, together 0x0B.
  EXPECT_EQ(grey.flags, 0x0B) << "hidden and protected";
  EXPECT_EQ(grey.pascal, (PsdBytes{2, 'a', 'b', 0}));
  EXPECT_EQ(grey.lsct, 0);

  const PsdRecordInfo& bits = f.records[3];
  EXPECT_EQ((std::vector<int32_t>{bits.top, bits.left, bits.bottom, bits.right}), (std::vector<int32_t>{7, 7, 13, 31}));
  EXPECT_EQ(bits.key, "lddg");
  EXPECT_EQ(bits.opacity, 128);
  EXPECT_EQ(bits.clipping, 1);
  ASSERT_TRUE(bits.hasMask);
  EXPECT_EQ((std::vector<int32_t>(bits.mask, bits.mask + 4)), (std::vector<int32_t>{2, 3, 5, 9}));
  // The rectangle bounds the mask's non-zero values, and this byte stands for the zeros around it.
  // It is 255 for the empty mask as well.
  EXPECT_EQ(bits.maskDefault, 255);
  EXPECT_EQ(bits.maskFlags, 1) << "unlinked";
  EXPECT_EQ(bits.channels.size(), 5u);
  EXPECT_EQ(bits.channels[4].first, -2);
  EXPECT_EQ(bits.pascal, (PsdBytes{4, 0x82, 0xA0, 0x82, 0xA2, 0, 0, 0}));

  const PsdRecordInfo& folderRec = f.records[4];
  EXPECT_EQ(folderRec.key, "pass");
  EXPECT_EQ(folderRec.lsct, 2) << "closed";
  EXPECT_EQ(folderRec.channels, (std::vector<std::pair<int, uint32_t>>{{0, 2}, {1, 2}, {2, 2}, {-1, 2}}));

  const PsdRecordInfo& top = f.records[5];
  EXPECT_EQ((std::vector<int32_t>{top.top, top.left, top.bottom, top.right}), (std::vector<int32_t>{1, 6, 2, 7}))
      << "moved by the layer's offset";
  ASSERT_TRUE(top.hasMask);
  EXPECT_EQ(top.maskFlags, 2) << "disabled";
  EXPECT_EQ((std::vector<int32_t>(top.mask, top.mask + 4)), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(top.channels[4].second, 2u) << "an all-zero mask holds only its compression code";

  // Holds for the empty channels too: folder and divider carry the PackBits code although no rows
  // follow it.
  for (const auto& codes : f.channelCodes)
    for (uint16_t c : codes) EXPECT_EQ(c, 1);
  EXPECT_EQ(f.compression, 1);
  // The merged image: a table of 4 x height counts, then the rows.
  size_t sum = 0;
  // Each row of each of the 4 channels has a two-byte packed length, so the table takes 240 bytes.
  // Their sum must lead exactly to the end of the file, which shows that the table and the rows
  // agree and nothing follows them.
  for (int i = 0; i < 4 * 30; ++i) sum += size_t(b[f.imageAt + size_t(i) * 2]) << 8 | b[f.imageAt + size_t(i) * 2 + 1];
  EXPECT_EQ(b.size(), f.imageAt + 4 * 30 * 2 + sum);

  const PsdFileInfo raw = PsdParse(PsdSaveBytes(d.engine, folder, "r.psd", [](CSavePSD& w) { w.compress = false; }));
  for (const auto& codes : raw.channelCodes)
    for (uint16_t c : codes) EXPECT_EQ(c, 0);
  EXPECT_EQ(raw.compression, 0);
}

// A text layer's record lies where the text image shows: moved by the layer's offset and by the
// text's own offset.
TEST(PsdLayered, TextLayerRecordTakesTheTextsOwnOffset) {
  TempFolder folder("psd_text_offset");
  Doc d(40, 30);
  CDizovLayer* base = d.Add(LAYER_32BPP, 1, L"base");
  base->img32.PixelSet(0, 0, TBpp32{1, 2, 3, 255});
  CDizovLayer* text = d.Add(LAYER_TEXT, 2, L"text");
  // A block 4 wide and 3 high starting at (1, 1); these sizes come back in the expected edges
  // below.
  for (int y = 1; y < 4; ++y) {
    for (int x = 1; x < 5; ++x) text->img32.PixelSet(x, y, TBpp32{10, 20, 30, 255});
  }
  struct Case {
    int layerX, layerY, textX, textY;
  };
  // The pairs test each offset alone, both together and negative values. The results all stay
  // inside the 40 x 30 canvas, so clipping plays no part.
  for (const Case& c : {Case{0, 0, 0, 0}, Case{3, 2, 0, 0}, Case{0, 0, 5, 4}, Case{3, 2, 5, 4}, Case{-2, 1, 6, -1}}) {
    SCOPED_TRACE(std::to_string(c.layerX) + "," + std::to_string(c.layerY) + " " + std::to_string(c.textX) + "," +
                 std::to_string(c.textY));
    text->SetOffset(c.layerX, c.layerY);
    text->Text().SetOffset(c.textX, c.textY);
    const PsdFileInfo f = PsdParse(PsdSaveBytes(d.engine, folder, "t.psd"));
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.records.size(), 2u);
    const PsdRecordInfo& r = f.records[1];
    // The offsets add up: with layer 3, 2 and text 5, 4 the left edge is 1 + 3 + 5 = 9 and the top
    // is 1 + 2 + 4 = 7.
    const int left = 1 + c.layerX + c.textX, top = 1 + c.layerY + c.textY;
    EXPECT_EQ((std::vector<int32_t>{r.top, r.left, r.bottom, r.right}),
              (std::vector<int32_t>{top, left, top + 3, left + 4}));
  }
}

// A colour-managed document carries its working RGB profile as the "ICC Profile" block, byte for
// byte; a document without one carries no such block.
TEST(PsdLayered, ColourManagedDocumentWritesItsProfile) {
  TempFolder folder("psd_icc");
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsUInt32Number n = 0;
  // The first call has no buffer and only reports the size in n; the second fills a buffer of that
  // size.
  ASSERT_TRUE(cmsSaveProfileToMem(srgb, nullptr, &n));
  PsdBytes profile(n);
  ASSERT_TRUE(cmsSaveProfileToMem(srgb, profile.data(), &n));
  cmsCloseProfile(srgb);
  // The second layer is what makes the file layered. Without it the one opaque layer is saved as a
  // plain image, so both forms are checked for the block.
  for (bool layered : {true, false}) {
    SCOPED_TRACE(layered);
    Doc d(40, 30);
    CDizovLayer* l = d.Add(LAYER_32BPP, 1, L"one");
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) l->img32.PixelSet(x, y, TBpp32{9, 8, 7, 255});
    }
    if (layered) d.Add(LAYER_32BPP, 2, L"two");
    // Saved before the profile is opened, from the same document, so the profile is the only thing
    // that differs between the two files.
    const PsdFileInfo plain = PsdParse(PsdSaveBytes(d.engine, folder, "plain.psd"));
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.resources.count(1039), 0u);
    ASSERT_TRUE(d.engine.CMS()->OpenProfileRGB(profile.data(), profile.size()));
    d.engine.CMS()->SetEnabled(true);
    const PsdFileInfo managed = PsdParse(PsdSaveBytes(d.engine, folder, "icc.psd"));
    ASSERT_TRUE(managed.ok);
    ASSERT_EQ(managed.resources.count(1039), 1u);
    EXPECT_EQ(managed.resources.at(1039), profile);
    EXPECT_EQ(managed.sectionLength != 0, layered);
  }
}

TEST(PsdLayered, HalftoneAndLayerColourOptions) {
  TempFolder folder("psd_halftone");
  Doc d(16, 4);
  CDizovLayer* under = d.Add(LAYER_32BPP, 1, L"under");
  under->img32.PixelSet(0, 0, TBpp32{1, 1, 1, 255});
  CDizovLayer* l = d.Add(LAYER_8BPP, 2, L"screen");
  l->SetColor(TBpp32{120, 80, 40, 255});  // dark: forced to black
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) l->img8.PixelSet(x, y, TBpp8{uint8_t(x < 12 ? 100 : 0)});
  l->SetHalftone(HALFTONE_CIRCLE, 85, true);
  l->UpdateHalftone();
  d.engine.SetActive(1);
  // The dots are in img1 once the halftone has been updated, so their bounds are taken after that
  // call. They are measured, not assumed, and the next line makes sure that there are any.
  const NRECT dots = l->img1.ColoredRectDetail();
  ASSERT_FALSE(dots.IsNull());
  struct Case {
    const char* title;
    bool ignoreHalftone, forceBlackWhite;
    NRECT rect;
    // The expected red byte: 40 is the third number of the layer's colour, and 0 is black.
    uint8_t red;
  };
  const Case cases[] = {
      {"halftone dots in the layer colour", false, false, dots, 40},
      {"density with ignoreHalftone", true, false, NRECT(0, 0, 12, 4), 40},
      {"dots in black with forceBlackWhite", false, true, dots, 0},
  };
  for (const Case& c : cases) {
    const PsdFileInfo f = PsdParse(PsdSaveBytes(d.engine, folder, "h.psd", [&](CSavePSD& w) {
      w.compress = false;
      w.ignoreHalftone = c.ignoreHalftone;
      w.forceBlackWhite = c.forceBlackWhite;
    }));
    ASSERT_TRUE(f.ok) << c.title;
    ASSERT_EQ(f.records.size(), 2u) << c.title;
    const PsdRecordInfo& r = f.records[1];
    EXPECT_EQ((std::vector<int32_t>{r.top, r.left, r.bottom, r.right}),
              (std::vector<int32_t>{c.rect.y, c.rect.x, c.rect.y + c.rect.height, c.rect.x + c.rect.width}))
        << c.title;
    const std::vector<PsdBytes>& data = f.channelData[1];
    ASSERT_EQ(data.size(), 4u);
    // The colour channel holds the layer colour over the whole rectangle, gaps between dots
    // included. The shape is only in the transparency channel, which is compared below.
    EXPECT_EQ(data[0], PsdBytes(size_t(c.rect.width) * size_t(c.rect.height), c.red)) << c.title;
    size_t i = 0;
    for (int y = c.rect.y; y < c.rect.y + c.rect.height; ++y)
      for (int x = c.rect.x; x < c.rect.x + c.rect.width; ++x, ++i) {
        // With the halftone ignored, transparency is the density itself, here 100; otherwise a dot
        // gives 255 and a gap 0.
        const uint8_t want = c.ignoreHalftone ? l->img8.PixelGet(x, y).v : l->img1.PixelGet(x, y).v ? 255 : 0;
        ASSERT_EQ(data[3][i], want) << c.title << " " << x << "," << y;
      }
  }
}

TEST(PsdLayered, MaterialsAreWrittenOverTheLayer) {
  TempFolder folder("psd_material");
  Doc d(40, 30);
  d.Add(LAYER_32BPP, 1, L"under");
  CDizovLayer* l = d.Add(LAYER_8BPP, 2, L"inked");
  l->SetColor(TBpp32{0, 0, 200, 255});
  for (int x = 2; x < 6; ++x) l->img8.PixelSet(x, 3, TBpp8{255});
  CImage32 material(4, 2);
  material.Fill(TBpp32{10, 20, 30, 255});
  CDizovLayerOverlayProp at;
  at.SetImg(20, 11, 1, 1, 0);  // centred: pixels 18..21 x 10..11
  l->Overlay().AddImg(material, at, true);
  d.engine.SetActive(1);
  const PsdFileInfo f = PsdParse(PsdSaveBytes(d.engine, folder, "m.psd", [](CSavePSD& w) { w.compress = false; }));
  ASSERT_TRUE(f.ok);
  ASSERT_EQ(f.records.size(), 2u);
  const PsdRecordInfo& r = f.records[1];
  // The union of the ink (2..5 x 3) and the material's pixels.
  const NRECT m = l->Overlay().image.ColoredRectDetail();
  ASSERT_FALSE(m.IsNull());
  const int left = std::min(2, m.x), top = std::min(3, m.y);
  const int right = std::max(6, m.x + m.width), bottom = std::max(4, m.y + m.height);
  EXPECT_EQ((std::vector<int32_t>{r.top, r.left, r.bottom, r.right}), (std::vector<int32_t>{top, left, bottom, right}));
  const std::vector<PsdBytes>& data = f.channelData[1];
  ASSERT_EQ(data.size(), 4u);
  const int w = right - left;
  // Channels are separate planes that cover only the record's rectangle, so canvas positions are
  // first moved by left and top. k counts red, green, blue, transparency.
  auto at2 = [&](int k, int x, int y) { return data[size_t(k)][size_t((y - top) * w + (x - left))]; };
  // The ink in the layer colour, the material over it in its own colour, nothing elsewhere.
  EXPECT_EQ((std::vector<int>{at2(0, 3, 3), at2(1, 3, 3), at2(2, 3, 3), at2(3, 3, 3)}), (std::vector<int>{200, 0, 0, 255}));
  const TBpp32 mp = l->Overlay().image.PixelGet(m.x, m.y);
  EXPECT_EQ((std::vector<int>{at2(0, m.x, m.y), at2(3, m.x, m.y)}), (std::vector<int>{mp.r, mp.a}));
  // Keeps the last probe meaningful: the point (2, m.y) must lie below the ink and left of the
  // material while still inside the union.
  ASSERT_TRUE(m.x > 2 && m.y > 3);
  EXPECT_EQ(at2(3, 2, m.y), 0) << "below the ink, left of the material";
}

TEST(PsdLayered, OddChannelDataStillEndsOnAnEvenOffset) {
  // One 32-bit layer of a 3 x 1 rectangle with a mask of a 3 x 1 rectangle, raw: five channels
  // of 2 + 3 bytes each, 25 bytes of channel data after records of even length, so the layer
  // info is odd before its pad.
  TempFolder folder("psd_pad");
  Doc d(8, 8);
  CDizovLayer* l = d.Add(LAYER_32BPP, 1, L"odd");
  CDizovLayerMask* m = l->CreateMask(8, 8, CDizovLayerProp::OP_LAYER);
  for (int x = 0; x < 3; ++x) {
    l->img32.PixelSet(x, 0, TBpp32{1, 2, 3, 4});
    // Shifted by 2 columns and 5 rows from the pixels, so the mask's rectangle is its own and not
    // a copy of the layer's.
    m->image.PixelSet(x + 2, 5, TBpp16{40000});
  }
  d.engine.SetActive(0);
  const PsdBytes b = PsdSaveBytes(d.engine, folder, "o.psd", [](CSavePSD& w) { w.compress = false; });
  const PsdFileInfo f = PsdParse(b);
  ASSERT_TRUE(f.ok);
  // The pad byte is counted in infoLength, so the global mask begins exactly where that length
  // ends, and the difference to the section length stays 8.
  EXPECT_EQ(f.infoLength % 2, 0u);
  EXPECT_EQ(f.infoLength, f.sectionLength - 8);
  EXPECT_EQ(f.globalMaskAt % 2, 0u);
  EXPECT_EQ(PsdBytes(b.begin() + std::ptrdiff_t(f.globalMaskAt), b.begin() + std::ptrdiff_t(f.globalMaskAt) + 4),
            (PsdBytes{0, 0, 0, 0}));
  EXPECT_EQ(f.compression, 0);
  // The merged image is raw too: four channels of 8 x 8 bytes, 256 in all.
  EXPECT_EQ(b.size(), f.imageAt + 4 * 64);
}

// ---- The document afterwards, and failures ----

TEST(PsdLayered, DocumentIsPutBack) {
  TempFolder folder("psd_back");
  Doc d(40, 30);
  PsdBuildLayered(d);
  // Paper on means the writer needs an extra bottom layer for the time of the save, which moves
  // the other layers up by one. That is the state this test expects to be undone.
  d.engine.checkerBG = false;
  d.engine.bgColor = TBpp32{9, 8, 7, 255};
  d.engine.SetActive(3);
  d.engine.AddSelected({1});
  // Taken before the save, with layer 3 active and layer 1 selected beside it, so both the order
  // and the indexes can be compared afterwards.
  const std::vector<int> selected = d.engine.GetActiveSelected();
  const int n = d.engine.LayerNum();
  std::vector<int> ids;
  for (int i = 0; i < n; ++i) ids.push_back(d.L(i)->ID());
  const PsdFileInfo f = PsdParse(PsdSaveBytes(d.engine, folder, "p.psd"));
  ASSERT_TRUE(f.ok);
  // Five layers, one divider and the paper record at the bottom.
  ASSERT_EQ(f.records.size(), 7u);
  EXPECT_EQ(f.records[0].luni, u"BG");
  EXPECT_EQ(f.records[0].key, "norm");
  EXPECT_EQ(f.resources.at(1024), (PsdBytes{0, 0}));
  EXPECT_EQ(d.engine.LayerNum(), n);
  for (int i = 0; i < n; ++i) EXPECT_EQ(d.L(i)->ID(), ids[size_t(i)]);
  EXPECT_EQ(d.engine.GetActiveSelected(), selected);
}

TEST(PsdLayered, FullStackAndUncreatableFileFailBeforeWriting) {
  TempFolder folder("psd_full");
  Doc d(8, 8);
  // The stack is filled to its limit, so there is no room for the paper layer that the next
  // setting asks for. The save must then fail before a file is made and leave the active layer
  // alone.
  for (int i = 0; i < CDizovEngine::kMaxLayers; ++i) d.Add(LAYER_32BPP, i + 1, L"L");
  d.engine.checkerBG = false;
  d.engine.SetActive(5);
  CSavePSD w;
  EXPECT_FALSE(w.Save(folder.Wide("full.psd"), &d.engine, nullptr, nullptr, nullptr));
  EXPECT_FALSE(IsFileExists(folder.Wide("full.psd")));
  EXPECT_EQ(d.engine.LayerNum(), CDizovEngine::kMaxLayers);
  EXPECT_EQ(d.engine.ActiveIndex(), 5);

  Doc small(8, 8);
  small.Add(LAYER_32BPP, 1, L"A");
  small.Add(LAYER_32BPP, 2, L"B");
  small.engine.checkerBG = false;
  small.engine.SetActive(1);
  CSavePSD w2;
  // Here there is room for the paper layer, and the failure comes from a folder that does not
  // exist. This covers the cleanup on the failing path.
  EXPECT_FALSE(w2.Save(folder.Wide("missing/dir/x.psd"), &small.engine, nullptr, nullptr, nullptr));
  EXPECT_EQ(small.engine.LayerNum(), 2) << "the paper layer is gone again";
  EXPECT_EQ(small.engine.ActiveIndex(), 1);
  EXPECT_FALSE(SavePSD_CMYK(folder.Wide("missing/dir/c.psd"), &small.engine, nullptr, nullptr, nullptr));
}

TEST(PsdLayered, WriteFailureKeepsTheOldFile) {
  TempFolder folder("psd_fail");
  const std::wstring path = folder.Write("keep.psd", {'o', 'l', 'd'});
  Doc d(40, 30);
  PsdBuildLayered(d);
  // The hook captures nothing, so the counter and the limit must be static to be seen inside it.
  static int writes;
  for (int failAt : {1, 5, 40}) {
    writes = 0;
    static int limit;
    limit = failAt;
    // Refuses write number failAt and those after it, and lets other file steps pass: with 5, four
    // writes succeed first. The three limits stop the save at the start and at later points.
    const TFileHook old = NSetFileHook([](TFileStep step, int64_t) { return step != TFileStep::kWrite || ++writes < limit; });
    CSavePSD w;
    const bool ok = w.Save(path, &d.engine, nullptr, nullptr, nullptr);
    // The counter is not reset between the two saves. When the first one has used up the limit,
    // this one is refused from its first write.
    const bool cmyk = SavePSD_CMYK(path, &d.engine, nullptr, nullptr, nullptr);
    // The hook is global, so it is put back before anything is checked or read.
    NSetFileHook(old);
    EXPECT_FALSE(ok) << failAt;
    EXPECT_FALSE(cmyk) << failAt;
    // Neither a partial file nor an empty one may take the place of the old content, wherever the
    // writing stopped.
    EXPECT_EQ(folder.Read("keep.psd"), (PsdBytes{'o', 'l', 'd'})) << failAt;
  }
}

TEST(PsdLayered, DocumentWithoutLayers) {
  TempFolder folder("psd_empty");
  Doc d(16, 8);
  for (bool checker : {true, false}) {
    d.engine.checkerBG = checker;
    const PsdFileInfo f = PsdParse(PsdSaveBytes(d.engine, folder, "e.psd"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.channels, 4);
    // With no layer to point at, the target is 0xFFFF. On paper there is one record, the paper
    // itself, and the target is 0.
    EXPECT_EQ(f.resources.at(1024), checker ? (PsdBytes{0xFF, 0xFF}) : (PsdBytes{0, 0}));
    EXPECT_EQ(f.records.size(), checker ? 0u : 1u);
    EXPECT_EQ(d.engine.LayerNum(), 0);
  }
}

// ---- Programs we did not write ----

std::string PsdOracle(const std::string& args) {
  // Runs psd_oracle.py as if from a command line. args is the text of a Python list that is pasted
  // into the script, so callers supply the brackets and quotes.
  const std::string script = std::string("import sys, runpy\nsys.argv = ['psd_oracle.py'] + ") + args +
                             "\nrunpy.run_path('" VELMIO_TEST_DIR "/psd_oracle.py', run_name='__main__')\n";
  std::string out;
  // A failed run gives an empty string, which cannot match the non-empty output that the tests
  // expect.
  if (!velmio::testing_python::RunPython(script, &out)) return {};
  return out;
}

bool PsdToolsThere() {
  return velmio::testing_deps::Have("python3-psd-tools",
                                    velmio::testing_python::PythonHas({}) && velmio::testing_python::Imports("psd_tools"));
}

TEST(PsdOracles, PsdToolsReadsEveryRecordField) {
  if (!PsdToolsThere()) return;
  TempFolder folder("psd_tools");
  Doc d(40, 30);
  PsdBuildLayered(d);
  d.engine.checkerBG = true;
  PsdSaveBytes(d.engine, folder, "t.psd");
  const std::string out = PsdOracle("['records', '" + folder.Utf8("t.psd") + "']");
  // Rectangles, keys and channel lengths in the expected text come from our own parser, so this
  // compares two readers of the same file. Names, flags, masks and folder marks are written out
  // below.
  const PsdFileInfo f = PsdParse(folder.Read("t.psd"));
  std::ostringstream want;
  want << "header 4 30 40 8 3\nresources 1005 1024\ncount 6\n";
  auto line = [&](const std::string& luni, const PsdRecordInfo& r, int bitsFlags, const std::string& mask, int lsct) {
    want << "layer|" << luni << "|" << r.key << "|" << r.opacity << "|" << r.clipping << "|" << bitsFlags << "|" << r.top << ","
         << r.left << "," << r.bottom << "," << r.right << "|";
    for (size_t k = 0; k < r.channels.size(); ++k) want << (k ? "," : "") << r.channels[k].first << ":" << r.channels[k].second;
    want << "|" << mask << "|" << lsct << "\n";
    // Byte 0 of the field is the text length, so only the text is shown in hex, without the
    // padding.
    want << "pascal " << IntToHexStr(r.pascal.data() + 1, int(r.pascal[0])) << "\n";
  };
  ASSERT_EQ(f.records.size(), 6u);
  line("Zed \U0001F600", f.records[0], 8, "-", 0);
  line("</Layer group>", f.records[1], 8, "-", 3);
  line("ab", f.records[2], 11, "-", 0);
  line("\u3042\u3044", f.records[3], 8, "2,3,5,9,255,1", 0);
  line("Folder", f.records[4], 8, "-", 2);
  line("Top", f.records[5], 8, "0,0,0,0,255,2", 0);
  EXPECT_EQ(out, want.str());
  // The divider closes the folder and is no layer of its own: the tree is the document's.
  EXPECT_EQ(PsdOracle("['tree', '" + folder.Utf8("t.psd") + "']"),
            "layer Top\ngroup Folder\n  layer \u3042\u3044\n  layer ab\nlayer Zed \U0001F600\n");
}

// A flat document of every pixel source: 32-, 64-, 8- and 1-bit layers with offsets.
void PsdBuildFlat(Doc& d) {
  CDizovLayer* c = d.Add(LAYER_32BPP, 1, L"colour");
  // Alpha is x * 8, so the last column, x = 32, wraps from 256 to 0. The rectangles used below
  // still count that column, giving a width of 32.
  for (int y = 2; y < 20; ++y)
    for (int x = 1; x < 33; ++x) c->img32.PixelSet(x, y, TBpp32{uint8_t(x * 7), uint8_t(y * 11), uint8_t(x + y), uint8_t(x * 8)});
  CDizovLayer* w = d.Add(LAYER_64BPP, 2, L"wide");
  for (int y = 5; y < 9; ++y)
    for (int x = 3; x < 12; ++x) w->img64.PixelSet(x, y, TBpp64{uint16_t(x * 4000), 0x1234, uint16_t(y * 7000), 0xFFFF});
  // The image keeps its pixels at (3, 5), but on the canvas they show at (7, 7).
  // ThreeReadersSeeOurPixels lists both boxes because of this.
  w->SetOffset(4, 2);
  CDizovLayer* g = d.Add(LAYER_8BPP, 3, L"density");
  g->SetColor(TBpp32{40, 80, 120, 255});
  for (int y = 10; y < 25; ++y)
    for (int x = 20; x < 38; ++x) g->img8.PixelSet(x, y, TBpp8{uint8_t(x * 6 + y)});
  CDizovLayer* b = d.Add(LAYER_1BPP, 4, L"bits");
  b->SetColor(TBpp32{0, 0, 200, 255});
  // The last pixel set is x = 39, so the box spans the full width of 40 at a height of 1.
  for (int x = 0; x < 40; x += 3) b->img1.PixelSet(x, 27, TBpp1{1});
  d.engine.SetActive(0);
}

// The md5 of the RGBA bytes of one record's pixels as the writer lays them out.
std::string PsdLayerMd5(const CDizovLayer* l, const NRECT& r) {
  // r is in the layer's own coordinates, before its offset. 64-bit values keep their high byte,
  // and 8-bit and 1-bit layers give the layer colour with the density or bit as alpha. Other layer
  // types would come out as zeros.
  std::string bytes;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) {
      TBpp32 p{};
      switch (l->Type()) {
        case LAYER_32BPP: p = l->img32.PixelGet(x, y); break;
        case LAYER_64BPP: {
          const TBpp64 q = l->img64.PixelGet(x, y);
          p = TBpp32{uint8_t(q.b >> 8), uint8_t(q.g >> 8), uint8_t(q.r >> 8), uint8_t(q.a >> 8)};
          break;
        }
        case LAYER_8BPP: p = l->Color(), p.a = l->img8.PixelGet(x, y).v; break;
        case LAYER_1BPP: p = l->Color(), p.a = l->img1.PixelGet(x, y).v ? 255 : 0; break;
        default: break;
      }
      bytes += {char(p.r), char(p.g), char(p.b), char(p.a)};
    }
  return MD5Hash(bytes);
}

// Renders the document with the engine's own rasterizer and background, so the merged picture in
// the file can be compared with what the engine itself produces.
std::string PsdCompositeMd5(CDizovEngine& e) {
  CImageTile<CImage32, 128> tiles;
  tiles.Resize(e.Width(), e.Height());
  CRasterizeOption option;
  option.SetBGColor(&e);
  e.Raster()->Rasterize(&tiles, &option);
  std::string bytes;
  for (int y = 0; y < e.Height(); ++y)
    for (int x = 0; x < e.Width(); ++x) {
      const TBpp32 p = tiles.PixelGet(x, y);
      bytes += {char(p.r), char(p.g), char(p.b), char(p.a)};
    }
  return MD5Hash(bytes);
}

TEST(PsdOracles, ThreeReadersSeeOurPixels) {
  TempFolder folder("psd_pixels");
  // First the boxes in layer coordinates, used to read pixels, then the places on the canvas,
  // which the file must state. They differ only for the layer "wide", by its offset of 4, 2.
  const NRECT rects[] = {{1, 2, 32, 18}, {3, 5, 9, 4}, {20, 10, 18, 15}, {0, 27, 40, 1}};
  const NRECT placed[] = {{1, 2, 32, 18}, {7, 7, 9, 4}, {20, 10, 18, 15}, {0, 27, 40, 1}};
  // Transparent with PackBits; on paper (an opaque composite and the paper record) raw.
  for (bool paper : {false, true}) {
    Doc d(40, 30);
    PsdBuildFlat(d);
    d.engine.checkerBG = !paper;
    d.engine.bgColor = TBpp32{30, 60, 90, 255};
    const std::string merged = PsdCompositeMd5(d.engine);
    std::vector<std::string> names, layers;
    std::vector<NRECT> boxes;
    if (paper) {
      std::string bg;
      // The bytes are red, green, blue, alpha, so the background given as 30, 60, 90 appears here
      // as 90, 60, 30.
      for (int i = 0; i < 40 * 30; ++i) bg += {char(90), char(60), char(30), char(255)};
      names.push_back("BG"), layers.push_back(MD5Hash(bg)), boxes.push_back(NRECT(0, 0, 40, 30));
    }
    const char* flat[] = {"colour", "wide", "density", "bits"};
    for (int i = 0; i < 4; ++i) {
      names.push_back(flat[i]);
      layers.push_back(PsdLayerMd5(d.L(i), rects[i]));
      boxes.push_back(placed[i]);
    }
    const std::string file = paper ? "paper.psd" : "clear.psd";
    PsdSaveBytes(d.engine, folder, file, [&](CSavePSD& w) { w.compress = !paper; });
    const std::string path = folder.Utf8(file);
    // Written as left, top, right, bottom in the form of a Python tuple, to match the text that
    // the script prints.
    auto box = [](const NRECT& r) {
      return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.x + r.width) + ", " +
             std::to_string(r.y + r.height) + ")";
    };
    std::ostringstream records, listed;
    for (size_t i = 0; i < names.size(); ++i) {
      records << "layer " << names[i] << " " << box(boxes[i]) << " " << layers[i] << "\n";
      listed << "layer " << names[i] << " " << box(boxes[i]) << "\n";
    }
    if (PsdToolsThere()) {
      const std::string out = PsdOracle("['pixels', '" + path + "']");
      EXPECT_NE(out.find(records.str()), std::string::npos) << file << "\n" << out;
      if (paper) {
        // "merged " has 7 characters, the md5 has 32 and the line end is one more: 40.
        EXPECT_EQ(out.substr(0, 40), "merged " + merged + "\n") << file;
      }
    }
    std::ostringstream pil;
    pil << "mode RGBA (40, 30)\nmerged " << merged << "\n" << listed.str();
    EXPECT_EQ(PsdOracle("['pillow', '" + path + "']"), pil.str()) << file;
    if (velmio::testing_deps::Have("imagemagick", velmio::testing_deps::HaveProgram("identify"))) {
      // Image 0 is the merged picture and the layers follow from 1, hence one more than the number
      // of names.
      const std::string out = PsdOracle("['magick', '" + path + "', '" + std::to_string(names.size() + 1) + "']");
      std::ostringstream im;
      if (paper) im << "image 0 " << merged << "\n";
      for (size_t i = 0; i < names.size(); ++i) im << "image " << i + 1 << " " << layers[i] << "\n";
      EXPECT_NE(out.find(im.str()), std::string::npos) << file << "\n" << out;
      for (size_t i = 0; i < names.size(); ++i) {
        const NRECT& r = boxes[i];
        std::ostringstream line;
        line << "identify " << i + 1 << " +" << r.x << " +" << r.y << " " << r.width << " " << r.height << " Over " << names[i] << "\n";
        EXPECT_NE(out.find(line.str()), std::string::npos) << line.str() << out;
      }
    }
  }
}

TEST(PsdOracles, PillowReadsTheSingleLayerForms) {
  TempFolder folder("psd_pillow_single");
  struct Case {
    const char* title;
    TLayerType kind;
    bool opaque;
    const char* mode;
  };
  const Case cases[] = {
      {"grey", LAYER_8BPP, false, "L"},
      {"bitmap", LAYER_1BPP, false, "1"},
      {"rgb", LAYER_32BPP, true, "RGB"},
      {"rgba", LAYER_32BPP, false, "RGBA"},
  };
  for (const Case& c : cases) {
    // A width of 19 is no multiple of 8, so a row of the one-bit form ends inside its third byte
    // and a reader must skip the spare bits.
    Doc d(19, 7);
    CDizovLayer* l = d.Add(c.kind, 1, L"only");
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 19; ++x) {
        if (c.kind == LAYER_8BPP) l->img8.PixelSet(x, y, TBpp8{uint8_t(x * 13 + y)});
        if (c.kind == LAYER_1BPP && (x + y) % 3 == 0) l->img1.PixelSet(x, y, TBpp1{1});
        // Alpha is 255 throughout, as a less opaque pixel would bring the layered form and this
        // test would no longer see the plain one.
        if (c.kind == LAYER_32BPP) l->img32.PixelSet(x, y, TBpp32{uint8_t(x), uint8_t(y * 30), uint8_t(x * 9), 255});
      }
    d.engine.SetActive(0);
    for (bool compress : {true, false}) {
      PsdSaveBytes(d.engine, folder, "s.psd", [&](CSavePSD& w) {
        w.compress = compress;
        w.opaque = c.opaque;
      });
      std::string want = std::string(c.mode) + "\n";
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 19; ++x) {
          // A grey file holds light, so the density is turned round: 13 is read as 242.
          if (c.kind == LAYER_8BPP) want += std::to_string(255 - l->img8.PixelGet(x, y).v) + " ";
          // This Pillow hands bitmap bits over unconverted: a set (black) pixel reads 255.
          if (c.kind == LAYER_1BPP) want += l->img1.PixelGet(x, y).v ? "255 " : "0 ";
          if (c.kind == LAYER_32BPP) {
            const TBpp32 p = l->img32.PixelGet(x, y);
            want += std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) +
                    (c.opaque ? " " : ",255 ");
          }
        }
      // Prints the mode on one line and then the pixels with a space after each, joining the parts
      // of a colour pixel with commas. The expected text above is built in the same form.
      const std::string script = "from PIL import Image\nim = Image.open('" + folder.Utf8("s.psd") +
                                 "')\nprint(im.mode)\nout = ''\nfor v in im.getdata():\n"
                                 "    out += (','.join(str(c) for c in v) if isinstance(v, tuple) else str(v)) + ' '\n"
                                 "print(out, end='')\n";
      std::string seen;
      if (!velmio::testing_python::RunPython(script, &seen)) return;
      EXPECT_EQ(seen, want) << c.title << (compress ? " rle" : " raw");
      if (c.kind == LAYER_1BPP && velmio::testing_deps::Have("imagemagick", velmio::testing_deps::HaveProgram("convert"))) {
        // ImageMagick shows the set pixels black.
        std::string grey;
        for (int y = 0; y < 7; ++y)
          for (int x = 0; x < 19; ++x) grey += char(l->img1.PixelGet(x, y).v ? 0 : 255);
        // Asks for bare grey bytes on standard output, one per pixel and without a header, so the
        // result can be compared with the 19 * 7 = 133 bytes built above.
        const std::string cmd = "convert '" + folder.Utf8("s.psd") + "' -depth 8 gray:-";
        std::string out;
        EXPECT_TRUE(PsdCommandOutput(cmd, &out));
        EXPECT_EQ(out, grey) << (compress ? " rle" : " raw");
      }
    }
  }
}

}  // namespace
}  // namespace velmio_test
