// The brush engine of one drawing context: the bound target (layer of one depth, its picture
// before the stroke, the selection and the document's stroke work buffers), the canvas, the
// symmetry, the brush type and flags, and the per-stroke state that the stroke pipeline fills
// (dab lists, per-copy watercolour, roller and script states, the stroke's dirty area).
//
// Not copyable, no virtual members; one thread uses an engine at a time. The engine never checks
// that the bound images are still alive: callers bind again before every stroke.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dizov/brush/brush_draw.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/base/rect.h"
#include "kelm/base/vector2.h"
#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blt_type.h"
#include "kelm/stroke/brush_fragment.h"
#include "kelm/stroke/brush_symmetry.h"
#include "kelm/stroke/brush_type.h"

struct lua_State;

namespace kelm {

class CBrushInfo;
class CBrushStroke;
class CDizovAlign;
struct CDizovBrushProgramParam;
struct CDizovBrushUpdateInfo;
class CDizovEngine;
class CDizovBrushDensity;
class CStrokeMaterial;

// The layer kind of the bound target; 0 when nothing is bound.
enum TLayerKind : int32_t {
  LAYER_KIND_NONE = 0,
  LAYER_KIND_1 = 1,
  LAYER_KIND_8 = 2,
  LAYER_KIND_16 = 3,
  LAYER_KIND_32 = 4,
  LAYER_KIND_64 = 5,
};

// What one stroke draws into; no pointer is owned. Only the layer and copy of the bound depth
// are set.
struct CDizovBrushBuffer {
  CDizovEngine* engine = nullptr;
  CImageTile<CImage64, 128>* layer64 = nullptr;
  CImageTile<CImage32, 128>* layer32 = nullptr;
  CImageTile<CImage16, 128>* layer16 = nullptr;
  CImageTile<CImage8, 128>* layer8 = nullptr;
  CImageTile<CImage1, 128>* layer1 = nullptr;
  CImageTile<CImage64, 128>* copy64 = nullptr;
  CImageTile<CImage32, 128>* copy32 = nullptr;
  CImageTile<CImage16, 128>* copy16 = nullptr;
  CImageTile<CImage8, 128>* copy8 = nullptr;
  CImageTile<CImage1, 128>* copy1 = nullptr;
  CImageTile<CImage8, 128>* select = nullptr;  // null when nothing is selected
  CDizovBrushDensity* density = nullptr;       // also reaches dens8, its first member
  // The density object's other buffers, cached so that renderers reach them directly.
  CImageTile<CImage32, 128>* dens32 = nullptr;
  CImageTile<CImage8, 128>* edge0 = nullptr;
  CImageTile<CImage8, 128>* edge1 = nullptr;
  CImageTile<CImage64, 128>* gauss64 = nullptr;
  CImageTile<CImage32, 128>* gauss32 = nullptr;
  CImageTile<CImage8, 128>* gauss8 = nullptr;
  CImageTile<CImage64, 128>* liquify = nullptr;
  CImageTile<CImage16, 128>* densU16[3] = {nullptr, nullptr, nullptr};
  CImageTile<CImage64, 128>* densU64[3] = {nullptr, nullptr, nullptr};
  CImageTile<CImage64, 128>* densUG = nullptr;
  CImageTile<CImage1, 128>* uni1 = nullptr;
  CImageTile<CImage8, 128>* uni8 = nullptr;
  CImageTile<CImage16, 128>* uni16 = nullptr;
  CImageTile<CImage32, 128>* uni32 = nullptr;
  CImageTile<CImage64, 128>* uni64 = nullptr;

  void Clear() { *this = CDizovBrushBuffer{}; }
  // The density pointer and the nineteen pointers into it; null clears them.
  void SetDensity(CDizovBrushDensity* d);
};

// The script state of one symmetry copy. The interpreter itself comes with the script support.
struct CDizovBrushLua {
  lua_State* state = nullptr;  // owned
  bool ok = false;             // loaded and its top level ran
  NRECT rect;                  // drawn during the current dab
  CDirtyRect dirty;            // drawn since the last compositing
  bool mouseEvent = false;
  std::vector<std::string> logLines;
};

// The colour a watercolour stroke carries from dab to dab, one per symmetry copy; every field is
// set at the first dab of a stroke.
struct CDizovBrushWC {
  double amount = 0;  // paint still loaded, 0..1
  double red = 0;     // carried channels in the target's scale; 8/16-bit targets: red only
  double green = 0;
  double blue = 0;
  TBpp32 baseColor32{};
  TBpp64 baseColor64{};

