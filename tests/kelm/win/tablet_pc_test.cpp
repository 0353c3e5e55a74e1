/*
 * Checks that CTabletPC::Init fails without a pointer query, asks the installed one afresh on each
 * call, and that Enabled follows the latest answer, using a switchable fake.
 */
#include "kelm/win/tablet_pc.h"

#include <gtest/gtest.h>

namespace kelm {
namespace {

bool gListed = false;
bool FakeListed() { return gListed; }

TEST(TabletPC, EnabledWhenThePlatformListsPointerDevices) {
  const CTabletPC::TPointerQuery saved = CTabletPC::SetPointerQuery(nullptr);
  CTabletPC pc;
  EXPECT_FALSE(pc.Init());
  CTabletPC::SetPointerQuery(FakeListed);
  gListed = true;
  EXPECT_TRUE(pc.Init());
  EXPECT_TRUE(pc.Enabled());
  gListed = false;
  EXPECT_FALSE(pc.Init());
  EXPECT_FALSE(pc.Enabled());
  CTabletPC::SetPointerQuery(saved);
}

}  // namespace
}  // namespace kelm
