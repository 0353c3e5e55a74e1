/*
 * Builds a sample document with many layer kinds and settings, and compares two documents for
 * equality. BuildRich fills the engine held by a Doc; SameDocument checks document settings first,
 * then hands each pair of layers at the same index to SameLayer. Comparison stops at the first
 * difference, and the returned assertion result says what differed. Counts and kinds are checked
 * before anything is indexed or read by them, so that order has to stay.
 */
#include "doc_fixture.h"

#include <lcms2.h>

namespace velmio_test {

using namespace kelm;

// Values are mostly distinct and uneven, so a setting that is lost or swapped shows up in
// SameDocument. A setting added here is only verified if the comparison below covers it too.
void BuildRich(Doc& d) {
  CDizovEngine& e = d.engine;
  // Bottom to top; each new layer goes directly above the one added before.
  CDizovLayer* l64 = d.Add(LAYER_64BPP, 1, L"Sixty-four");
  Paint(*l64, 1);
  FlatCell(*l64);
  l64->SetOffset(128, -256);
  CDizovLayer* l8 = d.Add(LAYER_8BPP, 4, L"Density");
  Paint(*l8, 2);
  // Parent 2 is the folder, which is added further down because layers go in from bottom to top.
  // The 32-bit layer names it early in the same way.
  l8->SetParentID(2);
  l8->SetColor(TBpp32::FromValue(0xFF102030u));
  l8->SetHalftone(HALFTONE_CIRCLE, 85, true);
  l8->Prop().halftoneDensityType = 1;
  l8->Prop().halftoneDensityValue = 20;
  l8->SetMasking(true);
  l8->SetMaskingType(1);
  // The name mixes a character beyond 16 bits, which takes a surrogate pair where wchar_t is 16
  // bits wide, with an accented letter.
  CDizovLayer* l32 = d.Add(LAYER_32BPP, 3, L"Colour \U0001F600 \u00FC");
  Paint(*l32, 3);
  FlatCell(*l32);
  l32->SetParentID(2);
  l32->SetAlpha(128);
  l32->SetVisible(false);
  l32->SetProtectAlpha(true);
  l32->SetLocked(true);
  l32->SetDraft(true);
  l32->SetClipping(true);
  l32->SetFrameNum(3);
  l32->SetMode(BLEND_ADD);
  // Compared only for layers in BLEND_ADD, so the mode set just above is what brings this flag
  // into the check.
  l32->Prop().lumi = false;
  l32->SetUIColor(TBpp32::FromValue(0xFFA0B0C0u));
  l32->Effect().SetType(CDizovLayerEffect::EFFECT_WC_EDGE2);
  l32->Effect().SetWcPixel(3);
  l32->Effect().SetWcAlpha(128);
  // The mask has its own size and offset, separate from those of the layer.
  CDizovLayerMask* mask = l32->CreateMask(300, 200, CDizovLayerProp::OP_LAYER);
  PaintLike(mask->image, 4);
  mask->SetOffset(0, 128);
  CImage32 material;
  material.Resize(40, 30);
  material.Fill(TBpp32{1, 2, 3, 255});
  CDizovLayerOverlayProp placement;
  placement.SetImg(50, 60, 1.5, 0.5, 0.25);
  l32->Overlay().AddImg(material, placement, false);
  CDizovLayerOverlayProp frame;
  frame.SetFrameRect(1, 2, 100, 120, 5);
  l32->Overlay().AddFrame(frame, true, false);
  CDizovLayer* folder = d.Add(LAYER_FOLDER, 2, L"Folder");
  folder->SetOpenFolder(false);
  folder->SetMode(BLEND_THROUGH);
  CDizovLayer* l1 = d.Add(LAYER_1BPP, 5, L"One bit");
  Paint(*l1, 5);
  FlatCell(*l1);
  l1->SetColor(TBpp32::FromValue(0xFF0000FFu));
  CDizovLayer* vec = d.Add(LAYER_VECTOR, 6, L"Vector");
  vec->Vector().SetCount(7);
  vec->SetAA(LAYER_AA_OFF);
  d.Add(LAYER_PEN, 7, L"Pen");
  e.SetActive(2);

  e.SetDpi(350);
  e.checkerBG = false;
  e.checkerDark = true;
  e.bgColor = TBpp32{30, 20, 10, 255};
  // Each snap fills the fields its kind relies on: an angle, a centre, a closed curve with a
  // negative coordinate, and four vanishing points with a matching vanishNum.
  CSnapData para;
  para.name = L"Parallel";
  para.angle = 0.125;
  CSnapData radial;
  radial.type = CSnapData::TYPE_RADIAL;
  radial.centerX = -17;
  radial.centerY = 40;
  CSnapData curve;
  curve.type = CSnapData::TYPE_CURVE;
  curve.closed = true;
  curve.curve = {{1.5, 2.25}, {100, -3}};
  CSnapData vanish;
  vanish.type = CSnapData::TYPE_VANISH;
  vanish.vanishPos = {{{1, 2}, {3, 4}, {5, 6}, {7, 8}}};
  vanish.vanishNum = 4;
  e.snaps = {para, radial, curve, vanish};
  CDizovGuideData guide;
  guide.dir = 1;
  guide.pos = 12.5;
  guide.color = TBpp32{3, 2, 1, 255};
  // The second guide keeps its default values, so the list covers both a filled and an untouched
  // entry.
  e.guides = {guide, CDizovGuideData()};
  e.CMS()->enabled = true;
  e.CMS()->intent = CDizovEngineCMS::INTENTTYPE_RELATIVE;
  e.CMS()->blackPoint = false;
  // A real profile, made by Little CMS: colour management keeps only what opens as one.
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  // Little CMS is called twice: with a null buffer it only reports the size needed, then it writes
  // the profile into a buffer of that size.
  cmsSaveProfileToMem(srgb, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(srgb, bytes.data(), &size);
  cmsCloseProfile(srgb);
  // The bytes are a copy, so the profile handle can already be closed. A failed EXPECT is recorded
  // in the running test and the build goes on.
  EXPECT_TRUE(e.CMS()->OpenProfileRGB(bytes.data(), bytes.size()));
  e.comicGuide.reserved = true;
  e.comicGuide.visible = true;
  e.comicGuide.dpi = 350;
  e.comicGuide.outerWidth = 18.2;
  e.Animation()->enabled = true;
  e.Animation()->fps = 12;
  e.Animation()->showNextPrev = false;
  e.Animation()->showNextPrevLoop = true;
  e.Animation()->baseLayer = true;
}

namespace {

// Needs objects named a and b in scope and a function returning AssertionResult, since it returns
// from the caller on a mismatch. The argument is pasted after the dot, so a field, a call or a
// chain such as CMS()->enabled works, and its text becomes the message. It carries its own
// semicolon, so uses can stand side by side.
#define SAME(x)                                                                   \
  if (!((a.x) == (b.x))) return ::testing::AssertionFailure() << "differs: " #x;

// Pixels, not cells: refreshing a layer may hold a uniform cell as a tile.
template <class I>
::testing::AssertionResult Cells(const I& a, const I& b, int i) {
  auto r = SamePixels(a, b);
  if (!r) return r << " (layer " << i << ")";
  return r;
}

::testing::AssertionResult SameLayer(CDizovLayer& la, CDizovLayer& lb, int i) {
  const CDizovLayerProp& a = la.Prop();
  const CDizovLayerProp& b = lb.Prop();
  // Must come before the kind-specific checks, which pick the image of both layers by the type of
  // the first.
  if (la.Type() != lb.Type()) return ::testing::AssertionFailure() << "kind of layer " << i;
  SAME(id) SAME(parentId) SAME(name) SAME(mode) SAME(alpha) SAME(visible) SAME(protectAlpha)
  SAME(locked) SAME(clipping) SAME(masking) SAME(maskingType) SAME(draft) SAME(frameNum)
  SAME(folderOpen) SAME(uiColor) SAME(ofsx) SAME(ofsy)
  if (a.mode == BLEND_ADD) { SAME(lumi) }
  // Colour, halftone and anti-aliasing are compared only on the layer kinds they apply to; a
  // difference elsewhere does not count.
  if (la.TypeLayerColor()) { SAME(color) }
  if (la.Is8Bpp()) { SAME(halftoneType) SAME(halftoneLine) SAME(halftoneDensityType) SAME(halftoneDensityValue) }
  if (la.IsVector()) {
    SAME(aa)
    if (la.Vector().Count() != lb.Vector().Count()) return ::testing::AssertionFailure() << "vector count";
  }
  if (la.Width() != lb.Width() || la.Height() != lb.Height())
    return ::testing::AssertionFailure() << "size of layer " << i;
  // Edge width and alpha matter only when the effect is one that uses them, so leftovers under
  // another effect are ignored.
  if (la.Effect().Type() != lb.Effect().Type() || (la.Effect().TypeWc() && (la.Effect().WcPixel() != lb.Effect().WcPixel() ||
                                                                         la.Effect().WcAlpha() != lb.Effect().WcAlpha())))
    return ::testing::AssertionFailure() << "effect of layer " << i;
  ::testing::AssertionResult px = ::testing::AssertionSuccess();
  // Kinds without one of these four images, such as folder, vector and pen, keep the initial
  // success.
  switch (la.Type()) {
    case LAYER_64BPP: px = Cells(la.img64, lb.img64, i); break;
    case LAYER_32BPP: px = Cells(la.img32, lb.img32, i); break;
    case LAYER_8BPP: px = Cells(la.img8, lb.img8, i); break;
    case LAYER_1BPP: px = Cells(la.img1, lb.img1, i); break;
    default: break;
  }
  if (!px) return px;
  // Once this holds, a mask on the first layer guarantees one on the second, so both pointers can
  // be dereferenced.
  if (la.HasMask() != lb.HasMask()) return ::testing::AssertionFailure() << "mask of layer " << i;
  if (la.HasMask()) {
    const CDizovLayerMask& ma = *la.Mask();
    const CDizovLayerMask& mb = *lb.Mask();
    if (ma.OfsX() != mb.OfsX() || ma.OfsY() != mb.OfsY() || ma.Enabled() != mb.Enabled())
      return ::testing::AssertionFailure() << "mask settings of layer " << i;
    auto m = SamePixels(ma.image, mb.image);
    if (!m) return m << " (mask of layer " << i << ")";
  }
  // Materials are equal when count and kind match at each index and, for images, the pixels match
  // too. The equal count keeps k valid for both layers.
  if (la.Overlay().Count() != lb.Overlay().Count()) return ::testing::AssertionFailure() << "materials of layer " << i;
  for (int k = 0; k < la.Overlay().Count(); ++k) {
    // These hide the outer a and b, so SAME now compares the two materials instead of the layer
    // properties.
    const CDizovLayerOverlayData& a = *la.Overlay().Material(k);
    const CDizovLayerOverlayData& b = *lb.Overlay().Material(k);
    SAME(type)
    if (a.type == CDizovLayerOverlayData::TYPE_IMAGE) {
      auto m = SamePixels(a.image, b.image);
      if (!m) return m << " (material " << k << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult SameDocument(CDizovEngine& a, CDizovEngine& b) {
  // The sizes of the snap, guide and layer lists are compared here because the loops below run to
  // the counts of a while also indexing b.
  SAME(Width()) SAME(Height()) SAME(Dpi()) SAME(checkerBG) SAME(checkerDark) SAME(bgColor)
  SAME(CreateTime()) SAME(Rev()) SAME(snaps.size()) SAME(guides.size()) SAME(LayerNum()) SAME(ActiveIndex())
  for (size_t i = 0; i < a.snaps.size(); ++i) {
    SAME(snaps[i].type) SAME(snaps[i].name) SAME(snaps[i].angle) SAME(snaps[i].centerX) SAME(snaps[i].centerY)
    SAME(snaps[i].closed) SAME(snaps[i].curve.size()) SAME(snaps[i].vanishNum)
    for (size_t k = 0; k < a.snaps[i].curve.size(); ++k) { SAME(snaps[i].curve[k].x) SAME(snaps[i].curve[k].y) }
    // All four points are compared whatever vanishNum says, so unused ones have to match as well.
    for (size_t k = 0; k < 4; ++k) { SAME(snaps[i].vanishPos[k].x) SAME(snaps[i].vanishPos[k].y) }
  }
  for (size_t i = 0; i < a.guides.size(); ++i) { SAME(guides[i].dir) SAME(guides[i].pos) SAME(guides[i].color) }
  SAME(CMS()->enabled) SAME(CMS()->cmykSoftProof) SAME(CMS()->blackPoint) SAME(CMS()->intent)
  SAME(CMS()->ProfileDataRGB()) SAME(CMS()->ProfileDataCMYK()) SAME(comicGuide.reserved) SAME(comicGuide.visible) SAME(comicGuide.dpi)
  SAME(comicGuide.outerWidth) SAME(comicGuide.innerHeightUnit)
  SAME(Animation()->enabled) SAME(Animation()->fps) SAME(Animation()->showNextPrev)
  SAME(Animation()->showNextPrevLoop) SAME(Animation()->baseLayer)
  for (int i = 0; i < a.LayerNum(); ++i) {
    // Layers are paired by position, so the same layers in another order make the documents
    // differ.
    auto r = SameLayer(*a.LayerAt(i), *b.LayerAt(i), i);
    if (!r) return r;
  }
  return ::testing::AssertionSuccess();
}

#undef SAME

}  // namespace velmio_test
