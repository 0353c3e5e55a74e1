// The editing state: colours, brushes, option values and their order, the super-ellipse
// mapping, gap-closing levels and the ICC profile list with lcms2 as the judge of profiles.
#include "dizov/model/dizov_control.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <string>
#include <vector>

#include "kelm/base/charcode.h"
#include "tests/support/temp_folder.h"
#include "tests/dizov/model/field_order.h"

namespace kelm {
namespace {

// Alpha decides what SetColor does. With alpha 0 it only raises colorTrans and keeps the old
// colour; with the alpha of 0x80 used here it replaces the colour, forces alpha to 0xFF and lowers
// the flag.
TEST(DizovControl, ColoursAreStoredOpaqueAndTransparencyIsAFlag) {
  CDizovControl c;
  EXPECT_EQ(c.Color().Value(), 0xFF000000u);
  EXPECT_EQ(c.ColorBG().Value(), 0xFFFFFFFFu);
  EXPECT_FALSE(c.colorTrans);

  // The red in this value is dropped because its alpha is 0. Color() still returns the initial
  // black, while FillColor() returns 0 for as long as the flag is up.
  c.SetColor(TBpp32::FromValue(0x00FF0000u));
  EXPECT_EQ(c.Color().Value(), 0xFF000000u);
  EXPECT_TRUE(c.colorTrans);
  EXPECT_EQ(c.FillColor().Value(), 0u);

  // Partial alpha is not kept: 0x80FF0000 becomes 0xFFFF0000. The call also has to clear the flag
  // left by the previous one, or FillColor() would stay 0.
  c.SetColor(TBpp32::FromValue(0x80FF0000u));
  // The field is read directly here, which shows that the opaque alpha is in the stored value and
  // not just added by Color().
  EXPECT_EQ(TBpp32(c.color).Value(), 0xFFFF0000u);
  EXPECT_FALSE(c.colorTrans);
  EXPECT_EQ(c.FillColor().Value(), 0xFFFF0000u);

  c.SetColorBG(TBpp32::FromValue(0x01123456u));
  EXPECT_EQ(c.ColorBG().Value(), 0xFF123456u);

  // Swapping twice must give back the starting pair, so both colours are checked after each swap.
  c.SwapColor();
  EXPECT_EQ(c.Color().Value(), 0xFF123456u);
  EXPECT_EQ(c.ColorBG().Value(), 0xFFFF0000u);
  c.SwapColor();
  EXPECT_EQ(c.Color().Value(), 0xFFFF0000u);
  EXPECT_EQ(c.ColorBG().Value(), 0xFF123456u);

  // This raises colorTrans while the colour is still the red from the swaps, which gives InitColor
  // both a colour and a flag to reset.
  c.SetColor(TBpp32::FromValue(0x00000000u));
  c.InitColor();
  EXPECT_EQ(c.Color().Value(), 0xFF000000u);
  EXPECT_EQ(c.ColorBG().Value(), 0xFFFFFFFFu);
  EXPECT_FALSE(c.colorTrans);
}

TEST(DizovControl, DerivedColourValues) {
  CDizovControl c;
  struct Row {
    uint32_t colour;
    int color8;
    int color1;
  };
  // Luminance is (B + G + R) / 3 truncated.
  const Row rows[] = {
      {0xFFFFFFFF, 0, 0},   {0xFF000000, 255, 1}, {0xFF7F7F7F, 128, 1}, {0xFF808080, 127, 0},
      {0xFF7F7F80, 128, 1}, {0xFF7F8080, 128, 1}, {0xFF808081, 127, 0}, {0xFFFF0000, 170, 1},
  };
  // Color8 is 255 minus the luminance, and Color1 is 1 up to luminance 127 and 0 from 128. For
  // 0xFF7F8080 the sum is 383, a third of it truncates to 127, so the results are 128 and 1. For
  // 0xFFFF0000 it is 255 / 3 = 85, which gives 170.
  for (const Row& r : rows) {
    c.SetColor(TBpp32::FromValue(r.colour));
    // Foreground and background get the same colour, so one expected value per row covers both
    // sets of accessors.
    c.SetColorBG(TBpp32::FromValue(r.colour));
    EXPECT_EQ(c.Color8(), r.color8) << std::hex << r.colour;
    EXPECT_EQ(c.ColorBG8(), r.color8) << std::hex << r.colour;
    EXPECT_EQ(c.Color1(), r.color1) << std::hex << r.colour;
    EXPECT_EQ(c.ColorBG1(), r.color1) << std::hex << r.colour;
  }
  // Each 8-bit channel is widened by repeating its byte, so 0x12 becomes 0x1212 and 0xFF becomes
  // 0xFFFF. Full intensity therefore stays full in 16 bits.
  c.SetColor(TBpp32::FromValue(0xFF12AB34u));
  EXPECT_EQ(c.Color64().Value(), 0xFFFF1212ABAB3434ull);
}

TEST(DizovControl, SuperEllipseMapping) {
  CDizovControl c;
  // The values fit straight lines between the points at 0, 0.25, 0.5, 0.75 and 1. For example,
  // 0.125 lies halfway between 30 and 5, which is 17.5. Ratios outside 0 to 1 take the value of
  // the nearer end.
  const std::pair<double, double> rows[] = {{0, 30},   {0.125, 17.5}, {0.25, 5},  {0.5, 3}, {0.75, 2.5},
                                            {0.875, 2.25}, {1, 2},   {-1, 30},     {2, 2}};
  for (auto [r, e] : rows) EXPECT_DOUBLE_EQ(c.SuperEllipseRound(r), e) << r;
  // The three ratios differ, so an accessor that read another tool's ratio would return a visibly
  // wrong exponent.
  c.fillRoundRatio = 0.25;
  c.selectRoundRatio = 0.5;
  c.brushShapeRoundRatio = 0.75;
  EXPECT_DOUBLE_EQ(c.FillSuperEllipseRound(), 5);
  EXPECT_DOUBLE_EQ(c.SelectSuperEllipseRound(), 3);
  EXPECT_DOUBLE_EQ(c.BrushSuperEllipseRound(), 2.5);
}

TEST(DizovControl, LeakIndexToValue) {
  // Levels 1 to 4 rise in steps of 4, except that the last gives 15 and not 16. An index outside
  // that range, 0 included, gives 2.
  const std::pair<int, int> rows[] = {{1, 4}, {2, 8}, {3, 12}, {4, 15}, {0, 2}, {5, 2}, {-1, 2}};
  for (auto [i, v] : rows) EXPECT_EQ(CDizovControl::LeakIndexToValue(i), v) << i;
}

TEST(DizovControl, BrushesAfterConstruction) {
  CDizovControl c;
  // The active brush refers to the control's own brushInfo member from the start, which is why
  // addresses are compared here and not contents.
  EXPECT_EQ(c.Brush().Info(), &c.brushInfo);
  EXPECT_EQ(c.BrushInfo(), &c.brushInfo);
  EXPECT_EQ(c.brushInfo.Type(), BRUSH_PEN);
  EXPECT_EQ(c.brushStamp.Type(), BRUSH_PATTERN);
  EXPECT_DOUBLE_EQ(c.brushStamp.Size(), 30);
  EXPECT_TRUE(c.brushStamp.PressureSize());
  EXPECT_FALSE(c.brushStamp.PressureOpacity());
  EXPECT_DOUBLE_EQ(c.brushStamp.sizeMin, 0.8);
  EXPECT_EQ(c.brushLiquify.Type(), BRUSH_LIQUIFY);
  EXPECT_DOUBLE_EQ(c.brushLiquify.Size(), 80);
  EXPECT_TRUE(c.brushLiquify.PressureSize());
  EXPECT_TRUE(c.brushLiquify.PressureOpacity());
  EXPECT_DOUBLE_EQ(c.brushLiquify.sizeMin, 0.8);
  EXPECT_EQ(c.brushDot.Type(), BRUSH_DOT_AA);
  EXPECT_TRUE(c.gradMap32.colors.empty());
  EXPECT_TRUE(c.gradMap64.colors.empty());
  // These five entries agree with the five corner points that the mapping test relies on.
  EXPECT_EQ(c.superEllipseMapper.Num(), 5);

  c.SetBrushInfo(&c.brushStamp);
  EXPECT_EQ(c.BrushInfo(), &c.brushStamp);
  // Null does not mean "no brush": it selects the built-in brushInfo again, so BrushInfo() still
  // has something to return.
  c.SetBrushInfo(nullptr);
  EXPECT_EQ(c.BrushInfo(), &c.brushInfo);
}

// Every option with its initial value, in declaration order (the address order checks it).
TEST(DizovControl, OptionValuesInOrder) {
  CDizovControl c;
  // Is takes a field with its expected value, while Mark takes just an address, for members whose
  // value is checked elsewhere or not at all. The calls below must follow the declaration order of
  // the class, so a new or moved field needs its line at the matching place.
  testing_fields::FieldOrder f;
  f.Mark(&c.brushStroke);
  f.Mark(&c.brushInfo);
  f.Mark(&c.brushStamp);
  f.Mark(&c.brushLiquify);
  f.Mark(&c.brushDot);
  f.Mark(&c.dizovBrush);
  f.Mark(&c.brushResource);
  f.Mark(&c.profiles);
  f.Mark(&c.superEllipseMapper);
  // The two colours are only marked, since the first test already checks their initial values.
  f.Mark(&c.color);
  f.Mark(&c.colorBG);
  f.Is(c.colorTrans, false, "colorTrans");
  f.Is(c.brushShape, 0, "brushShape");
  f.Is(c.brushShapeCenter, false, "brushShapeCenter");
  f.Is(c.brushAA, true, "brushAA");
  f.Is(c.brushPress, true, "brushPress");
  f.Is(c.brushErase, false, "brushErase");
  f.Is(c.brushShapeFill, false, "brushShapeFill");
  f.Is(c.brushShapeSides, 30, "brushShapeSides");
  f.Is(c.lowBrushLatency, false, "lowBrushLatency");
  f.Is(c.brushUpdateScale, 1.0, "brushUpdateScale");
  f.Is(c.brushTestRedraw, true, "brushTestRedraw");
  f.Is(c.brushShapeRound, false, "brushShapeRound");
  f.Is(c.brushShapeRoundRatio, 1.0, "brushShapeRoundRatio");
  f.Is(c.brushShapeAspect, false, "brushShapeAspect");
  f.Is(c.symmetrySetting, false, "symmetrySetting");
  f.Is(c.symmetryHoverX, 0, "symmetryHoverX");
  f.Is(c.symmetryHoverY, 0, "symmetryHoverY");
  f.Mark(&c.symmetryPoints);
  f.Is(c.tabletPCPen, false, "tabletPCPen");
  f.Is(c.brushBezier, 1, "brushBezier");
  f.Is(c.brushBuffer, 2, "brushBuffer");
  f.Is(c.tabletMouse, false, "tabletMouse");
  f.Is(c.brushStampMode, 0, "brushStampMode");
  f.Is(c.brushStampType, 0, "brushStampType");
  f.Mark(&c.stampImage32);
  f.Mark(&c.stampImage8);
  f.Mark(&c.stampImage1);
  // The stamp images are read through load() and compared apart from the order check. No image is
  // set until something stores one.
  EXPECT_EQ(c.stampImage32.load(), nullptr);
  EXPECT_EQ(c.stampImage8.load(), nullptr);
  EXPECT_EQ(c.stampImage1.load(), nullptr);
  f.Is(c.spoitIgnoreColor, false, "spoitIgnoreColor");
  f.Is(c.spoitIgnoreDraft, false, "spoitIgnoreDraft");
  f.Is(c.spoitHover, false, "spoitHover");
  f.Is(c.spoitType, 0, "spoitType");
  f.Is(c.spoitAverage, 0, "spoitAverage");
  f.Is(c.spoitTrans, false, "spoitTrans");
  f.Is(c.fillAA, false, "fillAA");
  f.Is(c.fillCenter, false, "fillCenter");
  f.Is(c.fillWidth, 10.0, "fillWidth");
  f.Is(c.fillAlpha, 255, "fillAlpha");
  f.Is(c.fillOddEven, false, "fillOddEven");
  f.Is(c.fillAspect, false, "fillAspect");
  f.Is(c.fillReserved, 0, "fillReserved");
  f.Is(c.fillRound, false, "fillRound");
  f.Is(c.fillRoundRatio, 1.0, "fillRoundRatio");
  f.Is(c.fillBucketType, 0, "fillBucketType");
  f.Is(c.fillBucketRefVisible, true, "fillBucketRefVisible");
  f.Is(c.fillBucketRefSelect, false, "fillBucketRefSelect");
  f.Is(c.fillBucketProtect, true, "fillBucketProtect");
  f.Is(c.fillBucketAA, false, "fillBucketAA");
  f.Is(c.fillBucketExtend, 0, "fillBucketExtend");
  f.Is(c.fillBucketLeak, 0, "fillBucketLeak");
  f.Is(c.fillBucketTole, 1, "fillBucketTole");
  f.Is(c.fillBucketReserved, 0, "fillBucketReserved");
  f.Is(c.fillClosed, false, "fillClosed");
  f.Is(c.fillClosedType, 0, "fillClosedType");
  f.Is(c.fillLassoRef, 0, "fillLassoRef");
  f.Is(c.fillLassoDensity, 255, "fillLassoDensity");
  f.Is(c.fillClosedFirst, true, "fillClosedFirst");
  f.Is(c.fillLassoAA, true, "fillLassoAA");
  f.Is(c.fillLassoExtend, 0, "fillLassoExtend");
  f.Is(c.fillLassoLeak, 0, "fillLassoLeak");
  f.Is(c.fillLassoTole, 1, "fillLassoTole");
  f.Is(c.fillLassoRefSelect, false, "fillLassoRefSelect");
  f.Is(c.fillLassoReserved, 0, "fillLassoReserved");
  f.Is(c.gradColor, 1, "gradColor");
  f.Is(c.gradType, 0, "gradType");
  f.Is(c.gradSpread, 0, "gradSpread");
  f.Mark(&c.gradMap32);
  f.Mark(&c.gradMap64);
  f.Is(c.selectOp, 0, "selectOp");
  f.Is(c.selectAA, true, "selectAA");
  f.Is(c.selectCenter, false, "selectCenter");
  f.Is(c.selectOddEven, false, "selectOddEven");
  f.Is(c.selectAspect, false, "selectAspect");
  f.Is(c.selectRound, false, "selectRound");
  f.Is(c.selectRoundRatio, 1.0, "selectRoundRatio");
  f.Is(c.selectWandType, 0, "selectWandType");
  f.Is(c.selectWandExtend, 0, "selectWandExtend");
  f.Is(c.selectWandLeak, 0, "selectWandLeak");
  f.Is(c.selectWandRef, true, "selectWandRef");
  f.Is(c.selectWandTole, 1, "selectWandTole");
  f.Is(c.selectWandAA, false, "selectWandAA");
  f.Is(c.selectPenAA, true, "selectPenAA");
  f.Is(c.pickLayerLock, false, "pickLayerLock");
  f.Is(c.pickLayerVisible, true, "pickLayerVisible");
  f.Is(c.pickLayerFolder, false, "pickLayerFolder");
  f.Is(c.pickLayerDraft, true, "pickLayerDraft");
  f.Is(c.moveActive, false, "moveActive");
  f.Is(c.moveUndo, true, "moveUndo");
  f.Is(c.moveHandleLock, false, "moveHandleLock");
  f.Is(c.moveSnapEdge, false, "moveSnapEdge");
  f.Is(c.moveSnapCenter, false, "moveSnapCenter");
  f.Is(c.divideEnv, true, "divideEnv");
  f.Is(c.divideValueX, 4, "divideValueX");
  f.Is(c.divideValueY, 8, "divideValueY");
  f.Is(c.divideUnitX, 0, "divideUnitX");
  f.Is(c.divideUnitY, 0, "divideUnitY");
  // This has to stay the last call, because it can only judge the fields recorded before it.
  f.ExpectDeclarationOrder();
}

TEST(DizovControl, BeginBrushSymmetrySettingToggles) {
  CDizovControl c;
  // A point and hover coordinates are planted first; without them the checks for cleared values
  // would pass even if nothing were cleared.
  c.symmetryPoints.push_back({1, 2});
  c.symmetryHoverX = 5;
  c.symmetryHoverY = 6;
  c.BeginBrushSymmetrySetting();
  EXPECT_TRUE(c.symmetrySetting);
  EXPECT_TRUE(c.symmetryPoints.empty());
  EXPECT_EQ(double(c.symmetryHoverX), 0);
  EXPECT_EQ(double(c.symmetryHoverY), 0);
  c.symmetryPoints.push_back({3, 4});
  // The second call switches the mode off and drops the point added in between, so points are
  // discarded on leaving as well as on entering.
  c.BeginBrushSymmetrySetting();
  EXPECT_FALSE(c.symmetrySetting);
  EXPECT_TRUE(c.symmetryPoints.empty());
}

// ---- ICC profiles: lcms2 makes the files and reads the descriptions ----

class ColorProfilesTest : public ::testing::Test {
 protected:
  // Saves the profile, returns its path and the description lcms2 reads back.
  std::wstring Save(cmsHPROFILE p, const std::string& file, std::string* description) {
    // EXPECT is used because the ASSERT macros need a function that returns void. lcms2 gets the
    // UTF-8 form of the path, while the caller gets the wide form that AddProfile takes.
    EXPECT_TRUE(cmsSaveProfileToFile(p, folder_.Utf8(file).c_str()));
    // The zeroed buffer leaves an empty string if lcms2 finds no description, so the caller can
    // detect that case.
    char buf[256] = {};
    cmsGetProfileInfoASCII(p, cmsInfoDescription, cmsNoLanguage, cmsNoCountry, buf, sizeof buf);
    if (description != nullptr) *description = buf;
    // The helper takes over the handle and closes it, so callers pass a newly created profile and
    // must not use it afterwards. The description has to be read before this point.
    cmsCloseProfile(p);
    return folder_.Wide(file);
  }