  // Start: the brush colour moved towards the sample by pickUp (times the sample's alpha for
  // colour targets). 16/8-bit: the sample's red channel is a density, the base 65535 (255) minus
  // the brush colour's luma.
  void Initialize32(TBpp32 sample, TBpp32 brush, double pickUp, double amountGiven);
  void Initialize64(TBpp64 sample, TBpp64 brush, double pickUp, double amountGiven);
  void Initialize16(TBpp64 sample, TBpp64 brush, double pickUp, double amountGiven);
  void Initialize8(TBpp32 sample, TBpp32 brush, double pickUp, double amountGiven);
  // Mix: towards the (alpha-weighted) mean of four samples by mix, then towards the base by
  // refill; water lowers the amount.
  void Mix32(TBpp32 s1, TBpp32 s2, TBpp32 s3, TBpp32 s4, double mix, double refill, double water);
  void Mix64(TBpp64 s1, TBpp64 s2, TBpp64 s3, TBpp64 s4, double mix, double refill, double water);
  void Mix16(TBpp64 s1, TBpp64 s2, TBpp64 s3, TBpp64 s4, double mix, double refill, double water);
  void Mix8(TBpp32 s1, TBpp32 s2, TBpp32 s3, TBpp32 s4, double mix, double refill, double water);
  // The carried colour, truncated; 16/8-bit: the density times the amount.
  TBpp32 Color32() const;
  TBpp64 Color64() const;
  int Color16() const;
  int Color8() const;
  void ApplyWater(double water);
};

// The roller's last dab centres (canvas coordinates) and how far its strip has run.
struct CDizovBrushRoller {
  std::vector<CVector2<double>> points;
  double total = 0;
  void Init() {
    points.clear();
    total = 0;
  }
  // Records a dab centre; from the third on appends the four corners of the next strip piece
  // (oldest to middle centre, half-width w) to quad and gives its run in strip heights.
  bool AddPos(double x, double y, double w, std::vector<CVector2<double>>& quad, double& run);
  // The material at strip position i (last: the final index), after the repeat and random-order
  // rows of the roller brush.
  static CStrokeMaterial* MaterialOld(int i, int last, CBrushInfo* info, uint64_t seed);
  // The unified brush's material for dab number n: that of the tip the sub-stroke's index
  // mode picks.
  static CStrokeMaterial* MaterialUnified(int n, const CDizovBrushDraw::CInputData& input,
                                          CBrushUnifiedStroke& s, uint64_t seed);
  // That material's coverage or colour image at the level for a roller `width` pixels high:
  // the largest level never shrunk by more than half; level 0 without anti-aliasing. Null
  // without a material or level.
  static CImage8* Mipmap8(int n, const CDizovBrushDraw::CInputData& input,
                          CBrushUnifiedStroke& s, uint64_t seed, double width, bool aa);
  static CImage32* Mipmap32(int n, const CDizovBrushDraw::CInputData& input,
                            CBrushUnifiedStroke& s, uint64_t seed, double width, bool aa);
  // The same for a material already chosen: a shuffled tip order deals a new order whenever its
  // first tip is asked for, so the strip asks only once per tip.
  static CImage8* Level8(CStrokeMaterial* m, double width, bool aa);
  static CImage32* Level32(CStrokeMaterial* m, double width, bool aa);
  // Foreground and background colour mapped onto the tip's greys, then the roller's hue shift
  // for strip position i.
  static void ApplyColor(int i, CImage32* image, CDizovBrushFragment* frag, uint64_t seed);
  // The same over the part r of the image (clipped to it).
  static void ApplyColor(int i, CImage32* image, const NRECT& r, CDizovBrushFragment* frag,
                         uint64_t seed);
};

class CDizovBrush {
 public:
  CDizovBrush();
  ~CDizovBrush();
  CDizovBrush(const CDizovBrush&) = delete;
  CDizovBrush& operator=(const CDizovBrush&) = delete;

