// The document: a canvas with a stack of at most 1024 layers that holds a tree of folders and
// clipping groups, at most 16 selection masks, caches for reading composited pixels, the brush
// work buffers and six companion objects. Stack positions count from 0 at the bottom; the stack's
// current index is the active layer and its flags are the selected layers.
//
// The tree lives in the flat stack: every layer has an ID and a parent ID (-1 at top level) and a
// folder's members lie directly below it in one unbroken run. Parent indexes and pass-through
// lists are caches rebuilt by every activation (AfterSetActive); between a change of the stack and
// the next activation they are stale, so the queries documented as walking cached indexes must
// not be relied on then. The others walk by ID and are always right.
//
// The stack operations change the document only; undo and refreshing belong to their callers.
// The engine takes no locks: one thread drives a document at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dizov/model/dizov_core.h"
#include "dizov/model/layer_prop.h"
#include "dizov/model/rotate_type.h"
#include "kelm/base/class_array.h"
#include "kelm/base/progress.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_density.h"

namespace kelm {

class CDizovLayer;
class CDizovSelect;
class CDizovVector;
class CDizovEngineAnimation;
class CDizovEngineTimeline;
class CDizovEngineMerged;
class CDizovEngineRaster;
class CDizovEngineOverlay;
class CDizovEngineCMS;
class CDizovEngineParam;
class CRasterizeOption;
class CBrushInfo;

// How Resample scales: every kind stretches each layer with area cover today, the value is kept
// for the callers that pass it.
enum TResampleType : int32_t { RESAMPLE_AREA = 0 };

// Channel depth of colour layers: 0 = 8 bits per channel (32-bit layers), 1 = 16 (64-bit).
enum TLayerChannel : int32_t { LAYER_CHANNEL_8 = 0, LAYER_CHANNEL_16 = 1 };

class CDizovEngine : public CDizovCore {
 public:
  static constexpr int kMaxLayers = 1024;
  static constexpr int kMaxSelects = 16;
  using TLayers = class_array_sel<CDizovLayer, kMaxLayers>;
  using TSelects = class_array<CDizovSelect, kMaxSelects>;

  CDizovEngine(CDizovTool* tool, CDizovControl* control, CDizovAlign* align, CDizovSystem* system);
  explicit CDizovEngine(CDizovEngineParam& param);
  ~CDizovEngine();
  CDizovEngine(const CDizovEngine&) = delete;
  CDizovEngine& operator=(const CDizovEngine&) = delete;

  // ---- Initialisation: each replaces the layers, masks and overlay images ----
  // No layers, one empty canvas-sized selection mask; the active index keeps its value.
  void Initialize(int w, int h);
  // The same plus one layer of the kind, named from message 0 ("Layer1"), active.
  void Initialize(int w, int h, TLayerType kind);
  // The kind the system settings choose for colour layers.
  void InitializeARGB(int w, int h);
  // One layer (kind 5, 4, 2, 1) that is a tile-by-tile copy of the image.
  void Initialize(CImageTile<CImage64, 128>* src);
  void Initialize(CImageTile<CImage32, 128>* src);
  void Initialize(CImageTile<CImage8, 128>* src);
  void Initialize(CImageTile<CImage1, 128>* src);
  // One layer (kind 4, 2, 1) that is a copy of the plain image.
  void Initialize(CImage32* src);
  void Initialize(CImage8* src);
  void Initialize(CImage1* src);
  // One layer per image, bottom to top, each in its own folder when asked; an empty list gives a
  // 320 x 240 document with one 32-bit layer.
  void Initialize(class_array<CImage32, 1024>& images, bool inFolders);
  void AfterInitializeFromImage(CDizovLayer* layer);

  // ---- Copies ----
  // The document description and as many fresh layers and unsized masks as src has.
  void CopyProp(const CDizovEngine& src);
  // Layers, masks and overlays; IDs renumbered so that the smallest becomes 1.
  void Copy(CDizovEngine& src);
  // A document of the selected layers of src, cut to its first selection mask.
  void CopySelected(CDizovEngine& src);
  static void AdjustLayerID(CDizovLayer* layer, const CDizovEngine* srcEngine,
                            const CDizovLayer* srcLayer, int base);

