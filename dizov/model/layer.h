// One layer of a document. One class serves every kind: a layer always holds the tiled images
// of all five depths with their pyramids, their copy-buffer twins, four thumbnails, sixteen
// compositing buffers per depth (one per compositing worker), statistics and the content of
// the non-raster kinds; its kind decides which of them hold content. Tiles are made on first
// write, so the depths a kind does not use cost only their empty tile tables. The mask is the
// one member made on demand.
//
// Nothing refreshes itself: whoever changes pixels calls a rectangle or whole-layer update
// (OnUpdate), strokes call OnUpdateBrush per painted rectangle and OnUpdateBrushClose at the
// end. Until then pyramids, halftone screen, bounds and thumbnails describe the old pixels.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dizov/model/layer_effect.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/model/layer_pen.h"
#include "dizov/model/layer_prop.h"
#include "dizov/model/layer_text.h"
#include "dizov/model/layer_vector.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/base/progress.h"
#include "kelm/base/rect.h"
#include "kelm/filter/halftone_data.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/mipmap_tile.h"

namespace kelm {

class CDizovCore;

// Adjustment layers carry no content yet: one zeroed slot.
class CDizovLayerAdjust {
 public:
  uint64_t slot = 0;
};

class CDizovLayer {
 public:
  static constexpr int kWorkers = 16;
  static constexpr int kHistogramSide = 768;

  CDizovLayer();
  ~CDizovLayer();
  CDizovLayer(const CDizovLayer&) = delete;
  CDizovLayer& operator=(const CDizovLayer&) = delete;

  // ---- Life, copies and edit marks ----
  // Binds the layer to the document and sizes every image, pyramid and buffer to w x h. The
  // copy buffer is sized by the previous kind (32-bit after construction), then the kind set.
  void Initialize(TLayerType kind, int w, int h, CDizovCore* core);
  // Properties, edit marks (with copyEdit), halftone set-up, text content and thumbnails of src.
  void CopyProp(const CDizovLayer& src, CDizovCore* core, bool copyEdit);
  void CopyProp(const CDizovLayer& src, CDizovCore* core) { CopyProp(src, core, true); }
  // A full copy of src: properties, the kind's pixels and levels, mask, histograms, bounds.
  void Copy(const CDizovLayer& src, CDizovCore* core);
  // Moves the layer to another document: it and everything it owns that points back at its
  // document (pen strokes, mask, vector objects) point at c instead.
  void BindCore(CDizovCore* c);
  void Edit();
  bool IsEdited() const { return edited; }
  unsigned long long EditID() const { return editId; }
  unsigned long long EditTime() const { return editTime; }
  bool IsNew() const { return isNew; }
  void SetEdited(bool on) {
    edited = on;
    isNew = false;
  }
  void SetNew(bool on) { isNew = on; }
  bool IsEditedOrNew() const { return edited || isNew; }
  bool NeedHistUpdate() const { return needHistUpdate; }
  void SetNeedHistUpdate(bool on) { needHistUpdate = on; }
  // True once per request.
  bool NeedLayerViewUpdate() {
    const bool v = needLayerViewUpdate;
    needLayerViewUpdate = false;
    return v;
  }
  int BucketRefID() const { return bucketRefId; }
  int WandRefID() const { return wandRefId; }
  void SetBucketRefID(int id) { bucketRefId = id; }
  void SetWandRefID(int id) { wandRefId = id; }

