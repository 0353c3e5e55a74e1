/*
 * Composes a list of pictures and frames, in list order, into one tiled image and derives ten
 * half-size levels from it. Operations that change the list or the canvas edit the materials
 * first, set the size if needed, and then call Update. Update tries a threaded path that works
 * window by window and otherwise redraws serially. Both paths take a scaled picture's source level
 * and corners from the same helper, so they place it alike. Hit tests walk the list backwards,
 * because later materials lie on top.
 */
#include "dizov/model/layer_overlay.h"

#include <algorithm>
#include <cmath>

#include "kelm/base/dizov_globals.h"
#include "kelm/base/math_points.h"
#include "kelm/base/math_shape.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/base/run.h"
#include "kelm/image/img_tile_bytes.h"
#include "kelm/pixel/cells_texmap.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/mipmap_cells.h"
#include "kelm/pixel/texmap.h"
#include "kelm/pixel/transform_rotzoom.h"

namespace kelm {

namespace {

using Vec = CVector2<double>;
// Levels are numbered 1 to 10, each half the size of the one before; level 0 stands for the
// full-size image itself.
constexpr int kLevels = 10;

// A picture's local point (lx, ly) scaled, turned and moved to the canvas.
Vec Place(const CDizovLayerOverlayProp& p, double lx, double ly) {
  // Scaling comes before turning, so mulx and muly act along the picture's own sides; the other
  // way round a turned picture would be skewed. With mulx 2 and a quarter turn, (1, 0) becomes (2,
  // 0), then (0, 2), and then p.x and p.y are added.
  const double sx = lx * p.mulx, sy = ly * p.muly;
  const double c = std::cos(p.rot), s = std::sin(p.rot);
  return Vec(c * sx - s * sy + p.x, s * sx + c * sy + p.y);
}

// Goes upward in order, because each level is made from the one just built.
void BuildLevels(CMipmapTile32& m) {
  if (m.source == nullptr) return;
  CMipmapTile32::CreateMipmapFirst(m.levels[1], m.source);
  for (int k = 2; k <= kLevels; ++k) CMipmapTile32::CreateMipmap(m.levels[k], m.levels[k - 1]);
}

// The source level and the corners a turned or scaled picture is drawn with (DrawImage's), and
// the bounds of its outline on the canvas.
struct CDizovOverlayPiece {
  // Borrowed from the material, either its image or one of its levels, so the piece is good only
  // while that material stays unchanged.
  const CImageTile<CImage32, 128>* src = nullptr;
  CTexmapVertex corners;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Picks the source level by the mean of the two scales and gives the transform what is left to do.
// At a scale of 0.3 the level is 1 with scale 0.5, so the zoom is 0.6: a picture 1000 wide is read
// at 500 and drawn at 300. False means there is nothing to draw from.
bool OverlayPiece(const CDizovLayerOverlayData& d, CDizovOverlayPiece* out) {
  // Floor rather than a plain cast, which would move negative positions the other way: -0.5 goes
  // to -1, not 0.
  const int cx = int(std::floor(d.x)), cy = int(std::floor(d.y));
  double scale = 1;
  const int level = CDizovLayerOverlay::LevelFor((d.mulx + d.muly) * 0.5, &scale);
  const auto* src = level == 0 ? &d.image : d.mipmap.levels[level];
  if (src == nullptr || src->Width() <= 0) return false;
  CRotZoomTransform<CImageTile<CImage32, 128>, CImageTile<CImage32, 128>> t;
  t.centerX = cx, t.centerY = cy, t.rot = d.rot;
  t.zoomX = d.mulx / scale, t.zoomY = d.muly / scale;
  t.Export(0, 0, src->Width(), src->Height(), out->corners);
  out->src = src;
  // The bounds start inside out, so that the first corner sets both ends.
  out->x0 = out->y0 = HUGE_VAL;
  out->x1 = out->y1 = -HUGE_VAL;
  for (int i = 0; i < out->corners.Num(); ++i) {
    double x = 0, y = 0;
    out->corners.GetDest(&x, &y, i);
    out->x0 = std::min(out->x0, x), out->x1 = std::max(out->x1, x);
    out->y0 = std::min(out->y0, y), out->y1 = std::max(out->y1, y);
  }
  return true;
}

// A window of level-1 cells and the image cells that feed them (twice the rows and columns).
struct CDizovOverlayWindow {
  // Ends are exclusive. c0 = 4 and c1 = 8 stand for image columns 8 to 15.
  int c0 = 0, c1 = 0, r0 = 0, r1 = 0;  // level-1 cells
  double cost = 0;                     // estimated work, for dealing windows to threads
};

// Whether the piece can draw into the pixels [x0, x1) x [y0, y1): the pixels it draws have their
// centres inside its outline's bounds (the margin covers the rounding of the crossings). Bounds that
// are not numbers never exclude: the kernel itself then draws nothing.
bool OverlayPieceMeets(const CDizovOverlayPiece& p, double x0, double x1, double y0, double y1) {
  // Errs towards true: a needless hit costs only time, while a missed one would leave a hole in
  // the picture.
  return !(p.x1 < x0 - 1 || p.x0 > x1 + 1 || p.y1 < y0 - 1 || p.y0 > y1 + 1);
}

// One thread's windows of the composed image: each window's cells cleared, every picture drawn
// into them in list order, then the level-1 cells they feed.
struct CDizovOverlayCellsJob {
  // The pointers lead to data shared by the threads, of which pieces and windows are only read.
  // indices names this thread's own windows; a window must appear in one list only, since its
  // cells are written without a lock.
  struct Param {
    CImageTile<CImage32, 128>* image = nullptr;
    CImageTile<CImage32, 128>* level1 = nullptr;
    const std::vector<CDizovOverlayPiece>* pieces = nullptr;
    const std::vector<CDizovOverlayWindow>* windows = nullptr;
    std::vector<int> indices;
  };
  static void Func(void* job) {
    int slot = 0, n = 0, code = 0;
    const auto* p = static_cast<const Param*>(GetParallelFuncParam(job, slot, n, code));
    CImageTile<CImage32, 128>& image = *p->image;
    CTexmapInfo info;
    info.filter = PGF_Bilinear;
    for (const int w : p->indices) {
      const CDizovOverlayWindow& win = (*p->windows)[size_t(w)];
      // An odd grid has no second cell at its end: 5 image columns have 3 level-1 columns, and 2 *
      // 3 = 6 is cut to 5.
      const int c0 = 2 * win.c0, c1 = std::min(2 * win.c1, image.Columns());
      const int r0 = 2 * win.r0, r1 = std::min(2 * win.r1, image.Rows());
      for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) image.ClearTile(c, r);
      for (const CDizovOverlayPiece& piece : *p->pieces) {
        if (!OverlayPieceMeets(piece, c0 * 128.0, c1 * 128.0, r0 * 128.0, r1 * 128.0)) continue;
        // Drawing is confined to the window's cells, so a picture that crosses several windows is
        // drawn in parts, perhaps by different threads.
        TexmapCells(&info, &image, piece.src, &piece.corners, c0, c1, r0, r1);
      }
      // Has to follow the last picture, because the level cells are averaged from finished pixels.
      // Only cells of this window are read.
      BuildMipmapCells(p->level1, &image, win.c0, win.c1, win.r0, win.r1);
    }
  }
};

// One cell of a level from the four of the level above.
struct CDizovOverlayLevelJob {
  struct Param {
    CImageTile<CImage32, 128>* dst = nullptr;
    const CImageTile<CImage32, 128>* src = nullptr;
    int c = 0, r = 0;
  };
  using ParamOnce = NRunOnceGroup<Param>;
  // Cells of one level do not depend on each other, so they can be built in any order once the
  // level above is complete.
  static void Func(void* job) {
    int slot = 0, n = 0, code = 0;
    const auto* p = static_cast<const Param*>(GetParallelFuncParam(job, slot, n, code));
    BuildMipmapCells(p->dst, p->src, p->c, p->c + 1, p->r, p->r + 1);
  }
  static void FuncOnce(void* job) { NRunOnceFunc<CDizovOverlayLevelJob>(job); }
};

// Levels of fewer cells than this are built on the calling thread.
constexpr int kThreadedLevelCells = 4;
// Level-1 columns of a window: 1024 image pixels.
constexpr int kWindowColumns = 4;

}  // namespace

// ---- One material ----

void CDizovLayerOverlayData::GetCoordinate(Vec* p1, Vec* p2, Vec* p3, Vec* p4) const {
  // Corners run top left, top right, bottom right, bottom left before turning. A picture of 100 x
  // 60 at (200, 100), unturned and unscaled, gives (150, 70), (250, 70), (250, 130) and (150,
  // 130). A polygon has no four corners and gives zeros, so callers handle it themselves.
  if (type == TYPE_IMAGE) {
    const double hw = image.Width() * 0.5, hh = image.Height() * 0.5;
    *p1 = Place(*this, -hw, -hh);
    *p2 = Place(*this, hw, -hh);
    *p3 = Place(*this, hw, hh);
    *p4 = Place(*this, -hw, hh);
  } else if (type == TYPE_FRAME_RECT) {
    *p1 = Vec(x0, y0), *p2 = Vec(x1, y0), *p3 = Vec(x1, y1), *p4 = Vec(x0, y1);
  } else {
    *p1 = *p2 = *p3 = *p4 = Vec(0, 0);
  }
}

// Corners sit at even indices and edge middles at odd ones, clockwise from the top left. Polygons
// give an empty list, so the size must be checked before indexing.
CDizovLayerOverlayData::Points CDizovLayerOverlayData::GetCoordinate8() const {
  if (type == TYPE_IMAGE) {
    const double hw = image.Width() * 0.5, hh = image.Height() * 0.5;
    const double lx[8] = {-hw, 0, hw, hw, hw, 0, -hw, -hw};
    const double ly[8] = {-hh, -hh, -hh, 0, hh, hh, hh, 0};
    Points out;
    for (int i = 0; i < 8; ++i) out.push_back(Place(*this, lx[i], ly[i]));
    return out;
  }
  if (type == TYPE_FRAME_RECT) {
    const double mx = (x0 + x1) * 0.5, my = (y0 + y1) * 0.5;
    return {Vec(x0, y0), Vec(mx, y0), Vec(x1, y0), Vec(x1, my),
            Vec(x1, y1), Vec(mx, y1), Vec(x0, y1), Vec(x0, my)};
  }
  return {};
}

// For a picture the corners are symmetric about (x, y), so the mean is its position. For a polygon
// it is the mean of the points, not of the area: adding (0, 5) to a square from 0 to 10 moves the
// centre's x from 5 to 4.
CVector2<double> CDizovLayerOverlayData::GetCenterCoordinate() const {
  if (type == TYPE_FRAME_POLY) {
    // An empty polygon has no mean: its centre is (0, 0).
    if (points.empty()) return Vec(0, 0);
    Vec s(0, 0);
    for (const Vec& p : points) s.x += p.x, s.y += p.y;
    return Vec(s.x / double(points.size()), s.y / double(points.size()));
  }
  Vec c[4];
  GetCoordinate(&c[0], &c[1], &c[2], &c[3]);
  return Vec((c[0].x + c[1].x + c[2].x + c[3].x) * 0.25, (c[0].y + c[1].y + c[2].y + c[3].y) * 0.25);
}

// Bottom means the greatest y. On a tie the earlier corner wins, so an upright rectangle with y1
// below y0 gives (x1, y1).
CVector2<double> CDizovLayerOverlayData::GetBottomCoordinate() const {
  Points c;
  if (type == TYPE_FRAME_POLY) {
    // Only the points that exist among the first four; none gives (0, 0).
    c.assign(points.begin(), points.begin() + std::min<size_t>(points.size(), 4));
  } else {
    c.resize(4);
    GetCoordinate(&c[0], &c[1], &c[2], &c[3]);
  }
  if (c.empty()) return Vec(0, 0);
  Vec best = c[0];
  for (size_t i = 1; i < c.size(); ++i)
    if (c[i].y > best.y) best = c[i];
  return best;
}

// The scales at which the picture's edges would reach (px, py): 100 pixels from the centre of a
// picture 100 wide gives 100 / 50 = 2. Distances are taken along the canvas axes without regard to
// rot, and the sign is dropped. The image must have a size, as it is the divisor.
void CDizovLayerOverlayData::GetMul(double px, double py, double* mx, double* my) const {
  *mx = std::abs((px - x) / (image.Width() * 0.5));
  *my = std::abs((py - y) / (image.Height() * 0.5));
}

// Runs Place backwards: move, turn by -rot, divide by the scale. With mulx 2 and no turn, a point
// 30 to the right of the centre of a picture 100 wide reads column 50 + 15 = 65.
TBpp32 CDizovLayerOverlayData::GetPixel(double ix, double iy) const {
  const double dx = ix - x, dy = iy - y;
  const double c = std::cos(-rot), s = std::sin(-rot);
  const double rx = (c * dx - s * dy) / mulx, ry = (s * dx + c * dy) / muly;
  const double u = image.Width() / 2 + std::trunc(rx), v = image.Height() / 2 + std::trunc(ry);
  // Written as a negated test so that a NaN, as 0 / 0 gives with a zero scale, fails it and
  // returns transparent before the casts to int.
  if (!(u >= 0 && v >= 0 && u < image.Width() && v < image.Height())) return TBpp32{};
  return image.PixelGet(int(u), int(v));
}

// Tests the whole area within the outline, including the empty middle of a frame and transparent
// parts of a picture. Turned pictures work because their corners are already turned.
bool CDizovLayerOverlayData::IsInside(double ix, double iy) const {
  if (type == TYPE_FRAME_POLY) return CPoints::InsideOutside(points, ix, iy) == 1;
  if (type != TYPE_IMAGE && type != TYPE_FRAME_RECT) return false;
  Points c(4);
  GetCoordinate(&c[0], &c[1], &c[2], &c[3]);
  return CPoints::InsideOutside(c, ix, iy) == 1;
}

// Snaps frames to whole pixels and orders a rectangle's corners, so that one dragged leftwards
// also ends with x0 <= x1: 10.5 and 3.2 become 3 and 11. Pictures are left alone.
void CDizovLayerOverlayData::Align() {
  if (type == TYPE_FRAME_RECT) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    x0 = std::round(x0), y0 = std::round(y0), x1 = std::round(x1), y1 = std::round(y1);
  } else if (type == TYPE_FRAME_POLY) {
    for (Vec& p : points) p.x = std::round(p.x), p.y = std::round(p.y);
  }
}

