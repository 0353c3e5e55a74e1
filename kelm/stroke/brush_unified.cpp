/*
 * Keeps the settings of a unified brush consistent: resets them, converts enumerations to and from
 * their file words, edits the tip list and prepares the texture. A brush clears its three
 * sub-strokes, and each sub-stroke clears its tips, so defaults flow from the top down. Texture
 * settings are merely stored until UpdateTexture turns the loaded image into the prepared one and
 * its inverse, both written into images the caller owns. The last part answers which settings
 * apply to the current combination of modes.
 */
#include "kelm/stroke/brush_unified.h"

#include <algorithm>
#include <cmath>

#include "kelm/base/random.h"
#include "kelm/fill/grad_map_preset.h"
#include "kelm/filter/filter_brightness.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_stretch.h"
#include "kelm/pixel/blend_mode.h"
#include "kelm/stroke/stroke_material.h"

namespace kelm {

namespace {

// Keyword conversions: the word of a value (empty outside the table), and the value of a word,
// compared exactly; a word that is not in the table leaves the value as it was.
template <class E, size_t N>
std::string Word(const char* const (&words)[N], E v) {
  // The sign is tested before the conversion to size_t, which would turn a negative value into a
  // huge index.
  return int(v) >= 0 && size_t(v) < N ? words[size_t(v)] : std::string();
}

template <class E, size_t N>
void FromWord(const char* const (&words)[N], const std::string& w, E& v) {
  for (size_t i = 0; i < N; ++i) {
    if (w == words[i]) {
      v = E(i);
      return;
    }
  }
}

// Each table is indexed by the value of its enumeration, so the order of the words must follow the
// enumerators: entry 2 here is "bmp" because TYPE_BMP is 2. Swapping two words would make stored
// brushes read back as the wrong kind.
constexpr const char* kTipTypeWords[] = {"empty", "circle", "bmp", "path"};
constexpr const char* kMergeWords[] = {"normal", "clipping", "mask", "stencil"};
constexpr const char* kDrawWords[] = {"normal", "roller"};
constexpr const char* kTipIndexWords[] = {"repeat", "pad", "reflect", "random", "shuffle", "input"};
constexpr const char* kTipOrderWords[] = {"ascend", "descend"};
constexpr const char* kDestWords[] = {"mono", "color", "layer"};
constexpr const char* kOrderWords[] = {"above", "below"};

void InvertImage(CImage8* image) {
  TBpp8* p = image->Pixels();
  // An image without pixels is left as it is.
  if (p == nullptr) return;
  const ptrdiff_t n = image->PixelCount();
  for (ptrdiff_t i = 0; i < n; ++i) p[i].v = uint8_t(255 - p[i].v);
}

}  // namespace

// ---- CBrushUnifiedTip ----

void CBrushUnifiedTip::Clear() {
  // Building a fresh tip and carrying over the two survivors means a member added later is reset
  // without a change here. The file name is among the things lost.
  CBrushUnifiedTip fresh;
  fresh.path = path;
  fresh.colorJitter.colorSpace = colorJitter.colorSpace;
  *this = fresh;
}

void CBrushUnifiedTip::ClearRot() {
  rotType = ROT_ALONG;
  rotDeg = rotRandomPer = rotStrokeRandomPer = 0;
}

std::string CBrushUnifiedTip::TypeString() const { return Word(kTipTypeWords, type); }
void CBrushUnifiedTip::SetType(const std::string& w) { FromWord(kTipTypeWords, w, type); }

// ---- CBrushUnifiedStroke ----

void CBrushUnifiedStroke::Clear() {
  // The enabled flag is not touched; CBrushUnified::Clear sets it separately for each sub-stroke.
  merge = MERGE_NORMAL;
  blend = BLEND_NORMAL;
  draw = DRAW_NORMAL;
  drawColor = CBrushUnifiedTip::COLOR_FORE;
  mixColor = MIX_NONE;
  interval = 0.1;
  opacity = 1.0;
  opacityByInterval = false;
  sizeMul = 1.0;
  aa = AA_TOOL;
  aaSoftness = 0;
  prioritizeAA = false;
  pressureMul = 1.0;
  strokeColorSpec = UIColorHighlight();

  for (CBrushInputControl* c : {&sizeControl, &opacityControl, &gradControl, &tipIndexControl}) {
    c->enabled[CBrushInputControl::INPUT_PRESSURE] = true;
  }

  grad = CGradMapPreset::ForeBG(std::wstring());

  colorJitter.Clear();

  wcAroundEnabled = false;
  wcAround = 70;
  wcBrush = 30;
  wcMix = 70;
  wcWater = 70;
  wcExt = 0;
  wcMixControl.ClearInvert();
  wcWaterControl.ClearInvert();
  wcExtControl.ClearInvert();

  ofsControl.Clear();
  ofsXPer = ofsYPer = 0;

  scatter = false;
  scatterTimes = 10;
  scatterSizePer = 50;
  scatterRandomPer = 50;
  scatterSpread = 1.0;
  scatterPoint = false;
  scatterPointDensityPer = 150;

  // Detaches the tip images, so a set has to be attached again after a clear before SM and its
  // variants return anything.
  material = nullptr;
  inputPressure = inputSpeed = 0;

  // One default-constructed or cleared tip remains, and TipRemove refuses to take the last one, so
  // code may count on a first tip.
  tips.resize(1);
  tips[0].Clear();

  tipIndex = TIP_REPEAT;
  tipOrder = ORDER_ASCEND;
  tipDrawCount = 0;

  ResetTexture(true);
}

// With clearFile false the file name and the three images stay attached and just the parameters
// return to their defaults. The prepared images are not rebuilt in that case, so UpdateTexture has
// to follow for them to match.
void CBrushUnifiedStroke::ResetTexture(bool clearFile) {
  if (clearFile) {
    textureFile.clear();
    texture = texture2 = texture2Inv = nullptr;
    UpdateTexture();
  }
  textureEnabled = true;
  textureTarget = TEXTURE_TIP;
  textureOp = 1;
  textureEffect = 0.5;
  effectControl.ClearInvert();
  textureInvert = false;
  textureInvertErasing = false;
  textureSizeMul = 1.0;
  textureBrightness = textureContrast = 0;
  textureRandomOfs = false;
}

std::string CBrushUnifiedStroke::MergeString() const { return Word(kMergeWords, merge); }
void CBrushUnifiedStroke::SetMerge(const std::string& w) { FromWord(kMergeWords, w, merge); }
std::string CBrushUnifiedStroke::DrawString() const { return Word(kDrawWords, draw); }
void CBrushUnifiedStroke::SetDraw(const std::string& w) { FromWord(kDrawWords, w, draw); }
std::string CBrushUnifiedStroke::TipIndexString() const { return Word(kTipIndexWords, tipIndex); }
void CBrushUnifiedStroke::SetTipIndex(const std::string& w) { FromWord(kTipIndexWords, w, tipIndex); }
std::string CBrushUnifiedStroke::TipOrderString() const { return Word(kTipOrderWords, tipOrder); }
void CBrushUnifiedStroke::SetTipOrder(const std::string& w) { FromWord(kTipOrderWords, w, tipOrder); }

void CBrushUnifiedStroke::SetInterval(double v) {
  // A NaN from a broken file becomes the smallest step rather than staying NaN.
  interval = v >= kIntervalMin ? (v <= kIntervalMax ? v : kIntervalMax) : kIntervalMin;
}

// Rounding matters because a percentage is rarely exact in binary: 0.29 * 100 comes out just below
// 29, and plain truncation would give 28.
int CBrushUnifiedStroke::IntervalPer() const { return int(std::lround(interval * 100)); }

bool CBrushUnifiedStroke::IsSimpleRoller() const { return TipNum() == 1 && tips[0].TypeBmp(); }

// Tells whether drawing depends on the direction of travel. A roller does; a normal stroke does as
// soon as one tip that is not a circle turns along the path. One such tip is enough, whatever the
// others do.
bool CBrushUnifiedStroke::NeedsDir() const {
  if (DrawRoller()) return true;
  if (!DrawNormal()) return false;
  for (const CBrushUnifiedTip& t : tips) {
    if (!t.TypeCircle() && t.RotAlong()) return true;
  }
  return false;
}

CBrushUnifiedTip* CBrushUnifiedStroke::TipAlloc(int i) {
  if (i < 0 || i >= kMaxTips) return nullptr;
  // Growing may move the whole list, so tip pointers obtained earlier become invalid. With one
  // tip, i = 3 resizes to four, and tips 1 to 3 get default settings.
  if (i >= TipNum()) tips.resize(size_t(i) + 1);
  return &tips[size_t(i)];
}

CBrushUnifiedTip* CBrushUnifiedStroke::TipAdd() {
  tips.emplace_back();
  return &tips.back();
}

CBrushUnifiedTip* CBrushUnifiedStroke::TipAdd(int i) {
  return &*tips.insert(tips.begin() + i, CBrushUnifiedTip());
}

void CBrushUnifiedStroke::TipDuplicate(int i) {
  // The copy is inserted at i and the original moves to i + 1. The index is not checked, so it
  // must name an existing tip.
  const CBrushUnifiedTip copy = tips[size_t(i)];
  tips.insert(tips.begin() + i, copy);
}

void CBrushUnifiedStroke::TipRemove(int i) {
  if (i < 0 || i >= TipNum() || TipNum() <= 1) return;
  tips.erase(tips.begin() + i);
}

// count is the total wanted, the original included: i = 2 and count = 4 insert three copies at 3,
// 4 and 5. A count below 2 changes nothing; i must name an existing tip.
void CBrushUnifiedStroke::TipExpand(int i, int count) {
  if (count < 2) return;
  const CBrushUnifiedTip copy = tips[size_t(i)];
  tips.insert(tips.begin() + i + 1, size_t(count - 1), copy);
}

void CBrushUnifiedStroke::TipSetPath() {
  for (CBrushUnifiedTip& t : tips) {
    // A path that is already enabled is kept, so calling this again does not overwrite a shape the
    // user has edited.
    if (t.TypePath() && !t.path.Enabled()) t.path.Set();
  }
}

// Starts from 0, 1, 2 ... and then just swaps entries, so the result stays a permutation in which
// each tip appears once. With no tips neither loop runs, and the modulo by n is not reached.
void CBrushUnifiedStroke::UpdateTipShuffleIndex() {
  const int n = TipNum();
  tipShuffle.resize(size_t(n));
  for (int i = 0; i < n; ++i) tipShuffle[size_t(i)] = i;
  for (int k = 0; k < 10 * n; ++k) {
    const int a = NRand() % n, b = NRand() % n;
    if (a != b) std::swap(tipShuffle[size_t(a)], tipShuffle[size_t(b)]);
  }
}

CStrokeMaterial* CBrushUnifiedStroke::SM(int index) const {
  return material != nullptr ? material->SM(index) : nullptr;
}

CStrokeMaterial* CBrushUnifiedStroke::SM_Old(int index, double* z) const {
  return material != nullptr ? material->SM_Old(index, z) : nullptr;
}

CStrokeMaterial* CBrushUnifiedStroke::SM_Unified(int index, double* z) const {
  // The set is also told how many tips the sub-stroke has, which the other two lookups do not
  // pass.
  return material != nullptr ? material->SM_Unified(index, z, TipNum()) : nullptr;
}

int CBrushUnifiedStroke::MaterialNum() const { return material != nullptr ? material->Num() : 0; }

// The loaded image is read and the other two are overwritten, so three distinct images are needed.
// All pointers are set before the rebuild; passing null for them detaches the texture, as the
// rebuild then returns at once.
void CBrushUnifiedStroke::SetTexture(CImage8* loaded, CImage8* prepared, CImage8* inverse) {
  texture = loaded;
  texture2 = prepared;
  texture2Inv = inverse;
  UpdateTexture();
}

void CBrushUnifiedStroke::UpdateTexture() {
  if (texture == nullptr || texture2 == nullptr || texture2Inv == nullptr) return;
  // A wild scale from a brush file must not overflow the conversion; Resize refuses the size.
  const auto side = [this](int s) { return int(std::clamp(s * textureSizeMul, -1.0, 1.0e9)); };
  const int w = side(texture->Width());
  const int h = side(texture->Height());
  texture2->Resize(w, h);
  // At scale 1 the pixels are copied without resampling. Shrinking uses the area filter, so that
  // every source pixel can contribute, and enlarging interpolates.
  if (textureSizeMul != 1.0) {
    Stretch(texture2, static_cast<const CImage8*>(texture), 0, 0, texture2->Width(),
            texture2->Height(), textureSizeMul < 1 ? STRETCH_AREA_COVER : STRETCH_BILINEAR,
            nullptr);
  } else {
    texture2->Copy(texture);
  }
  // Brightness and contrast work on the resized pixels before inversion. The inverse is made last
  // from the finished image, so each pair of pixels adds up to 255, for example 200 and 55.
  FilterBrightness(texture2, -textureBrightness, textureContrast);
  if (textureInvert) InvertImage(texture2);
  texture2Inv->Copy(texture2);
  InvertImage(texture2Inv);
}

int CBrushUnifiedStroke::TextureEffect8() const {
  double e = textureEffect;
  // The pen scales the strength for the tip target alone. With effect 0.5 and a control result of
  // 0.5 the product is 0.25, and 0.25 * 255 = 63.75 is cut to 63.
  if (textureTarget == TEXTURE_TIP) e *= effectControl.Get(inputPressure, inputSpeed);
  return int(e * 255);
}

int CBrushUnifiedStroke::TextureEffect16() const {
  double e = textureEffect;
  if (textureTarget == TEXTURE_TIP) e *= effectControl.Get(inputPressure, inputSpeed);
  return int(e * 65535);
}

std::array<CBrushInputControl*, 9> CBrushUnifiedStroke::Controls() {
  return {&sizeControl,  &opacityControl,  &wcMixControl,  &wcWaterControl, &wcExtControl,
          &tipIndexControl, &effectControl, &gradControl, &ofsControl};
}

// ---- CBrushUnified ----

void CBrushUnified::Clear() {
  dest = DEST_COLOR;
  order = ORDER_ABOVE;
  eraser = eraseThrough = false;
  eraseThroughType = ERASE_DEFAULT;
  triLinear = true;
  oldTextureApply = false;
  updateDeltaMinPx = 0.01;
  for (int i = 0; i < kStrokes; ++i) {
    // Only the first sub-stroke starts enabled. The flag is set here because the sub-stroke's own
    // Clear leaves it alone.
    stroke[size_t(i)].SetEnabled(i == 0);
    stroke[size_t(i)].Clear();
  }
}

std::string CBrushUnified::DestString() const { return Word(kDestWords, dest); }
void CBrushUnified::SetDest(const std::string& w) { FromWord(kDestWords, w, dest); }
std::string CBrushUnified::OrderString() const { return Word(kOrderWords, order); }
void CBrushUnified::SetOrder(const std::string& w) { FromWord(kOrderWords, w, order); }

int CBrushUnified::StrokeNum() const {
  int n = 0;
  for (const CBrushUnifiedStroke& s : stroke) n += s.Enabled();
  return n;
}

// Out-of-range indices are pulled to the nearest sub-stroke, and a swap needs both sides enabled.
// Everything moves, including the pointers to tip and texture images. A swap with sub-stroke 0 can
// bring another merge mode there, which Sanitize sets back to normal.
void CBrushUnified::ExchangeStroke(int a, int b) {
  a = a < 0 ? 0 : a > 2 ? 2 : a;
  b = b < 0 ? 0 : b > 2 ? 2 : b;
  if (a == b || !stroke[size_t(a)].Enabled() || !stroke[size_t(b)].Enabled()) return;
  std::swap(stroke[size_t(a)], stroke[size_t(b)]);
}

bool CBrushUnified::BlendEnabled(int i) const {
  return (S(i).MergeNormal() || S(i).MergeClipping()) && MergeEnabled(i);
}

// Needs at least one circle tip and at least one tip, of whichever type, without its own soft
// edge.
bool CBrushUnified::AASoftnessEnabled(int i) const {
  bool circle = false, allSoft = true;
  for (const CBrushUnifiedTip& t : S(i).tips) {
    circle = circle || t.TypeCircle();
    allSoft = allSoft && t.softEdge;
  }
  return circle && !allSoft;
}

// Generates one query per line. The expression reads the tip through the name t, and the null test
// in front of it makes the answer false when tip k does not exist.
#define KELM_TIP_QUERY(Name, expr)                      \
  bool CBrushUnified::Name(int i, int k) const {        \
    const CBrushUnifiedTip* t = S(i).Tip(k);            \
    return t != nullptr && (expr);                      \
  }
KELM_TIP_QUERY(TipRotateEnabled, t->TypeBmp() || t->TypePath())
KELM_TIP_QUERY(TipMaterialEnabled, t->TypeBmp())
KELM_TIP_QUERY(TipPathEnabled, t->TypePath())
KELM_TIP_QUERY(TipColorEnabled, !t->DrawColorStroke())
KELM_TIP_QUERY(TipColorSpecEnabled, t->DrawColorSpec())
KELM_TIP_QUERY(TipSoftEdgeEnabled, !t->TypeEmpty())
#undef KELM_TIP_QUERY

}  // namespace kelm
