// The standalone vector-layer file: written through a layer, checked by xmllint and XPath,
// imported into layers, and refused when it is no such file.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <filesystem>

#include "dizov/file/vli_vector.h"
#include "dizov/model/layer.h"
#include "kelm/threed/objects3d_list.h"
#include "tests/support/requires.h"
#include "tests/support/temp_folder.h"
#include "tile_fixture.h"
#include "vector_xml_fixture.h"

namespace kelm {
namespace {

using velmio_test::TempFolder;
using velmio_test::VectorDoc;

// Writes a layer with objects of several kinds to a standalone file, checks the text from outside
// with xmllint, then imports it into other layers. VectorFileFill supplies the objects in an order
// that the queries and indexes below depend on, and VectorFileXPath turns an expression into
// xmllint's printed answer. No packer takes part, so pixels are not stored: an image comes back as
// kind 0 and a text is drawn again. A second test covers files that are refused, partly read or
// replaced.
struct Layer {
  // The layer receives a pointer to the core inside doc, so the VectorDoc has to outlive the
  // Layer; the tests declare it first.
  explicit Layer(VectorDoc& doc) { layer.Initialize(LAYER_VECTOR, 800, 600, &doc.core); }
  CDizovLayer layer;
  CDizovLayerVector& objects() { return layer.Vector(); }
};

// One object of every kind, with an image and a text among them.
void VectorFileFill(VectorDoc& doc, Layer& l) {
  // The order matters: object i is S[i + 1] in the XPath queries and Object(i + 1) in the layer
  // that already holds one object.
  CDizovLayerVector& o = l.objects();
  CDizovVector* stroke = doc.Add(o);
  stroke->SetStroke({{1, 2, 3}}, 2, 0.5, true);
  stroke->prop.color = TBpp32::FromValue(0xFFABCDEFu);
  doc.Add(o)->SetRect(10, 20, 30, 40);
  CImage32 pic;
  pic.Resize(4, 4);
  pic.Fill(TBpp32{40, 80, 120, 255});
  CDizovVector* img = doc.Add(o);
  img->SetImg32(&pic, VECTOR_IMAGE);
  img->prop.name = L"picture";
  CDizovVector* text = doc.Add(o);
  text->SetText(L"");
  text->text.AddLine(L"Hello");
  text->text.AddLine(L"World");
  // Set to differ from the first line, so the imported name "Hello" can come from nowhere but the
  // text lines.
  text->prop.name = L"something else";
  text->UpdateText();
  text->SetOffset(12, 34);
  doc.Add(o)->SetComic(L"page");
  CDizovVector* scene = doc.Add(o);
  scene->Set3D(L"scene");
  scene->objects->Add()->SetBox(1, 2, 3);
  doc.Add(o)->SetPolygon({{0, 0}, {5, 5}, {0, 5}}, false, 1);
}

// xmllint's answer to an XPath expression over the file.
std::string VectorFileXPath(const std::string& file, const std::string& expr) {
  // Expression and path are put between single quotes for the shell, so neither may contain one.
  // Error output is joined to the answer, which makes a failing query show its reason in the
  // mismatch.
  const std::string cmd = "xmllint --xpath '" + expr + "' '" + file + "' 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(VliVectorFile, ExportPassesXmllintAndReadsBackWithoutPixels) {
  ASSERT_TRUE(velmio_test::kVectorFontsConfSet);
  VectorDoc doc;
  Layer src(doc);
  VectorFileFill(doc, src);
  TempFolder folder("vxml_rvl");
  const std::wstring path = folder.Wide("layer.rvl");
  ASSERT_TRUE(CDizovFileVLIVector::Save(800, 600, &src.layer, path, false));
  const auto bytes = folder.Read("layer.rvl");
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<VL w=\"800\" h=\"600\">", 0), 0u)
      << text.substr(0, 80);