  // Closes every script state and clears the per-copy script flags.
  void FreeLua();

  // ---- Brush scripts (brush_program_engine.cpp) ----
  // Starts the script state of the current symmetry copy; copy 0 first closes every state,
  // resets the script context and prepares the scratch images.
  void InitLua(CBrushStroke* stroke);
  // Loads the script and calls main(0, 0, 1.0); the states are closed afterwards.
  bool CheckProgram(CBrushStroke* stroke);
  // The script's answers to param1..param10 (k outside 0..9 asks param1), use_base,
  // default_size and default_name; false when the script did not load or the call failed.
  bool GetProgramParam(CBrushStroke* stroke, int k, std::wstring* name, int* minimum,
                       int* maximum, int* def);
  bool GetProgramBase(CBrushStroke* stroke, bool* base);
  bool GetProgramDefaultSize(CBrushStroke* stroke, double* size, double* ratio);
  bool GetProgramDefaultName(CBrushStroke* stroke, std::wstring* name);
  // Which of those questions' functions the loaded script defines, in that order (param1 ..
  // param10, use_base, default_size, default_name); false when the script did not load.
  enum TProgramQuestion { kAskParam1 = 0, kAskBase = 10, kAskDefaultSize, kAskDefaultName, kProgramQuestions };
  bool GetProgramQuestions(CBrushStroke* stroke, std::array<bool, kProgramQuestions>* defined);
  // The end-of-stroke call of every copy's `last`, then the copies' dirty cells composited.
  bool LastProgram(CBrushStroke* stroke, CDizovBrushUpdateInfo* info, double x, double y,
                   double pressure);
  // Grows the current copy's rect and dirty grid (layer coordinates).
  void AddLuaRect(const NRECT* r);
  void AddLuaRect(int x, int y);
  bool LuaMouseEvent() const { return !lua.empty() && lua[0].mouseEvent; }
  CDizovBrushProgramParam& ProgramParam() { return *programParam; }
  const CDizovBrushProgramParam& ProgramParam() const { return *programParam; }
  // The stroke the script states were started for (null before).
  CBrushStroke* LuaStroke() const { return luaStroke; }
  // ---- end of brush scripts ----

  // ---- Target binding ----
  // Layer kind 5, 4, 3, 2, 1; the buffer cleared, then the density, engine, layer and copy of the
  // depth and the selection stored. The brush argument is not kept.
  void Set64(CDizovEngine* engine, CImageTile<CImage64, 128>* layer,
             CImageTile<CImage64, 128>* copy, CImageTile<CImage8, 128>* select,
             CDizovBrushDensity* density, CBrushInfo* info);
  void Set32(CDizovEngine* engine, CImageTile<CImage32, 128>* layer,
             CImageTile<CImage32, 128>* copy, CImageTile<CImage8, 128>* select,
             CDizovBrushDensity* density, CBrushInfo* info);
  void Set16(CDizovEngine* engine, CImageTile<CImage16, 128>* layer,
             CImageTile<CImage16, 128>* copy, CImageTile<CImage8, 128>* select,
             CDizovBrushDensity* density, CBrushInfo* info);
  void Set8(CDizovEngine* engine, CImageTile<CImage8, 128>* layer,
            CImageTile<CImage8, 128>* copy, CImageTile<CImage8, 128>* select,
            CDizovBrushDensity* density, CBrushInfo* info);
  void Set1(CDizovEngine* engine, CImageTile<CImage1, 128>* layer,
            CImageTile<CImage1, 128>* copy, CImageTile<CImage8, 128>* select,
            CDizovBrushDensity* density, CBrushInfo* info);
  // Drawing into the density buffers alone: only the density pointers are set.
  void ClearSet(int layerKind, CDizovBrushDensity* density);
  // The bound layer's size; 1 when no layer of the kind is bound.
  int DestWidth() const;
  int DestHeight() const;
  int LayerType() const { return layerType; }
  CDizovBrushBuffer& Buffer() { return buffer; }
  const CDizovBrushBuffer& Buffer() const { return buffer; }