  // ---- Properties ----
  CDizovLayerProp& Prop() { return prop; }
  const CDizovLayerProp& Prop() const { return prop; }
  int ID() const { return prop.id; }
  void SetID(int v) { prop.id = v; }
  int ParentID() const { return prop.parentId; }
  void SetParentID(int v) { prop.parentId = v; }
  int ParentIndex() const { return prop.parentIndex; }
  void SetParentIndex(int v) { prop.parentIndex = v; }
  TLayerType Type() const { return prop.type; }
  // The kind value only; no image is converted.
  void SetType(TLayerType t) { prop.type = t; }
  TBlendMode Mode() const { return prop.mode; }
  void SetMode(TBlendMode m) { prop.mode = m; }
  bool Visible() const { return prop.visible; }
  void SetVisible(bool v) { prop.visible = v; }
  uint8_t Alpha() const { return prop.alpha; }
  void SetAlpha(uint8_t v) { prop.alpha = v; }
  TBpp32 Color() const { return prop.color; }
  void SetColor(TBpp32 c) { prop.color = c; }
  TBpp32 UIColor() const { return prop.uiColor; }
  void SetUIColor(TBpp32 c) { prop.uiColor = c; }
  bool Draft() const { return prop.draft; }
  void SetDraft(bool v) { prop.draft = v; }
  bool Locked() const { return prop.locked; }
  void SetLocked(bool v) { prop.locked = v; }
  bool Clipping() const { return prop.clipping; }
  void SetClipping(bool v) { prop.clipping = v; }
  bool ProtectAlpha() const { return prop.protectAlpha; }
  void SetProtectAlpha(bool v) { prop.protectAlpha = v; }
  bool Referenced() const { return prop.referenced; }
  void SetReferenced(bool v) { prop.referenced = v; }
  int FrameNum() const { return prop.frameNum; }
  void SetFrameNum(int v) { prop.frameNum = v; }
  bool OpenFolder() const { return prop.folderOpen; }
  void SetOpenFolder(bool v) { prop.folderOpen = v; }
  bool Masking() const { return prop.masking; }
  void SetMasking(bool v) { prop.masking = v; }
  int MaskingType() const { return prop.maskingType; }
  void SetMaskingType(int v) { prop.maskingType = v; }
  THalftoneType HalftoneType() const { return prop.halftoneType; }
  int HalftoneLine() const { return prop.halftoneLine; }
  TLayerAA AA() const { return prop.aa; }
  void SetAA(TLayerAA v) { prop.aa = v; }
  const std::wstring& Name() const { return prop.name; }
  void SetName(const std::wstring& n) { prop.name = n; }
  CDizovLayerProp::TOperand Op() const { return prop.op; }
  int OfsX() const { return prop.ofsx; }
  int OfsY() const { return prop.ofsy; }

  // ---- Derived tests ----
  bool NoParent() const { return prop.NoParent(); }
  bool ModeThrough() const { return prop.ModeThrough(); }
  int Alpha16() const { return prop.Alpha16(); }
  bool HiddenOrLocked() const { return prop.HiddenOrLocked(); }
  bool ClippingOrMasking() const { return prop.ClippingOrMasking(); }
  bool MaskingTypeMask() const { return prop.MaskingTypeMask(); }
  bool MaskingTypeStencil() const { return prop.MaskingTypeStencil(); }
  bool Base() const {
    if (IsFolder() && ModeThrough()) return true;
    return !prop.clipping && !prop.masking;
  }
  bool OpMask() const { return mask != nullptr && prop.op == CDizovLayerProp::OP_MASK; }
  bool OpLayer() const { return mask == nullptr || prop.op == CDizovLayerProp::OP_LAYER; }
  // The mask is the edit target only while an enabled mask exists.
  void SetOp(CDizovLayerProp::TOperand op) {
    prop.op = mask != nullptr && mask->enabled ? op : CDizovLayerProp::OP_LAYER;
  }
  bool MergeMask() const { return mask != nullptr && mask->enabled; }
  bool ActFillBitmap() const { return OpMask() || layer_kind::TypeBitmap(Type()); }
  bool ActFillVector() const { return !OpMask() && IsVector(); }

