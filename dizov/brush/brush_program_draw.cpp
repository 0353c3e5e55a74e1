// Where a script's shapes go: by the script's drawing mode and the layer's depth into the
// stroke's colour buffer, its density buffer or the layer, directly or, under a selection or
// while erasing, through a scratch image that the selection thins before it is blended on.
#include <algorithm>
#include <cmath>

#include "dizov/brush/brush_engine.h"
#include "dizov/brush/brush_program.h"
#include "dizov/brush/brush_script_state.h"
#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/image/math_circle_sample.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

namespace {

using Tile64 = CImageTile<CImage64, 128>;
using Tile32 = CImageTile<CImage32, 128>;
using Tile8 = CImageTile<CImage8, 128>;
using Tile1 = CImageTile<CImage1, 128>;

// The selection value v (0..255) applied to an opacity: (v·o + 1 + ((v·o + 1) >> 8)) >> 8.
int SelectOpacity(int opacity, int v) {
  // For values 0..255 this is a whole-number division by 255, rounded down, without a divide.
  // Opacity 200 with v = 128: t = 25600, and (25601 + 100) >> 8 = 100. At v = 255 the opacity
  // comes back unchanged, and at v = 0 it becomes 0.
  const int t = opacity * v;
  return (t + 1 + ((t + 1) >> 8)) >> 8;
}

// Clears the scratch cells under r (the scratch image is empty everywhere else).
template <class I>
void ClearCells(I& image, const NRECT& r) {
  // Without this check a zero width would still give a last column to clear, since the bounds
  // below come from x + width - 1.
  if (r.width <= 0 || r.height <= 0) return;
  // Whole 128-pixel cells are cleared, so x = 100 with width 60 clears columns 0 and 1 (159 / 128
  // = 1). The bounds are held to the image; a rectangle past the right or lower edge gives a first
  // index above the last, and the loops do nothing.
  const int c0 = std::max(r.x, 0) / 128, r0 = std::max(r.y, 0) / 128;
  const int c1 = std::min(r.x + r.width - 1, image.Width() - 1) / 128;
  const int r1 = std::min(r.y + r.height - 1, image.Height() - 1) / 128;
  for (int row = r0; row <= r1; ++row) {
    for (int c = c0; c <= c1; ++c) image.ClearTile(c, row);
  }
}

// One shape in layer coordinates, drawn into any tiled image moved by (dx, dy). `value` is the
// pixel to paint and `alpha` the opacity on the image's scale; `above` keeps the larger value
// (density targets).
struct Shape {
  enum Kind { kRect, kPolygons } kind = kRect;
  NRECT rect;  // kRect: the rectangle; always: the area it may touch (layer coordinates)
  // Borrowed: the point lists must outlive each Draw of the shape. Stays null for a rectangle.
  const std::vector<std::vector<CVector2<double>>>* polygons = nullptr;
  bool antialias = true;