  // ---- Resolution and channel depth ----
  void SetDpiAndUpdate(int dpi);
  void AfterDpiChanged();
  TLayerChannel LC() const { return lc; }
  bool LC8() const { return lc == LAYER_CHANNEL_8; }
  bool LC16() const { return lc == LAYER_CHANNEL_16; }
  void SetLC(TLayerChannel c) { lc = c; }
  void SetLC(TLayerType kind) {
    lc = kind == LAYER_16BPP || kind == LAYER_64BPP ? LAYER_CHANNEL_16 : LAYER_CHANNEL_8;
  }

  bool Working() const { return working; }
  void SetWorking(bool on) { working = on; }
  bool SoloMode() const { return soloMode; }
  void SetSoloMode(bool on) { soloMode = on; }

  // ---- Identifiers and names ----
  int NextLayerID() const { return MaxLayerID() + 1; }
  int MaxLayerID() const;
  int MinLayerID() const;
  CDizovLayer* FindLayerByID(int id);
  const CDizovLayer* FindLayerByID(int id) const;
  int FindLayerIndexByID(int id) const;
  void SanitizeLayerID();
  // base + the first n = 1, 2, ... that no layer is named (exact, case-sensitive).
  std::wstring NextLayerName(const std::wstring& base) const;

  // ---- Selection masks ----
  void AddSelect(int w, int h);
  CDizovSelect* AddSelect8(int* index);
  CDizovSelect* CurrentSelect();
  const CDizovSelect* CurrentSelect() const;

  // ---- Direct access ----
  int LayerNum() const { return layers.num; }
  int ActiveIndex() const { return layers.num > 0 ? layers.index : -1; }
  CDizovLayer* LayerAt(int i);
  const CDizovLayer* LayerAt(int i) const;
  CDizovLayer* ActiveLayer() { return LayerAt(ActiveIndex()); }
  const CDizovLayer* ActiveLayer() const { return LayerAt(ActiveIndex()); }
  // Object j of the vector layer at i; null for other kinds and indexes outside.
  CDizovVector* VectorAt(int i, int j);
  // The object list of the active layer when it is a vector layer.
  class_array_sel<CDizovVector, 1024>* ActiveVectors();
  // A new object in a vector layer's list at index (the list's insertion rule), owned by it.
  CDizovVector* AddVector(CDizovLayer* layer, int index);
  // Clears the cut mark of every object of every vector layer.
  void InitCutState();
  // Puts obj into slot i; the object that was there now belongs to the caller.
  void SetLayer(int i, CDizovLayer* obj);
  bool Flag(int i) const { return i >= 0 && i < layers.sel.num && *layers.sel.items[i]; }
  int SelectedCount() const;
  NRECT& BoundRect() { return boundRect; }
  const NRECT& BoundRect() const { return boundRect; }

  // ---- Memory and caches ----
  uint64_t Size() const;
  uint64_t MaxSizeLayerImg() const;
  void ClearCache();
  void FreeLayerMipmap();
  void RevertLayerMipmap();
  void ResizePreview(int w, int h);
  // The scale (a power of two) and size of the small preview for a w x h preview: the level
  // the canvas is drawn from to fill it.
  double PreviewSmallSize(int w, int h, int* pw, int* ph) const;
  void ResizeWorkBuffer();

  // ---- Canvas size ----
  // Clamps to 1..32760, stores the size and rebuilds every size-bound buffer (emptied).
  void OnResize(int w, int h);

