// Opening documents: the modes of the open info, the repairs the opener makes, and tables of
// descriptions that are malformed, cut short or paired with the wrong binary part.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../../support/temp_folder.h"
#include "doc_fixture.h"
#include "kelm/base/dpi_limits.h"
#include "kelm/base/packer.h"

namespace {

using namespace velmio_test;
using namespace kelm;

std::string Description(const std::string& layers, const std::string& root = "width=\"300\" height=\"200\"",
                        const std::string& active = "0") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Velmio " + root + "><Layers active=\"" + active + "\">" +
         layers + "</Layers></Velmio>";
}

class VliOpen : public ::testing::Test {
 protected:
  TempFolder folder{"vliopen"};
  std::wstring Path(const std::string& name) { return folder.Wide(name); }
  // Opens a description text, with the binary part of an earlier save when given.
  bool OpenText(CDizovEngine& doc, const std::string& text, CVLIOpenInfo& info,
                const std::wstring& bin = L"") {
    WriteDocBytes(Path("text.vli"), text);
    const std::wstring b = bin.empty() ? Path("none.vlibin") : bin;
    return CDizovFileVLI::Open(doc, Path("text.vli"), b, 0, int(GetFileSize(b)), nullptr, info, nullptr);
  }
  // A small document: a 32-bit layer (id 1), a folder (id 2) holding an 8-bit layer (id 3), a
  // hidden 1-bit layer (id 4).
  void Small(Doc& d) {
    CDizovLayer* a = d.Add(LAYER_32BPP, 1, L"A");
    Paint(*a, 11);
    CDizovLayer* c = d.Add(LAYER_8BPP, 3, L"C");
    Paint(*c, 12);
    c->SetParentID(2);
    d.Add(LAYER_FOLDER, 2, L"F")->SetMode(BLEND_THROUGH);
    CDizovLayer* h = d.Add(LAYER_1BPP, 4, L"H");
    Paint(*h, 13);
    h->SetVisible(false);
  }
};

bool Empty32(const CDizovLayer& l) { return l.img32.ColoredRect().width <= 0; }

TEST_F(VliOpen, PixelSelectionTable) {
  Doc a;
  Small(a);
  const Saved s = SaveDoc(a.engine, Path("small.vli"));
  struct Row {
    const char* what;
    bool loadPixels;
    int pixelLayerIndex;
    bool skipHidden;
    bool wrongSize;
    std::vector<bool> pixels;  // per layer index
    std::vector<std::wstring> missing;
  } rows[] = {
      {"all", true, -1, false, false, {true, true, false, true}, {}},
      {"only index 1", true, 1, false, false, {false, true, false, false}, {}},
      {"only index 3", true, 3, false, false, {false, false, false, true}, {}},
      {"no pixels", false, -1, false, false, {false, false, false, false}, {}},
      {"skip hidden", true, -1, true, false, {true, true, false, false}, {}},
      {"wrong binary size", true, -1, false, true, {false, false, false, false}, {L"A", L"C", L"H"}},
  };
  for (const Row& r : rows) {
    Doc b;
    CVLIOpenInfo info;
    info.loadPixels = r.loadPixels;
    info.pixelLayerIndex = r.pixelLayerIndex;
    info.skipHiddenPixels = r.skipHidden;
    const int length = int(GetFileSize(s.bin)) + (r.wrongSize ? 1 : 0);
    ASSERT_TRUE(CDizovFileVLI::Open(b.engine, s.vli, s.bin, 0, length, nullptr, info, nullptr)) << r.what;
    ASSERT_EQ(b.engine.LayerNum(), 4) << r.what;
    EXPECT_EQ(info.missingLayers, r.missing) << r.what;
    for (int i = 0; i < 4; ++i) {
      CDizovLayer& l = *b.L(i);
      EXPECT_EQ(l.Width(), 300) << r.what << " " << i;
      bool has = false;
      if (l.Is32Bpp()) has = !Empty32(l);
      if (l.Is8Bpp()) has = l.img8.ColoredRect().width > 0;
      if (l.Is1Bpp()) has = l.img1.ColoredRect().width > 0;
      EXPECT_EQ(has, r.pixels[size_t(i)]) << r.what << " layer " << i;
    }
  }
}

