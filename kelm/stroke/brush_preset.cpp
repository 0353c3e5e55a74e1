/*
 * Turns a given brush into one of the built-in ones by setting its fields in place. Plain presets
 * go through a helper that runs a kind setter and then SetStatus; image presets pick the kind by
 * value and then overwrite single rows by number. The kind comes first, because a change of kind
 * fills the rows with defaults. If the brush already has that kind, its rows are not refilled, and
 * those a preset does not write keep their earlier values. The brush pointer must not be null.
 */
#include "kelm/stroke/brush_preset.h"

#include "kelm/stroke/brush_info.h"

namespace kelm {

namespace {

// Kind, size, pressure switches and minimum go in unchecked, as the brush window always did.
void Old(CBrushInfo* b, void (CBrushInfo::*kind)(), double size, bool pressureSize,
         bool pressureOpacity, double minimum) {
  (b->*kind)();
  // Reached even when the kind setter found the kind unchanged, so size, switches and minimum are
  // handed over each time.
  b->SetStatus(size, pressureSize, pressureOpacity, minimum);
}

CBrushUnifiedStroke& S0(CBrushInfo* b) { return b->unified.stroke[0]; }
CBrushUnifiedTip& Tip0(CBrushInfo* b) { return S0(b).tips[0]; }

void Image(CBrushInfo* b, TBrushType kind, double size) {
  // Must stay ahead of the callers' Row writes: a change of kind after them would put the defaults
  // back. Opacity and tip file are not set here.
  b->SetType(kind);
  b->SetSize(size, true);
  b->SetSizeMin(0.8);
}

// The row number only has meaning within the layout of the current kind: row 0 is the scatter
// strength for BRUSH_SCATTER but the foreground colour check box for BRUSH_ROLLER. Neither the
// index nor the value is checked, so keep the row below CBrushProperty::kRows and the value inside
// that row's range.
void Row(CBrushInfo* b, int row, int value) { b->property.value[size_t(row)] = value; }

void Star(CBrushInfo* b, const std::wstring& name) {
  Image(b, BRUSH_SCATTER, 100);
  Row(b, 0, 15);
  // Equal to the default from SetScatter, yet still needed: a brush that is a scatter brush
  // already does not get its defaults back.
  Row(b, 1, 30);
  Row(b, 2, 70);
  Row(b, 7, 70);
  b->name = name;
}

void Roller(CBrushInfo* b, double size, const std::wstring& name) {
  Image(b, BRUSH_ROLLER, size);
  b->name = name;
}

}  // namespace

void CDizovBrushPreset::SetPen(CBrushInfo* b, const std::wstring& name) {
  Old(b, &CBrushInfo::SetPen, 15, true, false, 0);
  b->opacity = 1.0;
  b->name = name;
}

void CDizovBrushPreset::SetPenFade(CBrushInfo* b, const std::wstring& name) {
  Old(b, &CBrushInfo::SetPen, 15, true, false, 0);
  b->opacity = 1.0;
  b->postProcess.enabled = true;
  // Cleared before the fade is set, so that the fade goes onto an emptied post-process and not on
  // top of earlier settings.
  b->postProcess.Clear();
  b->postProcess.SetFadeInOut(0.5, 0.5, CStrokePP::FADE_SMOOTH);
  b->name = name;
}

void CDizovBrushPreset::SetPenInkPool(CBrushInfo* b, const std::wstring& name) {
  Old(b, &CBrushInfo::SetPen, 15, true, false, 0);
  b->opacity = 1.0;
  b->postProcess.enabled = true;
  b->postProcess.Clear();
  b->postProcess.SetInkPoolPreset();
  b->name = name;
}

void CDizovBrushPreset::SetPencil(CBrushInfo* b, const std::wstring& name) {
  Old(b, &CBrushInfo::SetPen, 10, true, true, 0.3);
  b->opacity = 1.0;
  b->name = name;
}

void CDizovBrushPreset::SetPencil2(CBrushInfo* b, const std::wstring& name) {
  Old(b, &CBrushInfo::SetAir, 12, true, true, 0.1);
  b->opacity = 0.75;
  // Only the file name is stored. The texture itself arrives when CDizovBrushResource loads the
  // brush's files, which for a kind that is not unified covers stroke 0 alone.
  S0(b).textureFile = L"preset_canvas.vlp";
  S0(b).SetTextureEffect(0.25);
  b->name = name;
}

void CDizovBrushPreset::SetPencil3(CBrushInfo* b, const std::wstring& name) {
  Old(b, &CBrushInfo::SetAir, 12, true, true, 0.1);
  b->opacity = 0.75;
  S0(b).textureFile = L"preset_sketch.vlp";
  S0(b).SetTextureEffect(0.25);
  b->name = name;
}

void CDizovBrushPreset::SetEraser(CBrushInfo* b, const std::wstring& name) {
  Old(b, &CBrushInfo::SetEraser, 8.5, true, true, 0.6);
  b->opacity = 1.0;
  Tip0(b).softEdge = false;
  b->name = name;
}

void CDizovBrushPreset::SetEraserCanvas(CBrushInfo* b, const std::wstring& name) {
  Old(b, &CBrushInfo::SetEraser, 50, true, true, 0.6);
  Tip0(b).softEdge = true;
  S0(b).textureFile = L"preset_canvas.vlp";
  b->name = name;
}

void CDizovBrushPreset::SetEraserSketch(CBrushInfo* b, const std::wstring& name) {
  Old(b, &CBrushInfo::SetEraser, 50, true, true, 0.6);
  Tip0(b).softEdge = true;
  S0(b).textureFile = L"preset_sketch.vlp";
  b->name = name;
}

// The edge width is left to the kind setter: 25 percent here, 2 pixels in SetEdge2.
void CDizovBrushPreset::SetEdge(CBrushInfo* b, const std::wstring& name) {
  Old(b, &CBrushInfo::SetEdge, 15, true, false, 0.2);
  b->opacity = 1.0;
  b->name = name;
}

void CDizovBrushPreset::SetEdge2(CBrushInfo* b, const std::wstring& name) {
  Old(b, &CBrushInfo::SetEdge2, 15, true, false, 0.2);
  b->opacity = 1.0;
  b->name = name;
}

void CDizovBrushPreset::SetAir(CBrushInfo* b, const std::wstring& name) {
  Old(b, &CBrushInfo::SetAir, 50, true, true, 0.8);
  b->opacity = 0.2;
  b->name = name;
}

void CDizovBrushPreset::SetAir2(CBrushInfo* b, const std::wstring& name) {
  Old(b, &CBrushInfo::SetAir, 100, true, true, 0.8);
  b->opacity = 0.2;
  b->name = name;
}

void CDizovBrushPreset::SetWater(CBrushInfo* b, const std::wstring& name) {
  Old(b, &CBrushInfo::SetWC, 80, true, true, 0.5);
  b->opacity = 0.7;
  Tip0(b).softEdge = true;
  b->name = name;
}

void CDizovBrushPreset::SetWater2(CBrushInfo* b, const std::wstring& name) {
  Old(b, &CBrushInfo::SetWC, 80, true, true, 0.5);
  b->opacity = 0.75;
  Tip0(b).softEdge = true;
  S0(b).textureFile = L"preset_noise.vlp";
  S0(b).SetTextureEffect(0.25);
  b->name = name;
}

void CDizovBrushPreset::SetBlur(CBrushInfo* b, const std::wstring& name) {
  Old(b, &CBrushInfo::SetBlur, 80, true, true, 0.8);
  b->opacity = 1.0;
  b->name = name;
}

void CDizovBrushPreset::SetFinger(CBrushInfo* b, const std::wstring& name) {
  Old(b, &CBrushInfo::SetFinger, 50, true, false, 0.6);
  S0(b).opacity = 0.2;
  b->name = name;
}

void CDizovBrushPreset::SetMix(CBrushInfo* b, const std::wstring& name) {
  Old(b, &CBrushInfo::SetMix, 100, true, true, 0.7);
  b->opacity = 0.3;
  Tip0(b).softEdge = true;
  b->name = name;
}

void CDizovBrushPreset::SetMix2(CBrushInfo* b, const std::wstring& name) {
  Old(b, &CBrushInfo::SetMix, 70, true, true, 0.7);
  b->opacity = 0.2;
  Tip0(b).softEdge = false;
  b->name = name;
}

void CDizovBrushPreset::SetBitmapHira(CBrushInfo* b, const std::wstring& name) {
  Image(b, BRUSH_BITMAP_WC, 80);
  // Interval 10 in place of the default 25 sets the dabs closer together. Rotation along the
  // stroke on and random rotation 0 repeat the defaults, for a brush that had this kind before.
  Row(b, 0, 10);
  Row(b, 1, 1);
  Row(b, 3, 0);
  b->name = name;
}

void CDizovBrushPreset::SetBitmapLeaf(CBrushInfo* b, const std::wstring& name) {
  Image(b, BRUSH_SCATTER_WC, 100);
  Row(b, 1, 30);
  Row(b, 2, 40);
  b->name = name;
}

void CDizovBrushPreset::SetBitmapLeaf2(CBrushInfo* b, const std::wstring& name) {
  // Same settings under a second name, so that kDefaultImage can pair them with another tip file.
  // The star and stalk variants exist for the same reason.
  SetBitmapLeaf(b, name);
}

void CDizovBrushPreset::SetBitmapFlower(CBrushInfo* b, const std::wstring& name) {
  Image(b, BRUSH_SCATTER, 150);
  Row(b, 2, 50);
  Row(b, 7, 30);
  b->name = name;
}

void CDizovBrushPreset::SetBitmapParticle(CBrushInfo* b, const std::wstring& name) {
  Image(b, BRUSH_SCATTER, 150);
  Row(b, 1, 20);
  // Full particle randomness, against a default of 20; row 7 is the colour jitter.
  Row(b, 2, 100);
  Row(b, 7, 40);
  b->name = name;
}

void CDizovBrushPreset::SetBitmapStar(CBrushInfo* b, const std::wstring& name) { Star(b, name); }
void CDizovBrushPreset::SetBitmapStar2(CBrushInfo* b, const std::wstring& name) { Star(b, name); }
void CDizovBrushPreset::SetBitmapStar3(CBrushInfo* b, const std::wstring& name) { Star(b, name); }

void CDizovBrushPreset::SetBitmapStalk(CBrushInfo* b, const std::wstring& name) {
  Roller(b, 60, name);
}
void CDizovBrushPreset::SetBitmapStalk2(CBrushInfo* b, const std::wstring& name) {
  Roller(b, 60, name);
}
void CDizovBrushPreset::SetBitmapStalk3(CBrushInfo* b, const std::wstring& name) {
  Roller(b, 60, name);
}
void CDizovBrushPreset::SetBitmapArrow(CBrushInfo* b, const std::wstring& name) {
  Roller(b, 30, name);
}
void CDizovBrushPreset::SetBitmapRamen(CBrushInfo* b, const std::wstring& name) {
  Roller(b, 80, name);
}

void CDizovBrushPreset::SetBitmapCorvan(CBrushInfo* b, const std::wstring& name) {
  Image(b, BRUSH_BITMAP, 80);
  Row(b, 0, 60);
  // Foreground colour off. The jitter rows 5 and 6 name row 4 in needsRow, so their condition is
  // no longer met with this preset.
  Row(b, 4, 0);
  b->name = name;
}

void CDizovBrushPreset::SetBitmapCorvan2(CBrushInfo* b, const std::wstring& name) {
  Image(b, BRUSH_PATTERN, 80);
  b->name = name;
}

void CDizovBrushPreset::SetBitmapCorvan3(CBrushInfo* b, const std::wstring& name) {
  Image(b, BRUSH_ROLLER, 80);
  Row(b, 0, 0);
  // Hue jitter at its maximum. It goes together with row 0 off because the roller's hue rows have
  // no needsRow.
  Row(b, 2, 100);
  b->name = name;
}

// The position in the table is the position in the brush list. The length comes from
// kDefaultListOld, so change both together: an entry too many does not compile, and one too few
// leaves a null function pointer. The ink pool pen, the canvas and sketch erasers and the second
// air brush are not in it.
const CDizovBrushPreset::TPreset CDizovBrushPreset::kDefaultOld[kDefaultListOld] = {
    SetPen,  SetPenFade, SetPencil, SetPencil2, SetPencil3, SetEraser, SetAir, SetWater,
    SetWater2, SetEdge,  SetEdge2,  SetBlur,    SetFinger,  SetMix,    SetMix2,
};

// The preset function never sees the tip file, so whoever walks this table has to apply both
// halves of an entry. The three Corvan presets are not listed.
const CDizovBrushPreset::TImagePreset CDizovBrushPreset::kDefaultImage[kDefaultListImage] = {
    {SetBitmapHira, L"bb_hirafude_rnd.png"}, {SetBitmapFlower, L"bb_flower.png"},
    {SetBitmapLeaf, L"bb_leaf.png"},         {SetBitmapLeaf2, L"bb_leaf2.png"},
    {SetBitmapParticle, L"bb_particle.png"}, {SetBitmapArrow, L"bb_arrow.png"},
    {SetBitmapRamen, L"bb_ramen.png"},       {SetBitmapStalk, L"bb_stalk.png"},
    {SetBitmapStalk2, L"bb_stalk2.png"},     {SetBitmapStalk3, L"bb_stalk3.png"},
    {SetBitmapStar, L"bb_star.png"},         {SetBitmapStar2, L"bb_star2.png"},
    {SetBitmapStar3, L"bb_star3.png"},
};

}  // namespace kelm
