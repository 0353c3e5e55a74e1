// A standalone vector-layer file opened as a document: the canvas takes the size the file
// stores, within the limits every reader keeps; a size no canvas can have refuses the file
// before the document changes.
#include <gtest/gtest.h>

#include <string>

#include "../../support/temp_folder.h"
#include "dizov/file/vli_vector.h"
#include "doc_fixture.h"

namespace {

using namespace velmio_test;
using namespace kelm;

// Failed before sizes were read: every file opened at 10 x 10.
TEST(VliVectorDocument, OpensAtTheStoredSizeWithinTheLimits) {
  TempFolder folder("vxml_doc");
  const struct {
    const char* what;
    const char* content;
    bool ok;
    int w, h, objects;
  } kRows[] = {
      {"stored size", "<VL w=\"400\" h=\"300\"><S/><S/></VL>", true, 400, 300, 2},
      {"no size: the old canvas", "<VL><S/></VL>", true, 10, 10, 1},
      {"largest side", "<VL w=\"32760\" h=\"1\"/>", true, 32760, 1, 0},
      {"width 0", "<VL w=\"0\" h=\"5\"><S/></VL>", false, 0, 0, 0},
      {"height past the limit", "<VL w=\"5\" h=\"32761\"/>", false, 0, 0, 0},
      {"negative width", "<VL w=\"-1\" h=\"5\"/>", false, 0, 0, 0},
      {"beyond 32 bits", "<VL w=\"99999999999\" h=\"5\"/>", false, 0, 0, 0},
      {"malformed height", "<VL w=\"40\" h=\"3x\"/>", false, 0, 0, 0},
      {"width alone", "<VL w=\"40\"><S/></VL>", false, 0, 0, 0},
      {"not a vector file", "<Velmio width=\"40\" height=\"30\"/>", false, 0, 0, 0},
      {"not xml", "VL w=4", false, 0, 0, 0},
  };
  for (const auto& r : kRows) {
    const std::string name = std::string(r.what) + ".rvl";
    const std::string c = r.content;
    folder.Write(name, TempFolder::Bytes(c.begin(), c.end()));
    Doc d(77, 55);
    d.Add(LAYER_32BPP, 1, L"Before");
    EXPECT_EQ(CDizovFileVLIVector::OpenDocument(d.engine, folder.Wide(name), nullptr, nullptr), r.ok) << r.what;
    if (!r.ok) {
      // Refused before anything changed.
      EXPECT_EQ(d.engine.Width(), 77) << r.what;
      EXPECT_EQ(d.engine.LayerNum(), 1) << r.what;
      continue;
    }
    EXPECT_EQ(d.engine.Width(), r.w) << r.what;
    EXPECT_EQ(d.engine.Height(), r.h) << r.what;
    EXPECT_EQ(d.engine.Dpi(), 300) << r.what;
    ASSERT_EQ(d.engine.LayerNum(), 1) << r.what;
    EXPECT_EQ(d.L(0)->Type(), LAYER_VECTOR) << r.what;
    EXPECT_EQ(d.L(0)->Width(), r.w) << r.what;
    EXPECT_EQ(d.L(0)->Vector().Num(), r.objects) << r.what;
  }
}

// What the export writes opens at the exported size.
TEST(VliVectorDocument, ExportedLayerOpensAtItsCanvasSize) {
  TempFolder folder("vxml_doc_round");
  Doc src(640, 480);
  CDizovLayer* layer = src.Add(LAYER_VECTOR, 1, L"V");
  ASSERT_NE(src.engine.AddVector(layer, -1), nullptr);
  ASSERT_TRUE(CDizovFileVLIVector::Save(640, 480, layer, folder.Wide("page.rvl"), false));
  Doc d;
  ASSERT_TRUE(CDizovFileVLIVector::OpenDocument(d.engine, folder.Wide("page.rvl"), nullptr, nullptr));
  EXPECT_EQ(d.engine.Width(), 640);
  EXPECT_EQ(d.engine.Height(), 480);
  EXPECT_EQ(d.L(0)->Vector().Num(), 1);
}

}  // namespace
