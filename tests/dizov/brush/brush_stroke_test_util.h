// A brush engine bound to a painted layer of one kind with its pre-stroke copy, a density
// object, a brush and a stroke, for the stroke pipeline and compositing tests.
#pragma once

#include <cstdint>
#include <vector>

#include "dizov/brush/brush_engine.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_info.h"
#include "tests/kelm/fill/circle_test_util.h"

namespace kelm::stroke_test {

struct StrokeRig {
  int width, height, kind;
  CDizovBrushDensity density;
  CImageTile<CImage64, 128> l64, c64;
  CImageTile<CImage32, 128> l32, c32;
  CImageTile<CImage16, 128> l16, c16;
  CImageTile<CImage8, 128> l8, c8;
  CImageTile<CImage1, 128> l1, c1;
  CBrushInfo info;
  CBrushStroke stroke;
  CDizovBrushUpdateInfo update;
  CDizovBrush brush;
  CDirtyRect dirty;
  NRECT out;
  // The selection the next Bind() hands to the brush (canvas-sized), or none.
  CImageTile<CImage8, 128>* select = nullptr;

  // Layer and canvas of one size; the layer is painted with a soft pattern (half the pixels of
  // the colour kinds transparent) and its copy taken.
  StrokeRig(int w, int h, int k, int ofsX = 0, int ofsY = 0)
      : width(w), height(h), kind(k), density(w, h), dirty(w, h, 128) {
    stroke.SetInfo(&info);
    stroke.catmullRom = false;
    brush.SetLayerOfs(ofsX, ofsY);
    brush.SetCanvas(w, h, 350, 0, 1);
    Paint();
    Bind();
  }

  void Paint() {
    const NRECT all(0, 0, width, height);
    switch (kind) {
      case 5:
        l64.Resize(width, height), c64.Resize(width, height);
        for (int y = 0; y < height; y += 3) {
          for (int x = (y * 7) % 5; x < width; x += 2) {
            l64.PixelSet(x, y, TBpp64{uint16_t(x * 300), uint16_t(y * 200), 40000, 50000});
          }
        }
        c64.Copy(l64, &all);
        break;
      case 4:
        l32.Resize(width, height), c32.Resize(width, height);
        for (int y = 0; y < height; y += 3) {
          for (int x = (y * 7) % 5; x < width; x += 2) {
            l32.PixelSet(x, y, TBpp32{uint8_t(x), uint8_t(y), 160, 200});
          }
        }
        c32.Copy(l32, &all);
        break;
      case 3:
        l16.Resize(width, height), c16.Resize(width, height);
        for (int y = 0; y < height; y += 3) {
          for (int x = 0; x < width; x += 2) l16.PixelSet(x, y, TBpp16{uint16_t(x * 250)});
        }
        c16.Copy(l16, &all);
        break;
      case 2:
        l8.Resize(width, height), c8.Resize(width, height);
        for (int y = 0; y < height; y += 3) {
          for (int x = 0; x < width; x += 2) l8.PixelSet(x, y, TBpp8{uint8_t(x)});
        }
        c8.Copy(l8, &all);
        break;
      case 1:
        l1.Resize(width, height), c1.Resize(width, height);
        for (int y = 0; y < height; y += 2) {
          for (int x = y % 4; x < width; x += 3) l1.PixelSet(x, y, TBpp1{1});
        }
        c1.Copy(l1, &all);
        break;
      default: break;
    }
  }

  void Bind() {
    switch (kind) {
      case 5: brush.Set64(nullptr, &l64, &c64, select, &density, &info); break;
      case 4: brush.Set32(nullptr, &l32, &c32, select, &density, &info); break;
      case 3: brush.Set16(nullptr, &l16, &c16, select, &density, &info); break;
      case 2: brush.Set8(nullptr, &l8, &c8, select, &density, &info); break;
      case 1: brush.Set1(nullptr, &l1, &c1, select, &density, &info); break;
      default: break;
    }
  }

  void Type(TBrushType t, double size) {
    info.SetType(t);
    brush.SetType(t);
    info.size = info.baseSize = size;
    update.size = size;
  }

  void Line(double x0, double y0, double x1, double y1, int points) {
    stroke.points.clear();
    for (int i = 0; i < points; ++i) {
      const double t = points == 1 ? 0 : double(i) / (points - 1);
      CStrokePoint p;
      p.x = x0 + (x1 - x0) * t;
      p.y = y0 + (y1 - y0) * t;
      stroke.points.push_back(p);
    }
  }

  std::vector<uint64_t> Layer() const {
    switch (kind) {
      case 5: return circle_test::Dump(l64);
      case 4: return circle_test::Dump(l32);
      case 3: return circle_test::Dump(l16);
      case 2: return circle_test::Dump(l8);
      default: return circle_test::Dump(l1);
    }
  }
  std::vector<uint64_t> Copy() const {
    switch (kind) {
      case 5: return circle_test::Dump(c64);
      case 4: return circle_test::Dump(c32);
      case 3: return circle_test::Dump(c16);
      case 2: return circle_test::Dump(c8);
      default: return circle_test::Dump(c1);
    }
  }
  // The whole stroke drawn as the brush tool does when a stroke closes.
  bool Whole() { return brush.Update(&stroke, &update, &out, &dirty); }
  // Point by point, as they arrive, then closed with the whole stroke.
  bool PointByPoint() {
    const std::vector<CStrokePoint> all = stroke.points;
    stroke.points.clear();
    bool any = false;
    for (size_t i = 0; i < all.size(); ++i) {
      stroke.points.push_back(all[i]);
      any |= brush.UpdateCurrent(&stroke, &update, int(i), &out, &dirty);
    }
    return any;
  }
};

}  // namespace kelm::stroke_test
