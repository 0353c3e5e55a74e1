// One selection of a document: a canvas-sized 8-bit coverage mask in 128-pixel cells (0 not
// selected, 255 selected, values between partly), its ten-level pyramid for reduced views, a
// thumbnail, the marching-ants outlines and the shape kind the selection commands record. The
// engine owns up to sixteen of them and keeps them the canvas's size.
//
// Nothing refreshes itself: whoever changes the mask calls one of the OnUpdate forms and
// invalidates the outlines (ants.GetRegion and its siblings).
#pragma once

#include <cstdint>

#include "dizov/model/ants.h"
#include "kelm/base/progress.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/mipmap_tile.h"

namespace kelm {

class CDizovEngine;

class CDizovSelect {
 public:
  enum TType : int32_t { TYPE_NONE = 0, TYPE_RECT = 1, TYPE_ALL = 2, TYPE_SHAPE = 3 };
  // Bytes an allocated mask or level tile is counted with.
  static constexpr uint64_t kTileBytes = 128 * 128;
  static constexpr int kThumbBox = 50;

  // An empty 0 x 0 mask, its levels 1 x 1, the outlines bound to the pyramid.
  CDizovSelect();
  CDizovSelect(const CDizovSelect&) = delete;
  CDizovSelect& operator=(const CDizovSelect&) = delete;

  // The mask becomes w x h and empty, its levels sized from it. (The engine sizes a new
  // selection so; ResizeThumb and ClearThumb follow there.)
  void Resize(int w, int h);
  // Every level sized from the mask (emptied).
  void ResizeMipmap() { mipmap.ResizeLevels(); }

  // Owner, mask and level cells (tiles and flat values alike), thumbnail, edge lists and type
  // of src.
  void Copy(const CDizovSelect* src);
  // The mask scaled to w x h by area cover over its coloured cells; a mask without tiles is only
  // resized. Levels rebuilt, outlines invalidated.
  void Resample(int w, int h, TProgressCallback callback);
  // The mask cut or extended to r (canvas point (r.x, r.y) becomes the origin); a mask without
  // tiles is only resized. Levels rebuilt, outlines invalidated.
  void Trim(const NRECT* r);
  // Empty mask and levels, empty edge lists, no type. The validity flags stay.
  void Clear();
  // The mask when it has an allocated tile; null for an empty mask or one of flat cells only
  // (a select-all), which callers treat as the whole canvas.
  CImageTile<CImage8, 128>* GetMask();
  const CImageTile<CImage8, 128>* GetMask() const;

  // Every level rebuilt from the mask.
  void OnUpdate();
  // The levels over the rectangle grown to whole cells.
  void OnUpdate(int x, int y, int w, int h);
  void OnUpdate(const NRECT& r) { OnUpdate(r.x, r.y, r.width, r.height); }
  // After a selection that replaced the previous one: levels emptied, then updated over the
  // rectangle; thumbnail 0.
  void OnUpdateNew(int x, int y, int w, int h);
  // After deselect: levels emptied, thumbnail 0.
  void OnUpdateClear();
  // After select-all: every level cell flat 255 (a freed tile or a changed value counts once),
  // thumbnail 255.
  void OnUpdateFill();

  // The thumbnail sized to the largest rectangle of the mask's aspect within 50 x 50.
  void ResizeThumb();
  // The thumbnail only shows nothing or everything: drawing it from the mask is not done.
  void UpdateThumb() {}
  void UpdateThumb(int, int, int, int) {}
  void UpdateThumb(const NRECT&) {}
  void ClearThumb() { thumb.Fill(TBpp8{0}); }

  // Bytes of the allocated tiles of the mask and its ten levels.
  uint64_t Size() const;
  // Whether the mask has a tile and is neither a rectangle nor select-all.
  bool CanConvertRect() const;

  CDizovEngine* engine = nullptr;
  CImageTile<CImage8, 128> mask;
  CMipmapTile8 mipmap;
  CImage8 thumb;
  CDizovAnts ants;
  TType type = TYPE_NONE;

 private:
  // Levels sized and rebuilt, outlines emptied and invalidated: the close of Resample and Trim.
  void AfterReshape();
};

// Whether the tiled image has at least one allocated tile.
bool HasAllocatedTile(const CImageTile<CImage8, 128>& img);

}  // namespace kelm
