// The unified brush: up to three sub-strokes, each with its tips, colour source, mixing,
// scatter, colour variation, texture and nine pen-driven controls, and the settings of the
// whole brush. The classes hold and check settings; the brush engine draws with them. Tip and
// texture images are only pointed to: whoever loaded them keeps them alive.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kelm/fill/grad_map_table.h"
#include "kelm/fill/grad_map_maker.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/image/pixel_types.h"
#include "kelm/stroke/brush_color.h"
#include "kelm/stroke/brush_property.h"
#include "kelm/stroke/stroke_path.h"

namespace kelm {

// Declarations are enough because this header just stores and passes pointers to these classes.
class CImage8;
class CStrokeMaterial;
class CStrokeMaterialMulti;
// Defined with the blend kernels; the brush classes only store a mode.
enum TBlendMode : int32_t;

// One tip of a sub-stroke: its shape, size, rotation, edge and colour source. The type says which
// source of the shape counts, while file and path are both kept, so changing the type back and
// forth loses neither.
class CBrushUnifiedTip {
 public:
  // The values index the word table behind TypeString, so new kinds go at the end, together with
  // their word.
  enum TType : int32_t { TYPE_EMPTY = 0, TYPE_CIRCLE = 1, TYPE_BMP = 2, TYPE_PATH = 3 };
  enum TRot : int32_t { ROT_NONE = 0, ROT_ALONG = 1, ROT_AZIMUTH = 2 };
  // Shared with CBrushUnifiedStroke, which uses the same colour sources for the whole sub-stroke.
  enum TDrawColor : int32_t {
    COLOR_FORE = 0,
    COLOR_BG = 1,
    COLOR_SPEC = 2,
    COLOR_MAT = 3,
    COLOR_GRAD = 4,
    COLOR_TRANS = 5,
  };

  // Every member but the path and the jitter's colour space back to its default.
  void Clear();
  // Resets the rotation to following the stroke, with no fixed angle and no random part.
  void ClearRot();
  // Forgets the file name but leaves the type, so a bitmap tip stays a bitmap tip.
  void ClearFile() { file.clear(); }

  void SetType(TType t) { type = t; }
  TType Type() const { return type; }
  bool TypeEmpty() const { return type == TYPE_EMPTY; }
  bool TypeCircle() const { return type == TYPE_CIRCLE; }
  bool TypeBmp() const { return type == TYPE_BMP; }
  bool TypePath() const { return type == TYPE_PATH; }
  std::string TypeString() const;
  // An unknown word keeps the current type, so the result depends on what was set before.
  void SetType(const std::string& word);

  void SetFile(const std::wstring& f) { file = f; }
  std::wstring File() const { return file; }

  bool RotNone() const { return rotType == ROT_NONE; }
  bool RotAlong() const { return rotType == ROT_ALONG; }
  bool RotAzimuth() const { return rotType == ROT_AZIMUTH; }

  void SetDrawColorStroke(bool b) { drawColorStroke = b; }
  bool DrawColorStroke() const { return drawColorStroke; }
  void SetDrawColor(TDrawColor c) { drawColor = c; }
  TDrawColor DrawColor() const { return drawColor; }
  // These tests look at the tip's own colour source even while drawColorStroke says to take the
  // sub-stroke's colour, so ask DrawColorStroke first.
  bool DrawColorFore() const { return drawColor == COLOR_FORE; }
  bool DrawColorBG() const { return drawColor == COLOR_BG; }
  bool DrawColorSpec() const { return drawColor == COLOR_SPEC; }
  bool DrawColorMat() const { return drawColor == COLOR_MAT; }
  bool DrawColorGrad() const { return drawColor == COLOR_GRAD; }
  bool DrawColorTrans() const { return drawColor == COLOR_TRANS; }