  // GoogleTest builds a new fixture object for each test, so each test also gets its own folder
  // object.
  velmio_test::TempFolder folder_{"profiles"};
};

TEST_F(ColorProfilesTest, OnlyRgbAndCmykProfilesAreListed) {
  std::string srgbName, cmykName, labName;
  const std::wstring srgb = Save(cmsCreate_sRGBProfile(), "srgb.icc", &srgbName);
  // lcms2 builds this device link in memory with CMYK as its colour space and a total ink limit of
  // 250 percent, which supplies a CMYK profile without a data file in the tree.
  const std::wstring cmyk = Save(cmsCreateInkLimitingDeviceLink(cmsSigCmykData, 250), "ink.icc", &cmykName);
  // Lab is the valid but unwanted case: lcms2 can read this file, yet its colour space is neither
  // RGB nor CMYK.
  const std::wstring lab = Save(cmsCreateLab4Profile(nullptr), "lab.icc", &labName);
  // The extension is right but the content is seven bytes of text, so acceptance has to depend on
  // what lcms2 can open and not on the file name.
  const std::wstring text = folder_.Write("text.icc", {'n', 'o', 't', ' ', 'I', 'C', 'C'});
  // With an empty description the name comparisons below would say little, so the test stops here
  // in that case.
  ASSERT_FALSE(srgbName.empty());

  CColorProfiles p;
  p.AddProfile(srgb);
  p.AddProfile(cmyk);
  p.AddProfile(lab);
  p.AddProfile(text);
  p.AddProfile(folder_.Wide("missing.icc"));
  p.AddProfile(folder_.Wide(""));
  // Whole lists are compared, which also proves that the other files added nothing. Paths and
  // names are parallel: the same index must describe the same profile in both.
  EXPECT_EQ(p.rgbPaths, std::vector<std::wstring>{srgb});
  EXPECT_EQ(p.rgbNames, std::vector<std::string>{srgbName});
  EXPECT_EQ(p.cmykPaths, std::vector<std::wstring>{cmyk});
  EXPECT_EQ(p.cmykNames, std::vector<std::string>{cmykName});

  p.ClearProfile();
  EXPECT_TRUE(p.rgbPaths.empty() && p.rgbNames.empty() && p.cmykPaths.empty() && p.cmykNames.empty());
}

TEST(ColorProfiles, AbbreviateNameCountsCodePoints) {
  CColorProfiles p;
  // Twelve letters are cut to ten plus three dots, 13 in all, while a name of exactly ten stays as
  // it is. The Japanese name also has twelve characters and keeps ten, although each takes three
  // bytes in UTF-8.
  p.rgbNames = {"abcdefghijkl", "abcdefghij", "", "日本語のプロファイル名前"};
  // The first character is four bytes but counts as one, so nine letters follow it in the result.
  // The literal is split because the letters a to f would otherwise be read as more digits of the
  // last hex escape.
  p.cmykNames = {"\xF0\x9F\x8E\xA8" "abcdefghijk"};  // a character outside the BMP first
  p.AbbreviateName(10);
  EXPECT_EQ(p.rgbNames[0], "abcdefghij...");
  EXPECT_EQ(p.rgbNames[0].size(), 13u);
  EXPECT_EQ(p.rgbNames[1], "abcdefghij");
  EXPECT_EQ(p.rgbNames[2], "");
  EXPECT_EQ(p.rgbNames[3], "日本語のプロファイル...");
  EXPECT_EQ(p.cmykNames[0], "\xF0\x9F\x8E\xA8" "abcdefghi...");
}

}  // namespace
}  // namespace kelm
