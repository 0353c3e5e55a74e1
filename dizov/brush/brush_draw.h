// The dab renderers: one function per brush type, chosen through a fixed table. A renderer grows
// the dab's `update` by the rectangle it may touch, draws the dab's coverage into the stroke's
// work buffers (or, for a few type and depth pairs, straight into the layer) and sets `drew` when
// it drew. Colour, opacity, blend mode and the type's effect come later, when the stroke is
// composited into the layer.
#pragma once

#include "kelm/fill/fill_circle_info.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/stroke/brush_type.h"

namespace kelm {

class CBrushInfo;
class CBrushStroke;
class CDizovBrush;
struct CDizovBrushFragment;
struct CStrokePoint;

class CDizovBrushDraw {
 public:
  using Func = void (*)(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);

  // The renderer of a type; any value outside 0..20 draws as the pen.
  static Func GetFuncDraw(TBrushType type);

  // ---- The pen family ----
  static void DrawPen(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawAir(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawErase(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawDotAA(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawEdge(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawEdge2(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawBlur(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawStamp(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawPattern(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);

  // ---- Types whose renderers are not built yet: they draw nothing and leave `drew` false ----
  static void DrawWC(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawFinger(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawMix(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawBitmap(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawBitmapWC(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawScatter(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawScatterWC(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawScatterMix(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawRoller(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawUnified(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawLiquify(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);

  // ---- Particle hooks of the stroke walk ----
  // Stand-ins until the bitmap and scatter renderers land: only script brushes wait for a
  // direction, each scatter step emits one dab, and a dab's first size value is its diameter.
  static bool NeedsDir(const CBrushInfo* info, const CDizovBrush* brush, int sub);
  static double ScatterStrong(double property);
  static double ScatterDelta(const CDizovBrushFragment& frag, double strength);
  static void GetParticleParam(const CBrushInfo* info, CDizovBrush* brush,
                               CDizovBrushFragment* frag);

  // ---- Brush scripts: one call of the script's main per dab (brush_program_engine.cpp) ----
  static void DrawProgram(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);

  // ---- Request helpers ----
  // The mask (with its offsets) and sub-stroke sub's tip texture, its operation, strength and
  // the engine's texture offset of that sub-stroke. A null brush gives no texture.
  static CMaskTexture8 GetCircleMaskTexture(const CBrushInfo* info, int sub, bool invert,
                                            CTiledImage8* mask, int maskOfsX, int maskOfsY,
                                            const CDizovBrush* brush);
  static CMaskTexture8 GetCircleMaskTexture(const CBrushInfo* info, int sub, bool invert,
                                            CTiledImage8* mask, const CDizovBrush* brush);
  // The same five texture values written into a blit record.
  static void ApplyTextureTip(CBltInfo<TBpp64>& rec, const CBrushInfo* info, int sub,
                              const CDizovBrush* brush, bool invert);
  static void ApplyTextureTip(CBltInfo<TBpp32>& rec, const CBrushInfo* info, int sub,
                              const CDizovBrush* brush, bool invert);
  static void ApplyTextureTip(CBltInfo<TBpp16>& rec, const CBrushInfo* info, int sub,
                              const CDizovBrush* brush, bool invert);
  static void ApplyTextureTip(CBltInfo<TBpp8>& rec, const CBrushInfo* info, int sub,
                              const CDizovBrush* brush, bool invert);
  // The stroke at (segment, t) and 0.01 further on (into the next segment past its end), both
  // pressures clamped to 0..1; the result of the second interpolation.
  static bool GetSp(const CBrushStroke* stroke, int index, double t, CStrokePoint& p0,
                    CStrokePoint& p1);
  // Rotation of the older brush types: angle 0..100 turns by +pi..-pi (50: none), then a random
  // share of `random` percent of pi with a random sign. keep false starts from 0.
  static void ApplyRotParam(bool keep, int angle, int random, double& rot);
};

}  // namespace kelm