TEST_F(VliOpen, InsertShiftsIdsAndActivatesTheLastInserted) {
  // The source: layer 2 inside folder 1, below it.
  Doc s2;
  CDizovLayer* in2 = s2.Add(LAYER_32BPP, 2, L"Inner");
  in2->SetParentID(1);
  s2.Add(LAYER_FOLDER, 1, L"Folder")->SetMode(BLEND_THROUGH);
  const Saved saved = SaveDoc(s2.engine, Path("ins.vli"));

  Doc target(500, 400);
  target.Add(LAYER_32BPP, 7, L"Seven");
  target.Add(LAYER_32BPP, 3, L"Three");
  CVLIOpenInfo info;
  info.insertLayers = true;
  ASSERT_TRUE(OpenDoc(target.engine, saved, info));
  ASSERT_EQ(target.engine.LayerNum(), 4);
  EXPECT_EQ(target.engine.Width(), 500);  // settings not read
  const CDizovLayer* a = target.engine.FindLayerByID(2 + 8);
  const CDizovLayer* b = target.engine.FindLayerByID(1 + 8);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->Name(), L"Inner");
  EXPECT_EQ(a->ParentID(), 1 + 8);
  EXPECT_EQ(b->Name(), L"Folder");
  EXPECT_EQ(b->ParentID(), -1);
  EXPECT_EQ(target.engine.ActiveLayer(), b);  // the last element read
  EXPECT_EQ(target.engine.FindLayerIndexByID(10) + 1, target.engine.FindLayerIndexByID(9));
  // Inserted layers are fitted to the document.
  EXPECT_EQ(a->Width(), 500);
  EXPECT_EQ(a->Height(), 400);
}

TEST_F(VliOpen, UpdateReloadsLayersById) {
  Doc a;
  Small(a);
  const Saved s = SaveDoc(a.engine, Path("upd.vli"));
  Doc b;
  Small(b);
  b.L(0)->img32.Clear();
  b.L(0)->SetName(L"Renamed");
  b.L(1)->SetAlpha(3);
  CVLIOpenInfo info;
  info.updateLayers = true;
  ASSERT_TRUE(OpenDoc(b.engine, s, info));
  EXPECT_EQ(b.engine.LayerNum(), 4);
  EXPECT_EQ(b.L(0)->Name(), L"A");
  EXPECT_EQ(b.L(1)->Alpha(), 255);
  EXPECT_TRUE(SamePixels(a.L(0)->img32, b.L(0)->img32));
}

// Records are read ahead for as many elements as a stack holds layers; an element past those
// that does update a layer still gets its pixels.
TEST_F(VliOpen, ElementPastTheRecordsReadAheadStillGetsPixels) {
  Doc a(40, 30);
  Paint(*a.Add(LAYER_32BPP, 1, L"One"), 77);
  const Saved s = SaveDoc(a.engine, Path("many.vli"));
  std::string text = ReadBytes(s.vli);
  const size_t at = text.find("<Layer "), end = text.find("/>", at) + 2;
  const std::string element = text.substr(at, end - at);
  std::string many;
  for (int i = 0; i < CDizovEngine::kMaxLayers + 6; ++i) {
    std::string e = element;
    const size_t id = e.find(" id=\"1\"");
    e.replace(id, 7, " id=\"" + std::to_string(i + 100) + "\"");
    many += e;
  }
  many += element;  // the last one names the document's layer 1
  text.replace(at, end - at, many);
  Doc b(40, 30);
  b.Add(LAYER_32BPP, 1, L"Cleared");
  CVLIOpenInfo info;
  info.updateLayers = true;
  ASSERT_TRUE(OpenText(b.engine, text, info, s.bin));
  EXPECT_TRUE(info.missingLayers.empty());
  EXPECT_EQ(b.L(0)->Name(), L"One");
  EXPECT_TRUE(SamePixels(a.L(0)->img32, b.L(0)->img32));
}

