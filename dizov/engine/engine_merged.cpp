#include "dizov/engine/engine_merged.h"

namespace kelm {

CDizovEngineMerged::CDizovEngineMerged(CDizovEngine* engine_) : engine(engine_) {
  mipmap.source = &image;
  mipmap.ResizeLevels();
}

CDizovEngineMerged::~CDizovEngineMerged() = default;

void CDizovEngineMerged::OnResize(int w, int h) {
  image.Resize(w, h);
  mipmap.ResizeLevels();
  built.assign(size_t(image.Columns()) * size_t(image.Rows()), false);
}

}  // namespace kelm
