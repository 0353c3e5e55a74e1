// The texture view the coverage kernels read: the rows of a plain 8-bit image.
#include "kelm/image/img_8.h"
#include "kelm/pixel/blt_src8.h"

namespace kelm {

TTexture8View TextureView(const CImage8* image) {
  TTexture8View view;
  if (image == nullptr || image->Width() <= 0 || image->Height() <= 0) return view;
  const TBpp8* p0 = image->PixelAddress(0, 0);
  if (p0 == nullptr) return view;
  view.pixels = &p0->v;
  view.width = image->Width();
  view.height = image->Height();
  view.stride = image->Height() > 1 ? &image->PixelAddress(0, 1)->v - view.pixels : image->Width();
  return view;
}

}  // namespace kelm