  // ---- Canvas and placement ----
  void SetCanvas(int width, int height, int dpi, double angle, double zoom);
  int CanvasWidth() const { return canvasWidth; }
  int CanvasHeight() const { return canvasHeight; }
  int CanvasDpi() const { return canvasDpi; }
  double CanvasAngle() const { return canvasAngle; }
  double CanvasZoom() const { return canvasZoom; }
  void SetLayerOfs(int x, int y) {
    layerOfsX = x;
    layerOfsY = y;
  }
  int LayerOfsX() const { return layerOfsX; }
  int LayerOfsY() const { return layerOfsY; }
  void SetAlign(CDizovAlign* a) { align = a; }
  CDizovAlign* Align() { return align; }
  const CDizovAlign* Align() const { return align; }

  // ---- Type and flags ----
  void SetType(TBrushType t) { type = t; }
  TBrushType Type() const { return type; }
  bool TypeDot() const { return type == BRUSH_DOT_AA; }
  bool TypeScatter() const {
    return type == BRUSH_SCATTER || type == BRUSH_SCATTER_WC || type == BRUSH_SCATTER_MIX;
  }
  bool TypeTmpEraser() const {
    return type == BRUSH_BLUR || type == BRUSH_FINGER || type == BRUSH_MIX ||
           type == BRUSH_STAMP || type == BRUSH_PATTERN;
  }
  void SetProtectAlpha(bool on) { protectAlpha = on; }
  bool ProtectAlpha() const { return protectAlpha; }
  void SetTmpEraser(bool on) { tmpEraser = on; }
  bool TmpEraser() const { return tmpEraser; }
  void SetFirstDraw(bool on) { firstDraw[0] = firstDraw[1] = firstDraw[2] = on; }
  bool FirstDraw(int sub) const { return firstDraw[sub]; }
  void SetStampPattern(CImage32* p32, CImage8* p8, CImage1* p1) {
    stampPattern32 = p32;
    stampPattern8 = p8;
    stampPattern1 = p1;
  }
  double ExtendScale() const { return extendScale; }
  // End index of the last update and the segment whose length is cached; 999999: none yet.
  int UpdateEnd() const { return updateEnd; }
  int CachedSegment() const { return cachedSegment; }

  // ---- Random numbers ----
  void UpdateSeed();
  void SetSeed(uint64_t s) { seed = s; }
  uint64_t Seed() const { return seed; }
  double StrokeRand() const { return strokeRand; }
  void SetStrokeRand(double r) { strokeRand = r; }
  // Whether bitmap and scatter brushes may wait for a stroke direction (on as built).
  bool DirEnabled() const { return dirEnabled; }

  // ---- Symmetry ----
  void SetSymmetry(const CDizovBrushSymmetry& s) { symmetry = s; }
  CDizovBrushSymmetry GetSymmetry() const { return symmetry; }
  int SymmNum() const { return symmetry.StrokeNum(); }
  bool SingleSymm() const { return SymmNum() == 1; }
  uint64_t SymmIndex() const { return symmIndex; }
  void SetSymmIndex(uint64_t i) { symmIndex = i; }
  bool IsFirstSymm() const { return symmIndex == 0; }
  bool IsLastSymm() const { return symmIndex == uint64_t(SymmNum() - 1); }
  // Layer coordinates in and out.
  void GetSymmetricPos(int copy, double* x, double* y) const;

  // ==== Unified brush: per-stroke values its renderer reads ====
  TBpp64 StrokeColor(int sub) const { return strokeColor[sub]; }
  double SubRand(int sub) const { return subRand[sub]; }
  // Previews of single dabs switch off waiting for a stroke direction.
  void SetDirEnabled(bool on) { dirEnabled = on; }
  // ==== end of unified brush ====

  // ---- Stroke results ----
  NRECT& StrokeRect() { return strokeRect; }
  CDirtyRect& StrokeDirty() { return strokeDirty; }
  // The stroke grid and the four save grids at the size and cell unit of a new stroke, empty.
  void ResizeStrokeDirty(int width, int height, int unit);
  CDirtyRect& DirtyDensity(int i) { return dirtyDensity[i]; }
  std::vector<CDizovBrushFragment>& FragList(int sub) { return fragList[sub]; }
  const std::vector<CDizovBrushFragment>& FragList(int sub) const { return fragList[sub]; }
  double FragListLength(int sub) const;
  double FragListLength2(int sub) const;
  int FragNearestIndex(int sub, const CVector2<double>& p) const;