  // ---- Kind predicates ----
  bool Is1Bpp() const { return layer_kind::Is1Bpp(Type()); }
  bool Is8Bpp() const { return layer_kind::Is8Bpp(Type()); }
  bool Is16Bpp() const { return layer_kind::Is16Bpp(Type()); }
  bool Is32Bpp() const { return layer_kind::Is32Bpp(Type()); }
  bool Is64Bpp() const { return layer_kind::Is64Bpp(Type()); }
  bool IsFolder() const { return layer_kind::IsFolder(Type()); }
  bool IsVector() const { return layer_kind::IsVector(Type()); }
  bool IsText() const { return layer_kind::IsText(Type()); }
  bool IsPen() const { return layer_kind::IsPen(Type()); }
  bool IsPen32() const { return IsPen(); }
  bool IsPen64() const { return false; }
  bool IsAdjust() const { return layer_kind::IsAdjust(Type()); }
  bool TypeHalftone() const { return Is8Bpp(); }
  bool TypeThumb1() const { return Is1Bpp(); }
  bool TypeThumb8() const { return Is8Bpp(); }
  bool TypeThumb16() const { return Is16Bpp(); }
  bool TypeThumb32() const { return layer_kind::TypeThumb32(Type()); }
  bool TypeThumb64() const { return Is64Bpp(); }
  bool TypeBrush64() const { return Is64Bpp(); }
  bool Type64() const { return Is64Bpp(); }
  bool TypeBitmap() const { return layer_kind::TypeBitmap(Type()); }
  bool TypeBitmapOrFolder() const { return layer_kind::TypeBitmapOrFolder(Type()); }
  bool TypeBrush() const { return layer_kind::TypeBrush(Type()); }
  bool TypeBrush32() const { return layer_kind::TypeBrush32(Type()); }
  bool TypeARGB() const { return layer_kind::TypeARGB(Type()); }
  bool TypeEffect() const { return layer_kind::TypeARGB(Type()); }
  bool TypeDensity() const { return layer_kind::TypeDensity(Type()); }
  bool TypeLayerColor() const { return layer_kind::TypeLayerColor(Type()); }
  bool LC8() const { return layer_kind::LC8(Type()); }
  bool LC16() const { return layer_kind::LC16(Type()); }
  bool TypeTransform() const { return layer_kind::TypeTransform(Type()); }
  bool Type32() const { return layer_kind::Type32(Type()); }

  // ---- Pending move of a move gesture ----
  // With the core's axis lock, the smaller axis of the pending move counts as 0.
  double MovingX() const;
  double MovingY() const;
  // Rounded half up to whole pixels.
  int MovingX_Int() const;
  int MovingY_Int() const;

  // Kinds 1..5: their own image's size; kind 8: the 32-bit image's; others the canvas (1
  // without a document).
  int Width() const;
  int Height() const;

  // ---- Sub-objects and mask ----
  CDizovLayerOverlay& Overlay() { return overlay; }
  const CDizovLayerOverlay& Overlay() const { return overlay; }
  CDizovLayerEffect& Effect() { return effect; }
  const CDizovLayerEffect& Effect() const { return effect; }
  bool UseEffect() const { return effect.Type() != CDizovLayerEffect::EFFECT_NONE; }
  CDizovLayerVector& Vector() { return vector; }
  const CDizovLayerVector& Vector() const { return vector; }
  CDizovLayerPen& Pen() { return pen; }
  const CDizovLayerPen& Pen() const { return pen; }
  CDizovLayerAdjust& Adjust() { return adjust; }
  const CDizovLayerAdjust& Adjust() const { return adjust; }
  CDizovLayerText& Text() { return text; }
  const CDizovLayerText& Text() const { return text; }
  CDizovLayerSVG& SVG() { return svg; }
  const CDizovLayerSVG& SVG() const { return svg; }
  CDizovLayerMask* Mask() { return mask.get(); }
  const CDizovLayerMask* Mask() const { return mask.get(); }
  bool HasMask() const { return mask != nullptr; }
  // A w x h mask, made enabled when there is none; an existing one is resized (emptied) only
  // when its size differs. Its thumbnail is rebuilt and the edit target set as SetOp does.
  CDizovLayerMask* CreateMask(int w, int h, CDizovLayerProp::TOperand op);
  CDizovLayerMask* CreateMask(int w, int h) { return CreateMask(w, h, CDizovLayerProp::OP_MASK); }
  CDizovLayerMask* CreateMask(CDizovLayerProp::TOperand op) { return CreateMask(CanvasW(), CanvasH(), op); }
  CDizovLayerMask* CreateMask() { return CreateMask(CDizovLayerProp::OP_MASK); }
  // False without a mask; else the mask's stream ids (when any) become the garbage ids, the
  // mask goes and the edit target becomes the layer.
  bool RemoveMask();
  // Burning in, clearing outside a selection, brush material (layer_apply.cpp).
  bool ApplyMask();
  void ApplySelect(CImageTile<CImage8, 128>* select);
  bool GetMultiBrushImage(CImage32& target, bool crop);