  // ---- Canvas geometry (engine_geometry.cpp) ----
  // The base's plain size setter stays reachable beside the anchored canvas resize.
  using CDizovCore::Resize;
  // Anchors 0..8 name the points of a 3 x 3 grid row by row from the top left; the new canvas
  // (w x h) sits at the anchor's offset inside the old one. Any other anchor acts as 0.
  bool Resize(int w, int h, int anchor, bool crop, TProgressCallback progress);
  // The anchor's offset of a w x h canvas inside the current one; outputs untouched for an
  // anchor outside 0..8.
  void TrimOffset(int w, int h, int anchor, int* x, int* y) const;
  // The canvas becomes r (current canvas coordinates); with crop, layer pixels outside go.
  bool Trim(const NRECT* r, bool crop, TProgressCallback progress);
  bool Resample(int w, int h, TResampleType kind, TProgressCallback progress);
  bool Rotate(TRotateType kind, TProgressCallback progress);
  bool RotateRight(TProgressCallback progress) { return Rotate(ROTATE_RIGHT, progress); }
  bool RotateLeft(TProgressCallback progress) { return Rotate(ROTATE_LEFT, progress); }
  bool RotateMirror(TProgressCallback progress) { return Rotate(ROTATE_MIRROR, progress); }
  bool RotateUpsideDown(TProgressCallback progress) {
    return Rotate(ROTATE_UPSIDE_DOWN, progress);
  }
  bool Rotate180(TProgressCallback progress) { return Rotate(ROTATE_180, progress); }
  // After a layer's image was given a size of its own: pyramid of its depth and brush density.
  void OnLayerResize(CDizovLayer* layer);
  void ResizeLayerThumb();

  // ---- Merging layers (engine_merge.cpp) ----
  void MergeDownLayer(int i);
  void MergeDownLayer();
  bool CanMergeDownLayer() const;
  void MergeFolder();
  bool CanMergeFolder() const;
  void MergeSelected();
  bool CanMergeSelected() const;

  // ---- Layer depth conversion (engine_depth.cpp) ----
  // Each does nothing when the layer already has the target kind.
  void ConvertLayerTo64bpp(CDizovLayer* layer, TProgressCallback progress);
  void ConvertLayerTo32bpp(CDizovLayer* layer, TProgressCallback progress);
  // colorAsDensity: a 1-bit layer's colour becomes its density and the colour black.
  void ConvertLayerTo8bpp(CDizovLayer* layer, bool colorAsDensity, TProgressCallback progress);
  void ConvertLayerTo1bpp(CDizovLayer* layer, TProgressCallback progress);
  // The active 32-bit layer flattened onto opaque white / brightness turned into alpha in c.
  void ConvertLayerDisableAlpha(TProgressCallback progress);
  void ConvertLayerBright(TBpp32 c, TProgressCallback progress);
  // The active 8-bit layer's halftone screen fixed into densities 0 and 255.
  void ConvertFixHalftone(TProgressCallback progress);
  void ForceColorLayer();
  void ForceColorLayer32();
  void ForceColorLayer64();
  void ForceGrayLayer();
  // The channel depth becomes c and the colour layers of the other depth are converted to it.
  void ConvertLC(TLayerChannel c);

  // ---- Tree ----
  void UpdateLayerParentIndex();
  std::vector<int> BelongLayerIndex(int f) const;
  bool FolderRange(int f, int* first, int* last) const;
  bool FolderRange2(int f, int* first, int* last) const;
  int FolderIndex(int i) const;
  bool BelongFolder(int i, int folderId) const;
  bool ExistsParent(int i, int id) const;
  int LayerIndent(int i, bool* clipping) const;
  int RootLayerIndex(int i) const;
  CDizovLayer* FindRootFolderByID(int id);
  const CDizovLayer* FindRootFolderByIDFast(int id) const;
  void OpenBelongFolder(int i);
  void UILayerList(std::vector<CDizovLayer*>& list, std::vector<int>& indexes);
  bool LayerVisibleUI(int i) const;
  int LayerIndexUI(int i) const;
  bool CheckLayerRelation(int i) const;
  bool CheckLayerRelation() const;
  void RepairLayerRelation();
  bool CanCancelFolder() const;
  NRECT FolderRect(int f, bool exact) const;
  NRECT FolderRect(bool exact) const { return FolderRect(ActiveIndex(), exact); }
  void UpdateFolderBoundRect(int f);
  void UpdateFolderBoundRect();
  void UpdateBoundRect();
  bool LayerVisible(int i) const;
  bool LayerVisibleFast(int i, bool& broken) const;
  bool ParentFolderHidden(int i) const;
  bool LayerVisibleAnime(int i) const;
  int FolderIndexThrough(int i, bool* visible, int* alpha, int skip) const;
  std::vector<int32_t> GetThroughFolderFast(int i, bool nearestOnly) const;
  void CacheThroughFolderFast(bool nearestOnly);
  bool ClipBase(int i) const;
  int ClipBaseIndex(int i) const;
  int MergeClippingIndex(int i) const;
  CImage32* ClipBuffer32(int i, NRECT** rect, int* base, int slice);
  CImage64* ClipBuffer64(int i, NRECT** rect, int* base, int slice);
  void ClippingLVF(int i, bool& groupEnd) const;
  // The first-in-folder and first-clip flags of compositing slot `slot` set on every layer.
  void InitFirstFolder(int slot);

