// The raster content of image, text and 3D objects, and the object-list thumbnails of every
// kind.
#include "dizov/model/brush_engine_link.h"
#include "dizov/model/dizov_core.h"
#include "dizov/model/vector_object.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/image/img_stretch.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/threed/objects3d_list.h"

namespace kelm {

// The order counts: ResizeThumb also wipes both thumbnails, so UpdateThumb has to come after it.
bool CDizovVector::OnImageUpdate() {
  RebuildMipmap();
  ResizeThumb();
  return UpdateThumb();
}

void CDizovVector::UpdateText() {
  // SetImg1 and SetImg32 reset rect to the origin with the picture's size; the position is kept
  // here and put back below, while the new size stays.
  const int x = rect.x, y = rect.y;
  const int dpi = CanvasDpi();
  if (!prop.aa && text.edgePixel == 0 && text.rotRad == 0) {
    // A plain mask: the object's colour is applied when it is drawn.
    CImage1 mask;
    text.UpdateImage(&mask, dpi);
    SetImg1(&mask, VECTOR_TEXT);
  } else {
    // This picture carries its own colours, so the text needs the object's colour and smoothing
    // before it is drawn.
    text.color = prop.color;
    text.aa = prop.aa;
    CImage32 picture;
    text.UpdateImage(&picture, dpi);
    SetImg32(&picture, VECTOR_TEXT);
  }
  rect.x = x;
  rect.y = y;
  ResizeThumb();
  UpdateThumb();
}

void CDizovVector::Update3D() {
  if (prop.type != VECTOR_3D) return;
  CImage32 color, guide;
  color.Resize(rect.width, rect.height);
  guide.Resize(rect.width, rect.height);
  color.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  guide.Fill(TBpp32::FromValue(0xFFFF0000u));
  // While the 3D ruler is on, the active object's guides stand out from the others.
  scene.fadeInactive = DizovBrush3D(core != nullptr ? core->align : nullptr);
  const NRECT r(0, 0, color.Width(), color.Height());
  scene.Rasterlize(&color, &guide, &r);
  // Shadows darken the picture faintly; the red background is the key.
  CBltInfo<TBpp32> key;
  key.type = BLT_KEY;
  key.opacity = 16;
  key.keyColor = TBpp32::FromValue(0xFFFF0000u);
  color.Blt(&key, 0, 0, &guide);
  // Replaces the picture alone: the reduced levels and the thumbnail are not refreshed here.
  image32.Copy(&color);
}

// Must agree with UpdateThumb, which draws 8-bit and 1-bit content into the 8-bit thumbnail and
// everything else into the 32-bit one.
int CDizovVector::ThumbBpp() const {
  const bool content = prop.type == VECTOR_IMAGE || prop.type == VECTOR_TEXT;
  return content && (bpp == 8 || bpp == 1) ? 8 : 32;
}

void CDizovVector::ResizeThumb() {
  const int s = CDizov::MagInt(40);
  // The full square stays in force for content whose depth matches none of the cases below.
  NRECT size(0, 0, s, s);
  switch (prop.type) {
    case VECTOR_IMAGE:
    case VECTOR_TEXT:
      if (bpp == 32) FitRect(s, s, image32.Width(), image32.Height(), &size);
      if (bpp == 8) FitRect(s, s, image8.Width(), image8.Height(), &size);
      if (bpp == 1) FitRect(s, s, image1.Width(), image1.Height(), &size);
      break;
    case VECTOR_COMIC:
      if (prop.comic.open) {
        // With s = 41 a spread becomes 41 x 28 and a single page 28 x 41.
        size.Set(s, int(s * 0.7));
      } else {
        size.Set(int(s * 0.7), s);
      }
      break;
    default: {
      const NRECT r = RegionRect();
      FitRect(s, s, r.width, r.height, &size);
      break;
    }
  }
  // Both thumbnails get the same size whichever one is in use, so a change of depth finds either
  // ready.
  thumb32.Resize(size.width, size.height);
  thumb32.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  thumb8.Resize(size.width, size.height);
  thumb8.Fill(TBpp8{0});
}

bool CDizovVector::UpdateThumb() { return UpdateThumb(&thumb32, &thumb8); }

bool CDizovVector::UpdateThumb(CImage32* t32, CImage8* t8) {
  if (t32 == nullptr || t8 == nullptr) return false;
  switch (prop.type) {
    case VECTOR_IMAGE:
    case VECTOR_TEXT:
      if (bpp == 32) Stretch(t32, &image32, 0, 0, t32->Width(), t32->Height(), STRETCH_AREA_COVER, nullptr);
      if (bpp == 8) Stretch(t8, &image8, 0, 0, t8->Width(), t8->Height(), STRETCH_AREA_COVER, nullptr);
      if (bpp == 1) Stretch1to8(t8, &image1, 0, 0, t8->Width(), t8->Height(), STRETCH_AREA_COVER, nullptr);
      return true;
    case VECTOR_COMIC:
      DrawComicIcon(t32);
      return true;
    case VECTOR_3D:
      Stretch(t32, &image32, 0, 0, t32->Width(), t32->Height(), STRETCH_AREA_COVER, nullptr);
      return true;
    default:
      break;
  }
  // RegionRect never returns a zero width or height, which the divisions below depend on. The
  // extension leaves a margin around the shape.
  NRECT r = RegionRect();
  r.Extend(r.width / 8, r.height / 8);
  const double sx = double(t32->Width()) / r.width, sy = double(t32->Height()) / r.height;
  t32->Fill(TBpp32{});
  CRenderVectorInfo info;
  // Brings the region's corner to the thumbnail's origin: with r.x = 100 and sx = 0.5, originX is
  // -50, and canvas x 100 maps to 100 * 0.5 - 50 = 0.
  info.originX = -double(r.x) * sx;  // a rectangle read from a file may start at INT_MIN
  info.originY = -double(r.y) * sy;
  info.scaleX = sx;
  info.scaleY = sy;
  info.aa = LAYER_AA_ON;
  CDizovVectorCache scratch;
  GetVectorCache(scratch, &info);
  TileImage32 target;
  target.Resize(t32->Width(), t32->Height());
  RenderObject(&target, &info, scratch, 0, -1);
  // The render target is tiled, so it is flattened cell by cell; a cell without a tile holds one
  // colour and is filled with it. Cells are 128 pixels wide even where the thumbnail is smaller,
  // so both calls rely on clipping at its edge.
  for (int row = 0; row < target.Rows(); ++row) {
    for (int col = 0; col < target.Columns(); ++col) {
      if (const CImage32* tile = target.Tile(col, row)) {
        t32->Blt(col * 128, row * 128, tile);
      } else {
        t32->Fill(col * 128, row * 128, 128, 128, target.Color(col, row));
      }
    }
  }
  return true;
}

}  // namespace kelm
