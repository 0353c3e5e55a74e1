#include "dizov/model/layer_overlay.h"

#include <algorithm>
#include <cmath>

#include "kelm/base/dizov_globals.h"
#include "kelm/base/math_points.h"
#include "kelm/base/math_shape.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/base/run.h"
#include "kelm/image/img_tile_bytes.h"
#include "kelm/pixel/band_texmap.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/mipmap_bands.h"
#include "kelm/pixel/texmap.h"
#include "kelm/pixel/transform_rotzoom.h"

namespace kelm {

namespace {

using Vec = CVector2<double>;
constexpr int kLevels = 10;

// A picture's local point (lx, ly) scaled, turned and moved to the canvas.
Vec Place(const CDizovLayerOverlayProp& p, double lx, double ly) {
  const double sx = lx * p.mulx, sy = ly * p.muly;
  const double c = std::cos(p.rot), s = std::sin(p.rot);
  return Vec(c * sx - s * sy + p.x, s * sx + c * sy + p.y);
}

void BuildLevels(CMipmapTile32& m) {
  if (m.source == nullptr) return;
  CMipmapTile32::CreateMipmapFirst(m.levels[1], m.source);
  for (int k = 2; k <= kLevels; ++k) CMipmapTile32::CreateMipmap(m.levels[k], m.levels[k - 1]);
}

// The source level and the corners a turned or scaled picture is drawn with (DrawImage's).
struct CDizovOverlayPiece {
  const CImageTile<CImage32, 128>* src = nullptr;
  CTexmapVertex corners;
};

bool OverlayPiece(const CDizovLayerOverlayData& d, CDizovOverlayPiece* out) {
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
  return true;
}

// One band of the composed image: its cells cleared, every picture drawn into it in list order,
// then the band of level 1 those cells feed (two cell rows of the image make one of the level).
struct CDizovOverlayBandJob {
  struct Param {
    CImageTile<CImage32, 128>* image = nullptr;
    CImageTile<CImage32, 128>* level1 = nullptr;
    const std::vector<CDizovOverlayPiece>* pieces = nullptr;
    int band = 0;  // row of level 1
  };
  static void Func(void* job) {
    int slot = 0, n = 0, code = 0;
    const auto* p = static_cast<const Param*>(GetParallelFuncParam(job, slot, n, code));
    const int r0 = 2 * p->band, r1 = std::min(r0 + 2, p->image->Rows());
    for (int r = r0; r < r1; ++r)
      for (int c = 0; c < p->image->Columns(); ++c) p->image->ClearTile(c, r);
    CTexmapInfo info;
    info.filter = PGF_Bilinear;
    for (const CDizovOverlayPiece& piece : *p->pieces)
      TexmapBand(&info, p->image, piece.src, &piece.corners, r0, r1);
    BuildMipmapBand(p->level1, p->image, p->band, p->band + 1);
  }
};

// One cell row of a level from the two of the level above.
struct CDizovOverlayLevelJob {
  struct Param {
    CImageTile<CImage32, 128>* dst = nullptr;
    const CImageTile<CImage32, 128>* src = nullptr;
    int row = 0;
  };
  static void Func(void* job) {
    int slot = 0, n = 0, code = 0;
    const auto* p = static_cast<const Param*>(GetParallelFuncParam(job, slot, n, code));
    BuildMipmapBand(p->dst, p->src, p->row, p->row + 1);
  }
};

// Levels with fewer cell rows than this are built on the calling thread.
constexpr int kBandedLevelRows = 4;

}  // namespace

// ---- One material ----

void CDizovLayerOverlayData::GetCoordinate(Vec* p1, Vec* p2, Vec* p3, Vec* p4) const {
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

void CDizovLayerOverlayData::GetMul(double px, double py, double* mx, double* my) const {
  *mx = std::abs((px - x) / (image.Width() * 0.5));
  *my = std::abs((py - y) / (image.Height() * 0.5));
}

TBpp32 CDizovLayerOverlayData::GetPixel(double ix, double iy) const {
  const double dx = ix - x, dy = iy - y;
  const double c = std::cos(-rot), s = std::sin(-rot);
  const double rx = (c * dx - s * dy) / mulx, ry = (s * dx + c * dy) / muly;
  const double u = image.Width() / 2 + std::trunc(rx), v = image.Height() / 2 + std::trunc(ry);
  if (!(u >= 0 && v >= 0 && u < image.Width() && v < image.Height())) return TBpp32{};
  return image.PixelGet(int(u), int(v));
}

bool CDizovLayerOverlayData::IsInside(double ix, double iy) const {
  if (type == TYPE_FRAME_POLY) return CPoints::InsideOutside(points, ix, iy) == 1;
  if (type != TYPE_IMAGE && type != TYPE_FRAME_RECT) return false;
  Points c(4);
  GetCoordinate(&c[0], &c[1], &c[2], &c[3]);
  return CPoints::InsideOutside(c, ix, iy) == 1;
}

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
  CDizovLayerOverlayData* d = materials.add(index);
  if (d == nullptr) return;
  d->image.Copy(&img);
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
  if (&other == this) return;
  materials.clear();
  for (int i = 0; i < other.materials.num; ++i) {
    const CDizovLayerOverlayData& s = *other.materials.items[size_t(i)];
    if (s.type == CDizovLayerOverlayData::TYPE_IMAGE) {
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
  image.Resize(w, h);
  mipmap.ResizeLevels();
}

void CDizovLayerOverlay::Update() {
  if (!UpdateBands()) UpdateSerial();
}

bool CDizovLayerOverlay::UpdateBands() {
  if (mipmap.source != &image) return false;
  for (int k = 1; k <= kLevels; ++k)
    if (mipmap.levels[k] == nullptr) return false;
  Tile32* level1 = mipmap.levels[1];
  // Each level-1 cell row must be fed by the image's cell rows 2r and 2r + 1 alone.
  if (level1->Rows() < kBandedLevelRows || 2 * level1->Rows() < image.Rows()) return false;
  std::vector<CDizovOverlayPiece> pieces;
  pieces.reserve(size_t(materials.num));
  for (int i = 0; i < materials.num; ++i) {
    const CDizovLayerOverlayData& d = *materials.items[size_t(i)];
    // Frames and unscaled pictures go through other kernels, drawn on the whole image.
    if (d.type != CDizovLayerOverlayData::TYPE_IMAGE || d.IsNormal()) return false;
    CDizovOverlayPiece piece;
    if (OverlayPiece(d, &piece)) pieces.push_back(piece);
  }
  std::vector<CDizovOverlayBandJob::Param> bands(size_t(level1->Rows()));
  for (size_t b = 0; b < bands.size(); ++b) bands[b] = {&image, level1, &pieces, int(b)};
  NRun<CDizovOverlayBandJob>(bands);
  for (int k = 2; k <= kLevels; ++k) {
    Tile32* dst = mipmap.levels[k];
    const Tile32* src = mipmap.levels[k - 1];
    if (dst->Rows() < kBandedLevelRows) {
      CMipmapTile32::CreateMipmap(dst, src);
      continue;
    }
    std::vector<CDizovOverlayLevelJob::Param> rows(size_t(dst->Rows()));
    for (size_t r = 0; r < rows.size(); ++r) rows[r] = {dst, src, int(r)};
    NRun<CDizovOverlayLevelJob>(rows);
  }
  return true;
}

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
  if (outline.size() < 3) return;
  CShape2 shape;
  shape.Frame(outline, d.fw, true);
  CPolygonInfo info(false);
  info.SetEvenOdd();
  info.SetOSAA_Mag(1);
  FillPolygon(&info, &image, shape.contours, d.color, 255);
}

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
    d.x *= sx, d.y *= sy, d.mulx *= sx, d.muly *= sy;
    d.x0 *= sx, d.y0 *= sy, d.x1 *= sx, d.y1 *= sy;
    for (Vec& p : d.points) p.x *= sx, p.y *= sy;
  }
  // Rounded half away from zero, then held to the canvas limits.
  const double fw = std::round(image.Width() * sx), fh = std::round(image.Height() * sy);
  int w = int(std::clamp(fw, -1e9, 1e9)), h = int(std::clamp(fh, -1e9, 1e9));
  CDizov::ForceResolution(w, h);
  Resize(w, h);
  Update();
}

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
        if (CImage32* t = d.image.TileAlloc(c, r)) t->Filter(FILTER_GREY, TBpp32{});
      }
    }
    BuildLevels(d.mipmap);
  }
}

uint64_t CDizovLayerOverlay::Size() const {
  uint64_t n = 0;
  for (int i = 0; i < materials.num; ++i) n += materials.items[size_t(i)]->Size();
  return n;
}

}  // namespace kelm
