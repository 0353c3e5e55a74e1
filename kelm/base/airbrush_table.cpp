#include "kelm/base/airbrush_table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kelm {

namespace {

// The curve shared by both kinds: exp(d^2 / -divisor), faded linearly to 0 over the last tenth.
double Falloff(double d, double power, double divisor) {
  if (power != 1.0) d = std::pow(d, power);
  double g = std::exp(d * d / -divisor);
  if (d >= 0.9) g = g * (1.0 - d) * 10.0;
  return g;
}

constexpr double kNarrow = 0.1458;      // 2 sigma^2 for sigma = 0.27
constexpr double kWide = 0.22217778;    // 2 sigma^2 for sigma = 0.3333

// Truncation toward zero; centres far outside the int range (or not a number) have no pixel
// anywhere near them, so clamping changes no result.
int32_t TableInt(double v) {
  if (!(v == v)) return 0;
  return int32_t(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

}  // namespace

double CDistanceTable::Gauss(double d, double power) { return Falloff(d, power, kNarrow); }
double CDistanceTable::Gauss2(double d, double power) { return Falloff(d, power, kWide); }

int64_t CDistanceTable::TableCount(double r) {
  return int64_t((std::max(0.25, r) + 5.0) * 4.0);
}

uint64_t* CDistanceTable::CreateGaussTable(double r, int scale, int kind, double power) {
  if (!(r <= kMaxRadius)) return nullptr;  // also NaN
  const double rr = std::max(0.25, r);
  const int64_t count = TableCount(r);
  const double S = std::trunc(rr * 4.0);
  auto* table = static_cast<uint64_t*>(std::malloc(size_t(count) * sizeof(uint64_t)));
  if (table == nullptr) return nullptr;
  const double p = std::min(100.0, std::max(1.0, power));
  for (int64_t i = 0; i < count; ++i) {
    const double d = std::sqrt(double(i) / S);
    double v;
    if (kind == 0) {
      v = Falloff(d, p, kNarrow);
    } else if (kind == 1) {
      v = Falloff(d, p, kWide);
    } else {
      v = d;
    }
    v = std::clamp(v, 0.0, 1.0) * scale;
    table[i] = v > 0.0 ? uint64_t(v) : 0;
  }
  return table;
}

void CAirBrushTable::Create(double r, int scale, int kind, double pw) {
  Clear();
  table = CDistanceTable::CreateGaussTable(r, scale, kind, pw);
  if (table == nullptr) return;
  count = int32_t(CDistanceTable::TableCount(r));
  steps = int32_t(std::trunc(4.0 * r));
  power = pw;
  radius = std::max(1.0, r);
  radiusInt = int32_t(radius);
  radiusSq = radiusInt * radiusInt;
}

void CAirBrushTable::SetCenter(double x, double y) {
  centerX = x;
  centerY = y;
  // Centres far outside the int range have no pixel anywhere near them.
  centerIX = TableInt(x);
  centerIY = TableInt(y);
}

void CAirBrushTable::Clear() {
  std::free(table);
  table = nullptr;
  count = 0;
  power = 1.0;
  centerX = centerY = 0.0;
  centerIX = centerIY = 0;
  radius = 1.0;
  radiusInt = 1;
  radiusSq = 1;
}

}  // namespace kelm
