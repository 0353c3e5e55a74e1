/*
 * Tests for the packed document file: a 20-byte header, then the XML description, then the binary
 * part, joined from two files on disk. The tests write the pair into a temporary folder, merge it
 * and hand the result to the validity checks, the thumbnail reader and the information reader.
 * Headers that a merge would not write are built by hand. Two tests swap a global hook, one for
 * the file steps and one for the clock, and must put the old one back before they end. The last
 * test holds the combined thumbnail and information read against the two separate readers.
 */
#include "dizov/file/vli_pack.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "../../support/temp_folder.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/file/vli_document_info.h"
#include "dizov/file/vli_open_info.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/file/vli_thumb.h"
#include "kelm/base/file.h"
#include "kelm/base/packer.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_32.h"

namespace {

using velmio_test::TempFolder;
using kelm::CDizovFileVLP;
using VliPackBytes = TempFolder::Bytes;

// Gives the 20 header bytes: seven letters and a closing byte, then three 32-bit numbers, lowest
// byte first. A length of 9 becomes 09 00 00 00 and one of 300 becomes 2C 01 00 00. The shifts fix
// this order whatever the machine's own is. The eighth byte is zero in a good header; `last` lets
// a test spoil it.
VliPackBytes Header(uint32_t reserved, uint32_t d, uint32_t b, char last = '\0') {
  VliPackBytes h = {'v', 'l', 'i', 'p', 'a', 'c', 'k', uint8_t(last)};
  for (uint32_t v : {reserved, d, b})
    for (int k = 0; k < 4; ++k) h.push_back(uint8_t(v >> (8 * k)));
  return h;
}

class VliPack : public ::testing::Test {
 protected:
  VliPack() : dir("vli_pack") {}
  // A description naming layer entries and a binary part holding some of them and a thumbnail.
  void WritePair(const std::string& layers) {
    // The root's 500 x 1000 is the document's size and differs from the thumbnail's 2 x 3, so a
    // reader that mixes them up shows. An ASSERT that fails here ends this helper but not the
    // calling test.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Velmio width=\"500\" height=\"1000\">"
                            "<Thumb width=\"2\" height=\"3\" bin=\"thumb\" />" + layers + "</Velmio>";
    dir.Write("doc.vli", VliPackBytes(xml.begin(), xml.end()));
    kelm::CPackerEncode packer;
    ASSERT_TRUE(packer.Open(dir.Wide("doc.vlibin")));
    // Four bytes a pixel make 2 * 3 * 4 = 24, each 0x40, so a pixel reads 0x40404040 whatever the
    // order of its channels.
    const VliPackBytes pixels(2 * 3 * 4, 0x40);
    ASSERT_TRUE(packer.AddData(pixels.data(), int32_t(pixels.size()), "thumb", kelm::kPackerZlib));
    // The one layer entry there is. Layers that name `layer0img` find it, those that name
    // `layer1img` or `missing` do not, and the strict tests rest on that.
    ASSERT_TRUE(packer.AddData("x", 1, "layer0img", kelm::kPackerRaw));
    // The entries must be on disk before the caller merges, since the merge is given the path.
    ASSERT_TRUE(packer.Save());
  }
  TempFolder dir;
};

TEST_F(VliPack, MergedPairIsValidAndGivesItsThumbnail) {
  WritePair("<Layers><Layer type=\"32bpp\" bin=\"layer0img\"/><Layer type=\"folder\" bin=\"none\"/></Layers>");
  ASSERT_TRUE(CDizovFileVLP::Merge(dir.Wide("doc.vli"), dir.Wide("doc.vlibin"), dir.Wide("doc.vlp")));
  const VliPackBytes packed = dir.Read("doc.vlp");
  const VliPackBytes d = dir.Read("doc.vli"), b = dir.Read("doc.vlibin");
  // The sum leaves no room for padding between the parts or for a trailer.
  ASSERT_EQ(packed.size(), 20 + d.size() + b.size());
  EXPECT_EQ(VliPackBytes(packed.begin(), packed.begin() + 20),
            Header(0, uint32_t(d.size()), uint32_t(b.size())));
  EXPECT_TRUE(CDizovFileVLP::IsValid(dir.Wide("doc.vlp")));
  EXPECT_TRUE(CDizovFileVLP::IsValidStrict(dir.Wide("doc.vlp")));
  kelm::CImage32 thumb;
  int w = 0, h = 0;
  ASSERT_TRUE(CDizovFileVLP::OpenThumb(&thumb, dir.Wide("doc.vlp"), &w, &h));
  // The size given out is the root's, not that of the 2 x 3 thumbnail.
  EXPECT_EQ(w, 500);
  EXPECT_EQ(h, 1000);
  EXPECT_EQ(thumb.Width(), 2);
  // The last pixel of the image, so the data was unpacked to its end.
  EXPECT_EQ(thumb.PixelGet(1, 2).Value(), 0x40404040u);
  std::vector<char> text;
  int start = 0, end = 0;
  ASSERT_TRUE(CDizovFileVLP::OpenPrepareMem(dir.Wide("doc.vlp"), text, &start, &end));
  // `start` is the file offset of the binary part and `end` lies just past the last byte.
  EXPECT_EQ(start, int(20 + d.size()));
  EXPECT_EQ(end, int(packed.size()));
  // One byte more than the description: a zero is put after it, so the text can be used as a C
  // string.
  EXPECT_EQ(text.size(), d.size() + 1);
  EXPECT_EQ(text.back(), '\0');
}

// Beyond the lengths, the strict check looks into the binary part: a pixel layer whose entry is
// not there fails the file. Vector and folder layers pass with a missing entry or with none named.
// One missing entry is enough: in the fifth row `layer0img` is found, yet the 1bpp layer's entry
// is not.
TEST_F(VliPack, StrictTestLooksForTheRasterLayersEntries) {
  struct Row {
    const char* layers;
    bool strict;
  };
  const Row rows[] = {
      {"", true},
      {"<Layers/>", true},
      {"<Layers><Layer type=\"vector\" bin=\"missing\"/><Layer type=\"folder\"/></Layers>", true},
      {"<Layers><Layer type=\"8bpp\" bin=\"missing\"/></Layers>", false},
      {"<Layers><Layer type=\"text\" bin=\"layer0img\"/><Layer type=\"1bpp\" bin=\"missing\"/></Layers>", false},
      {"<Layers><Layer type=\"64bpp\" bin=\"layer0img\"/></Layers>", true},
  };
  for (const Row& r : rows) {
    WritePair(r.layers);
    ASSERT_TRUE(CDizovFileVLP::Merge(dir.Wide("doc.vli"), dir.Wide("doc.vlibin"), dir.Wide("doc.vlp")));
    // The lengths in the header fit in each row, so the plain check passes even where the strict
    // one refuses.
    EXPECT_TRUE(CDizovFileVLP::IsValid(dir.Wide("doc.vlp"))) << r.layers;
    EXPECT_EQ(CDizovFileVLP::IsValidStrict(dir.Wide("doc.vlp")), r.strict) << r.layers;
  }
}

// Entries named as left out may be missing, and only those: every other tested layer's entry
// is still required, and the header and the description are tested as before.
TEST_F(VliPack, StrictTestExcusesOnlyTheEntriesLeftOut) {
  // `leftOut` goes to the strict check as the names of entries that may be missing. The binary
  // part holds `thumb` and `layer0img`, so `layer1img` and `layer2img` are absent in these rows.
  // The order of the names does not matter, as the row with `layer2img` first shows.
  struct Row {
    const char* layers;
    std::vector<std::string> leftOut;
    bool strict;
  };
  const Row rows[] = {
      {"<Layers><Layer type=\"8bpp\" bin=\"layer1img\"/></Layers>", {}, false},
      {"<Layers><Layer type=\"8bpp\" bin=\"layer1img\"/></Layers>", {"layer1img"}, true},
      {"<Layers><Layer type=\"8bpp\" bin=\"layer1img\"/></Layers>", {"layer2img"}, false},
      {"<Layers><Layer type=\"32bpp\" bin=\"layer0img\"/><Layer type=\"text\" bin=\"layer1img\"/></Layers>",
       {"layer1img"},
       true},
      // Two entries missing, one of them excused.
      {"<Layers><Layer type=\"1bpp\" bin=\"layer1img\"/><Layer type=\"64bpp\" bin=\"layer2img\"/></Layers>",
       {"layer1img"},
       false},
      {"<Layers><Layer type=\"1bpp\" bin=\"layer1img\"/><Layer type=\"64bpp\" bin=\"layer2img\"/></Layers>",
       {"layer2img", "layer1img"},
       true},
      // An excused entry that is there anyway.
      {"<Layers><Layer type=\"32bpp\" bin=\"layer0img\"/></Layers>", {"layer0img"}, true},
      // The name is matched whole.
      {"<Layers><Layer type=\"32bpp\" bin=\"layer1img\"/></Layers>", {"layer1", "layer1img2", ""}, false},
      // A description that does not parse is refused whatever is excused.
      {"<Layers><Layer type=\"32bpp\" bin=\"layer1img\"/>", {"layer1img"}, false},
  };
  // The merge does not judge the description: the row with the unclosed `Layers` element is joined
  // like the others and refused by the check alone.
  for (const Row& r : rows) {
    WritePair(r.layers);
    ASSERT_TRUE(CDizovFileVLP::Merge(dir.Wide("doc.vli"), dir.Wide("doc.vlibin"), dir.Wide("doc.vlp")));
    EXPECT_EQ(CDizovFileVLP::IsValidStrict(dir.Wide("doc.vlp"), r.leftOut), r.strict) << r.layers;
  }
  // A file that is not whole stays refused.
  EXPECT_FALSE(CDizovFileVLP::IsValidStrict(dir.Write("cut.vlp", Header(0, 10, 0)), {"layer1img"}));
}

// The two functions test different things. IsValid wants 20 plus both lengths to equal the file
// size exactly, but lets a reserved 1 or another eighth byte pass. OpenPrepareMem refuses those
// two, yet accepts a spare byte at the end. Neither may accept lengths that reach past the end of
// the file.
TEST_F(VliPack, HeadersThatDoNotFit) {
  const VliPackBytes text = {'<', 'V', 'e', 'l', 'm', 'i', 'o', '/', '>'};
  struct Row {
    const char* what;
    VliPackBytes bytes;
    // `valid` is the answer expected of IsValid, `prepare` that of OpenPrepareMem.
    bool valid, prepare;
  };
  // The description is 9 bytes long, so the whole file has 20 + 9 = 29 bytes, the long one 30 and
  // the short one 28. The lambdas below are called on the spot, so each row holds finished bytes.
  VliPackBytes body = text;
  const Row rows[] = {
      {"whole",
       [&] {
         VliPackBytes h = Header(0, 9, 0);
         h.insert(h.end(), body.begin(), body.end());
         return h;
       }(),
       true, true},
      {"empty parts", Header(0, 0, 0), true, true},
      {"one byte more",
       [&] {
         VliPackBytes h = Header(0, 9, 0);
         h.insert(h.end(), body.begin(), body.end());
         h.push_back(0);
         return h;
       }(),
       false, true},
      {"one byte short",
       [&] {
         VliPackBytes h = Header(0, 9, 0);
         h.insert(h.end(), body.begin(), body.end() - 1);
         return h;
       }(),
       false, false},
      {"reserved 1",
       [&] {
         VliPackBytes h = Header(1, 9, 0);
         h.insert(h.end(), body.begin(), body.end());
         return h;
       }(),
       true, false},
      {"magic without its zero",
       [&] {
         VliPackBytes h = Header(0, 9, 0, 'X');
         h.insert(h.end(), body.begin(), body.end());
         return h;
       }(),
       true, false},
      // 20 + 0xFFFFFFFF + 30 wraps to 49 in 32 bits: the file's size, yet nothing fits.
      {"lengths that wrap",
       [&] {
         // The true sum is 4294967345. Less 2^32 it is 49, and the header with 29 more bytes makes
         // a file of just that size, so a sum kept in 32 bits would let it through.
         VliPackBytes h = Header(0, 0xFFFFFFFFu, 30);
         h.insert(h.end(), 29, 'x');
         return h;
       }(),
       false, false},
      {"shorter than a header", VliPackBytes{'v', 'l', 'i'}, false, false},
  };
  for (const Row& r : rows) {
    const std::wstring path = dir.Write("x.vlp", r.bytes);
    EXPECT_EQ(CDizovFileVLP::IsValid(path), r.valid) << r.what;
    std::vector<char> d;
    int s = 0, e = 0;
    EXPECT_EQ(CDizovFileVLP::OpenPrepareMem(path, d, &s, &e), r.prepare) << r.what;
    kelm::CImage32 thumb(1, 1);
    int w = -1, h = -1;
    EXPECT_FALSE(CDizovFileVLP::OpenThumb(&thumb, path, &w, &h)) << r.what;  // none has a thumbnail
    if (!r.prepare) {
      // The document readers refuse what preparing refuses.
      kelm::CDizovEngineParam param;
      kelm::CDizovEngine doc(param);
      kelm::CVLIOpenInfo info;
      EXPECT_FALSE(CDizovFileVLP::Open(&doc, path, nullptr, &info, nullptr)) << r.what;
      // A refused open must leave the document without layers, not half filled.
      EXPECT_EQ(doc.LayerNum(), 0) << r.what;
      kelm::CVLIDocumentInfo di;
      EXPECT_FALSE(CDizovFileVLP::OpenDocumentInfo(path, &di)) << r.what;
    }
  }
  // The same 20 bytes pass the plain check as "empty parts" above, because their lengths fit; the
  // strict check also needs a description that parses.
  EXPECT_FALSE(CDizovFileVLP::IsValidStrict(dir.Write("e.vlp", Header(0, 0, 0))));  // empty text: no XML
  EXPECT_FALSE(CDizovFileVLP::IsValid(dir.Wide("missing.vlp")));
}

// A missing binary part is no error: the merge writes its length as 0 and the file ends after the
// description. An output folder that does not exist is one.
TEST_F(VliPack, MergeOfAMissingBinaryAndFailedMerges) {
  WritePair("");
  ASSERT_TRUE(CDizovFileVLP::Merge(dir.Wide("doc.vli"), dir.Wide("none.vlibin"), dir.Wide("doc.vlp")));
  const VliPackBytes d = dir.Read("doc.vli");
  const VliPackBytes packed = dir.Read("doc.vlp");
  EXPECT_EQ(packed.size(), 20 + d.size());
  EXPECT_EQ(VliPackBytes(packed.begin(), packed.begin() + 20), Header(0, uint32_t(d.size()), 0));
  EXPECT_FALSE(CDizovFileVLP::Merge(dir.Wide("doc.vli"), dir.Wide("doc.vlibin"), dir.Wide("no/folder.vlp")));
  // A merge that fails while writing leaves the previous packed file whole, and no temporary.
  const kelm::TFileHook old = kelm::NSetFileHook([](kelm::TFileStep step, int64_t) { return step != kelm::TFileStep::kWrite; });
  // The hook answers false for the write step and true for the others, so the writing is what
  // fails here, not the reading of the inputs.
  EXPECT_FALSE(CDizovFileVLP::Merge(dir.Wide("doc.vli"), dir.Wide("doc.vlibin"), dir.Wide("doc.vlp")));
  // The check above is an EXPECT and not an ASSERT: a return before this line would leave the hook
  // in force for later tests.
  kelm::NSetFileHook(old);
  // The earlier file was joined without a binary part, while this merge was given the existing
  // `doc.vlibin`, so one that got through would have changed these bytes.
  EXPECT_EQ(dir.Read("doc.vlp"), packed);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"doc.vli", "doc.vlibin", "doc.vlp"}));
}

