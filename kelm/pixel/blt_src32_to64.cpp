// 32-bit sources onto 64-bit rows (16-bit channels, 16-bit opacity). Copy widens by shifting
// (255 becomes 65280); the blends widen by 257 (255 becomes 65535).
#include "kelm/pixel/blt_erase64.h"
#include "kelm/pixel/blt_mode_table.h"
#include "kelm/pixel/blt_src32.h"
#include "kelm/pixel/blt_src8.h"

namespace kelm {
namespace {

using blt8_detail::TCoverage;
using blt8_detail::TextureStep;
using blt8_detail::WithCoverage;

// NormalDA of one pixel with coverage v (source alpha after texture and falloff, 0..255):
//   dA != 0: PixelSetDA with the colour s·257 at alpha v·257;
//   dA = 0: the colour s·257, alpha 65535 when op = 65535 and v = 255, else div255(v·op) (the
//   8-bit formula applied to the 16-bit product, as stored documents expect).
inline void NormalDA64Pixel(TBpp64* d, const TBpp32& s, uint32_t v, uint32_t op) {
  if (d->a != 0) {
    const TBpp64 c{uint16_t(s.b * 257), uint16_t(s.g * 257), uint16_t(s.r * 257),
                   uint16_t(v * 257)};
    PixelSetDA(d, &c, uint16_t(op));
    return;
  }
  d->a = uint16_t(op == 65535 && v == 255 ? 65535 : Div255(v * op));
  d->b = uint16_t(s.b * 257);
  d->g = uint16_t(s.g * 257);
  d->r = uint16_t(s.r * 257);
}

template <class Cov>
void NormalDA64Row(const Cov& cov, const CBlt32::Info64* info, TBpp64* dst, const TBpp32* src,
                   int count) {
  const uint32_t op = info->opacity;
  const bool texFirst = info->textureFirst;
  Cov c = cov;
  for (int i = 0; i < count; ++i, c.Advance()) {
    uint32_t v = src[i].a;
    if (v == 0) continue;
    if (texFirst) v = c.template Texture<1>(v);
    v = c.Falloff(v, i);
    if (!texFirst) v = c.template Texture<1>(v);
    NormalDA64Pixel(dst + i, src[i], v, op);
  }
}

// Raise-only paint: a = div255(op·v) (literal formula on the 16-bit product); where a exceeds
// dA the colour becomes the source shifted left by 8 and the alpha a.
template <class Cov>
void Above64Row(const Cov& cov, const CBlt32::Info64* info, TBpp64* dst, const TBpp32* src,
                int count) {
  const uint32_t op = info->opacity;
  Cov c = cov;
  for (int i = 0; i < count; ++i, c.Advance()) {
    uint32_t v = src[i].a;
    if (v == 0) continue;
    v = c.template Texture<1>(v);
    const uint32_t a = Div255(op * v);
    TBpp64* d = dst + i;
    if (a > d->a) {
      d->b = uint16_t(src[i].b << 8);
      d->g = uint16_t(src[i].g << 8);
      d->r = uint16_t(src[i].r << 8);
      d->a = uint16_t(a);
    }
  }
}

}  // namespace

void CBlt32::Copy(const Info64*, TBpp64* dst, const TBpp32* src, int count) {
  for (int i = 0; i < count; ++i) {
    dst[i] = TBpp64{uint16_t(src[i].b << 8), uint16_t(src[i].g << 8), uint16_t(src[i].r << 8),
                    uint16_t(src[i].a << 8)};
  }
}

void CBlt32::Normal(const Info64* info, TBpp64* dst, const TBpp32* src, int count) {
  const blt32::Gamma16 g = blt32::Gamma16::For(info->linear);
  for (int i = 0; i < count; ++i) blt32::Normal(dst + i, src + i, info->opacity, g);
}

void CBlt32::NormalDA(const Info64* info, TBpp64* dst, const TBpp32* src, int count) {
  if (count <= 0) return;
  WithCoverage(info, true, [&](auto cov) { NormalDA64Row(cov, info, dst, src, count); });
}

void CBlt32::Above(const Info64* info, TBpp64* dst, const TBpp32* src, int count) {
  if (count <= 0) return;
  WithCoverage(info, false, [&](auto cov) { Above64Row(cov, info, dst, src, count); });
}

// e = sA·257 for sA != 0, scaled by the opacity below full; dA = dA - e, or 0 when e >= dA.
void CBlt32::SubAlpha(const Info64* info, TBpp64* dst, const TBpp32* src, int count) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < count; ++i) {
    if (src[i].a == 0) continue;
    blt_erase64::Lower(dst + i, blt_erase64::Amount(src[i].a * 257u, op));
  }
}

// The same with e = (255 - sA)·257 for sA != 255: erase where the source is empty.
void CBlt32::SubAlpha_I(const Info64* info, TBpp64* dst, const TBpp32* src, int count) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < count; ++i) {
    if (src[i].a == 255) continue;
    blt_erase64::Lower(dst + i, blt_erase64::Amount((255u - src[i].a) * 257u, op));
  }
}

void CBlt32::Nothing(const Info64*, TBpp64*, const TBpp32*, int) {}

constinit const TBltKernelTable<CBltPair<TBpp32, TBpp64>::Func> CBltPair<TBpp32, TBpp64>::kernels =
    [] {
      TBltKernelTable<CBltPair<TBpp32, TBpp64>::Func> t;
      t.at[BLT_COPY] = &CBlt32::Copy;
      t.at[BLT_NORMAL] = &CBlt32::Normal;
      t.at[BLT_NORMAL_DA] = &CBlt32::NormalDA;
      SetBltBlendModes<CBlt32>(t);
      t.at[BLT_INV] = &CBlt32::Nothing;
      t.at[BLT_INV_DA] = &CBlt32::Nothing;
      t.at[BLT_SUB_ALPHA] = &CBlt32::SubAlpha;
      t.at[BLT_SUB_ALPHA_I] = &CBlt32::SubAlpha_I;
      t.at[BLT_ABOVE] = &CBlt32::Above;
      return t;
    }();

}  // namespace kelm
