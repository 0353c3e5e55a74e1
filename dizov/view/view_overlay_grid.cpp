// The document grid in its five forms, drawn into the work image (the unrotated canvas at the
// draw scale) so that it turns and scales with the canvas: a document point p lies at
// p * drawScale + canvas offset there.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dizov/model/dizov_grid.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/view/view_aux.h"
#include "dizov/view/view_overlay_util.h"
#include "kelm/base/numeric.h"
#include "kelm/stroke/dizov_align.h"

namespace kelm {

namespace {

constexpr int kGridBase = 64;

struct GridFrame {
  double s, ox, oy;
  int w, h;  // document size
  int dpi;
};

GridFrame Frame(const CDizovView* v) {
  const CDizovEngine* e = v->Core();
  return {v->drawScale, double(v->canvasOfsX), double(v->canvasOfsY), e->Width(), e->Height(),
          e->Dpi()};
}

// The vertical lines of one loop across the document, cut by the clip as DrawGrid_YLine cuts
// them, drawn together in one pass down the work image when the loop ends (a column walk per
// line misses the cache on every pixel). Every pixel still takes the lines' writes in order.
class VLines {
 public:
  VLines(CImage32* img, const GridFrame& f, const NRECT* clip)
      : img_(img), clip_(clip), y0_(int(f.oy)), y1_(int(f.oy) + int(f.h * f.s)) {}
  ~VLines() {
    const int a = std::max(y0_, clip_->y), b = std::min(y1_, clip_->y + clip_->height - 1);
    if (a <= b && !lines_.empty()) img_->DrawYLines(lines_.data(), lines_.size(), a, b);
  }
  VLines(const VLines&) = delete;
  VLines& operator=(const VLines&) = delete;
  void Add(int x, TBpp32 c, int o) {
    if (x >= clip_->x && x < clip_->x + clip_->width)
      lines_.push_back({x, c, static_cast<unsigned char>(o)});
  }