  // One body serves the colour, grey and 1-bit images; the pixel type picks the blend at compile
  // time. The caller scales alpha to the image: 0..255, or 0..65535 for 64-bit pixels.
  template <class I>
  void Draw(I& image, int dx, int dy, TImagePixel<I> value, int alpha, bool above) const {
    if (kind == kRect) {
      CBltInfo<TImagePixel<I>> info;
      info.color = value;
      info.opacity = static_cast<typename CBltInfo<TImagePixel<I>>::TChannel>(alpha);
      // OR with a 0 bit would leave set pixels as they are, so painting 0 has to copy instead.
      if constexpr (std::is_same_v<TImagePixel<I>, TBpp1>) {
        info.type = (value.v & 1) != 0 ? BLT_OR : BLT_COPY;
      } else if constexpr (std::is_same_v<TImagePixel<I>, TBpp8>) {
        info.type = above ? BLT_ABOVE : BLT_NORMAL;
      } else {
        info.type = BLT_NORMAL_DA;
      }
      image.Fill(&info, rect.x + dx, rect.y + dy, rect.width, rect.height);
      return;
    }
    CPolygonInfo info(antialias);
    info.SetNonZero();
    info.above = above;
    // With no offset the caller's points are used directly, which spares copying every list.
    if (dx == 0 && dy == 0) {
      FillPolygon(&info, &image, *polygons, value, alpha);
      return;
    }
    // The points belong to the caller and may be drawn again, so the offset goes into a copy.
    std::vector<std::vector<CVector2<double>>> moved = *polygons;
    for (auto& poly : moved) {
      for (auto& p : poly) {
        p.x += dx;
        p.y += dy;
      }
    }
    FillPolygon(&info, &image, moved, value, alpha);
  }
};

// Draws through a scratch image: the shape into it, the selection (when there is one) thinning
// it by `thin`, then blended onto the target with `info`, then the scratch cells cleared.
template <class W, class D>
void ThroughScratch(W& work, D& target, int tdx, int tdy, const Shape& shape,
                    TImagePixel<W> value, int alpha, bool above, Tile8* select, int sdx,
                    int sdy, TBltType thin, CBltInfo<TImagePixel<D>>& info) {
  // The shape goes in unmoved: the scratch image shares the shape's coordinates, while (tdx, tdy)
  // leads from there to the target and (sdx, sdy) to the selection.
  shape.Draw(work, 0, 0, value, alpha, above);
  NRECT r = shape.rect;
  if (select != nullptr) {
    // Thinning happens in the scratch image, before the blend, so the target's existing pixels are
    // never touched by the selection itself.
    CBltInfo<TImagePixel<W>> t;
    t.type = thin;
    BltRect(&t, work, r.x, r.y, *select, r.x + sdx, r.y + sdy, r.width, r.height);
  }
  BltRect(&info, target, r.x + tdx, r.y + tdy, work, r.x, r.y, r.width, r.height);
  // The next shape relies on an empty scratch image; anything left here would be blended onto the
  // target a second time. shape.rect must therefore cover everything the shape painted.
  ClearCells(work, r);
}

// As used below, 0 draws into the stroke's colour buffer, 1 into the density buffer and 2 into the
// layer. An 8-bit layer has no colour buffer here, so 0 and 2 both paint the layer; a 1-bit layer
// is painted directly in all three modes.
int DrawModeNow() { return CDizovBrushScriptState::Mode(); }

// The rule table for rectangles and polygons.
void DrawByRules(CDizovBrush* b, Shape& shape, TBpp32 color, int opacity) {
  // Picks target, offset and blend from mode and layer kind, then either draws directly or goes
  // through ThroughScratch. shape.rect must already be in layer coordinates and cover the whole
  // shape.
  CDizovBrushBuffer& buf = b->Buffer();
  CDizovBrushProgramParam& p = b->ProgramParam();
  const int mode = DrawModeNow();
  const int kind = b->LayerType();
  const int ox = b->LayerOfsX(), oy = b->LayerOfsY();
  Tile8* select = buf.select;
  const bool erase = b->TmpEraser();
  shape.antialias = p.antialias;
  if (mode < 0 || mode > 2) return;
  // A scratch image works in layer coordinates; a canvas-size target is reached through the
  // layer offset.
  if (mode == 1 && (kind == LAYER_KIND_64 || kind == LAYER_KIND_32 || kind == LAYER_KIND_8)) {
    // Without a density buffer a mode 1 shape is dropped; it does not fall through to the layer.
    if (buf.density == nullptr) return;
    Tile8& dens = buf.density->dens8;
    if (select != nullptr && p.workDensity != nullptr) {
      // The density scratch is canvas-sized: the shape goes in at canvas coordinates.
      Shape moved = shape;
      // The rectangle moves together with the points because ThroughScratch uses it to thin, blend
      // and clear. With an offset of (30, 0), a shape at x = 10 is handled at x = 40 in all three
      // images.
      moved.rect.Move(ox, oy);
      std::vector<std::vector<CVector2<double>>> polys;
      if (shape.kind == Shape::kPolygons) {
        // This copy holds the moved points and has to live until ThroughScratch returns, since
        // moved only points at it.
        polys = *shape.polygons;
        for (auto& poly : polys) {
          for (auto& q : poly) {
            q.x += ox;
            q.y += oy;
          }
        }
        moved.polygons = &polys;
      }
      // Density takes no colour: the shape is painted as 255 at the given opacity, and the larger
      // of old and new value stays. Scratch, density and selection all use canvas coordinates,
      // hence the zero offsets.
      CBltInfo<TBpp8> info;
      info.type = BLT_ABOVE;
      ThroughScratch(*p.workDensity, dens, 0, 0, moved, TBpp8{255}, opacity, true, select, 0, 0,
                     BLT_SUB_I, info);
    } else {
      shape.Draw(dens, ox, oy, TBpp8{255}, opacity, true);
    }
    return;
  }
  switch (kind) {
    case LAYER_KIND_64: {
      // Mode 1 has returned above, so this is either the canvas-sized stroke buffer, reached by
      // adding the layer offset, or the layer itself with no offset.
      Tile64* target = mode == 0 ? buf.densU64[0] : buf.layer64;
      const int dx = mode == 0 ? ox : 0, dy = mode == 0 ? oy : 0;
      if (target == nullptr) return;
      const TBpp64 c = Bpp64(color);
      if (select != nullptr && p.work64 != nullptr) {
        CBltInfo<TBpp64> info;
        info.type = BLT_NORMAL_DA;
        // The factor 257 stretches 8 bits over 16: 255 becomes 65535 and 128 becomes 32896. The
        // scratch image stays in layer coordinates in both modes, so the selection is read at (ox,
        // oy) even when the target needs no offset.
        ThroughScratch(*p.work64, *target, dx, dy, shape, c, opacity * 257, false, select, ox, oy,
                       BLT_SUB_ALPHA_I, info);
      } else {
        shape.Draw(*target, dx, dy, c, opacity * 257, false);
      }
      return;
    }
    case LAYER_KIND_32: {
      Tile32* target = mode == 0 ? buf.dens32 : buf.layer32;
      const int dx = mode == 0 ? ox : 0, dy = mode == 0 ? oy : 0;
      if (target == nullptr) return;
      if (select != nullptr && p.work32 != nullptr) {
        CBltInfo<TBpp32> info;
        info.type = BLT_NORMAL_DA;
        ThroughScratch(*p.work32, *target, dx, dy, shape, color, opacity, false, select, ox, oy,
                       BLT_SUB_ALPHA_I, info);
      } else {
        shape.Draw(*target, dx, dy, color, opacity, false);
      }
      return;
    }
    case LAYER_KIND_8: {
      if (buf.layer8 == nullptr) return;
      const TBpp8 grey{uint8_t(CBrushInfo::Color8(color))};
      // Erasing needs the scratch image even without a selection: the shape's coverage is
      // collected there first and then subtracted from the layer.
      if ((select != nullptr || erase) && p.work8 != nullptr) {
        CBltInfo<TBpp8> info;
        info.type = erase ? BLT_SUB : BLT_NORMAL;
        info.color = grey;
        // The scratch image gets 255 whatever the colour, so it holds coverage only; the grey
        // travels in info.color to the final blend.
        ThroughScratch(*p.work8, *buf.layer8, 0, 0, shape, TBpp8{255}, opacity, false, select, ox,
                       oy, BLT_SUB_I, info);
      } else {
        shape.Draw(*buf.layer8, 0, 0, grey, opacity, false);
      }
      return;
    }
    case LAYER_KIND_1: {
      if (buf.layer1 == nullptr) return;
      // Opacity plays no part for 1-bit layers; a pixel is either set or cleared, and the eraser
      // forces clearing.
      const bool bit = CBrushInfo::Color1(color) && !erase;
      if ((select != nullptr || erase) && p.work1 != nullptr) {
        CBltInfo<TBpp1> info;
        // The scratch image always receives 1 bits. A colour that maps to 0 is therefore drawn as
        // a shape of ones and taken out of the layer, since blending zeros could not mark where to
        // clear.
        info.type = bit ? BLT_OR : BLT_SUB;
        ThroughScratch(*p.work1, *buf.layer1, 0, 0, shape, TBpp1{1}, 255, false, select, ox, oy,
                       BLT_SUB_I, info);
      } else {
        shape.Draw(*buf.layer1, 0, 0, TBpp1{uint8_t(bit ? 1 : 0)}, 255, false);
      }
      return;
    }
    default:
      return;
  }
}

// Script coordinates and sizes are held within the layer plus a margin: far enough that every
// shape that can touch the layer keeps its form, near enough that no sum overflows.
struct Limits {
  // Largest distance from the layer's origin, the same in both directions.
  double x, y;
};

Limits LimitsOf(const CDizovBrush* b) {
  // A layer 1000 pixels wide gives x = 5096, so script x values are held to -5096..5096.
  return {double(b->DestWidth()) + CDizovBrushProgram::kCoordMargin,
          double(b->DestHeight()) + CDizovBrushProgram::kCoordMargin};
}

// False when a point is not a number or infinite; otherwise the points held in the limits.
bool SanePolygons(const CDizovBrush* b, std::vector<std::vector<CVector2<double>>>& polys) {
  // Changes the points in place and stops at the first bad one, leaving earlier ones already
  // clamped; the caller passes a copy and drops it on false.
  const Limits lim = LimitsOf(b);
  for (auto& poly : polys) {
    for (auto& q : poly) {
      // Has to come before the clamp: infinity would be turned into an ordinary edge coordinate,
      // and a NaN would pass through it and reach the conversion to int in PolygonsArea.
      if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
      q.x = std::clamp(q.x, -lim.x, lim.x);
      q.y = std::clamp(q.y, -lim.y, lim.y);
    }
  }
  return true;
}

// Bounding rectangle of all points, widened to whole pixels plus a margin for soft edges. The
// points must be finite and clamped already, as they are converted to int.
NRECT PolygonsArea(const std::vector<std::vector<CVector2<double>>>& polys) {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const auto& poly : polys) {
    for (const auto& q : poly) {
      // The first point seeds all four bounds; starting from 0 would stretch the area to the
      // origin.
      if (!any) {
        x0 = x1 = q.x;
        y0 = y1 = q.y;
        any = true;
      }
      x0 = std::min(x0, q.x);
      y0 = std::min(y0, q.y);
      x1 = std::max(x1, q.x);
      y1 = std::max(y1, q.y);
    }
  }
  // Lists without a single point give a null rectangle, which ProgPolygons tests before it reports
  // the area.
  if (!any) return NRECT();
  // The conversion cuts towards zero, and the margin makes up for it. For x from 10.4 to 20.7 the
  // left edge is 8 and the width 20 + 3 - 8 = 15, covering pixels 8 to 22.
  const int ix0 = int(x0) - 2, iy0 = int(y0) - 2;
  return NRECT(ix0, iy0, int(x1) + 3 - ix0, int(y1) + 3 - iy0);
}

