/*
 * Manages a layer's storage through its life: sizing, copying, binding to a document, edit marks
 * and tile counters. A layer holds one image per pixel depth, each with a pyramid and a copy twin,
 * and its kind decides which of them the work goes to. Resizing runs from images and pyramids to
 * the twins, which take their size from the image in use, then to overlay and effect. Copying
 * takes the properties first, because the copied kind decides which pixels follow. The layer, its
 * pen, mask and vector objects each hold the core pointer, so a change of document must reach them
 * all.
 */
#include "dizov/model/layer.h"

#include <algorithm>
#include <cmath>

#include "dizov/model/dizov_core.h"
#include "kelm/base/release_freed_memory.h"
#include "kelm/base/sys.h"

namespace kelm {

namespace {

// Every cell of src into dst, dst first given src's size.
template <class Tiled>
void CopyTiles(Tiled& dst, const Tiled& src) {
  dst.Resize(src.Width(), src.Height());
  for (int r = 0; r < dst.Rows(); ++r)
    for (int c = 0; c < dst.Columns(); ++c) dst.CopyTile(c, r, src);
}

// The kind's image with its pyramid: each level sized like src's and copied cell by cell.
template <class Tiled, class Mip>
void CopyImageAndLevels(Tiled& dst, Mip& dstMip, const Tiled& src, const Mip& srcMip) {
  CopyTiles(dst, src);
  // The pyramid must point at the destination's own image, not at the one copied from.
  dstMip.source = &dst;
  for (int k = 1; k <= 10; ++k) {
    // A level missing on either side is skipped, not created, so the destination's levels should
    // be in place before the call.
    if (dstMip.levels[k] != nullptr && srcMip.levels[k] != nullptr) {
      CopyTiles(*dstMip.levels[k], *srcMip.levels[k]);
    }
  }
}

template <class Tiled>
unsigned long long MaxCount(const Tiled& image) {
  unsigned long long m = 0;
  const auto& counters = image.Counters();
  // The scan stays within both the counter array and the image's cell count, and a negative count
  // is taken as 0; an image without cells yields 0.
  const size_t n = std::min(counters.size(), size_t(std::max(image.Count(), 0)));
  for (size_t i = 0; i < n; ++i) m = std::max<unsigned long long>(m, counters[i].count);
  return m;
}

template <class Tiled>
void SetCounts(Tiled& image, unsigned long long n, bool add) {
  // While the counters are locked by LockTileEditCount, setting and adding both do nothing.
  if (image.NoCount()) return;
  for (int i = 0; i < image.Count(); ++i) {
    auto& c = image.Counter(i);
    c.count = add ? c.count + n : n;
  }
}

// The image whose tile counters stand for the layer's edits: one rule for every counter query.
template <class Layer, class Fn>
auto WithCountedImage(Layer& layer, Fn fn) -> decltype(fn(layer.img32)) {
  switch (layer.Type()) {
    case LAYER_1BPP: return fn(layer.img1);
    case LAYER_8BPP: return fn(layer.img8);
    case LAYER_16BPP: return fn(layer.img16);
    case LAYER_32BPP:
    case LAYER_TEXT:
    case LAYER_PEN: return fn(layer.img32);
    case LAYER_64BPP: return fn(layer.img64);
    // Other kinds, vector layers among them, have no counted image: the maximum query gives 0 and
    // the setters do nothing.
    default: return decltype(fn(layer.img32))();
  }
}
}  // namespace

CDizovLayer::CDizovLayer()
    : histValue(256, 0), histR(256, 0), histG(256, 0), histB(256, 0) {
  // Each pyramid keeps the address of an image inside this same object, so these links have to be
  // made anew for every layer.
  mip64.source = &img64;
  mip32.source = &img32;
  mip16.source = &img16;
  mip8.source = &img8;
  mip1.source = &img1;
  pen.SetParent(this);
}

namespace {

// A layer freed with at least this many bytes of pixels and pyramids (a 32-bit 4096 x 4096
// page) asks the heap to give its memory back; smaller ones are left to the allocator.
constexpr uint64_t kLayerReleaseBytes = uint64_t{64} << 20;

}  // namespace

CDizovLayer::~CDizovLayer() {
  RemoveMask();
  // Below the threshold the members simply free themselves after this body; the explicit clearing
  // serves only the heap pass.
  if (Size() < kLayerReleaseBytes) return;
  // The pixels go first, so that the pass asked for finds them freed; the members follow.
  for (TLayerType kind : {LAYER_1BPP, LAYER_8BPP, LAYER_16BPP, LAYER_32BPP, LAYER_64BPP}) ClearBuffer(kind);
  for (int i = 0; i < kWorkers; ++i) {
    folderBuffer32[size_t(i)].Free();
    clipBuffer32[size_t(i)].Free();
    folderBuffer64[size_t(i)].Free();
    clipBuffer64[size_t(i)].Free();
  }
  ReleaseFreedMemory();
}

int CDizovLayer::CanvasW() const { return core != nullptr ? core->Width() : 1; }
int CDizovLayer::CanvasH() const { return core != nullptr ? core->Height() : 1; }

int CDizovLayer::Width() const {
  switch (Type()) {
    case LAYER_1BPP: return img1.Width();
    case LAYER_8BPP: return img8.Width();
    case LAYER_16BPP: return img16.Width();
    case LAYER_32BPP:
    case LAYER_TEXT: return img32.Width();
    case LAYER_64BPP: return img64.Width();
    // Pen and vector layers, like the remaining kinds, report the canvas size even though their
    // pixels lie in img32; without a core that is 1.
    default: return CanvasW();
  }
}

int CDizovLayer::Height() const {
  switch (Type()) {
    case LAYER_1BPP: return img1.Height();
    case LAYER_8BPP: return img8.Height();
    case LAYER_16BPP: return img16.Height();
    case LAYER_32BPP:
    case LAYER_TEXT: return img32.Height();
    case LAYER_64BPP: return img64.Height();
    default: return CanvasH();
  }
}

// With the shift lock on, only the larger movement survives: 10 across and 3 down gives 10 here
// and 0 from MovingY. On a tie the strict comparison keeps both, so an exact diagonal still moves.
double CDizovLayer::MovingX() const {
  const bool lock = core != nullptr && core->MoveShift();
  return lock && std::abs(prop.movingY) > std::abs(prop.movingX) ? 0.0 : prop.movingX;
}

double CDizovLayer::MovingY() const {
  const bool lock = core != nullptr && core->MoveShift();
  return lock && std::abs(prop.movingX) > std::abs(prop.movingY) ? 0.0 : prop.movingY;
}

// Halves round upward on both sides of zero: 2.5 gives 3 and -2.5 gives -2, so the rounding does
// not change direction when a drag crosses the origin.
int CDizovLayer::MovingX_Int() const { return static_cast<int>(std::floor(MovingX() + 0.5)); }
int CDizovLayer::MovingY_Int() const { return static_cast<int>(std::floor(MovingY() + 0.5)); }

void CDizovLayer::Initialize(TLayerType kind, int w, int h, CDizovCore* c) {
  core = c;
  pen.SetCore(c);
  ResizeImgMipmap(w, h);
  ResizeCopy();
  ResizeOthers(w, h);
  prop.type = kind;
  UpdateThumb();
}

// Copies everything but the main pixels, the overlay and the mask. With copyEdit false the layer
// keeps its own edit mark, id and time.
void CDizovLayer::CopyProp(const CDizovLayer& src, CDizovCore* c, bool copyEdit) {
  core = c;
  pen.SetCore(c);
  // A layer may be passed to itself to take a new core; its properties, objects and thumbnails are
  // then left alone, since CopyObjects would clear the very list it reads.
  const bool other = &src != this;
  if (other) prop = src.prop;
  objectScrollPos = src.objectScrollPos;
  if (copyEdit) {
    edited = src.edited;
    editId = src.editId;
    editTime = src.editTime;
  }
  isNew = src.isNew;
  bucketRefId = src.bucketRefId;
  wandRefId = src.wandRefId;
  effect.CopyProp(&src.effect);
  if (Is8Bpp()) SetHalftone(prop.halftoneType, prop.halftoneLine, true);
  if (IsVector() && other) CopyObjects(src, c);
  if (IsText() && other) text.Copy(src.text);
  if (IsPen() && other) pen.Copy(src.pen);
  if (other) {
    thumb64.Copy(src.thumb64);
    thumb32.Copy(src.thumb32);
    thumb16.Copy(src.thumb16);
    thumb8.Copy(src.thumb8);
  }
}

void CDizovLayer::Copy(const CDizovLayer& src, CDizovCore* c) {
  if (&src == this) return;
  CopyProp(src, c, true);
  const int w = src.Width(), h = src.Height();
  switch (Type()) {
    case LAYER_64BPP:
    case LAYER_32BPP:
    case LAYER_PEN:
    case LAYER_VECTOR:
    case LAYER_16BPP:
    case LAYER_8BPP:
    case LAYER_1BPP:
      // Resize gives all images and pyramids the source's size before the cells are copied; after
      // that only the image the kind uses is filled.
      Resize(w, h);
      if (Is64Bpp()) CopyImageAndLevels(img64, mip64, src.img64, src.mip64);
      if (Is32Bpp() || IsPen() || IsVector()) CopyImageAndLevels(img32, mip32, src.img32, src.mip32);
      if (Is16Bpp()) CopyImageAndLevels(img16, mip16, src.img16, src.mip16);
      if (Is8Bpp()) CopyImageAndLevels(img8, mip8, src.img8, src.mip8);
      if (Is1Bpp()) CopyImageAndLevels(img1, mip1, src.img1, src.mip1);
      // This has to follow the pixel copy, because the effect settings arrived earlier with
      // CopyProp while the image was still the old one.
      if ((Is64Bpp() || Is32Bpp() || IsPen()) && UseEffect()) UpdateEffect(nullptr);
      if (Is8Bpp()) {
        SetHalftone(prop.halftoneType, prop.halftoneLine, true);
        UpdateHalftone();
      }
      break;
    case LAYER_TEXT:
      CopyImageAndLevels(img32, mip32, src.img32, src.mip32);
      break;
    default:
      break;
  }
  if (src.overlay.Exists()) overlay.Copy(src.overlay);
  if (src.mask != nullptr) {
    CreateMask(CanvasW(), CanvasH(), CDizovLayerProp::OP_MASK);
    // CopyTiles may change the size CreateMask gave the mask, as it adopts the source mask's own
    // size; that is why the pyramid is sized again afterwards.
    CopyTiles(mask->image, src.mask->image);
    mask->mip.source = &mask->image;
    mask->mip.ResizeLevels();
    mask->OnUpdate();
    mask->enabled = src.mask->enabled;
    mask->ofsx = src.mask->ofsx;
    mask->ofsy = src.mask->ofsy;
  } else {
    RemoveMask();
  }
  UpdateHistogram();
  // The bounds are taken last, once the pixels and the mask are in their final state.
  boundRect = ColoredRectLayer();
}

void CDizovLayer::BindCore(CDizovCore* c) {
  core = c;
  pen.SetCore(c);
  if (mask != nullptr) mask->core = c;
  auto& objects = vector.List();
  for (int i = 0; i < objects.num; ++i) objects.items[i]->core = c;
}

void CDizovLayer::CopyObjects(const CDizovLayer& src, CDizovCore* c) {
  auto& list = vector.List();
  list.clear();
  const auto& from = src.vector.List();
  for (int i = 0; i < from.num; ++i) {
    CDizovVector* v = list.add(-1);
    // When an object cannot be added the copy ends there, keeping those already copied.
    if (v == nullptr) break;
    v->Copy(from.items[i], c);
  }
  // Selection entries are copied by value, up to the shorter of the two lists, so neither is read
  // past its end.
  for (int i = 0; i < list.sel.num && i < from.sel.num; ++i) *list.sel.items[i] = *from.sel.items[i];
  list.select_adjust();
}

void CDizovLayer::Edit() {
  edited = true;
  editTime = NTick();
  // The id grows with every edit, so it tells apart two edits that fall within the same clock
  // tick.
  ++editId;
  isNew = false;
  needHistUpdate = true;
  needLayerViewUpdate = true;
}

CDizovLayerMask* CDizovLayer::CreateMask(int w, int h, CDizovLayerProp::TOperand op) {
  // A mask that already has the requested size keeps its pixels. The layer owns the mask, and the
  // returned pointer ends with RemoveMask.
  if (mask == nullptr) {
    mask = std::make_unique<CDizovLayerMask>();
    mask->core = core;
    mask->Resize(w, h);
  } else if (mask->Width() != w || mask->Height() != h) {
    mask->Resize(w, h);
  }
  mask->UpdateThumb();
  SetOp(op);
  return mask.get();
}

bool CDizovLayer::RemoveMask() {
  if (mask == nullptr) return false;
  // The stream ids are saved before the mask is destroyed, as they would be lost with it. A mask
  // without ids leaves the earlier list standing.
  if (!mask->streamIds.empty()) garbageStreamIds = mask->streamIds;
  mask.reset();
  prop.op = CDizovLayerProp::OP_LAYER;
  return true;
}

unsigned long long CDizovLayer::MaxTileEditCount() const {
  return WithCountedImage(*this, [](const auto& image) { return MaxCount(image); });
}

void CDizovLayer::SetTileEditCount(unsigned long long n) {
  WithCountedImage(*this, [n](auto& image) { SetCounts(image, n, false); });
}

void CDizovLayer::AddTileEditCount(unsigned long long n) {
  WithCountedImage(*this, [n](auto& image) { SetCounts(image, n, true); });
}

// All depths are locked whatever the kind, so the lock still holds if the kind changes. It does
// not nest: one unlock ends any number of locks.
void CDizovLayer::LockTileEditCount() {
  img1.SetNoCount(true);
  img8.SetNoCount(true);
  img16.SetNoCount(true);
  img32.SetNoCount(true);
  img64.SetNoCount(true);
}

void CDizovLayer::UnlockTileEditCount() {
  img1.SetNoCount(false);
  img8.SetNoCount(false);
  img16.SetNoCount(false);
  img32.SetNoCount(false);
  img64.SetNoCount(false);
}

// ---- Sizing ----

bool CDizovLayer::Resize(int w, int h) {
  // The images come first because ResizeCopy reads its size back through Width and Height.
  ResizeImgMipmap(w, h);
  ResizeCopy();
  ResizeOthers(w, h);
  // The effect's resize cannot fail: a failed allocation leaves its images 1 x 1.
  return true;
}

void CDizovLayer::ResizeImgMipmap(int w, int h) {
  img1.Resize(w, h);
  mip1.source = &img1;
  mip1.ResizeLevels();
  img8.Resize(w, h);
  mip8.source = &img8;
  mip8.ResizeLevels();
  img16.Resize(w, h);
  mip16.source = &img16;
  mip16.ResizeLevels();
  img32.Resize(w, h);
  mip32.source = &img32;
  mip32.ResizeLevels();
  img64.Resize(w, h);
  mip64.source = &img64;
  mip64.ResizeLevels();
}

void CDizovLayer::ResizeCopy() {
  // For pen and vector layers this is the canvas size, not that of img32, so the core has to be
  // set and current by now.
  const int w = Width(), h = Height();
  copy64.Resize(w, h);
  copy32.Resize(w, h);
  copy16.Resize(w, h);
  copy8.Resize(w, h);
  copy1.Resize(w, h);
  copyDirty.Resize(w, h, 128, true);
}

void CDizovLayer::ResizeOthers(int w, int h) {
  overlay.Resize(w, h);
  overlay.Update();
  effect.Resize(w, h);
}

void CDizovLayer::ResizeMipmap() {
  switch (Type()) {
    case LAYER_1BPP: mip1.ResizeLevels(); break;
    case LAYER_8BPP:
      mip8.ResizeLevels();
      // The halftone screen is set up again because the density image it belongs to has changed
      // size.
      SetHalftone(prop.halftoneType, prop.halftoneLine, true);
      break;
    case LAYER_16BPP: mip16.ResizeLevels(); break;
    case LAYER_32BPP:
    case LAYER_VECTOR:
    case LAYER_PEN: mip32.ResizeLevels(); break;
    case LAYER_64BPP: mip64.ResizeLevels(); break;
    default: break;
  }
}

// For use after the images themselves have been resized: it brings the pyramid, the twins, the
// mask's pyramid and the overlay and effect into line, and w and h reach only the last two.
void CDizovLayer::AfterResize(int w, int h) {
  ResizeMipmap();
  ResizeCopy();
  OnUpdate(true);
  if (mask != nullptr) {
    mask->ResizeMipmap();
    mask->OnUpdate();
  }
  ResizeOthers(w, h);
}

void CDizovLayer::Expand(int top, int bottom, int left, int right) {
  if (top == 0 && bottom == 0 && left == 0 && right == 0) return;
  // The image and its copy twin take the same margins so that a cell index means the same place in
  // both; the pyramid is sized from the grown image, and OnUpdate comes last to see them all.
  auto grow = [&](auto& image, auto& twin, auto& mip) {
    image.Expand(top, bottom, left, right);
    twin.Expand(top, bottom, left, right);
    mip.ResizeLevels();
    OnUpdate(true);
  };
  switch (Type()) {
    case LAYER_64BPP: grow(img64, copy64, mip64); break;
    case LAYER_32BPP: grow(img32, copy32, mip32); break;
    // 16-bit density layers are ordinary content and grow like the other depths.
    case LAYER_16BPP: grow(img16, copy16, mip16); break;
    case LAYER_8BPP:
      // Written out instead of using grow, because the screen has to be set between sizing the
      // pyramid and the update.
      img8.Expand(top, bottom, left, right);
      copy8.Expand(top, bottom, left, right);
      mip8.ResizeLevels();
      // The screen follows the densities' new size, as after any other resize.
      SetHalftone(prop.halftoneType, prop.halftoneLine, true);
      OnUpdate(true);
      break;
    case LAYER_1BPP: grow(img1, copy1, mip1); break;
    default: break;
  }
}

}  // namespace kelm