  // ---- Activation and selection ----
  void SetActive(int i);
  void SetActive();
  void SetActiveTo(int i);
  void SetActiveByID(int id);
  void SetActiveAnime(int i);
  void SetActiveNextPrev(bool next);
  void AfterSetActive(int a);
  void SaveLastSelectedLayerID();
  bool IsFrame(int i) const;
  int FrameNum() const;
  std::vector<int> GetActiveSelected() const;
  void SetActiveSelected(const std::vector<int>& list);
  void AddSelected(const std::vector<int>& list);
  bool Selected(int i) const;
  bool ParentSelected(int i) const;
  bool LayerSelected(int i) const;
  std::vector<int> AffectedLayerIndex() const;
  std::vector<int> SelectedIndex() const;
  std::vector<int> SelectedIndexSimple() const;
  std::vector<int> SelectedIndexConvert(int target) const;
  std::vector<int> SelectedIndexConvertLC(int target) const;
  std::vector<int> SelectedIndexBitmap() const;
  std::vector<int> SelectedIndexFilter() const;
  std::vector<int> SelectedIndexCopy() const;
  int SelectedMaxBpp() const;
  std::vector<int> TransformIndex(bool brushOnly) const;
  NRECT TransformRect(bool exact);
  static int LayerIndexAbs(const std::vector<int>& list, int i, int layerNum);
  int LayerIndexAbs(const std::vector<int>& list, int i) const {
    return LayerIndexAbs(list, i, layers.num);
  }
  bool IsLayerExistsByID(const std::vector<int>& list, int id) const;

  // ---- Adding, duplicating, removing ----
  CDizovLayer* GetAddLayerPosition(bool* inFolder, bool* below, bool forFolder, bool relative,
                                   int* index);
  void AddLayerInit(int bits, int maskType, CDizovLayer* folder, CDizovLayer* layer);
  CDizovLayer* AddLayer1(int* index, bool relative, bool below);
  CDizovLayer* AddLayer8(int* index, bool relative, bool below, int maskType);
  CDizovLayer* AddLayer16(int* index, bool relative, bool below, int maskType);
  CDizovLayer* AddLayer32(int* index, bool relative, bool below);
  CDizovLayer* AddLayer64(int* index, bool relative, bool below);
  CDizovLayer* AddLayerARGB(int* index, bool relative, bool below);
  CDizovLayer* AddLayerDensity(int* index, bool relative, bool below, int maskType);
  CDizovLayer* AddLayerFolder(int* index, bool relative, bool below);
  CDizovLayer* AddLayerVector(int* index, bool relative, bool below);
  CDizovLayer* AddLayerText(int* index, bool relative, bool below);
  CDizovLayer* AddLayerPen(int* index, bool relative, bool below);
  CDizovLayer* AddLayerAdjust(int* index, bool relative, bool below);
  CDizovLayer* AddLayerForPSD(TBpp32 color);
  CDizovLayer* AddLayerImage(int index, CImageTile<CImage32, 128>* i32,
                             CImageTile<CImage8, 128>* i8, CImageTile<CImage1, 128>* i1);
  CDizovLayer* AddLayerImage(int index, CImage32* i32, CImage8* i8, CImage1* i1);
  CDizovLayer* AddLayer(int index, CDizovLayer* src);
  bool GetAddLayerProp(bool* clipping) const;
  void ApplyAddLayerProp(CDizovLayer* layer, bool clipping);
  CDizovLayer* DuplicateLayer(int* index);
  void DuplicateLayer(std::vector<CDizovLayer*>& list, int top);
  void DuplicateLayerSelected();
  bool CanSimpleDuplicate() const;
  bool CanDuplicateLayer() const;
  void RemoveLayer(int i);
  void RemoveLayerSelected(bool all);
  void RemoveLayerSelected() { RemoveLayerSelected(false); }
  bool CanRemoveLayer() const;
  bool CanRemoveLayerMask() const;
  bool CanAddLayer() const { return layers.num < kMaxLayers; }
  bool CanCombineInFolder() const { return layers.num < kMaxLayers; }
  bool CanLayerUpper() const;
  bool CanLayerLower() const;
  bool CanLayerInsert(int target, int source, int parentId) const;
  // Triples (layer index, dx, dy): raster, text and vector layers move by (dx, dy), or back by
  // (-dx, -dy) with reverse; folders, pen and adjustment layers stay.
  void MoveEach(const std::vector<int>& list, bool reverse);
  void CancelFolder(int pos);

