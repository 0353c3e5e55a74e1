// The complete description of one brush: its kind, name, size, opacity, response curves,
// stroke post-processing, the labelled settings of its kind and the unified description with
// its three sub-strokes. A plain value, copied member by member; tip and texture images are
// shared by pointer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelm/image/pixel_types.h"
#include "kelm/stroke/brush_property.h"
#include "kelm/stroke/brush_type.h"
#include "kelm/stroke/brush_unified.h"
#include "kelm/stroke/stroke.h"

namespace kelm {

class CBrushInfo {
 public:
  static constexpr double kSizeMin = 0.1, kSizeMax = 2000;

  CBrushInfo();
  CBrushInfo(const CBrushInfo&) = default;
  CBrushInfo& operator=(const CBrushInfo&) = default;
  // Brush lists grow one entry at a time: moving spares a deep copy of every stroke's tables.
  CBrushInfo(CBrushInfo&&) noexcept = default;
  CBrushInfo& operator=(CBrushInfo&&) noexcept = default;

  // Every member, the identity, the tables and the activation included.
  void Copy(const CBrushInfo* other) {
    if (other != nullptr && other != this) *this = *other;
  }
  void Initialize();
  void UpdateUniqueID();
  // The identity the next new brush will get; the counter is shared by all threads.
  static int32_t PeekUniqueID();

  // ---- Kind ----
  TBrushType Type() const { return type; }
  // Kinds 0..19; any other value changes nothing.
  void SetType(TBrushType t);
  bool IsUnified() const { return type == BRUSH_UNIFIED; }
  bool IsProgram() const { return type == BRUSH_PROGRAM; }
  bool IsLiquify() const { return type == BRUSH_LIQUIFY; }
  bool IsEraser() const { return type == BRUSH_ERASE; }
  // Each builds the kind's rows, and does nothing when the brush already has that kind.
  void SetPen();
  void SetAir();
  void SetWC();
  void SetEraser();
  void SetDot();
  void SetEdge();
  void SetEdge2();
  void SetBlur();
  void SetFinger();
  void SetMix();
  void SetProgram();
  void SetBitmap();
  void SetBitmapWC();
  void SetScatter();
  void SetScatterWC();
  void SetScatterMix();
  void SetStamp();
  void SetPattern();
  void SetRoller();
  void SetUnified();
  void SetLiquify();
  // Row templates; indices outside 0..9 are ignored.
  void SetDefaultPropRot(int a, int b, int c, bool randomOn);
  void SetDefaultPropJitter(int a, int b, bool jitterOn);
  void SetDefaultPropParticle(int a, int b, int c, bool strong);
  void SetDefaultPropWc(int a, int b);

  // ---- Size, opacity and curves ----
  void SetSize(double s, bool base);
  void SetSizeTemp(double s);
  void SetSizeMin(double m);
  void ForceSize();
  // Unchecked: size, pressure to size, pressure to opacity, minimum size.
  void SetStatus(double s, bool pressureSize, bool pressureOpacity, double minimum);
  double Size() const { return size; }
  double Size(double pressure) const { return Size(size, pressure); }
  double Size(double base, double pressure) const;
  // The per-dab size of sub-stroke i.
  double SizeU(int i, double base, double pressure, double speed) const;
  // The size sub-stroke i draws at full pressure and middle speed.
  double SizeU(int i) const;
  double Control(double x) const { return Power(x, control); }
  double GammaSize(double x) const { return Power(x, gammaSize); }
  double GammaOpacity(double x) const { return Power(x, gammaOpacity); }
  int Opacity8() const { return int(opacity * 255); }
  int Opacity16() const { return int(opacity * 65535); }
  bool PressureSize() const;
  bool PressureOpacity() const;

  // Builds the gradient tables of all three sub-strokes and the tables of every input that is
  // switched on; Deactivate releases them all.
  void Activate(TBpp32 fore, TBpp32 back);
  void Deactivate();

