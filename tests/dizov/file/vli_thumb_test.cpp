/*
 * Tests for a document's thumbnail, the parsing of its XML description and the information read
 * from its header. A thumbnail has two halves that must agree: an element with its size and entry
 * name in the description, and the pixels under that name in the binary part. The fixture writes
 * both, well matched or with one replaced, and the readers must give back the picture or refuse it
 * and leave the caller's image alone. The later tests need no binary part.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fstream>

#include "../../support/temp_folder.h"
#include "dizov/file/vli_description.h"
#include "dizov/file/vli_file.h"
#include "dizov/file/vli_thumb.h"
#include "kelm/base/packer.h"
#include "kelm/image/img_32.h"

namespace {

using velmio_test::TempFolder;
using kelm::CDizovFileVLI;

// The longer side becomes 256 and the other is scaled and cut to a whole number, but not below 1:
// 300 x 200 gives 200 * 256 / 300 = 170.67, so 170, and 100000 x 1 gives 1 instead of 0. Small
// canvases are scaled up, and an empty one gets the full box.
TEST(VliThumb, SizeFitsTheCanvasIntoTheBox) {
  const int rows[][4] = {{1000, 500, 256, 128}, {500, 1000, 128, 256}, {100, 100, 256, 256},
                         {1, 1, 256, 256},      {300, 200, 256, 170}, {100000, 1, 256, 1},
                         {0, 0, 256, 256}};
  for (const auto& r : rows) {
    const kelm::NRECT t = kelm::VliThumbSize(r[0], r[1]);
    EXPECT_EQ(t.width, r[2]) << r[0] << " x " << r[1];
    EXPECT_EQ(t.height, r[3]) << r[0] << " x " << r[1];
  }
}

class VliThumbFiles : public ::testing::Test {
 protected:
  VliThumbFiles() : dir("vli_thumb") {}

  // A description with the root size and a thumbnail element, and a binary part whose entries
  // start after `prefix` bytes; returns the binary's length.
  int Write(int tw, int th, const std::string& thumbAttrs = "", int entryBytes = -1, int prefix = 0) {
    // An empty `thumbAttrs` keeps the element that saving filled in, and a negative `entryBytes`
    // keeps the saved pixels; other values replace that half.
    kelm::CImage32 thumb(tw, th);
    // No two pixels are alike: 7 * dx = 1000 * dy needs a dx of at least 1000. At 256 x 256 the
    // largest value is 255 * 7 + 255 * 1000 = 256785, which stays clear of the top byte.
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x) thumb.PixelSetNC(x, y, kelm::TBpp32::FromValue(0xFF000000u | uint32_t(x * 7 + y * 1000)));
    TiXmlElement element("Thumb");
    kelm::CPackerEncode packer;
    EXPECT_TRUE(packer.Open(dir.Wide("packed")));
    // Fills both halves: the attributes of `element` and the pixel entry in `packer`.
    EXPECT_TRUE(kelm::VliSaveThumb(thumb, element, packer));
    EXPECT_TRUE(packer.Save());
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Velmio width=\"1000\" height=\"500\">";
    if (thumbAttrs.empty()) {
      TiXmlPrinter printer;
      element.Accept(&printer);
      xml += printer.CStr();
    } else {
      xml += "<Thumb " + thumbAttrs + "/>";
    }
    xml += "</Velmio>";
    // The unnamed stream is closed at the end of this statement, so the text is on disk before a
    // reader opens it.
    std::ofstream(dir.Path("doc.vli")) << xml;
    description.assign(xml.begin(), xml.end());
    description.push_back('\0');
    auto bytes = dir.Read("packed");
    if (entryBytes >= 0) {
      // A thumbnail entry of another length under the same name.
      std::vector<unsigned char> other(size_t(entryBytes), 7);
      kelm::CPackerEncode p2;
      EXPECT_TRUE(p2.Open(dir.Wide("packed")));
      EXPECT_TRUE(p2.AddData(other.data(), entryBytes, "thumb", kelm::kPackerZlib));
      EXPECT_TRUE(p2.Save());
      bytes = dir.Read("packed");
    }
    // Shifts the entries as the header and description do in a packed file. The returned length
    // counts these bytes too.
    bytes.insert(bytes.begin(), size_t(prefix), uint8_t('v'));
    dir.Write("doc.vlibin", bytes);
    // A copy of the generated picture for the test to compare with; the next call replaces it.
    source = std::make_unique<kelm::CImage32>(thumb);
    return int(bytes.size());
  }

  TempFolder dir;
  std::vector<char> description;
  std::unique_ptr<kelm::CImage32> source;
};

TEST_F(VliThumbFiles, RoundTripAndTheDocumentSize) {
  const int length = Write(256, 128);
  kelm::CImage32 image(3, 3);
  int w = -1, h = -1;
  ASSERT_TRUE(CDizovFileVLI::OpenThumb(image, dir.Wide("doc.vli"), dir.Wide("doc.vlibin"), 0, length, &w, &h));
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 500);
  ASSERT_EQ(image.Width(), 256);
  ASSERT_EQ(image.Height(), 128);
  EXPECT_EQ(image.PixelGet(255, 127), source->PixelGet(255, 127));
  EXPECT_EQ(image.PixelGet(3, 100), source->PixelGet(3, 100));
  // The packed form: entries after the description, read in one step from their offset.
  const int packedLength = Write(128, 256, "", -1, 37);
  (void)packedLength;
  kelm::CImage32 fast(1, 1);
  // The 37 must match the prefix written above, as the entries start there and not at the start of
  // the file.
  ASSERT_TRUE(CDizovFileVLI::OpenThumbFast(fast, description, dir.Wide("doc.vlibin"), 37, 0, &w, &h));
  EXPECT_EQ(fast.Width(), 128);
  EXPECT_EQ(fast.PixelGet(100, 200), source->PixelGet(100, 200));
}

TEST_F(VliThumbFiles, RefusesWhatDoesNotFit) {
  struct Row {
    const char* what;
    std::string attrs;
    int entryBytes;
    int lengthDelta;
    // The root size can be given out although the thumbnail fails. False marks the rows refused
    // for the binary's length, where the size stays at -1.
    bool sizeSet;
  };
  // A 10 x 10 picture takes 400 bytes, so 399 and 401 are both refused. The 257 x 1 entry has its
  // full 1028 bytes, so its width alone is the reason. In the huge row width * height * 4 is past
  // a signed 64-bit number. The malformed height ends in the letter O.
  const Row rows[] = {
      {"binary one byte longer than given", "", -1, -1, false},
      {"binary one byte shorter than given", "", -1, 1, false},
      {"entry one byte short", "width=\"10\" height=\"10\" bin=\"thumb\"", 399, 0, true},
      {"entry one byte long", "width=\"10\" height=\"10\" bin=\"thumb\"", 401, 0, true},
      {"width 0", "width=\"0\" height=\"10\" bin=\"thumb\"", 0, 0, true},
      {"width 257", "width=\"257\" height=\"1\" bin=\"thumb\"", 257 * 4, 0, true},
      {"height malformed", "width=\"10\" height=\"1O\" bin=\"thumb\"", 400, 0, true},
      {"missing entry", "width=\"10\" height=\"10\" bin=\"other\"", 400, 0, true},
      {"huge size", "width=\"2147483647\" height=\"2147483647\" bin=\"thumb\"", 400, 0, true},
  };
  for (const Row& r : rows) {
    const int length = Write(10, 10, r.attrs, r.entryBytes);
    kelm::CImage32 image(3, 3);
    // A resize or a partial read would lose this mark.
    image.PixelSetNC(1, 1, kelm::TBpp32::FromValue(0x12345678u));
    int w = -1, h = -1;
    EXPECT_FALSE(CDizovFileVLI::OpenThumb(image, dir.Wide("doc.vli"), dir.Wide("doc.vlibin"), 0,
                                          length + r.lengthDelta, &w, &h)) << r.what;
    EXPECT_EQ(image.Width(), 3) << r.what;
    EXPECT_EQ(image.PixelGet(1, 1).Value(), 0x12345678u) << r.what;
    EXPECT_EQ(w, r.sizeSet ? 1000 : -1) << r.what;
  }
}

TEST(VliDescription, LimitsAreCheckedBeforeParsing) {
  // The root is a level too: nested(2) is three deep, so nested(limit - 1) is exactly at the
  // limit.
  auto nested = [](int depth) {
    std::string s = "<Velmio>";
    for (int i = 0; i < depth; ++i) s += "<a>";
    for (int i = 0; i < depth; ++i) s += "</a>";
    return s + "</Velmio>";
  };
  struct Row {
    const char* what;
    std::string text;
    bool ok;
  };
  // 0xC3 needs one more byte and 0xE3 0x81 needs a third, and neither gets it.
  const Row rows[] = {
      {"plain", "<?xml version=\"1.0\"?><Velmio width=\"3\"><Layers/></Velmio>", true},
      {"depth at the limit", nested(kelm::kVliMaxDescriptionDepth - 1), true},
      {"depth past the limit", nested(kelm::kVliMaxDescriptionDepth), false},
      {"elements never closed", [] { std::string s; for (int i = 0; i < 100000; ++i) s += "<b>"; return s; }(), false},
      {"not UTF-8", "<Velmio name=\"\xC3\"/>", false},
      {"cut inside a character", "<Velmio name=\"\xE3\x81", false},
      {"empty", "", false},
      {"not XML", "PAC ", false},
  };
  for (const Row& r : rows) {
    TiXmlDocument doc;
    EXPECT_EQ(kelm::VliParseDescription(doc, r.text.data(), r.text.size()), r.ok) << r.what;
    if (!r.ok) {
      // A refused text must leave no nodes in the document.
      EXPECT_EQ(doc.FirstChild(), nullptr) << r.what;
    }
  }
  // The scan itself, on its own.
  const std::string deep = "<a><b/><c>";
  // `<b/>` closes itself, so `<c>` is at level 2 and not 3. The scan minds depth alone: the
  // elements left open do not fail it.
  EXPECT_TRUE(kelm::VliDepthWithin(deep.data(), deep.size(), 2));
  EXPECT_FALSE(kelm::VliDepthWithin(deep.data(), deep.size(), 1));
}

}  // namespace

#include "dizov/file/vli_document_info.h"

namespace {

TEST(VliDocumentInfo, ReadsTheHeaderOfADescription) {
  velmio_test::TempFolder dir("vli_info");
  kelm::CVLIDocumentInfo info;
  EXPECT_EQ(info.dpi, 600);
  EXPECT_FALSE(info.Open(dir.Wide("missing.vli")));
  // Well-formed XML, refused because its root is another element.
  dir.Write("noroot.vli", {'<', 'x', '/', '>'});
  EXPECT_FALSE(info.Open(dir.Wide("noroot.vli")));
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Velmio width=\"1200\" height=\"800\">"
      "<ComicGuide visible=\"true\" dpi=\"350\"/><Layers active=\"1\"><Layer/>"
      "<Layer type=\"vector\"><S type=\"comic\" outerWidth=\"18.2\"/><S type=\"rect\"/>"
      "<S type=\"comic\" innerWidth=\"12.5\" outerWidth=\"14.8\"/><S type=\"comic\" innerWidth=\"x\"/></Layer>"
      "<Layer type=\"folder\"><S type=\"comic\"/></Layer></Layers></Velmio>";
  dir.Write("doc.vli", std::vector<uint8_t>(xml.begin(), xml.end()));
  ASSERT_TRUE(info.Open(dir.Wide("doc.vli")));
  EXPECT_EQ(info.width, 1200);
  EXPECT_EQ(info.height, 800);
  EXPECT_EQ(info.dpi, 0);  // absent from the root: 0, not 600
  // Layers of each type count here, the folder too.
  EXPECT_EQ(info.layerCount, 3);
  // Three comic objects of the vector layer (the folder's is not looked at); the last one
  // stops at its malformed first length, so the second one's values remain.
  EXPECT_EQ(info.comicTemplateCount, 3);
  // The first object has an outerWidth of 18.2; the second one's 14.8 takes its place.
  EXPECT_EQ(info.comicTemplate.innerWidth, 12.5);
  EXPECT_EQ(info.comicTemplate.outerWidth, 14.8);
  EXPECT_TRUE(info.comicGuidePresent);
  EXPECT_EQ(info.comicGuide.dpi, 350);
  // The element names no outerWidth, so 2.0 does not come from the text. The guide's dpi is its
  // own, apart from the root's.
  EXPECT_EQ(info.comicGuide.outerWidth, 2.0);
  info.Clear();
  EXPECT_EQ(info.width, 1);
  EXPECT_EQ(info.dpi, 600);
  EXPECT_EQ(info.layerCount, 0);
  EXPECT_EQ(info.comicGuide.dpi, 350);  // the guide stays
}

}  // namespace
