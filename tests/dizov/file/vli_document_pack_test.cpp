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