  // ---- Per-copy state (sizes are set at stroke start; indices are not checked) ----
  CDizovBrushRoller& Roller(int sub, int copy) { return rollers[sub][size_t(copy)]; }
  // Rollers of a sub-stroke (one per symmetry copy once a roller stroke started).
  int RollerNum(int sub) const { return sub >= 0 && sub < 3 ? int(rollers[sub].size()) : 0; }
  CDizovBrushWC& WC(int copy) { return wc[size_t(copy)]; }
  // Watercolour records (one per symmetry copy once a watercolour stroke started).
  int WCNum() const { return int(wc.size()); }
  CDizovBrushLua& Lua(int copy) { return lua[size_t(copy)]; }
  int LuaSize() const { return int(lua.size()); }
  // The sub-stroke's texture offset, drawn at stroke start.
  int TextureOfsX(int sub) const { return textureOfs[sub][0]; }
  int TextureOfsY(int sub) const { return textureOfs[sub][1]; }
  void SetTextureOfs(int sub, int x, int y) {
    textureOfs[sub][0] = x;
    textureOfs[sub][1] = y;
  }

  // ---- Saving the layer under the stroke (rectangles in canvas coordinates) ----
  // The layer's pixels under cells the stroke touches for the first time, copied into the first
  // save buffer (64-bit for 32- and 64-bit layers, 16-bit for 8- and 16-bit layers).
  void AddDirtyDensity64(const NRECT* rect);
  void AddDirtyDensity32(const NRECT* rect);
  void AddDirtyDensity16(const NRECT* rect);
  void AddDirtyDensity8(const NRECT* rect);
  // The same for unified sub-stroke index into densU64[index], from the layer of the given
  // kind; 16-bit layers copy nothing.
  void AddDirtyDensityU(const NRECT* rect, int index, int layerKind);
  // As AddDirtyDensityU, and for 32- and 64-bit layers a Gauss-blurred copy of each new cell of
  // the layer into densUG.
  void AddDirtyDensityUG(const NRECT* rect, int index, double radius, int layerKind);
  // Blurred save of the 32-bit layer copy into dens32 under newly touched cells (merged into
  // chunks), with a faint random colour blended over each chunk.
  void AddDirtyDensity32Blur(const NRECT* rect, double radius);
  void ClearDirtyDensity();
  // The blur radius and kernel half-width of a blur brush of this size.
  static void BlurParam(const CBrushInfo* info, double size, double* radius, int* taps);

  // ---- Stroke pipeline (brush_stroke.cpp): the stroke walked into dabs, rendered, composited ----
  // The whole stroke again from its first point.
  bool Update(CBrushStroke* stroke, CDizovBrushUpdateInfo* info, NRECT* out, CDirtyRect* dirty);
  // Walk positions from .. to; a stroke starts afresh when from < UpdateEnd(). dirty is the
  // caller's grid sized to the layer; out receives the composited rectangle.
  bool Update(CBrushStroke* stroke, CDizovBrushUpdateInfo* info, int from, int to, NRECT* out,
              CDirtyRect* dirty);
  // After point i was added: draws up to three (Catmull-Rom) or two (linear) points behind.
  bool UpdateCurrent(CBrushStroke* stroke, CDizovBrushUpdateInfo* info, int i, NRECT* out,
                     CDirtyRect* dirty);
  static int GetUpdateIndex(const CBrushStroke* stroke, int i);
  // As the core Update with each outline segment starting its own spacing.
  bool UpdateShape(CBrushStroke* stroke, CDizovBrushUpdateInfo* info, int from, int to, NRECT* out,
                   CDirtyRect* dirty);
  // The dabs of sub-stroke sub over the whole stroke, not rendered.
  bool GetFragList(std::vector<CDizovBrushFragment>& list, CBrushStroke* stroke,
                   CDizovBrushUpdateInfo* info, CDirtyRect* dirty, int sub);
  // Renders a stored dab list and composites it.
  bool DrawFragList(std::vector<CDizovBrushFragment>& list, CBrushStroke* stroke,
                    CDizovBrushUpdateInfo* info, NRECT* out, CDirtyRect* dirty);
  // Resumable: pos is the next dab (0 again when the list is done); budgetMs limits one call.
  bool DrawFragList(std::vector<CDizovBrushFragment>& list, CBrushStroke* stroke,
                    CDizovBrushUpdateInfo* info, NRECT* out, CDirtyRect* dirty, int& pos,
                    uint64_t budgetMs);
  // The steps of the entry points.
  bool Update_Init(CBrushStroke* stroke, CDizovBrushUpdateInfo* info, int from, int to,
                   CDirtyRect* dirty);
  bool Update_List(CBrushStroke* stroke, CDizovBrushUpdateInfo* info, int from, int to,
                   std::vector<CDizovBrushFragment>& out, int sub);
  bool Update_Draw(std::vector<CDizovBrushFragment>& list, CDirtyRect* dirty);
  bool Update_Draw(void (*func)(CDizovBrush*, CDizovBrushFragment*, bool&),
                   CDizovBrushFragment* frag, CDirtyRect* dirty);
  bool Update_Blt(CBrushInfo* brushInfo, CDizovBrushUpdateInfo* info, NRECT* out,
                  CDirtyRect* dirty);
  bool GetFragment(CDizovBrushFragment& f, int i, double t, double& length, double& ratio, int sub);
  double GetUpdateDelta(const CBrushInfo* brushInfo, double radius, double length, double minStep,
                        bool scatter) const;
  void InitUpdateBuffer(CBrushStroke* stroke, CDizovBrushUpdateInfo* info, CDirtyRect* dirty,
                        const CStrokePoint& first);
  void ResizeStrokeBuffer(CBrushStroke* stroke, CDizovBrushUpdateInfo* info,
                          const CStrokePoint& first);
  void InitWC(int copy, CBrushStroke* stroke, CDizovBrushUpdateInfo* info,
              const CStrokePoint& point);