  TType type = TYPE_CIRCLE;
  std::wstring file;
  CStrokePath path;
  // While this is true, drawColor keeps its value without being the colour in force, and the
  // choice returns when the flag is switched off.
  bool drawColorStroke = true;  // take the sub-stroke's colour
  TDrawColor drawColor = COLOR_FORE;
  int32_t layerIndex = 0;
  int32_t opacity = 100;  // percent
  int32_t mul = 100;      // size, percent of the sub-stroke's
  int32_t transformX = 100, transformY = 100;
  int32_t weight = 10;  // for random picks
  TRot rotType = ROT_ALONG;
  double rotDeg = 0;
  double rotRandomPer = 0;
  double rotStrokeRandomPer = 0;
  bool softEdge = false;
  double softEdgeHardness = 1.0;
  int32_t softEdgeType = 1;  // 0 also widens the dab
  TBpp32 colorSpec = UIColorHighlight();
  CBrushColorJitter colorJitter;
};

// One of the three layers of a brush stroke: a list of tips with the settings that place, colour
// and texture them. Besides the settings it holds state of the stroke being drawn, such as the pen
// input and the carried paint. Tips are held by value, tip and texture images by plain pointer, so
// a copied object shares its images with the source.
class CBrushUnifiedStroke {
 public:
  enum TMerge : int32_t { MERGE_NORMAL = 0, MERGE_CLIPPING = 1, MERGE_MASK = 2, MERGE_STENCIL = 3 };
  enum TDraw : int32_t { DRAW_NORMAL = 0, DRAW_ROLLER = 1 };
  enum TMixColor : int32_t { MIX_NONE = 0, MIX_WC = 1, MIX_SMUDGE = 2, MIX_BLUR = 3 };
  enum TTipIndex : int32_t {
    TIP_REPEAT = 0,
    TIP_PAD = 1,
    TIP_REFLECT = 2,
    TIP_RANDOM = 3,
    TIP_SHUFFLE = 4,
    TIP_INPUT = 5,
  };
  enum TTipOrder : int32_t { ORDER_ASCEND = 0, ORDER_DESCEND = 1 };
  enum TAA : int32_t { AA_TOOL = 0, AA_ON = 1, AA_OFF = 2 };
  // Stored as a plain integer, since a value outside these two stands for both targets.
  enum TTextureTarget : int32_t { TEXTURE_TIP = 0, TEXTURE_STROKE = 1 };
  using TDrawColor = CBrushUnifiedTip::TDrawColor;

  // Tip indices past this are refused: brush files hand them over from disk.
  static constexpr int kMaxTips = 1024;
  // As percentages these limits are 1 and 1000.
  static constexpr double kIntervalMin = 0.01, kIntervalMax = 10;

  // Clear runs here because the member defaults alone would leave the tip list empty and the pen
  // pressure inputs as CBrushInputControl sets them.
  CBrushUnifiedStroke() { Clear(); }

  void Clear();
  void ResetTexture(bool clearFile);

  bool Enabled() const { return enabled; }
  void SetEnabled(bool b) { enabled = b; }
  // Call this for a dab before TextureEffect8 or TextureEffect16, which read the stored pressure
  // and speed.
  void SetInput(double pressure, double speed) { inputPressure = pressure, inputSpeed = speed; }
  // AA_OFF wins over the tool and so does AA_ON; with AA_TOOL the argument decides. So GetAA(true)
  // is false for AA_OFF, and GetAA(false) is true for AA_ON.
  bool GetAA(bool toolAA) const { return aa != AA_OFF && (aa == AA_ON || toolAA); }

  void SetMerge(TMerge m) { merge = m; }
  TMerge Merge() const { return merge; }
  bool MergeNormal() const { return merge == MERGE_NORMAL; }
  bool MergeClipping() const { return merge == MERGE_CLIPPING; }
  bool MergeMask() const { return merge == MERGE_MASK; }
  bool MergeStencil() const { return merge == MERGE_STENCIL; }
  std::string MergeString() const;
  void SetMerge(const std::string& word);

  void SetBlend(TBlendMode b) { blend = b; }
  TBlendMode Blend() const { return blend; }

  void SetDraw(TDraw d) { draw = d; }
  TDraw Draw() const { return draw; }
  bool DrawNormal() const { return draw == DRAW_NORMAL; }
  // The scatter flag survives a switch to the roller but does not count there, so test this rather
  // than the flag itself.
  bool DrawNormalScatter() const { return draw == DRAW_NORMAL && scatter; }
  bool DrawRoller() const { return draw == DRAW_ROLLER; }
  std::string DrawString() const;
  void SetDraw(const std::string& word);

  void SetDrawColor(TDrawColor c) { drawColor = c; }
  TDrawColor DrawColor() const { return drawColor; }
  bool DrawColorFore() const { return drawColor == CBrushUnifiedTip::COLOR_FORE; }
  bool DrawColorBG() const { return drawColor == CBrushUnifiedTip::COLOR_BG; }
  bool DrawColorSpec() const { return drawColor == CBrushUnifiedTip::COLOR_SPEC; }
  bool DrawColorMat() const { return drawColor == CBrushUnifiedTip::COLOR_MAT; }
  bool DrawColorGrad() const { return drawColor == CBrushUnifiedTip::COLOR_GRAD; }
  bool DrawColorTrans() const { return drawColor == CBrushUnifiedTip::COLOR_TRANS; }