  // ---- Tile change counters of the kind's image ----
  unsigned long long MaxTileEditCount() const;
  void SetTileEditCount(unsigned long long n);
  void AddTileEditCount(unsigned long long n);
  // The five images (not their copy twins) stop or resume counting.
  void LockTileEditCount();
  void UnlockTileEditCount();

  // ---- Sizing ----
  bool Resize(int w, int h);
  void ResizeImgMipmap(int w, int h);
  void ResizeCopy();
  void ResizeOthers(int w, int h);
  void ResizeMipmap();
  void AfterResize(int w, int h);
  void Expand(int top, int bottom, int left, int right);

  // ---- Rendered content and statistics ----
  void UpdateVectorBuffer();
  // The serial render of the objects, kept for comparing renders.
  void UpdateVectorBufferOld();
  // Every vector object's 3D content redrawn, in list order.
  void Update3D();
  void UpdateText();
  // The effect recomputed from the kind's own image over r (null: the whole layer); nothing
  // while the effect type is 0.
  void UpdateEffect(const NRECT* r);
  void SetHalftone(THalftoneType type, int lines, bool resizeImage);
  void SetHalftone() { SetHalftone(prop.halftoneType, prop.halftoneLine, true); }
  void UpdateHalftone();
  void UpdateHalftone(int x, int y, int w, int h);
  void UpdateHalftone(const NRECT& r) { UpdateHalftone(r.x, r.y, r.width, r.height); }
  void UpdateHistogram();
  void UpdateBoundRect() { boundRect = ColoredRectLayer(); }

  // ---- Update notifications ----
  void OnUpdate() { OnUpdate(true); }
  void OnUpdate(bool thumbs);
  void OnUpdate(int x, int y, int w, int h, bool thumbs);
  void OnUpdate(const NRECT* r, bool thumbs) {
    if (r != nullptr) OnUpdate(r->x, r->y, r->width, r->height, thumbs);
  }
  void OnUpdate(int x, int y, int w, int h) { OnUpdate(x, y, w, h, true); }
  void OnUpdate(const NRECT* r) { OnUpdate(r, true); }
  // A filter preview: the levels rebuilt from a scratch image in place of the layer's own.
  void OnUpdate(CImageTile<CImage64, 128>* scratch);
  void OnUpdate(CImageTile<CImage32, 128>* scratch);
  void OnUpdate(CImageTile<CImage8, 128>* scratch);
  void OnUpdateClear();
  void OnUpdateBrush(int x, int y, int w, int h);
  void OnUpdateBrush(const NRECT* r) {
    if (r != nullptr) OnUpdateBrush(r->x, r->y, r->width, r->height);
  }
  void OnUpdateBrushClose() { UpdateThumb(); }
  void OnUpdateVectorMoving() { UpdateVectorBuffer(); }
  // Pen layers: starts the gradual redraw into img32 (nothing without a document).
  void OnUpdatePen();
  // Pen layers: every stroke rebuilt and the whole layer redrawn gradually.
  void OnUpdatePenRefresh();
  // One timer slice of the pen redraw within budgetMs: drawn tiles go to img32 and its levels,
  // thumbnails and bounds; drawn receives their enclosing rectangle, done whether it finished.
  void OnUpdatePenTimer(CImageTile<CImage32, 128>& scratch, unsigned long long budgetMs,
                        NRECT& drawn, bool& done);