TEST_F(VliOpen, RepairsIdsParentsActiveAndOffsets) {
  struct Row {
    const char* what;
    std::string layers;
    std::string active;
    int expectActive;
  } rows[] = {
      {"active past the end", "<Layer width=\"10\" height=\"10\" id=\"1\" type=\"32bpp\"/>", "99", 0},
      {"active negative", "<Layer width=\"10\" height=\"10\" id=\"1\" type=\"32bpp\"/><Layer width=\"10\" height=\"10\" id=\"2\" type=\"32bpp\"/>", "-5", 0},
      {"active malformed", "<Layer width=\"10\" height=\"10\" id=\"1\" type=\"32bpp\"/><Layer width=\"10\" height=\"10\" id=\"2\" type=\"32bpp\"/>", "1x", 0},
      {"active in range", "<Layer width=\"10\" height=\"10\" id=\"1\" type=\"32bpp\"/><Layer width=\"10\" height=\"10\" id=\"2\" type=\"32bpp\"/>", "1", 1},
  };
  for (const Row& r : rows) {
    Doc d;
    CVLIOpenInfo info;
    ASSERT_TRUE(OpenText(d.engine, Description(r.layers, "width=\"300\" height=\"200\"", r.active), info)) << r.what;
    EXPECT_EQ(d.engine.ActiveIndex(), r.expectActive) << r.what;
  }
  // Duplicate ids come out different; no parent chain goes round (parent loops themselves
  // refuse the open: vli_open_scratch_test.cpp).
  Doc d;
  CVLIOpenInfo info;
  ASSERT_TRUE(OpenText(d.engine,
                       Description("<Layer width=\"10\" height=\"10\" id=\"5\" type=\"32bpp\"/>"
                                   "<Layer width=\"10\" height=\"10\" id=\"5\" type=\"32bpp\"/>"
                                   "<Layer width=\"10\" height=\"10\" id=\"7\" parentId=\"5\" type=\"folder\"/>"
                                   "<Layer width=\"10\" height=\"10\" id=\"8\" parentId=\"7\" type=\"folder\"/>"
                                   "<Layer width=\"10\" height=\"10\" id=\"9\" parentId=\"12\" type=\"folder\"/>"),
                       info));
  ASSERT_EQ(d.engine.LayerNum(), 5);
  EXPECT_NE(d.L(0)->ID(), d.L(1)->ID());
  for (int i = 0; i < 5; ++i) {
    int parent = d.L(i)->ParentID(), steps = 0;
    while (parent != -1 && steps < 10) {
      const CDizovLayer* up = d.engine.FindLayerByID(parent);
      parent = up != nullptr ? up->ParentID() : -1;
      ++steps;
    }
    EXPECT_LT(steps, 10) << "layer " << i << " is on a parent loop";
  }
}

TEST_F(VliOpen, OffGridOffsetIsReLaid) {
  for (const int ofs : {64, 128, -256, 7}) {
    Doc a;
    CDizovLayer* l = a.Add(LAYER_32BPP, 1, L"L");
    Paint(*l, 21);
    l->SetOffset(ofs, 0);
    const Saved s = SaveDoc(a.engine, Path("ofs.vli"));
    Doc b;
    CVLIOpenInfo info;
    ASSERT_TRUE(OpenDoc(b.engine, s, info));
    // The oracle: the same layer given the move of nothing here.
    if (ofs % 128 != 0) a.L(0)->Move(0, 0);
    EXPECT_EQ(b.L(0)->OfsX(), a.L(0)->OfsX()) << ofs;
    EXPECT_EQ(b.L(0)->Width(), a.L(0)->Width()) << ofs;
    EXPECT_TRUE(SamePixels(a.L(0)->img32, b.L(0)->img32)) << ofs;
    if (ofs % 128 == 0) {
      EXPECT_EQ(b.L(0)->OfsX(), ofs);
    }
  }
}

