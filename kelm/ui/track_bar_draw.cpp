// What the three bars share: the highlight ramp of a filled bar and the grey frame.
#include "kelm/ui/track_bar_draw.h"

#include <algorithm>
#include <vector>

#include "kelm/fill/draw_line.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/ui/track_bar.h"

namespace kelm {

TBpp32 TrackMix(TBpp32 from, TBpp32 to, int weight) {
  PixelSet(&from, &to, static_cast<unsigned char>(weight));
  return from;
}

int TrackColumn(double x) {
  constexpr double kFar = 1 << 24;
  if (!(x > -kFar)) return -(1 << 24);  // also NaN
  return x < kFar ? static_cast<int>(x) : (1 << 24);
}

void DrawTrackbarGrad(CImage32* image, int x) {
  if (image == nullptr || x < 0) return;
  const int w = image->Width();
  const int last = std::min(x, w - 1);
  if (last < 0) return;
  std::vector<TBpp32> row(static_cast<size_t>(last) + 1);
  for (int j = 0; j <= last; ++j) {
    row[size_t(j)] = j == x ? UIColorHighlight3()
                            : TrackMix(UIColorHighlight2(), UIColorHighlight(),
                                       static_cast<int>(255LL * j / w));
  }
  for (int y = 0; y < image->Height(); ++y) {
    for (int j = 0; j <= last; ++j) image->PixelSetNC(j, y, row[size_t(j)]);
  }
}

void DrawTrackFrame(CImage32* image) {
  const TBpp32 c = TBpp32::FromValue(kTrackFrame);
  const int w = image->Width(), h = image->Height();
  // A bar a pixel narrow or low still gets its lines drawn at 1.
  const int right = w < 2 ? 1 : w - 1;
  const int bottom = h < 2 ? 1 : h - 1;
  const int inner = h < 2 ? 0 : h - 2;
  DrawLine(image, 0, 0, right, 0, c, 255);
  DrawLine(image, 0, bottom, right, bottom, c, 255);
  DrawLine(image, 0, 1, 0, inner, c, 255);
  DrawLine(image, right, 1, right, inner, c, 255);
}

}  // namespace kelm
