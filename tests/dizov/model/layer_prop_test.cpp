/*
 * Pins down the property block of a layer and the answers a layer derives from it. The first cases
 * work on a bare block: defaults, Init and copying, derived queries, then the name tables. The
 * later ones drive a whole layer, first checking a table of type predicates against kinds 1 to 10,
 * then the edit target and base rules. The last case is one running sequence: type, mode, mask
 * state, clipping and target carry over from step to step, so its steps can't be reordered or
 * dropped alone.
 */
#include "dizov/model/layer_prop.h"

#include <gtest/gtest.h>

#include <string>

#include "dizov/model/layer.h"

namespace kelm {
namespace {

// Every field of a block against the defaults of the property table.
void ExpectDefaults(const CDizovLayerProp& p) {
  // The name isn't checked here, because Init keeps it and this helper also runs after Init with a
  // name set.
  EXPECT_EQ(p.id, 0);
  EXPECT_EQ(p.parentId, -1);
  EXPECT_EQ(p.parentIndex, -1);
  EXPECT_EQ(p.type, LAYER_32BPP);
  EXPECT_EQ(p.mode, BLEND_NORMAL);
  EXPECT_FALSE(p.lumi);
  EXPECT_TRUE(p.visible);
  EXPECT_EQ(p.alpha, 255);
  // The top byte is alpha, so this default is opaque black, while the zero of uiColor is fully
  // transparent.
  EXPECT_EQ(p.color.Value(), 0xFF000000u);
  EXPECT_EQ(p.uiColor.Value(), 0u);
  EXPECT_FALSE(p.draft);
  EXPECT_FALSE(p.locked);
  EXPECT_FALSE(p.clipping);
  EXPECT_FALSE(p.protectAlpha);
  EXPECT_FALSE(p.referenced);
  EXPECT_EQ(p.frameNum, 1);
  EXPECT_TRUE(p.folderOpen);
  EXPECT_EQ(p.op, CDizovLayerProp::OP_LAYER);
  EXPECT_TRUE(p.maskLinked);
  EXPECT_EQ(p.ofsx, 0);
  EXPECT_EQ(p.ofsy, 0);
  EXPECT_EQ(p.movingX, 0.0);
  EXPECT_EQ(p.movingY, 0.0);
  EXPECT_EQ(p.movingFixedX, 0.0);
  EXPECT_EQ(p.movingFixedY, 0.0);
  EXPECT_FALSE(p.masking);
  EXPECT_EQ(p.maskingType, 0);
  EXPECT_EQ(p.halftoneType, HALFTONE_NONE);
  EXPECT_EQ(p.halftoneLine, 60);
  EXPECT_EQ(p.halftoneDensityType, 0);
  EXPECT_EQ(p.halftoneDensityValue, 10);
  EXPECT_EQ(p.aa, LAYER_AA_OBJECT);
}

TEST(LayerProp, DefaultsAndInit) {
  CDizovLayerProp p;
  ExpectDefaults(p);
  EXPECT_TRUE(p.name.empty());
  // Init restores every field but keeps the name.
  p.id = 7;
  // Each value set in this group differs from its default, so an Init that skipped one of these
  // fields would fail the second ExpectDefaults.
  p.parentId = 3;
  p.type = LAYER_PEN;
  p.alpha = 9;
  p.halftoneLine = 85;
  p.movingFixedY = 2.5;
  p.aa = LAYER_AA_OFF;
  // This character lies outside the basic plane and takes two units where wchar_t has 16 bits, so
  // the comparison also covers a surrogate pair.
  p.name = L"ink \U0001F58B";
  p.Init();
  ExpectDefaults(p);
  EXPECT_EQ(p.name, L"ink \U0001F58B");
  // A copy takes every field, the name too.
  p.maskingType = 1;
  const CDizovLayerProp q = p;
  EXPECT_EQ(q.maskingType, 1);
  EXPECT_EQ(q.name, p.name);
}

TEST(LayerProp, DerivedTests) {
  CDizovLayerProp p;
  EXPECT_TRUE(p.NoParent());
  EXPECT_FALSE(p.ModeThrough());
  // Widening multiplies by 257, which repeats the byte in both halves: 255 gives 65535, and 128
  // gives 32896 (0x8080) further down.
  EXPECT_EQ(p.Alpha16(), 65535);
  EXPECT_FALSE(p.HiddenOrLocked());
  EXPECT_FALSE(p.ClippingOrMasking());
  EXPECT_TRUE(p.MaskingTypeMask());
  p.parentId = 4;
  p.mode = BLEND_THROUGH;
  p.alpha = 128;
  // Visible stays true and clipping stays false, so HiddenOrLocked must react to the lock alone
  // and ClippingOrMasking to masking alone.
  p.locked = true;
  p.masking = true;
  p.maskingType = 1;
  EXPECT_FALSE(p.NoParent());
  EXPECT_TRUE(p.ModeThrough());
  EXPECT_EQ(p.Alpha16(), 128 * 257);
  EXPECT_TRUE(p.HiddenOrLocked());
  EXPECT_TRUE(p.ClippingOrMasking());
  EXPECT_TRUE(p.MaskingTypeStencil());
  EXPECT_FALSE(p.MaskingTypeMask());
}

TEST(LayerProp, FileNames) {
  // Order counts as well as spelling, since the loop compares by index. The fields parentIndex,
  // referenced, op, maskLinked and the moving offsets have no entry in this list.
  const std::string names[] = {"id", "parentId", "type", "mode", "lumi", "visible", "alpha",
                               "color", "uiColor", "draft", "locked", "clipping", "protectAlpha",
                               "frameNum", "folderOpen", "ofsx", "ofsy", "masking", "maskingType",
                               "halftoneType", "halftoneLine", "halftoneDensityType",
                               "halftoneDensityValue", "aa", "name"};
  // An ASSERT rather than an EXPECT: with unequal lengths the loop below could read past the end
  // of the shorter table.
  ASSERT_EQ(std::size(kLayerPropXmlNames), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(kLayerPropXmlNames[i], names[i]);
  const struct {
    THalftoneType type;
    const char* word;
  } words[] = {{HALFTONE_NONE, "none"}, {HALFTONE_CIRCLE, "circle"}, {HALFTONE_XLINE, "xline"},
               {HALFTONE_YLINE, "yline"}};
  for (const auto& w : words) {
    EXPECT_STREQ(HalftoneTypeWord(w.type), w.word);
    EXPECT_EQ(HalftoneTypeFromWord(w.word), w.type);
  }
  // Words match by exact case, and an unknown word falls back to HALFTONE_NONE. The other
  // direction does the same for a value outside the four types.
  EXPECT_EQ(HalftoneTypeFromWord("Circle"), HALFTONE_NONE);
  EXPECT_STREQ(HalftoneTypeWord(THalftoneType(9)), "none");
}

TEST(LayerProp, EveryKindAgainstEveryPredicate) {
  using Pred = bool (CDizovLayer::*)() const;
  // Bit k set: true for kind k.
  auto kinds = [](std::initializer_list<int> list) {
    // For example, kinds({4, 9}) is 16 + 512 = 528. The highest kind is 10, so an int has ample
    // room.
    int m = 0;
    for (int k : list) m |= 1 << k;
    return m;
  };
  // A row lists the complete set of kinds for its predicate, so a kind left out is checked to be
  // false. A mask of 0, as for IsPen64, means false for all ten kinds.
  const struct {
    const char* name;
    Pred pred;
    int kinds;
  } table[] = {
      {"Is1Bpp", &CDizovLayer::Is1Bpp, kinds({1})},
      {"TypeThumb1", &CDizovLayer::TypeThumb1, kinds({1})},
      {"Is8Bpp", &CDizovLayer::Is8Bpp, kinds({2})},
      {"TypeHalftone", &CDizovLayer::TypeHalftone, kinds({2})},
      {"TypeThumb8", &CDizovLayer::TypeThumb8, kinds({2})},
      {"Is16Bpp", &CDizovLayer::Is16Bpp, kinds({3})},
      {"TypeThumb16", &CDizovLayer::TypeThumb16, kinds({3})},
      {"Is32Bpp", &CDizovLayer::Is32Bpp, kinds({4})},
      {"Is64Bpp", &CDizovLayer::Is64Bpp, kinds({5})},
      {"TypeBrush64", &CDizovLayer::TypeBrush64, kinds({5})},
      {"Type64", &CDizovLayer::Type64, kinds({5})},
      {"TypeThumb64", &CDizovLayer::TypeThumb64, kinds({5})},
      {"IsFolder", &CDizovLayer::IsFolder, kinds({6})},
      {"IsVector", &CDizovLayer::IsVector, kinds({7})},
      {"IsText", &CDizovLayer::IsText, kinds({8})},
      {"IsPen", &CDizovLayer::IsPen, kinds({9})},
      {"IsPen32", &CDizovLayer::IsPen32, kinds({9})},
      {"IsAdjust", &CDizovLayer::IsAdjust, kinds({10})},
      {"IsPen64", &CDizovLayer::IsPen64, 0},
      {"TypeBitmap", &CDizovLayer::TypeBitmap, kinds({1, 2, 3, 4, 5})},
      {"TypeBitmapOrFolder", &CDizovLayer::TypeBitmapOrFolder, kinds({1, 2, 3, 4, 5, 6})},
      {"TypeBrush", &CDizovLayer::TypeBrush, kinds({1, 2, 3, 4, 5, 9})},
      {"TypeBrush32", &CDizovLayer::TypeBrush32, kinds({4, 9})},
      {"TypeARGB", &CDizovLayer::TypeARGB, kinds({4, 5})},
      {"TypeEffect", &CDizovLayer::TypeEffect, kinds({4, 5})},
      {"TypeDensity", &CDizovLayer::TypeDensity, kinds({2, 3})},
      {"TypeLayerColor", &CDizovLayer::TypeLayerColor, kinds({1, 2})},
      {"LC8", &CDizovLayer::LC8, kinds({2, 4})},
      {"LC16", &CDizovLayer::LC16, kinds({3, 5})},
      {"TypeTransform", &CDizovLayer::TypeTransform, kinds({1, 2, 3, 4, 5, 6, 9})},
      {"Type32", &CDizovLayer::Type32, kinds({4, 8, 9})},
      {"TypeThumb32", &CDizovLayer::TypeThumb32, kinds({4, 7, 8, 9})},
  };
  CDizovLayer layer;
  for (int k = 1; k <= 10; ++k) {
    // Only the type changes between rounds, on one layer that was never initialized, so the
    // predicates must answer from the type and not from allocated images.
    layer.SetType(TLayerType(k));
    for (const auto& row : table) {
      // The shift binds tighter than the AND. TypeBrush has mask 574: for kind 9, 574 >> 9 is 1,
      // so true; for kind 6, 574 >> 6 is 8, whose lowest bit is 0, so false.
      EXPECT_EQ((layer.*row.pred)(), (row.kinds >> k & 1) != 0) << row.name << " kind " << k;
    }
  }
}

TEST(LayerProp, EditTargetAndMaskTests) {
  CDizovLayer layer;
  layer.Initialize(LAYER_32BPP, 64, 32, nullptr);
  // Without a mask the target stays the layer.
  layer.SetOp(CDizovLayerProp::OP_MASK);
  // SetOp gives no error for a refused target; a caller that needs the mask has to read Op back.
  EXPECT_EQ(layer.Op(), CDizovLayerProp::OP_LAYER);
  EXPECT_TRUE(layer.OpLayer());
  EXPECT_FALSE(layer.OpMask());
  EXPECT_FALSE(layer.MergeMask());
  EXPECT_TRUE(layer.ActFillBitmap());
  // The third argument makes the new mask the target at once, without a separate SetOp.
  layer.CreateMask(64, 32, CDizovLayerProp::OP_MASK);
  EXPECT_TRUE(layer.OpMask());
  EXPECT_FALSE(layer.OpLayer());
  EXPECT_TRUE(layer.MergeMask());
  // A disabled mask cannot be the target.
  layer.Mask()->SetEnabled(false);
  layer.SetOp(CDizovLayerProp::OP_MASK);
  EXPECT_EQ(layer.Op(), CDizovLayerProp::OP_LAYER);
  EXPECT_FALSE(layer.MergeMask());
  layer.Mask()->SetEnabled(true);
  // The refused call left the layer as target, so the mask has to be chosen again after it is
  // enabled. The vector checks that follow depend on this.
  layer.SetOp(CDizovLayerProp::OP_MASK);
  // Vector layers fill as vectors unless the mask is the target.
  layer.SetType(LAYER_VECTOR);
  EXPECT_TRUE(layer.ActFillBitmap());
  EXPECT_FALSE(layer.ActFillVector());
  layer.SetOp(CDizovLayerProp::OP_LAYER);
  EXPECT_FALSE(layer.ActFillBitmap());
  EXPECT_TRUE(layer.ActFillVector());
  // Base: a pass-through folder always; otherwise neither clipping nor masking.
  layer.SetType(LAYER_FOLDER);
  layer.SetClipping(true);
  EXPECT_FALSE(layer.Base());
  layer.SetMode(BLEND_THROUGH);
  EXPECT_TRUE(layer.Base());
  layer.SetType(LAYER_32BPP);
  // The mode is still BLEND_THROUGH here, which shows that the exemption holds for folders only.
  // Clipping decides again for a bitmap layer.
  EXPECT_FALSE(layer.Base());
  layer.SetClipping(false);
  EXPECT_TRUE(layer.Base());
  layer.SetMasking(true);
  EXPECT_FALSE(layer.Base());
}

}  // namespace
}  // namespace kelm
