// Small decisions of the engine that other parts consult: the colour under the brush when a
// mixing stroke starts, which brush types a layer depth takes, how a script brush wants its
// dabs treated, and the blit type of a blend mode.
#include <cstdint>
#include <vector>

#include "dizov/brush/brush_engine.h"
#include "dizov/brush/brush_script_state.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blend_mode.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

void CDizovBrush::SetAveragePos(std::vector<CVector2<double>>& pos, double x, double y,
                                double size) {
  const double step = size * 0.0625;
  const double left = x - size * 0.5, top = y - size * 0.5;
  pos.reserve(pos.size() + 17 * 17);
  for (int i = 0; i <= 16; ++i) {
    for (int j = 0; j <= 16; ++j) pos.emplace_back(left + step * j, top + step * i);
  }
}

namespace {

// The pixel under a sample point, truncated toward zero; outside the image (negative positions
// included, by the unsigned test) it reads as 0.
template <class I>
typename I::PixelType SampleAt(const I* img, const CVector2<double>& p) {
  const int x = int(p.x), y = int(p.y);
  if (unsigned(x) >= unsigned(img->Width()) || unsigned(y) >= unsigned(img->Height())) return {};
  return img->PixelGet(x, y);
}

// Colour channels weighted by alpha, alpha as the mean over every point.
template <class Sum, class I, class P>
P ColourAverage(const I* img, const std::vector<CVector2<double>>& pos) {
  if (img == nullptr || pos.empty()) return P{};
  Sum r = 0, g = 0, b = 0, a = 0;
  for (const CVector2<double>& p : pos) {
    const P c = SampleAt(img, p);
    r += Sum(c.r) * c.a;
    g += Sum(c.g) * c.a;
    b += Sum(c.b) * c.a;
    a += c.a;
  }
  if (a == 0) return P{};
  P out;
  out.r = decltype(out.r)(r / a);
  out.g = decltype(out.g)(g / a);
  out.b = decltype(out.b)(b / a);
  out.a = decltype(out.a)(a / Sum(pos.size()));
  return out;
}

template <class I>
uint64_t PlainSum(const I* img, const std::vector<CVector2<double>>& pos) {
  uint64_t s = 0;
  for (const CVector2<double>& p : pos) s += SampleAt(img, p).v;
  return s;
}

}  // namespace

TBpp64 CDizovBrush::PixelGetAverage(const CImageTile<CImage64, 128>* img,
                                    const std::vector<CVector2<double>>& pos) {
  return ColourAverage<uint64_t, CImageTile<CImage64, 128>, TBpp64>(img, pos);
}

TBpp32 CDizovBrush::PixelGetAverage(const CImageTile<CImage32, 128>* img,
                                    const std::vector<CVector2<double>>& pos) {
  return ColourAverage<uint32_t, CImageTile<CImage32, 128>, TBpp32>(img, pos);
}

uint16_t CDizovBrush::PixelGetAverage(const CImageTile<CImage16, 128>* img,
                                      const std::vector<CVector2<double>>& pos) {
  if (img == nullptr || pos.empty()) return 0;
  return uint16_t(PlainSum(img, pos) / pos.size());
}

uint8_t CDizovBrush::PixelGetAverage(const CImageTile<CImage8, 128>* img,
                                     const std::vector<CVector2<double>>& pos) {
  if (img == nullptr || pos.empty()) return 0;
  return uint8_t(PlainSum(img, pos) / pos.size());
}

bool CDizovBrush::Drawable(TBrushType type, int bitsPerPixel) {
  const int t = int(type);
  if (bitsPerPixel == 16) return t >= 0 && t <= 19 && ((0xCFB6Fu >> t) & 1u) != 0;
  if (bitsPerPixel == 1) return t < 2 || t > 15 || ((0xB1Eu >> (t - 2)) & 1u) != 0;
  return true;
}

bool CDizovBrush::BsColorDensity() const {
  return type == BRUSH_PROGRAM && CDizovBrushScriptState::Mode() == 0;
}

bool CDizovBrush::BsPen() const {
  return type == BRUSH_PROGRAM && CDizovBrushScriptState::Mode() == 1 && !tmpEraser;
}

bool CDizovBrush::BsEraser() const {
  return type == BRUSH_PROGRAM && CDizovBrushScriptState::Mode() == 1 && tmpEraser;
}

TBltType CDizovBrush::BltType(const CBrushInfo* info) const {
  return GetBltType(info != nullptr ? info->blend : TBlendMode(1), protectAlpha);
}

}  // namespace kelm
