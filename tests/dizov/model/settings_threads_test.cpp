// The interface thread toggles options while the stroke worker reads them: clean under
// ThreadSanitizer, and every value read is one that was written.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"

namespace kelm {
namespace {

// Each value is checked alone, not as a set: the reader may see the colour of one round beside the
// shape of another.
TEST(SettingsThreads, WriterTogglesWhileReaderReads) {
  CDizovTool tool;
  CDizovControl control;
  CDizovSystem system;
  std::atomic<bool> done{false};
  constexpr int kRounds = 20000;

  std::thread reader([&] {
    // Local to the reader thread, which also checks it, so the counter itself needs no
    // synchronisation.
    int bad = 0;
    while (!done.load()) {
      const uint32_t c = control.Color().Value();
      // The reader can run before the first write, so the defaults of colour, shape and width must
      // be among the accepted values too.
      if (c != 0xFF000000u && c != 0xFFFF0000u) ++bad;
      const int shape = control.brushShape;
      if (shape != 0 && shape != 4) ++bad;
      const double w = control.fillWidth;
      if (w != 10.0 && w != 2.5) ++bad;
      (void)tool.TypeBrush();
      (void)tool.TypeCenter(&control);
      (void)system.brushThread.load();
      (void)system.grid.ShowMiliGrid(1.0, 350);
      (void)system.TabletPCEnabled();
    }
    EXPECT_EQ(bad, 0);
  });

  for (int i = 0; i < kRounds; ++i) {
    const bool odd = i & 1;
    control.SetColor(TBpp32::FromValue(odd ? 0xFFFF0000u : 0xFF000000u));
    control.brushShape = odd ? 4 : 0;
    control.fillWidth = odd ? 2.5 : 10.0;
    control.brushAA = !odd;
    if (odd) {
      tool.SetSelectPen();
    } else {
      tool.SetBrushEraser();
    }
    system.brushThread = odd;
    system.grid.SetCmX(odd ? 2.0 : 1.0);
    system.SetTabletAPI(i % 3);
  }
  // Has to come before join, since the reader loops until it sees the flag.
  done.store(true);
  reader.join();
}

}  // namespace
}  // namespace kelm