  // ---- Kind-dependent switches ----
  bool SoftEdgeEnabled() const;
  bool RedrawEnabled() const { return true; }
  bool DitherEnabled() const;
  bool ExtendType(int sub) const;
  bool CanKeepEdge() const;
  bool TypeEdge() const { return type == BRUSH_EDGE || type == BRUSH_EDGE2; }
  bool UseBitmapFile() const;
  bool UseTextureFile() const;
  bool UseWC() const;
  bool Fading() const;
  bool BlendEnabled() const;
  bool ApplyColor() const;
  bool TypeBitmap() const { return type == BRUSH_BITMAP || type == BRUSH_BITMAP_WC; }
  bool TypeScatter() const { return type >= BRUSH_SCATTER && type <= BRUSH_SCATTER_MIX; }
  bool TypeEraseThrough() const;
  bool DrawScatter(int sub) const;
  bool DrawRoller() const;

  // ---- Files ----
  std::wstring FileNameString() const;
  std::vector<std::wstring> MaterialFiles() const;
  std::vector<std::wstring> TextureFiles() const;
  bool MaterialUsing(const std::wstring& file) const;
  bool TextureUsing(const std::wstring& file) const;
  bool ScriptUsing(const std::wstring& file) const { return file == property.scriptFile; }

  // ---- Static ----
  // Dab spacing of a kind as a fraction of the brush size.
  static double GetUpdateStep(const CBrushInfo* brush, TBrushType type, int sub);
  // Density a colour paints: from the plain grey (B + G + R) / 3.
  static int Color16(TBpp32 c);
  static int Color8(TBpp32 c);
  static bool Color1(TBpp32 c);
  // Position of a mode in the brush window's blend list, and back.
  static int BlendToListIndex(TBlendMode mode, bool passThrough);
  static TBlendMode ListIndexToBlend(int index, bool passThrough);
  // The brush design dialog's list: the layer modes without Invert (21 entries), with
  // pass-through in front when asked. A mode outside the list gives entry 0, an index outside it
  // normal.
  static int Blend2IndexFA(TBlendMode mode, bool passThrough);
  static TBlendMode Index2BlendFA(int index, bool passThrough);

  TBrushType type = BRUSH_PEN;
  CBrushUnified unified;
  int32_t uniqueId = 0;
  bool activated = false;
  std::wstring name = L"NONAME";
  int32_t group = -1;
  TBlendMode blend = TBlendMode(1);  // normal
  double size = 10.0;
  double baseSize = 10.0;
  double sizeMin = 0.0;
  double opacity = 1.0;
  CStrokePP postProcess;
  double control = 1.0;
  int32_t correction = -1;  // -1 leaves the smoothing to the tool options
  double gammaSize = 1.0;
  double gammaOpacity = 1.0;
  CBrushProperty property;
  // Read only with the liquify tool: each stroke ends its own edit (the field and the layer
  // copies cleared at its end). Making the brush a liquify brush clears it, so that its strokes
  // add up to one open edit until the next other edit ends it.
  bool liquifyClearsLayerCopy = true;

 private:
  static double Power(double x, double e);
  static int32_t NextUniqueID();
  // Sets the kind and its rows unless the brush has it already; false when it had.
  bool Begin(TBrushType t, int rows);
  void Row(int row, const wchar_t* label, int minimum, int maximum, int def);
  // Tip 0 of a sub-stroke (every sub-stroke keeps one); the index is clamped to 0..2.
  const CBrushUnifiedTip& FirstTip(int sub = 0) const {
    return unified.stroke[size_t(sub < 0 ? 0 : sub > 2 ? 2 : sub)].tips[0];
  }
};

// The stroke being painted, with the brush it is painted with (not owned).
class CBrushStroke : public CStroke {
 public:
  CBrushStroke() = default;
  void SetInfo(CBrushInfo* i) { info = i; }
  CBrushInfo* Info() { return info; }
  const CBrushInfo* Info() const { return info; }

  CBrushInfo* info = nullptr;
};

// Rewrite the row values of brushes stored in the old layouts of these kinds into the current
// rows; labels, ranges and the row count stay as SetType made them.
void ConvertBrushPropBitmap(CBrushProperty* p);
void ConvertBrushPropBitmapWc(CBrushProperty* p);
void ConvertBrushPropScatter(CBrushProperty* p);
void ConvertBrushPropScatterWc(CBrushProperty* p);

}  // namespace kelm
