// Whole documents saved and opened: round trips, what the description holds, the save's error
// codes and counters, and the open's modes.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "../../support/temp_folder.h"
#include "dizov/file/vli_time_hash.h"
#include "dizov/view/view_mipmap.h"
#include "doc_fixture.h"
#include "kelm/base/packer.h"
#include "tests/support/requires.h"

namespace {

using namespace velmio_test;
using namespace kelm;

// Binary mode keeps the bytes as they lie on disk, so positions found in the text are file
// positions. A file that cannot be opened gives an empty string, which then fails the caller's
// comparison.
std::string ReadText(const std::wstring& path) {
  std::ifstream in(unicode_to_utf8(path), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
// The value of attr in the first element that begins with tag ("<CreateTime").
std::string AttrOf(const std::string& text, const std::string& tag, const std::string& attr) {
  const size_t at = text.find(tag + " ");
  if (at == std::string::npos) return "<none>";
  const size_t end = text.find('>', at);
  // The leading space and the =" behind it make the name match whole: "time" does not stop at
  // timeString or timeHash. A hit past the closing '>' belongs to a later element and counts as
  // absent.
  const size_t a = text.find(" " + attr + "=\"", at);
  if (a == std::string::npos || a > end) return "<none>";
  // The 3 covers the space, the equals sign and the opening quote. For rev the value begins 3 + 3
  // = 6 characters after a.
  const size_t v = a + attr.size() + 3;
  return text.substr(v, text.find('"', v) - v);
}

class VliDocument : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so file names need to be unique only within
  // one test.
  TempFolder folder{"vlidoc"};
  std::wstring Path(const std::string& name) { return folder.Wide(name); }
};

TEST_F(VliDocument, RoundTripEveryKindAndSetting) {
  Doc a;
  BuildRich(a);
  const Saved s = SaveDoc(a.engine, Path("rich.vli"));
  Doc b;
  CVLIOpenInfo info;
  ASSERT_TRUE(OpenDoc(b.engine, s, info));
  EXPECT_TRUE(SameDocument(a.engine, b.engine));
  EXPECT_TRUE(info.missingLayers.empty());
  EXPECT_EQ(info.layerTimes.size(), 7u);
  // The name holds a character beyond 16 bits and an accented one, so it survives only if the
  // conversion to UTF-8 and back handles multi-byte sequences.
  EXPECT_EQ(info.layerTimes[2].layerName, L"Colour \U0001F600 \u00FC");
  // Opened layers are no longer new.
  for (int i = 0; i < b.engine.LayerNum(); ++i) EXPECT_FALSE(b.L(i)->IsNew()) << i;
  // The embedded profile's bytes are its record, zlib-compressed.
  const ReadEntry icc = GetEntry(s.bin, "icc_rgb");
  // GetEntry returns the unpacked bytes while the header still tells how they were stored, so both
  // the zlib storage and the plain profile data can be checked.
  ASSERT_TRUE(icc.found);
  EXPECT_EQ(icc.header.storage, kPackerZlib);
  EXPECT_EQ(icc.bytes, a.engine.CMS()->ProfileDataRGB());
  EXPECT_FALSE(GetEntry(s.bin, "icc_cmyk").found);
  // A second round trip writes the same records.
  const Saved s2 = SaveDoc(b.engine, Path("again.vli"));
  // Layers 3, 5 and 6 are left out because they have no image record. The thumbnail is drawn anew
  // from the reopened document, so its equality also shows that the layers still combine to the
  // same picture.
  for (const char* name : {"layer0img", "layer1img", "layer2img", "layer2mask", "layer2overlay0", "layer4img", "thumb"}) {
    const ReadEntry x = GetEntry(s.bin, name), y = GetEntry(s2.bin, name);
    EXPECT_TRUE(x.found) << name;
    EXPECT_EQ(x.bytes, y.bytes) << name;
  }
}

TEST_F(VliDocument, RecordsInWritingOrder) {
  Doc a;
  BuildRich(a);
  const Saved s = SaveDoc(a.engine, Path("order.vli"));
  // Walk the container's headers in file order.
  std::vector<std::string> names;
  CFileSeek f;
  ASSERT_TRUE(f.OpenRead(s.bin));
  for (;;) {
    // Reading a full header fails at the end of the file, and that is what ends the loop.
    TPackerHeader h;
    if (!f.Read(&h, sizeof h)) break;
    // The length is bounded by the field size, so a name that fills the field without a
    // terminating zero is still read correctly.
    names.push_back(std::string(h.name, strnlen(h.name, sizeof h.name)));
    // The seek is relative to the end of the header just read, and it must use the stored size,
    // not the unpacked one, to land on the next header.
    f.Seek(h.storedSize);
  }
  // Within layer 2 the overlay and the mask come before the image. A layer without a record leaves
  // a gap in the numbers, as between layer2img and layer4img.
  const std::vector<std::string> expected = {"thumb",      "icc_rgb",        "layer0img", "layer1img",
                                             "layer2overlay0", "layer2mask", "layer2img", "layer4img"};
  EXPECT_EQ(names, expected);
}

// Attributes present or absent, read by an XPath tool we did not write.
std::string XPath(const std::wstring& file, const std::string& expr) {
  // Expression and path stand in single quotes for the shell, so neither may contain one. Error
  // output is dropped; a failed query yields an empty string, which matches no expected value in
  // the table below.
  const std::string cmd = "xmllint --xpath '" + expr + "' '" + unicode_to_utf8(file) + "' 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

TEST_F(VliDocument, AttributesWrittenOnlyWhenTheyMatter) {
  VELMIO_REQUIRE_PACKAGE("libxml2-utils", velmio::testing_deps::HaveProgram("xmllint"));
  Doc a;
  BuildRich(a);
  a.engine.SetActive(a.engine.LayerNum() - 1);
  // The plain layer has to end up last in the stack. XPath counts from 1 and the engine from 0, so
  // it is Layer[8] in the rows and 7 in the active attribute.
  a.Add(LAYER_32BPP, 9, L"Plain");
  const Saved s = SaveDoc(a.engine, Path("attrs.vli"));
  // Values are compared as the text xmllint prints, counts included. The thumbnail of 300x200 is
  // 256 wide and 200 * 256 / 300 = 170.67, cut to 170, high. The ten attributes of the plain layer
  // are name, width, height, mode, alpha, id, parentId, binType, bin and type.
  struct Row {
    const char* expr;
    const char* value;
  } rows[] = {
      {"string(/Velmio/@width)", "300"},
      {"string(/Velmio/@checkerBG)", "false"},
      {"string(/Velmio/@checkerDark)", "true"},
      {"string(/Velmio/@bgColorR)", "10"},
      {"string(/Velmio/Thumb/@width)", "256"},
      {"string(/Velmio/Thumb/@height)", "170"},
      {"string(/Velmio/Thumb/@bin)", "thumb"},
      {"string(/Velmio/ICCProfiles/@renderingIntent)", "relative"},
      {"string(/Velmio/ICCProfiles/ICCProfile/@bin)", "icc_rgb"},
      {"count(/Velmio/ICCProfiles/ICCProfile)", "1"},
      {"string(/Velmio/Snaps/Snap[2]/@type)", "radial"},
      {"string(/Velmio/Snaps/Snap[2]/@x)", "-17"},
      {"count(/Velmio/Snaps/Snap[4]/point)", "4"},
      {"string(/Velmio/Guides/Guide[2]/@colorG)", "224"},
      {"string(/Velmio/Animation/@fps)", "12"},
      {"string(/Velmio/Layers/@active)", "7"},
      {"string(/Velmio/Layers/Layer[1]/@ofsx)", "128"},
      {"string(/Velmio/Layers/Layer[1]/@ofsy)", "-256"},
      {"string(/Velmio/Layers/Layer[1]/@type)", "64bpp"},
      {"string(/Velmio/Layers/Layer[2]/@color)", "FF102030"},
      {"string(/Velmio/Layers/Layer[2]/@halftoneType)", "circle"},
      {"string(/Velmio/Layers/Layer[2]/@halftoneDensityType)", "fixed"},
      {"string(/Velmio/Layers/Layer[2]/@maskingType)", "1"},
      {"string(/Velmio/Layers/Layer[3]/@mode)", "add"},
      {"string(/Velmio/Layers/Layer[3]/@lumi)", "false"},
      {"string(/Velmio/Layers/Layer[3]/@visible)", "false"},
      {"string(/Velmio/Layers/Layer[3]/@uiColor)", "#A0B0C0"},
      {"string(/Velmio/Layers/Layer[3]/@effect)", "wcEdge2"},
      {"string(/Velmio/Layers/Layer[3]/@bin)", "layer2img"},
      {"string(/Velmio/Layers/Layer[3]/LayerMask/@bin)", "layer2mask"},
      {"string(/Velmio/Layers/Layer[4]/@folderOpen)", "false"},
      {"string(/Velmio/Layers/Layer[6]/@aa)", "off"},
      {"string(/Velmio/Layers/Layer[6]/@vectorCount)", "7"},
      {"string(/Velmio/Layers/Layer[7]/@type)", "pen"},
      {"count(/Velmio/Layers/Layer[7]/Pen)", "1"},
      // A layer at its defaults writes none of the conditional attributes.
      {"count(/Velmio/Layers/Layer[8]/@*)", "10"},
      {"string(/Velmio/Layers/Layer[8]/@binType)", "2"},
      {"count(/Velmio/Layers/Layer[8]/@visible | /Velmio/Layers/Layer[8]/@ofsx | /Velmio/Layers/Layer[8]/@lumi"
       " | /Velmio/Layers/Layer[8]/@frameNum | /Velmio/Layers/Layer[8]/@uiColor | /Velmio/Layers/Layer[8]/@locked)",
       "0"},
      {"name(/Velmio/Layers/Layer[8]/@*[last()])", "type"},
  };
  for (const Row& r : rows) EXPECT_EQ(XPath(s.vli, r.expr), r.value) << r.expr;
  // The declaration and the order of the root's children.
  const std::string text = ReadText(s.vli);
  // rfind with position 0 can match only at the very start, so nothing, not even a byte order
  // mark, may precede the declaration.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", 0), 0u) << text.substr(0, 60);
  const char* order[] = {"<CreateTime", "<UpdateTime", "<Thumb", "<Snaps", "<Guides", "<ICCProfiles", "<ComicGuide",
                         "<Animation", "<Layers"};
  size_t at = 0;
  for (const char* tag : order) {
    // The declaration occupies position 0, so the first tag also passes the strict comparison.
    // Each tag is searched from the start, which makes one that comes too early fail on its
    // position.
    const size_t p = text.find(tag);
    ASSERT_NE(p, std::string::npos) << tag;
    EXPECT_GT(p, at) << tag;
    at = p;
  }
  // Root attributes and the first layer's in writing order.
  EXPECT_NE(text.find("<Velmio width=\"300\" height=\"200\" dpi=\"350\" checkerBG=\"false\" checkerDark=\"true\" "
                      "bgColorR=\"10\" bgColorG=\"20\" bgColorB=\"30\">"),
            std::string::npos);
  // The string stops before the closing bracket, so further attributes may follow type. The two
  // offsets stand here because they are not zero.
  EXPECT_NE(text.find("<Layer name=\"Sixty-four\" width=\"300\" height=\"200\" mode=\"normal\" alpha=\"255\" id=\"1\" "
                      "parentId=\"-1\" ofsx=\"128\" ofsy=\"-256\" binType=\"2\" bin=\"layer0img\" type=\"64bpp\""),
            std::string::npos)
      << text;
}

TEST_F(VliDocument, TimesRevisionAndCheckValues) {
  Doc a;
  a.Add(LAYER_32BPP, 1, L"L");
  // Taken before the save, because the first save is what sets the creation time; this gives its
  // lower bound.
  const time_t before = time(nullptr);
  SaveDoc(a.engine, Path("t.vli"));
  const unsigned long long created = a.engine.CreateTime();
  EXPECT_GE(created, (unsigned long long)before);
  EXPECT_EQ(a.engine.Rev(), 1u);
  const std::string first = ReadText(Path("t.vli"));
  SaveDoc(a.engine, Path("t.vli"));
  // A later save keeps the creation time and only moves the revision on.
  EXPECT_EQ(a.engine.CreateTime(), created);
  EXPECT_EQ(a.engine.Rev(), 2u);
  const std::string second = ReadText(Path("t.vli"));
  const std::string t1 = AttrOf(first, "<CreateTime", "time");
  EXPECT_EQ(t1, std::to_string(created));
  // The check value is computed from the text of the time attribute, so it is verified against
  // that text and not against the engine's number.
  EXPECT_TRUE(DizovTimeHashCorrect(t1, AttrOf(first, "<CreateTime", "timeHash")));
  const std::string when = AttrOf(first, "<CreateTime", "timeString");
  // Nineteen characters are YYYY-MM-DDTHH:MM:SS, with no fraction and no zone suffix.
  ASSERT_EQ(when.size(), 19u) << when;
  EXPECT_EQ(when[4], '-');
  EXPECT_EQ(when[10], 'T');
  EXPECT_EQ(when[16], ':');
  // The local time of the seconds, as strftime writes it.
  const auto strftimeLocal = [](unsigned long long t) {
    const std::time_t tt = std::time_t(int64_t(t));
    std::tm tm{};
    // Uses the time zone of the process, so the expected text follows whatever zone the test
    // machine is set to.
    localtime_r(&tt, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    return std::string(text);
  };
  EXPECT_EQ(when, strftimeLocal(created));
  EXPECT_EQ(AttrOf(second, "<CreateTime", "time"), t1);
  EXPECT_EQ(AttrOf(first, "<UpdateTime", "rev"), "1");
  EXPECT_EQ(AttrOf(second, "<UpdateTime", "rev"), "2");
  EXPECT_TRUE(DizovTimeHashCorrect(AttrOf(second, "<UpdateTime", "time"), AttrOf(second, "<UpdateTime", "timeHash")));
  // timeHash follows timeString.
  EXPECT_LT(second.find("timeString", second.find("<UpdateTime")), second.find("timeHash", second.find("<UpdateTime")));
  // Times past 2038 are stored in 32 bits and read back widened with their sign.
  a.engine.SetCreateTime(0x80000005ull);
  SaveDoc(a.engine, Path("t.vli"));
  // 0x80000005 is 2147483653, which wraps in a signed 32-bit number to 2147483653 - 4294967296 =
  // -2147483643.
  EXPECT_NE(ReadText(Path("t.vli")).find("<CreateTime time=\"-2147483643\""), std::string::npos);
  // The readable string is made from the full value and still names the moment in 2038, although
  // the number beside it is negative.
  EXPECT_EQ(AttrOf(ReadText(Path("t.vli")), "<CreateTime", "timeString"), strftimeLocal(0x80000005ull));
  Doc b;
  CVLIOpenInfo info;
  ASSERT_TRUE(OpenDoc(b.engine, {Path("t.vli"), Path("t.vlibin")}, info));
  // Sign extension turns the stored number into 0xFFFFFFFF80000005, so such a time does not come
  // back as the value that was set.
  EXPECT_EQ(b.engine.CreateTime(), (unsigned long long)(int64_t)int32_t(0x80000005u));
  EXPECT_EQ(b.engine.Rev(), 3u);
}

TEST_F(VliDocument, EmptyStackAndThumbnailSize) {
  Doc a(1000, 500);
  ASSERT_EQ(a.engine.LayerNum(), 0);
  const Saved s = SaveDoc(a.engine, Path("empty.vli"));
  const std::string text = ReadText(s.vli);
  EXPECT_NE(text.find("<Layers active=\"-1\" />"), std::string::npos) << text;
  const ReadEntry thumb = GetEntry(s.bin, "thumb");
  ASSERT_TRUE(thumb.found);
  // 1000x500 scales to 256x128 at 4 bytes a pixel, which is 131072 bytes. The record is written
  // even though there are no layers.
  EXPECT_EQ(thumb.bytes.size(), 256u * 128u * 4u);
  EXPECT_EQ(thumb.header.storage, kPackerZlib);
  // Opening gives one 32-bit layer of the stated size.
  Doc b;
  CVLIOpenInfo info;
  ASSERT_TRUE(OpenDoc(b.engine, s, info));
  EXPECT_EQ(b.engine.Width(), 1000);
  ASSERT_EQ(b.engine.LayerNum(), 1);
  EXPECT_EQ(b.L(0)->Type(), LAYER_32BPP);
}

// The thumbnail record is the document drawn small: the layers over the paper, as the view's
// thumbnail renderer draws them, for an opaque and for a transparent background.
TEST_F(VliDocument, ThumbnailShowsTheLayers) {
  const uint32_t ink = 0xFFC03010u, paper = 0xFF20A040u;
  for (const bool checker : {false, true}) {
    SCOPED_TRACE(checker ? "transparent" : "paper");
    Doc a(300, 200);
    a.engine.checkerBG = checker;
    a.engine.bgColor = TBpp32::FromValue(paper);
    // Ink covers columns 0 to 149 of 300, which is the left half, so the edge falls at thumbnail
    // column 128.
    CDizovLayer* l = a.Add(LAYER_32BPP, 1, L"ink");
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 150; ++x) l->img32.PixelSet(x, y, TBpp32::FromValue(ink));
    l->OnUpdate();
    const Saved s = SaveDoc(a.engine, Path(checker ? "thumb_t.vli" : "thumb_p.vli"));
    const ReadEntry thumb = GetEntry(s.bin, "thumb");
    ASSERT_TRUE(thumb.found);
    ASSERT_EQ(thumb.bytes.size(), 256u * 170u * 4u);
    const auto at = [&](int x, int y) {
      uint32_t v = 0;
      // Rows are packed without padding: pixel (10, 85) starts at byte (85 * 256 + 10) * 4 =
      // 87080. Copying avoids an unaligned read from the string.
      std::memcpy(&v, thumb.bytes.data() + (size_t(y) * 256 + size_t(x)) * 4, 4);
      return v;
    };
    // Both samples lie far from the edge at column 128, so blending from the scaling cannot reach
    // them. They pin real colours, which the comparison with the renderer alone would not do.
    EXPECT_EQ(at(10, 85), ink) << std::hex << at(10, 85);
    // A transparent background comes out as opaque white in the thumbnail, not as zero alpha.
    EXPECT_EQ(at(250, 85), checker ? 0xFFFFFFFFu : paper) << std::hex << at(250, 85);
    CImage32 want;
    ASSERT_TRUE(want.Resize(256, 170));
    CDizovViewMisc::DrawThumbnail(&a.engine, &want);
    // Compared row by row through each row's own address, so nothing is assumed about how the
    // image lays out its rows. The first differing row ends the test.
    for (int y = 0; y < 170; ++y)
      ASSERT_EQ(std::memcmp(want.PixelAddressNC(0, y), thumb.bytes.data() + size_t(y) * 256 * 4, 256 * 4), 0) << y;
  }
}

// The description still names a bin for the 16-bit layer, but its type is empty and the container
// has no such record.
TEST_F(VliDocument, SixteenBitLayerHasEmptyTypeAndIsNotRestored) {
  Doc a;
  a.Add(LAYER_32BPP, 1, L"A");
  a.Add(LAYER_16BPP, 2, L"B");
  const Saved s = SaveDoc(a.engine, Path("d16.vli"));
  EXPECT_NE(ReadText(s.vli).find("bin=\"layer1img\" type=\"\""), std::string::npos);
  EXPECT_FALSE(GetEntry(s.bin, "layer1img").found);
  Doc b;
  CVLIOpenInfo info;
  ASSERT_TRUE(OpenDoc(b.engine, s, info));
  EXPECT_EQ(b.engine.LayerNum(), 1);
  // The list has an entry for each layer in the description, including the one that was not
  // restored, so its indices need not match the opened stack.
  EXPECT_EQ(info.layerTimes.size(), 2u);
}

}  // namespace
