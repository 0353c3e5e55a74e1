// The vector object's data, set-up per kind, copy and measures.
#include "dizov/model/vector_object.h"

#include <cmath>

#include "dizov/model/dizov_core.h"
#include "dizov/model/vector_detail.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/threed/objects3d_list.h"

namespace kelm {

namespace {

using vector_detail::SatInt;

// Going cell by cell carries flat cells over as flat values. The Resize comes first, so dst and
// src must be different images.
template <class Img>
void CopyObjectCells(Img& dst, const Img& src) {
  dst.Resize(src.Width(), src.Height());
  for (int r = 0; r < src.Rows(); ++r)
    for (int c = 0; c < src.Columns(); ++c) dst.CopyTile(c, r, src);
}

}  // namespace

CDizovVector::CDizovVector() {
  // Each pyramid reads this object's own image. Copy and the SetImg forms refill the images in
  // place, which keeps these pointers valid.
  mipmap32.source = &image32;
  mipmap8.source = &image8;
  mipmap1.source = &image1;
  mipmap32.ResizeLevels();
  mipmap8.ResizeLevels();
  mipmap1.ResizeLevels();
  // The object lists show the thumbnail before the first render makes it: start it empty.
  thumb32.Fill(TBpp32{});
  thumb8.Fill(TBpp8{});
}

CDizovVector::~CDizovVector() { DeleteObjects(); }

// The object owns this list. Nulling the pointer makes a repeated call harmless; Set3D and Copy
// hand the scene a new list right after the old one is deleted.
void CDizovVector::DeleteObjects() {
  delete objects;
  objects = nullptr;
}

int CDizovVector::CanvasWidth() const { return core != nullptr ? core->Width() : 0; }
int CDizovVector::CanvasHeight() const { return core != nullptr ? core->Height() : 0; }
int CDizovVector::CanvasDpi() const {
  return core != nullptr ? core->Dpi() : CDizovCore::kDpiDefault;
}

// Canvas pixels per image pixel: a 150 dpi image on a 300 dpi canvas gives 2. An unset or negative
// image dpi counts as 1, which avoids a division by zero.
double CDizovVector::DpiRatio() const {
  return double(CanvasDpi()) / double(prop.dpi < 1 ? 1 : prop.dpi);
}

// Rebuilds the pyramid of the current depth only, so bpp has to be set before the call. The levels
// are sized first and then filled in ascending order, as each is made from the one before.
void CDizovVector::RebuildMipmap() {
  auto build = [](auto& mip) {
    mip.ResizeLevels();
    mip.CreateMipmapFirst(mip.levels[1], mip.source);
    for (int k = 2; k <= 10; ++k) mip.CreateMipmap(mip.levels[k], mip.levels[k - 1]);
  };
  if (bpp == 32) build(mipmap32);
  if (bpp == 8) build(mipmap8);
  if (bpp == 1) build(mipmap1);
}

// A null source or the object itself changes nothing and gives false. The canvas comes from c, not
// from src, so a copy can belong to another document.
bool CDizovVector::Copy(const CDizovVector* src, CDizovCore* c) {
  if (src == nullptr || src == this) return false;
  core = c;
  prop = src->prop;
  rot = src->rot;
  rotTotal = src->rotTotal;
  rect = src->rect;
  // Only the image of the active depth is copied; its levels are rebuilt from it instead of being
  // copied.
  auto copyContent = [&] {
    bpp = src->bpp;
    if (bpp == 32) CopyObjectCells(image32, src->image32);
    if (bpp == 8) CopyObjectCells(image8, src->image8);
    if (bpp == 1) CopyObjectCells(image1, src->image1);
    RebuildMipmap();
  };
  switch (prop.type) {
    case VECTOR_TEXT:
      text.Copy(src->text);
      copyContent();
      break;
    case VECTOR_3D:
      DeleteObjects();
      objects = new CObjects3DList;
      objects->Copy(src->objects);
      scene.Copy(&src->scene);
      // Has to follow scene.Copy, so that the scene ends up working on this object's own list. The
      // rendered picture is not copied; Update3D makes it.
      scene.Initialize(objects);
      break;
    case VECTOR_IMAGE:
      copyContent();
      if (!src->data.empty()) {
        data = src->data;
        dataName = src->dataName;
      }
      break;
    default:
      break;
  }
  points = src->points;
  if (prop.type == VECTOR_STROKE) strokePoints = src->strokePoints;
  thumb32.Copy(src->thumb32);
  return thumb8.Copy(src->thumb8);
}

void CDizovVector::SetOffset(int x, int y) {
  if (!IsRectKind()) return;
  rect.x = x;
  rect.y = y;
}

void CDizovVector::SetRect(double x, double y, double w, double h) {
  prop.type = VECTOR_RECT;
  rect.Set(SatInt(x), SatInt(y), SatInt(w), SatInt(h));
}

void CDizovVector::SetEllipse(double x, double y, double w, double h) {
  SetRect(x, y, w, h);
  // Set after SetRect, which marks the object as a rectangle.
  prop.type = VECTOR_ELLIPSE;
}

void CDizovVector::SetFrameRect(double x, double y, double w, double h, double width) {
  prop.type = VECTOR_FRAME_RECT;
  // A frame dragged leftwards or upwards is turned round: x = 50 with w = -20 becomes x = 30 with
  // w = 20. The comma keeps both assignments under the condition, and x must move before w changes
  // sign.
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  rect.Set(SatInt(x), SatInt(y), SatInt(w), SatInt(h));
  prop.lineWidth = SatInt(width);
}

void CDizovVector::SetPolygon(const Points& pts, bool round, double rate) {
  prop.type = VECTOR_POLYGON;
  prop.round = round;
  prop.roundRate = rate;
  points = pts;
}

void CDizovVector::SetLine(const Points& pts, bool round, double rate, double width) {
  prop.type = VECTOR_LINE;
  prop.lineWidth = SatInt(width);
  prop.round = round;
  prop.roundRate = rate;
  points = pts;
}

void CDizovVector::SetFrame(const Points& pts, double width) {
  prop.type = VECTOR_FRAME;
  prop.lineWidth = SatInt(width);
  points = pts;
}

void CDizovVector::SetStroke(const std::vector<CVectorStrokePoint>& pts, double width,
                             double param, bool flag) {
  prop.type = VECTOR_STROKE;
  prop.lineWidth = SatInt(width);
  prop.strokeParam = param;
  prop.strokeFlag = flag;
  strokePoints = pts;
}

// The shared end of all SetImg forms, called once the image holds its pixels. It puts rect back at
// the origin, so a caller that wants to keep the position must restore it, as UpdateText does.
template <class Img, class Mip>
void CDizovVector::TakeImage(Img& image, Mip&, int depth, TVectorType type) {
  prop.type = type;
  bpp = depth;
  rect.Set(0, 0, image.Width(), image.Height());
  // Needs type and bpp already set, since they choose which levels and which thumbnail are made.
  OnImageUpdate();
}

void CDizovVector::SetImg32(const TileImage32& src, TVectorType type) {
  // When handed its own image the copy is skipped: resizing the destination would empty the source
  // before it is read.
  if (&src != &image32) CopyObjectCells(image32, src);
  TakeImage(image32, mipmap32, 32, type);
}
void CDizovVector::SetImg8(const TileImage8& src, TVectorType type) {
  if (&src != &image8) CopyObjectCells(image8, src);
  TakeImage(image8, mipmap8, 8, type);
}
void CDizovVector::SetImg1(const TileImage1& src, TVectorType type) {
  if (&src != &image1) CopyObjectCells(image1, src);
  TakeImage(image1, mipmap1, 1, type);
}

namespace {
template <class Tile, class Plain>
void CopyPlain(Tile& dst, const Plain* src) {
  // A null source is accepted and leaves an empty 0 x 0 image.
  if (src == nullptr) {
    dst.Resize(0, 0);
    return;
  }
  dst.Resize(src->Width(), src->Height());
  CBltInfo<typename Tile::PixelType> info;
  info.type = BLT_COPY;
  BltRect(&info, dst, 0, 0, *src, 0, 0, src->Width(), src->Height());
}
}  // namespace

void CDizovVector::SetImg32(const CImage32* src, TVectorType type) {
  CopyPlain(image32, src);
  TakeImage(image32, mipmap32, 32, type);
}
void CDizovVector::SetImg8(const CImage8* src, TVectorType type) {
  CopyPlain(image8, src);
  TakeImage(image8, mipmap8, 8, type);
}
void CDizovVector::SetImg1(const CImage1* src, TVectorType type) {
  CopyPlain(image1, src);
  TakeImage(image1, mipmap1, 1, type);
}

// Keeps its own copy of the bytes, so the caller may release the buffer. Null or a length of zero
// or less drops the stored data, but the name is still taken.
void CDizovVector::SetImg32Data(const uint8_t* bytes, int length, const std::wstring& name) {
  if (bytes != nullptr && length > 0) {
    data.assign(bytes, bytes + length);
  } else {
    data.clear();
  }
  dataName = name;
}

// Records the string only; UpdateText draws the picture and may then switch the depth to 1.
void CDizovVector::SetText(const std::wstring& s) {
  prop.type = VECTOR_TEXT;
  prop.name = s;
  bpp = 32;
}

void CDizovVector::SetComic(const std::wstring& s) {
  prop.type = VECTOR_COMIC;
  prop.name = s;
  // The icon follows prop.comic as it stands now, so a template changed later needs ResizeThumb
  // and UpdateThumb again.
  OnImageUpdate();
}

void CDizovVector::Set3D(const std::wstring& s) {
  prop.type = VECTOR_3D;
  prop.name = s;
  // A starting size; Update3D renders the scene at whatever size rect has then.
  rect.Set(0, 0, 640, 480);
  DeleteObjects();
  objects = new CObjects3DList;
  scene.Initialize(objects);
}

NRECT CDizovVector::RegionRect() const {
  NRECT r;
  auto unionOf = [&r](const auto& pts) {
    for (const auto& p : pts) r.Add(SatInt(p.x), SatInt(p.y));
  };
  switch (prop.type) {
    case VECTOR_RECT:
    case VECTOR_ELLIPSE:
    case VECTOR_FRAME_RECT:
    case VECTOR_TEXT:
    case VECTOR_3D:
      r = rect;
      break;
    case VECTOR_POLYGON:
      unionOf(points);
      // Leaves room for a rounded outline that swings outside its points.
      if (prop.round) r.Extend(r.width / 8, r.height / 8);
      break;
    case VECTOR_LINE:
      unionOf(points);
      // The points describe the middle of the line, so its thickness needs extra room around them.
      r.Extend(prop.lineWidth, prop.lineWidth);
      break;
    case VECTOR_FRAME:
      unionOf(points);
      break;
    case VECTOR_STROKE:
      unionOf(strokePoints);
      r.Extend(prop.lineWidth, prop.lineWidth);
      break;
    case VECTOR_IMAGE: {
      const double ratio = DpiRatio();
      r = rect;
      // The region spans all repeats: a width of 100 with repeatx 2, zoomx 1.5 and ratio 2 gives
      // 600.
      r.width = SatInt(double(rect.width) * prop.repeatx * prop.zoomx * ratio);
      r.height = SatInt(double(rect.height) * prop.repeaty * ratio * prop.zoomy);
      break;
    }
    case VECTOR_COMIC:
      r.Set(0, 0, CanvasWidth(), CanvasHeight());
      break;
    default:
      break;
  }
  // An object without points still gets a 1 x 1 region, and zero sizes become 1, because callers
  // such as UpdateThumb divide by them.
  if (r.IsNull()) r.Set(0, 0, 1, 1);
  if (r.width == 0) r.width = 1;
  if (r.height == 0) r.height = 1;
  return r;
}

void CDizovVector::RegionCenter(double* x, double* y) const {
  const NRECT r = RegionRect();
  // Integer halves, so the centre falls on a whole pixel: x = 10 with width 5 gives 12.
  if (x != nullptr) *x = r.width / 2 + r.x;
  if (y != nullptr) *y = r.height / 2 + r.y;
}

// Leaves out the repeat counts, unlike RegionRect: the handles of a repeated image frame a single
// copy of it.
CVector2<double> CDizovVector::HandleSize() const {
  double w = rect.width, h = rect.height;
  if (prop.type == VECTOR_IMAGE) {
    const double ratio = DpiRatio();
    w *= prop.zoomx * ratio;
    h *= ratio * prop.zoomy;
  }
  return {w, h};
}

CVector2<double> CDizovVector::RectVertex(int k) const {
  const auto [w, h] = HandleSize();
  const double x = rect.x, y = rect.y;
  // Clockwise from the top left, corners at even and edge middles at odd numbers, so the handle
  // opposite k is (k + 4) % 8. Rotation is not applied.
  switch (k) {
    case 0: return {x, y};
    case 1: return {x + w * 0.5, y};
    case 2: return {x + w, y};
    case 3: return {x + w, y + h * 0.5};
    case 4: return {x + w, y + h};
    case 5: return {x + w * 0.5, y + h};
    case 6: return {x, y + h};
    case 7: return {x, y + h * 0.5};
    default: return {0, 0};
  }
}

NRECT CDizovVector::RectVertexRect() const {
  const CVector2<double> size = HandleSize();
  return NRECT(rect.x, rect.y, SatInt(size.x), SatInt(size.y));
}

// Returns the n anchors followed by n midpoints, where entry n + i lies between anchors i and i +
// 1. With four anchors, entry 5 is the middle of 1 and 2, and entry 7 wraps round to the middle of
// 3 and 0.
CDizovVector::Points CDizovVector::Anchor2(const CDizovVectorCache& cache) {
  Points out;
  const Points& a = cache.anchors;
  if (a.empty()) return out;
  out = a;
  for (size_t i = 0; i < a.size(); ++i) {
    // These refer to the cache's list, not to out, so they stay valid when push_back reallocates
    // out.
    const CVector2<double>& p = a[i];
    const CVector2<double>& q = a[(i + 1) % a.size()];
    out.push_back({(p.x + q.x) * 0.5, (p.y + q.y) * 0.5});
  }
  return out;
}

}  // namespace kelm