TEST_F(VliOpen, DescriptionLevelEdgeCases) {
  Doc d;
  CVLIOpenInfo info;
  std::string snaps;
  for (int i = 0; i < 12; ++i) snaps += "<Snap type=\"para\" rad=\"" + std::to_string(i) + "\"/>";
  snaps += "";
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Velmio width=\"300\" height=\"200\" dpi=\"abc\" bgColorR=\"1\">"
      "<Snaps>" + snaps + "</Snaps>"
      "<Guides><Guide dir=\"1\" pos=\"2.5\"/></Guides>"
      "<ICCProfiles enabled=\"true\" renderingIntent=\"Perceptual\"/>"
      "<Animation onionSkin=\"true\" fps=\"x\"/>"
      "<Layers><Layer width=\"10\" height=\"10\" mode=\"add\" uiColor=\"#12345\" type=\"32bpp\"/>"
      "<Layer width=\"10\" height=\"10\" mode=\"normal\" lumi=\"false\" uiColor=\"A0B0C0\" type=\"32bpp\"/>"
      "<Layer width=\"10\" height=\"10\" halftoneType=\"xline\" halftoneLine=\"abc\" halftoneDensityType=\"step\" "
      "halftoneDensityValue=\"q\" type=\"8bpp\"/></Layers></Velmio>";
  d.engine.CMS()->intent = CDizovEngineCMS::INTENTTYPE_SATURATION;
  ASSERT_TRUE(OpenText(d.engine, text, info));
  EXPECT_EQ(d.engine.snaps.size(), 10u);
  EXPECT_EQ(d.engine.snaps[9].angle, 9.0);
  ASSERT_EQ(d.engine.guides.size(), 1u);
  EXPECT_EQ(d.engine.guides[0].color, TBpp32::FromValue(0xFF00E0E0u));
  EXPECT_EQ(d.engine.CMS()->intent, CDizovEngineCMS::INTENTTYPE_SATURATION);
  EXPECT_TRUE(d.engine.CMS()->enabled);
  EXPECT_TRUE(d.engine.Animation()->enabled);
  EXPECT_EQ(d.engine.Animation()->fps, 24);
  EXPECT_EQ(d.engine.Dpi(), CDizovCore::kDpiDefault);  // a malformed number outside the layers: default
  ASSERT_EQ(d.engine.LayerNum(), 3);
  EXPECT_TRUE(d.L(0)->Prop().lumi);  // "add" without "lumi"
  EXPECT_EQ(d.L(0)->UIColor(), TBpp32::FromValue(0xFF000000u));
  EXPECT_EQ(d.L(1)->UIColor(), TBpp32::FromValue(0xFFA0B0C0u));
  EXPECT_EQ(d.L(2)->HalftoneType(), HALFTONE_XLINE);
  EXPECT_EQ(d.L(2)->HalftoneLine(), 60);
  EXPECT_EQ(d.L(2)->Prop().halftoneDensityType, 1);
  EXPECT_EQ(d.L(2)->Prop().halftoneDensityValue, 10);
  // "enabled" wins over "onionSkin"; a vanish ruler takes at most four points.
  Doc e;
  CVLIOpenInfo info2;
  ASSERT_TRUE(OpenText(e.engine,
                       "<Velmio width=\"30\" height=\"20\"><Animation onionSkin=\"true\" enabled=\"false\"/><Snaps>"
                       "<Snap type=\"vanish\"><point x=\"1\" y=\"2\"/><point x=\"3\" y=\"4\"/><point/><point/><point/><point/></Snap>"
                       "<Snap type=\"vanish\"><point x=\"1\" y=\"2\"/><point x=\"3\" y=\"4\"/></Snap>"
                       "<Snap type=\"radial\" x=\"12.9\" y=\"-3.7\"/><Snap name=\"n\"/></Snaps></Velmio>",
                       info2));
  EXPECT_FALSE(e.engine.Animation()->enabled);
  ASSERT_EQ(e.engine.snaps.size(), 4u);
  EXPECT_EQ(e.engine.snaps[0].vanishNum, 4);
  EXPECT_EQ(e.engine.snaps[1].vanishNum, 2);
  EXPECT_EQ(e.engine.snaps[2].centerX, 12);
  EXPECT_EQ(e.engine.snaps[2].centerY, -3);
  EXPECT_EQ(e.engine.snaps[3].type, CSnapData::TYPE_PARALLEL);
  EXPECT_EQ(e.engine.snaps[3].name, L"n");
  EXPECT_EQ(e.engine.LayerNum(), 1);  // no "Layers": one 32-bit layer
}

