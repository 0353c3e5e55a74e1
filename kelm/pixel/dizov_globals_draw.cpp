// The members of the interface switches that draw into images (declared in
// kelm/base/dizov_globals.h): they need the stretch and the blended fill of this library.
#include <cmath>

#include "kelm/base/dizov_globals.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_stretch.h"

namespace kelm {

void CDizov::ApplyUIMag(CImage32* image, double f) {
  if (image == nullptr) return;
  const double mag = UIMag();
  if (f == 1.0 && mag == 1.0) return;
  const int w = int(std::ceil(image->Width() * mag * f));
  const int h = int(std::ceil(image->Height() * mag * f));
  CImage32 scaled;
  if (!scaled.Resize(w, h)) return;
  Stretch(&scaled, image, 0, 0, w, h, STRETCH_AREA_COVER, nullptr);
  image->Copy(scaled);
}

void CDizov::DrawInsertLine(CImage32* image, int x, int y, int width, TBpp32 color) {
  if (image == nullptr) return;
  struct Band {
    int dy, rows;
    unsigned char opacity;
  };
  static constexpr Band kBands[] = {{-2, 4, 192}, {-3, 1, 128}, {2, 1, 128},
                                    {-4, 1, 64},  {3, 1, 64},   {-5, 1, 48}, {4, 1, 48}};
  for (const Band& b : kBands) image->Fill(x, y + b.dy, width, b.rows, color, b.opacity);
}

}  // namespace kelm