// A pixel read from a layer image of the bound kind.
template <class Get>
auto ByKind(int kind, const CDizovBrushBuffer& buf, Get get) {
  // get is called with a pointer of the matching image type, possibly null, so it must accept null
  // and return one type for all of them. An unknown kind goes through a null 32-bit image and
  // yields that overload's empty answer.
  switch (kind) {
    case LAYER_KIND_64: return get(buf.layer64);
    case LAYER_KIND_32: return get(buf.layer32);
    case LAYER_KIND_8: return get(buf.layer8);
    case LAYER_KIND_1: return get(buf.layer1);
    default: return get(static_cast<const Tile32*>(nullptr));
  }
}

// A null image or a position outside it gives a default pixel, so scripts may read past the edges.
TBpp32 PixelOf(const Tile64* i, int x, int y) {
  if (i == nullptr || x < 0 || y < 0 || x >= i->Width() || y >= i->Height()) return TBpp32{};
  return Bpp32(i->PixelGet(x, y));
}
TBpp32 PixelOf(const Tile32* i, int x, int y) {
  if (i == nullptr || x < 0 || y < 0 || x >= i->Width() || y >= i->Height()) return TBpp32{};
  return i->PixelGet(x, y);
}
// An 8-bit layer stores darkness, not brightness: 0 reads as white and 255 as black, always
// opaque. A stored 55 gives grey 200, that is 0xFFC8C8C8.
TBpp32 PixelOf(const Tile8* i, int x, int y) {
  if (i == nullptr || x < 0 || y < 0 || x >= i->Width() || y >= i->Height()) return TBpp32{};
  const uint8_t g = uint8_t(255 - i->PixelGet(x, y).v);
  return TBpp32::FromValue(0xFF000000u | uint32_t(g) << 16 | uint32_t(g) << 8 | g);
}
// Unlike the other overloads, a null image or an outside position reads as opaque white, the same
// as a clear bit. The bounds come first in the chain so that PixelGet is not reached outside the
// image.
TBpp32 PixelOf(const Tile1* i, int x, int y) {
  const bool set = i != nullptr && x >= 0 && y >= 0 && x < i->Width() && y < i->Height() &&
                   (i->PixelGet(x, y).v & 1) != 0;
  return TBpp32::FromValue(set ? 0xFF000000u : 0xFFFFFFFFu);
}