// One row per way a description can be wrong. Refused rows leave the document as it was.
TEST_F(VliOpen, MalformedDescriptionTable) {
  const std::string ok32 = "<Layer name=\"ok\" width=\"10\" height=\"10\" type=\"32bpp\"/>";
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<a>";
  struct Row {
    const char* what;
    std::string text;
    bool result;
    int layers;     // after the open (-1: untouched)
    int timeRows;   // layerTimes entries
    int dpi = -1;   // the document's after the open (-1: not looked at)
  } rows[] = {
      {"empty file", "", false, -1, 0},
      {"not XML", "<Velmio width=\"3\"", false, -1, 0},
      {"too deep", "<Velmio width=\"3\" height=\"3\">" + deep, false, -1, 0},
      {"not UTF-8", "<Velmio width=\"3\" height=\"3\" x=\"\xff\xfe\"/>", false, -1, 0},
      {"root width 0", Description(ok32, "width=\"0\" height=\"200\""), false, -1, 0},
      {"root width negative", Description(ok32, "width=\"-4\" height=\"200\""), false, -1, 0},
      {"root width 32761", Description(ok32, "width=\"32761\" height=\"200\""), false, -1, 0},
      {"root height malformed", Description(ok32, "width=\"30\" height=\"2e3\""), false, -1, 0},
      {"root size absent", Description(ok32, "dpi=\"3\""), false, -1, 0},
      {"root width 32760", Description(ok32, "width=\"32760\" height=\"1\""), true, 1, 1},
      {"no root", "<Other/>", true, 1, 0},
      {"no layers", "<Velmio width=\"30\" height=\"20\"/>", true, 1, 0},
      {"layer width 0", Description("<Layer width=\"0\" height=\"10\" type=\"32bpp\"/>" + ok32), true, 1, 1},
      {"layer width negative", Description("<Layer width=\"-3\" height=\"10\" type=\"32bpp\"/>" + ok32), true, 1, 1},
      {"layer width 32761", Description("<Layer width=\"32761\" height=\"10\" type=\"32bpp\"/>" + ok32), true, 1, 1},
      {"layer width malformed", Description("<Layer width=\"1O\" height=\"10\" type=\"32bpp\"/>" + ok32), true, 1, 1},
      {"unknown kind", Description("<Layer width=\"10\" height=\"10\" type=\"16bpp\"/>" + ok32), true, 1, 2},
      {"no kind", Description("<Layer width=\"10\" height=\"10\"/>" + ok32), true, 1, 2},
      {"malformed alpha", Description("<Layer width=\"10\" height=\"10\" alpha=\"x\" type=\"32bpp\"/>" + ok32), true, 1, 2},
      {"malformed colour", Description("<Layer width=\"10\" height=\"10\" color=\"FFZ\" type=\"1bpp\"/>" + ok32), true, 1, 2},
      {"offset wraps", Description("<Layer width=\"300\" height=\"10\" ofsx=\"2147483600\" type=\"32bpp\"/>" + ok32), true, 1, 2},
      {"id out of range", Description("<Layer width=\"10\" height=\"10\" id=\"99999999999\" type=\"32bpp\"/>" + ok32), true, 1, 2},
      {"mask too large", Description("<Layer width=\"10\" height=\"10\" type=\"32bpp\"><LayerMask width=\"40000\" height=\"3\"/></Layer>" + ok32), true, 2, 2},
      // A resolution past what a new document may have is bounded (it sizes halftone cells).
      {"dpi 2^31 - 1", Description(ok32, "width=\"30\" height=\"20\" dpi=\"2147483647\""), true, 1, 1, kDpiMax},
      {"dpi past the bound", Description(ok32, "width=\"30\" height=\"20\" dpi=\"10001\""), true, 1, 1, kDpiMax},
      {"dpi at the bound", Description(ok32, "width=\"30\" height=\"20\" dpi=\"10000\""), true, 1, 1, 10000},
      {"dpi beyond 32 bits", Description(ok32, "width=\"30\" height=\"20\" dpi=\"99999999999\""), true, 1, 1, 600},
      {"dpi 0", Description(ok32, "width=\"30\" height=\"20\" dpi=\"0\""), true, 1, 1, 600},
      {"dpi negative", Description(ok32, "width=\"30\" height=\"20\" dpi=\"-72\""), true, 1, 1, 600},
  };
  // Masks are read only with a binary part; every row gets the same one (an open only reads it).
  Doc empty;
  const Saved bin = SaveDoc(empty.engine, Path("emptybin.vli"));
  for (const Row& r : rows) {
    Doc d;
    d.Add(LAYER_32BPP, 1, L"Keep");
    CVLIOpenInfo info;
    EXPECT_EQ(OpenText(d.engine, r.text, info, bin.bin), r.result) << r.what;
    if (r.layers < 0) {
      ASSERT_EQ(d.engine.LayerNum(), 1) << r.what;
      EXPECT_EQ(d.L(0)->Name(), L"Keep") << r.what;
      EXPECT_EQ(d.engine.Width(), 300) << r.what;
    } else {
      EXPECT_EQ(d.engine.LayerNum(), r.layers) << r.what;
    }
    EXPECT_EQ(int(info.layerTimes.size()), r.timeRows) << r.what;
    if (r.dpi >= 0) {
      EXPECT_EQ(d.engine.Dpi(), r.dpi) << r.what;
    }
  }
}

