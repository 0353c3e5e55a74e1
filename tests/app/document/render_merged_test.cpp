// The merged picture as one image: the selection's box cut by the selection, the depths, the
// fitting box, and where the image goes (a new document with the source's colour management,
// the clipboard).
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <string>

#include "app/document/canvas_commands.h"
#include "app/document/canvas_dialogs.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "kelm/win/util_clipboard.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

using RenderMerged = MdiFixture;

// The options dialog answered with a depth item, the fitting box (empty: off) and a check of
// what it showed first.
void RenderAnswer(int depth, const char* boxW = nullptr, const char* boxH = nullptr, int shownDepth = -1) {
  shim::Dialogs::Push([=](shim::DialogRequest& r) {
    auto* f = dynamic_cast<TFormRasterizeOption*>(r.form);
    EXPECT_NE(f, nullptr);
    if (f == nullptr) return shim::mrCancel;
    if (shownDepth >= 0) {
      EXPECT_EQ(f->ComboBoxBpp->currentIndex(), shownDepth);
    }
    f->ComboBoxBpp->setCurrentIndex(depth);
    f->CheckBoxResize->setChecked(boxW != nullptr);
    if (boxW != nullptr) {
      f->EditWidth->setText(boxW);
      f->EditHeight->setText(boxH);
    }
    return shim::mrOk;
  });
}

// An opaque document (white background) of the given kind.
TMDIChild* RenderDoc(int w, int h, kelm::TLayerType type = kelm::LAYER_32BPP) {
  TMDIChild* d = MainForm->CreateDocument(w, h, 300, type, true, 0xFFFFFFFFu, -1);
  d->ac->Core()->checkerBG = false;
  d->ac->Core()->bgColor = kelm::TBpp32::FromValue(0xFFFFFFFFu);
  return d;
}

TEST_F(RenderMerged, OneSelectedPixelAndAHalfSelectedOne) {
  TMDIChild* w = RenderDoc(40, 30);
  kelm::CDizovEngine* e = w->ac->Core();
  e->ActiveLayer()->img32.PixelSet(10, 20, kelm::TBpp32::FromValue(0xFF204060u));
  e->ActiveLayer()->OnUpdate(true);
  e->CurrentSelect()->mask.PixelSet(10, 20, kelm::TBpp8{255});
  kelm::CImageTile<kelm::CImage32, 128> i32;
  kelm::CImageTile<kelm::CImage8, 128> i8;
  int dpi = -1;
  RenderAnswer(0);
  ASSERT_EQ(RenderBase(i32, i8, &dpi, true), 32);
  EXPECT_EQ(dpi, 300);
  EXPECT_EQ(i32.Width(), 1);
  EXPECT_EQ(i32.Height(), 1);
  EXPECT_EQ(i32.PixelGet(0, 0).Value(), 0xFF204060u);

  // Mask 128: the alpha loses 255 - 128 = 127, the colour stays.
  e->CurrentSelect()->mask.PixelSet(10, 20, kelm::TBpp8{128});
  RenderAnswer(0);
  ASSERT_EQ(RenderBase(i32, i8, &dpi, true), 32);
  EXPECT_EQ(i32.PixelGet(0, 0).Value(), 0x80204060u);

  // Without selectionOnly, and with an empty selection, the whole canvas.
  RenderAnswer(0);
  ASSERT_EQ(RenderBase(i32, i8, &dpi, false), 32);
  EXPECT_EQ(i32.Width(), 40);
  e->CurrentSelect()->mask.Clear();
  RenderAnswer(0);
  ASSERT_EQ(RenderBase(i32, i8, &dpi, true), 32);
  EXPECT_EQ(i32.Height(), 30);
  EXPECT_EQ(i32.PixelGet(10, 20).Value(), 0xFF204060u);
  EXPECT_EQ(i32.PixelGet(11, 20).Value(), 0xFFFFFFFFu);

  // Cancelled: nothing.
  shim::Dialogs::PushResult(shim::mrCancel);
  EXPECT_EQ(RenderBase(i32, i8, &dpi, true), -1);
}

TEST_F(RenderMerged, GreyDensityLosesTheUnselectedPart) {
  TMDIChild* w = RenderDoc(20, 20, kelm::LAYER_8BPP);
  kelm::CDizovEngine* e = w->ac->Core();
  e->ActiveLayer()->img8.PixelSet(3, 4, kelm::TBpp8{200});
  e->ActiveLayer()->OnUpdate(true);
  e->CurrentSelect()->mask.PixelSet(3, 4, kelm::TBpp8{128});
  e->CurrentSelect()->mask.PixelSet(4, 4, kelm::TBpp8{255});
  kelm::CImageTile<kelm::CImage32, 128> i32;
  kelm::CImageTile<kelm::CImage8, 128> i8;
  int dpi = -1;
  // A document of density layers opens the dialog on the grey item.
  RenderAnswer(1, nullptr, nullptr, 1);
  ASSERT_EQ(RenderBase(i32, i8, &dpi, true), 8);
  ASSERT_EQ(i8.Width(), 2);
  EXPECT_EQ(i8.PixelGet(0, 0).v, 73);
  EXPECT_EQ(i8.PixelGet(1, 0).v, 0);
  EXPECT_EQ(i32.Width(), 0);
}

