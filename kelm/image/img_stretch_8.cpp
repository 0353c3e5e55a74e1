// Stretch for the 8-bit images and from the 1-bit ones.
#include "kelm/image/img_stretch_kernel.h"

namespace kelm {

using namespace stretch_detail;

// Instantiates the stretch templates for 8-bit pixels and adds the 1-bit sources, which bypass
// Stretch: Stretch1 runs its own nearest loop, and both Stretch1to8 overloads share StretchBits.
KELM_STRETCH_INSTANCE(CImage8, CImage8)
KELM_STRETCH_INSTANCE(CImage8, Tile8)
KELM_STRETCH_INSTANCE(Tile8, Tile8)

bool Stretch8Tile(Tile8* dst, const Tile8* src, int x, int y, int w, int h, TStretchType kind,
                  TProgressCallback callback) {
  return StretchTileParallel(dst, src, x, y, w, h, kind, callback);
}

bool Stretch1(Tile1* dst, const Tile1* src, int x, int y, int w, int h,
              TProgressCallback callback) {
  Frame f;
  if (!MakeFrame(dst, src, x, y, w, h, STRETCH_NEAREST, &f)) return true;
  const Rows<Tile1> rows(src);
  for (int Y = f.y0; Y < f.y0 + f.h; ++Y) {
    // Half a step is added so the sample falls mid-step: shrinking 100 rows to 50 gives a step of
    // 131072, and Y = 3 reads row (393216 + 65536) >> 16 = 7.
    const int64_t sy = (int64_t{Y} * f.ratioY + f.ratioY / 2) >> 16;
    for (int X = f.x0; X < f.x0 + f.w; ++X) {
      dst->PixelSet(X, Y, rows.At((f.ratioX / 2 + X * f.ratioX) >> 16, sy));
    }
    Progress(callback, f, Y);
  }
  return true;
}

// StretchBits tests the frame's kind, not the argument, so kind 3 at a whole-multiple size yields
// only 0 and 255.
bool Stretch1to8(CImage8* dst, const CImage1* src, int x, int y, int w, int h,
                 TStretchType kind, TProgressCallback callback) {
  return StretchBits(dst, src, x, y, w, h, kind, callback);
}
bool Stretch1to8(CImage8* dst, const Tile1* src, int x, int y, int w, int h, TStretchType kind,
                 TProgressCallback callback) {
  return StretchBits(dst, src, x, y, w, h, kind, callback);
}

}  // namespace kelm