uint64_t CDizovLayerOverlayData::Size() const {
  uint64_t n = TiledBytes(image);
  for (int k = 1; k <= kLevels; ++k)
    if (mipmap.levels[k] != nullptr) n += TiledBytes(*mipmap.levels[k]);
  return n;
}

void CDizovLayerOverlayData::BuildMipmap() {
  mipmap.ResizeLevels();
  BuildLevels(mipmap);
}

// ---- The list ----

void CDizovLayerOverlay::AddImg(int index, const CImage32& img, const CDizovLayerOverlayProp& p,
                                bool update) {
  // An index of -1 appends. When the list gives no new entry, the call ends without a change or a
  // redraw.
  CDizovLayerOverlayData* d = materials.add(index);
  if (d == nullptr) return;
  d->image.Copy(&img);
  // The levels must be ready before the first redraw, because a reduced picture is drawn from them
  // and not from its image.
  d->BuildMipmap();
  d->SetPlacement(p);
  d->type = CDizovLayerOverlayData::TYPE_IMAGE;
  if (update) Update();
}

void CDizovLayerOverlay::AddImg(const Tile32& img, const CDizovLayerOverlayProp& p, bool update) {
  CImage32 plain(img.Width(), img.Height());
  // A tiled image without a size (a material read with a size it cannot have) leaves the plain
  // one at its smallest, 1 x 1, which the blit below does not reach: transparent, as a material
  // without pixels is.
  if (img.Width() < 1 || img.Height() < 1) plain.Fill(TBpp32{});
  CBltInfo<TBpp32> info;
  BltRect(&info, plain, 0, 0, const_cast<Tile32&>(img), 0, 0, img.Width(), img.Height());
  // Appends through the other overload, which takes a plain image and tiles it again.
  AddImg(-1, plain, p, update);
}