  void SetMixColor(TMixColor m) { mixColor = m; }
  TMixColor MixColor() const { return mixColor; }
  bool MixColorNone() const { return mixColor == MIX_NONE; }
  bool MixColorWC() const { return mixColor == MIX_WC; }
  bool MixColorSmudge() const { return mixColor == MIX_SMUDGE; }
  bool MixColorBlur() const { return mixColor == MIX_BLUR; }

  // Values outside kIntervalMin..kIntervalMax are pulled to the nearer limit: 0.001 becomes 0.01
  // and 25 becomes 10.
  void SetInterval(double v);
  double Interval() const { return interval; }
  // Dividing by 100.0 keeps the fraction, so 25 gives 0.25; 0 and negative percentages end at the
  // lower limit.
  void SetIntervalPer(int percent) { SetInterval(percent / 100.0); }
  int IntervalPer() const;

  // True for a single bitmap tip. The draw mode is not part of the test, so a caller that means
  // rollers checks DrawRoller as well.
  bool IsSimpleRoller() const;
  bool NeedsDir() const;

  // Tips.
  int TipNum() const { return int(tips.size()); }
  // The pointer leads into the tip list and is good until a tip is added or removed. An index
  // without a tip gives null rather than a new tip; TipAlloc is the one that grows the list.
  CBrushUnifiedTip* Tip(int i) { return i >= 0 && i < TipNum() ? &tips[size_t(i)] : nullptr; }
  const CBrushUnifiedTip* Tip(int i) const {
    return i >= 0 && i < TipNum() ? &tips[size_t(i)] : nullptr;
  }
  // Grows the list with default tips until tip i exists; null for i outside 0..kMaxTips - 1.
  CBrushUnifiedTip* TipAlloc(int i);
  // Appends without applying kMaxTips, unlike TipAlloc.
  CBrushUnifiedTip* TipAdd();
  CBrushUnifiedTip* TipAdd(int i);  // before tip i, 0..TipNum()
  void TipDuplicate(int i);
  // Ignores an index without a tip, and also the request to remove the last remaining tip.
  void TipRemove(int i);
  void TipExpand(int i, int count);
  // Gives path tips that have no enabled path one to draw with.
  void TipSetPath();
  std::string TipIndexString() const;
  void SetTipIndex(const std::string& word);
  std::string TipOrderString() const;
  void SetTipOrder(const std::string& word);
  // Run this again after the number of tips changes: the tip editing methods do not touch the
  // shuffle table, which would keep its old length and indices.
  void UpdateTipShuffleIndex();

  // Tip images.
  void SetMaterial(CStrokeMaterialMulti* m) { material = m; }
  // Null until a loader has attached a set, and again after Clear.
  CStrokeMaterialMulti* Material() const { return material; }
  // The three lookups forward to the attached set and return null without one. In that case z is
  // not written, so the caller must not read it.
  CStrokeMaterial* SM(int index) const;
  CStrokeMaterial* SM_Old(int index, double* z) const;
  CStrokeMaterial* SM_Unified(int index, double* z) const;
  int MaterialNum() const;