// Keeps the high byte of the 16-bit alpha: 65535 gives 255 and 32896 gives 128.
int AlphaOf(const Tile64* i, int x, int y) {
  if (i == nullptr || x < 0 || y < 0 || x >= i->Width() || y >= i->Height()) return 0;
  return i->PixelGet(x, y).a >> 8;
}
int AlphaOf(const Tile32* i, int x, int y) {
  if (i == nullptr || x < 0 || y < 0 || x >= i->Width() || y >= i->Height()) return 0;
  return i->PixelGet(x, y).a;
}
// The stored darkness itself serves as the alpha, so an unpainted pixel is fully transparent here
// although PixelOf shows it as white.
int AlphaOf(const Tile8* i, int x, int y) {
  if (i == nullptr || x < 0 || y < 0 || x >= i->Width() || y >= i->Height()) return 0;
  return i->PixelGet(x, y).v;
}
int AlphaOf(const Tile1* i, int x, int y) {
  if (i == nullptr || x < 0 || y < 0 || x >= i->Width() || y >= i->Height()) return 0;
  return (i->PixelGet(x, y).v & 1) != 0 ? 255 : 0;
}

// Takes canvas coordinates and a non-null selection. Returns -1 outside the image, which callers
// can tell from a stored 0.
int SelectAt(const Tile8* select, int cx, int cy) {
  if (cx < 0 || cy < 0 || cx >= select->Width() || cy >= select->Height()) return -1;
  return select->PixelGet(cx, cy).v;
}

}  // namespace

