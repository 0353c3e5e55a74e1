// The watercolour edge: where a colour layer's opacity changes (the rim of a painted area) the
// colour becomes a little more saturated and darker, as pigment gathers at the rim of a wash.
// Three steps on tiled images, each for 32- and 64-bit layers:
//   Get          edge values from the alpha differences to the four neighbours -> 8-bit edge image
//   ExtendBlur8  widens the edge image with a tapered separable maximum
//   Apply        saturates and darkens a copy of the layer where the edge image is not zero
// With a rectangle each step works on the 128-pixel cells it touches and the pixels inside it;
// with null on the whole image. No state between calls, no threads; the caller owns the edge
// image and the layer copy and keeps other threads off them.
#pragma once

#include "kelm/base/rect.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

struct CWcEdgeParam {
  int type = -1;          // 0 watercolour edge, 1 dull (darker) edge, -1 none
  int alpha = 255;        // strength 0..255, scales every edge value before use
  int pixel = 0;          // edge width; the widening radius is min(pixel - 1, 10)
  bool soft = true;       // the widening falls off with distance; false spreads values unchanged
  bool ignoreEdge = false;  // the outermost rows and columns of the image never count as edge

  CWcEdgeParam() = default;
};

class CWcEdge {
 public:
  CWcEdge() = delete;

  using Tile32 = CImageTile<CImage32, 128>;
  using Tile64 = CImageTile<CImage64, 128>;
  using Tile8 = CImageTile<CImage8, 128>;

  // trunc((i / 255)^2.5 x 255): the curve the alpha measure passes through.
  static void MakeTable(int* table);

  // Edge value of layer pixel (x, y) through table (256 entries).
  static int Detect(const Tile32* layer, int x, int y, const int* table, bool ignoreEdge);
  static int Detect(const Tile64* layer, int x, int y, const int* table, bool ignoreEdge);
  // The same for a pixel of one 128 x 128 tile whose four neighbours lie in it (x, y in 1..126).
  static int DetectFast(const CImage32* tile, int x, int y, const int* table);
  static int DetectFast(const CImage64* tile, int x, int y, const int* table);

  // Writes edge values above threshold into edge (which the caller cleared); cells of the layer
  // with a flat colour other than 0 become real tiles on the way.
  static void Get(Tile32* layer, Tile8* edge, const NRECT* rect, int threshold,
                  const CWcEdgeParam& param);
  static void Get(Tile64* layer, Tile8* edge, const NRECT* rect, int threshold,
                  const CWcEdgeParam& param);

  // Widens edge in place with radius min(pixel - 1, 10); nothing for a radius below 1.
  static void ExtendBlur8(Tile8* edge, const CWcEdgeParam& param, const NRECT* rect);

  // Saturates and darkens layer where edge is not zero; cells without an edge tile or without a
  // layer tile are left alone.
  static void Apply(Tile8* edge, Tile32* layer, const CWcEdgeParam& param, const NRECT* rect);
  static void Apply(Tile8* edge, Tile64* layer, const CWcEdgeParam& param, const NRECT* rect);
  // One cell: edge tile, layer, the cell's origin (ox, oy) and the pixel bounds [x0, x1) x [y0, y1).
  static void ApplyTile(const CImage8* edge, Tile32* layer, int ox, int oy, int x0, int y0, int x1,
                        int y1, const CWcEdgeParam& param);
  static void ApplyTile(const CImage8* edge, Tile64* layer, int ox, int oy, int x0, int y0, int x1,
                        int y1, const CWcEdgeParam& param);
};

}  // namespace kelm