  // Texture.
  void SetTexture(CImage8* loaded, CImage8* prepared, CImage8* inverse);
  // Rebuilds the prepared texture and its inverse from the loaded image. The texture setters just
  // store their values, so call this after changing size, brightness, contrast or inversion. It
  // does nothing unless all three images are attached.
  void UpdateTexture();
  CImage8* Texture() const { return texture; }
  CImage8* Texture2() const { return texture2; }
  CImage8* Texture2Inv() const { return texture2Inv; }
  bool TextureTargetTip() const { return textureTarget == TEXTURE_TIP; }
  bool TextureTargetStroke() const { return textureTarget == TEXTURE_STROKE; }
  // The tip and stroke getters each rule out the opposite target instead of testing for their own.
  // With target 0 the tip getters return the image and the stroke getters null, with 1 it is the
  // reverse, and with 2 both return it.
  CImage8* Texture2_Tip() const { return textureTarget == TEXTURE_STROKE ? nullptr : texture2; }
  CImage8* Texture2Inv_Tip() const {
    return textureTarget == TEXTURE_STROKE ? nullptr : texture2Inv;
  }
  CImage8* Texture2_Stroke() const { return textureTarget == TEXTURE_TIP ? nullptr : texture2; }
  CImage8* Texture2Inv_Stroke() const {
    return textureTarget == TEXTURE_TIP ? nullptr : texture2Inv;
  }
  // Picks between the prepared image and its inverse, with the same null result when the texture
  // is not meant for tips.
  CImage8* Texture2_Tip(bool inverse) const { return inverse ? Texture2Inv_Tip() : Texture2_Tip(); }
  CImage8* Texture2_Stroke(bool inverse) const {
    return inverse ? Texture2Inv_Stroke() : Texture2_Stroke();
  }
  void SetTextureEnabled(bool b) { textureEnabled = b; }
  bool TextureEnabled() const { return textureEnabled; }
  // Takes an integer and does not limit it, because values other than 0 and 1 are meaningful.
  void SetTextureTarget(int t) { textureTarget = t; }
  int TextureTarget() const { return textureTarget; }
  void SetTextureEffect(double e) { textureEffect = e; }
  double TextureEffect() const { return textureEffect; }
  void SetTextureOp(int op) { textureOp = op; }
  int TextureOp() const { return textureOp; }
  // Takes effect in the prepared images at the next UpdateTexture.
  void SetTextureInvert(bool b) { textureInvert = b; }
  bool TextureInvert() const { return textureInvert; }
  void SetTextureInvertErasing(bool b) { textureInvertErasing = b; }
  bool TextureInvertErasing() const { return textureInvertErasing; }
  // Multiplies both sides at the next UpdateTexture: 0.5 turns a 256 x 128 texture into 128 x 64.
  void SetTextureSizeMul(double m) { textureSizeMul = m; }
  double TextureSizeMul() const { return textureSizeMul; }
  void SetTextureRandomOfs(bool b) { textureRandomOfs = b; }
  bool TextureRandomOfs() const { return textureRandomOfs; }
  // The strength as 0..255 and 0..65535; per-tip textures follow effectControl.
  int TextureEffect8() const;
  // Cuts the fraction off like the 8-bit form: strength 0.5 gives 32767 from 32767.5.
  int TextureEffect16() const;

  // The nine controls in the order their tables are built.
  std::array<CBrushInputControl*, 9> Controls();

