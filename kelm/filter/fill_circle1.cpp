/*
 * Draws a filled disc into a 1-bit image by deciding for each pixel of the clipped bounding box
 * whether enough of it is covered. Cheap integer distance tests settle pixels well inside or
 * outside a larger disc, and the rest go to subsampling. Pixels that fail are left as they were,
 * so discs can be drawn over one another.
 */
#include "kelm/filter/fill_circle1.h"

#include <cstdint>

#include "kelm/image/img_1.h"

namespace kelm {

template <class I>
bool FillCircle1(CCircleInfo<TBpp1>* info, I* image, const CCirclePos& pos) {
  using circle_detail::TruncFix;
  if (info == nullptr || image == nullptr) return false;
  TClipFillInfo box;
  if (!circle_detail::CircleBox(pos, image->Width(), image->Height(), &box)) return false;
  const double r = pos.r;
  const int B = circle_detail::SampleGrid(info->sample);
  const int stepX = circle_detail::AtLeast1(info->sampleStepX);
  const int stepY = circle_detail::AtLeast1(info->sampleStepY);
  // Geometry in eighths of a pixel for the quick tests, in 1/B pixel for the samples.
  const int64_t in8 = r > 2.0 ? TruncFix((r - 2.0) * 8.0) : 0;
  const int64_t out8 = TruncFix(r * 8.0);
  // The distance tests compare squares and need no root. For r = 4.5, in8 is 20 and out8 is 36,
  // giving limits of 400 and 1296.
  const uint64_t inner = uint64_t(in8 * in8);
  const uint64_t outer = uint64_t(out8 * out8);
  const int64_t rB = TruncFix(r * B);
  const uint64_t rr = uint64_t(rB * rB);
  const int64_t cx8 = TruncFix(8.0 * pos.x), cy8 = TruncFix(8.0 * pos.y);
  const int64_t cxB = TruncFix(B * pos.x), cyB = TruncFix(B * pos.y);
  const TBpp1 dot{uint8_t(info->color.v & 1)};
  auto d2 = [](int64_t a, int64_t b) { return uint64_t(a * a + b * b); };
  for (int j = box.y; j < box.y + box.height; ++j) {
    const int64_t P = 8 * int64_t{j} - cy8;
    for (int i = box.x; i < box.x + box.width; ++i) {
      const int64_t S = 8 * int64_t{i} - cx8;
      bool inside = false;
      bool sample = true;
      if (r > 3.0) {
        // The pixel's far corner is at most about 1.42 pixels from the tested one, so the margin
        // of 2 covers the whole pixel and the truncation to eighths.
        if (d2(S, P) < inner) {
          inside = true;
          sample = false;
        } else {
          const int corners = int(d2(S, P) < outer) + int(d2(S + 8, P) < outer) +
                              int(d2(S, P + 8) < outer) + int(d2(S + 8, P + 8) < outer);
          if (corners == 0) continue;
          // A disc is convex, so four corners inside mean the whole pixel is inside.
          if (corners == 4) {
            inside = true;
            sample = false;
          }
        }
      }
      if (sample) {
        int hits = 0, count = 0;
        circle_detail::CountSubSamples(int64_t{B} * i - cxB, int64_t{B} * j - cyB, B, stepX, stepY,
                                       rr, hits, count);
        // The integer division sets the limit just above half: 8 hits of 16 samples give 127 and
        // stay out, 9 give 143 and count as inside.
        inside = count > 0 && 255 * hits / count >= 128;
      }
      if (inside) image->PixelSet(i, j, dot);
    }
  }
  return true;
}

template bool FillCircle1<CImage1>(CCircleInfo<TBpp1>*, CImage1*, const CCirclePos&);

}  // namespace kelm