void CDizovLayerOverlay::AddFrame(int index, const CDizovLayerOverlayProp& p, bool isRect,
                                  bool update) {
  CDizovLayerOverlayData* d = materials.add(index);
  if (d == nullptr) return;
  d->SetPlacement(p);
  d->type = isRect ? CDizovLayerOverlayData::TYPE_FRAME_RECT : CDizovLayerOverlayData::TYPE_FRAME_POLY;
  if (update) Update();
}

void CDizovLayerOverlay::Copy(const CDizovLayerOverlay& other) {
  // Without this test, copying onto itself would clear the list that is about to be read.
  if (&other == this) return;
  materials.clear();
  for (int i = 0; i < other.materials.num; ++i) {
    const CDizovLayerOverlayData& s = *other.materials.items[size_t(i)];
    if (s.type == CDizovLayerOverlayData::TYPE_IMAGE) {
      // No redraw per picture; the single Update at the end composes the whole list at the final
      // size.
      AddImg(s.image, s.Placement(), false);
      continue;
    }
    CDizovLayerOverlayData* d = materials.add(-1);
    if (d == nullptr) break;
    d->SetPlacement(s.Placement());
    d->type = s.type;
  }
  Resize(other.image.Width(), other.image.Height());
  Update();
}

void CDizovLayerOverlay::Resize(int w, int h) {
  // The levels follow the image's size, so the image comes first. Nothing is redrawn here: callers
  // run Update afterwards.
  image.Resize(w, h);
  mipmap.ResizeLevels();
}

