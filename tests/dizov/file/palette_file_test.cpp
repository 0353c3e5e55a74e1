// XML palettes and Adobe swatch files; the .aco fixtures are written and our files parsed by
// Python's struct module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/python_oracle.h"
#include "../../support/temp_folder.h"
#include "dizov/file/palette_file.h"
#include "dizov/file/res_xml_file.h"

namespace {

using kelm::CDizovPalette;

// Goes before each hand-written palette text, so the cases below hold only the elements they are
// about.
const std::string kPaletteHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";

std::vector<uint8_t> PaletteBytes(const std::string& s) { return {s.begin(), s.end()}; }

// Takes the channels as r, g, b, but the colour is filled in b, g, r, a order, so swapping either
// list would exchange red and blue in every expectation. Each channel is cut to its low eight
// bits.
CDizovPalette PaletteSwatch(int r, int g, int b, const std::wstring& name, int a = 255) {
  CDizovPalette s;
  s.color = {uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
  s.name = name;
  return s;
}

TEST(PaletteFile, XmlRoundTripKeepsColoursAndNamesWithAlpha255) {
  velmio_test::TempFolder dir("palette_rt");
  // Alphas 0 and 17 show that transparency is not kept. The names cover a character outside the
  // BMP, an empty string, and the characters XML has to escape.
  const std::vector<CDizovPalette> mine = {PaletteSwatch(200, 100, 1, L"Ziegel \U0001F9F1", 0),
                                           PaletteSwatch(0, 0, 0, L""), PaletteSwatch(255, 255, 255, L"a&b<\"c\">", 17)};
  const std::wstring path = dir.Wide("p.vlpal");
  ASSERT_TRUE(kelm::SavePalette(path, mine));
  // Starts with a swatch that is not in the file: the size check below fails if reading appends
  // instead of replacing.
  std::vector<CDizovPalette> back = {PaletteSwatch(1, 2, 3, L"old")};
  ASSERT_TRUE(kelm::OpenPalette(path, back));
  ASSERT_EQ(back.size(), mine.size());
  for (size_t i = 0; i < mine.size(); ++i) {
    CDizovPalette want = mine[i];
    want.color.a = 255;
    EXPECT_EQ(back[i], want) << i;
  }
}

TEST(PaletteFile, XmlReadingRules) {
  // In the first case 300 is 256 + 44 and reads as 44, -1 reads as 255 and 256 as 0. In the
  // second, "x", "1e2" and 99999999999 each drop their whole colour, so only the one with r 7 is
  // left, its absent g read as 0.
  const struct {
    const char* what;
    std::string text;
    bool result;
    std::vector<CDizovPalette> want;  // the caller held one swatch "mine"
  } cases[] = {
      {"low eight bits; a missing name is empty",
       "<Palette><Color r=\"300\" g=\"-1\" b=\"256\"/><Color r=\"1\" g=\"2\" b=\"3\" name=\"n\"/></Palette>", true,
       {PaletteSwatch(44, 255, 0, L""), PaletteSwatch(1, 2, 3, L"n")}},
      {"a non-number skips the colour; a missing channel reads 0",
       "<Palette><Color r=\"x\" g=\"1\"/><Color r=\"7\" b=\"9\" name=\"k\"/><Color g=\"1e2\"/>"
       "<Color b=\"99999999999\"/></Palette>",
       true, {PaletteSwatch(7, 0, 9, L"k")}},
      {"an empty palette empties the list", "<Palette/>", true, {}},
      {"another top element changes nothing", "<Colors><Color r=\"1\"/></Colors>", true,
       {PaletteSwatch(5, 6, 7, L"mine")}},
      {"not XML", "<Palette><Color r=", false, {PaletteSwatch(5, 6, 7, L"mine")}},
  };
  velmio_test::TempFolder dir("palette_read");
  for (const auto& c : cases) {
    const std::wstring path = dir.Write("p.xml", PaletteBytes(kPaletteHead + c.text));
    std::vector<CDizovPalette> list = {PaletteSwatch(5, 6, 7, L"mine")};
    EXPECT_EQ(kelm::OpenPalette(path, list), c.result) << c.what;
    EXPECT_EQ(list, c.want) << c.what;
  }
  // A file that does not exist fails and leaves the caller's two swatches in place.
  std::vector<CDizovPalette> list(2);
  EXPECT_FALSE(kelm::OpenPalette(dir.Wide("none.xml"), list));
  EXPECT_EQ(list.size(), 2u);
}

// Python writes the fixtures; each is read into a list of five swatches.
TEST(PaletteFile, AcoFixturesPerPythonStruct) {
  velmio_test::TempFolder dir("palette_aco_py");
  // rec packs one 10-byte record: a colour space and four big-endian 16-bit values. In mixed.aco,
  // space 0 keeps each value's high byte (51400 >> 8 is 200, 255 gives 0, 256 gives 1). Space 8 is
  // grey running from 0, white, to 10000, black: 5000 gives 127, and 12000 is held at black.
  // Spaces 1, 2 and 7 add nothing, so nine records give six swatches. short.aco and huge.aco
  // promise more records than they hold, and only the complete ones are read.
  const std::string script =
      "import struct\n"
      "d = '" + dir.Utf8("") + "'\n"
      "def rec(space, w, x=0, y=0, z=0): return struct.pack('>5H', space, w, x, y, z)\n"
      "def put(name, data):\n"
      "    open(d + '/' + name, 'wb').write(data)\n"
      "body = [rec(0, 51400, 25700, 257), rec(8, 0), rec(8, 5000), rec(1, 100, 200, 300),\n"
      "        rec(8, 10000), rec(2, 1, 2, 3, 4), rec(7, 9, 9, 9), rec(8, 12000), rec(0, 65535, 255, 256, 7)]\n"
      "put('mixed.aco', struct.pack('>HH', 1, len(body)) + b''.join(body))\n"
      "put('v2.aco', struct.pack('>HH', 2, 1) + rec(0, 1, 2, 3))\n"
      "put('short.aco', struct.pack('>HH', 1, 5) + rec(0, 0x1200, 0x3400, 0x5600) + rec(8, 0)[:7])\n"
      "put('zero.aco', struct.pack('>HH', 1, 0) + rec(0, 1, 1, 1))\n"
      "put('head.aco', struct.pack('>H', 1))\n"
      "put('empty.aco', b'')\n"
      "put('huge.aco', struct.pack('>HH', 1, 65535) + rec(8, 10000))\n"
      "print('ok')\n";
  std::string out;
  if (!velmio::testing_python::RunPython(script, &out)) return;
  const CDizovPalette white = PaletteSwatch(255, 255, 255, L"NONAME");
  const CDizovPalette black = PaletteSwatch(0, 0, 0, L"NONAME");
  const struct {
    const char* file;
    bool result;
    // The swatches expected after the caller's own: OpenACO appends, where OpenPalette replaces.
    std::vector<CDizovPalette> added;
  } cases[] = {
      {"mixed.aco", true,
       {PaletteSwatch(200, 100, 1, L"NONAME"), white, PaletteSwatch(127, 127, 127, L"NONAME"), black, black,
        PaletteSwatch(255, 0, 1, L"NONAME")}},
      {"v2.aco", false, {}},
      {"short.aco", true, {PaletteSwatch(0x12, 0x34, 0x56, L"NONAME")}},
      {"zero.aco", true, {}},
      {"head.aco", false, {}},
      {"empty.aco", false, {}},
      {"huge.aco", true, {black}},
      {"missing.aco", false, {}},
  };
  for (const auto& c : cases) {
    std::vector<CDizovPalette> list(5, PaletteSwatch(9, 8, 7, L"mine"));
    std::string error;
    EXPECT_EQ(kelm::OpenACO(dir.Wide(c.file), list, &error), c.result) << c.file;
    // Must stop the test on a mismatch, because the loop below indexes the list up to this size.
    // For refused files it also shows that the five swatches are still alone.
    ASSERT_EQ(list.size(), 5 + c.added.size()) << c.file;
    for (size_t i = 0; i < c.added.size(); ++i) EXPECT_EQ(list[5 + i], c.added[i]) << c.file << " " << i;
    if (!c.result) {
      EXPECT_FALSE(error.empty()) << c.file;
    }
  }
}

// Our .aco files as Python's struct reads them, the count always equal to the records.
TEST(PaletteFile, AcoWritingPerPythonStruct) {
  velmio_test::TempFolder dir("palette_aco_write");
  const std::vector<CDizovPalette> three = {PaletteSwatch(200, 100, 1, L"a"), PaletteSwatch(0, 255, 128, L"b"),
                                            PaletteSwatch(255, 255, 255, L"c", 0)};
  // Two swatches over the limit: the file must be cut to 65535 records, the most its 16-bit count
  // can state, and not wrap to a small number.
  std::vector<CDizovPalette> many(kelm::kAcoMaxSwatches + 2, PaletteSwatch(1, 2, 3, L"n"));
  many.back() = PaletteSwatch(9, 9, 9, L"last");
  ASSERT_TRUE(kelm::SaveACO(dir.Wide("three.aco"), three));
  ASSERT_TRUE(kelm::SaveACO(dir.Wide("many.aco"), many));
  ASSERT_TRUE(kelm::SaveACO(dir.Wide("none.aco"), {}));
  const std::string script =
      "import struct\n"
      "for name in ('three', 'many', 'none'):\n"
      "    b = open('" + dir.Utf8("") + "/' + name + '.aco', 'rb').read()\n"
      "    ver, n = struct.unpack('>HH', b[:4])\n"
      "    assert len(b) == 4 + 10 * n, name\n"
      "    recs = [struct.unpack('>5H', b[4 + 10 * i:14 + 10 * i]) for i in range(n)]\n"
      "    print(ver, n, *[v for r in recs[:3] for v in r])\n";
  std::string out;
  if (!velmio::testing_python::RunPython(script, &out)) return;
  // Each record prints as space 0, three channels and an unused 0. A channel is written as its
  // byte times 257, so 200 becomes 51400 and 128 becomes 32896. The third swatch's alpha of 0
  // leaves no trace.
  EXPECT_EQ(out,
            "1 3 0 51400 25700 257 0 0 0 65535 32896 0 0 65535 65535 65535 0\n"
            "1 65535 0 257 514 771 0 0 257 514 771 0 0 257 514 771 0\n"
            "1 0\n");
  // Times 257 puts the same byte in both halves of the value, so reading the high byte returns the
  // exact colour. Names and alpha are not stored: they come back as NONAME and 255.
  std::vector<CDizovPalette> back;
  ASSERT_TRUE(kelm::OpenACO(dir.Wide("three.aco"), back));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0], PaletteSwatch(200, 100, 1, L"NONAME"));
  EXPECT_EQ(back[2], PaletteSwatch(255, 255, 255, L"NONAME"));
}

TEST(PaletteFile, OversizedXmlPaletteIsRefused) {
  std::string text = kPaletteHead + "<Palette>";
  // The <= writes one element more than kResMaxListItems, the smallest palette that is over the
  // limit.
  for (int i = 0; i <= kelm::kResMaxListItems; ++i) text += "<Color/>";
  velmio_test::TempFolder dir("palette_big");
  const std::wstring path = dir.Write("p.xml", PaletteBytes(text + "</Palette>"));
  std::vector<CDizovPalette> list(3);
  EXPECT_FALSE(kelm::OpenPalette(path, list));
  // The refusal must come before the caller's list is touched, with no partial result left in it.
  EXPECT_EQ(list.size(), 3u);
}

}  // namespace
