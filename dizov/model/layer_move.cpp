// Offsets and moves. A raster layer moves by re-laying its image: the content is lifted out,
// the image re-made so that it covers the canvas plus the content with its negative offset on
// the tile grid, and the content put back. Tiles therefore stay aligned with the canvas, which
// tile-aligned blits and liquify rely on.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "dizov/model/dizov_core.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_raster.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace {

int Clamp32(int64_t v) {
  return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// One axis of GetMoveParam: content start and length, canvas length, the new image length in
// and out; returns (destination, new offset).
std::pair<int, int> MoveAxis(int x, int w, int canvas, int& length) {
  const int64_t x64 = x;
  int64_t dst = std::max<int64_t>(x64, 0);
  int64_t ofs = x64 < 0 ? x64 : 0;
  const int64_t rem = (-ofs) % 128;
  const int64_t pad = rem != 0 ? 128 - rem : 0;
  ofs -= pad;
  dst += pad;
  int64_t n = length;
  if (x64 < 0) n += pad - x64;
  if (x64 + pad + w >= canvas) n = pad + w + std::llabs(x64);
  if (n < canvas - ofs) n = canvas - ofs;
  length = Clamp32(n);
  return {Clamp32(dst), Clamp32(ofs)};
}

// Lifts the content of image out, lets resize re-make the image at the geometry that holds it
// moved by (dx, dy), and puts it back there; the offsets become the new ones. False (nothing
// changed) when the image holds no non-zero pixel.
template <class Tiled, class Resize>
bool Relay(const CDizovLayer& layer, Tiled& image, int32_t& ofsx, int32_t& ofsy, int dx, int dy,
           Resize resize) {
  const NRECT r = image.ColoredRectDetail();
  if (r.width <= 0 || r.height <= 0) return false;
  Tiled content;
  content.Resize(r.width, r.height);
  // OR onto the empty image reproduces the pixels, and new tiles appear only where they are.
  CBltInfo<typename Tiled::PixelType> info;
  info.type = BLT_OR;
  BltRect(&info, content, 0, 0, image, r.x, r.y, r.width, r.height);
  const NRECT c(Clamp32(int64_t{r.x} + ofsx + dx), Clamp32(int64_t{r.y} + ofsy + dy), r.width,
                r.height);
  int dstX = 0, dstY = 0, newOfsX = 0, newOfsY = 0;
  int newW = layer.core != nullptr ? layer.core->Width() : 1;
  int newH = layer.core != nullptr ? layer.core->Height() : 1;
  layer.GetMoveParam(&c, dstX, dstY, newOfsX, newOfsY, newW, newH);
  resize(newW, newH);
  BltRect(&info, image, dstX, dstY, content, 0, 0, r.width, r.height);
  layer_raster::OptimizeAll(image);
  ofsx = newOfsX;
  ofsy = newOfsY;
  return true;
}

}  // namespace

bool CDizovLayer::OfsOrigin() const { return prop.ofsx == 0 && prop.ofsy == 0; }
bool CDizovLayer::OfsAligned() const { return prop.ofsx % 128 == 0 && prop.ofsy % 128 == 0; }

int CDizovLayer::OpOfsX() const { return OpMask() ? mask->ofsx : prop.ofsx; }
int CDizovLayer::OpOfsY() const { return OpMask() ? mask->ofsy : prop.ofsy; }

void CDizovLayer::SetMoving(double x, double y) {
  prop.movingX = prop.movingFixedX = x;
  prop.movingY = prop.movingFixedY = y;
}

void CDizovLayer::AddMoving(double dx, double dy) {
  prop.movingX += dx;
  prop.movingY += dy;
}

void CDizovLayer::FixMoving() {
  prop.movingFixedX = prop.movingX;
  prop.movingFixedY = prop.movingY;
}

bool CDizovLayer::IsMoving() const { return prop.movingX != 0 || prop.movingY != 0; }

