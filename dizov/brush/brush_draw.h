// The dab renderers: one function per brush type, chosen through a fixed table. A renderer grows
// the dab's `update` by the rectangle it may touch, draws the dab's coverage into the stroke's
// work buffers (or, for a few type and depth pairs, straight into the layer) and sets `drew` when
// it drew. Colour, opacity, blend mode and the type's effect come later, when the stroke is
// composited into the layer.
#pragma once

#include <memory>

#include "kelm/base/rect.h"
#include "kelm/fill/fill_circle_info.h"
#include "kelm/image/img_fwd.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/stroke/brush_type.h"

namespace kelm {

class CBrushInfo;
class CBrushProperty;
class CBrushStroke;
class CBrushUnifiedStroke;
class CBrushUnifiedTip;
class CDizovBrush;
struct CDizovBrushBuffer;
struct CDizovBrushFragment;
struct CDizovBrushWC;
class CStrokeMaterial;
class CStrokePath;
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

  // ==== Unified brush (brush_unified*.cpp) ====
  // The input values every control of a dab is evaluated with.
  struct CInputData {
    double pressure = 0;
    double speed = 0;
  };
  static void DrawUnified(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  // The tip of dab number n of a sub-stroke by its index mode and order; -1 when the sub-stroke
  // has no tip (a broken brush file), which draws nothing.
  static int UnifiedTipIndex(int n, const CInputData& input, uint64_t seed, CBrushUnifiedStroke& s);
  // The rotation of the dab's tip in radians: along the stroke or by the pen's azimuth, one
  // random turn per stroke, then the tip's fixed and random turn.
  static double GetUnifiedRotate(const CBrushInfo* info, const CDizovBrushFragment* frag, int sub,
                                 uint64_t seed);
  // rot -= deg (degrees); then a random share of randomPer percent of pi with a random sign.
  static void ApplyRotParamU(double deg, double randomPer, double& rot);
  static bool ApplyColorTip(const CBrushUnifiedStroke& s, const CBrushUnifiedTip& tip);
  // Small tri-linear tips are drawn by the rotated blits instead of the texture mapper.
  static bool UseBltRectAA(const CBrushInfo* info, double size);
  // Lays p over q with 16-bit coverage m, the colour weighted by the two alphas.
  static void CoverOver64(TBpp64& q, const TBpp64& p, uint32_t m);
  // The pen layer's redraw of a stored dab list tile by tile (rectangles in layer pixels).
  static NRECT FragmentRect(CDizovBrush* brush, CDizovBrushFragment* frag, int sub);
  static void ClearUnifiedTile(CDizovBrush* brush, const NRECT& tile);
  static void DrawUnifiedTile(CDizovBrush* brush, const CDizovBrushFragment* frag,
                              const NRECT& tile);
  static void MergeUnifiedTile(CDizovBrush* brush, const CDizovBrushFragment* frag,
                               const NRECT& tile);
  // ==== end of unified brush ====

  // Liquify: moves the displacement map under a soft circle (brush_liquify.cpp).
  static void DrawLiquify(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);

  // ---- Particles: one rotated, scaled tip image per dab (brush_particle.cpp) ----
  struct CParticle {
    std::unique_ptr<CImage8> mask;    // coverage of the tip, painted in a colour
    std::unique_ptr<CImage32> color;  // the tip in its own colours
    bool isMask = false;
    int width = 0, height = 0;        // odd, at least 3
    double left = 0, top = 0;         // dab centre minus half the size
    int leftInt = 0, topInt = 0;      // truncated toward zero
    int maskOfsX = 0, maskOfsY = 0;   // where the selection lies relative to the particle
    CParticle();
    ~CParticle();
    void Release();
  };

  // Only script brushes, image-tip unified sub-strokes, push liquify and the bitmap and scatter
  // types turning along the stroke wait for a direction.
  static bool NeedsDir(const CBrushInfo* info, const CDizovBrush* brush, int sub);
  // Scatter dabs per stroke length of one diameter: value / 100 x 121.
  static double ScatterStrong(int value);
  static double ScatterStrong(const CBrushProperty& property, int index);
  // distance / (2 radius) x strength; 0 for a zero radius.
  static double ScatterDelta(const CDizovBrushFragment* frag, double strength);
  static double ParticleSize(double radius, int sizePercent, int randomPercent);
  // Size, rotation, tip and scatter offset of one dab; draws from the shared generator in a
  // fixed order, so a seed fixes the stroke.
  static void GetParticleParam(CBrushInfo* info, const CDizovBrush* brush,
                               CDizovBrushFragment* frag);
  static void ApplyRotParamStroke(const CBrushInfo* info, int index, double strokeRand,
                                  double& angle);
  static CStrokeMaterial* GetParticleMat(double& size, double& angle, double& scale,
                                         CBrushInfo* info, const CDizovBrushFragment* frag);
  static void GetParticleSize(int width, int height, double scale, double angle, int* outW,
                              int* outH);
  // The mipmap level of a tip drawn at scale t: 0 above one half, else the first k with
  // t > 2^-(k + 1), at most 10; the level never shrinks the tip by more than half.
  static int ParticleLevel(double t);
  static bool GetParticle(CBrushInfo* info, const CDizovBrushFragment* frag, CDizovBrush* brush,
                          bool applyColor, CParticle& particle, bool measureOnly,
                          bool antiAlias);
  static void ApplyMaskParticle(CDizovBrushBuffer& buffer, CParticle& particle);
  static void BltJitterOld(CDizovBrush* brush, CDizovBrushFragment* frag,
                           CDizovBrushBuffer& buffer, CParticle& particle, int colorJitter,
                           int hueJitter);
  static void ApplyColorJitter(TBpp32& c, TBpp32 other, int percent);
  static void ApplyHueJitter(TBpp32& c, int percent);
  // The same with the uniform number in [0, 1) given (a scatter dab draws its own).
  static void ApplyColorJitter(TBpp32& c, TBpp32 other, int percent, double u);
  static void ApplyHueJitter(TBpp32& c, int percent, double u);
  static void ApplyIntervalAlpha(double& alpha, double power);
  static void DrawBitmap(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawScatter(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);

  // ---- Watercolour (brush_wc.cpp) ----
  static void MixWC64(CDizovBrush* brush, CDizovBrushFragment* frag, CDizovBrushWC* wc,
                      double offset, double mix, double refill, double water);
  static void MixWC32(CDizovBrush* brush, CDizovBrushFragment* frag, CDizovBrushWC* wc,
                      double offset, double mix, double refill, double water);
  static void MixWC16(CDizovBrush* brush, CDizovBrushFragment* frag, CDizovBrushWC* wc,
                      double offset, double mix, double refill, double water);
  static void MixWC8(CDizovBrush* brush, CDizovBrushFragment* frag, CDizovBrushWC* wc,
                     double offset, double mix, double refill, double water);
  static void GetOldWC(double& mix, double& refill, double& water, int p0, int p1, int p2);
  static void DrawWC(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawBitmapWC(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawScatterWC(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void BltWcOld(CDizovBrush* brush, CDizovBrushFragment* frag, CDizovBrushBuffer& buffer,
                       CParticle& particle, CDizovBrushWC* wc);

  // ---- Finger and mix (brush_finger.cpp, brush_mix.cpp) ----
  static void DrawFinger(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawMix(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void DrawScatterMix(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  static void BltMixOld(CDizovBrush* brush, CDizovBrushFragment* frag, CDizovBrushBuffer& buffer,
                        CParticle& particle);

  // ---- Roller (brush_roller.cpp) ----
  static void DrawRoller(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew);
  // Roller tips of the unified brush: a disc of radius r (value, or colour and alpha) in an
  // n x n image, n = trunc(2r) + 2; or the path's outline fitted to a box trunc(2r) + 2 high.
  static void GetRollerTipCircle(CImage8& image, double r, int value, bool antiAlias);
  static void GetRollerTipCircle(CImage32& image, double r, TBpp32 color, int alpha,
                                 bool antiAlias);
  static void GetRollerTipPath(CImage8& image, const CStrokePath& path, double r, int value,
                               bool antiAlias);
  static void GetRollerTipPath(CImage32& image, const CStrokePath& path, double r, TBpp32 color,
                               bool antiAlias);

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
  // The same for sub-stroke 0 as the pen, eraser and airbrush fill it: without a tip texture only
  // the mask, since the fill reads no texture value then and the strength alone evaluates the
  // effect's input curve every dab.
  static CMaskTexture8 GetPenMaskTexture(const CBrushInfo* info, CTiledImage8* mask,
                                         const CDizovBrush* brush);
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