// Reads the bound layer image in every drawing mode, so what a mode 0 script has put into the
// stroke's colour buffer is not seen here.
TBpp32 CDizovBrushProgram::ProgPixelGet(const CDizovBrush* brush, int x, int y) {
  return ByKind(brush->LayerType(), brush->Buffer(),
                [&](const auto* img) { return PixelOf(img, x, y); });
}

int CDizovBrushProgram::ProgPixelGetAlpha(const CDizovBrush* brush, int x, int y) {
  return ByKind(brush->LayerType(), brush->Buffer(),
                [&](const auto* img) { return AlphaOf(img, x, y); });
}

TBpp32 CDizovBrushProgram::ProgPixelGetLayer(const CDizovBrush* brush, int x, int y,
                                             int offset) {
  const CDizovEngine* engine = brush->Buffer().engine;
  if (engine == nullptr || engine->LayerNum() == 0) return TBpp32{};
  const CDizovLayer* active = engine->LayerAt(engine->ActiveIndex());
  // Summed in 64 bits because offset comes in unchecked: an active index of 3 plus INT32_MAX would
  // overflow an int. Offset 0 reads the active layer itself.
  const int64_t index = int64_t{engine->ActiveIndex()} + offset;
  if (active == nullptr || index < 0 || index >= engine->LayerNum()) return TBpp32{};
  const CDizovLayer* layer = engine->LayerAt(int(index));
  if (layer == nullptr) return TBpp32{};
  // From the active layer's coordinates to the canvas and on into the other layer: x = 10 with
  // offsets 100 and 30 reads column 80.
  const int64_t lx = int64_t{x} + active->OfsX() - layer->OfsX();
  const int64_t ly = int64_t{y} + active->OfsY() - layer->OfsY();
  // Checked before the casts below, which could otherwise wrap a far position round to a pixel
  // inside the layer.
  if (lx < INT32_MIN || lx > INT32_MAX || ly < INT32_MIN || ly > INT32_MAX) return TBpp32{};
  switch (int(layer->Type())) {
    case LAYER_KIND_64: return PixelOf(&layer->img64, int(lx), int(ly));
    case LAYER_KIND_32: return PixelOf(&layer->img32, int(lx), int(ly));
    case LAYER_KIND_8: return PixelOf(&layer->img8, int(lx), int(ly));
    case LAYER_KIND_1: return PixelOf(&layer->img1, int(lx), int(ly));
    default: return TBpp32{};
  }
}

