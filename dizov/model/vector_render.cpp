// Outlines of a vector object under a render description, and drawing from them.
#include <algorithm>
#include <cmath>

#include "dizov/model/dizov_core.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/vector_detail.h"
#include "dizov/model/vector_object.h"
#include "kelm/base/geom.h"
#include "kelm/base/math_bezier_path.h"
#include "kelm/base/math_points.h"
#include "kelm/base/math_shape.h"
#include "kelm/base/numeric.h"
#include "kelm/base/sys.h"
#include "kelm/fill/draw_line.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/fill/polygon_info.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/texmap.h"

namespace kelm {

using vector_detail::SatInt;

namespace {

using Points = CDizovVector::Points;
using Tile32 = CDizovVector::TileImage32;

constexpr TBpp32 kMarginRed = TBpp32::FromValue(0xFFFF0000u);
constexpr TBpp32 kWhite = TBpp32::FromValue(0xFFFFFFFFu);

// With x = 10, offsetX 5, scaleX 2 and originX 100 the result is (10 + 5) * 2 + 100 = 130: the
// drag offset is scaled with the document, the origin is added in target pixels.
CVector2<double> Map(const CRenderVectorInfo* info, double x, double y) {
  return {(x + info->offsetX) * info->scaleX + info->originX,
          (y + info->offsetY) * info->scaleY + info->originY};
}

// Works on a copy, since the cache arrives const and can then serve renders with different row
// shifts.
Points Shifted(const Points& pts, int rowShift) {
  Points out(pts);
  for (auto& p : out) p.y += rowShift;
  return out;
}

// Strength can come from either argument: RenderRect passes opacity 255 and puts its own in
// color.a, while the frame margin passes 48 with an opaque colour.
void FillBlock(Tile32* t, TBltType type, uint8_t opacity, TBpp32 color, int x, int y, int w,
               int h) {
  CBltInfo<TBpp32> bi;
  bi.type = type;
  bi.opacity = opacity;
  bi.color = color;
  t->Fill(&bi, x, y, w, h);
}

// Fewer than three points enclose no area; the guard also covers the empty outline of kinds for
// which GetVectorCache builds none.
bool Fill(const CPolygonInfo& pi, Tile32* t, const Points& outline, TBpp32 color, int opacity) {
  if (outline.size() < 3) return false;
  return FillPolygon(&pi, t, outline, color, opacity);
}

}  // namespace

// For levels 1 to 9, s lies in (0.5, 1]. With g = 0.2, k = 1 fails (0.25 < g <= 0.5), k = 2
// matches (0.125 < g <= 0.25) and s = 0.2 * 4 = 0.8. Exactly 0.5 goes to level 1 with s = 1, which
// lets RenderImageText copy pixels instead of resampling. At level 0, s is g itself and may exceed
// 1.
int VectorImageLevel(double g, double* s) {
  if (g > 0.5) {
    *s = g;
    return 0;
  }
  // Halving is exact in binary floating point, so the interval bounds carry no rounding error.
  double hi = 0.5;  // 0.5^k
  for (int k = 1; k <= 9; ++k, hi *= 0.5) {
    if (g > hi * 0.5 && g <= hi) {
      *s = std::ldexp(g, k);
      return k;
    }
  }
  *s = 1.0;
  // Zero, negative and NaN scales end here too, because every comparison above fails for them. The
  // result must be tested before it is used as an index into the levels.
  return -1;
}

void CDizovVector::GetVectorCache(CDizovVectorCache& c) const {
  const CRenderVectorInfo identity;
  GetVectorCache(c, &identity);
}

// Clears all three lists before anything else, so a null info, a stroke, a comic page or an object
// without a kind leaves an empty cache and nothing of an earlier build survives.
void CDizovVector::GetVectorCache(CDizovVectorCache& c, const CRenderVectorInfo* info) const {
  c.anchors.clear();
  c.outline.clear();
  c.contours.clear();
  if (info == nullptr) return;
  // The size is only scaled; offset and origin enter through the mapped corner. With rect.x 10,
  // width 40, scaleX 2 and no offset or origin, xy.x is 20, W is 80 and the centre cx is 60.
  const double W = rect.width * info->scaleX, H = rect.height * info->scaleY;
  const CVector2<double> xy = Map(info, rect.x, rect.y);
  const double cx = xy.x + W * 0.5, cy = xy.y + H * 0.5;
  const CVector2<double> offset{info->offsetX, info->offsetY};
  // Nine anchors: the eight handles and the first one again, so that Anchor2, which takes
  // midpoints of consecutive handles, also gets one for the closing side. The handles belong to
  // the unrotated rectangle even when the outline is turned by rot.
  auto rectHandles = [&] {
    for (int k = 0; k < 8; ++k) c.anchors.push_back(RectVertex(k) + offset);
    c.anchors.push_back(RectVertex(0) + offset);
  };
  // An open line passes false: it has no edge from its last point back to the first, so it must
  // not get a midpoint there.
  auto pointHandles = [&](bool close) {
    for (const auto& p : points) c.anchors.push_back(p + offset);
    if (close && !points.empty()) c.anchors.push_back(points.front() + offset);
  };
  auto mapped = [&] {
    Points out;
    out.reserve(points.size());
    for (const auto& p : points) out.push_back(Map(info, p.x, p.y));
    return out;
  };
  // A frame is at least one target pixel wide: lineWidth 4 at scaleX 0.1 would be 0.4 and becomes
  // 1. VECTOR_LINE passes its scaled width without this minimum.
  const double frameWidth = std::max(1.0, info->scaleX * prop.lineWidth);
  CShape shape;
  switch (prop.type) {
    case VECTOR_RECT:
      if (prop.round) {
        shape.RoundRect(cx, cy, W, H, rot, prop.roundRate);
      } else {
        shape.Rect(cx, cy, W, H, rot);
      }
      c.outline = std::move(shape.vertices);
      rectHandles();
      break;
    case VECTOR_IMAGE:
    case VECTOR_TEXT:
    case VECTOR_3D:
      shape.Rect(cx, cy, W, H, rot);
      c.outline = std::move(shape.vertices);
      rectHandles();
      break;
    case VECTOR_ELLIPSE:
      shape.Ellipse(cx, cy, W, H, rot);
      c.outline = std::move(shape.vertices);
      rectHandles();
      break;
    case VECTOR_POLYGON:
      c.outline = mapped();
      // Rounding starts from the mapped points and replaces them with the vertices of the curve,
      // so the outline's size and indices no longer match `points`; the anchors still do.
      if (prop.round && !c.outline.empty()) {
        CBezierPath path;
        path.CreateShape(c.outline, prop.roundRate);
        c.outline.clear();
        path.ExportVertex(c.outline);
      }
      pointHandles(true);
      break;
    // Built from the four upright corners, so rot has no effect on a rectangular frame.
    case VECTOR_FRAME_RECT: {
      const double x0 = xy.x, y0 = xy.y;
      const Points corners{{x0, y0}, {x0 + W, y0}, {x0 + W, y0 + H}, {x0, y0 + H}};
      CShape2 frame;
      frame.Frame(corners, frameWidth, true);
      c.contours = std::move(frame.contours);
      rectHandles();
      break;
    }
    case VECTOR_LINE:
      shape.NLine(mapped(), info->scaleX * prop.lineWidth);
      c.outline = std::move(shape.vertices);
      pointHandles(false);
      break;
    case VECTOR_FRAME:
      if (!points.empty()) {
        CShape2 frame;
        frame.Frame(mapped(), frameWidth, true);
        c.contours = std::move(frame.contours);
      }
      pointHandles(true);
      break;
    default:
      break;
  }
}

// Overwrites the object's own cache, so two threads must not use this overload on one object at
// the same time. Concurrent renders each bring a cache to the other overload.
bool CDizovVector::RenderObject(TileImage32* target, const CRenderVectorInfo* info,
                                int rowShift) {
  if (info == nullptr) return false;
  GetVectorCache(cache, info);
  return RenderObject(target, info, cache, rowShift, -1);
}

// The cache must have been built with the same info, because the image, frame and 3D helpers read
// info again beside it. The result is true whenever target and info are given: what the helpers
// return is dropped, so true does not mean that something was drawn.
bool CDizovVector::RenderObject(TileImage32* target, const CRenderVectorInfo* info,
                                const CDizovVectorCache& c, int rowShift, int slot) {
  if (target == nullptr || info == nullptr) return false;
  const uint64_t start = NTick();
  // LAYER_AA_OFF beats the object's own flag, LAYER_AA_ON forces anti-aliasing, and otherwise
  // prop.aa decides.
  const bool aa = (prop.aa || info->aa == LAYER_AA_ON) && info->aa != LAYER_AA_OFF;
  CPolygonInfo pi(aa);
  switch (prop.type) {
    case VECTOR_RECT: RenderRect(target, info, c, pi, rowShift); break;
    case VECTOR_ELLIPSE: RenderEllipse(target, info, c, pi, rowShift); break;
    case VECTOR_POLYGON: RenderPolygon(target, info, c, pi, rowShift); break;
    case VECTOR_LINE: RenderLine(target, info, c, pi, rowShift); break;
    case VECTOR_STROKE: RenderStroke(target, info, c, pi, rowShift); break;
    case VECTOR_FRAME:
    case VECTOR_FRAME_RECT: RenderFrame(target, info, c, pi, rowShift); break;
    case VECTOR_IMAGE:
    case VECTOR_TEXT: RenderImageText(target, info, c, pi, rowShift, slot); break;
    case VECTOR_COMIC: RenderComic(target, info, c, pi, rowShift); break;
    case VECTOR_3D: Render3D(target, info, c, pi, rowShift, slot); break;
    default: break;
  }
  // Concurrent renders overwrite one another, so this is the time of whichever finished last, not
  // a sum. Relaxed order is enough because no other data is published through it.
  renderTicks.store(NTick() - start, std::memory_order_relaxed);
  return true;
}

bool CDizovVector::RenderRect(TileImage32* t, const CRenderVectorInfo*,
                              const CDizovVectorCache& c, CPolygonInfo& pi, int rowShift) {
  // Corners 0, 1 and 3 are read by index below.
  if (c.outline.size() < 4) return false;
  const Points o = Shifted(c.outline, rowShift);
  if (rot != 0 || prop.round) return Fill(pi, t, o, prop.color, prop.alpha);
  // An unturned, unrounded rectangle is a block: no scan conversion, no anti-aliasing.
  const int x = SatInt(std::floor(o[0].x)), y = SatInt(std::floor(o[0].y));
  // The start is rounded down and the size up: a left edge of 10.3 with width 4.2 becomes x = 10,
  // w = 5.
  const int w = SatInt(std::ceil(o[1].x - o[0].x)), h = SatInt(std::ceil(o[3].y - o[0].y));
  TBpp32 color = prop.color;
  color.a = prop.alpha;
  // The opacity travels in the colour's alpha, so the blit's own opacity stays 255 and is not
  // applied on top of it. A fully opaque rectangle can simply overwrite the target.
  FillBlock(t, prop.alpha == 255 ? BLT_COPY : BLT_NORMAL_DA, 255, color, x, y, w, h);
  return true;
}

bool CDizovVector::RenderEllipse(TileImage32* t, const CRenderVectorInfo*,
                                 const CDizovVectorCache& c, CPolygonInfo& pi, int rowShift) {
  return Fill(pi, t, Shifted(c.outline, rowShift), prop.color, prop.alpha);
}

bool CDizovVector::RenderPolygon(TileImage32* t, const CRenderVectorInfo*,
                                 const CDizovVectorCache& c, CPolygonInfo& pi, int rowShift) {
  // The rule matters only where the outline crosses itself: the centre of a five-pointed star
  // drawn in one stroke stays empty under even-odd and is filled under non-zero.
  if (!prop.oddEven) pi.SetNonZero();
  return Fill(pi, t, Shifted(c.outline, rowShift), prop.color, prop.alpha);
}

bool CDizovVector::RenderLine(TileImage32* t, const CRenderVectorInfo*,
                              const CDizovVectorCache& c, CPolygonInfo& pi, int rowShift) {
  // The outline of a wide polyline can overlap itself where the line bends back or crosses;
  // non-zero keeps such places filled, where even-odd could leave holes.
  pi.SetNonZero();
  return Fill(pi, t, Shifted(c.outline, rowShift), prop.color, prop.alpha);
}

bool CDizovVector::RenderStroke(TileImage32* t, const CRenderVectorInfo*,
                                const CDizovVectorCache& c, CPolygonInfo& pi, int rowShift) {
  // The cache holds no outline for strokes, so nothing is drawn.
  pi.SetNonZero();
  return Fill(pi, t, Shifted(c.outline, rowShift), prop.color, prop.alpha);
}

// The margin guides are drawn first and the border last, so the border lies on top. The fill rule
// is not switched to non-zero here: outer and inner contour go into one even-odd fill, which
// leaves the inside of the panel open.
bool CDizovVector::RenderFrame(TileImage32* t, const CRenderVectorInfo* info,
                               const CDizovVectorCache& c, CPolygonInfo& pi, int rowShift) {
  double rx, ry, rw, rh;
  // Straight panel borders stay crisp whatever the layer asks.
  if (prop.type == VECTOR_FRAME_RECT || IsRect(points, &rx, &ry, &rw, &rh)) pi.SetAA(false);
  std::vector<Points> contours;
  contours.reserve(c.contours.size());
  for (const auto& k : c.contours) contours.push_back(Shifted(k, rowShift));
  // The guides are measured from the inner contour, index 1, so both contours must exist.
  if (info->showFrameMargin && contours.size() >= 2) {
    int mx = 0, my = 0;
    if (core != nullptr && core->system != nullptr) {
      const CDizovSystem& s = *core->system;
      if (s.frameMarginUnit == 1) {
        mx = s.frameMarginX;
        my = s.frameMarginY;
      } else {
        // In this unit the settings are millimetres: dividing by 10 gives the centimetres Cm2Pixel
        // takes.
        mx = SatInt(Cm2Pixel(s.frameMarginX / 10.0, CanvasDpi())) + 1;
        my = SatInt(Cm2Pixel(s.frameMarginY / 10.0, CanvasDpi())) + 1;
      }
    }
    const Points& inner = contours[1];
    const double tw = t->Width(), th = t->Height();
    double X, Y, Wi, Hi;
    if (IsRect(inner, &X, &Y, &Wi, &Hi)) {
      // Each edge gets a guide two pixels thick across the whole target. With X = 100 and Wi = 50
      // the vertical lines stand at 99, 100, 150 and 149.
      for (double x : {X - 1, X, X + Wi, X + Wi - 1}) DrawLine(t, x, 0.0, x, th, kMarginRed, 128);
      for (double y : {Y - 1, Y, Y + Hi, Y + Hi - 1}) DrawLine(t, 0.0, y, tw, y, kMarginRed, 128);
      FillBlock(t, BLT_NORMAL_DA, 48, kMarginRed, SatInt(X - mx), SatInt(Y - my),
                SatInt(Wi + 2.0 * mx), SatInt(Hi + 2.0 * my));
    } else {
      const int v = info->frameVertex;
      // The index comes from the caller and is applied to the inner contour, whose length need not
      // equal that of `points`, so both ends are checked. With the default of -1 no cross is
      // drawn.
      if (v >= 0 && v < int(inner.size())) {
        const double vx = inner[size_t(v)].x, vy = inner[size_t(v)].y;
        for (double x : {vx, vx + 1}) DrawLine(t, x, 0.0, x, th, kMarginRed, 128);
        for (double y : {vy, vy + 1}) DrawLine(t, 0.0, y, tw, y, kMarginRed, 128);
      }
      Points grown;
      // If the contour cannot be extended, only the tint is left out; the border below is still
      // drawn.
      if (CPoints::ExtendPoints(inner, grown, mx, my)) Fill(pi, t, grown, kMarginRed, 48);
    }
  }
  return FillPolygon(&pi, t, contours, prop.color, prop.alpha);
}

bool CDizovVector::RenderImageText(TileImage32* t, const CRenderVectorInfo* info,
                                   const CDizovVectorCache& c, CPolygonInfo&, int rowShift,
                                   int slot) {
  if (prop.type == VECTOR_TEXT && info->hideText) return false;
  if (c.outline.empty()) return false;
  // Only the first corner of the outline is used. The drawn size follows from the chosen level and
  // the scale, not from the other corners.
  const double px = c.outline[0].x, py = c.outline[0].y + rowShift;
  CBltInfo<TBpp32> bi;
  bi.cacheSlot = slot;
  bi.type = BLT_NORMAL_DA;
  bi.opacity = prop.alpha;
  const bool image = prop.type == VECTOR_IMAGE;
  const int rows = image ? std::max(1, prop.repeaty) : 1;
  const int cols = image ? std::max(1, prop.repeatx) : 1;
  // With zoomx 1, a DpiRatio of 2 and scaleX 0.1, g is 0.2, which selects level 2 with s = 0.8.
  // Text takes no part in the dpi ratio.
  double g = prop.zoomx * info->scaleX;
  if (image) g *= DpiRatio();
  double s = 1.0;
  const int level = VectorImageLevel(g, &s);
  // The blit position of copy (r, c) of a w x h level image drawn at its own size.
  auto at = [&](int r, int k, int w, int h, int* x, int* y) {
    *x = SatInt(std::floor(double(k) * w + px));
    *y = SatInt(std::floor(double(r) * h + py));
  };
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < cols; ++k) {
      if (bpp == 32) {
        // Level -1 gives no image, so copies too small for the smallest level are skipped.
        TileImage32* L = level == 0 ? &image32 : level > 0 ? mipmap32.levels[level] : nullptr;
        if (L == nullptr) continue;
        const int lw = L->Width(), lh = L->Height();
        int x, y;
        // The exact comparison works because s is exactly 1 when g is a power of two from 1 down
        // to 1/512; those scales need no resampling.
        if (s == 1.0) {
          at(r, k, lw, lh, &x, &y);
          BltRect(&bi, *t, x, y, *L, 0, 0, lw, lh);
          continue;
        }
        // Each copy's place is floored from its own product rather than by adding up floored
        // widths, so rounding does not accumulate: with s * lw = 10.4 and px = 0 the copies start
        // at 0, 10, 20 and 31.
        const double x0 = SatInt(std::floor(k * s * lw + px));
        const double y0 = SatInt(std::floor(r * s * lh + py));
        const double sw = std::floor(s * lw), sh = std::floor(s * lh);
        CTexmapVertex q;
        q.Add(x0, y0, 0, 0);
        q.Add(x0 + sw, y0, lw, 0);
        q.Add(x0 + sw, y0 + sh, lw, lh);
        q.Add(x0, y0 + sh, 0, lh);
        CTexmapInfo ti;
        ti.opacity = prop.alpha;
        // A whole-number scale only repeats pixels, so nearest keeps them sharp; any fraction is
        // interpolated.
        ti.filter = s != std::floor(s) ? PGF_Bilinear : PGF_Nearest;
        Texmap<TileImage32, TileImage32>(&ti, t, L, nullptr, &q);
      } else if (bpp == 8) {
        TileImage8* L = level == 0 ? &image8 : level > 0 ? mipmap8.levels[level] : nullptr;
        if (L == nullptr) continue;
        bi.color = prop.color;
        int x, y;
        at(r, k, L->Width(), L->Height(), &x, &y);
        BltRect(&bi, *t, x, y, *L, 0, 0, L->Width(), L->Height());
      } else if (bpp == 1) {
        bi.color = prop.color;
        int x, y;
        if (level >= 1) {
          TileImage8* L = mipmap1.levels[level];
          at(r, k, L->Width(), L->Height(), &x, &y);
          BltRect(&bi, *t, x, y, *L, 0, 0, L->Width(), L->Height());
        } else {
          at(r, k, image1.Width(), image1.Height(), &x, &y);
          BltRect(&bi, *t, x, y, image1, 0, 0, image1.Width(), image1.Height());
        }
      }
    }
  }
  return true;
}