 private:
  CImage32* img_;
  const NRECT* clip_;
  int y0_, y1_;
  std::vector<CImage32::TYLine> lines_;
};

// Horizontal line at y across the document, cut by the clip.
void HLine(CImage32* img, const GridFrame& f, int y, TBpp32 c, int o, const NRECT* clip) {
  const int x0 = int(f.ox);
  CDizovViewAux::DrawGrid_XLine(img, x0, x0 + int(f.w * f.s), y, c, o, clip);
}

int Pos(double v) { return int(std::floor(v)); }

// Lines 1..n along x at floor(step * s * i / div + ox) and along y likewise, each with its
// opacity. A step that is not positive (a spacing of 0 from a settings file) draws nothing.
template <typename Alpha>
void CellLines(CImage32* img, const GridFrame& f, double stepX, double stepY, int div, int nx,
               int ny, TBpp32 c, Alpha alpha, const NRECT* clip) {
  if (stepX * f.s > 0) {
    VLines lines(img, f, clip);
    for (int i = 1; i <= nx; ++i) lines.Add(Pos(stepX * f.s * i / div + f.ox), c, alpha(i));
  }
  if (stepY * f.s > 0) {
    for (int i = 1; i <= ny; ++i) {
      HLine(img, f, Pos(stepY * f.s * i / div + f.oy), c, alpha(i), clip);
    }
  }
}

// How many whole cells of size cell (in the unit) fit into length (in the same unit); 0 for a
// cell that is not positive.
int Cells(double length, double cell) {
  if (!(cell > 0)) return 0;
  const double n = std::trunc(length / cell);
  return n > 1e8 ? 100000000 : int(n);
}

}  // namespace

TBpp32 CDizovViewAux::GridColor(bool shapeGrid) {
  return TBpp32::FromValue(shapeGrid ? 0xFF0000FFu : 0xFFFF0000u);
}

int CDizovViewAux::NGridAlpha(int base, int unit, int index, bool pixelMode) {
  int a = base / 2;
  if (pixelMode) {
    if (unit > 0 && index % unit == 0) a += 32;
    if (unit > 0 && index % (unit * unit) == 0) a += 48;
  } else if (index % 10 == 0) {
    a += 32;
  }
  return a;
}

int CDizovViewAux::CmAlpha(int base, int index) {
  return base / 2 + (index % 5 == 0 && index % 10 != 0 ? 16 : 0);
}

void CDizovViewAux::DrawGrid_XLine(CImage32* img, int x1, int x2, int y, TBpp32 c, int opacity,
                                   const NRECT* clip) {
  if (y < clip->y || y >= clip->y + clip->height) return;
  const int a = std::max(x1, clip->x), b = std::min(x2, clip->x + clip->width - 1);
  if (a > b) return;
  img->DrawXLine(a, b, y, c, static_cast<unsigned char>(opacity));
}

void CDizovViewAux::DrawGrid_YLine(CImage32* img, int x, int y1, int y2, TBpp32 c, int opacity,
                                   const NRECT* clip) {
  if (x < clip->x || x >= clip->x + clip->width) return;
  const int a = std::max(y1, clip->y), b = std::min(y2, clip->y + clip->height - 1);
  if (a > b) return;
  img->DrawYLine(x, a, b, c, static_cast<unsigned char>(opacity));
}

namespace {

bool PixelMode(const CDizovView* v, const CDizovGrid& g) {
  return v->Info()->Zoom() >= g.PixelGridZoom() && g.PixelGrid();
}

}  // namespace

void CDizovViewAux::DrawGrid_Pixel(CImage32* img, const NRECT* clip, bool shapeGrid) {
  const CDizovGrid& g = overlay::System(view)->grid;
  const GridFrame f = Frame(view);
  const bool pixel = PixelMode(view, g);
  const TBpp32 c = pixel ? overlay::kBlack : GridColor(shapeGrid);
  const int stepX = pixel ? 1 : g.PixelX(), stepY = pixel ? 1 : g.PixelY();
  const int unit = g.PixelGridUnit();
  // A spacing of 0 can come from a settings file: no lines rather than a division by zero.
  if (stepX > 0) {
    VLines lines(img, f, clip);
    for (int i = 1; i <= f.w / stepX; ++i) {
      const int x = Pos(double(stepX) * f.s * i + f.ox), o = NGridAlpha(kGridBase, unit, i, pixel);
      lines.Add(x, c, o);
      if (pixel) lines.Add(x + 1, overlay::kWhite, o);
    }
  }
  if (stepY > 0) {
    for (int i = 1; i <= f.h / stepY; ++i) {
      const int y = Pos(double(stepY) * f.s * i + f.oy), o = NGridAlpha(kGridBase, unit, i, pixel);
      HLine(img, f, y, c, o, clip);
      if (pixel) HLine(img, f, y + 1, overlay::kWhite, o, clip);
    }
  }
}

void CDizovViewAux::DrawGrid_Cm(CImage32* img, const NRECT* clip, bool shapeGrid) {
  const CDizovGrid& g = overlay::System(view)->grid;
  const GridFrame f = Frame(view);
  const TBpp32 c = GridColor(shapeGrid);
  const int nx = Cells(Pixel2Cm(f.w, f.dpi), g.CmX()), ny = Cells(Pixel2Cm(f.h, f.dpi), g.CmY());
  const double cx = Cm2Pixel(g.CmX(), f.dpi), cy = Cm2Pixel(g.CmY(), f.dpi);
  if (g.ShowMiliGrid(f.s, f.dpi)) {
    auto tenth = [](int b) { return CmAlpha(kGridBase, b); };
    CellLines(img, f, cx, cy, 10, 10 * nx + 10, 10 * ny + 10, c, tenth, clip);
  }
  CellLines(img, f, cx, cy, 1, nx, ny, c, [](int) { return kGridBase; }, clip);
}

void CDizovViewAux::DrawGrid_Mm(CImage32* img, const NRECT* clip, bool shapeGrid) {
  const CDizovGrid& g = overlay::System(view)->grid;
  const GridFrame f = Frame(view);
  const int nx = Cells(Pixel2Mm(f.w, f.dpi), g.MmX()), ny = Cells(Pixel2Mm(f.h, f.dpi), g.MmY());
  CellLines(img, f, Mm2Pixel(g.MmX(), f.dpi), Mm2Pixel(g.MmY(), f.dpi), 1, nx, ny,
            GridColor(shapeGrid), [](int) { return kGridBase; }, clip);
}

void CDizovViewAux::DrawGrid_Div(CImage32* img, const NRECT* clip, bool shapeGrid) {
  const CDizovGrid& g = overlay::System(view)->grid;
  const GridFrame f = Frame(view);
  const TBpp32 c = GridColor(shapeGrid);
  // Division positions round half away from zero, as std::round does.
  {
    VLines lines(img, f, clip);
    for (int k = 1; k < g.DivX(); ++k)
      lines.Add(Pos(std::round(double(f.w) / g.DivX() * k) * f.s + f.ox), c, kGridBase);
  }
  for (int k = 1; k < g.DivY(); ++k) {
    HLine(img, f, Pos(std::round(double(f.h) / g.DivY() * k) * f.s + f.oy), c, kGridBase, clip);
  }
}

void CDizovViewAux::DrawShapeGrid(CImage32* img, const NRECT* clip) {
  CDizovEngine* e = view->Core();
  const CDizovSystem* sys = overlay::System(view);
  if (e == nullptr || sys == nullptr || img == nullptr || clip == nullptr) return;
  const CDizovAlign* align = e->align;
  if (align != nullptr) {
    if (sys->skipGrid && !align->BrushNone()) return;
    if (e->tool != nullptr && e->tool->IsBrush() && align->BrushGrid()) return;
  }
  const CDizovGrid& g = sys->grid;
  const bool pixel = PixelMode(view, g);
  if (!pixel && !g.Enabled()) return;
  if (pixel || g.UnitPixel()) DrawGrid_Pixel(img, clip, true);
  if (!pixel) {
    if (g.UnitCm()) DrawGrid_Cm(img, clip, true);
    if (g.UnitMm()) DrawGrid_Mm(img, clip, true);
  }
  if (g.Enabled() && g.UnitDiv()) DrawGrid_Div(img, clip, true);
}

}  // namespace kelm