void CDizovBrushProgram::ProgPixelSet(CDizovBrush* brush, int x, int y, TBpp32 color,
                                      int opacity) {
  CDizovBrushBuffer& buf = brush->Buffer();
  const int mode = DrawModeNow();
  const int kind = brush->LayerType();
  // Far outside every image, the canvas position is held rather than overflowing.
  const int cx = int(std::clamp<int64_t>(int64_t{x} + brush->LayerOfsX(), INT32_MIN, INT32_MAX));
  const int cy = int(std::clamp<int64_t>(int64_t{y} + brush->LayerOfsY(), INT32_MIN, INT32_MAX));
  const bool erase = brush->TmpEraser();
  // No selection counts as fully selected, so the 1-bit test below passes.
  int sel = 255;
  if (buf.select != nullptr) {
    sel = SelectAt(buf.select, cx, cy);
    // A pixel outside the selection image gets opacity 0, which the colour and density branches
    // skip.
    opacity = sel < 0 ? 0 : SelectOpacity(opacity, sel);
  }
  if (kind == LAYER_KIND_1) {
    // A single bit cannot be half covered, so the selection counts from 128 upwards; the -1 for
    // outside fails as well. Opacity is not consulted.
    if (mode >= 0 && mode <= 2 && buf.layer1 != nullptr && sel >= 128) {
      // Dark colours, with a luminance below 128, set the bit; the eraser always writes 0.
      const bool bit = !erase && ARGB2Y(color) < 128;
      buf.layer1->PixelSet(x, y, TBpp1{uint8_t(bit ? 1 : 0)});
    }
  } else if ((mode == 0 || mode == 2) && opacity > 0) {
    switch (kind) {
      case LAYER_KIND_64: {
        // Mode 0 writes to the canvas-sized buffer at (cx, cy), mode 2 to the layer at (x, y).
        Tile64* t = mode == 0 ? buf.densU64[0] : buf.layer64;
        if (t != nullptr) {
          t->PixelSetDA(mode == 0 ? cx : x, mode == 0 ? cy : y, Bpp64(color),
                        uint16_t(opacity * 257));
        }
        break;
      }
      case LAYER_KIND_32: {
        Tile32* t = mode == 0 ? buf.dens32 : buf.layer32;
        if (t != nullptr) t->PixelSetDA(mode == 0 ? cx : x, mode == 0 ? cy : y, color,
                                        uint8_t(opacity));
        break;
      }
      case LAYER_KIND_8:
        if (buf.layer8 != nullptr) {
          if (erase) {
            buf.layer8->PixelSet(x, y, TBpp8{0});
          } else {
            // Luminance is inverted into the layer's darkness scale: white stores 0 and black 255.
            buf.layer8->PixelSet(x, y, TBpp8{uint8_t(255 - ARGB2Y(color))}, uint8_t(opacity));
          }
        }
        break;
      default:
        break;
    }
  } else if (mode == 1 && opacity > 0 &&
             (kind == LAYER_KIND_64 || kind == LAYER_KIND_32 || kind == LAYER_KIND_8) &&
             buf.density != nullptr) {
    Tile8& d = buf.density->dens8;
    // Only a larger value is written, so repeated pixels do not build up: 80 over an existing 120
    // changes nothing.
    if (cx >= 0 && cy >= 0 && cx < d.Width() && cy < d.Height() &&
        d.PixelGet(cx, cy).v < opacity) {
      d.PixelSet(cx, cy, TBpp8{uint8_t(opacity)});
    }
  }
  // Reported in every case, also when mode, selection or opacity kept the pixel from being
  // painted.
  brush->AddLuaRect(x, y);
}

void CDizovBrushProgram::ProgRect(CDizovBrush* brush, int x, int y, int w, int h, TBpp32 color,
                                  int opacity) {
  Shape shape;
  shape.kind = Shape::kRect;
  shape.rect = NRECT(x, y, w, h);
  // An empty or negative size draws nothing, though its rectangle is still reported below.
  if (w > 0 && h > 0) DrawByRules(brush, shape, color, opacity);
  brush->AddLuaRect(&shape.rect);
}

void CDizovBrushProgram::ProgPolygon(CDizovBrush* brush,
                                     const std::vector<CVector2<double>>& points, TBpp32 color,
                                     int opacity) {
  ProgPolygons(brush, std::vector<std::vector<CVector2<double>>>{points}, color, opacity);
}

void CDizovBrushProgram::ProgPolygons(CDizovBrush* brush,
                                      const std::vector<std::vector<CVector2<double>>>& polygons,
                                      TBpp32 color, int opacity) {
  // SanePolygons clamps in place, so it works on a copy. The shape points into this copy, which
  // has to stay alive through DrawByRules.
  std::vector<std::vector<CVector2<double>>> polys = polygons;
  // One bad point drops the whole call, with nothing drawn and no area reported.
  if (!SanePolygons(brush, polys)) return;
  Shape shape;
  shape.kind = Shape::kPolygons;
  shape.polygons = &polys;
  shape.rect = PolygonsArea(polys);
  DrawByRules(brush, shape, color, opacity);
  if (!shape.rect.IsNull()) brush->AddLuaRect(&shape.rect);
}

