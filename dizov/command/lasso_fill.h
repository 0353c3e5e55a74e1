// The lasso fill: the smoothed outline filled as a polygon, or, in closed-area mode, only the
// areas inside the outline that line art encloses, each up to its lines, so that one sweep over
// many small closed cells fills them all while open areas touching the outline stay untouched.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/vector2.h"
#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CDizovEvent;

// Which pixels are open (fillable) in a colour image; t is the tolerance.
enum TFillLassoClosed : int32_t {
  FILL_LASSO_TRANSPARENT_WHITE = 0,  // alpha below t, or the mean of r, g, b above 255 - t
  FILL_LASSO_TRANSPARENT = 1,        // alpha below t
  FILL_LASSO_WHITE = 2,              // the mean of r, g, b above 255 - t
  FILL_LASSO_ALL = 3,                // as 0, and the lines inside the lasso are painted too
};

class CEventFillLassoMisc {
 public:
  using T1 = CImageTile<CImage1, 128>;
  using T8 = CImageTile<CImage8, 128>;
  using T32 = CImageTile<CImage32, 128>;
  using T64 = CImageTile<CImage64, 128>;

  CEventFillLassoMisc() = delete;

  // Areas of this many pixels or fewer are skipped while skip-small is on.
  static constexpr int kSmallArea = 4;

  // The closed areas inside the canvas-sized lasso mask (read only) painted with colour into
  // the current raster layer's pixels, even while its mask is edited: one undo step,
  // "FillLasso (Closed)". Nothing found or nothing to paint changes nothing.
  static void EventFillClosed(CDizovEvent* ev, const T8& lasso, TBpp32 colour, uint8_t density);

  // The finders: output (sized like the line image) receives density over every area enclosed
  // by walls inside the lasso; the search covers the lasso's coloured cells plus 2 pixels. A
  // 64-bit image compares at 16 bits (t x 256); an 8-bit one walls at density >= t and a 1-bit
  // one at set bits, whatever the type except "All". gap > 0 closes gaps up to that width
  // first. Returns the number of floods started; 0 when output and image differ in size.
  static int Closed64(T8& output, const T64& image, const T8& lasso, TFillLassoClosed type,
                      uint8_t density, int tolerance, bool skipSmall, int gap);
  static int Closed32(T8& output, const T32& image, const T8& lasso, TFillLassoClosed type,
                      uint8_t density, int tolerance, bool skipSmall, int gap);
  static int Closed8(T8& output, const T8& image, const T8& lasso, TFillLassoClosed type,
                     uint8_t density, int tolerance, bool skipSmall, int gap);
  static int Closed1(T8& output, const T1& image, const T8& lasso, TFillLassoClosed type,
                     uint8_t density, int tolerance, bool skipSmall, int gap);
};

namespace command {

// The lasso tool's entry. The outline is replaced in place by the smoothed one; in closed-area
// mode it is emptied once the mask is drawn. density scales the coverage (0 paints nothing).
void EventFillLasso(CDizovEvent* ev, std::vector<CVector2<double>>& points, TBpp32 colour,
                    uint8_t density);

}  // namespace command
}  // namespace kelm
