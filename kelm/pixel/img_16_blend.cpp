// The members of the 16-bit image that blend: the family's kernel-driven members.
#include "kelm/image/img_16.h"
#include "kelm/pixel/img_plain_blend.h"

namespace kelm {

template class CImagePlain<CImage16, TBpp16>;
template class CImageChannel<CImage16, TBpp16>;

}  // namespace kelm
