// Small pieces shared by the editing-aid drawings of the canvas view (private to dizov/view).
#pragma once

#include <cmath>

#include "dizov/engine/engine.h"
#include "dizov/model/dizov_system.h"
#include "dizov/view/view.h"
#include "kelm/fill/draw_line.h"
#include "kelm/image/img_32.h"

namespace kelm::overlay {

inline constexpr TBpp32 kBlack = TBpp32::FromValue(0xFF000000u);
inline constexpr TBpp32 kWhite = TBpp32::FromValue(0xFFFFFFFFu);
inline constexpr TBpp32 kAnchorDark = TBpp32::FromValue(0xFF000000u);
inline constexpr TBpp32 kAnchorLight = TBpp32::FromValue(0xFFF0F0F0u);

// A line and its contrast twin one pixel lower (mostly horizontal lines) or one pixel to the
// right (the others), both at one opacity.
inline void LinePair(CImage32* img, double x1, double y1, double x2, double y2, TBpp32 c,
                     TBpp32 twin, int opacity) {
  const unsigned char o = static_cast<unsigned char>(opacity);
  DrawLine(img, x1, y1, x2, y2, c, o);
  if (std::fabs(x2 - x1) > std::fabs(y2 - y1)) {
    DrawLine(img, x1, y1 + 1, x2, y2 + 1, twin, o);
  } else {
    DrawLine(img, x1 + 1, y1, x2 + 1, y2, twin, o);
  }
}

// The image seen through a clip rectangle: pixels outside it are never written. The work image
// is merged tile by tile, and a pixel drawn outside the tile being merged would be drawn twice.
struct ClipSink {
  using PixelType = TBpp32;
  CImage32* image;
  NRECT clip;  // already inside the image

  ClipSink(CImage32* img, const NRECT& r) : image(img) {
    const NRECT whole(img->Width(), img->Height());
    clip = NRECT::And(&r, &whole);
  }
  int Width() const { return image->Width(); }
  int Height() const { return image->Height(); }
  void PixelSetDA(int x, int y, TBpp32 c, unsigned char o) {
    if (x >= clip.x && y >= clip.y && x < clip.x + clip.width && y < clip.y + clip.height) {
      image->PixelSetDA(x, y, c, o);
    }
  }
};

// A line cut to the clip rectangle first (a line wholly outside is skipped), then drawn
// through the sink.
inline void ClippedLine(ClipSink& sink, double x1, double y1, double x2, double y2, TBpp32 c,
                        int opacity) {
  if (!ClipLine2(x1, y1, x2, y2, &sink.clip)) return;
  DrawLine(&sink, x1, y1, x2, y2, c, static_cast<unsigned char>(opacity));
}

// The ruler pair of a line, clipped.
inline void ClippedPair(ClipSink& sink, double x1, double y1, double x2, double y2, TBpp32 c,
                        TBpp32 twin, int opacity) {
  ClippedLine(sink, x1, y1, x2, y2, c, opacity);
  if (std::fabs(x2 - x1) > std::fabs(y2 - y1)) {
    ClippedLine(sink, x1, y1 + 1, x2, y2 + 1, twin, opacity);
  } else {
    ClippedLine(sink, x1 + 1, y1, x2 + 1, y2, twin, opacity);
  }
}

// An anti-aliased opaque disc of radius r centred on pixel (x, y).
void FillDisc(CImage32* img, int x, int y, double r, TBpp32 c);

inline CDizovSystem* System(CDizovView* v) {
  return v->Core() != nullptr ? v->Core()->system : nullptr;
}

}  // namespace kelm::overlay
