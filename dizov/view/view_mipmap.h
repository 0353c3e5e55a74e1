// The whole canvas, or one layer or folder, drawn at a power-of-two reduction straight from the
// layers' mipmaps into a plain 32-bit image, outside the view's display-tile machinery: the
// navigator's picture, the document thumbnail, the quick view image of a moving view, the layer
// list and layer property thumbnails and the floating layer preview. They composite like the
// display compositor without its floating transform, filter preview, onion skin, solo mode,
// merged-image shortcut, canvas overlay images and colour management.
//
// A zoom z is drawn from level L (z in (2^-(L+1), 2^-L], L 0 .. 9) with the residual z * 2^L;
// layer images are drawn only when that residual is exactly 1, so callers pick powers of two.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/image/pixel_types.h"

namespace kelm {

class CDizovEngine;
class CDizovLayer;
class CDizovView;
class CImage32;

class CDizovViewMisc {
 public:
  struct MipmapParam {
    TBpp32 bgColor = TBpp32::FromValue(0xFFFFFFFFu);
    bool showSelection = false;  // the active selection's colour overlay
    bool showDraft = true;       // layers marked as draft
    bool followMirror = true;    // GetViewCache mirrors the result with a mirrored view

    // For a view's quick image: the paper colour, or for a transparent background the mean of
    // the checker pair (alpha of the first colour); the selection as the view shows it; drafts.
    void SetHandCache(const CDizovView* view);
  };

  // 1 when the canvas fits w x h; else one power-of-two step above the largest fitting zoom.
  static double GetSuitableMipmapZoom(const CDizovView* view, int w, int h);

  // The whole canvas at zoom into dst, shifted down by yOffset; slot as in the compositor.
  static void DrawMipmap(CDizovView* view, CImage32* dst, double zoom, const MipmapParam& param,
                         int slot, int yOffset);
  static void DrawMipmap(CDizovView* view, CImage32* dst, double zoom, const MipmapParam& param) {
    DrawMipmap(view, dst, zoom, param, -1, 0);
  }
  static void DrawMipmapViewCache(CDizovView* view, CImage32* dst, double zoom,
                                  const MipmapParam& param) {
    DrawMipmap(view, dst, zoom, param, -1, 0);
  }
  // The same picture in horizontal bands on the job runner, one per thread.
  static void DrawMipmapViewCacheMT(CDizovView* view, CImage32* dst, double zoom,
                                    const MipmapParam& param);
  // The document thumbnail at out's size; the engine's preview cache is left as it was.
  static void DrawThumbnail(CDizovEngine* engine, CImage32* out);
  // Layer `index` (a folder with its members) at zoom over bg.
  static void DrawMipmapLayer(CDizovView* view, CImage32* dst, int index, double zoom, TBpp32 bg);
  // The same fitted to dst: drawn one power-of-two step above and averaged down.
  static void DrawMipmapLayer(CDizovView* view, CImage32* dst, int index);
  static void GetLayerPropertyThumb(CDizovView* view, CDizovLayer* layer, CImage32& out);
  // out becomes the whole canvas at the largest power-of-two zoom fitting w x h (stored in
  // *zoomOut); untouched when that is under 2 pixels either way.
  static void GetViewCache(CDizovView* view, CImage32& out, int w, int h,
                           const MipmapParam& param, double* zoomOut);
  static void GetViewCache(CDizovView* view, CImage32& out, int w, int h, double* zoomOut);
  // A box with layer `index` over the view image (position 0 .. 8 on a 3 x 3 grid, percent of
  // the view size 10 .. 100), handed to the display.
  static void DisplayLayerPreview(CDizovView* view, int index, int position, int percent);
};

// One band of DrawMipmapViewCacheMT.
class CDrawMipmapTread {
 public:
  struct Param {
    CDizovView* view = nullptr;
    CImage32* band = nullptr;
    double zoom = 1.0;
    CDizovViewMisc::MipmapParam param;
    int32_t yOffset = 0;
  };
  static void Func(void* job);
};

}  // namespace kelm
