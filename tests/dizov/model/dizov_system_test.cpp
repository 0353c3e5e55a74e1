// The engine settings: every field's initial value in declaration order, the zoom tables, the
// copy position, the tablet interface, new-layer kinds and the form colour from the hook.
#include "dizov/model/dizov_system.h"

#include <gtest/gtest.h>

#include <vector>

#include "kelm/base/sys.h"
#include "tests/dizov/model/field_order.h"

namespace kelm {
namespace {

TEST(DizovSystem, FieldValuesInOrder) {
  CDizovSystem s;
  // The calls must follow the declaration order of the class. Color compares a colour with its
  // expected value, and fields that are only marked have their value checked on the next line or
  // in another test.
  testing_fields::FieldOrder f;
  f.Is(s.copyX, 0, "copyX");
  f.Is(s.copyY, 0, "copyY");
  f.Is(s.copyDpi, 600, "copyDpi");
  f.Mark(&s.copyOwner);
  EXPECT_EQ(s.copyOwner.load(), 0u);
  f.Is(s.auxShown, true, "auxShown");
  f.Is(s.fitZoom, false, "fitZoom");
  f.Is(s.delayUpdate, false, "delayUpdate");
  f.Is(s.smoothingLevel, 0, "smoothingLevel");
  f.Is(s.antsShown, true, "antsShown");
  f.Is(s.debugStrokeRegion, false, "debugStrokeRegion");
  f.Is(s.debugLastStroke, false, "debugLastStroke");
  f.Is(s.debugLastFragment, false, "debugLastFragment");
  f.Is(s.noSmoothing, false, "noSmoothing");
  f.Is(s.smoothWhileMoving, false, "smoothWhileMoving");
  f.Is(s.selectPenMode, false, "selectPenMode");
  f.Is(s.throughSkipsClipping, false, "throughSkipsClipping");
  f.Is(s.tailEraser, false, "tailEraser");
  f.Is(s.selectPenErase, 0, "selectPenErase");
  f.Color(s.quickMaskColor, 0xFFFF0000u, "quickMaskColor");
  f.Mark(&s.quickMaskAlpha);
  // The cast makes this a comparison of plain integers, whatever type the field wraps.
  EXPECT_EQ(int(s.quickMaskAlpha), 96);
  f.Is(s.selectShow, 1, "selectShow");
  f.Color(s.selectColor, 0xFF77ABD3u, "selectColor");
  f.Mark(&s.selectColorAlpha);
  EXPECT_EQ(int(s.selectColorAlpha), 128);
  f.Color(s.checkerLight1, 0xFFF8F8F8u, "checkerLight1");
  f.Color(s.checkerLight2, 0xFFE8E8E8u, "checkerLight2");
  f.Is(s.checkerSize, 16, "checkerSize");
  f.Color(s.checkerDark1, 0xFF404040u, "checkerDark1");
  f.Color(s.checkerDark2, 0xFF202020u, "checkerDark2");
  f.Is(s.checkerDarkSize, 16, "checkerDarkSize");
  f.Is(s.frameMarginX, 2, "frameMarginX");
  f.Is(s.frameMarginY, 6, "frameMarginY");
  f.Is(s.frameMarginUnit, 0, "frameMarginUnit");
  f.Is(s.rulerShow, true, "rulerShow");
  f.Is(s.rulerUnit, 0, "rulerUnit");
  f.Mark(&s.grid);
  f.Is(s.rulerAvailable, true, "rulerAvailable");
  f.Is(s.brushsizeShow, false, "brushsizeShow");
  f.Is(s.skipGrid, false, "skipGrid");
  f.Is(s.guideShown, true, "guideShown");
  f.Is(s.viewRotDeg, 30, "viewRotDeg");
  f.Is(s.rulerShown, true, "rulerShown");
  f.Is(s.brushSizePreview, true, "brushSizePreview");
  f.Is(s.transformHandles, true, "transformHandles");
  f.Is(s.layerPreview, false, "layerPreview");
  f.Is(s.layerThumbSize, 36, "layerThumbSize");
  f.Is(s.layerThumbMin, false, "layerThumbMin");
  f.Is(s.folderAddMode, 0, "folderAddMode");
  f.Is(s.folderAddOpen, false, "folderAddOpen");
  f.Is(s.wheelInvert, false, "wheelInvert");
  f.Is(s.wheelRotate, false, "wheelRotate");
  f.Is(s.zoomDeltaPercent, 100, "zoomDeltaPercent");
  f.Is(s.dragZoomType, 0, "dragZoomType");
  f.Is(s.dragZoomDir, 0, "dragZoomDir");
  f.Is(s.rightSpoit, false, "rightSpoit");
  f.Is(s.undoLayerVisible, true, "undoLayerVisible");
  f.Is(s.undoLayerSelect, true, "undoLayerSelect");
  f.Is(s.undoSelectShow, false, "undoSelectShow");
  f.Is(s.undoLayerMove, true, "undoLayerMove");
  f.Is(s.delayProcessing, false, "delayProcessing");
  f.Mark(&s.delayLimit);
  EXPECT_EQ(int64_t(s.delayLimit), 20);
  f.Is(s.delayRedraw, true, "delayRedraw");
  f.Is(s.moveTransformAuto, true, "moveTransformAuto");
  f.Color(s.canvasOutside, 0xFF707070u, "canvasOutside");
  f.Is(s.rulerShadow, true, "rulerShadow");
  f.Is(s.rulerAllTools, false, "rulerAllTools");
  f.Color(s.rulerColor, 0xFFFF0000u, "rulerColor");
  f.Color(s.rulerShadowColor, 0xFFFFFFFFu, "rulerShadowColor");
  f.Is(s.brushThread, false, "brushThread");
  f.Is(s.tabletAPI, 0, "tabletAPI");
  f.Is(s.sensitiveStylus, false, "sensitiveStylus");
  f.Is(s.tabletHover, false, "tabletHover");
  f.Mark(&s.anchorSize);
  EXPECT_EQ(double(s.anchorSize), 7.0);
  // The contents of the table are checked in the zoom test below, so only its position matters
  // here.
  f.Mark(&s.zoomTable);
  f.Mark(&s.dither);
  f.Color(s.symmetryColor, 0xFF00FF00u, "symmetryColor");
  f.Color(s.symmetryActiveColor, 0xFFFF0000u, "symmetryActiveColor");
  f.Is(s.symmetryAlpha, 64, "symmetryAlpha");
  f.Is(s.penRedrawMode, 1, "penRedrawMode");
  f.Is(s.selectForceAdd, false, "selectForceAdd");
  f.Is(s.selectForceSub, false, "selectForceSub");
  f.Is(s.touchDisabled, false, "touchDisabled");
  f.Is(s.touchZoom, true, "touchZoom");
  f.Is(s.touchRotate, false, "touchRotate");
  f.Is(s.layerDepthMode, 0, "layerDepthMode");
  f.Mark(&s.touchZoomScale);
  EXPECT_EQ(double(s.touchZoomScale), 1.0);
  f.ExpectDeclarationOrder();
}

const std::vector<double> kStandard = {0.015625, 0.02078125, 0.03125, 0.0415625, 0.0625, 0.083125, 0.125,
                                       0.16625,  0.25,       0.3325,  0.5,       0.665,  1,        1.5,
                                       2,        3,          4,       6,         8,      12,       16,
                                       24,       32,         48,      64};

TEST(DizovSystem, ZoomTables) {
  CDizovSystem s;
  EXPECT_EQ(s.zoomTable, kStandard);
  s.SetZoomConstant2();
  // The 25 standard steps have 24 gaps, each giving three entries, plus the final step: 24 x 3 + 1
  // = 73. The check is fatal because the loop indexes the table on that assumption.
  ASSERT_EQ(s.zoomTable.size(), 73u);
  // z[i], z[i] + 0.2 d, z[i] + 0.5 d for every step but the last, then the last.
  for (size_t i = 0; i + 1 < kStandard.size(); ++i) {
    // The comparisons below are exact, so the expected values keep this form of the sum; an
    // equivalent formula could round differently in the last bit.
    const double d = kStandard[i + 1] - kStandard[i];
    EXPECT_EQ(s.zoomTable[3 * i], kStandard[i]);
    EXPECT_EQ(s.zoomTable[3 * i + 1], kStandard[i] + 0.2 * d);
    EXPECT_EQ(s.zoomTable[3 * i + 2], kStandard[i] + 0.5 * d);
  }
  // The first gap is 0.00515625 wide. A fifth of it added to 0.015625 gives 0.01665625, and half
  // of it gives 0.018203125.
  EXPECT_DOUBLE_EQ(s.zoomTable[1], 0.01665625);
  EXPECT_DOUBLE_EQ(s.zoomTable[2], 0.018203125);
  EXPECT_EQ(s.zoomTable[3], 0.02078125);
  // Index 69 is 3 x 23, the start of the last gap, from 48 to 64. Its inner entries are 48 + 3.2
  // and 48 + 8, and the closing 64 has none after it.
  EXPECT_EQ(s.zoomTable[69], 48);
  EXPECT_DOUBLE_EQ(s.zoomTable[70], 51.2);
  EXPECT_EQ(s.zoomTable[71], 56);
  EXPECT_EQ(s.zoomTable[72], 64);
  // Going back must replace the finer table as a whole, without appending to it.
  s.SetZoomConstant();
  EXPECT_EQ(s.zoomTable, kStandard);
}

TEST(DizovSystem, CopyDpiAndCopyPosition) {
  CDizovSystem s;
  // Only zero is replaced by 600 here; -10 is stored as given. This differs from the core's
  // SetDpi, which also turns negative values into 600.
  const std::pair<int, int> dpis[] = {{0, 600}, {-10, -10}, {72, 72}, {1200, 1200}};
  for (auto [in, out] : dpis) {
    s.SetCopyDpi(in);
    EXPECT_EQ(int(s.copyDpi), out) << in;
  }
  const uint64_t document = 5, other = 6;
  // The position belongs to the document named in copyOwner. Another document asking for it gets
  // 0, 0, since the coordinates mean nothing on its canvas.
  s.copyX = 12;
  s.copyY = -7;
  s.copyOwner = document;
  // Starting from 1 shows that GetCopyPos really writes its outputs, also when the answer is zero.
  int x = 1, y = 1;
  s.GetCopyPos(&x, &y, document);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, -7);
  s.GetCopyPos(&x, &y, other);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // Id 0 is also what copyOwner holds at the start, but here the owner is 5, so 0 is treated like
  // any other stranger.
  s.GetCopyPos(&x, &y, 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST(DizovSystem, TabletInterfaceAndLayerKinds) {
  CDizovSystem s;
  struct Row {
    int in, stored;
    bool wintab, tabletPC;
  };
  // Mode 0 enables both interfaces, 1 only Wintab and 2 only the Tablet PC one. Numbers outside
  // that range are moved to the nearer end, so -3 is stored as 0 and 7 as 2.
  const Row rows[] = {{-3, 0, true, true}, {0, 0, true, true}, {1, 1, true, false}, {2, 2, false, true},
                      {7, 2, false, true}};
  for (const Row& r : rows) {
    s.SetTabletAPI(r.in);
    EXPECT_EQ(s.TabletAPI(), r.stored);
    EXPECT_EQ(s.WintabEnabled(), r.wintab);
    EXPECT_EQ(s.TabletPCEnabled(), r.tabletPC);
  }
  // The kinds for new layers follow layerDepthMode. Mode 1 gives 5 and 3 in place of 4 and 2, and
  // mode 2 gives the same ARGB kind as mode 0.
  EXPECT_EQ(s.LayerARGB(), 4);
  EXPECT_EQ(s.LayerDensity(), 2);
  s.layerDepthMode = 1;
  EXPECT_EQ(s.LayerARGB(), 5);
  EXPECT_EQ(s.LayerDensity(), 3);
  s.layerDepthMode = 2;
  EXPECT_EQ(s.LayerARGB(), 4);
}

TEST(DizovSystem, FormColorComesFromTheHookOpaque) {
  CDizovSystem s;
  // The hook table is global, so the test keeps a copy and reinstalls it at the end; otherwise
  // later tests would see the colour set here.
  const TSysHooks saved = GetSysHooks();
  TSysHooks none;
  SetSysHooks(none);
  // With no formColor hook installed, FormColor falls back to a light grey.
  EXPECT_EQ(s.FormColor().Value(), 0xFFF0F0F0u);
  TSysHooks h;
  // The hook returns a colour with alpha 0. FormColor must force it to 0xFF, or the result would
  // count as transparent.
  h.formColor = [] { return 0x00123456u; };
  SetSysHooks(h);
  EXPECT_EQ(s.FormColor().Value(), 0xFF123456u);
  SetSysHooks(saved);
}

}  // namespace
}  // namespace kelm
