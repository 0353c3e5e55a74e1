// The materials a layer carries above its pixels: placed pictures (centre, scale, rotation) and
// comic-panel frames (a rectangle or a polygon drawn as an outline), composed in list order into
// one 32-bit tiled image with ten mipmap levels. The composed image is a cache: Update rebuilds
// it, and operations that change materials either call Update or leave it to their caller.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/class_array.h"
#include "kelm/base/rect.h"
#include "kelm/base/vector2.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_types.h"
#include "kelm/pixel/mipmap_tile.h"

namespace kelm {

// Where and how one material is placed; a plain value filled by callers.
struct CDizovLayerOverlayProp {
  double x = 0, y = 0;          // centre of a picture, canvas pixels
  double mulx = 1.0, muly = 1.0;  // scale of a picture
  double rot = 0;               // radians, after the scale
  double x0 = 0, y0 = 0, x1 = 100, y1 = 100;  // frame rectangle corners
  std::vector<CVector2<double>> points;      // frame polygon
  TBpp32 color = TBpp32::FromValue(0xFF000000u);  // frame line colour
  int fw = 1;                                     // frame line width

  void SetImg(double cx, double cy, double mx, double my, double r) {
    x = cx, y = cy, mulx = mx, muly = my, rot = r;
  }
  void SetFrameRect(double ax, double ay, double bx, double by, int width) {
    x0 = ax, y0 = ay, x1 = bx, y1 = by, fw = width;
  }
  void SetFramePoly(const std::vector<CVector2<double>>& p, int width) {
    points = p;
    fw = width;
  }
  // (int(x0), int(y0), int(x1 - x0), int(y1 - y0)), truncated toward zero.
  NRECT Rect() const { return NRECT(int(x0), int(y0), int(x1 - x0), int(y1 - y0)); }
};

class CDizovLayerOverlayData : public CDizovLayerOverlayProp {
 public:
  enum TType : int32_t { TYPE_IMAGE = 0, TYPE_FRAME_RECT = 1, TYPE_FRAME_POLY = 2 };
  using Points = std::vector<CVector2<double>>;

  CDizovLayerOverlayData() { mipmap.source = &image; }
  CDizovLayerOverlayData(const CDizovLayerOverlayData&) = delete;
  CDizovLayerOverlayData& operator=(const CDizovLayerOverlayData&) = delete;

  void SetImage(const CImage32*) {}
  void SetPlacement(const CDizovLayerOverlayProp& p) { static_cast<CDizovLayerOverlayProp&>(*this) = p; }
  const CDizovLayerOverlayProp& Placement() const { return *this; }

  // The four corners: a picture's scaled, turned and placed outline; a rectangle's corners;
  // (0, 0) four times for other types.
  void GetCoordinate(CVector2<double>* p1, CVector2<double>* p2, CVector2<double>* p3,
                     CVector2<double>* p4) const;
  // The eight handles clockwise from the top left (corners and edge middles); empty for polygons.
  Points GetCoordinate8() const;
  CVector2<double> GetCenterCoordinate() const;
  // The lowest point; on equal y the earlier one.
  CVector2<double> GetBottomCoordinate() const;
  void GetMul(double px, double py, double* mx, double* my) const;
  // The picture pixel under canvas point (ix, iy); 0 outside the picture and for frames.
  TBpp32 GetPixel(double ix, double iy) const;
  bool IsInside(double ix, double iy) const;
  // Frames to whole pixels, half away from zero (a rectangle's corners ordered first).
  void Align();
  void SetImagePos(double cx, double cy, double mx, double my, double r) { SetImg(cx, cy, mx, my, r); }
  void SetFrameRectPos(double ax, double ay, double bx, double by, int width) {
    SetFrameRect(ax, ay, bx, by, width);
  }
  void SetFramePolyPos(const Points& p, int width) { SetFramePoly(p, width); }
  bool IsNormal() const { return mulx == 1.0 && muly == 1.0 && rot == 0.0; }
  uint64_t Size() const;
  // Sizes and builds the ten levels from image.
  void BuildMipmap();

  CImageTile<CImage32, 128> image;
  CMipmapTile32 mipmap;
  int type = TYPE_IMAGE;
};

class CDizovLayerOverlay {
 public:
  static constexpr int kMaxMaterials = 1024;
  using Tile32 = CImageTile<CImage32, 128>;

  CDizovLayerOverlay() { mipmap.source = &image; }
  CDizovLayerOverlay(const CDizovLayerOverlay&) = delete;
  CDizovLayerOverlay& operator=(const CDizovLayerOverlay&) = delete;

  // Index -1 (or any index not below the count) appends, a smaller one inserts; the new
  // material becomes the current and only selected one. Nothing when the list is full.
  void AddImg(int index, const CImage32& img, const CDizovLayerOverlayProp& p, bool update);
  void AddImg(const CImage32& img, const CDizovLayerOverlayProp& p, bool update) {
    AddImg(-1, img, p, update);
  }
  void AddImg(const Tile32& img, const CDizovLayerOverlayProp& p, bool update);
  void AddFrame(const CDizovLayerOverlayProp& p, bool isRect, bool update) {
    AddFrame(-1, p, isRect, update);
  }
  void AddFrame(int index, const CDizovLayerOverlayProp& p, bool isRect, bool update);
  void Copy(const CDizovLayerOverlay& other);
  void Resize(int w, int h);
  // Rebuilds the composed image and its levels. Lists of turned or scaled pictures alone are drawn
  // in windows of cells on the job runner, with the same pixels, levels and change counters as
  // UpdateSerial, the plain form (kept for lists with frames or unscaled pictures, and as the
  // tests' reference).
  void Update();
  void UpdateSerial();
  void Clear();
  void Trim(double dx, double dy, int w, int h);
  void Resolution(double sx, double sy);
  void UpdateMT() {}
  // Quick redraw while a material is dragged at view scale zoom: one level only.
  void UpdateMoving(double zoom);
  bool Exists() const { return materials.num > 0; }
  bool ExistsFrame() const;
  bool IsInside(double ix, double iy, int* index) const;
  TBpp32 GetPixel(double ix, double iy, int* index) const;
  bool CanAddMaterial() const { return materials.num < kMaxMaterials; }
  bool CanDeleteMaterial() const { return materials.num > 0; }
  bool CanResetMul() const;
  bool CanResetRot() const;
  void Convert1bpp() { ConvertGrey(); }
  void Convert8bpp() { ConvertGrey(); }
  uint64_t Size() const;

  int Count() const { return materials.num; }
  CDizovLayerOverlayData* Material(int i) {
    return i >= 0 && i < materials.num ? materials.items[size_t(i)] : nullptr;
  }
  const CDizovLayerOverlayData* Material(int i) const {
    return i >= 0 && i < materials.num ? materials.items[size_t(i)] : nullptr;
  }

  // The mipmap level (0 the image itself) and its scale for a mean scale or view zoom m.
  static int LevelFor(double m, double* scale);

  Tile32 image;
  CMipmapTile32 mipmap;
  class_array_sel<CDizovLayerOverlayData, kMaxMaterials> materials;

 private:
  void DrawImage(const CDizovLayerOverlayData& d);
  bool UpdateWindows();
  void DrawFrame(const CDizovLayerOverlayData& d);
  void ConvertGrey();
};

}  // namespace kelm
