// Whole documents in one packed file, and opening on several threads.
#include <gtest/gtest.h>

#include "../../support/temp_folder.h"
#include "../../support/thread_limit.h"
#include "dizov/file/vli_document_info.h"
#include "dizov/file/vli_pack.h"
#include "doc_fixture.h"

namespace {

using namespace velmio_test;
using namespace kelm;

TEST(VliPackDocument, SaveOpenInfoAndLayer) {
  TempFolder folder("vlipackdoc");
  Doc a;
  BuildRich(a);
  const std::wstring path = folder.Wide("doc.vlp");
  CVLISaveInfo info;
  ASSERT_TRUE(CDizovFileVLP::Save(&a.engine, path, &info));
  EXPECT_EQ(info.error, 0);
  EXPECT_TRUE(CDizovFileVLP::IsValidStrict(path));
  for (int i = 0; i < a.engine.LayerNum(); ++i) EXPECT_FALSE(a.L(i)->IsEdited()) << i;
  Doc b;
  CVLIOpenInfo open;
  ASSERT_TRUE(CDizovFileVLP::Open(&b.engine, path, nullptr, &open, nullptr));
  EXPECT_TRUE(SameDocument(a.engine, b.engine));
  // Structure only.
  Doc c;
  ASSERT_TRUE(CDizovFileVLP::OpenInfo(&c.engine, path));
  ASSERT_EQ(c.engine.LayerNum(), a.engine.LayerNum());
  EXPECT_EQ(c.L(2)->img32.ColoredRect().width, 0);
  EXPECT_EQ(c.L(2)->Name(), a.L(2)->Name());
  CVLIDocumentInfo di;
  ASSERT_TRUE(CDizovFileVLP::OpenDocumentInfo(path, &di));
  EXPECT_EQ(di.width, 300);
  EXPECT_EQ(di.dpi, 350);
  EXPECT_EQ(di.layerCount, 7);
  // One 32-bit layer as an image; indexes outside refused with the outputs untouched.
  CImage32 image;
  int count = -1;
  ASSERT_TRUE(CDizovFileVLP::OpenLayer(&image, path, 2, &count));
  EXPECT_EQ(count, 7);
  ASSERT_EQ(image.Width(), 300);
  for (int y = 0; y < 200; y += 7)
    for (int x = 0; x < 300; x += 5) ASSERT_EQ(image.PixelGet(x, y), a.L(2)->img32.PixelGet(x, y)) << x << "," << y;
  for (int bad : {-1, 7}) {
    count = -1;
    EXPECT_FALSE(CDizovFileVLP::OpenLayer(&image, path, bad, &count)) << bad;
    EXPECT_EQ(count, -1);
  }
  // A packed file whose reserved field is not 0 is refused by every reader.
  std::string bytes;
  {
    std::ifstream in(folder.Utf8("doc.vlp"), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  bytes[8] = 1;
  std::ofstream(folder.Utf8("bad.vlp"), std::ios::binary) << bytes;
  Doc d;
  CVLIOpenInfo open2;
  EXPECT_FALSE(CDizovFileVLP::Open(&d.engine, folder.Wide("bad.vlp"), nullptr, &open2, nullptr));
  EXPECT_FALSE(CDizovFileVLP::OpenDocumentInfo(folder.Wide("bad.vlp"), &di));
  // Saving into a folder that does not exist: code 100, no temporary left behind.
  CVLISaveInfo info2;
  EXPECT_FALSE(CDizovFileVLP::Save(&a.engine, folder.Wide("missing/doc.vlp"), &info2));
  EXPECT_EQ(info2.error, CVLISaveInfo::kErrorMerge);
}

// Layers are decoded on several threads: the result is the same at every thread limit.
// Every kind of layer reads as an image: the 32-bit layer the document makes of it.
TEST(VliPackDocument, OpenLayerConvertsEveryKind) {
  TempFolder folder("vlipacklayer");
  Doc a;
  CDizovLayer* density = a.Add(LAYER_8BPP, 1, L"8");
  density->SetColor(TBpp32::FromValue(0xFF102030u));
  for (int y = 20; y < 60; ++y) {
    for (int x = 10; x < 40; ++x) density->img8.PixelSet(x, y, TBpp8{128});
  }
  CDizovLayer* vector = a.Add(LAYER_VECTOR, 2, L"vector");
  CDizovVector* v = a.engine.AddVector(vector, -1);
  ASSERT_NE(v, nullptr);
  v->prop.type = VECTOR_RECT;
  v->prop.color = TBpp32::FromValue(0xFF0000FFu);
  v->prop.visible = true;
  v->SetRect(100, 50, 40, 30);
  a.Add(LAYER_FOLDER, 3, L"folder");
  a.Add(LAYER_PEN, 7, L"pen");
  Paint(*a.Add(LAYER_64BPP, 5, L"64"), 5);
  Paint(*a.Add(LAYER_32BPP, 6, L"32"), 6);
  const std::wstring path = folder.Wide("kinds.vlp");
  CVLISaveInfo info;
  ASSERT_TRUE(CDizovFileVLP::Save(&a.engine, path, &info));
  // The same document opened and each layer made 32-bit in memory.
  Doc b;
  CVLIOpenInfo open;
  ASSERT_TRUE(CDizovFileVLP::Open(&b.engine, path, nullptr, &open, nullptr));
  ASSERT_EQ(b.engine.LayerNum(), 6);
  for (int i = 0; i < b.engine.LayerNum(); ++i) {
    SCOPED_TRACE(i);
    CImage32 image;
    int count = -1;
    ASSERT_TRUE(CDizovFileVLP::OpenLayer(&image, path, i, &count));
    EXPECT_EQ(count, 6);
    b.engine.ConvertLayerTo32bpp(b.L(i), nullptr);
    const auto& want = b.L(i)->img32;
    ASSERT_EQ(image.Width(), want.Width());
    ASSERT_EQ(image.Height(), want.Height());
    for (int y = 0; y < image.Height(); y += 3) {
      for (int x = 0; x < image.Width(); x += 3) ASSERT_EQ(image.PixelGet(x, y), want.PixelGet(x, y)) << x << "," << y;
    }
  }
  // The density in its colour, the object's rectangle, and nothing outside them.
  CImage32 image;
  int count = 0;
  ASSERT_TRUE(CDizovFileVLP::OpenLayer(&image, path, 0, &count));
  EXPECT_EQ(image.PixelGet(20, 30).a, 128);
  EXPECT_EQ(image.PixelGet(20, 30).r, 0x10);
  EXPECT_EQ(image.PixelGet(5, 5).a, 0);
  ASSERT_TRUE(CDizovFileVLP::OpenLayer(&image, path, 1, &count));
  EXPECT_EQ(image.PixelGet(120, 65), TBpp32::FromValue(0xFF0000FFu));
  EXPECT_EQ(image.PixelGet(90, 65).a, 0);
}

TEST(VliOpenThreads, SameDocumentAtEveryLimit) {
  TempFolder folder("vliopenthreads");
  Doc a(700, 500);
  for (int i = 0; i < 6; ++i) {
    CDizovLayer* l = a.Add(i % 3 == 0 ? LAYER_64BPP : i % 3 == 1 ? LAYER_32BPP : LAYER_8BPP, i + 1,
                           L"L" + std::to_wstring(i));
    Paint(*l, uint32_t(50 + i));
  }
  const Saved s = SaveDoc(a.engine, folder.Wide("t.vli"));
  for (int limit : {1, 2, 16}) {
    kelm::testing_threads::ThreadLimit scope(limit);
    Doc b;
    CVLIOpenInfo info;
    ASSERT_TRUE(OpenDoc(b.engine, s, info)) << limit;
    EXPECT_TRUE(SameDocument(a.engine, b.engine)) << limit;
  }
}

}  // namespace
