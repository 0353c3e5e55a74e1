/*
 * Turns image content about its centre by working backwards: for each target pixel it computes the
 * source point to read, so no pixel is left unwritten. The in-place entry points go through
 * SwirlOne, which gives SwirlTwo a separate source, because pixels already written would otherwise
 * be read again. The two-image entry points call SwirlTwo directly. It writes straight into the
 * target without a mask, and otherwise builds a temporary image and merges it.
 */
#include "kelm/filter/swirl.h"

#include <cmath>
#include <cstdint>

#include "kelm/base/numeric.h"
#include "kelm/filter/merge_mask.h"
#include "kelm/image/img_sample.h"

namespace kelm {
namespace {

// The inscribed ellipse's radius in direction v: cx cy / sqrt(cy^2 cos^2 v + cx^2 sin^2 v).
inline double SwirlEllipse(double cx, double cy, double v) {
  const double c = std::cos(v), s = std::sin(v);
  // For a 200 x 100 image cx = 100 and cy = 50, which gives 100 at v = 0 and 50 at a quarter turn.
  // Both must be above zero, or this can divide 0 by 0; the size check in SwirlInto ensures it.
  return cx * cy / std::sqrt(cy * cy * c * c + cx * cx * s * s);
}

template <class I>
void SwirlInto(const I& src, I& dst, double angle) {
  const int w = src.Width(), h = src.Height();
  if (w <= 0 || h <= 0) return;
  const double cx = w * 0.5, cy = h * 0.5;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double dx = x - cx, dy = y - cy;
      const double v = Atan3(dy, dx), r = std::sqrt(dx * dx + dy * dy);
      const double f = SwirlEllipse(cx, cy, v);
      typename I::PixelType p{};
      if (r >= f) {
        p = src.PixelGet(x, y);
      } else {
        // In that 200 x 100 image with angle pi, pixel (150, 50) has r = 50, f = 100 and t = 0.5,
        // so v2 is a quarter turn, r2 = 0.5 x 50 = 25 and the point read is (100, 75).
        const double t = r / f, v2 = v + (1 - t) * angle;
        const double r2 = t * SwirlEllipse(cx, cy, v2);
        PixelGetAA(&src, static_cast<int64_t>((cx + r2 * std::cos(v2)) * 65536),
                   static_cast<int64_t>((cy + r2 * std::sin(v2)) * 65536), p);
      }
      dst.PixelSet(x, y, p);
    }
  }
}

template <class I>
void SwirlCopy(I& dst, const I& src) {
  if (dst.Width() != src.Width() || dst.Height() != src.Height()) dst.Resize(src.Width(), src.Height());
  for (int r = 0; r < src.Rows(); ++r) {
    for (int c = 0; c < src.Columns(); ++c) dst.CopyTile(c, r, src);
  }
}

template <class I>
void SwirlTwo(const CFilterInfo* info, const I& source, I& target, double angle) {
  if (info == nullptr || info->mask == nullptr) {
    SwirlInto(source, target, angle);
    return;
  }
  I swirled;
  // A failed Resize returns before the target is touched.
  if (!swirled.Resize(source.Width(), source.Height())) return;
  SwirlInto(source, swirled, angle);
  // Must run before the merge: it overwrites the target's tiles and would wipe the merged result.
  SwirlCopy(target, source);
  MergeWithMask(info, target, swirled);
}

template <class I>
void SwirlOne(const CFilterInfo* info, I& image, double angle) {
  const I copy(&image);
  if (info == nullptr || info->mask == nullptr) image.Clear();
  SwirlTwo(info, copy, image, angle);
}

}  // namespace

void FilterSwirl(const CFilterInfo* info, CImageTile<CImage32, 128>& image, double angle) {
  SwirlOne(info, image, angle);
}
void FilterSwirl(const CFilterInfo* info, CImageTile<CImage8, 128>& image, double angle) {
  SwirlOne(info, image, angle);
}
void FilterSwirl(const CFilterInfo* info, const CImageTile<CImage32, 128>& source, CImageTile<CImage32, 128>& target,
                 double angle) {
  SwirlTwo(info, source, target, angle);
}
void FilterSwirl(const CFilterInfo* info, const CImageTile<CImage8, 128>& source, CImageTile<CImage8, 128>& target,
                 double angle) {
  SwirlTwo(info, source, target, angle);
}

}  // namespace kelm