  // ---- Compositing per depth (brush_composite*.cpp); R in layer coordinates ----
  void UpdateBlt64(CBrushInfo* info, CDizovBrushUpdateInfo* up, const NRECT& r);
  void UpdateBlt32(CBrushInfo* info, CDizovBrushUpdateInfo* up, const NRECT& r);
  void UpdateBlt16(CBrushInfo* info, CDizovBrushUpdateInfo* up, const NRECT& r);
  void UpdateBlt8(CBrushInfo* info, CDizovBrushUpdateInfo* up, const NRECT& r);
  void UpdateBlt1(CBrushInfo* info, CDizovBrushUpdateInfo* up, const NRECT& r);
  // Erasing with the stroke density through the document's layers (rectangle in canvas
  // coordinates); the 64-bit image is not used.
  void UpdateBlt_EraseThrough(CBrushInfo* info, const NRECT& canvasRect,
                              CImageTile<CImage16, 128>* density, CImageTile<CImage64, 128>* unused);
  void UpdateBlt_EraseThroughOne(CBrushInfo* info, const NRECT& canvasRect);
  bool UpdateBlt_Unified(CBrushInfo* info, CDizovBrushUpdateInfo* up, const NRECT& r,
                         int layerKind);
  void UpdateBlt_Liquify(CBrushInfo* info, const NRECT& r);
  void GaussBlend(const NRECT& r, CImageTile<CImage64, 128>* dst, CImageTile<CImage64, 128>* blur,
                  CImageTile<CImage64, 128>* base, CImageTile<CImage8, 128>* weight);
  void GaussBlend(const NRECT& r, CImageTile<CImage32, 128>* dst, CImageTile<CImage32, 128>* blur,
                  CImageTile<CImage32, 128>* base, CImageTile<CImage8, 128>* weight);
  void GaussBlend(const NRECT& r, CImageTile<CImage8, 128>* dst, CImageTile<CImage8, 128>* blur,
                  CImageTile<CImage8, 128>* base, CImageTile<CImage8, 128>* weight);
  static void BltStamp(CImageTile<CImage32, 128>* dst, CImageTile<CImage32, 128>* src,
                       const NRECT& r, CImageTile<CImage8, 128>* mask, int srcDx, int srcDy,
                       int maskDx, int maskDy);
  void PatternBlt32(CBrushInfo* info, CDizovBrushUpdateInfo* up, const NRECT& r);
  void PatternBlt8(CBrushInfo* info, const NRECT& r);
  void PatternBlt1(CBrushInfo* info, const NRECT& r);

