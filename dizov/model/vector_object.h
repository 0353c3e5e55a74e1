// One object of a vector layer: a shape (rectangle, ellipse, polygon, line, panel frame), an
// embedded image, a text balloon rendered to an image, a stroke, a comic page or a 3D scene.
// Its kind decides which of the geometry members carry it; the others keep whatever they held.
// Coordinates are document pixels. The object asks its document core (set by whoever makes it)
// for the canvas size and resolution.
//
// Drawing is two steps: GetVectorCache turns the geometry into target-space outlines under a
// render description, RenderObject fills or blits from such a cache. A cache has no validity
// flag: every user rebuilds it before use.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "dizov/model/layer_aa.h"
#include "dizov/model/vector_prop.h"
#include "kelm/base/progress.h"
#include "kelm/base/rect.h"
#include "kelm/base/vector2.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/mipmap_tile.h"
#include "kelm/text/text_balloon.h"
#include "kelm/threed/scene3d.h"

namespace kelm {

class CDizovCore;
class CDizovAlign;
class CDizovGrid;
class CObjects3DList;
class CPolygonInfo;

struct CVectorStrokePoint {
  double x = 0, y = 0;
  double p = 0;  // travels with the point (copied, saved), not read here
};

// How a document maps onto a target: (x, y) lands on ((x + offsetX)·scaleX + originX,
// (y + offsetY)·scaleY + originY). The default is the identity.
struct CRenderVectorInfo {
  double originX = 0, originY = 0;
  double scaleX = 1, scaleY = 1;
  double offsetX = 0, offsetY = 0;  // drag offset of objects being moved, document pixels
  TLayerAA aa = LAYER_AA_OBJECT;
  bool hideGuides = false;       // no 3D objects; comic pages draw only their crop marks
  bool hideText = false;
  bool showFrameMargin = false;  // frames show their panel margin guides
  int32_t frameVertex = -1;      // frame vertex being dragged
};

struct CDizovVectorCache {
  std::vector<CVector2<double>> anchors;  // handles, document space plus the offset
  std::vector<CVector2<double>> outline;  // filled outline, target space
  std::vector<std::vector<CVector2<double>>> contours;  // a frame's outer and inner contour
};

class CDizovVector {
 public:
  using Points = std::vector<CVector2<double>>;
  using TileImage32 = CImageTile<CImage32, 128>;
  using TileImage8 = CImageTile<CImage8, 128>;
  using TileImage1 = CImageTile<CImage1, 128>;

  CDizovVector();
  ~CDizovVector();
  CDizovVector(const CDizovVector&) = delete;
  CDizovVector& operator=(const CDizovVector&) = delete;

  // Properties, geometry, content of the kind and thumbnails; the cache and render time are not
  // copied. False when the 8-bit thumbnail could not be copied.
  bool Copy(const CDizovVector* src, CDizovCore* core);

  CTextBalloon& Text() { return text; }
  const CTextBalloon& Text() const { return text; }
  int OfsX() const { return rect.x; }
  int OfsY() const { return rect.y; }
  void SetOffset(int x, int y);  // rectangle-placed kinds only
  bool CanMoveCenter() const { return prop.type != VECTOR_COMIC; }

  // ---- Set-up per kind (each overwrites the kind) ----
  void SetRect(double x, double y, double w, double h);
  void SetEllipse(double x, double y, double w, double h);
  void SetFrameRect(double x, double y, double w, double h, double width);
  void SetPolygon(const Points& pts, bool round, double rate);
  void SetLine(const Points& pts, bool round, double rate, double width);
  void SetFrame(const Points& pts, double width);
  void SetStroke(const std::vector<CVectorStrokePoint>& pts, double width, double param, bool flag);
  // Image content at position (0, 0); `type` is VECTOR_IMAGE or VECTOR_TEXT.
  void SetImg32(const TileImage32& src, TVectorType type);
  void SetImg8(const TileImage8& src, TVectorType type);
  void SetImg1(const TileImage1& src, TVectorType type);
  void SetImg32(const CImage32* src, TVectorType type);
  void SetImg8(const CImage8* src, TVectorType type);
  void SetImg1(const CImage1* src, TVectorType type);
  void SetImg32Data(const uint8_t* bytes, int length, const std::wstring& name);
  void SetText(const std::wstring& s);
  void SetComic(const std::wstring& s);
  void Set3D(const std::wstring& s);

  // ---- Measures ----
  NRECT RegionRect() const;  // never empty
  void RegionCenter(double* x, double* y) const;
  CVector2<double> RectVertex(int k) const;  // the eight handles of the unrotated rect
  int RectVertexMax() const { return 8; }
  NRECT RectVertexRect() const;
  bool SimpleRect() const { return rot == 0 && !prop.round; }
  Points Anchor2() const { return Anchor2(cache); }  // the object's own cache
  // The cache's handles, then the midpoints of consecutive handles.
  static Points Anchor2(const CDizovVectorCache& cache);
  // Document dpi / dpi, the image's display ratio; a dpi below 1 counts as 1.
  double DpiRatio() const;