  // Not part of Clear; the owning brush decides which sub-strokes are on.
  bool enabled = false;
  TMerge merge = MERGE_NORMAL;
  // TBlendMode is merely declared in this header, so its names are not available here and the
  // value is written as a number; Clear then assigns BLEND_NORMAL.
  TBlendMode blend = TBlendMode(1);  // normal
  TDraw draw = DRAW_NORMAL;
  TDrawColor drawColor = CBrushUnifiedTip::COLOR_FORE;
  TMixColor mixColor = MIX_NONE;
  double interval = 0.1;  // dab step is twice this fraction of the size
  // Holds at least one tip once the constructor has run, as long as changes go through the methods
  // above.
  std::vector<CBrushUnifiedTip> tips;
  CStrokeMaterialMulti* material = nullptr;  // not owned
  double inputPressure = 0, inputSpeed = 0;  // of the current dab
  double opacity = 1.0;
  bool opacityByInterval = false;
  CBrushInputControl opacityControl;
  double sizeMul = 1.0;
  CBrushInputControl sizeControl;
  // An integer holding a TAA value; GetAA treats numbers outside the enumeration like AA_TOOL.
  int32_t aa = AA_TOOL;
  int32_t aaSoftness = 0;
  TBpp32 strokeColorSpec = UIColorHighlight();
  CGradMapMaker grad;
  CBrushInputControl gradControl;
  // The colour ramp as tables for the two pixel depths. Clear replaces grad but does not rebuild
  // these.
  CGradMap<TBpp32> gradMap8;
  CGradMap<TBpp64> gradMap16;
  bool prioritizeAA = false;
  double ofsXPer = 0, ofsYPer = 0;
  CBrushInputControl ofsControl;
  bool wcAroundEnabled = false;
  int32_t wcAround = 70, wcBrush = 30;
  int32_t wcMix = 70, wcWater = 70, wcExt = 0;
  CBrushInputControl wcMixControl, wcWaterControl, wcExtControl;
  bool scatter = false;
  double scatterTimes = 10;
  double scatterSizePer = 50;
  double scatterRandomPer = 50;
  double scatterSpread = 1.0;
  bool scatterPoint = false;
  double scatterPointDensityPer = 150;
  CBrushColorOfs colorOfs;
  CBrushColorJitter colorJitter;
  double pressureMul = 1.0;
  TTipIndex tipIndex = TIP_REPEAT;
  TTipOrder tipOrder = ORDER_ASCEND;
  int32_t tipDrawCount = 0;
  CBrushInputControl tipIndexControl;
  // Empty until UpdateTipShuffleIndex fills it with the numbers 0 to TipNum() - 1 in random order.
  std::vector<int32_t> tipShuffle;
  // The image as loaded. It stays unchanged by UpdateTexture, so repeated adjustments start from
  // the same pixels and do not add up.
  CImage8* texture = nullptr;      // not owned
  // The loaded image after scaling, brightness, contrast and optional inversion.
  CImage8* texture2 = nullptr;     // not owned
  // The complement of texture2, rebuilt together with it.
  CImage8* texture2Inv = nullptr;  // not owned
  std::wstring textureFile;
  bool textureEnabled = true;
  int32_t textureTarget = TEXTURE_TIP;  // any other value: both
  int32_t textureOp = 1;
  double textureEffect = 0.5;
  CBrushInputControl effectControl;
  bool textureInvert = false;
  bool textureInvertErasing = false;
  double textureSizeMul = 1.0;
  // Worked into the pixels of texture2 by UpdateTexture rather than applied while drawing.
  int32_t textureBrightness = 0, textureContrast = 0;
  bool textureRandomOfs = false;
  // Scatter bookkeeping of the stroke being drawn: the fraction of a dab carried to the next
  // step, and the sum of the steps. The stroke walk resets both at stroke start.
  double scatterRemain = 0, scatterTotal = 0;
  // Watercolour paint of the stroke being drawn: set at its first dab and used up along it.
  // One settings object therefore drives one stroke at a time.
  TBpp64 wcCarriedColor{};
  double wcCarriedAmount = 0;
};

// The whole brush: three sub-strokes held by value and the settings they share. Which settings
// make sense depends on the destination, the eraser flag and the number of enabled sub-strokes;
// the query methods below express that without changing stored values.
class CBrushUnified {
 public:
  enum TDest : int32_t { DEST_MONO = 0, DEST_COLOR = 1, DEST_LAYER = 2 };
  enum TOrder : int32_t { ORDER_ABOVE = 0, ORDER_BELOW = 1 };
  enum TEraseThroughType : int32_t { ERASE_DEFAULT = 0, ERASE_FOLDER = 1, ERASE_SELECTED = 2 };
  static constexpr int kStrokes = 3;

  CBrushUnified() { Clear(); }
  void Clear();
  // Tips and settings are duplicated, but image pointers are copied as they are. Both brushes then
  // address the same tip sets and textures, and UpdateTexture on one rewrites the prepared images
  // the other uses, until new ones are attached. Null leaves this brush unchanged.
  void Copy(const CBrushUnified* other) {
    if (other != nullptr) *this = *other;
  }
  // Sub-stroke 0 has to merge normally, in line with MergeEnabled, which offers no other mode for
  // it.
  void Sanitize() { stroke[0].SetMerge(CBrushUnifiedStroke::MERGE_NORMAL); }

  void SetDest(TDest d) { dest = d; }
  TDest Dest() const { return dest; }
  bool DestMono() const { return dest == DEST_MONO; }
  bool DestColor() const { return dest == DEST_COLOR; }
  bool DestLayer() const { return dest == DEST_LAYER; }
  std::string DestString() const;
  void SetDest(const std::string& word);
  void SetOrder(TOrder o) { order = o; }
  TOrder Order() const { return order; }
  bool OrderAbove() const { return order == ORDER_ABOVE; }
  bool OrderBelow() const { return order == ORDER_BELOW; }
  std::string OrderString() const;
  void SetOrder(const std::string& word);
  void SetEraser(bool b) { eraser = b; }
  bool Eraser() const { return eraser; }
  void SetEraseThrough(bool b) { eraseThrough = b; }
  bool EraseThrough() const { return eraseThrough; }
  void SetEraseThroughType(TEraseThroughType t) { eraseThroughType = t; }
  TEraseThroughType EraseThroughType() const { return eraseThroughType; }
  void SetTriLinear(bool b) { triLinear = b; }
  bool TriLinear() const { return triLinear; }
  void SetOldTextureApply(bool b) { oldTextureApply = b; }
  bool OldTextureApply() const { return oldTextureApply; }
  void SetUpdateDeltaMinPx(double v) { updateDeltaMinPx = v; }
  double UpdateDeltaMinPx() const { return updateDeltaMinPx; }