  // ---- Capability tests ----
  bool LayerLocked(int i) const;
  bool LayerDraft(int i) const;
  int GetLevel(int i) const;
  bool CanAddLayerMask() const;
  bool CanEnableLayerMask() const;
  bool CanApplyLayerMask() const;
  bool CanAddVLP() const;
  bool HasTransformPixel(const CDizovLayer* layer) const;
  bool CanBeginTransformLayer() const;
  bool CanLayerToSelect() const;
  bool CanFillLayer() const;
  bool CanClearLayer(const CDizovLayer* layer) const;
  bool CanClearLayer() const;
  bool CanClearThroughLayer() const;
  bool CanMaterialUpper() const;
  bool CanMaterialLower() const;
  bool CanMaterialOp(bool& first, bool& second) const;
  bool CanRasterLayer() const;
  bool CanClippingLayer(int a) const;
  bool CanMaskLayer(int a) const;
  bool CanBrush(bool eraseThrough, bool liquify) const;
  bool CanFill() const;
  bool CanEditCopy() const { return true; }
  bool CanEditCut(bool force) const;
  bool CanAddText(int i) const;

  // ---- Edit buffers ----
  void UpdateCopy();
  void UpdateCopy(int x, int y, int w, int h);
  void UpdateCopySelect();
  void UpdateCopySelect(int x, int y, int w, int h);
  void UpdateCopyLM();
  void UpdateCopyLM(int x, int y, int w, int h);
  void UnsyncCopy();
  void UnsyncCopy(const NRECT* r);
  void UnsyncCopySelect(const NRECT* r);
  void AddLayerLM();
  void RemoveLayerLM();
  void ApplyLayerLM();
  void LayerCopyClear();
  void LayerCopyDirtyClear();
  void LayerCopyRevert();
  bool LayerCopyExists() const;
  void AllocateLayerTile(const NRECT* r);
  void ClearLiquifyBuffer();
  // The liquify field over the selected editable layers inside r; with copy, each layer first
  // backs up the cells it reaches for the first time in this stroke.
  void ApplyLiquify(CBrushInfo* brush, const NRECT* r, bool copy, bool edit);
  static void LiquifyMax(const CImageTile<CImage64, 128>& field, const NRECT& r, int& mx, int& my);
  void ClearBrushDensity(bool clearCopies);
  void OnUpdateBrush(const NRECT* r);
  std::vector<int> ThroughBrushIndex(const NRECT* r, bool selectedOnly, bool skipClipped) const;
  void SetLayerEdit(CDizovLayer* layer);
  void ClearLayerEdited();
  void EditAllLayer();