  // ---- Coloured area ----
  NRECT ColoredRectLayer() const;
  NRECT ColoredRectCanvas() const;
  NRECT ColoredRectLayerDetail() const;
  NRECT ColoredRectCanvasDetail() const;
  void UpdateColoredRectDetail();
  NRECT ColoredRectDetail() {
    UpdateColoredRectDetail();
    return coloredRectDetail;
  }
  NRECT ColoredRectDetailCached() const { return coloredRectDetail; }
  NRECT BoundRect() const { return boundRect; }
  void SetBoundRect(const NRECT& r) { boundRect = r; }
  bool SomeTileColored() const;
  bool IsTileColored(const NRECT& r) const;

  // ---- Thumbnails ----
  void UpdateThumb(CImage64* t64, CImage32* t32, CImage16* t16, CImage8* t8, bool whole);
  void UpdateThumb() { UpdateThumb(&thumb64, &thumb32, &thumb16, &thumb8, false); }
  void ClearThumb();

  // ---- Copy buffer (layer_copy_buffer.cpp) ----
  // The twin of the kind's depth holds the pixels from before the stroke of every cell listed
  // in copyDirty. Kinds 6 to 10 have no twin: the operations do nothing for them, except that
  // CopyClear empties all five twins and the list.
  bool CopyExists() const;
  void CopyClear();
  // copyDirty lists exactly the cells whose twin holds a tile.
  void SyncCopyDirty();
  // The listed cells back from the twin, then the rectangle refresh over them; the buffer stays.
  void CopyRevert();
  void SwapImgCopy();
  void RevertFromCopy();
  // Makes the tiles under a canvas rectangle in the kind's image and its twin, ahead of
  // painting jobs that must find them.
  void AllocateTile(const NRECT* canvasRect);

  // ---- Offsets and moves (layer_move.cpp) ----
  void SetOffset(int x, int y) {
    prop.ofsx = x;
    prop.ofsy = y;
  }
  bool OfsOrigin() const;
  // Both offsets are multiples of 128.
  bool OfsAligned() const;
  // The offsets of the edit target: the mask's while it is edited, else the layer's.
  int OpOfsX() const;
  int OpOfsY() const;
  // The pending move of a gesture, shown before it is applied; SetMoving also fixes it.
  void SetMoving(double x, double y);
  void AddMoving(double dx, double dy);
  void FixMoving();
  bool IsMoving() const;
  // Vector layers turn their selected objects about (cx, cy), adding to each one's total.
  void AddRoting(double angle, double cx, double cy);
  // The fixed pair under the axis lock, as MovingX and MovingY read the pending one.
  double MovingFixedX() const;
  double MovingFixedY() const;
  // Which of layer and mask a move applies to.
  void OpLinked(bool& layer, bool& maskFlag) const;
  void Move(int dx, int dy);
  // Raster kinds re-lay their image so that it covers the canvas and the moved content, with a
  // negative offset on the 128 grid; an empty image becomes canvas-sized at offset 0. Text,
  // pen and vector layers move their content instead.
  void MoveLayer(int dx, int dy);
  void MoveMask(int dx, int dy);
  // Re-lays against a canvas of w x h unless the layer already is exactly that at offset 0.
  void AdjustSize(int w, int h);
  // Geometry of an image holding content rect c (canvas coordinates): where c lands, the new
  // offsets and the new size; newW and newH come in as the canvas size.
  void GetMoveParam(const NRECT* c, int& dstX, int& dstY, int& newOfsX, int& newOfsY, int& newW,
                    int& newH) const;

