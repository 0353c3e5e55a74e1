// Comic speed lines: focus lines converging on a centre, a burst of strokes around an ellipse
// ("sea urchin") and parallel lines, drawn as randomised tapered polygons (or one-pixel lines in
// thin-line mode) into every target image set. Random numbers come from the calling thread's
// generator (FRand), a fixed number per line in a fixed order, so a seed gives one picture
// whatever the random settings.
#pragma once

#include <cstdint>

#include "kelm/base/progress.h"
#include "kelm/base/rect.h"
#include "kelm/filter/filter_info.h"

namespace kelm {

class CShape;

class CFilterLineBase {
 public:
  // When not empty, lines with both ends beyond one of its sides are skipped (and not reported).
  // Moved by minus the offset for each rasterisation, the stored rectangle itself unchanged.
  NRECT clip;
  bool thinLine = false;      // one-pixel lines on 32-, 8- and 1-bit targets
  bool oversampling = false;  // 4x oversampled fills
  CImageTile<CImage64, 128>* target64 = nullptr;
  CImageTile<CImage32, 128>* target32 = nullptr;
  CImageTile<CImage8, 128>* target8 = nullptr;
  CImageTile<CImage1, 128>* target1 = nullptr;
  TBpp64 color64{};
  TBpp32 color32{};
  TBpp8 color8{};
  TBpp1 color1{};
  // When set, the area becomes the exact bounding box of its non-zero pixels.
  const CImageTile<CImage8, 128>* rangeMask = nullptr;
  int offsetX = 0, offsetY = 0;  // subtracted from the centre and the clip rectangle
  TProgressCallback callback = nullptr;  // a step after every drawn line
  bool antiAlias = true;
  double length = 0.5;         // share of the reach a line covers
  double width = 10.0;         // pixels at scale 1: half the base of a tapered stroke
  double density = 0.5;        // lines per line width along the path
  double lengthRandom = 0.1;   // random shortening, share of the length
  double densityRandom = 0.2;  // random shift along the path, share of the spacing
  double widthRandom = 0.0;    // the width times 1 + 3 r widthRandom
  int waveCount = 0;           // waves of the line ends around the circle; 0 none
  double wavePower = 0.1;      // share of the reach
  double wavePhase = 0.0;      // turns

  // Stores the distance between the points into *maximum when larger.
  static void FarLength(double x1, double y1, double x2, double y2, double* maximum);
  // The line count from a double: at least 1 and at most 2^31 - 1 (a width of 0 gives
  // infinity, NaN counts as 1).
  static int LineCount(double n);

 protected:
  // The area replaced by the range mask's bounding box, and the moved clip rectangle.
  void Begin(NRECT* area, NRECT* movedClip) const;
  // Whether the segment passes the clip test against r (empty: always).
  static bool PassesClip(const NRECT& r, double px, double py, double qx, double qy);
  // Draws the shape (or in thin-line mode the segment P-Q) into every set target.
  void Draw(const CShape& shape, double px, double py, double qx, double qy) const;
  template <class I>
  void SetTarget(I* target, const typename I::PixelType& colour);
};

class CFilterLineRadial : public CFilterLineBase {
 public:
  double aspect = 0.0;  // -1..1; above 0 squeezes the vertical, below 0 the horizontal

  void Rasterlize(NRECT* area, double scale, double cx, double cy);
  void Rasterlize(CImageTile<CImage64, 128>* t, NRECT* area, double scale, double cx, double cy, TBpp64 c);
  void Rasterlize(CImageTile<CImage32, 128>* t, NRECT* area, double scale, double cx, double cy, TBpp32 c);
  void Rasterlize(CImageTile<CImage8, 128>* t, NRECT* area, double scale, double cx, double cy, TBpp8 c);
  void Rasterlize(CImageTile<CImage1, 128>* t, NRECT* area, double scale, double cx, double cy, TBpp1 c);
};

class CFilterLineUrchin : public CFilterLineBase {
 public:
  bool fadeOutside = true;    // pointed outer end
  bool fadeInside = true;     // pointed inner end
  double fadeCenter = 0.5;    // the widest part of a doubly faded stroke, along it
  double offsetRandom = 0.0;  // random inward shift, share of the radius

  void Rasterlize(NRECT* area, double scale, double cx, double cy);
  void Rasterlize(CImageTile<CImage64, 128>* t, NRECT* area, double scale, double cx, double cy, TBpp64 c);
  void Rasterlize(CImageTile<CImage32, 128>* t, NRECT* area, double scale, double cx, double cy, TBpp32 c);
  void Rasterlize(CImageTile<CImage8, 128>* t, NRECT* area, double scale, double cx, double cy, TBpp8 c);
  void Rasterlize(CImageTile<CImage1, 128>* t, NRECT* area, double scale, double cx, double cy, TBpp1 c);
};

class CFilterLineParallel : public CFilterLineBase {
 public:
  bool fade = true;    // lines taper to a point at their far end
  double angle = 0.0;  // radians

  void Rasterlize(NRECT* area, double scale);
  void Rasterlize(CImageTile<CImage64, 128>* t, NRECT* area, double scale, TBpp64 c);
  void Rasterlize(CImageTile<CImage32, 128>* t, NRECT* area, double scale, TBpp32 c);
  void Rasterlize(CImageTile<CImage8, 128>* t, NRECT* area, double scale, TBpp8 c);
  void Rasterlize(CImageTile<CImage1, 128>* t, NRECT* area, double scale, TBpp1 c);
};

}  // namespace kelm