struct RenderBoxCase {
  int width, height;
  const char *boxW, *boxH;
  int fittedW, fittedH;
};

TEST_F(RenderMerged, FittingBox) {
  const RenderBoxCase cases[] = {
      {2000, 1000, "512", "512", 512, 256},
      {100, 50, "512", "512", 512, 256},  // enlarged
      {100, 50, "0", "512", 1, 1},        // 0 counts as 1, a fitted side below 1 as 1
      {100, 50, "abc", "512", 100, 50},   // no number: left as composited
  };
  for (const RenderBoxCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " into " << c.boxW << " x " << c.boxH);
    TMDIChild* w = RenderDoc(c.width, c.height);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width / 2; ++x) w->ac->Core()->ActiveLayer()->img32.PixelSet(x, y, kelm::TBpp32::FromValue(0xFF000000u));
    }
    w->ac->Core()->ActiveLayer()->OnUpdate(true);
    kelm::CImageTile<kelm::CImage32, 128> i32;
    kelm::CImageTile<kelm::CImage8, 128> i8;
    int dpi = -1;
    RenderAnswer(0, c.boxW, c.boxH);
    ASSERT_EQ(RenderBase(i32, i8, &dpi, true), 32);
    EXPECT_EQ(i32.Width(), c.fittedW);
    EXPECT_EQ(i32.Height(), c.fittedH);
    // Area cover keeps the black left half black and the white right half white.
    if (c.fittedW > 2) {
      EXPECT_EQ(i32.PixelGet(0, 0).Value(), 0xFF000000u);
      EXPECT_EQ(i32.PixelGet(c.fittedW - 1, c.fittedH - 1).Value(), 0xFFFFFFFFu);
    }
    CloseAll();
  }
}

TEST_F(RenderMerged, NewDocumentTakesResolutionDepthAndColourManagement) {
  TMDIChild* source = RenderDoc(60, 40);
  kelm::CDizovEngine* e = source->ac->Core();
  ASSERT_NE(e->CMS(), nullptr);
  e->CMS()->SetCMYKSoftProof(true);
  e->CMS()->SetBlackPoint(true);
  e->ActiveLayer()->img32.PixelSet(15, 12, kelm::TBpp32::FromValue(0xFF0000FFu));
  e->ActiveLayer()->OnUpdate(true);
  for (int y = 10; y < 20; ++y) {
    for (int x = 10; x < 30; ++x) e->CurrentSelect()->mask.PixelSet(x, y, kelm::TBpp8{255});
  }
  for (const int depth : {0, 1}) {
    SCOPED_TRACE(depth);
    RenderAnswer(depth);
    MainForm->ActionFileRasterizeNew->trigger();
    TMDIChild* made = MainForm->AC();
    ASSERT_NE(made, source);
    kelm::CDizovEngine* m = made->ac->Core();
    EXPECT_EQ(m->Dpi(), 300);
    EXPECT_EQ(m->Width(), 20);
    EXPECT_EQ(m->Height(), 10);
    ASSERT_EQ(m->LayerNum(), 1);
    EXPECT_EQ(m->LayerAt(0)->Type(), depth == 0 ? kelm::LAYER_32BPP : kelm::LAYER_8BPP);
    EXPECT_TRUE(m->CMS()->CMYKSoftProof());
    EXPECT_TRUE(m->CMS()->BlackPoint());
    if (depth == 0) {
      EXPECT_EQ(m->LayerAt(0)->img32.PixelGet(5, 2).Value(), 0xFF0000FFu);
    }
    MainForm->ClientArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(source->parentWidget()));
  }
}

TEST_F(RenderMerged, ClipboardGetsTheChosenDepth) {
  TMDIChild* w = RenderDoc(30, 20);
  w->ac->Core()->ActiveLayer()->img32.PixelSet(1, 1, kelm::TBpp32::FromValue(0xFF000000u));
  w->ac->Core()->ActiveLayer()->OnUpdate(true);
  for (const int depth : {0, 1}) {
    SCOPED_TRACE(depth);
    kelm::SetClipboardEmpty();
    RenderAnswer(depth);
    MainForm->ActionFileRasterizeClip->trigger();
    kelm::CClipImage clip;
    ASSERT_TRUE(kelm::GetClipImage(clip));
    EXPECT_EQ(clip.kind, depth == 0 ? 32 : 8);
    const int cw = depth == 0 ? clip.image32.Width() : clip.image8.Width();
    EXPECT_EQ(cw, 30);
  }
  // A cancelled dialog leaves the clipboard.
  kelm::SetClipboardEmpty();
  shim::Dialogs::PushResult(shim::mrCancel);
  RenderCopy();
  EXPECT_FALSE(kelm::ClipboardIsImage());
}

}  // namespace
}  // namespace app_test