  // ---- Colour pick-up and drawable depths (brush_pick.cpp) ----
  // Appends the 17 x 17 grid of a square of side size centred at (x, y), both edges included.
  static void SetAveragePos(std::vector<CVector2<double>>& pos, double x, double y, double size);
  // Alpha-weighted mean colour (alpha: mean coverage); 16/8-bit: plain mean. Outside reads 0.
  static TBpp64 PixelGetAverage(const CImageTile<CImage64, 128>* img,
                                const std::vector<CVector2<double>>& pos);
  static TBpp32 PixelGetAverage(const CImageTile<CImage32, 128>* img,
                                const std::vector<CVector2<double>>& pos);
  static uint16_t PixelGetAverage(const CImageTile<CImage16, 128>* img,
                                  const std::vector<CVector2<double>>& pos);
  static uint8_t PixelGetAverage(const CImageTile<CImage8, 128>* img,
                                 const std::vector<CVector2<double>>& pos);
  static bool Drawable(TBrushType type, int bitsPerPixel);
  // How a script brush wants its dabs treated (script mode 0 colour, 1 pen).
  bool BsPen() const;
  bool BsEraser() const;
  bool BsColorDensity() const;
  TBltType BltType(const CBrushInfo* info) const;

 private:
  template <class I>
  void Bind(int kind, CDizovEngine* engine, I* layer, I* copy, CImageTile<CImage8, 128>* select,
            CDizovBrushDensity* density, I* CDizovBrushBuffer::*layerField,
            I* CDizovBrushBuffer::*copyField);
  // Marks rect in the grid and copies the layer under the cells not saved before; returns
  // those cells (canvas coordinates).
  template <class Src, class Dst>
  const std::vector<NRECT>& SaveCells(const NRECT* rect, CDirtyRect& grid, const Src* src,
                                      Dst* dst);

  int textureOfs[3][2] = {{0, 0}, {0, 0}, {0, 0}};
  TBrushType type = TBrushType(kBrushTypeNum);  // none set
  int layerType = LAYER_KIND_NONE;
  CDizovAlign* align = nullptr;
  int canvasWidth = 100, canvasHeight = 100;
  int canvasDpi = 600;
  double canvasAngle = 0;
  double canvasZoom = 1.0;
  CDizovBrushSymmetry symmetry;
  bool shapeMode = false;
  double extendScale = 1.5;
  bool protectAlpha = false;
  bool tmpEraser = false;
  std::vector<CDizovBrushFragment> fragList[3];
  std::vector<int> dabCount[3];
  uint64_t seed = 0;
  double strokeRand = 0;
  bool dirEnabled = true;
  int layerOfsX = 0, layerOfsY = 0;
  CDizovBrushBuffer buffer;
  CImage32* stampPattern32 = nullptr;
  CImage8* stampPattern8 = nullptr;
  CImage1* stampPattern1 = nullptr;
  NRECT strokeRect;
  CDirtyRect strokeDirty;
  CDirtyRect dirtyDensity[4];
  std::vector<CDizovBrushRoller> rollers[3];
  std::vector<CDizovBrushWC> wc;
  std::vector<CDizovBrushLua> lua;
  // ---- Brush scripts ----
  void CloseLuaCopy(size_t copy);
  std::unique_ptr<CDizovBrushProgramParam> programParam;
  CBrushStroke* luaStroke = nullptr;
  bool luaLocked = false;  // holds the process-wide script lock
  // ---- end of brush scripts ----
  uint64_t symmIndex = 0;
  bool firstDraw[3] = {true, true, true};
  bool dirReady[3] = {false, false, false};
  CVector2<double> startPos[3];
  CVector2<double> lastPos[3];
  double lastRadius[3] = {0, 0, 0};
  // Where each sub-stroke's walk stopped: a continuing pass resumes there, so the dabs do not
  // depend on where passes split the stroke. Below any position at a stroke's start.
  double walkEnd[3] = {-1e300, -1e300, -1e300};
  int updateEnd = 999999;  // no update yet
  int cachedSegment = 999999;
  double cachedSegmentLength = 0;
  TBpp64 strokeColor[3]{};
  double subRand[3] = {0, 0, 0};
};

}  // namespace kelm