// Every prefix of a small saved pair: the open never crashes; a cut description is refused
// unless it still parses, and a cut binary part opens without its records or is refused.
TEST_F(VliOpen, TruncationAtEveryByte) {
  Doc a(40, 30);
  CDizovLayer* l = a.Add(LAYER_32BPP, 1, L"L");
  Paint(*l, 31);
  Paint(*a.Add(LAYER_1BPP, 2, L"M"), 32);
  const Saved s = SaveDoc(a.engine, Path("cut.vli"));
  const std::string vli = ReadBytes(s.vli), bin = ReadBytes(s.bin);
  // One document serves every cut: a plain open starts it over.
  Doc d;
  for (size_t n = 0; n < vli.size(); ++n) {
    WriteDocBytes(Path("c.vli"), vli.substr(0, n));
    CVLIOpenInfo info;
    const bool ok = CDizovFileVLI::Open(d.engine, Path("c.vli"), s.bin, 0, int(bin.size()), nullptr, info, nullptr);
    // A cut inside the root element never parses; one inside the declaration leaves a text
    // without a root, which opens as a document without one (one empty layer).
    const size_t root = vli.find("<Velmio");
    if (n > root + 1 && n < vli.size() - 12) {
      EXPECT_FALSE(ok) << n;
    }
    if (n <= root && ok) {
      EXPECT_EQ(d.engine.LayerNum(), 1) << n;
    }
    EXPECT_GE(d.engine.LayerNum(), ok ? 1 : 0) << n;
  }
  for (size_t n = 0; n < bin.size(); n += 1) {
    WriteDocBytes(Path("c.vlibin"), bin.substr(0, n));
    CVLIOpenInfo info;
    const bool ok = CDizovFileVLI::Open(d.engine, s.vli, Path("c.vlibin"), 0, int(n), nullptr, info, nullptr);
    if (ok) {
      EXPECT_EQ(d.engine.LayerNum(), 2) << n;
    }
  }
}

// Halves of two saves: records that do not fit the description's layers refuse the open.
TEST_F(VliOpen, MixedPairIsRefusedWhereTheRecordsTell) {
  Doc small(300, 200);
  Paint(*small.Add(LAYER_32BPP, 1, L"L"), 41);
  const Saved a = SaveDoc(small.engine, Path("a.vli"));
  Doc large(1000, 900);
  Paint(*large.Add(LAYER_32BPP, 1, L"L"), 42);
  const Saved b = SaveDoc(large.engine, Path("b.vli"));
  Doc d;
  CVLIOpenInfo info;
  EXPECT_FALSE(CDizovFileVLI::Open(d.engine, a.vli, b.bin, 0, int(GetFileSize(b.bin)), nullptr, info, nullptr));
  // The other way round the records fit (a smaller image in a larger layer): the open succeeds.
  Doc e;
  CVLIOpenInfo info2;
  EXPECT_TRUE(CDizovFileVLI::Open(e.engine, b.vli, a.bin, 0, int(GetFileSize(a.bin)), nullptr, info2, nullptr));
  // Flipped bits inside a record's compressed data refuse it too.
  std::string bytes = ReadBytes(a.bin);
  const size_t at = bytes.find("layer0img");
  ASSERT_NE(at, std::string::npos);
  for (size_t k = at + 64 + 40; k < bytes.size(); k += 97) bytes[k] = char(bytes[k] ^ 0x5A);
  WriteDocBytes(Path("flip.vlibin"), bytes);
  Doc f;
  CVLIOpenInfo info3;
  EXPECT_FALSE(CDizovFileVLI::Open(f.engine, a.vli, Path("flip.vlibin"), 0, int(bytes.size()), nullptr, info3, nullptr));
}

}  // namespace
