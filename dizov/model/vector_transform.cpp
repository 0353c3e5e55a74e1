// Moving a vector object, rotating its points, snapping, resampling, centring, and the five
// canvas turns and flips.
#include <cmath>

#include "dizov/model/brush_engine_link.h"
#include "dizov/model/dizov_core.h"
#include "dizov/model/vector_detail.h"
#include "dizov/model/vector_object.h"
#include "kelm/image/img_mirror.h"
#include "kelm/image/img_rotate.h"

namespace kelm {

using vector_detail::SatInt;

namespace {

// Hands fn references, so it edits the points in place. Rectangle-placed kinds, comic pages and
// objects without a kind are passed over silently; callers must handle `rect` themselves.
template <class Fn>
void ForVectorPoints(CDizovVector& v, Fn fn) {
  switch (v.prop.type) {
    case VECTOR_POLYGON:
    case VECTOR_FRAME:
    case VECTOR_LINE:
      for (auto& p : v.points) fn(p.x, p.y);
      break;
    case VECTOR_STROKE:
      for (auto& p : v.strokePoints) fn(p.x, p.y);
      break;
    default:
      break;
  }
}

}  // namespace

void CDizovVector::MoveOffset(int dx, int dy) {
  if (IsRectKind()) {
    rect.Move(dx, dy);
    return;
  }
  ForVectorPoints(*this, [&](double& x, double& y) { x += dx, y += dy; });
}

// Positive angles turn clockwise on a canvas whose y grows downwards: at 90 degrees the point (cx
// + 1, cy) goes to (cx, cy + 1). Neither rot nor rotTotal is changed here.
void CDizovVector::AddRoting(double angle, double cx, double cy) {
  const double c = std::cos(angle), s = std::sin(angle);
  ForVectorPoints(*this, [&](double& x, double& y) {
    // Both differences are taken before x is overwritten, since the new y needs the old x.
    const double dx = x - cx, dy = y - cy;
    x = c * dx - s * dy + cx;
    y = c * dy + s * dx + cy;
  });
}

void CDizovVector::SnapOffset(const CDizovAlign* align, const CDizovGrid* grid, double scale,
                              int mode) {
  const int w = CanvasWidth(), h = CanvasHeight();
  if (IsRectKind()) {
    double x, y;
    DizovSnapShape(align, grid, scale, w, h, mode, rect.x, rect.y, &x, &y);
    rect.x = SatInt(x);
    rect.y = SatInt(y);
  } else if (prop.TypePolygon()) {
    // Each point snaps on its own, so the polygon can change shape and not just place. Strokes are
    // not snapped at all.
    for (auto& p : points) DizovSnapShape(align, grid, scale, w, h, mode, p.x, p.y, &p.x, &p.y);
  }
}

// With keepPosition the points scale about the upper left corner of their bounds, otherwise about
// the canvas origin. For x values 10 and 30 and sx = 2 that gives 10 and 50, or 20 and 60.
void CDizovVector::Resample(double sx, double sy, bool keepPosition) {
  const double m = (sx + sy) * 0.5;
  auto position = [&] {
    if (keepPosition) return;
    rect.x = SatInt(rect.x * sx);
    rect.y = SatInt(rect.y * sy);
  };
  auto scalePoints = [&](auto& pts) {
    // False tells the caller that there was nothing to scale, and the line width then stays as it
    // is.
    if (pts.empty()) return false;
    double ax = 0, ay = 0;
    if (keepPosition) {
      ax = pts.front().x, ay = pts.front().y;
      for (const auto& p : pts) ax = std::min(ax, p.x), ay = std::min(ay, p.y);
    }
    for (auto& p : pts) {
      p.x = (p.x - ax) * sx + ax;
      p.y = (p.y - ay) * sy + ay;
    }
    return true;
  };
  switch (prop.type) {
    case VECTOR_RECT:
    case VECTOR_ELLIPSE:
    case VECTOR_FRAME_RECT:
    case VECTOR_3D:
      position();
      rect.width = SatInt(rect.width * sx);
      rect.height = SatInt(rect.height * sy);
      // Comes after the new size has been stored in rect.
      if (prop.type == VECTOR_3D) Update3D();
      break;
    case VECTOR_IMAGE:
      position();
      // The pixels and the rectangle's size stay; only the zoom changes, so repeated resampling
      // does not degrade the picture.
      prop.zoomx *= sx;
      prop.zoomy *= sy;
      break;
    case VECTOR_TEXT:
      position();
      break;
    case VECTOR_POLYGON:
    case VECTOR_FRAME:
    case VECTOR_LINE:
      // A polygon is filled and has no line width to scale; frames and lines use the mean of the
      // two factors.
      if (scalePoints(points) && prop.type != VECTOR_POLYGON) {
        prop.lineWidth = SatInt(m * prop.lineWidth);
      }
      break;
    case VECTOR_STROKE:
      if (scalePoints(strokePoints)) prop.lineWidth = SatInt(m * prop.lineWidth);
      break;
    default:
      break;
  }
}

void CDizovVector::MoveCenter() {
  if (!CanMoveCenter()) return;
  const int w = CanvasWidth(), h = CanvasHeight();
  if (IsRectKind()) {
    // The halving is in integers: a width of 5 on a canvas of 100 gives 50 - 2 = 48.
    rect.x = SatInt(w * 0.5 - rect.width / 2);
    rect.y = SatInt(h * 0.5 - rect.height / 2);
    return;
  }
  auto centre = [&](auto& pts) {
    if (pts.empty()) return;
    double sx = 0, sy = 0;
    // Centres the mean of the points, not their bounds. For x values 0, 0 and 30 on a canvas 100
    // wide the mean is 10, so all move by 40, to 40, 40 and 70.
    for (const auto& p : pts) sx += p.x, sy += p.y;
    const double dx = w * 0.5 - sx / double(pts.size());
    const double dy = h * 0.5 - sy / double(pts.size());
    for (auto& p : pts) p.x += dx, p.y += dy;
  };
  if (prop.TypePolygon()) centre(points);
  if (prop.TypeStroke()) centre(strokePoints);
}

namespace {

enum class Turn { kRight, kLeft, kHalf, kMirror, kUpsideDown };

}  // namespace

// The shared body of the five turns: points, the placing rectangle, then the pictures.
template <int K>
static void TurnObject(CDizovVector& v, int W, int H) {
  constexpr auto t = Turn(K);
  ForVectorPoints(v, [&](double& x, double& y) {
    // Both old values are saved first, because the quarter turns build each coordinate from the
    // other one.
    const double ox = x, oy = y;
    switch (t) {
      // On a 100 x 50 canvas the point (10, 20) goes to (50 - 20, 10) = (30, 10) on the turned 50
      // x 100 canvas.
      case Turn::kRight: x = H - oy, y = ox; break;
      case Turn::kLeft: x = oy, y = W - ox; break;
      case Turn::kHalf: x = W - ox, y = H - oy; break;
      case Turn::kMirror: x = W - ox; break;
      case Turn::kUpsideDown: y = H - oy; break;
    }
  });
  const bool image = v.prop.type == VECTOR_IMAGE;
  if (v.prop.TypeRect()) {
    // Images are placed by their displayed size; the repeats do not enter.
    const bool byY = t == Turn::kHalf || t == Turn::kUpsideDown;
    // Kinds other than images use their rectangle's size as it is. For an image, b turns it into
    // the displayed size: mirrored on a canvas 1000 wide, x = 100 and width 200 with b = 2 give
    // 1000 - (400 + 100) = 500.
    const double b = image ? (byY ? v.prop.zoomy : v.prop.zoomx) * v.DpiRatio() : 1.0;
    NRECT& r = v.rect;
    const NRECT o = r;
    switch (t) {
      case Turn::kRight:
        // The old lower left corner becomes the new upper left one, hence y plus height in the
        // formula, and width and height change places.
        r.Set(SatInt(H - (o.height * b + o.y)), o.x, o.height, o.width);
        break;
      case Turn::kLeft:
        r.Set(o.y, SatInt(W - (o.width * b + o.x)), o.height, o.width);
        break;
      case Turn::kHalf:
        r.x = SatInt(W - (o.width * b + o.x));
        r.y = SatInt(H - (o.height * b + o.y));
        break;
      case Turn::kMirror: r.x = SatInt(W - (o.width * b + o.x)); break;
      case Turn::kUpsideDown: r.y = SatInt(H - (o.height * b + o.y)); break;
    }
  }
  if (image) {
    auto turn = [](auto& img) {
      using Img = std::remove_reference_t<decltype(img)>;
      if constexpr (t == Turn::kMirror) {
        MirrorTile(img, nullptr);
      } else if constexpr (t == Turn::kUpsideDown) {
        UpsideDownTile(img, nullptr);
      } else {
        Img scratch;
        if constexpr (t == Turn::kRight) RotRightTile(img, scratch, nullptr);
        if constexpr (t == Turn::kLeft) RotLeftTile(img, scratch, nullptr);
        if constexpr (t == Turn::kHalf) Rot180Tile(img, scratch, nullptr);
      }
    };
    // All three depths are turned without asking bpp which of them holds the content.
    turn(v.image32);
    turn(v.image8);
    turn(v.image1);
    // Rebuilds the mipmaps and both thumbnails from the turned picture.
    v.OnImageUpdate();
    return;
  }
  // The remaining kinds get just their existing thumbnails turned, with no redraw.
  auto turnThumb = [](auto& img) {
    using Img = std::remove_reference_t<decltype(img)>;
    const NRECT whole(0, 0, img.Width(), img.Height());
    Img scratch;
    if constexpr (t == Turn::kRight) RotRight(&img, &scratch, nullptr);
    if constexpr (t == Turn::kLeft) RotLeft(&img, &scratch, nullptr);
    if constexpr (t == Turn::kHalf) Rot180(&img, &scratch, nullptr);
    if constexpr (t == Turn::kMirror) Mirror(&img, &whole, nullptr);
    if constexpr (t == Turn::kUpsideDown) UpsideDown(&img, &whole, nullptr);
  };
  turnThumb(v.thumb32);
  turnThumb(v.thumb8);
}

// The canvas size is read from the document at the time of the call, so objects must be turned
// before a quarter turn swaps the document's width and height.
void CDizovVector::RotRight() { TurnObject<int(Turn::kRight)>(*this, CanvasWidth(), CanvasHeight()); }
void CDizovVector::RotLeft() { TurnObject<int(Turn::kLeft)>(*this, CanvasWidth(), CanvasHeight()); }
void CDizovVector::Rot180() { TurnObject<int(Turn::kHalf)>(*this, CanvasWidth(), CanvasHeight()); }
void CDizovVector::Mirror() {
  TurnObject<int(Turn::kMirror)>(*this, CanvasWidth(), CanvasHeight());
}
void CDizovVector::UpsideDown() {
  TurnObject<int(Turn::kUpsideDown)>(*this, CanvasWidth(), CanvasHeight());
}

}  // namespace kelm