void CDizovLayerOverlay::Update() {
  // The threaded path refuses before it writes any pixel, so the serial one can take over from the
  // start.
  if (!UpdateWindows()) UpdateSerial();
}

// Splits the image into windows that are cleared, drawn and reduced to level 1 independently, then
// builds the further levels in turn. Returns false, with nothing drawn, when the levels are not as
// expected, the image is small or a material needs another kernel.
bool CDizovLayerOverlay::UpdateWindows() {
  if (mipmap.source != &image) return false;
  for (int k = 1; k <= kLevels; ++k)
    if (mipmap.levels[k] == nullptr) return false;
  Tile32* level1 = mipmap.levels[1];
  // Each level-1 cell (c, r) must be fed by the image cells 2c, 2c + 1 of rows 2r, 2r + 1 alone.
  if (level1->Count() < kThreadedLevelCells || 2 * level1->Rows() < image.Rows() ||
      2 * level1->Columns() < image.Columns()) {
    return false;
  }
  std::vector<CDizovOverlayPiece> pieces;
  pieces.reserve(size_t(materials.num));
  for (int i = 0; i < materials.num; ++i) {
    const CDizovLayerOverlayData& d = *materials.items[size_t(i)];
    // Frames and unscaled pictures go through other kernels, drawn on the whole image.
    if (d.type != CDizovLayerOverlayData::TYPE_IMAGE || d.IsNormal()) return false;
    CDizovOverlayPiece piece;
    // Pieces keep the list order, which the jobs rely on for what covers what. A picture without a
    // usable source is left out, as DrawImage does too.
    if (OverlayPiece(d, &piece)) pieces.push_back(piece);
  }
  // Windows of one level-1 cell row and a few columns, dealt to the threads largest first, each
  // to the one with the least work so far; the work is the pictures' area over the window and
  // the window's own clear and level build.
  std::vector<CDizovOverlayWindow> windows;
  for (int r = 0; r < level1->Rows(); ++r) {
    for (int c = 0; c < level1->Columns(); c += kWindowColumns) {
      CDizovOverlayWindow w{c, std::min(c + kWindowColumns, level1->Columns()), r, r + 1, 0};
      const double x0 = w.c0 * 256.0, x1 = w.c1 * 256.0, y0 = w.r0 * 256.0, y1 = w.r1 * 256.0;
      // A full window is 1024 x 256 pixels and starts at 262144 / 4 = 65536. A picture whose
      // bounds cover it adds 262144, so the total is 327680.
      w.cost = 0.25 * (x1 - x0) * (y1 - y0);
      for (const CDizovOverlayPiece& p : pieces) {
        if (!OverlayPieceMeets(p, x0, x1, y0, y1)) continue;
        const double dx = std::min(p.x1, x1) - std::max(p.x0, x0);
        const double dy = std::min(p.y1, y1) - std::max(p.y0, y0);
        if (dx > 0 && dy > 0) w.cost += dx * dy;
      }
      windows.push_back(w);
    }
  }
  std::vector<int> order(windows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  // Placing the large ones first lets the small ones even out the loads: costs 5, 4, 3, 3 on two
  // threads end as 5 + 3 and 4 + 3. The stable sort keeps equal windows in grid order, so the
  // dealing is repeatable.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return windows[size_t(a)].cost > windows[size_t(b)].cost; });
  const size_t threads = std::min(size_t(NMaxThread()), windows.size());
  // At least one group, because the search for the smallest load below needs an entry to point at.
  std::vector<CDizovOverlayCellsJob::Param> groups(std::max<size_t>(threads, 1));
  std::vector<double> load(groups.size(), 0.0);
  for (const int w : order) {
    const size_t g = size_t(std::min_element(load.begin(), load.end()) - load.begin());
    load[g] += windows[size_t(w)].cost;
    groups[g].indices.push_back(w);
  }
  // The groups point at locals of this method, so pieces and windows must not change or go away
  // while the jobs run.
  for (auto& g : groups) g.image = &image, g.level1 = level1, g.pieces = &pieces, g.windows = &windows;
  NRun<CDizovOverlayCellsJob>(groups);
  // Level 1 came out of the window jobs. From here a level is started only after the one above it
  // is finished, since its cells read from there.
  for (int k = 2; k <= kLevels; ++k) {
    Tile32* dst = mipmap.levels[k];
    const Tile32* src = mipmap.levels[k - 1];
    if (dst->Count() < kThreadedLevelCells) {
      CMipmapTile32::CreateMipmap(dst, src);
      continue;
    }
    std::vector<CDizovOverlayLevelJob::Param> cells;
    cells.reserve(size_t(dst->Count()));
    for (int r = 0; r < dst->Rows(); ++r)
      for (int c = 0; c < dst->Columns(); ++c) cells.push_back({dst, src, c, r});
    NRun_Once<CDizovOverlayLevelJob>(cells, 0);
  }
  return true;
}

// Clears once and draws in list order, so later materials cover earlier ones. The levels come
// last, from the finished image.
void CDizovLayerOverlay::UpdateSerial() {
  image.Clear();
  for (int i = 0; i < materials.num; ++i) {
    const CDizovLayerOverlayData& d = *materials.items[size_t(i)];
    if (d.type == CDizovLayerOverlayData::TYPE_IMAGE) {
      DrawImage(d);
    } else {
      DrawFrame(d);
    }
  }
  BuildLevels(mipmap);
}

void CDizovLayerOverlay::Clear() {
  materials.clear();
  Update();
}

// Chooses the level k whose scale s satisfies s / 2 < m <= s, so a reduced picture is shrunk by
// less than half again. 0.3 gives level 1 with 0.5, and exactly 0.5 also gives level 1. Anything
// above 0.5 uses the full image; 1 / 1024 or less, zero included, gives level 10.
int CDizovLayerOverlay::LevelFor(double m, double* scale) {
  double s = 1.0;
  for (int k = 0; k < kLevels; ++k) {
    if (m > s * 0.5) {
      *scale = s;
      return k;
    }
    s *= 0.5;
  }
  *scale = s;  // 1 / 1024
  return kLevels;
}

void CDizovLayerOverlay::DrawImage(const CDizovLayerOverlayData& d) {
  const int cx = int(std::floor(d.x)), cy = int(std::floor(d.y));
  const int w = d.image.Width(), h = d.image.Height();
  if (d.IsNormal()) {
    CBltInfo<TBpp32> info;
    info.type = BLT_NORMAL_DA;
    // Halves are whole numbers here: a picture 5 wide starts at cx - 2, with its middle pixel on
    // cx.
    BltRect(&info, image, cx - w / 2, cy - h / 2, const_cast<Tile32&>(d.image), 0, 0, w, h);
    return;
  }
  CDizovOverlayPiece piece;
  if (!OverlayPiece(d, &piece)) return;
  CTexmapInfo info;
  info.filter = PGF_Bilinear;
  Texmap<Tile32, Tile32>(&info, &image, piece.src, nullptr, &piece.corners);
}

void CDizovLayerOverlay::DrawFrame(const CDizovLayerOverlayData& d) {
  std::vector<Vec> outline;
  if (d.type == CDizovLayerOverlayData::TYPE_FRAME_RECT) {
    outline = {Vec(d.x0, d.y0), Vec(d.x1, d.y0), Vec(d.x1, d.y1), Vec(d.x0, d.y1)};
  } else {
    outline = d.points;
  }
  // Fewer than three points enclose no area, so nothing is drawn.
  if (outline.size() < 3) return;
  CShape2 shape;
  shape.Frame(outline, d.fw, true);
  CPolygonInfo info(false);
  // Under the even-odd rule an area within two nested contours counts as outside, which keeps the
  // middle of a frame open.
  info.SetEvenOdd();
  info.SetOSAA_Mag(1);
  FillPolygon(&info, &image, shape.contours, d.color, 255);
}

// Shifts the contents by (dx, dy) and sets the new canvas size. Cutting 100 pixels off the left
// takes dx = -100, so a picture at x = 250 moves to 150. Fields of both pictures and frames are
// shifted whatever the type, and the redraw comes once at the end.
void CDizovLayerOverlay::Trim(double dx, double dy, int w, int h) {
  for (int i = 0; i < materials.num; ++i) {
    CDizovLayerOverlayData& d = *materials.items[size_t(i)];
    d.x += dx, d.y += dy;
    d.x0 += dx, d.y0 += dy, d.x1 += dx, d.y1 += dy;
    for (Vec& p : d.points) p.x += dx, p.y += dy;
  }
  Resize(w, h);
  Update();
}

void CDizovLayerOverlay::Resolution(double sx, double sy) {
  for (int i = 0; i < materials.num; ++i) {
    CDizovLayerOverlayData& d = *materials.items[size_t(i)];
    // Position and scale change together, so a picture keeps its place and its share of the
    // canvas.
    d.x *= sx, d.y *= sy, d.mulx *= sx, d.muly *= sy;
    d.x0 *= sx, d.y0 *= sy, d.x1 *= sx, d.y1 *= sy;
    for (Vec& p : d.points) p.x *= sx, p.y *= sy;
  }
  // Rounded half away from zero, then held to the canvas limits.
  const double fw = std::round(image.Width() * sx), fh = std::round(image.Height() * sy);
  // Held to a range that int can take before the cast, because converting a larger double is
  // undefined. A width of 1001 at 0.5 is 500.5 and becomes 501. ForceResolution then adjusts w and
  // h in place.
  int w = int(std::clamp(fw, -1e9, 1e9)), h = int(std::clamp(fh, -1e9, 1e9));
  CDizov::ForceResolution(w, h);
  Resize(w, h);
  Update();
}

// Quick redraw during a drag, at the one level that fits the view's zoom. At 0.3 this is level 1
// with c = 0.5, so a picture at (400, 200) with scale 1 is drawn at (200, 100) with scale 0.5.
// Frames are skipped and the remaining levels keep their old pixels, so Update has to follow when
// the drag ends.
void CDizovLayerOverlay::UpdateMoving(double zoom) {
  double c = 1;
  const int level = LevelFor(zoom, &c);
  Tile32* dst = level == 0 ? &image : mipmap.levels[level];
  if (dst == nullptr) return;
  dst->Clear();
  for (int i = 0; i < materials.num; ++i) {
    const CDizovLayerOverlayData& d = *materials.items[size_t(i)];
    if (d.type != CDizovLayerOverlayData::TYPE_IMAGE || d.image.Width() <= 0) continue;
    CRotZoomTransform<Tile32, Tile32> t;
    t.centerX = int(d.x * c), t.centerY = int(d.y * c), t.rot = d.rot;
    t.zoomX = d.mulx * c, t.zoomY = d.muly * c;
    CTexmapVertex corners;
    t.Export(0, 0, d.image.Width(), d.image.Height(), corners);
    CTexmapInfo info;
    info.filter = PGF_Bilinear;
    Texmap<Tile32, Tile32>(&info, dst, &d.image, nullptr, &corners);
  }
  // Only the next level follows, so the view can draw the dragged material at once.
  if (level == 0) {
    CMipmapTile32::CreateMipmapFirst(mipmap.levels[1], &image);
  } else if (level < kLevels) {
    CMipmapTile32::CreateMipmap(mipmap.levels[level + 1], mipmap.levels[level]);
  }
}

bool CDizovLayerOverlay::ExistsFrame() const {
  for (int i = 0; i < materials.num; ++i)
    if (materials.items[size_t(i)]->type != CDizovLayerOverlayData::TYPE_IMAGE) return true;
  return false;
}

bool CDizovLayerOverlay::IsInside(double ix, double iy, int* index) const {
  // From the end of the list, so that the topmost material under the point wins. A miss sets the
  // index to -1.
  for (int i = materials.num - 1; i >= 0; --i) {
    if (materials.items[size_t(i)]->IsInside(ix, iy)) {
      *index = i;
      return true;
    }
  }
  *index = -1;
  return false;
}

TBpp32 CDizovLayerOverlay::GetPixel(double ix, double iy, int* index) const {
  TBpp32 v{};
  // Unlike IsInside, a transparent pixel does not stop the search, so a material below can be
  // picked through a hole in the one above. On a miss the returned colour has alpha 0 and the
  // index is -1.
  for (int i = materials.num - 1; i >= 0; --i) {
    v = materials.items[size_t(i)]->GetPixel(ix, iy);
    if (v.a > 0) {
      *index = i;
      return v;
    }
  }
  *index = -1;
  return v;
}

bool CDizovLayerOverlay::CanResetMul() const {
  const CDizovLayerOverlayData* d = Material(materials.index);
  // False when there is no current material, so nothing is offered for reset without a selection.
  return d != nullptr && (d->mulx != 1 || d->muly != 1);
}

bool CDizovLayerOverlay::CanResetRot() const {
  const CDizovLayerOverlayData* d = Material(materials.index);
  return d != nullptr && d->rot != 0;
}

void CDizovLayerOverlay::ConvertGrey() {
  for (int i = 0; i < materials.num; ++i) {
    CDizovLayerOverlayData& d = *materials.items[size_t(i)];
    if (d.type != CDizovLayerOverlayData::TYPE_IMAGE) continue;
    for (int r = 0; r < d.image.Rows(); ++r) {
      for (int c = 0; c < d.image.Columns(); ++c) {
        // Asking for an allocated tile turns flat cells into real ones, so that their colour is
        // converted too; a cell whose allocation fails is skipped.
        if (CImage32* t = d.image.TileAlloc(c, r)) t->Filter(FILTER_GREY, TBpp32{});
      }
    }
    // Scaled drawing reads the levels, so they must turn grey with the image. The composed image
    // changes only at the next Update.
    BuildLevels(d.mipmap);
  }
}

// Counts the materials alone. The composed image and its levels are not part of the sum.
uint64_t CDizovLayerOverlay::Size() const {
  uint64_t n = 0;
  for (int i = 0; i < materials.num; ++i) n += materials.items[size_t(i)]->Size();
  return n;
}

}  // namespace kelm