// The joined file is tested under its temporary name: one that fails never replaces the output.
TEST_F(VliPack, StrictMergeReplacesOnlyWithAWholeFile) {
  // `output` is the merge's target and `error` its result, 0 for success. The second row can be
  // joined, but its `layer1img` is not in the binary part, so the check refuses it. The third
  // cannot be written, as its folder does not exist.
  struct Row {
    const char* layers;
    const char* output;
    int error;
  };
  const Row rows[] = {
      {"<Layers><Layer type=\"32bpp\" bin=\"layer0img\"/></Layers>", "doc.vlp", 0},
      {"<Layers><Layer type=\"32bpp\" bin=\"layer1img\"/></Layers>", "doc.vlp", kelm::CVLISaveInfo::kErrorMergeCheck},
      {"<Layers><Layer type=\"32bpp\" bin=\"layer0img\"/></Layers>", "no/doc.vlp", kelm::CVLISaveInfo::kErrorMerge},
  };
  const VliPackBytes previous = {'o', 'l', 'd'};
  // The clock stands still: the steps' figures are 0 exactly, whatever the machine's load, and
  // 99 left in place means a figure was not written.
  const kelm::TTickSource savedTick = kelm::SetTickSource([]() -> uint64_t { return 500; });
  for (const Row& r : rows) {
    // Written again for each row, since the first row's merge replaces it.
    dir.Write("doc.vlp", previous);
    WritePair(r.layers);
    uint64_t mergeMs = 99, checkMs = 99;
    EXPECT_EQ(CDizovFileVLP::MergeStrict(dir.Wide("doc.vli"), dir.Wide("doc.vlibin"), dir.Wide(r.output), &mergeMs, &checkMs),
              r.error)
        << r.layers;
    // The merge's figure is written in all three rows, the failed ones too. The check's figure is
    // looked at just in the row that succeeds, since a failed merge may end before any check.
    EXPECT_EQ(mergeMs, 0u);
    if (r.error == 0) {
      EXPECT_TRUE(CDizovFileVLP::IsValidStrict(dir.Wide("doc.vlp")));
      EXPECT_EQ(checkMs, 0u);
    } else {
      // This holds for the third row as well, whose target is elsewhere: the old file beside the
      // inputs must not change either.
      EXPECT_EQ(dir.Read("doc.vlp"), previous) << r.layers;
    }
    // The exact list shows that the temporary file is gone, whether it became the output or was
    // given up.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"doc.vli", "doc.vlibin", "doc.vlp"})) << r.layers;
  }
  // Reached even when a row fails, because the loop itself uses EXPECT; an ASSERT there would
  // leave the clock standing for later tests.
  kelm::SetTickSource(savedTick);
}

