// A brush engine bound to a layer of one kind, with its density object, brush and update record,
// for the renderer tests.
#pragma once

#include <cstdint>
#include <memory>

#include "dizov/brush/brush_draw.h"
#include "dizov/brush/brush_engine.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_info.h"

namespace kelm::brush_test {

struct Rig {
  int width, height;
  CDizovBrushDensity density;
  CImageTile<CImage64, 128> l64;
  CImageTile<CImage32, 128> l32;
  CImageTile<CImage16, 128> l16;
  CImageTile<CImage8, 128> l8;
  CImageTile<CImage1, 128> l1;
  CBrushInfo info;
  CBrushStroke stroke;
  CDizovBrushUpdateInfo update;
  CDizovBrush brush;

  // Layers of the canvas size; kind 0 binds the density alone.
  Rig(int w, int h, int kind, int ofsX = 0, int ofsY = 0) : width(w), height(h), density(w, h) {
    stroke.SetInfo(&info);
    brush.SetLayerOfs(ofsX, ofsY);
    brush.SetCanvas(w, h, 350, 0, 1);
    Bind(kind);
  }
  void Bind(int kind, CImageTile<CImage8, 128>* select = nullptr) {
    switch (kind) {
      case 5: l64.Resize(width, height); brush.Set64(nullptr, &l64, nullptr, select, &density, &info); break;
      case 4: l32.Resize(width, height); brush.Set32(nullptr, &l32, nullptr, select, &density, &info); break;
      case 3: l16.Resize(width, height); brush.Set16(nullptr, &l16, nullptr, select, &density, &info); break;
      case 2: l8.Resize(width, height); brush.Set8(nullptr, &l8, nullptr, select, &density, &info); break;
      case 1: l1.Resize(width, height); brush.Set1(nullptr, &l1, nullptr, select, &density, &info); break;
      default: brush.ClearSet(kind, &density); break;
    }
  }
  CDizovBrushFragment Dab(double x, double y, double r) {
    CDizovBrushFragment f(&stroke, &update);
    f.x = x;
    f.y = y;
    f.radius = r;
    return f;
  }
  // Draws one dab of the type; returns the renderer's drew flag.
  bool Draw(TBrushType type, CDizovBrushFragment& f) {
    bool drew = false;
    brush.SetType(type);
    CDizovBrushDraw::GetFuncDraw(type)(&brush, &f, drew);
    return drew;
  }
};

// Sum of the pixel values of a tiled image inside a rectangle.
template <class T>
uint64_t SumBox(const CImageTile<T, 128>& img, int x0, int y0, int x1, int y1) {
  uint64_t s = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) s += img.PixelGet(x, y).v;
  }
  return s;
}

}  // namespace kelm::brush_test
