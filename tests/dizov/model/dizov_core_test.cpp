// The document core: values after construction, accessors, Copy's exact field list, key
// sampling through the platform hook and the preview cache round trip.
#include "dizov/model/dizov_core.h"

#include <gtest/gtest.h>

#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "kelm/base/sys.h"

namespace kelm {
namespace {

TEST(DizovCore, FreshCore) {
  CDizovTool tool;
  CDizovControl control;
  CDizovSystem system;
  auto* align = reinterpret_cast<CDizovAlign*>(&tool);  // only stored, never used
  CDizovCore c(&tool, &control, align, &system);
  EXPECT_EQ(c.tool, &tool);
  EXPECT_EQ(c.control, &control);
  EXPECT_EQ(c.align, align);
  EXPECT_EQ(c.system, &system);
  EXPECT_EQ(c.Width(), 10);
  EXPECT_EQ(c.Height(), 10);
  EXPECT_EQ(c.Dpi(), 600);
  EXPECT_EQ(c.CanvasDepth(), 8);
  EXPECT_EQ(c.LayerDepth(), 8);
  EXPECT_EQ(c.FileName(), L"Untitled");
  EXPECT_FALSE(c.IsEdit());
  EXPECT_EQ(c.EditID(), 0u);
  EXPECT_EQ(c.Rev(), 0u);
  EXPECT_EQ(c.CreateTime(), 0u);
  EXPECT_EQ(c.bgColor.Value(), 0xFFFFFFFFu);
  EXPECT_TRUE(c.checkerBG);
  EXPECT_FALSE(c.checkerDark);
  // Both caches are checked with ASSERT because previewCache is dereferenced just below.
  ASSERT_NE(c.previewCache, nullptr);
  ASSERT_NE(c.previewCacheSmall, nullptr);
  // The width is compared with that of a default CImage32, so this test does not depend on what
  // that default is.
  EXPECT_EQ(c.previewCache->Width(), CImage32().Width());
  EXPECT_EQ(c.previewScale, 0.25);
  EXPECT_EQ(c.copyLayerID, -1);
  EXPECT_EQ(c.frameVertex, -1);
  EXPECT_FALSE(c.ShowFrameMargin());
  EXPECT_TRUE(c.snaps.empty());
  EXPECT_TRUE(c.guides.empty());
  EXPECT_EQ(c.copy32.Width(), 0);
  EXPECT_FALSE(c.ShiftKeyDown() || c.CtrlKeyDown() || c.MoveShift() || c.MoveCtrl());
  EXPECT_EQ(c.comicGuide.outerWidth, 10.0);
}

TEST(DizovCore, Accessors) {
  // None of the four collaborators is needed by the accessors below, so null pointers are enough.
  CDizovCore c(nullptr, nullptr, nullptr, nullptr);
  // Zero and negative resolutions fall back to 600, the same value a new core starts with; 72 is
  // stored unchanged.
  const std::pair<int, int> dpis[] = {{0, 600}, {-5, 600}, {72, 72}};
  for (auto [in, out] : dpis) {
    c.SetDpi(in);
    EXPECT_EQ(c.Dpi(), out);
  }
  c.SetCanvasDepth(16);
  EXPECT_TRUE(c.CanvasDepth16());
  // A depth of 32 is not stored, and the canvas still reports 16 afterwards. In the same way, a
  // layer depth of 1 below leaves the layers at 8.
  c.SetCanvasDepth(32);
  EXPECT_EQ(c.CanvasDepth(), 16);
  c.SetLayerDepth(1);
  EXPECT_TRUE(c.LayerDepth8());
  c.SetLayerDepth(16);
  EXPECT_TRUE(c.LayerDepth16());
  EXPECT_FALSE(c.LayerDepth8());
  c.Resize(-3, 70000);  // unchecked: the engine sizes the pixels
  EXPECT_EQ(c.Width(), -3);
  EXPECT_EQ(c.Height(), 70000);
  c.Edit();
  EXPECT_TRUE(c.IsEdit());
  c.Save();
  EXPECT_FALSE(c.IsEdit());
  // Push and Pop move the number by one in opposite directions, 41 to 42 and back, so calls made
  // in pairs leave it unchanged.
  c.SetEditID(41);
  c.PushEditID();
  EXPECT_EQ(c.EditID(), 42u);
  c.PopEditID();
  EXPECT_EQ(c.EditID(), 41u);
  c.SetRev(3);
  c.IncRev();
  EXPECT_EQ(c.Rev(), 4u);
  c.SetCreateTime(1700000000);
  EXPECT_EQ(c.CreateTime(), 1700000000u);
  c.SetFileName(L"page\U0001F3A8.vli");
  EXPECT_EQ(c.FileName(), L"page\U0001F3A8.vli");
  // The argument is the core's own member, so the setter must cope with source and target being
  // the same string.
  c.SetFileName(c.fileName);
  EXPECT_EQ(c.FileName(), L"page\U0001F3A8.vli");
  c.SetShowFrameMargin(true, 3);
  EXPECT_TRUE(c.ShowFrameMargin());
  EXPECT_EQ(c.frameVertex, 3);
  c.SetMoveShift(true);
  c.SetMoveCtrl(true);
  EXPECT_TRUE(c.MoveShift() && c.MoveCtrl());
}

// The checker is on in a new core, so BackgroundColor() gives 0, fully transparent, whatever
// bgColor holds. The colour is kept meanwhile and appears as soon as the flag is turned off.
TEST(DizovCore, BackgroundFollowsTheCheckerFlag) {
  CDizovCore c(nullptr, nullptr, nullptr, nullptr);
  c.bgColor = TBpp32::FromValue(0xFFFF0000u);
  EXPECT_EQ(c.BackgroundColor().Value(), 0u);
  c.checkerBG = false;
  EXPECT_EQ(c.BackgroundColor().Value(), 0xFFFF0000u);
}

TEST(DizovCore, CopyTakesTheDescriptionOnly) {
  // The two cores get different tools, so the last check can show that Copy leaves the target's
  // own pointer in place.
  CDizovTool t1, t2;
  CDizovCore src(&t1, nullptr, nullptr, nullptr), dst(&t2, nullptr, nullptr, nullptr);
  // Each value set on the source differs from that of a new core, so a match in the target can
  // only come from Copy.
  src.edit = true;
  src.editID = 9;
  src.fileName = L"a.vli";
  src.comicGuide.spread = true;
  src.comicGuide.outerWidth = 18.2;
  src.snaps.resize(2);
  // Naming the second element shows that the contents of the list are copied, and not just its
  // length.
  src.snaps[1].name = L"ruler";
  src.guides.resize(1);
  src.guides[0].pos = 12.5;
  src.createTime = 77;
  src.rev = 5;
  src.width = 640;
  src.height = 480;
  src.dpi = 350;
  src.canvasDepth = 16;
  src.layerDepth = 16;
  src.checkerBG = false;
  src.bgColor = TBpp32::FromValue(0xFF102030u);
  // Not copied:
  src.checkerDark = true;
  // These fields also get unusual values; otherwise a copy made by mistake would look the same as
  // an untouched target.
  src.previewScale = 0.5;
  src.copyLayerID = 4;
  src.showFrameMargin = true;
  src.frameVertex = 2;
  src.shiftKeyDown = src.ctrlKeyDown = src.moveShift = src.moveCtrl = true;
  ASSERT_TRUE(src.copy32.Resize(20, 20));
  src.previewCache->Resize(4, 4);

  dst.Copy(src);
  EXPECT_TRUE(dst.edit);
  EXPECT_EQ(dst.editID, 9u);
  EXPECT_EQ(dst.fileName, L"a.vli");
  EXPECT_TRUE(dst.comicGuide.spread);
  EXPECT_EQ(dst.comicGuide.outerWidth, 18.2);
  // The size check is fatal because the next line indexes the list.
  ASSERT_EQ(dst.snaps.size(), 2u);
  EXPECT_EQ(dst.snaps[1].name, L"ruler");
  ASSERT_EQ(dst.guides.size(), 1u);
  EXPECT_EQ(dst.guides[0].pos, 12.5);
  EXPECT_EQ(dst.createTime, 77u);
  EXPECT_EQ(dst.rev, 5u);
  EXPECT_EQ(dst.width, 640);
  EXPECT_EQ(dst.height, 480);
  EXPECT_EQ(dst.dpi, 350);
  EXPECT_EQ(dst.canvasDepth, 16);
  EXPECT_EQ(dst.layerDepth, 16);
  EXPECT_FALSE(dst.checkerBG);
  EXPECT_EQ(dst.bgColor.Value(), 0xFF102030u);

  // From here on the target must still hold its construction values, such as scale 0.25 and the -1
  // markers.
  EXPECT_FALSE(dst.checkerDark);
  EXPECT_EQ(dst.previewScale, 0.25);
  EXPECT_EQ(dst.previewCache->Width(), CImage32().Width());
  EXPECT_EQ(dst.copyLayerID, -1);
  EXPECT_EQ(dst.copy32.Width(), 0);
  EXPECT_FALSE(dst.showFrameMargin);
  EXPECT_EQ(dst.frameVertex, -1);
  EXPECT_FALSE(dst.shiftKeyDown || dst.ctrlKeyDown || dst.moveShift || dst.moveCtrl);
  EXPECT_EQ(dst.tool, &t2);
}

// The hook lambda below captures nothing, so the simulated key state has to live at namespace
// scope.
bool gShift = false, gCtrl = false;

TEST(DizovCore, UpdateKeyStateSamplesShiftAndCtrl) {
  // The hooks are shared by the whole program. They are saved here and put back at the end so that
  // later tests see the original ones.
  const TSysHooks saved = GetSysHooks();
  TSysHooks h;
  h.isKeyDown = [](uint16_t key) { return (key == 0x10 && gShift) || (key == 0x11 && gCtrl); };
  SetSysHooks(h);
  CDizovCore c(nullptr, nullptr, nullptr, nullptr);
  // The two low bits of k run through the four combinations; k = 2, for example, is Ctrl alone.
  // The core's flags are read after UpdateKeyState, which does the sampling.
  for (int k = 0; k < 4; ++k) {
    gShift = k & 1;
    gCtrl = k & 2;
    c.UpdateKeyState();
    EXPECT_EQ(c.ShiftKeyDown(), gShift);
    EXPECT_EQ(c.CtrlKeyDown(), gCtrl);
  }
  SetSysHooks(saved);
}

TEST(DizovCore, PreviewCacheRoundTrip) {
  CDizovCore c(nullptr, nullptr, nullptr, nullptr);
  c.previewCache->Resize(8, 6);
  c.previewCache->PixelSet(3, 2, TBpp32::FromValue(0xFF123456u));
  c.previewCacheSmall->Resize(2, 2);
  c.previewScale = 0.125;
  CImage32 full, small;
  double scale = 0;
  c.StorePreviewCache(full, small, scale);
  EXPECT_EQ(full.Width(), 8);
  EXPECT_EQ(full.PixelGet(3, 2).Value(), 0xFF123456u);
  EXPECT_EQ(small.Width(), 2);
  EXPECT_EQ(scale, 0.125);

  // The live cache and scale are spoiled first, so the values seen after the restore must come
  // from the stored copies.
  c.previewCache->Resize(1, 1);
  c.previewScale = 1;
  c.RestorePreviewCache(full, small, scale);
  EXPECT_EQ(c.previewCache->Width(), 8);
  EXPECT_EQ(c.previewCache->PixelGet(3, 2).Value(), 0xFF123456u);
  EXPECT_EQ(c.previewScale, 0.125);
}

}  // namespace
}  // namespace kelm
