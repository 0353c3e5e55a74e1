// Layers that the floating selection is transforming: their lifted pixels (and masks) are drawn
// every frame through the transform's geometry at the display level, never written back.
#include <memory>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/view/view.h"
#include "dizov/view/view_draw_layer.h"
#include "dizov/view/view_draw_pos.h"
#include "dizov/view/view_floating.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/mipmap_tile.h"
#include "kelm/pixel/texmap.h"
#include "kelm/pixel/transform_free.h"
#include "kelm/pixel/transform_mesh.h"
#include "kelm/pixel/transform_persp.h"
#include "kelm/pixel/transform_rotzoom.h"

namespace kelm {

namespace {

// The free transform's cells per side and the perspective one's halving passes.
constexpr int kFreeDiv = 10;
constexpr int kPerspLevel = 3;
// Quads per side of a mesh cell.
constexpr int kMeshDiv = 8;

// Goes from layer index to the selection's entry index, then to the entry. Callers test the result
// for null before they use the lifted data.
const CDizovViewFloating::Data* EntryOf(const CDizovViewFloating* floating, int index) {
  return floating != nullptr ? floating->Entry(floating->IndexByLayerIndex(index)) : nullptr;
}

// The lifted pixels of the level by the layer's kind (the 1-bit cache has 8-bit levels), handed to
// fn as a typed tiled image.
template <class Fn>
bool WithSource(const CDizovViewFloating::Data& d, TLayerType type, int level, Fn&& fn) {
  // fn runs at most once, and the result tells whether it ran. Level 0 is the lifted image itself,
  // 1 to 10 come from its pyramid, and a level outside that range draws nothing. The branches
  // below also need the level 0 image to exist, even when a pyramid level is asked for.
  if (level < 0 || level > 10) return false;
  if (CDizovViewDraw::Trans64(type) && d.floating64) {
    if (CImageTile64* img = level == 0 ? d.floating64.get() : d.mip64 ? d.mip64->Level(level) : nullptr) {
      fn(*img);
      return true;
    }
  } else if (CDizovViewDraw::Trans32(type) && d.floating32) {
    if (CImageTile32* img = level == 0 ? d.floating32.get() : d.mip32 ? d.mip32->Level(level) : nullptr) {
      fn(*img);
      return true;
    }
  } else if (CDizovViewDraw::Trans8(type) && d.floating8) {
    if (CImageTile8* img = level == 0 ? d.floating8.get() : d.mip8 ? d.mip8->Level(level) : nullptr) {
      fn(*img);
      return true;
    }
  } else if (CDizovViewDraw::Trans1(type) && d.floating1) {
    // The pixel type changes with the level here: fn gets the 1-bit image at level 0 and an 8-bit
    // one above it, so fn has to accept every tiled image type used in this function.
    if (level == 0) {
      fn(*d.floating1);
      return true;
    }
    if (CImageTile8* img = d.mip1 ? d.mip1->Level(level) : nullptr) {
      fn(*img);
      return true;
    }
  }
  return false;
}

// Follows the level rule of WithSource: without the full-size lifted mask there is no mask at any
// level, and a null result means there is nothing to map.
CImageTile16* MaskSource(const CDizovViewFloating::Data& d, int level) {
  if (!d.floatingMask || level < 0 || level > 10) return nullptr;
  if (level == 0) return d.floatingMask.get();
  return d.mipMask ? d.mipMask->Level(level) : nullptr;
}

// One source through the floating selection's geometry into dst (display pixels of rect at
// scale). The rotate-zoom centre is in display pixels.
template <class Dst, class Src>
void MapThrough(const CDizovViewDraw& draw, const CDizovViewFloating& fl, const CTexmapInfo& info,
                Dst& dst, const Src& src, const std::vector<CTexmapVertex>& meshCache, double cx,
                double cy, bool identity, const NRECT& rect, double scale) {
  if (fl.TypeMesh()) {
    // Each cached vertex set is copied into q because the cache is shared by every tile drawn from
    // it; the fitting to this tile's scale and origin must stay in the copy.
    for (CTexmapVertex q : meshCache) {
      q.MulAddDest(scale, -rect.x, -rect.y);
      Texmap<Dst, Src>(&info, &dst, &src, nullptr, &q);
    }
    return;
  }
  if (fl.TypeFree()) {
    CTexmapVertex quad;
    draw.GetFreeVertex(quad, &fl, src.Width(), src.Height(), scale, rect);
    if (fl.Perspective()) {
      CFreeTransformPersp<Dst, Src> persp;
      persp.level = kPerspLevel;
      // When the perspective blit returns false, control falls through to the subdivided free
      // transform below with the same quad, so the source still gets drawn.
      if (persp.Blt(&info, &dst, &src, quad)) return;
    }
    CFreeTransform<Dst, Src> free;
    free.div = kFreeDiv;
    free.Blt(&info, &dst, &src, quad);
    return;
  }
  CRotZoomTransform<Dst, Src> rz;
  rz.centerX = cx;
  rz.centerY = cy;
  // With identity set, rotation, zoom and flips keep the defaults of rz, and the selection's
  // values are not read. DrawTransformed asks for this when the layer's pixels do not follow the
  // transform.
  if (!identity) {
    rz.rot = fl.TransformRot();
    rz.zoomX = fl.TransformZoomX();
    rz.zoomY = fl.TransformZoomY();
    rz.flipX = fl.TransformFlipX();
    rz.flipY = fl.TransformFlipY();
  }
  CTexmapVertex quad;
  rz.Export(0, 0, src.Width(), src.Height(), quad);
  Texmap<Dst, Src>(&info, &dst, &src, nullptr, &quad);
}

// The display centre of the floating rectangle, offset by the transform when asked.
void Centre(const CDizovViewFloating& fl, bool withOffset, const NRECT& rect, double scale,
            double* x, double* y) {
  // Works in canvas coordinates and converts to display pixels at the end. With rect.x 100 and
  // width 50 in the selection, an offset of 10, a tile at 128 and scale 0.5, x is (125 + 10 - 128)
  // * 0.5 = 3.5. The centre may well lie outside the tile, even at negative positions.
  double cx = fl.rect.x + fl.rect.width * 0.5, cy = fl.rect.y + fl.rect.height * 0.5;
  if (withOffset) {
    cx += fl.TransformOfsX_Align();
    cy += fl.TransformOfsY_Align();
  }
  *x = (cx - rect.x) * scale;
  *y = (cy - rect.y) * scale;
}

}  // namespace

bool CDizovViewDraw::Trans64(TLayerType t) { return t == LAYER_64BPP; }
// Folder and pen layers count as 32-bit, so WithSource reads their lifted pixels from floating32
// and mip32.
bool CDizovViewDraw::Trans32(TLayerType t) {
  return t == LAYER_32BPP || t == LAYER_FOLDER || t == LAYER_PEN;
}
bool CDizovViewDraw::Trans8(TLayerType t) { return t == LAYER_8BPP; }
bool CDizovViewDraw::Trans1(TLayerType t) { return t == LAYER_1BPP; }

bool CDizovViewDraw::Transforming(const CDizovEngine* engine, const CDizovViewFloating* floating,
                                  int index) {
  if (engine == nullptr || floating == nullptr || engine->LayerAt(index) == nullptr) return false;
  // A flagged layer whose parent is selected does not count as transforming by itself, and no
  // layer does while the selection is out of transform mode.
  return engine->Flag(index) && !engine->ParentSelected(index) && floating->TransformMode();
}

void CDizovViewDraw::GetFreeVertex(CTexmapVertex& out, const CDizovViewFloating* floating, int w,
                                   int h, double scale, const NRECT& rect) {
  // Cleared before the null test, so a missing selection yields an empty quad and not the corners
  // of an earlier call.
  out.Clear();
  if (floating == nullptr) return;
  // Source corners run (0, 0), (w, 0), (w, h), (0, h) and pair with FreeV(0) to FreeV(3), so both
  // must keep this order. Since w and h are the size of the image passed in, the same four canvas
  // corners serve every mipmap level.
  const double su[4] = {0, double(w), double(w), 0};
  const double sv[4] = {0, 0, double(h), double(h)};
  for (int i = 0; i < 4; ++i) {
    const CVector2<double>& p = *floating->FreeV(i);
    double x = 0, y = 0;
    CDizovView::ImageToCanvasMipmap(p.x, p.y, scale, rect, &x, &y);
    out.Add(x, y, su[i], sv[i]);
  }
  if (floating->TransformFlipX()) out.FlipX();
  if (floating->TransformFlipY()) out.FlipY();
}

void CDizovViewDraw::GetMeshVertex(std::vector<std::vector<TTexmapVertex>>& out,
                                   const CDizovViewFloating* floating, int w, int h) {
  out.clear();
  if (floating == nullptr) return;
  const int cols = floating->state.meshW, rows = floating->state.meshH;
  // At least two columns and two rows are needed, as the texture coordinates below divide by cols
  // - 1 and rows - 1. A smaller mesh leaves out empty.
  if (cols < 2 || rows < 2) return;
  out.resize(size_t(rows));
  for (int i = 0; i < rows; ++i) {
    out[size_t(i)].reserve(size_t(cols));
    for (int j = 0; j < cols; ++j) {
      const CVector2<double>& p = *floating->Mesh(j, i);
      TTexmapVertex v;
      v.x = p.x;
      v.y = p.y;
      // Spreads the columns evenly from 0 to exactly w: with w 256 and 5 columns, u is 0, 64, 128,
      // 192, 256. The positions x and y stay in canvas coordinates here.
      v.u = double(j) * w / (cols - 1);
      v.v = double(i) * h / (rows - 1);
      out[size_t(i)].push_back(v);
    }
  }
}

void CDizovViewDraw::GetMeshVertex(std::vector<std::vector<TTexmapVertex>>& out,
                                   const CDizovViewFloating* floating, int w, int h, double scale,
                                   const NRECT& rect) {
  GetMeshVertex(out, floating, w, h);
  // Only the positions are converted for the given scale and rectangle; u and v still address the
  // source image.
  for (auto& row : out) {
    for (TTexmapVertex& v : row) CDizovView::ImageToCanvasMipmap(v.x, v.y, scale, rect, &v.x, &v.y);
  }
}

// Must run with the level that is about to be drawn, before DrawTransformed or
// DrawMaskOnlyTransforms use the mesh caches. The cached u and v span the image of that level: a
// 1000 pixel wide source ends at u 1000 on level 0 but at 500 on level 1, so a cache from another
// level would sample the wrong places.
void CDizovViewDraw::PrepareTransformCache(int level) {
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  CDizovViewFloating* fl = view != nullptr ? view->floating.get() : nullptr;
  if (e == nullptr || fl == nullptr) return;
  // The corners a later free transform starts from; kept here, on the view's thread, since the
  // tile workers only read the floating selection.
  if (fl->TransformMode() && fl->TypeRotZoom()) fl->StoreVertexFree();
  for (int i = 0; i < e->LayerNum(); ++i) {
    if (!Transforming(e, fl, i)) continue;
    const CDizovViewFloating::Data* d = EntryOf(fl, i);
    if (d == nullptr) continue;
    const CDizovLayer& l = *e->LayerAt(i);
    bool layerLinked = false, maskLinked = false;
    l.OpLinked(layerLinked, maskLinked);
    std::vector<std::vector<TTexmapVertex>> grid;
    if (maskLinked && l.MergeMask() && fl->TypeMesh()) {
      if (CImageTile16* m = MaskSource(*d, level)) {
        // This overload leaves out scale and rectangle, which keeps the cache free of any one
        // tile's position; MapThrough applies both when it draws.
        GetMeshVertex(grid, fl, m->Width(), m->Height());
        CFreeTransformMesh<CImageTile16, CImageTile16> mesh;
        mesh.division = kMeshDiv;
        mesh.Export(grid, maskMeshCache);
      }
    }
    if (layerLinked) {
      WithSource(*d, l.Type(), level, [&](auto& src) {
        GetMeshVertex(grid, fl, src.Width(), src.Height());
        // decltype(src) is a reference type, and the mesh class needs the plain image type, which
        // differs with the layer's kind and level.
        CFreeTransformMesh<CImageTile32, std::remove_reference_t<decltype(src)>> mesh;
        mesh.division = kMeshDiv;
        mesh.Export(grid, layerMeshCache);
      });
    }
  }
}

namespace view_draw {

// Draws one transforming layer in four steps: find the centres, bring the mask into display space,
// map the lifted pixels into a temporary image, then send that image through the route with its
// masks. The layer's own pixels stay unchanged. In mesh mode it relies on the caches filled by
// PrepareTransformCache.
void DrawTransformed(CDizovViewDraw& draw, CLayerRoute& route, int index, CImage32* dst,
                     const NRECT& rect, int level, double scale, int slot,
                     const std::vector<CBltRectMask::Mask>& folderMasks, int ownX, int ownY) {
  CDizovView* view = draw.view;
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  const CDizovViewFloating* fl = view != nullptr ? view->floating.get() : nullptr;
  if (e == nullptr || fl == nullptr || dst == nullptr) return;
  const CDizovViewFloating::Data* d = EntryOf(fl, index);
  CDizovLayer* l = e->LayerAt(index);
  if (d == nullptr || l == nullptr) return;
  bool layerLinked = false, maskLinked = false;
  l->OpLinked(layerLinked, maskLinked);
  const int w = dst->Width(), h = dst->Height();

  CTexmapInfo info;
  info.color = l->Color();
  info.filter = TPixelGetFilter(draw.texmapFilter);

  // 1. The image turns about the centre moved by the offset only when it follows the transform.
  double cx = 0, cy = 0, mcx = 0, mcy = 0;
  Centre(*fl, layerLinked, rect, scale, &cx, &cy);
  Centre(*fl, true, rect, scale, &mcx, &mcy);

  // 2. The mask in display space.
  std::unique_ptr<CImageTile16> displayMask;
  if (l->MergeMask()) {
    // If pixels and mask both follow, the lifted mask takes the same geometry as the pixels. If
    // only the pixels follow, the mask's own image is copied to its untransformed place. If the
    // pixels do not follow, displayMask stays null and step 4 picks the mask image.
    if (layerLinked && maskLinked) {
      if (CImageTile16* src = MaskSource(*d, level)) {
        displayMask = std::make_unique<CImageTile16>();
        displayMask->Resize(w, h);
        CTexmapInfo mi = info;
        MapThrough(draw, *fl, mi, *displayMask, *src, draw.maskMeshCache, mcx, mcy, false, rect, scale);
      }
    } else if (layerLinked) {
      const CDizovLayerMask* m = l->Mask();
      CImageTile16* src = level == 0 ? const_cast<CImageTile16*>(&m->image)
                                     : const_cast<CDizovLayerMask*>(m)->mip.Level(level);
      if (src != nullptr) {
        displayMask = std::make_unique<CImageTile16>();
        displayMask->Resize(w, h);
        CBltInfo<TBpp16> rec;
        rec.cacheSlot = slot;
        rec.type = BLT_COPY;
        // DisplayPos rounds down, also for a mask that starts left of the tile: offset 101, tile
        // at 128 and scale 0.5 give -13.5 and so -14, where a plain cast to int would give -13.
        BltRect(&rec, *displayMask, DisplayPos(m->OfsX(), rect.x, scale),
                DisplayPos(m->OfsY(), rect.y, scale), *src, 0, 0, src->Width(), src->Height());
      }
    }
  }

  // 3. The lifted pixels through the transform into a cleared image of the target's size.
  CImageTile32 moved;
  moved.Resize(w, h);
  const bool drawn = WithSource(*d, l->Type(), level, [&](auto& src) {
    MapThrough(draw, *fl, info, moved, src, draw.layerMeshCache, cx, cy, !layerLinked, rect, scale);
  });
  // No lifted pixels for this type and level means the route is left untouched.
  if (!drawn) return;

  // 4. Onto the merge type's target through the folder masks and the mask of step 2.
  CBltRectMask list;
  if (l->MergeMask()) {
    // A copy of the caller's list, so the layer's own mask added below stays out of it.
    list.masks = folderMasks;
    CImageTile16* own = displayMask.get();
    if (own == nullptr) {
      CDizovLayerMask* m = l->Mask();
      own = level == 0 ? &m->image : m->mip.Level(level);
    }
    const int shiftX = int((l->OfsX() - l->Mask()->OfsX()) * scale);
    const int shiftY = int((l->OfsY() - l->Mask()->OfsY()) * scale);
    list.masks.push_back({own, ownX - shiftX, ownY - shiftY});
  }
  // The mapped image is already in the target's display pixels and has its size, hence the
  // position 0, 0.
  route.Draw(0, 0, moved, list.masks.empty() ? nullptr : &list);
  route.ClipDirtyWhole();
}

void DrawMaskOnlyTransforms(CDizovViewDraw& draw, CImage32* dst, const NRECT& rect, int level,
                            double scale, int slot) {
  CDizovView* view = draw.view;
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  const CDizovViewFloating* fl = view != nullptr ? view->floating.get() : nullptr;
  if (e == nullptr || fl == nullptr || dst == nullptr || !fl->TransformMode()) return;
  for (int i = 0; i < e->LayerNum(); ++i) {
    if (!CDizovViewDraw::Transforming(e, fl, i)) continue;
    const CDizovLayer& l = *e->LayerAt(i);
    bool layerLinked = false, maskLinked = false;
    l.OpLinked(layerLinked, maskLinked);
    // Picks just the layers whose mask follows the transform while their pixels stay;
    // DrawTransformed handles moving pixels.
    if (!l.MergeMask() || !maskLinked || layerLinked) continue;
    const CDizovViewFloating::Data* d = EntryOf(fl, i);
    CImageTile16* src = d != nullptr ? MaskSource(*d, level) : nullptr;
    if (src == nullptr) continue;
    CTexmapInfo info;
    // A fixed colour takes the place of the layer's colour, so the moving mask shows up the same
    // way for every layer.
    info.color = TBpp32::FromValue(0xFF808080u);
    info.filter = TPixelGetFilter(draw.texmapFilter);
    double cx = 0, cy = 0;
    Centre(*fl, true, rect, scale, &cx, &cy);
    // A fresh image for each layer keeps one mask's pixels from being blended again with the next
    // one.
    CImageTile32 grey;
    grey.Resize(dst->Width(), dst->Height());
    MapThrough(draw, *fl, info, grey, *src, draw.maskMeshCache, cx, cy, false, rect, scale);
    CBltInfo<TBpp32> rec;
    rec.cacheSlot = slot;
    rec.type = BLT_NORMAL_DA;
    // Blended straight onto dst and not through a layer route; with several such layers, a higher
    // index lands on top of a lower one.
    BltRect(&rec, *dst, 0, 0, grey, 0, 0, grey.Width(), grey.Height());
  }
}

}  // namespace view_draw

}  // namespace kelm
