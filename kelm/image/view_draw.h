// Overlay shapes queued by tools while they are dragged (lines, ellipses, single pixels), drawn
// later by the canvas over the view and then cleared. Each queued shape is a black outline with
// a white twin one pixel off, so that it shows on any background.
//
// Two process-wide sets exist: the current one and a saved copy. Neither is locked: their users
// take turns on the interface thread.
#pragma once

#include <cstddef>
#include <vector>

#include "kelm/base/vector2.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CViewDrawCommand {
 public:
  struct Pixel {
    int x, y;
    TBpp32 color;
  };
  struct Line {
    int x0, y0, x1, y1;
    TBpp32 color;
  };
  struct Ellipse {
    int x0, y0, x1, y1;  // corners of the bounding box
    TBpp32 color;
  };

  // Empties the lists; their memory stays for the next drag.
  void Clear() {
    pixels.clear();
    lines.clear();
    ellipses.clear();
  }
  size_t Size() const { return pixels.size() + lines.size() + ellipses.size(); }

  std::vector<Pixel> pixels;
  std::vector<Line> lines;
  std::vector<Ellipse> ellipses;
};

// The current set.
CViewDrawCommand* ViewDrawCommand();
// Current set into the saved one, and back.
void ViewDrawCommandPush();
void ViewDrawCommandPop();
// Empties the current set, as a release of the pointer does; the saved set stays.
void ViewDrawCommandClear();

// Queues shapes into the current set.
class CViewDraw {
 public:
  static constexpr TBpp32 kBlack = TBpp32::FromValue(0xFF000000u);
  static constexpr TBpp32 kWhite = TBpp32::FromValue(0xFFFFFFFFu);

  static void Pixel(int x, int y, TBpp32 color);
  // White twin one pixel below a mostly horizontal line, else one to the right; then the black.
  static void Line(int x0, int y0, int x1, int y1);
  // Outline of (w + 1) x (h + 1) pixels, white at (+1, +1) first; negative sizes are mirrored.
  static void Rect(int x, int y, int w, int h);
  // White box, then the black one shifted by (+1, +1); nothing for a box without width or height.
  static void Ellipse(int x0, int y0, int x1, int y1);
  // An open polyline, each point truncated toward zero.
  static void Polygon(const std::vector<CVector2<double>>& points);
};

}  // namespace kelm
