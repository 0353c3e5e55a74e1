// The small rules of the unified brush that its renderer and the particle code share: which tip
// a dab takes, how the tip turns, whether it takes the dab colour, when small tips go through
// the rotated blits, and the coverage-weighted over of the mixing steps.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "dizov/brush/brush_draw.h"
#include "dizov/brush/brush_unified_util.h"
#include "kelm/base/hash_murmur.h"
#include "kelm/base/numeric.h"
#include "kelm/base/random.h"
#include "kelm/stroke/brush_fragment.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

using unified_detail::D16;

int CDizovBrushDraw::UnifiedTipIndex(int n, const CInputData& input, uint64_t seed,
                                     CBrushUnifiedStroke& s) {
  const int c = s.TipNum();
  // A sub-stroke without tips comes only from a broken brush file: no tip, nothing drawn.
  if (c <= 0) return -1;
  n = std::max(n, 0);
  const int k = n % c;
  int r = k;
  switch (s.tipIndex) {
    case CBrushUnifiedStroke::TIP_PAD: r = std::min(n, c - 1); break;
    case CBrushUnifiedStroke::TIP_REFLECT:
      if (c < 2) {
        r = 0;
      } else {
        const int m = n % (2 * c - 2);
        r = m < c ? m : 2 * c - 2 - m;
      }
      break;
    case CBrushUnifiedStroke::TIP_RANDOM: {
      CRandWeight pick;
      for (const CBrushUnifiedTip& t : s.tips) pick.Add(uint32_t(std::max(t.weight, 0)));
      r = pick.Index(NRandHashPosi(uint64_t(n), uint32_t(seed)));
      break;
    }
    case CBrushUnifiedStroke::TIP_SHUFFLE:
      if (k == 0 || s.tipShuffle.size() != size_t(c)) s.UpdateTipShuffleIndex();
      r = s.tipShuffle.size() == size_t(c) ? s.tipShuffle[size_t(k)] : k;
      break;
    case CBrushUnifiedStroke::TIP_INPUT: {
      const double v = s.tipIndexControl.Get(input.pressure, input.speed);
      r = std::clamp(int(std::trunc(c * v)), 0, c - 1);
      break;
    }
    default: break;
  }
  r = std::clamp(r, 0, c - 1);
  if (s.tipOrder == CBrushUnifiedStroke::ORDER_DESCEND) r = c - 1 - r;
  return r;
}

void CDizovBrushDraw::ApplyRotParamU(double deg, double randomPer, double& rot) {
  rot -= deg * std::numbers::pi / 180;
  // Sign first, then the share: the draws keep this order.
  const double sign = (NRand() & 1) != 0 ? 1.0 : -1.0;
  rot += FRand() * (sign * randomPer / 100) * std::numbers::pi;
}

double CDizovBrushDraw::GetUnifiedRotate(const CBrushInfo* info, const CDizovBrushFragment* f,
                                         int sub, uint64_t seed) {
  if (info == nullptr || f == nullptr) return 0;
  const CBrushUnifiedTip* tip = info->unified.Stroke(std::clamp(sub, 0, 2)).Tip(f->tipIndex);
  if (tip == nullptr) return 0;
  double rot = 0;
  if (tip->RotAzimuth()) {
    rot = -2 * std::numbers::pi * f->stylus.azimuth - std::numbers::pi;
  } else if (tip->RotAlong()) {
    rot = -Atan3(f->y - f->prevY, f->x - f->prevX);
  }
  if (tip->rotStrokeRandomPer > 0) {
    // One angle per stroke: the hash of the stroke's seed.
    rot += (FRandHash(0, uint32_t(seed)) - 0.5) * 2 * std::numbers::pi * tip->rotStrokeRandomPer /
           100;
  }
  ApplyRotParamU(tip->rotDeg, tip->rotRandomPer, rot);
  return rot;
}

bool CDizovBrushDraw::ApplyColorTip(const CBrushUnifiedStroke& s, const CBrushUnifiedTip& tip) {
  return tip.drawColorStroke ? !s.DrawColorMat() : !tip.DrawColorMat();
}

bool CDizovBrushDraw::UseBltRectAA(const CBrushInfo* info, double size) {
  if (info == nullptr || !info->IsUnified() || !info->unified.TriLinear()) return false;
  const bool layer = info->unified.DestLayer();
  return (!layer || info->unified.Stroke(0).MixColorNone()) && size < 30.0;
}

// w = d16(P.a m), oa = d16(P.a m + (65535 - w) Q.a); nothing when oa is 0; otherwise every
// differing channel (P w + Q wq) / oa, wq = d16((65535 - w) Q.a), and the alpha
// d16(P.a m + Q.a (65535 - m)).
void CDizovBrushDraw::CoverOver64(TBpp64& q, const TBpp64& p, uint32_t m) {
  const uint64_t pm = uint64_t{p.a} * m;
  const uint64_t w = D16(pm);
  const uint64_t oa = D16(pm + (65535 - w) * q.a);
  if (oa == 0) return;
  const uint64_t wq = D16((65535 - w) * q.a);
  const auto channel = [&](uint16_t pc, uint16_t& qc) {
    if (pc != qc) qc = uint16_t(std::min<uint64_t>((pc * w + qc * wq) / oa, 65535));
  };
  channel(p.b, q.b);
  channel(p.g, q.g);
  channel(p.r, q.r);
  q.a = uint16_t(D16(pm + uint64_t{q.a} * (65535 - m)));
}

}  // namespace kelm
