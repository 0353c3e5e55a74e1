// What the compositor, the view and the tools ask of a layer: its blend kernels, the scratch
// buffers of a compositing worker, the images to show per level, the edit target's size, the
// colour under the picker and whether the layer may be moved or turned.
#include <algorithm>

#include "dizov/model/dizov_core.h"
#include "dizov/model/layer.h"
#include "kelm/pixel/blend_mode.h"

namespace kelm {

namespace {

// Buffers: a negative worker index means worker 0; 16 or more has no buffer.
template <class A>
auto* Element(A& a, int i) {
  if (i < 0) i = 0;
  return i < int(a.size()) ? &a[size_t(i)] : nullptr;
}

// Flags: every index outside 0..15 means worker 0.
int FlagIndex(int i) { return i < 0 || i >= CDizovLayer::kWorkers ? 0 : i; }

}  // namespace

TBltType CDizovLayer::MergeOp() const {
  const TBltType t = GetBltType(prop.mode, false);
  return t == BLT_ADD_DA && prop.lumi ? BLT_ADD2_DA : t;
}

TBltType CDizovLayer::ClipOp() const {
  const TBltType t = GetBltType(prop.mode, true);
  return t == BLT_ADD && prop.lumi ? BLT_ADD2 : t;
}

CImage32* CDizovLayer::FolderBuffer32(int i) { return Element(folderBuffer32, i); }
CImage64* CDizovLayer::FolderBuffer64(int i) { return Element(folderBuffer64, i); }
CImage32* CDizovLayer::ClipBuffer32(int i) { return Element(clipBuffer32, i); }
CImage64* CDizovLayer::ClipBuffer64(int i) { return Element(clipBuffer64, i); }
NRECT* CDizovLayer::DirtyRect(int i) { return Element(dirtyRect, i); }
bool CDizovLayer::FirstFolder(int i) const { return firstFolder[size_t(FlagIndex(i))]; }
bool CDizovLayer::FirstClip(int i) const { return firstClip[size_t(FlagIndex(i))]; }
// Written only on a change, so that the line stays shared between the workers' caches.
void CDizovLayer::SetFirstFolder(bool on, int i) {
  if (bool& f = firstFolder[size_t(FlagIndex(i))]; f != on) f = on;
}
void CDizovLayer::SetFirstClip(bool on, int i) {
  if (bool& f = firstClip[size_t(FlagIndex(i))]; f != on) f = on;
}

CImageTile<CImage32, 128>* CDizovLayer::Img32View(int n) {
  if (n < 0 || n > 10) return nullptr;
  if (UseEffect()) return n == 0 ? &effect.image32 : effect.mipmap32.levels[n];
  return n == 0 ? &img32 : mip32.levels[n];
}

CImageTile<CImage64, 128>* CDizovLayer::Img64View(int n) {
  if (n < 0 || n > 10) return nullptr;
  if (UseEffect()) return n == 0 ? &effect.image64 : effect.mipmap64.levels[n];
  return n == 0 ? &img64 : mip64.levels[n];
}

int CDizovLayer::OpWidth() const { return OpMask() ? mask->Width() : Width(); }
int CDizovLayer::OpHeight() const { return OpMask() ? mask->Height() : Height(); }

bool CDizovLayer::Spoit(int x, int y, TBpp32& out, int r, bool keepAlpha) const {
  out = keepAlpha ? TBpp32{} : TBpp32::FromValue(0xFFFFFFFFu);
  bool result = keepAlpha;
  x -= prop.ofsx;
  y -= prop.ofsy;
  // A density v shows as grey 255 - v over the layer colour's white.
  auto density = [&](uint8_t v) {
    out.b = out.g = out.r = uint8_t(255 - v);
    result = true;
  };
  switch (Type()) {
    case LAYER_1BPP:
      if (img1.PixelGetAverage(x, y, r).v != 0) {
        out = TBpp32::FromValue(0xFF000000u);
        result = true;
      }
      break;
    case LAYER_8BPP: density(img8.PixelGetAverage(x, y, r).v); break;
    // 16-bit densities are picked like the 8-bit ones, through their high byte.
    case LAYER_16BPP: density(uint8_t(img16.PixelGetAverage(x, y, r).v >> 8)); break;
    case LAYER_32BPP: {
      const TBpp32 v = img32.PixelGetAverage(x, y, r);
      if (v.Value() != 0) {
        out = v;
        result = true;
      }
      break;
    }
    case LAYER_64BPP: {
      const TBpp64 v = img64.PixelGetAverage(x, y, r);
      if (v.Value() != 0) {
        out = Bpp32(v);
        result = true;
      }
      break;
    }
    default: break;
  }
  if (!keepAlpha) out.a = 255;
  return result;
}

bool CDizovLayer::Movable() const {
  if (prop.locked) return false;
  switch (Type()) {
    case LAYER_FOLDER:
    case LAYER_TEXT: return true;
    // Every raster depth, 16-bit included, and the pen layer's pixels: movable when something
    // is there to move.
    case LAYER_1BPP:
    case LAYER_8BPP:
    case LAYER_16BPP:
    case LAYER_32BPP:
    case LAYER_64BPP:
    case LAYER_PEN: return SomeTileColored();
    case LAYER_VECTOR:
      for (int i = 0; i < vector.Num(); ++i) {
        const CDizovVector* v = vector.Object(i);
        if (v != nullptr && vector.Selected(i) && v->prop.visible && v->prop.Movable()) return true;
      }
      return false;
    default: return false;
  }
}

bool CDizovLayer::Rotable() const {
  if (prop.locked || !IsVector()) return false;
  for (int i = 0; i < vector.Num(); ++i) {
    const CDizovVector* v = vector.Object(i);
    if (v != nullptr && vector.Selected(i) && v->prop.Rotable()) return true;
  }
  return false;
}

bool CDizovLayer::Processing() const { return IsPen() && pen.Drawing(); }

void CDizovLayer::SetPropW(const CDizovLayerProp& p) {
  if (&p != &prop) prop = p;
}

}  // namespace kelm