// A page of a project takes its thumbnail and header information from one read of the file:
// both must be exactly what the two separate readers give, for whole and broken pages alike.
TEST_F(VliPack, ThumbnailWithInformationEqualsTheSeparateReaders) {
  // After this call `doc.vli` alone is rewritten and `doc.vlibin` stays, so the rows differ by
  // their description and nothing else.
  WritePair("");  // the binary part: a 2 x 3 thumbnail under "thumb"
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Velmio width=\"500\" height=\"1000\" dpi=\"350\">";
  const std::string thumb = "<Thumb width=\"2\" height=\"3\" bin=\"thumb\" />";
  const std::string comic =
      "<Layers><Layer type=\"32bpp\"/><Layer type=\"vector\"><S type=\"comic\" innerWidth=\"18\" "
      "innerHeight=\"26.8\" outerWidth=\"21\" outerHeight=\"29.7\" cutSize=\"0.5\" open=\"true\" "
      "openOffset=\"1\"/></Layer></Layers><ComicGuide/>";
  const std::string good = head + thumb + comic + "</Velmio>";
  // The two answers are independent: a page may give its information without a thumbnail, or a
  // thumbnail without its information.
  struct Row {
    const char* what;
    std::string description;
    bool thumb, info;
  };
  const Row rows[] = {
      {"whole", good, true, true},
      {"a second comic whose size is not a number",
       head + thumb + "<Layers><Layer type=\"vector\"><S type=\"comic\" outerWidth=\"21\"/><S type=\"comic\" "
                      "outerWidth=\"wide\"/></Layer></Layers></Velmio>",
       true, true},
      {"no thumbnail element", head + comic + "</Velmio>", false, true},
      {"thumbnail entry not in the binary part",
       head + "<Thumb width=\"2\" height=\"3\" bin=\"none\" />" + comic + "</Velmio>", false, true},
      {"another root", "<Other width=\"5\"/>", false, false},
      {"not XML", "not <xml", false, false},
      {"empty", "", false, false},
      {"a zero, then bytes that are not UTF-8", good + std::string(1, '\0') + "\xff\xfe", true, false},
      {"a zero, then text", good + std::string(1, '\0') + "<Velmio width=\"1\">", true, true},
  };
  // The last two rows set the readers apart. Bytes after the zero that are not UTF-8 fail the
  // information but not the thumbnail, while plain text there fails neither.
  for (const Row& r : rows) {
    dir.Write("doc.vli", VliPackBytes(r.description.begin(), r.description.end()));
    ASSERT_TRUE(CDizovFileVLP::Merge(dir.Wide("doc.vli"), dir.Wide("doc.vlibin"), dir.Wide("x.vlp"))) << r.what;
    const std::wstring path = dir.Wide("x.vlp");
    // Both images start with the same size and pixel, so they still compare equal when both reads
    // fail, and a read that touched just one of them shows.
    kelm::CImage32 alone(1, 1), both(1, 1);
    alone.Fill(kelm::TBpp32::FromValue(0x12345678u));  // a failed read leaves it
    both.Fill(kelm::TBpp32::FromValue(0x12345678u));
    int w1 = -1, h1 = -1, w2 = -1, h2 = -1;
    const bool thumbAlone = CDizovFileVLP::OpenThumb(&alone, path, &w1, &h1);
    kelm::CVLIDocumentInfo infoAlone, infoBoth;
    infoAlone.width = infoBoth.width = 77;  // a reader that fails early leaves it
    const bool read = CDizovFileVLP::OpenDocumentInfo(path, &infoAlone);
    // Starts as the opposite of the expected answer, so the comparison below fails if the combined
    // call does not write it.
    bool infoRead = !read;
    EXPECT_EQ(CDizovFileVLP::OpenThumb(&both, path, &w2, &h2, &infoBoth, &infoRead), thumbAlone) << r.what;
    EXPECT_EQ(thumbAlone, r.thumb) << r.what;
    EXPECT_EQ(infoRead, read) << r.what;
    EXPECT_EQ(read, r.info) << r.what;
    EXPECT_TRUE(both.IsSame(&alone)) << r.what;
    // If neither call gives a size, both sides are still at -1; if just one does, they differ.
    EXPECT_EQ(w2, w1) << r.what;
    EXPECT_EQ(h2, h1) << r.what;
    const kelm::CVLIDocumentInfo &a = infoAlone, &b = infoBoth;
    EXPECT_EQ(b.width, a.width) << r.what;
    EXPECT_EQ(b.height, a.height) << r.what;
    EXPECT_EQ(b.dpi, a.dpi) << r.what;
    EXPECT_EQ(b.layerCount, a.layerCount) << r.what;
    EXPECT_EQ(b.comicTemplateCount, a.comicTemplateCount) << r.what;
    EXPECT_EQ(b.comicTemplate.innerWidth, a.comicTemplate.innerWidth) << r.what;
    EXPECT_EQ(b.comicTemplate.innerHeight, a.comicTemplate.innerHeight) << r.what;
    EXPECT_EQ(b.comicTemplate.outerWidth, a.comicTemplate.outerWidth) << r.what;
    EXPECT_EQ(b.comicTemplate.outerHeight, a.comicTemplate.outerHeight) << r.what;
    EXPECT_EQ(b.comicTemplate.cutSize, a.comicTemplate.cutSize) << r.what;
    EXPECT_EQ(b.comicTemplate.open, a.comicTemplate.open) << r.what;
    EXPECT_EQ(b.comicTemplate.openOffset, a.comicTemplate.openOffset) << r.what;
    EXPECT_EQ(b.comicGuidePresent, a.comicGuidePresent) << r.what;
    EXPECT_EQ(b.comicGuide.outerWidth, a.comicGuide.outerWidth) << r.what;
  }
  // Worked values of the whole page, and a file that is no packed document at all.
  dir.Write("doc.vli", VliPackBytes(good.begin(), good.end()));
  ASSERT_TRUE(CDizovFileVLP::Merge(dir.Wide("doc.vli"), dir.Wide("doc.vlibin"), dir.Wide("x.vlp")));
  kelm::CImage32 image;
  kelm::CVLIDocumentInfo info;
  bool infoRead = false;
  int w = 0, h = 0;
  ASSERT_TRUE(CDizovFileVLP::OpenThumb(&image, dir.Wide("x.vlp"), &w, &h, &info, &infoRead));
  EXPECT_TRUE(infoRead);
  EXPECT_EQ(image.PixelGet(1, 2).Value(), 0x40404040u);
  // The loop compares the readers with each other, so an error they share would pass it. These
  // numbers are held against the page's text: 350 from the root, two `Layer` elements and one
  // comic object 21 wide.
  EXPECT_EQ(info.dpi, 350);
  EXPECT_EQ(info.layerCount, 2);
  EXPECT_EQ(info.comicTemplateCount, 1);
  EXPECT_EQ(info.comicTemplate.outerWidth, 21.0);
  EXPECT_TRUE(info.comicTemplate.open);
  info.width = 77;
  // Set to true first, so the false below must have been written by the call.
  infoRead = true;
  EXPECT_FALSE(CDizovFileVLP::OpenThumb(&image, dir.Write("bad.vlp", Header(1, 0, 0)), &w, &h, &info, &infoRead));
  EXPECT_FALSE(infoRead);
  EXPECT_EQ(info.width, 77) << "a file that is not a packed document leaves the information alone";
}

}  // namespace
