#include "kelm/fill/grad_map_maker.h"

#include <algorithm>

#include "kelm/fill/grad_map.h"

namespace kelm {

namespace {

// The anchor's colour with 8- or 16-bit channels, alpha included.
TBpp32 Resolve8(const CGradMapMaker::Anchor& a, TBpp32 fore, TBpp32 back) {
  TBpp32 c = a.color;
  if (a.colorType == CGradMapMaker::fore || a.colorType == CGradMapMaker::bg) {
    c = a.colorType == CGradMapMaker::fore ? fore : back;
    c.a = uint8_t(int(a.alpha * 255.0));
  } else if (a.colorType == CGradMapMaker::spec) {
    c.a = uint8_t(int(a.color.a * a.alpha));
  }
  return c;
}

TBpp64 Resolve16(const CGradMapMaker::Anchor& a, TBpp32 fore, TBpp32 back) {
  TBpp64 c = Bpp64(a.color);
  if (a.colorType == CGradMapMaker::fore || a.colorType == CGradMapMaker::bg) {
    c = Bpp64(a.colorType == CGradMapMaker::fore ? fore : back);
    c.a = uint16_t(int(a.alpha * 65535.0));
  } else if (a.colorType == CGradMapMaker::spec) {
    c.a = uint16_t(int(a.color.a * 257 * a.alpha));
  }
  return c;
}

template <class T>
T Lerp(const T& c0, const T& c1, double t) {
  T c;
  c.b = decltype(c.b)(c0.b + int((int(c1.b) - int(c0.b)) * t));
  c.g = decltype(c.g)(c0.g + int((int(c1.g) - int(c0.g)) * t));
  c.r = decltype(c.r)(c0.r + int((int(c1.r) - int(c0.r)) * t));
  c.a = decltype(c.a)(c0.a + int((int(c1.a) - int(c0.a)) * t));
  return c;
}

// Anchor positions outside 0..1 are clamped so that they cannot index past the table.
int Index(double position) { return int(std::clamp(position, 0.0, 1.0) * 65535.0); }

template <class T, class R>
void MakeTable(const std::vector<CGradMapMaker::Anchor>& anchors, CGradMap<T>* map,
               R resolve) {
  if (map == nullptr) return;
  std::vector<T>& table = map->colors;
  constexpr uint64_t kMax = CGradMap<T>::kMaxValue;
  if (anchors.size() < 2) {
    table.assign(kGradMapSize, T{});
    for (int i = 0; i < kGradMapSize; ++i) {
      const auto v = decltype(T{}.r)(int(double(kMax) * (i / 65536.0)));
      table[size_t(i)].b = table[size_t(i)].g = table[size_t(i)].r = v;
      table[size_t(i)].a = decltype(T{}.a)(kMax);
    }
    return;
  }
  if (table.size() != size_t(kGradMapSize)) table.assign(kGradMapSize, T{});
  int last = -1;
  for (size_t k = 0; k + 1 < anchors.size(); ++k) {
    const int s = Index(anchors[k].position);
    const int e = Index(anchors[k + 1].position);
    const int n = e - s;
    if (n <= 0) continue;
    const T c0 = resolve(anchors[k]);
    const T c1 = resolve(anchors[k + 1]);
    for (int j = 0; j < n; ++j) table[size_t(s + j)] = Lerp(c0, c1, double(j) / n);
    last = e - 1;
  }
  const int first = Index(anchors.front().position);
  for (int i = 0; i < first; ++i) table[size_t(i)] = resolve(anchors.front());
  if (last >= 0) {
    for (int i = last + 1; i < kGradMapSize; ++i) table[size_t(i)] = table[size_t(last)];
  }
}

}  // namespace

const CGradMapMaker::Anchor* CGradMapMaker::GetAnchor(int i) const {
  return i >= 0 && i < AnchorNum() ? &anchors_[size_t(i)] : nullptr;
}

void CGradMapMaker::AddAnchor(ColorType type, double alpha, Interp interp, double position) {
  Anchor a;
  a.position = position;
  a.colorType = type;
  a.alpha = alpha;
  a.interp = interp;
  anchors_.push_back(a);
}

void CGradMapMaker::Make(CGradMap<TBpp32>* map, TBpp32 fore, TBpp32 back) const {
  MakeTable(anchors_, map, [&](const Anchor& a) { return Resolve8(a, fore, back); });
}

void CGradMapMaker::Make(CGradMap<TBpp64>* map, TBpp32 fore, TBpp32 back) const {
  MakeTable(anchors_, map, [&](const Anchor& a) { return Resolve16(a, fore, back); });
}

CGradMapMaker CGradMapPreset::ForeBG(const std::wstring& name) {
  CGradMapMaker m;
  m.SetName(name);
  m.AddAnchor(CGradMapMaker::fore, 1, CGradMapMaker::linear, 0);
  m.AddAnchor(CGradMapMaker::bg, 1, CGradMapMaker::linear, 1);
  return m;
}

}  // namespace kelm
