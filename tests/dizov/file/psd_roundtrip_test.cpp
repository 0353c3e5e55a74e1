// Our PSD writer read back by our reader: every layer's pixels, name (outside the BMP too),
// blend mode, opacity, flags, mask and folder come back, with PackBits and raw channels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dizov/file/psd_open.h"
#include "dizov/file/psd_save.h"
#include "dizov/model/layer_mask.h"
#include "doc_fixture.h"
#include "tests/support/requires.h"

namespace velmio_test {
namespace {

using namespace kelm;

// The layer's 32-bit pixels as one list (after the optimisation both sides do).
std::vector<uint32_t> RoundTripPixels(const CDizovLayer* l, int w, int h) {
  // Row by row, x within y, so two lists taken with the same w and h are equal only when the
  // pixels match place by place.
  std::vector<uint32_t> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(l->img32.PixelGet(x, y).Value());
  return out;
}

// Puts the features into one document, saves it, opens the file in a second engine and compares
// the two layer by layer. Both passes build the document anew, so the raw pass owes nothing to the
// PackBits one.
TEST(PsdRoundTrip, OurFilesReadBackWhole) {
  TempFolder dir("psd_roundtrip");
  for (bool compress : {true, false}) {
    SCOPED_TRACE(compress ? "PackBits" : "raw");
    Doc d(300, 200);
    d.engine.checkerBG = true;  // no paper layer
    CDizovLayer* a = d.Add(LAYER_32BPP, 1, L"colour \U0001F58C");
    Paint(*a, 1);
    CDizovLayer* b = d.Add(LAYER_32BPP, 2, L"inside");
    Paint(*b, 2);
    b->SetMode(BLEND_MUL);
    b->SetAlpha(128);
    b->SetVisible(false);
    b->SetProtectAlpha(true);
    CDizovLayer* c = d.Add(LAYER_32BPP, 3, L"clipped");
    Paint(*c, 3);
    c->SetClipping(true);
    c->SetMode(BLEND_SCREEN);
    CDizovLayer* f = d.Add(LAYER_FOLDER, 4, L"folder");
    f->SetOpenFolder(false);
    f->SetMode(BLEND_THROUGH);
    // Parents are given by layer id, not by index: 4 is the id of the folder added just above,
    // which lies over its members in the stack.
    b->SetParentID(4);
    c->SetParentID(4);
    // A mask of values the file keeps exactly (its high byte; 65535 stays 65535).
    CDizovLayerMask* mask = a->CreateMask(CDizovLayerProp::OP_LAYER);
    // The remainder keeps the high byte at 254 or less. 255 << 8 is 65280, which shares its high
    // byte with 65535, so one byte could not tell the two apart. At x = 20, y = 10 the value is 30
    // << 8 = 7680.
    for (int y = 10; y < 150; ++y)
      for (int x = 20; x < 260; ++x) mask->image.PixelSet(x, y, TBpp16{uint16_t(((x + y) % 255) << 8)});
    mask->image.PixelSet(5, 5, TBpp16{65535});
    mask->SetEnabled(false);
    a->Prop().maskLinked = false;
    mask->OnUpdate();
    d.engine.SetActive(0);

    const std::wstring path = dir.Wide(compress ? "rle.psd" : "raw.psd");
    CSavePSD save;
    save.compress = compress;
    ASSERT_TRUE(save.Save(path, &d.engine, nullptr, nullptr, nullptr));

    // Starts at a size unlike the file's, so the 300 x 200 comparisons below depend on the reader
    // setting the canvas size itself.
    Doc back(8, 8);
    COpenPSD reader;
    ASSERT_TRUE(reader.Open(path, &back.engine, nullptr));
    EXPECT_TRUE(reader.Valid());
    // Fatal on purpose: the loop uses one index for both engines, which is valid only while the
    // counts agree.
    ASSERT_EQ(back.engine.LayerNum(), d.engine.LayerNum());
    for (int i = 0; i < d.engine.LayerNum(); ++i) {
      SCOPED_TRACE(i);
      const CDizovLayer* want = d.engine.LayerAt(i);
      const CDizovLayer* got = back.engine.LayerAt(i);
      EXPECT_EQ(got->Name(), want->Name());
      EXPECT_EQ(got->Mode(), want->Mode());
      EXPECT_EQ(got->Alpha(), want->Alpha());
      EXPECT_EQ(got->Visible(), want->Visible());
      EXPECT_EQ(got->ProtectAlpha(), want->ProtectAlpha());
      EXPECT_EQ(got->Clipping(), want->Clipping());
      EXPECT_EQ(got->IsFolder(), want->IsFolder());
      EXPECT_EQ(got->OpenFolder(), want->OpenFolder());
      // Ids may be given out anew on reading, so parents are compared by their place in the stack.
      // The layer "inside" has parent id 4, which is index 3 here; a layer outside folders gives
      // -1 on both sides.
      const int parent = want->ParentID() < 0 ? -1 : d.engine.FindLayerIndexByID(want->ParentID());
      EXPECT_EQ(got->ParentID() < 0 ? -1 : back.engine.FindLayerIndexByID(got->ParentID()), parent);
      if (!want->IsFolder()) {
        EXPECT_TRUE(RoundTripPixels(got, 300, 200) == RoundTripPixels(want, 300, 200));
      }
      ASSERT_EQ(got->HasMask(), want->HasMask());
      if (want->HasMask()) {
        EXPECT_EQ(got->Mask()->Enabled(), want->Mask()->Enabled());
        EXPECT_EQ(got->Prop().maskLinked, want->Prop().maskLinked);
        // Covers the whole canvas, not just the painted part, so values around the mask's written
        // area must come back too. The assertion stops at the first wrong pixel instead of
        // reporting up to 60000.
        for (int y = 0; y < 200; ++y)
          for (int x = 0; x < 300; ++x)
            ASSERT_EQ(got->Mask()->image.PixelGet(x, y).v, want->Mask()->image.PixelGet(x, y).v) << x << "," << y;
      }
    }
  }
}

// Our file read by ImageMagick, written again by it, and read back by us: the layers keep their
// pixels (transparency too), names and blend modes.
TEST(PsdRoundTrip, OursThroughImageMagickAndBack) {
  VELMIO_REQUIRE_PACKAGE("imagemagick", velmio::testing_deps::HaveProgram("/usr/bin/convert"));
  TempFolder dir("psd_magick_trip");
  Doc d(160, 90);
  d.engine.checkerBG = true;  // no paper layer
  const std::pair<const wchar_t*, TBlendMode> layers[] = {
      {L"base", BLEND_NORMAL}, {L"shade", BLEND_MUL}, {L"light", BLEND_SCREEN}, {L"top", BLEND_OVERLAY}};
  int id = 1;
  // The id, counted from 1, is also the seed for Paint.
  for (const auto& [name, mode] : layers) {
    CDizovLayer* l = d.Add(LAYER_32BPP, id, name);
    Paint(*l, uint32_t(id));
    l->SetMode(mode);
    ++id;
  }
  d.engine.SetActive(0);
  CSavePSD save;
  ASSERT_TRUE(save.Save(dir.Wide("ours.psd"), &d.engine, nullptr, nullptr, nullptr));
  const std::string cmd =
      "/usr/bin/convert '" + dir.Utf8("ours.psd") + "' '" + dir.Utf8("theirs.psd") + "' 2>/dev/null";
  // Only the exit status decides here, as the command sends its messages to /dev/null. Without
  // this check a failed conversion would show up later as a reader failure.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  Doc back(8, 8);
  COpenPSD reader;
  ASSERT_TRUE(reader.Open(dir.Wide("theirs.psd"), &back.engine, nullptr));
  EXPECT_TRUE(reader.Valid());
  EXPECT_EQ(back.engine.Width(), 160);
  EXPECT_EQ(back.engine.Height(), 90);
  // An extra layer for the merged picture, or a lost one, would shift the indexes, so the count
  // must match before layers are compared in pairs.
  ASSERT_EQ(back.engine.LayerNum(), d.engine.LayerNum());
  for (int i = 0; i < d.engine.LayerNum(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.L(i)->Name(), d.L(i)->Name());
    EXPECT_EQ(back.L(i)->Mode(), d.L(i)->Mode());
    EXPECT_EQ(back.L(i)->Alpha(), d.L(i)->Alpha());
    EXPECT_TRUE(RoundTripPixels(back.L(i), 160, 90) == RoundTripPixels(d.L(i), 160, 90));
  }
}

}  // namespace
}  // namespace velmio_test
