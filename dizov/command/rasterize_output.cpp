// Rasterize for output: the composite of the selection's box (masked by the selection) or of the
// canvas, framed, then narrowed to a density or 1-bit image when asked.
#include "dizov/command/rasterize_output.h"

#include "dizov/command/layer_context.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/input/event.h"
#include "dizov/model/comic_guide.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "kelm/base/numeric.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm::command {

namespace {

constexpr int kRasterizeDeep = 5, kRasterizeDensity = 2, kRasterizeBits = 1;

// The selection's box of the canvas composite, the unselected pixels made transparent.
template <class Tile>
void RasterizeBox(CDizovEngine& e, const CRasterizeOption& option, const CDizovSelect& select, const NRECT& box,
                  Tile& result) {
  Tile whole;
  whole.Resize(e.Width(), e.Height());
  e.Raster()->Rasterize(&whole, &option, box.y, box.height, nullptr);
  result.Resize(box.width, box.height);
  CBltInfo<TImagePixel<Tile>> copy;
  copy.type = BLT_COPY;
  BltRect(&copy, result, 0, 0, whole, box.x, box.y, box.width, box.height);
  CBltInfo<TImagePixel<Tile>> cut;
  cut.type = BLT_SUB_ALPHA_I;
  BltRect(&cut, result, 0, 0, const_cast<CImageTile<CImage8, 128>&>(select.mask), box.x, box.y, box.width,
          box.height);
}

// The image resized to w x h with its old content at (x, y), cut off where it does not fit.
void Replace(CImageTile<CImage32, 128>& image, int w, int h, int x, int y) {
  CImageTile<CImage32, 128> old;
  const int ow = image.Width(), oh = image.Height();
  old.Resize(ow, oh);
  CBltInfo<TBpp32> copy;
  copy.type = BLT_COPY;
  BltRect(&copy, old, 0, 0, image, 0, 0, ow, oh);
  image.Resize(w, h);
  BltRect(&copy, image, x, y, old, 0, 0, ow, oh);
}

void Frame(const CDizovEngine& e, CRasterizeInfo& info) {
  CImageTile<CImage32, 128>& image = info.image32;
  const CDizovComicGuide& guide = e.comicGuide;
  const int dpi = e.Dpi();
  const int w = image.Width(), h = image.Height();
  if (info.frame == RASTERIZE_FRAME_CROP_MARKS) {
    const int m = Cm2PixelI(2.0, dpi);
    Replace(image, w + 2 * m, h + 2 * m, m, m);
    guide.DrawTombo(image, dpi);
  } else if (!guide.spread && (info.frame == RASTERIZE_FRAME_OUTER || info.frame == RASTERIZE_FRAME_INNER)) {
    const bool outer = info.frame == RASTERIZE_FRAME_OUTER;
    const int pw = Cm2PixelI(outer ? guide.outerWidth : guide.innerWidth, dpi);
    const int ph = Cm2PixelI(outer ? guide.outerHeight : guide.innerHeight, dpi);
    if (pw > 0 && ph > 0) Replace(image, pw, ph, pw / 2 - w / 2, ph / 2 - h / 2);
  }
}

// The colour result drawn onto a density or 1-bit image of its size, then dropped.
template <class Tile>
void Narrow(CImageTile<CImage32, 128>& colour, Tile& out) {
  out.Resize(colour.Width(), colour.Height());
  CBltInfo<TImagePixel<Tile>> normal;
  normal.type = BLT_NORMAL;
  BltRect(&normal, out, 0, 0, colour, 0, 0, colour.Width(), colour.Height());
  colour.Free();
}

}  // namespace

void EventRasterize(CDizovEvent* ev, CRasterizeInfo* info) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr || info == nullptr) return;
  CRasterizeOption option;
  option.solo = e->SoloMode();
  option.forceBlackWhite = info->forceBlackWhite;
  option.ignoreText = info->ignoreText;
  option.ignoreHalftone = info->ignoreHalftone;
  option.SetBGColor(e);
  const bool deep = info->kind == kRasterizeDeep;
  const CDizovSelect* s = e->CurrentSelect();
  if (!CDizovAct::SelectEmpty(s)) {
    const NRECT box = s->mask.ColoredRectDetail();
    if (box.width <= 0 || box.height <= 0) return;
    if (deep) {
      RasterizeBox(*e, option, *s, box, info->image64);
    } else {
      RasterizeBox(*e, option, *s, box, info->image32);
    }
  } else {
    if (deep) {
      info->image64.Resize(e->Width(), e->Height());
      e->Raster()->Rasterize(&info->image64, &option);
    } else {
      info->image32.Resize(e->Width(), e->Height());
      e->Raster()->Rasterize(&info->image32, &option);
      // A 64-bit result is not framed: the frames are drawn in colour.
      Frame(*e, *info);
    }
  }
  if (info->kind == kRasterizeDensity) Narrow(info->image32, info->image8);
  if (info->kind == kRasterizeBits) Narrow(info->image32, info->image1);
}

void EventRasterizeFinalize(const CDizovEvent* ev, CDizovEngine* receiver) {
  const CDizovEngine* e = ev != nullptr ? ev->Engine() : nullptr;
  if (e == nullptr || receiver == nullptr) return;
  receiver->SetDpi(e->Dpi());
  receiver->comicGuide = e->comicGuide;
  receiver->comicGuide.visible = false;
}

}  // namespace kelm::command
