#include "kelm/fill/dither_table.h"

#include <mutex>

#include "kelm/base/random.h"

namespace kelm {

namespace {

uint8_t gDither[CDitherTable::kSide * CDitherTable::kSide];
std::once_flag gDitherOnce;

void FillDither() {
  // Row by row, the low byte of each next random value.
  for (uint8_t& v : gDither) v = uint8_t(NRand() & 0xFF);
}

}  // namespace

const uint8_t* CDitherTable::Table() {
  std::call_once(gDitherOnce, FillDither);
  return gDither;
}

void CDitherTable::Update() {
  // The first-use fill must not run later and overwrite this one.
  std::call_once(gDitherOnce, [] {});
  FillDither();
}

}  // namespace kelm