void CDizovBrushProgram::ProgCircle(CDizovBrush* brush, double cx, double cy, double r,
                                    TBpp32 color, int opacity, bool flag, double hardness) {
  // Circles do not go through DrawByRules: the fill takes the selection as a mask, so only erasing
  // on an 8-bit layer needs a scratch image. Bad numbers are refused before the clamps and int
  // conversions.
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) return;
  const Limits lim = LimitsOf(brush);
  cx = std::clamp(cx, -lim.x, lim.x);
  cy = std::clamp(cy, -lim.y, lim.y);
  // The radius is bound by the larger of the two limits: 5096 for a layer of 1000 by 600.
  r = std::clamp(r, -std::max(lim.x, lim.y), std::max(lim.x, lim.y));
  CDizovBrushBuffer& buf = brush->Buffer();
  CDizovBrushProgramParam& p = brush->ProgramParam();
  const int mode = DrawModeNow();
  const int kind = brush->LayerType();
  const int ox = brush->LayerOfsX(), oy = brush->LayerOfsY();
  const bool erase = brush->TmpEraser();
  // The circle's box with one pixel added on each side: centre 50 and radius 10 give x = 39 and
  // width 22, pixels 39 to 60. It also bounds the subtracting and clearing of the scratch image
  // below, so it must not be made tighter than the fill.
  const NRECT dirty(int(cx - r - 1), int(cy - r - 1), int(2 * r + 2), int(2 * r + 2));
  // The circle information every target shares; the fill reads the selection itself.
  auto setup = [&](auto& info, auto value, int alpha) {
    info.color = value;
    // Cast to the field's own type so that one lambda serves 8-bit and 16-bit targets; the caller
    // has already scaled alpha.
    info.alpha = static_cast<std::remove_reference_t<decltype(info.alpha)>>(alpha);
    info.aa = p.antialias;
    info.sample = r < 5 ? 5 : 4;
    info.air = !flag;
    info.airPower = hardness;
  };
  CMaskTexture8 canvasMask;  // canvas-size targets: the selection at the same position
  canvasMask.mask = buf.select;
  // A layer position plus the layer offset is the canvas position at which the selection is read.
  CMaskTexture8 layerMask = canvasMask;  // layer-size targets: moved by the layer offset
  layerMask.maskOfsX = ox;
  layerMask.maskOfsY = oy;
  if (mode >= 0 && mode <= 2) {
    if (mode == 1 && (kind == LAYER_KIND_64 || kind == LAYER_KIND_32 || kind == LAYER_KIND_8)) {
      if (buf.density != nullptr) {
        CCircleInfo<TBpp8> info;
        setup(info, TBpp8{255}, opacity);
        // Keeps the larger density where circles overlap, as rectangles and polygons do in mode 1.
        info.above = true;
        FillCircleTile(&info, &buf.density->dens8, CCirclePos{cx + ox, cy + oy, r}, canvasMask);
      }
    } else if (kind == LAYER_KIND_64 || kind == LAYER_KIND_32) {
      // Position, mask and target must be chosen by the same test: canvas coordinates with the
      // unmoved mask, or layer coordinates with the moved one.
      const bool canvas = mode == 0;
      const CCirclePos pos{canvas ? cx + ox : cx, canvas ? cy + oy : cy, r};
      CMaskTexture8& mask = canvas ? canvasMask : layerMask;
      if (kind == LAYER_KIND_64) {
        Tile64* t = canvas ? buf.densU64[0] : buf.layer64;
        CCircleInfo<TBpp64> info;
        setup(info, Bpp64(color), opacity * 257);
        if (t != nullptr) FillCircleTile(&info, t, pos, mask);
      } else {
        Tile32* t = canvas ? buf.dens32 : buf.layer32;
        CCircleInfo<TBpp32> info;
        setup(info, color, opacity);
        if (t != nullptr) FillCircleTile(&info, t, pos, mask);
      }
    } else if (kind == LAYER_KIND_8 && buf.layer8 != nullptr) {
      if (erase && p.work8 != nullptr) {
        CCircleInfo<TBpp8> info;
        setup(info, TBpp8{255}, opacity);
        // The selection already limits this fill through layerMask, so no separate thinning step
        // is needed before the subtraction.
        FillCircleTile(&info, p.work8.get(), CCirclePos{cx, cy, r}, layerMask);
        CBltInfo<TBpp8> sub;
        sub.type = BLT_SUB;
        BltRect(&sub, *buf.layer8, dirty.x, dirty.y, *p.work8, dirty.x, dirty.y, dirty.width,
                dirty.height);
        // Leaves the shared scratch image empty for the next shape.
        ClearCells(*p.work8, dirty);
      } else {
        CCircleInfo<TBpp8> info;
        setup(info, TBpp8{uint8_t(CBrushInfo::Color8(color))}, opacity);
        FillCircleTile(&info, buf.layer8, CCirclePos{cx, cy, r}, layerMask);
      }
    } else if (kind == LAYER_KIND_1 && buf.layer1 != nullptr) {
      const bool bit = CBrushInfo::Color1(color) && !erase;
      CCircleInfo<TBpp1> info;
      setup(info, TBpp1{uint8_t(bit ? 1 : 0)}, 255);
      if (buf.select == nullptr) {
        FillCircleSimple(&info, buf.layer1, CCirclePos{cx, cy, r});
      } else {
        FillCircleTile(&info, buf.layer1, CCirclePos{cx, cy, r}, layerMask);
      }
    }
  }
  brush->AddLuaRect(&dirty);
}

