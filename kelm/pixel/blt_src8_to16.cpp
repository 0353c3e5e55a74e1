// 8-bit coverage onto 16-bit density rows: the record's density painted, raised or erased.
#include "kelm/pixel/blt_src8.h"

namespace kelm {

namespace {

using namespace blt8_detail;
using Rec = CBltInfo<TBpp16>;

// D = div65535(C·v + (65535 - v)·D)
inline uint64_t Paint16(uint64_t D, uint64_t C, uint64_t v) { return Div65535(C * v + (65535 - v) * D); }

}  // namespace

// 255 becomes full density; other values scale by 256, not 257.
void CBlt8::Copy(const Rec*, TBpp16* d, const TBpp8* s, int n) {
  for (int i = 0; i < n; ++i) d[i].v = uint16_t(s[i].v == 255 ? 65535 : s[i].v * 256);
}

void CBlt8::Normal(const Rec* info, TBpp16* d, const TBpp8* s, int n) {
  const uint64_t C = info->color.v;
  const uint32_t op = info->opacity;
  const bool texFirst = info->textureFirst;
  WithCoverage(info, true, [&](auto cov) {
    for (int i = 0; i < n; ++i, cov.Advance()) {
      if (s[i].v == 0) continue;
      const uint32_t v = Front16(cov, s[i].v, i, texFirst, op);
      d[i].v = uint16_t(Paint16(d[i].v, C, v));
    }
  });
}

// As Normal, but the density only ever rises.
void CBlt8::Above(const Rec* info, TBpp16* d, const TBpp8* s, int n) {
  const uint64_t C = info->color.v;
  const uint32_t op = info->opacity;
  const bool texFirst = info->textureFirst;
  WithCoverage(info, true, [&](auto cov) {
    for (int i = 0; i < n; ++i, cov.Advance()) {
      if (s[i].v == 0) continue;
      const uint32_t v = Front16(cov, s[i].v, i, texFirst, op);
      const uint64_t b = Paint16(d[i].v, C, v);
      if (b > d[i].v) d[i].v = uint16_t(b);
    }
  });
}

// Paint mixing toward C: texture (whatever textureFirst says), then the opacity; no falloff.
// A zero coverage is not skipped; it leaves D as it is.
void CBlt8::Mix(const Rec* info, TBpp16* d, const TBpp8* s, int n) {
  const uint64_t C = info->color.v;
  const uint64_t op = info->opacity;
  WithCoverage(info, false, [&](auto cov) {
    for (int i = 0; i < n; ++i, cov.Advance()) {
      if (d[i].v == C) continue;
      uint64_t v = cov.template Texture<257>(s[i].v * 257u);
      if (op != 65535) v = Div65535(v * op);
      d[i].v = uint16_t(Paint16(d[i].v, C, v));
    }
  });
}

// Density erases; the opacity is not used.
void CBlt8::Sub(const Rec* info, TBpp16* d, const TBpp8* s, int n) {
  WithCoverage(info, false, [&](auto cov) {
    for (int i = 0; i < n; ++i, cov.Advance()) {
      if (s[i].v == 0) continue;
      const uint32_t v = cov.template Texture<257>(s[i].v * 257u);
      d[i].v = uint16_t(d[i].v > v ? d[i].v - v : 0);
    }
  });
}

void CBlt8::Sub_I(const Rec* info, TBpp16* d, const TBpp8* s, int n) {
  WithCoverage(info, false, [&](auto cov) {
    for (int i = 0; i < n; ++i, cov.Advance()) {
      if (s[i].v == 255) continue;
      const uint32_t v = cov.template Texture<257>((255u - s[i].v) * 257u);
      d[i].v = uint16_t(d[i].v > v ? d[i].v - v : 0);
    }
  });
}

// Proportional erase: D -= div65535(v·D).
void CBlt8::Sub2(const Rec* info, TBpp16* d, const TBpp8* s, int n) {
  WithCoverage(info, false, [&](auto cov) {
    for (int i = 0; i < n; ++i, cov.Advance()) {
      if (s[i].v == 0) continue;
      const uint64_t v = cov.template Texture<257>(s[i].v * 257u);
      d[i].v = uint16_t(d[i].v - Div65535(v * d[i].v));
    }
  });
}

constinit const TBltKernelTable<CBltPair<TBpp8, TBpp16>::Func> CBltPair<TBpp8, TBpp16>::kernels = [] {
  using Fn = CBlt8::Fn16;
  TBltKernelTable<Fn> t;
  t.at[BLT_COPY] = static_cast<Fn>(&CBlt8::Copy);
  t.at[BLT_NORMAL] = static_cast<Fn>(&CBlt8::Normal);
  t.at[BLT_SUB] = static_cast<Fn>(&CBlt8::Sub);
  t.at[BLT_MIX] = static_cast<Fn>(&CBlt8::Mix);
  t.at[BLT_ABOVE] = static_cast<Fn>(&CBlt8::Above);
  t.at[BLT_SUB_I] = static_cast<Fn>(&CBlt8::Sub_I);
  t.at[BLT_SUB2] = static_cast<Fn>(&CBlt8::Sub2);
  return t;
}();

}  // namespace kelm