  // The index must be 0, 1 or 2; it is not clamped here, unlike in the query methods.
  CBrushUnifiedStroke& Stroke(int i) { return stroke[size_t(i)]; }
  const CBrushUnifiedStroke& Stroke(int i) const { return stroke[size_t(i)]; }
  // Counts the enabled sub-strokes, not the array size, so a cleared brush gives 1.
  int StrokeNum() const;
  void ExchangeStroke(int a, int b);

  // What the brush design window offers.
  bool DestEnabled() const { return !eraser; }
  // Order is offered for the mono and color destinations, and not while erasing.
  bool OrderEnabled() const { return !DestLayer() && !eraser; }
  bool EraserEnabled() const { return true; }
  bool MixEnabled() const { return DestLayer(); }
  // Drawing into the layer destination leaves just sub-stroke 0 on offer; the others keep their
  // settings for a later change of destination.
  bool StrokeEnabled(int i) const { return i == 0 || !DestLayer(); }
  // Merging needs a second enabled sub-stroke: with only sub-stroke 0 enabled StrokeNum is 1 and
  // the answer is false for each index.
  bool MergeEnabled(int i) const { return !DestLayer() && i != 0 && StrokeNum() > 1; }
  bool BlendEnabled(int i) const;
  bool WcMixEnabled(int i) const { return DestLayer() && S(i).MixColorWC(); }
  bool WcExtEnabled(int i) const { return WcMixEnabled(i); }
  // Water is the one of the three watercolour settings that also requires prioritizeAA to be off.
  bool WcWaterEnabled(int i) const { return WcMixEnabled(i) && !S(i).prioritizeAA; }
  // A colour source is offered without mixing and with watercolour; smudge and blur rule it out.
  bool StrokeDrawColorEnabled(int i) const { return S(i).MixColorNone() || S(i).MixColorWC(); }
  bool StrokeSpecColorEnabled(int i) const {
    return StrokeDrawColorEnabled(i) && S(i).DrawColorSpec();
  }
  // Looks at the colour source alone, while StrokeSpecColorEnabled also demands a mixing mode that
  // offers one. With smudge and COLOR_SPEC this is true and the other false.
  bool StrokeColorSpecEnabled(int i) const { return S(i).DrawColorSpec(); }
  bool AASoftnessEnabled(int i) const;
  // Scatter switches the interval off, and a roller has none on offer either.
  bool IntervalEnabled(int i) const { return S(i).DrawNormal() && !S(i).scatter; }
  bool AutoOpacityEnabled(int i) const { return IntervalEnabled(i) && !S(i).prioritizeAA; }
  bool OfsEnabled(int i) const { return i != 0; }
  bool ScatterEnabled(int i) const { return S(i).DrawNormal(); }
  bool ScatterParamEnabled(int i) const { return S(i).DrawNormalScatter(); }
  bool TipIndexOrderEnabled(int i) const { return S(i).TipNum() > 1; }
  bool TipRandWeightEnabled(int i) const {
    return S(i).tipIndex == CBrushUnifiedStroke::TIP_RANDOM;
  }
  // In this and the following queries i is clamped to a sub-stroke, but k is not: a tip number
  // without a tip answers false.
  bool TipRotateEnabled(int i, int k) const;
  bool TipMaterialEnabled(int i, int k) const;
  bool TipPathEnabled(int i, int k) const;
  bool TipColorEnabled(int i, int k) const;
  bool TipColorSpecEnabled(int i, int k) const;
  bool TipSoftEdgeEnabled(int i, int k) const;

  TDest dest = DEST_COLOR;
  TOrder order = ORDER_ABOVE;
  bool eraser = false;
  bool eraseThrough = false;
  TEraseThroughType eraseThroughType = ERASE_DEFAULT;
  bool triLinear = true;
  bool oldTextureApply = false;
  double updateDeltaMinPx = 0.01;
  std::array<CBrushUnifiedStroke, kStrokes> stroke;

 private:
  // The sub-stroke of a window query; indices are clamped so that no query reads past the three.
  const CBrushUnifiedStroke& S(int i) const { return stroke[size_t(i < 0 ? 0 : i > 2 ? 2 : i)]; }
};

}  // namespace kelm