bool CDizovVector::Render3D(TileImage32* t, const CRenderVectorInfo* info,
                            const CDizovVectorCache&, CPolygonInfo&, int rowShift, int slot) {
  if (info->hideGuides) return false;
  NRECT r = rect;
  r.Move(SatInt(info->originX), SatInt(info->originY));
  r.Move(SatInt(info->scaleX * info->offsetX), SatInt(info->scaleY * info->offsetY));
  r.Move(0, rowShift);
  // The white ground is written at full strength before the picture, so a prop.alpha below 255
  // fades the scene towards white and not towards what lies beneath the object.
  FillBlock(t, BLT_COPY, 255, kWhite, r.x, r.y, r.width, r.height);
  CBltInfo<TBpp32> bi;
  bi.cacheSlot = slot;
  bi.type = BLT_NORMAL_DA;
  bi.opacity = prop.alpha;
  BltRect(&bi, *t, r.x, r.y, image32, 0, 0, image32.Width(), image32.Height());
  return true;
}

void CDizovVector::DrawLineX2(TileImage32* t, int x0, int y0, int x1, int y1, TBpp32 c,
                              uint8_t o) {
  // Suits flat lines: the shifted copy of a vertical line falls on the same column, adds no width
  // and, with o below 255, blends twice over the shared pixels.
  for (int d : {0, -1}) DrawLine(t, x0, y0 + d, x1, y1 + d, c, o);
}
void CDizovVector::DrawLineX3(TileImage32* t, int x0, int y0, int x1, int y1, TBpp32 c,
                              uint8_t o) {
  for (int d : {1, 0, -1}) DrawLine(t, x0, y0 + d, x1, y1 + d, c, o);
}
void CDizovVector::DrawLineY2(TileImage32* t, int x0, int y0, int x1, int y1, TBpp32 c,
                              uint8_t o) {
  // The sideways counterpart for steep lines; a horizontal line would gain no thickness here.
  for (int d : {0, -1}) DrawLine(t, x0 + d, y0, x1 + d, y1, c, o);
}
void CDizovVector::DrawLineY3(TileImage32* t, int x0, int y0, int x1, int y1, TBpp32 c,
                              uint8_t o) {
  for (int d : {1, 0, -1}) DrawLine(t, x0 + d, y0, x1 + d, y1, c, o);
}

}  // namespace kelm
