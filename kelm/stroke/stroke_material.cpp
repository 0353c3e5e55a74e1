#include "kelm/stroke/stroke_material.h"

#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {

namespace {

// Sizes every level by the rounding-up rule of tip pyramids and fills it from the full image.
template <class M, class I>
void BuildPyramid(M& mip, I& base) {
  mip.levels[0] = &base;
  for (int k = 1; k <= 10; ++k) {
    mip.levels[k]->Resize(M::LevelSide(base.Width(), k), M::LevelSide(base.Height(), k));
    mip.CreateMipmap(mip.levels[k], &base, k);
  }
}

}  // namespace

// ---- CStrokeMaterial ----

// The empty tip: transparent black, no density; it counts as having no alpha, as a tip that
// was never set should not change how the engine treats the brush.
CStrokeMaterial::CStrokeMaterial() {
  image.Fill(TBpp32{});
  density.Fill(TBpp8{});
  BuildPyramid(imageMipmap, image);
  BuildPyramid(densityMipmap, density);
}

void CStrokeMaterial::Set(const CImage32* src, const std::wstring& path, int layer) {
  if (src == nullptr) return;
  file = path;
  layerIndex = layer;
  image.Copy(src);
  Rebuild();
}

void CStrokeMaterial::Rebuild() {
  hasAlpha = false;
  BuildPyramid(imageMipmap, image);
  density.Resize(image.Width(), image.Height());
  for (int y = 0; y < image.Height(); ++y) {
    const TBpp32* row = image.PixelAddress(0, y);
    TBpp8* out = density.PixelAddress(0, y);
    for (int x = 0; x < image.Width(); ++x) {
      const TBpp32 p = row[x];
      if (p.Value() <= 0xFEFFFFFFu) hasAlpha = true;
      TBpp32 over = TBpp32::FromValue(0xFFFFFFFFu);
      PixelSetDA(&over, &p, 255);
      out[x].v = uint8_t(255 - ARGB2Y(over));
    }
  }
  BuildPyramid(densityMipmap, density);
}

// ---- CStrokeMaterialMulti ----

CStrokeMaterialMulti::CStrokeMaterialMulti() { slots_[0] = std::make_unique<CStrokeMaterial>(); }

void CStrokeMaterialMulti::Clear() {
  for (int i = 1; i < kSlots; ++i) slots_[size_t(i)].reset();
}

int CStrokeMaterialMulti::Num() const {
  int n = 0;
  for (const auto& s : slots_) n += s != nullptr;
  return n;
}

void CStrokeMaterialMulti::Set(const CImage32* image, const std::wstring& file, int slot,
                               int layerIndex) {
  if (slot < 0 || slot >= kSlots) return;
  auto m = std::make_unique<CStrokeMaterial>();
  m->Set(image, file, layerIndex);
  slots_[size_t(slot)] = std::move(m);
}

int CStrokeMaterialMulti::ReferenceSide() const {
  int ref = 1;
  for (const auto& s : slots_) {
    if (s != nullptr) ref = std::max(ref, s->MaxSide());
  }
  return ref;
}

CStrokeMaterial* CStrokeMaterialMulti::Resolve(int index, double* z) {
  if (index < 0 || index >= kSlots) index = 0;
  CStrokeMaterial* m = slots_[size_t(index)] != nullptr ? slots_[size_t(index)].get() : slots_[0].get();
  if (z != nullptr) *z = m != nullptr ? double(m->MaxSide()) / ReferenceSide() : 1.0;
  return m;
}

CStrokeMaterial* CStrokeMaterialMulti::SM(int index) { return Resolve(index, nullptr); }

CStrokeMaterial* CStrokeMaterialMulti::SafeSM(int index, double* z) { return Resolve(index, z); }

CStrokeMaterial* CStrokeMaterialMulti::SM_Old(int index, double* z) {
  const int n = Num();
  int i = n > 0 ? index % n : 0;
  if (i < 0) i = 0;
  return Resolve(i, z);
}

CStrokeMaterial* CStrokeMaterialMulti::SM_Unified(int index, double* z, int tipCount) {
  // A tip count below 1 cannot come from a sub-stroke (it always keeps a tip); it reads slot 0
  // rather than dividing by zero.
  int i = tipCount >= 1 ? index % tipCount : 0;
  if (i < 0) i = 0;
  return Resolve(i, z);
}

double CStrokeMaterialMulti::GetZ(int index) const {
  if (index < 0 || index >= kSlots || slots_[size_t(index)] == nullptr) return 1.0;
  return double(slots_[size_t(index)]->MaxSide()) / ReferenceSide();
}

}  // namespace kelm