  // ---- Pixel queries (engine_query_pixel.cpp) ----
  // The caches (pixelCache tiles, lineCache rows) stay valid until ClearCache() or OnResize:
  // edits do not invalidate them, so a caller that edits between queries clears them first.
  bool InsideCanvas(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }
  bool OutsideCanvas(int x, int y) const { return !InsideCanvas(x, y); }
  // The composite on transparency, one 128 x 128 tile composited into pixelCache per first
  // read; 0 outside the canvas.
  TBpp32 PixelGet(int x, int y);
  // Row y of the composite on transparency (canvas width), from a 64-row band composited into
  // lineCache once; with selection the selected pixels are moved toward the middle grey (the
  // selection tint). Null outside the canvas, or with selection but no selection mask.
  TBpp32* CacheLine(int y, bool withSelection);
  // The eyedropper's colour: row y composited alone, the pixel put over opaque white unless it
  // is transparent and transparency is kept.
  TBpp32 PixelGetSpoit(int x, int y, bool ignoreColor, bool ignoreDraft, bool transparent) const;
  // The composited pixel on the document background (bucket and wand reference colours).
  TBpp32 PixelGetBucket(int x, int y);
  // The same with layer colours forced to black or white, on opaque white.
  TBpp32 PixelGetBucketProtect(int x, int y) const;
  // A plain per-pixel composite without the compositor (no masks, clipping or folders), opaque.
  TBpp32 PixelGetBitmap(int x, int y) const;
  // src into dst at the opacity by the blend mode's destination-alpha form; mode 0 (folders'
  // pass-through) and values outside 1..24 leave dst unchanged.
  void PixelSet(TBlendMode mode, TBpp32* dst, const TBpp32* src, unsigned char opacity) const;
  // Appends, top layer first, the indexes of the layers with a pixel at (x, y) (clipped and
  // masking layers only where their base has one); true when the list holds any index.
  bool PixelGetExist(int x, int y, bool skipDraft, std::vector<int>& out);
  // The image resized to dst's size and filled with PixelGetBitmap samples of src.
  void GetOverlay3D(const NRECT& src, const NRECT& dst, CImage32& image);
  // Opaque black below the middle luma (128, or 0x8000 on 16-bit channels), else opaque white.
  TBpp32 IgnoredColor(TBpp32 c) const;
  TBpp64 IgnoredColor(TBpp64 c) const;
  // Tests only: while on, CacheLine's band allocation counts as failed.
  static void SetCacheLineBandFailForTest(bool on);

  // ---- Whole-document layer queries (engine_query.cpp) ----
  bool IncludeClip() const;
  bool IncludeMask() const;
  bool IncludeVectorLayer() const;
  bool IncludeTextLayer() const;
  bool Include64bpp() const;
  bool IncludeHalftone() const;
  // Some 1- or 8-bit layer whose colour is neither opaque black nor opaque white.
  bool IncludeColoredLayer() const;
  // A hidden layer; for a folder, a hidden bitmap layer in its range.
  bool IncludeHiddenLayer(int i) const;
  bool HasOutsideCanvasPixel() const;
  // 32 when the visible content needs colour, else 8.
  int UsedColor() const;
  // Font names of the text objects, each appended once (names already listed count).
  void UsedFonts(std::vector<std::wstring>& fonts) const;
  int ComicTemplateNum() const;
  int VisibleVectorObjectNum() const;
  int LayerNumWithoutFolder() const;
  // Nothing is collected: no caller needs a palette yet.
  std::vector<TBpp32> UsedPalette(int) { return {}; }
  std::vector<CDizovLayerProp> GetLayerProperties() const;
  // False, changing nothing, unless the list holds one block per layer.
  bool SetLayerProperties(const std::vector<CDizovLayerProp>& list);
  void ClearLayerReferenced();
  void SetLayerReferenced(int i);
  // The layer or a folder above it is referenced; false outside the stack.
  bool LayerReferenced(int i) const;
  // Hides every layer that is neither a folder nor referenced.
  void BeforeReferenceRasterize();
  void SaveLayerVisibles(std::vector<int>& list) const;
  void RestoreLayerVisibles(const std::vector<int>& list);
  // The 8-bit masking layer directly above the layer, *stencil 1 for a stencil; else null.
  CDizovLayer* GetPsdLayerMask(const CDizovLayer* layer, int* stencil);

