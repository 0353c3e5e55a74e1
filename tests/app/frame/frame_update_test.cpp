// The refresh flags: each bit's steps in the fixed order, the bits without meaning, the timed
// steps in the diagnostic log only while it shows, and the frame's services with no document
// window open.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <string>
#include <vector>

#include "dizov/file/file_types.h"
#include "dizov/input/event.h"
#include "tests/app/frame_fixture.h"
#include "kelm/image/img_32.h"

namespace velmio_test {
namespace {

using Refresh = FrameTest;

TEST_F(Refresh, EachBitRunsItsStepsInOrder) {
  using V = std::vector<std::string>;
  struct Case {
    int flags;
    V calls;
  };
  const Case cases[] = {
      {0, {}},
      {0x8000, {}},
      {0x100000, {}},
      {0x7FF00000, {}},
      // Steps 3 to 7 need a document window; without one their bits do nothing.
      {0x100 | 0x200 | 0x40000 | 0x80000 | 0x20000, {}},
      {0x400, {}},
      // The brush control window's size refresh is checked with that window.
      {0x4, {}},
      {0x20 | 0x10, {}},
      {0x1 | 0x800, {"TFormLayer::UpdateView", "TFormLayer::UpdateControl", "TFormLayer::FormResize",
                     "TFormLayer::UpdateControl"}},
      // Every bit at once: the table's order, whatever the order of the bits.
      {0x7FFFF,
       {// The colour window's picked-colour step keeps the palette window on it.
        "TFormPalette::UpdateView", "TFormPalette::UpdateControl",
        "TFormLayer::UpdateView", "TFormLayer::UpdateControl",
        "TFormLayer::FormResize", "TFormLayer::UpdateControl", "TFormObject::UpdateView", "TFormObject::FormResize"}},
  };
  for (const Case& c : cases) {
    StubCalls().clear();
    // The navigator's resize bit lays its panel out again for the window's size.
    FormNavi->Navi.image->Resize(1, 1);
    MainForm->FormUpdate(c.flags);
    EXPECT_EQ(StubCalls(), c.calls) << std::hex << c.flags;
    EXPECT_EQ(FormNavi->Navi.image->Width() == FormNavi->ClientWidth(), (c.flags & 0x20) != 0) << std::hex << c.flags;
  }
}

TEST_F(Refresh, TimedStepsWriteTheLogOnlyWhileItShows) {
  FormDebugLog->Lines.clear();
  MainForm->FormUpdate(0x30 | 0x100);
  EXPECT_TRUE(FormDebugLog->Lines.empty());

  FormDebugLog->show();
  MainForm->FormUpdate(0x30 | 0x100);
  ASSERT_EQ(FormDebugLog->Lines.size(), 3u);
  EXPECT_EQ(FormDebugLog->Lines[0].rfind("MU_NAVI: ", 0), 0u) << FormDebugLog->Lines[0];
  EXPECT_EQ(FormDebugLog->Lines[1].rfind("MU_NAVI_R: ", 0), 0u) << FormDebugLog->Lines[1];
  EXPECT_EQ(FormDebugLog->Lines[2], "");
  // Without a document window the child's timed step does not run, so nothing is logged.
  FormDebugLog->Lines.clear();
  MainForm->FormUpdate(0x100);
  EXPECT_TRUE(FormDebugLog->Lines.empty());
  FormDebugLog->hide();
}

TEST_F(Refresh, ServicesWithoutADocumentWindow) {
  EXPECT_EQ(MainForm->AC(), nullptr);
  EXPECT_EQ(MainForm->ACI(), nullptr);
  EXPECT_EQ(ActView(), nullptr);
  EXPECT_EQ(ActUndo(), nullptr);
  EXPECT_EQ(ActLayer(), nullptr);
  EXPECT_EQ(ActEvent(), nullptr);
  EXPECT_FALSE(MainForm->EventThreadProcessing());

  StubCalls().clear();
  EXPECT_TRUE(MainForm->EndTransform());
  EXPECT_TRUE(MainForm->EndFloating());
  EXPECT_TRUE(MainForm->EndFloating(false));
  MainForm->EndFloatingLayerMove();
  MainForm->CancelFloatingLayerMove();
  MainForm->RefreshAll();
  EXPECT_TRUE(StubCalls().empty());

  kelm::CImage32 image(2, 2);
  image.Fill(kelm::TBpp32::FromValue(0xFF336699u));
  MainForm->ApplyCMS(&image);
  EXPECT_EQ(image.PixelGet(1, 1).Value(), 0xFF336699u);

  MainForm->SetHintStatus("Pen \xE2\x82\xAC");
  EXPECT_EQ(MainForm->StatusPanels[1]->text(), QString::fromUtf8("Pen \xE2\x82\xAC"));
  MainForm->SetInfoStatus("<b>x</b>");
  EXPECT_EQ(MainForm->StatusPanels[0]->text(), QStringLiteral("<b>x</b>"));
  EXPECT_EQ(MainForm->InfoText, "<b>x</b>");
}

TEST_F(Refresh, ProgressHooks) {
  BeforeProgressFunc(false);
  EXPECT_TRUE(FormProgress->isVisible());
  EXPECT_FALSE(FormProgress->BitBtnCancel->isEnabled());
  AfterProgressFunc();
  EXPECT_FALSE(FormProgress->isVisible());

  BeforeProgressFunc(true);
  EXPECT_FALSE(FormProgress->isVisible());
  EXPECT_TRUE(FormProgress->BitBtnCancel->isEnabled());
  // Shown by the callback only once the work has run for more than a second.
  EXPECT_TRUE(VliProgress(kelm::CCallbackInfo()));
  EXPECT_FALSE(FormProgress->isVisible());
  FormProgress->StartTick -= 1001;
  EXPECT_TRUE(VliProgress(kelm::CCallbackInfo()));
  EXPECT_TRUE(FormProgress->isVisible());
  DisableCancelProgressFunc();
  EXPECT_FALSE(FormProgress->BitBtnCancel->isEnabled());
  FormProgress->Cancelled.Set();
  EXPECT_FALSE(VliProgress(kelm::CCallbackInfo()));
  AfterProgressFunc();
}

TEST(SavableExtensions, ExactLowerCaseList) {
  struct Case {
    const wchar_t* ext;
    bool ok;
  };
  const Case cases[] = {{L".jpg", true},  {L".jpeg", true}, {L".png", true},  {L".tif", true},  {L".tiff", true},
                        {L".bmp", true},  {L".vlp", true},  {L".vli", true},  {L".psd", true},  {L".jpe", false},
                        {L".PNG", false}, {L"png", false},  {L"", false},     {L".gif", false}, {L".png ", false}};
  for (const Case& c : cases) EXPECT_EQ(IsSavableExt(c.ext), c.ok);
}

}  // namespace
}  // namespace velmio_test
