#include "dizov/view/view_filter.h"

#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/view/view.h"
#include "kelm/image/img_tile.h"

namespace kelm {

CDizovViewFilter::Data::Data() = default;
CDizovViewFilter::Data::~Data() = default;
CDizovViewFilter::Data::Data(Data&&) noexcept = default;
CDizovViewFilter::Data& CDizovViewFilter::Data::operator=(Data&&) noexcept = default;

void CDizovViewFilter::Data::Clear() {
  work64.reset();
  work32.reset();
  work8.reset();
  work1.reset();
  workMask.reset();
}

void CDizovViewFilter::Ladder(double zoom, int* level, double* scale) {
  double s = 1.0;
  for (int l = 0; l <= 9; ++l, s *= 0.5)
    if (zoom > s * 0.5) {
      *level = l;
      *scale = s;
      return;
    }
  *level = -1;
  *scale = 1.0;
}

CDizovViewFilter::CDizovViewFilter(CDizovView* view) : view(view) {}
CDizovViewFilter::~CDizovViewFilter() = default;

void CDizovViewFilter::ClearData() { data.clear(); }

int CDizovViewFilter::LayerIndex(int i) const {
  return i >= 0 && i < WorkNum() ? data[i].layerIndex : -1;
}

int CDizovViewFilter::WorkIndex(int layer) const {
  for (int i = 0; i < WorkNum(); ++i)
    if (data[i].layerIndex == layer) return i;
  return -1;
}

void CDizovViewFilter::MaskOfs(int* x, int* y) const {
  *x = maskOfsX;
  *y = maskOfsY;
}

}  // namespace kelm