  CDizovEngineAnimation* Animation() { return animation.get(); }
  CDizovEngineTimeline* Timeline() { return timeline.get(); }
  CDizovEngineMerged* Merged() { return merged.get(); }
  CDizovEngineRaster* Raster() { return raster.get(); }
  CDizovEngineOverlay* Overlay() { return overlay.get(); }
  CDizovEngineCMS* CMS() { return cms.get(); }
  const CDizovEngineAnimation* Animation() const { return animation.get(); }

  bool working = false;
  int32_t layerScroll = 0;
  bool liquifyPending = false;
  bool soloMode = false;
  TLayerChannel lc = LAYER_CHANNEL_8;
  TLayers layers;
  TSelects selects;
  CImageTile<CImage32, 128> pixelCache;
  NRECT boundRect;
  std::unique_ptr<TBpp32*[]> lineCache;
  int32_t lineCacheNum = 0;
  // The composited bands that lineCache's rows point into, one per band of the canvas, made on
  // first use. Emptying the cache forgets the rows but keeps the blocks for the next composite
  // (at most one composite of the canvas): a block freed here goes back to the system, and on
  // virtual machines faulting it in again costs more than compositing it. Resizing and
  // destruction release them.
  std::unique_ptr<CImage32[]> lineBands;
  int32_t lineBandNum = 0;
  // Per band: composited ahead of its first look, beside the band a look missed (on the job
  // runner), and not handed out yet. The first look hands its rows out (tinted then when asked
  // so) as if it had composited them; emptying the cache forgets these bands like the others.
  std::unique_ptr<uint8_t[]> lineBandAhead;
  std::unique_ptr<TBpp32[]> lineBuffer;
  std::unique_ptr<CDizovEngineAnimation> animation;
  std::unique_ptr<CDizovEngineTimeline> timeline;
  std::unique_ptr<CDizovEngineMerged> merged;
  std::unique_ptr<CDizovEngineRaster> raster;
  std::unique_ptr<CDizovEngineOverlay> overlay;
  std::unique_ptr<CDizovEngineCMS> cms;
  CDizovBrushDensity density;

 private:
  void InitConstructor();
  // The active layer the capability tests look at; null without one or without a current
  // selection mask, when every test but CanEditCopy answers false.
  const CDizovLayer* TestedLayer() const;
  void FreeLineCache();
  // CacheLine's composite of band b into its sized block, with bands beside it composited
  // ahead on the other threads.
  void CompositeBands(int b, const CRasterizeOption& o);
  // Every flag cleared, i's set, flags normalised; i must lie in the stack.
  void SelectOnly(int i);
  // The initialiser tail shared by the tiled and plain image forms.
  template <class Tiled>
  void InitializeFromTiled(Tiled* src, TLayerType kind, Tiled CDizovLayer::*img);
  template <class Plain, class Tiled>
  void InitializeFromPlain(Plain* src, TLayerType kind, Tiled CDizovLayer::*img);
  // The common add sequence: position, slot, AddLayerInit.
  CDizovLayer* AddLayerBits(int* index, bool relative, bool below, int bits, int maskType);
  // The position of a new layer and its slot; *folder receives the folder that will hold it.
  CDizovLayer* AddLayerSlot(int* index, bool relative, bool below, bool forFolder,
                            CDizovLayer** folder);
  // The vector, text and pen layers: initialised, named, put in their folder.
  CDizovLayer* AddLayerContent(int* index, bool relative, bool below, TLayerType kind);
  // Copies in slots first.. whose parent was never copied join parent.
  void DetachCopiesOfMissing(int first, int count, int parent);
  template <class Image>
  Image* ClipBuffer(int i, NRECT** rect, int* base, int slice,
                    std::array<Image, 16> CDizovLayer::*buffers);
};

}  // namespace kelm