  // ---- Drawing ----
  void GetVectorCache(CDizovVectorCache& cache, const CRenderVectorInfo* info) const;
  void GetVectorCache(CDizovVectorCache& cache) const;
  bool RenderObject(TileImage32* target, const CRenderVectorInfo* info,
                    const CDizovVectorCache& cache, int rowShift, int slot);
  bool RenderObject(TileImage32* target, const CRenderVectorInfo* info, int rowShift);
  // Thick straight lines: X2 adds the copy one row up, X3 the rows above and below; Y2 the
  // column left, Y3 the columns left and right.
  static void DrawLineX2(TileImage32* t, int x0, int y0, int x1, int y1, TBpp32 c, uint8_t o);
  static void DrawLineX3(TileImage32* t, int x0, int y0, int x1, int y1, TBpp32 c, uint8_t o);
  static void DrawLineY2(TileImage32* t, int x0, int y0, int x1, int y1, TBpp32 c, uint8_t o);
  static void DrawLineY3(TileImage32* t, int x0, int y0, int x1, int y1, TBpp32 c, uint8_t o);

  // The page icon of a comic object into a w x h image.
  void DrawComicIcon(CImage32* out) const;

  // ---- Moves and turns (W, H: the canvas before the turn) ----
  void MoveOffset(int dx, int dy);
  void AddRoting(double angle, double cx, double cy);
  void SnapOffset(const CDizovAlign* align, const CDizovGrid* grid, double scale, int mode);
  void Resample(double sx, double sy, bool keepPosition);
  void MoveCenter();
  void RotRight();
  void RotLeft();
  void Rot180();
  void Mirror();
  void UpsideDown();

  // ---- Content and thumbnails ----
  bool OnImageUpdate();
  void UpdateText();
  void Update3D();
  int ThumbBpp() const;
  void ResizeThumb();
  bool UpdateThumb();
  bool UpdateThumb(CImage32* t32, CImage8* t8);

  uint64_t RenderTicks() const { return renderTicks.load(std::memory_order_relaxed); }

  CDizovCore* core = nullptr;
  CDizovVectorProp prop;
  int32_t bpp = 0;  // 32, 8 or 1: which image holds an image or text object's content
  TileImage32 image32;
  TileImage8 image8;
  TileImage1 image1;
  CMipmapTile<TileImage32, TileImage32, 10> mipmap32;
  CMipmapTile<TileImage8, TileImage8, 10> mipmap8;
  CMipmapTile<TileImage1, TileImage8, 10> mipmap1;
  std::vector<uint8_t> data;
  std::wstring dataName;
  CTextBalloon text;
  CObjects3DList* objects = nullptr;  // owned; 3D objects only
  CScene3D scene;
  NRECT rect;
  Points points;
  std::vector<CVectorStrokePoint> strokePoints;
  CImage32 thumb32;
  CImage8 thumb8;
  CDizovVectorCache cache;
  // ---- Added for the canvas view ----
  // The change stamp of the geometry and the stamp the cache was last refreshed at; the view
  // copies the one into the other when it refreshes the cache.
  uint64_t changeStamp = 0;
  uint64_t cacheStamp = 0;
  // ---- End of the canvas view's addition ----
  // Written by every render, the concurrent band renders included.
  std::atomic<uint64_t> renderTicks{0};
  double rot = 0;       // radians: outline of rectangles, ellipses, images, text, 3D
  double rotTotal = 0;  // sum of the angles the layer turned the points by

 private:
  template <class Img, class Mip>
  void TakeImage(Img& image, Mip& mipmap, int depth, TVectorType type);
  void RebuildMipmap();
  CVector2<double> HandleSize() const;  // rect's size, for images as displayed (no repeats)
  void DeleteObjects();
  bool IsRectKind() const { return prop.TypeRect(); }
  int CanvasWidth() const;
  int CanvasHeight() const;
  int CanvasDpi() const;

  bool RenderRect(TileImage32* t, const CRenderVectorInfo* info, const CDizovVectorCache& c,
                  CPolygonInfo& pi, int rowShift);
  bool RenderEllipse(TileImage32* t, const CRenderVectorInfo* info, const CDizovVectorCache& c,
                     CPolygonInfo& pi, int rowShift);
  bool RenderPolygon(TileImage32* t, const CRenderVectorInfo* info, const CDizovVectorCache& c,
                     CPolygonInfo& pi, int rowShift);
  bool RenderLine(TileImage32* t, const CRenderVectorInfo* info, const CDizovVectorCache& c,
                  CPolygonInfo& pi, int rowShift);
  bool RenderStroke(TileImage32* t, const CRenderVectorInfo* info, const CDizovVectorCache& c,
                    CPolygonInfo& pi, int rowShift);
  bool RenderFrame(TileImage32* t, const CRenderVectorInfo* info, const CDizovVectorCache& c,
                   CPolygonInfo& pi, int rowShift);
  bool RenderImageText(TileImage32* t, const CRenderVectorInfo* info,
                       const CDizovVectorCache& c, CPolygonInfo& pi, int rowShift, int slot);
  bool Render3D(TileImage32* t, const CRenderVectorInfo* info, const CDizovVectorCache& c,
                CPolygonInfo& pi, int rowShift, int slot);
  bool RenderComic(TileImage32* t, const CRenderVectorInfo* info, const CDizovVectorCache& c,
                   CPolygonInfo& pi, int rowShift);
};

// Which mipmap level draws an image at display scale g, and the scale s left for that level:
// level 0 above 0.5, else the k (1..9) with 0.5^(k+1) < g <= 0.5^k and s = g·2^k; -1 (s = 1)
// at or below 1/1024.
int VectorImageLevel(double g, double* s);

}  // namespace kelm
