// The members of the 64-bit image that blend: the family's kernel-driven members and the
// destination-alpha, preserve-alpha, above and mixing writes.
#include "kelm/image/img_64.h"
#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/img_plain_blend.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/pixel/pixel_mix.h"

namespace kelm {

template class CImagePlain<CImage64, TBpp64>;

void CImage64::PixelSetDA(int x, int y, TBpp64 c, unsigned short o) {
  if (TBpp64* p = PixelAddress(x, y)) kelm::PixelSetDA(p, &c, o);
}

void CImage64::PixelSetPA(int x, int y, TBpp64 c, unsigned short o) {
  TBpp64* p = PixelAddress(x, y);
  if (p != nullptr && p->a != 0) kelm::PixelSet(p, &c, o);
}

// a = Div65535(c.alpha * o). Above p's alpha: p = c with alpha a. Otherwise the colour still
// moves toward c by the fast destination-alpha blend at weight a, and the alpha is put back:
// the 64-bit image keeps colour moving where the 32-bit one leaves the pixel alone.
void CImage64::PixelSetAbove(int x, int y, TBpp64 c, unsigned short o) {
  if (TBpp64* p = PixelAddress(x, y)) {
    kelm::PixelSetAbove(p, &c, static_cast<uint16_t>(Div65535(uint64_t{c.a} * o)));
  }
}

void CImage64::PixelSetMix(int x, int y, TBpp64 c, unsigned short o) {
  if (TBpp64* p = PixelAddress(x, y)) PixelSetMixInline(p, c, o);
}

}  // namespace kelm
