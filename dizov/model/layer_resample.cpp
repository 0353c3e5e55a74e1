// Whole-layer geometry: scaling (area cover), turning (rotate-zoom into the turned bounding box)
// and trimming to a new canvas rectangle, each with the mask and the content of the non-raster
// kinds. Raster images and masks are re-laid afterwards, so their negative offsets stay on the
// 128 grid that tile-aligned blits and liquify rely on; canvas positions do not change.
#include <cmath>
#include <numbers>
#include <type_traits>

#include "dizov/model/dizov_core.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_raster.h"
#include "kelm/base/run.h"
#include "kelm/base/vector2.h"
#include "kelm/image/img_stretch.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/blt_rotzoom.h"

namespace kelm {

namespace {

constexpr int kResampleTile = 128;

// Halves away from zero.
int RoundAway(double v) {
  const double t = std::trunc(v);
  return int(std::fabs(v - t) >= 0.5 ? t + (v < 0 ? -1 : 1) : t);
}

// Area cover over the rectangle, tile-parallel when threads are on; bits have no area cover
// and are stretched nearest.
template <class T>
bool AreaStretch(CImageTile<T, kResampleTile>* d, const CImageTile<T, kResampleTile>* s,
                 const NRECT& r, bool mt, TProgressCallback cb) {
  const int x = r.x, y = r.y, w = r.width, h = r.height;
  constexpr TStretchType area = STRETCH_AREA_COVER;
  if constexpr (std::is_same_v<T, CImage1>) {
    return Stretch1(d, s, x, y, w, h, cb);
  } else {
    if (!mt) return Stretch(d, s, x, y, w, h, area, cb);
    if constexpr (std::is_same_v<T, CImage64>) return Stretch64Tile(d, s, x, y, w, h, area, cb);
    if constexpr (std::is_same_v<T, CImage32>) return Stretch32Tile(d, s, x, y, w, h, area, cb);
    if constexpr (std::is_same_v<T, CImage16>) return Stretch16Tile(d, s, x, y, w, h, area, cb);
    if constexpr (std::is_same_v<T, CImage8>) return Stretch8Tile(d, s, x, y, w, h, area, cb);
  }
}

// Scales image to round(W sx) x round(H sy), computing only the pixels over its coloured
// cells; staged, through a temporary image whose tiles are then copied. Returns the new size.
template <class Tiled>
NPOS ScaleImage(Tiled& image, double sx, double sy, bool direct, TProgressCallback cb) {
  const bool mt = NMultiThread();
  const int w = image.Width(), h = image.Height();
  const Tiled src(&image);
  const int nw = RoundAway(w * sx), nh = RoundAway(h * sy);
  const NRECT cr = src.ColoredRect();
  const double X = w > 0 ? double(nw) / w : 0, Y = h > 0 ? double(nh) / h : 0;
  const NRECT d(int(cr.x * X), int(cr.y * Y), int(cr.width * X) + 1, int(cr.height * Y) + 1);
  if (direct) {
    image.Resize(nw, nh);
    AreaStretch(&image, &src, d, mt, cb);
  } else {
    Tiled temp;
    temp.Resize(nw, nh);
    AreaStretch(&temp, &src, d, mt, cb);
    image.Resize(nw, nh);
    for (int r = 0; r < image.Rows(); ++r)
      for (int c = 0; c < image.Columns(); ++c) image.CopyTile(c, r, temp);
  }
  layer_raster::OptimizeAll(image);
  return NPOS{nw, nh};
}

// Turns image into the bounding box of its turned extent plus 4, the source centre on the new
// centre; the offsets shrink by half the growth. Returns the new size.
template <class Tiled>
NPOS TurnImage(Tiled& image, int32_t& ofsx, int32_t& ofsy, double angle, TPixelGetFilter filter,
               TProgressCallback cb) {
  const int w = image.Width(), h = image.Height();
  const NRECT extent(0, 0, w, h);
  double rw = 0, rh = 0;
  MinRotRect(&extent, angle, &rw, &rh);
  const double nw = rw + 4, nh = rh + 4;
  const Tiled src(&image);
  image.Resize(int(nw), int(nh));
  const CVector2<double> scale(1, 1);
  BltRotZoomTiled(&image, &src, angle, 1.0, filter, &scale, 0, 0, int(nw), int(nh), w * 0.5,
                  h * 0.5, 0.0, 0.0, cb);
  layer_raster::OptimizeAll(image);
  ofsx -= int32_t((nw - w) * 0.5);
  ofsy -= int32_t((nh - h) * 0.5);
  return NPOS{int(nw), int(nh)};
}

// The pixels of image moved by (dx, dy) into a w x h image.
template <class Tiled>
void CropImage(Tiled& image, int dx, int dy, int w, int h) {
  const Tiled src(&image);
  image.Resize(w, h);
  CBltInfo<typename Tiled::PixelType> info;
  info.type = BLT_OR;
  BltRect(&info, image, dx, dy, src, 0, 0, src.Width(), src.Height());
  layer_raster::OptimizeAll(image);
}

// Brings a turned angle back into [-pi, pi] by whole turns.
double WholeTurns(double a) {
  constexpr double pi = std::numbers::pi, turn = 2 * std::numbers::pi;
  if (a < -pi) a += (std::trunc((-pi - a) / turn) + 1) * turn;
  if (a > pi) a -= (std::trunc((a - pi) / turn) + 1) * turn;
  return a;
}

}  // namespace

NRECT ThumbRect(const NRECT& r, double scale) {
  return NRECT(int(r.x * scale), int(r.y * scale), int(r.width * scale), int(r.height * scale));
}

void CDizovLayer::RelayAll() {
  // A zero move changes no canvas position: both are re-laid whatever the edit target.
  if (TypeBitmap()) MoveLayer(0, 0);
  MoveMask(0, 0);
}

void CDizovLayer::Resample(double sx, double sy, bool direct, TProgressCallback cb) {
  bool sized = false;
  int w = 0, h = 0;
  // Without direct the layer keeps room for the larger of its old and new sizes.
  auto take = [&](int oldW, int oldH, NPOS n, bool staged) {
    sized = true;
    w = staged && !direct ? std::max(oldW, n.x) : n.x;
    h = staged && !direct ? std::max(oldH, n.y) : n.y;
  };
  const bool raster = layer_raster::With(*this, [&](auto& image, auto&, auto&) {
    const int oldW = image.Width(), oldH = image.Height();
    take(oldW, oldH, ScaleImage(image, sx, sy, direct, cb), true);
  });
  if (raster) {
    prop.ofsx = int32_t(prop.ofsx * sx);
    prop.ofsy = int32_t(prop.ofsy * sy);
  }
  switch (Type()) {
    case LAYER_TEXT:
      text.SetOffset(int(text.OfsX() * sx), int(text.OfsY() * sy));
      break;
    case LAYER_PEN:
      pen.Resample(sx, sy, true);
      img32.Resize(RoundAway(img32.Width() * sx), RoundAway(img32.Height() * sy));
      if (core != nullptr) pen.BeginDrawGradually(&img32, &core->copy32, core->Dpi());
      take(0, 0, NPOS{img32.Width(), img32.Height()}, false);
      break;
    case LAYER_VECTOR:
      img32.Resize(RoundAway(CanvasW() * sx), RoundAway(CanvasH() * sy));
      for (int i = 0; i < vector.Num(); ++i)
        if (CDizovVector* v = vector.Object(i)) v->Resample(sx, sy, false);
      OnUpdate(true);
      take(0, 0, NPOS{img32.Width(), img32.Height()}, false);
      break;
    default: break;
  }
  if (mask != nullptr) {
    const int oldW = mask->Width(), oldH = mask->Height();
    take(oldW, oldH, ScaleImage(mask->image, sx, sy, direct, cb), true);
    mask->mip.source = &mask->image;
    mask->mip.ResizeLevels();
    mask->ofsx = int32_t(mask->ofsx * sx);
    mask->ofsy = int32_t(mask->ofsy * sy);
  }
  // Scaled offsets leave the grid (-128 becomes -64): re-laid as after a turn.
  RelayAll();
  overlay.Resolution(sx, sy);
  // Kinds that computed no size keep their overlay and effect at the layer's size.
  if (!sized) {
    w = Width();
    h = Height();
  }
  AfterResize(w, h);
  Edit();
}

void CDizovLayer::ResampleVector(double sx, double sy, bool selectedOnly, bool flag) {
  for (int i = 0; i < vector.Num(); ++i) {
    CDizovVector* v = vector.Object(i);
    if (v == nullptr || (selectedOnly && !vector.Selected(i))) continue;
    v->Resample(sx, sy, flag);
  }
  OnUpdate(true);
}

void CDizovLayer::Rotate(double angle, TPixelGetFilter filter, TProgressCallback cb) {
  if (IsVector()) return;
  constexpr double pi = std::numbers::pi;
  if (angle == pi / 2 || angle == -pi / 2 || angle == pi || angle == -pi) filter = PGF_Nearest;
  layer_raster::With(*this, [&](auto& image, auto&, auto&) {
    const NPOS n = TurnImage(image, prop.ofsx, prop.ofsy, angle, filter, cb);
    RelayAll();
    AfterResize(n.x, n.y);
  });
  if (IsText()) {
    text.TB().rotRad = WholeTurns(text.TB().rotRad - angle);
    UpdateText();
  }
  if (mask != nullptr) {
    const NPOS n = TurnImage(mask->image, mask->ofsx, mask->ofsy, angle, filter, cb);
    mask->mip.source = &mask->image;
    mask->mip.ResizeLevels();
    RelayAll();
    AfterResize(n.x, n.y);
  }
}

void CDizovLayer::Trim(const NRECT* rect, bool crop) {
  if (rect == nullptr) return;
  const NRECT r = *rect;
  const unsigned long long m = MaxTileEditCount();
  if (crop) {
    if (layer_raster::With(*this, [&](auto& image, auto&, auto&) {
          CropImage(image, prop.ofsx - r.x, prop.ofsy - r.y, r.width, r.height);
        })) {
      prop.ofsx = prop.ofsy = 0;
    }
    if (mask != nullptr) {
      CropImage(mask->image, mask->ofsx - r.x, mask->ofsy - r.y, r.width, r.height);
      mask->mip.source = &mask->image;
      mask->mip.ResizeLevels();
      mask->ofsx = mask->ofsy = 0;
    }
  } else {
    // The canvas moves under layer and mask alike, whatever the edit target or link.
    if (TypeBitmap()) MoveLayer(-r.x, -r.y);
    MoveMask(-r.x, -r.y);
  }
  switch (Type()) {
    case LAYER_TEXT: text.MoveOffset(-r.x, -r.y); break;
    case LAYER_PEN:
      pen.MoveAll(-r.x, -r.y);
      img32.Resize(r.width, r.height);
      if (core != nullptr) pen.BeginDrawGradually(&img32, &core->copy32, core->Dpi());
      break;
    case LAYER_VECTOR:
      for (int i = 0; i < vector.Num(); ++i) {
        CDizovVector* v = vector.Object(i);
        if (v == nullptr) continue;
        v->MoveOffset(-r.x, -r.y);
        v->ResizeThumb();
        v->UpdateThumb();
      }
      img32.Resize(r.width, r.height);
      OnUpdate(true);
      break;
    default: break;
  }
  overlay.Trim(-r.x, -r.y, r.width, r.height);
  if (crop || IsVector()) {
    AfterResize(r.width, r.height);
  } else {
    AfterResize(Width(), Height());
  }
  SetTileEditCount(m + 1);
  Edit();
}

}  // namespace kelm
