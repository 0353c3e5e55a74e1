/*
 * Asks an installed callback whether pointer devices exist and keeps the answer until the next
 * Init; without a callback Init gives false.
 */
#include "kelm/win/tablet_pc.h"

#include <atomic>

namespace kelm {

namespace {

std::atomic<CTabletPC::TPointerQuery> gPointerQuery{nullptr};

}  // namespace

CTabletPC::TPointerQuery CTabletPC::SetPointerQuery(TPointerQuery query) { return gPointerQuery.exchange(query); }

bool CTabletPC::Init() {
  const TPointerQuery query = gPointerQuery.load();
  enabled_ = query != nullptr && query();
  return enabled_;
}

}  // namespace kelm