  // ---- Compositing and interaction queries (layer_query.cpp) ----
  // The kernel blending the layer onto a stack with alpha, and inside a clipping group; the
  // luminous flag turns the additive kernels into their second form.
  TBltType MergeOp() const;
  TBltType ClipOp() const;
  // Worker i's buffers: i below 0 gives worker 0's, 16 or more null.
  CImage32* FolderBuffer32(int i);
  CImage64* FolderBuffer64(int i);
  CImage32* ClipBuffer32(int i);
  CImage64* ClipBuffer64(int i);
  NRECT* DirtyRect(int i);
  // Worker i's flags: an index outside 0..15 means worker 0.
  bool FirstFolder(int i) const;
  bool FirstClip(int i) const;
  void SetFirstFolder(bool on, int i);
  void SetFirstClip(bool on, int i);
  // Level n (0 the image, 1..10 the pyramid) to show, from the effect's images while the
  // layer has an effect; null for any other n.
  CImageTile<CImage32, 128>* Img32View(int n);
  CImageTile<CImage64, 128>* Img64View(int n);
  // Size of the edit target (the mask while it is edited).
  int OpWidth() const;
  int OpHeight() const;
  // The colour under canvas point (x, y) averaged over radius r; without keepAlpha the alpha is
  // forced to 255. True when the layer showed something there (or keepAlpha is set).
  bool Spoit(int x, int y, TBpp32& out, int r, bool keepAlpha) const;
  bool Movable() const;
  // A vector layer with a selected object that may turn; never while locked.
  bool Rotable() const;
  // A pen layer still redrawing itself.
  bool Processing() const;
  // Every field of the block, the name included; no image is touched.
  void SetPropW(const CDizovLayerProp& p);

  // ---- Kind reduction, folding and memory (layer_optimise.cpp) ----
  // A 32-bit layer of one colour becomes 1-bit (only transparent and opaque pixels) or 8-bit
  // (the alphas as densities), an 8-bit layer of densities 0 and 255 becomes 1-bit; the colour
  // goes to the layer colour. False, changing nothing, when the pixels do not allow it.
  bool OptimizeType();
  bool OptimizeType32();
  bool OptimizeType8();
  // Uniform tiles of the kind's image become flat cells.
  void Optimize();
  // Empties the images and pyramids of the depths a raster kind does not use.
  void ClearUnusedBuffer();
  void ClearBuffer(TLayerType kind);
  // Bytes in tiles and buffers (mask, thumbnails, histograms and halftone not counted).
  uint64_t Size() const;
  // Kilobytes of the kind's image and pyramid, as the layer list shows them.
  uint64_t SizeView() const;
  // Bytes of the kind's image with every tile allocated.
  uint64_t MaxSizeImg() const;
  // Ten byte counts: object, compositing buffers, images, twins, pyramids, effect, pen,
  // overlay, thumbnails, mask; tiled images with their tables and row caches.
  std::vector<uint64_t> SizeActual() const;
  // Hands the ids of blocks the saver may drop, then (Finalize) the ids still in use.
  void VacuumGarbageStreams(std::set<long long>& ids);
  void FinalizeStreams(std::set<long long>& ids);

  // ---- Liquify (layer_liquify.cpp) ----
  // Backs up the newly reached cells (layer coordinates) into the twin, then re-renders every
  // tile of the stroke rectangle (canvas coordinates) whose backup holds something, from the
  // backup through the displacement map, on tile jobs. Raster kinds 1 to 5 only; no refresh.
  void OnUpdateLiquify(const std::vector<NRECT>& reached, CImageTile<CImage64, 128>* map,
                       TPixelGetFilter filter, const NRECT& stroke);

