#include "dizov/view/view_floating.h"

#include <algorithm>
#include <cmath>

#include "dizov/model/layer.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/mipmap_tile.h"

namespace kelm {

void CDizovViewFloatingState::Init() {
  type = 0;
  flipX = flipY = false;
  ofsX = ofsY = rot = 0.0;
  zoomX = zoomY = 1.0;
  symmX = symmY = false;
  meshSymmX = meshSymmY = false;
  ofsTmpX = ofsTmpY = 0.0;
}

CDizovViewFloating::Data::Data() = default;
CDizovViewFloating::Data::~Data() = default;
CDizovViewFloating::Data::Data(Data&&) noexcept = default;
CDizovViewFloating::Data& CDizovViewFloating::Data::operator=(Data&&) noexcept = default;

CDizovViewFloating::CDizovViewFloating(CDizovView* view) : view(view) {
  state.center = true;
  state.perspective = true;
  state.meshW = state.meshH = 5;
  state.mesh.resize(25);
}

CDizovViewFloating::~CDizovViewFloating() = default;

void CDizovViewFloating::ClearFloatingData() {
  data.clear();
  transformMode = false;
  movePart = false;
}

int CDizovViewFloating::IndexByLayerIndex(int layer) const {
  for (int i = 0; i < Num(); ++i)
    if (data[i].layerIndex == layer) return i;
  return -1;
}

CVector2<double>* CDizovViewFloating::Mesh(int x, int y) {
  x = std::clamp(x, 0, std::max(state.meshW - 1, 0));
  y = std::clamp(y, 0, std::max(state.meshH - 1, 0));
  return &state.mesh[size_t(y) * size_t(state.meshW) + size_t(x)];
}

const CVector2<double>* CDizovViewFloating::Mesh(int x, int y) const {
  return const_cast<CDizovViewFloating*>(this)->Mesh(x, y);
}

void CDizovViewFloating::StoreVertexFree() {
  const double hw = rect.width * 0.5, hh = rect.height * 0.5;
  const double c = std::cos(state.rot), s = std::sin(state.rot);
  const double mx = rect.x + hw + state.ofsX, my = rect.y + hh + state.ofsY;
  const double px[4] = {-hw, hw, hw, -hw}, py[4] = {-hh, -hh, hh, hh};
  for (int i = 0; i < 4; ++i) {
    const double x = px[i] * state.zoomX, y = py[i] * state.zoomY;
    state.freeV[i] = {c * x - s * y + mx, s * x + c * y + my};
  }
}

double CDizovViewFloating::Align(double ofs) const {
  if ((state.zoomX == 1.0 && state.zoomY == 1.0) || state.center) return std::floor(ofs + 0.5);
  return ofs;
}

}  // namespace kelm
