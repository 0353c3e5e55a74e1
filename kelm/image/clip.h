// Clipping of blits, stretched blits, fills and lines against image sizes. Every blit and fill
// of plain and tiled images passes its geometry through here first. A false result means
// nothing is left to draw; the record may then be partly rewritten.
#pragma once

#include "kelm/base/rect.h"

namespace kelm {

struct TClipSize {
  int width = 0;
  int height = 0;
};

// A width x height rectangle at (sx, sy) of the source copied to (dx, dy) of the destination.
struct TClipBltInfo {
  int sx = 0;
  int sy = 0;
  int width = 0;
  int height = 0;
  int dx = 0;
  int dy = 0;
};

struct TClipFillInfo {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Stretched blit: the first eight fields are input, stepX and stepY (source pixels per
// destination pixel) are output.
struct TClipBltStrInfo {
  double sx = 0;
  double sy = 0;
  double sw = 0;
  double sh = 0;
  double dx = 0;
  double dy = 0;
  double dw = 0;
  double dh = 0;
  double stepX = 0;
  double stepY = 0;
};

void SetClipBltInfo(TClipBltInfo* info, int sx, int sy, int width, int height, int dx, int dy);

// Shrinks the blit to what lies inside both images; true when a pixel remains.
bool ClipBltInfo(const TClipSize* source, const TClipSize* destination, TClipBltInfo* info);

// Clips a stretched blit and stores the steps; the destination is then drawn from row
// trunc(dy) to trunc(dy + dh) - 1 and from column trunc(dx) for trunc(dw) pixels.
bool ClipBltStrInfo(const TClipSize* source, const TClipSize* destination, TClipBltStrInfo* info);

// Clips the rectangle to [0, width) x [0, height); false (rectangle unchanged) when nothing is
// left.
bool ClipFillInfo(const TClipSize* size, TClipFillInfo* rect);

// Clips a segment along its major axis only and orders its ends along that axis. The minor
// coordinate may still lie outside rect: line drawers test each pixel.
bool ClipLine(double& x1, double& y1, double& x2, double& y2, const NRECT* rect, bool* swapped,
              bool* xMajor);
bool ClipLine(double& x1, double& y1, double& x2, double& y2, const NRECT* rect);

// Clips a segment against all four edges of rect.
bool ClipLine2(double& x1, double& y1, double& x2, double& y2, const NRECT* rect);

}  // namespace kelm