  // ---- Resample, rotate and trim (layer_resample.cpp) ----
  // Scales image, mask and content by (sx, sy) with area cover; direct resizes in place, the
  // staged form goes through a temporary image and keeps overlay and effect at the larger of
  // the old and new sizes.
  void Resample(double sx, double sy, bool direct, TProgressCallback callback);
  void ResampleVector(double sx, double sy, bool selectedOnly, bool flag);
  // Turns image and mask into their turned bounding box (plus 4) about their centres; exact
  // quarter and half turns sample nearest. Vector layers turn through AddRoting instead.
  void Rotate(double angle, TPixelGetFilter filter, TProgressCallback callback);
  // The layer on the new canvas rectangle (current canvas coordinates): with crop, cut to it;
  // without, only moved so that nothing is lost.
  void Trim(const NRECT* rect, bool crop);
  // Layer image and mask re-laid against the canvas where they are (a zero move of both).
  void RelayAll();

  CDizovCore* core = nullptr;
  CDizovLayerProp prop;
  std::vector<int64_t> streamIds;
  std::vector<int64_t> garbageStreamIds;
  int32_t lastSelectedId = -1;
  // Every display worker sets its own entries on each pass: on a cache line of their own, the
  // fields all workers read beside them do not move between cores with every write.
  alignas(64) std::array<bool, kWorkers> firstFolder{};
  std::array<bool, kWorkers> firstClip{};
  alignas(64) std::unique_ptr<CDizovLayerMask> mask;
  CDizovLayerOverlay overlay;
  CDizovLayerEffect effect;
  CDizovLayerAdjust adjust;
  CDizovLayerVector vector;
  CDizovLayerPen pen;
  CDizovLayerText text;
  CDizovLayerSVG svg;
  CImageTile<CImage64, 128> img64;
  CImageTile<CImage32, 128> img32;
  CImageTile<CImage16, 128> img16;
  CImageTile<CImage8, 128> img8;
  CImageTile<CImage1, 128> img1;
  CImageTile<CImage64, 128> copy64;
  CImageTile<CImage32, 128> copy32;
  CImageTile<CImage16, 128> copy16;
  CImageTile<CImage8, 128> copy8;
  CImageTile<CImage1, 128> copy1;
  CDirtyRect copyDirty;
  CMipmapTile64 mip64;
  CMipmapTile32 mip32;
  CMipmapTile16 mip16;
  CMipmapTile8 mip8;
  CMipmapTile1 mip1;
  CImage64 thumb64;
  CImage32 thumb32;
  CImage16 thumb16;
  CImage8 thumb8;
  int32_t bucketRefId = -1;
  int32_t wandRefId = -1;
  CHalftoneData halftoneData;
  NRECT boundRect;
  NRECT coloredRectDetail;
  std::vector<unsigned long long> histValue;
  std::vector<unsigned long long> histR;
  std::vector<unsigned long long> histG;
  std::vector<unsigned long long> histB;
  bool edited = false;
  unsigned long long editTime = 0;
  unsigned long long editId = 0;
  bool isNew = true;
  bool needHistUpdate = false;
  bool needLayerViewUpdate = false;
  std::vector<int32_t> throughFolderCache;
  std::array<CImage32, kWorkers> folderBuffer32;
  std::array<CImage32, kWorkers> clipBuffer32;
  std::array<CImage64, kWorkers> folderBuffer64;
  std::array<CImage64, kWorkers> clipBuffer64;
  std::array<NRECT, kWorkers> dirtyRect{};
  int32_t objectScrollPos = 0;

 private:
  // The vector objects of src copied in order, with their selection flags.
  void CopyObjects(const CDizovLayer& src, CDizovCore* c);
  // The objects into the cleared img32, in bands on the job runner or one after another.
  void RenderVectorBuffer(bool bands);
  // The document's canvas side, 1 without a document.
  int CanvasW() const;
  int CanvasH() const;
};

// r with each of its four numbers scaled and truncated.
NRECT ThumbRect(const NRECT& r, double scale);

}  // namespace kelm