// With the axis lock on, the smaller component of a pending move is dropped.
static double LockedAxis(const CDizovCore* core, double own, double other) {
  const bool shift = core != nullptr && core->MoveShift();
  return shift && std::fabs(other) > std::fabs(own) ? 0.0 : own;
}

double CDizovLayer::MovingFixedX() const {
  return LockedAxis(core, prop.movingFixedX, prop.movingFixedY);
}
double CDizovLayer::MovingFixedY() const {
  return LockedAxis(core, prop.movingFixedY, prop.movingFixedX);
}

void CDizovLayer::OpLinked(bool& layer, bool& maskFlag) const {
  layer = maskFlag = false;
  if (mask == nullptr) {
    layer = true;
  } else if (prop.op == CDizovLayerProp::OP_MASK) {
    maskFlag = true;
  } else {
    layer = true;
  }
  if (prop.maskLinked) layer = maskFlag = true;
}

void CDizovLayer::Move(int dx, int dy) {
  bool l = false, m = false;
  OpLinked(l, m);
  if (l) MoveLayer(dx, dy);
  if (m) MoveMask(dx, dy);
}

void CDizovLayer::GetMoveParam(const NRECT* content, int& dstX, int& dstY, int& newOfsX,
                               int& newOfsY, int& newW, int& newH) const {
  const NRECT c = content != nullptr ? *content : NRECT();
  std::tie(dstX, newOfsX) = MoveAxis(c.x, c.width, CanvasW(), newW);
  std::tie(dstY, newOfsY) = MoveAxis(c.y, c.height, CanvasH(), newH);
}

void CDizovLayer::MoveLayer(int dx, int dy) {
  const bool raster = layer_raster::With(*this, [&](auto& image, auto&, auto& mip) {
    const bool moved = Relay(*this, image, prop.ofsx, prop.ofsy, dx, dy, [&](int w, int h) {
      ResizeImgMipmap(w, h);
      ResizeCopy();
      ResizeOthers(w, h);
    });
    if (moved) {
      OnUpdate(true);
      return;
    }
    image.Resize(CanvasW(), CanvasH());
    mip.ResizeLevels();
    // The twin follows the image, so that a stroke can back up every cell of it.
    ResizeCopy();
    prop.ofsx = prop.ofsy = 0;
  });
  if (raster) return;
  switch (Type()) {
    case LAYER_TEXT: text.MoveOffset(dx, dy); break;
    case LAYER_PEN:
      pen.MoveAll(dx, dy);
      if (core != nullptr) pen.BeginDrawGradually(&img32, &core->copy32, core->Dpi());
      break;
    case LAYER_VECTOR:
      vector.MoveOffset(dx, dy);
      UpdateVectorBuffer();
      OnUpdate(true);
      break;
    default: break;
  }
}

void CDizovLayer::AddRoting(double angle, double cx, double cy) {
  if (!IsVector()) return;
  for (int i = 0; i < vector.Num(); ++i) {
    CDizovVector* v = vector.Object(i);
    if (v == nullptr || !vector.Selected(i)) continue;
    v->AddRoting(angle, cx, cy);
    v->rotTotal += angle;
  }
}

void CDizovLayer::MoveMask(int dx, int dy) {
  if (mask == nullptr) return;
  CDizovLayerMask& m = *mask;
  const bool moved = Relay(*this, m.image, m.ofsx, m.ofsy, dx, dy,
                           [&](int w, int h) { m.Resize(w, h); });
  if (moved) {
    m.OnUpdate();
    return;
  }
  m.Resize(CanvasW(), CanvasH());
  m.ofsx = m.ofsy = 0;
}

void CDizovLayer::AdjustSize(int w, int h) {
  if (OfsOrigin() && Width() == w && Height() == h) return;
  bool l = false, m = false;
  OpLinked(l, m);
  if (l) MoveLayer(0, 0);
  if (m) MoveMask(0, 0);
  OnUpdate(true);
}

}  // namespace kelm