  VELMIO_REQUIRE_PACKAGE("libxml2-utils", velmio::testing_deps::HaveProgram("xmllint"));
  const std::string file = folder.Utf8("layer.rvl");
  EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0);
  // XPath counts from 1. The stroke writes a colour, so "c" comes first in S[1]; the rectangle
  // writes none, which moves "aa" to first place, "alpha" to fourth and "type" to fifth.
  const struct {
    const char* expr;
    const char* answer;
  } kQueries[] = {
      {"count(/VL/S)", "7"},
      {"count(//@bin)", "0"},
      {"string(/VL/S[1]/@c)", "abcdef"},
      {"count(/VL/S[2]/@c)", "0"},
      {"name(/VL/S[1]/@*[1])", "c"},
      {"name(/VL/S[2]/@*[1])", "aa"},
      {"name(/VL/S[2]/@*[4])", "alpha"},
      {"name(/VL/S[2]/@*[5])", "type"},
      {"name(/VL/S[4]/@*[5])", "type"},
      {"name(/VL/S[4]/@*[6])", "font"},
      {"string(/VL/S[4]/Line[2]/@text)", "World"},
      {"string(/VL/S[4]/@ofsx)", "12"},
      {"string(/VL/S[4]/@bpp)", "1"},  // a plain text is a mask
      {"string(/VL/S[3]/@type)", "img"},
      {"string(/VL/S[6]/Objects/Object/@type)", "box"},
      {"name(/VL/S[6]/*[1])", "ObjectCount"},
      {"name(/VL/S[6]/*[3])", "Objects"},
      {"string(/VL/S[7]/@p)", "0,0,5,5,0,5"},
  };
  for (const auto& q : kQueries) EXPECT_EQ(VectorFileXPath(file, q.expr), q.answer) << q.expr;

  // Imported after an object that is already there: reading appends.
  Layer dst(doc);
  doc.Add(dst.objects())->prop.name = L"kept";
  std::string error;
  ASSERT_TRUE(CDizovFileVLIVector::Open(&dst.layer, path, nullptr, nullptr, &error)) << error;
  // Seven imported objects follow the one kept, so source object i is found at i + 1.
  ASSERT_EQ(dst.objects().Num(), 8);
  EXPECT_EQ(dst.objects().Object(0)->prop.name, L"kept");
  const CDizovVector& img = *dst.objects().Object(3);
  // The file gives the type "img" but has no pixels for it; the object survives as kind 0 with its
  // name.
  EXPECT_EQ(img.prop.type, VECTOR_NONE);
  EXPECT_EQ(img.prop.name, L"picture");
  const CDizovVector& t = *dst.objects().Object(4);
  EXPECT_EQ(t.prop.type, VECTOR_TEXT);
  EXPECT_EQ(t.prop.name, L"Hello");  // named after its first line
  EXPECT_EQ(t.rect, src.objects().Object(3)->rect);
  EXPECT_EQ(t.bpp, 1);
  // No pixels were stored for the text either, so equality means it was rendered again from its
  // lines and font into the same mask.
  EXPECT_TRUE(velmio_test::SamePixels(t.image1, src.objects().Object(3)->image1));
  EXPECT_EQ(dst.objects().Object(6)->objects->Num(), 1);

  // The image object, written again, has the common attributes only, and then reads as an
  // empty stroke.
  Layer again(doc);
  ASSERT_TRUE(CDizovFileVLIVector::Save(800, 600, &dst.layer, folder.Wide("again.rvl"), true));
  ASSERT_TRUE(CDizovFileVLIVector::Open(&again.layer, folder.Wide("again.rvl"), nullptr,
                                        nullptr));
  // Without a "type" attribute an element reads as a stroke, and without "p" that stroke has no
  // points.
  EXPECT_EQ(again.objects().Object(3)->prop.type, VECTOR_STROKE);
  EXPECT_TRUE(again.objects().Object(3)->strokePoints.empty());
}

TEST(VliVectorFile, FilesThatAreNotVectorLayers) {
  VectorDoc doc;
  TempFolder folder("vxml_refuse");
  // A file that does not parse adds nothing, even when a whole "S" element precedes the break. A
  // bad number is met during reading instead: the plain object before it and the rectangle holding
  // it stay, giving 2, and the last one is not reached. "VL" has to be the root, and elements with
  // other names are passed over.
  const struct {
    const char* what;
    const char* content;  // null: no file at all
    bool ok;
    int objects;
  } kRows[] = {
      {"missing", nullptr, false, 0},
      {"empty", "", false, 0},
      {"not xml", "VL w=1", false, 0},
      {"cut short", "<?xml version=\"1.0\"?><VL w=\"1\"><S/><S", false, 0},
      {"other root", "<Velmio><VL><S/></VL></Velmio>", false, 0},
      {"no objects", "<VL w=\"5\" h=\"5\"/>", true, 0},
      {"sizes ignored", "<VL w=\"x\" h=\"-1\"><S/><Other/><S/></VL>", true, 2},
      {"bad number", "<VL><S/><S type=\"rect\" x=\"1,5\"/><S/></VL>", false, 2},
  };
  for (const auto& r : kRows) {
    const std::string name = std::string(r.what) + ".rvl";
    if (r.content != nullptr) {
      const std::string c = r.content;
      folder.Write(name, TempFolder::Bytes(c.begin(), c.end()));
    }
    Layer l(doc);
    EXPECT_EQ(CDizovFileVLIVector::Open(&l.layer, folder.Wide(name), nullptr, nullptr), r.ok)
        << r.what;
    EXPECT_EQ(l.objects().Num(), r.objects) << r.what;
  }

  // Two "VL" elements: only the first is read.
  TiXmlDocument two;
  // The first "VL" gets one child and the second two, so a count of 1 picks out the first; 2 would
  // mean the second and 3 both.
  for (int k = 0; k < 2; ++k) {
    auto* vl = new TiXmlElement("VL");
    for (int i = 0; i <= k; ++i) vl->LinkEndChild(new TiXmlElement("S"));
    two.LinkEndChild(vl);
  }
  Layer l(doc);
  EXPECT_TRUE(CDizovFileVLIVector::Open(&l.layer, two, nullptr, nullptr));
  EXPECT_EQ(l.objects().Num(), 1);

  // An empty layer writes "VL" alone; a folder that does not exist takes no file.
  Layer empty(doc);
  TiXmlDocument d;
  EXPECT_TRUE(CDizovFileVLIVector::Save(3, 4, &empty.layer, d, false));
  TiXmlPrinter printer;
  printer.SetStreamPrinting();
  d.Accept(&printer);
  EXPECT_STREQ(printer.CStr(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><VL w=\"3\" h=\"4\" />");
  EXPECT_FALSE(CDizovFileVLIVector::Save(3, 4, &empty.layer, folder.Wide("no/such.rvl"), false));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("no")));

  // An existing file is replaced whole.
  const std::string old(5000, 'x');
  folder.Write("old.rvl", TempFolder::Bytes(old.begin(), old.end()));
  EXPECT_TRUE(CDizovFileVLIVector::Save(3, 4, &empty.layer, folder.Wide("old.rvl"), false));
  const auto now = folder.Read("old.rvl");
  EXPECT_EQ(std::string(now.begin(), now.end()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<VL w=\"3\" h=\"4\" />\n");
}

}  // namespace
}  // namespace kelm
