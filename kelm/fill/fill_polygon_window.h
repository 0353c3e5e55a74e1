// One tile of a larger 32-bit image seen as its window of that image, for filling polygons and
// circles tile by tile. The fill sees the whole image's size and coordinates, so every span is
// clamped, rounded and covered exactly as on the whole image; the window writes only the pixels
// that fall on its tile. Moving the shape into the tile instead would clamp polygon spans at the
// tile's left edge as at an image edge, where a span start rounds differently, and a circle's
// centre less a tile origin rounds onto another point of the sub-sample grid than the centre
// itself: the tile's pixels would differ from drawing on the whole image.
//
// FillPolygon<CImageWindow32> is compiled in fill_polygon_window.cpp, FillCircle<CImageWindow32>
// in fill_circle_plain.cpp.
#pragma once

#include "kelm/fill/fill_polygon.h"
#include "kelm/image/clip.h"
#include "kelm/image/img_32.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CImageWindow32 {
 public:
  using Pixel = TBpp32;

  // tile holds the whole image's pixel (x, y) at (x - x0, y - y0); width and height are the
  // whole image's. The window is the part of the tile that lies inside the image.
  CImageWindow32(CImage32* tile, int x0, int y0, int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The pixels this window writes, in image coordinates (empty when it shows none).
  TClipFillInfo Bounds() const { return TClipFillInfo{x0_, y0_, columns_, rows_}; }

  // FillPolygon on this window, walking only the window's rows: the pixels it writes are those
  // FillPolygon<CImageWindow32> writes. Rows above the window are walked too when the polygon has
  // enough edges for a row there to end the fill with too many crossings.
  bool FillPolygon(const CPolygonInfo* info, const TPolygon& points, TBpp32 color, int opacity);

  // The whole image's span drawing, limited to the window; false when the row or the span
  // misses the window.
  bool DrawXLine(int x1, int x2, int y, TBpp32 c, unsigned char o);
  bool DrawXLineAA(double x1, double x2, int y, TBpp32 c, unsigned char o);
  // Pixels outside the window are left alone.
  void PixelSetDA(int x, int y, TBpp32 c, unsigned char o);
  void PixelSetPA(int x, int y, TBpp32 c, unsigned char o);
  void PixelSetAbove(int x, int y, TBpp32 c, unsigned char o);
  void PixelSetMix(int x, int y, TBpp32 c, unsigned char o);

 private:
  // The tile's row of image row y; false outside the window.
  bool TileRow(int y, int* ty) const;
  // The tile's column of image column x; false outside the window.
  bool TileColumn(int x, int* tx) const;

  CImage32* tile_;
  int x0_, y0_;
  int width_, height_;
  int columns_, rows_;  // the window's size on the tile
};

}  // namespace kelm