void CDizovBrushProgram::ProgCircleAverage(const CDizovBrush* brush, int x, int y, int r,
                                           int out[4]) {
  const CDizovBrushBuffer& buf = brush->Buffer();
  // Set first, so that a missing image or an unknown kind reports all zeros.
  out[0] = out[1] = out[2] = out[3] = 0;
  switch (brush->LayerType()) {
    case LAYER_KIND_64:
      if (buf.layer64 != nullptr) {
        // Averaged at 16 bits per channel and only then reduced to 8.
        const TBpp32 c = Bpp32(GetCircleAverage(*buf.layer64, x, y, r));
        out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
      }
      break;
    case LAYER_KIND_32:
      if (buf.layer32 != nullptr) {
        const TBpp32 c = GetCircleAverage(*buf.layer32, x, y, r);
        out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
      }
      break;
    case LAYER_KIND_8:
      if (buf.layer8 != nullptr) out[3] = GetCircleAverage(*buf.layer8, x, y, r).v;
      // Grey and 1-bit layers report through the alpha entry alone; r, g and b stay 0.
      break;
    case LAYER_KIND_1:
      if (buf.layer1 != nullptr) out[3] = GetCircleAverage(*buf.layer1, x, y, r).v;
      break;
    default:
      break;
  }
}

void CDizovBrushProgram::ProgCircleAverageF(const CDizovBrush* brush, int x, int y, int r,
                                            double out[4]) {
  const CDizovBrushBuffer& buf = brush->Buffer();
  out[0] = out[1] = out[2] = out[3] = 0;
  // 64-bit layers are averaged here directly rather than through the 8-bit version, which would
  // round the result to steps of 1/255.
  if (brush->LayerType() == LAYER_KIND_64) {
    if (buf.layer64 == nullptr) return;
    const TBpp64 c = GetCircleAverage(*buf.layer64, x, y, r);
    out[0] = c.r / 65535.0, out[1] = c.g / 65535.0, out[2] = c.b / 65535.0;
    out[3] = c.a / 65535.0;
    return;
  }
  int v[4];
  // Fills all four entries in every case, so v needs no start values.
  ProgCircleAverage(brush, x, y, r, v);
  for (int i = 0; i < 4; ++i) out[i] = v[i] / 255.0;
}

void CDizovBrushProgram::ProgReset(CDizovBrush* brush) {
  CDizovBrushBuffer& buf = brush->Buffer();
  // Only the first symmetry copy restores the images; if later copies did so too, they would wipe
  // what earlier ones had drawn since.
  if (brush->SymmIndex() == 0) {
    auto restore = [](auto* layer, auto* copy) {
      if (layer == nullptr || copy == nullptr) return;
      // Both images need the same cell grid before the copy below goes through it cell by cell.
      if (layer->Width() != copy->Width() || layer->Height() != copy->Height()) {
        layer->Resize(copy->Width(), copy->Height());
      }
      for (int r = 0; r < copy->Rows(); ++r) {
        for (int c = 0; c < copy->Columns(); ++c) layer->CopyTile(c, r, *copy);
      }
    };
    restore(buf.layer64, buf.copy64);
    restore(buf.layer32, buf.copy32);
    restore(buf.layer16, buf.copy16);
    restore(buf.layer8, buf.copy8);
    restore(buf.layer1, buf.copy1);
    // Modes 0 and 1 draw into these buffers instead of the layer, so restoring the layer alone
    // would leave their marks behind.
    if (buf.density != nullptr) {
      buf.density->densU64[0].Clear();
      buf.density->dens32.Clear();
      buf.density->densU16[0].Clear();
      buf.density->dens8.Clear();
    }
  }
  // Every copy, not just the first, forgets its own touched area. The index is checked against the
  // number of script states before it is narrowed to int.
  if (brush->SymmIndex() < uint64_t(brush->LuaSize())) {
    CDizovBrushLua& l = brush->Lua(int(brush->SymmIndex()));
    l.rect.SetNull();
    l.dirty.Clear();
  }
}

}  // namespace kelm
