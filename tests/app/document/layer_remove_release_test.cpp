// A command that frees several large layers gives their memory back in one pass at its end: six
// painted layers of a large page, selected and deleted through the frame's menu command in the
// program's event loop, make one pass of the release, not one per layer.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>
#include <vector>

#include "app/document/mdi_child.h"
#include "app/frame/main_form.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "kelm/base/release_freed_memory.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

// Above the 64 MiB from which a freed layer asks for a release.
constexpr int kRemoveReleaseSide = 4100;

// Test seam: a request that no batch or turn holds back returns once a pass covering it has
// begun, so that requests outside one make a pass each however the threads run.
void RemoveReleaseAwaitUnheldPass() {
  const kelm::TReleaseFreedMemoryCounts asked = kelm::ReleaseFreedMemoryCounts();
  if (asked.held) return;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (kelm::ReleaseFreedMemoryCounts().begun < asked.asked && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

using LayerRemoveReleaseTest = MdiFixture;

TEST_F(LayerRemoveReleaseTest, SelectedLargeLayersDeletedMakeOnePass) {
  TMDIChild* w = NewDoc(kRemoveReleaseSide, kRemoveReleaseSide, 72);
  ASSERT_NE(w, nullptr);
  kelm::CDizovEngine* e = w->ac->Core();
  std::vector<int> added;
  for (int i = 0; i < 6; ++i) {
    int index = 0;
    kelm::CDizovLayer* layer = e->AddLayer32(&index, false, false);
    ASSERT_NE(layer, nullptr);
    for (int y = 0; y < kRemoveReleaseSide; y += 128) {
      for (int x = 0; x < kRemoveReleaseSide; x += 128) layer->img32.PixelSet(x, y, kelm::TBpp32{30, 60, 90, 255});
    }
    added.push_back(index);
  }
  const int layers = e->LayerNum();
  e->SetActiveSelected(added);
  ASSERT_EQ(e->SelectedCount(), 6);
  w->ac->Data()->Undo()->Clear();
  MainForm->TimerWatchTimer(MainForm);
  kelm::ReleaseFreedMemoryWait();
  kelm::SetReleaseFreedMemoryRequestHook(RemoveReleaseAwaitUnheldPass);
  const uint64_t passes = kelm::ReleaseFreedMemoryPasses();

  // The menu command as the event loop runs it, then the loop left to wait for events until
  // the release has nothing left to do.
  QEventLoop loop;
  bool deleted = false;
  QTimer::singleShot(0, [&deleted] {
    MainForm->ActionLayerDelete->trigger();
    deleted = true;
  });
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const kelm::TReleaseFreedMemoryCounts c = kelm::ReleaseFreedMemoryCounts();
    if ((deleted && c.served >= c.asked && !c.held) || clock.elapsed() > 60000) loop.quit();
  });
  poll.start(5);
  loop.exec();
  kelm::SetReleaseFreedMemoryRequestHook(nullptr);

  EXPECT_TRUE(deleted);
  EXPECT_EQ(e->LayerNum(), layers - 6);
  EXPECT_EQ(kelm::ReleaseFreedMemoryPasses() - passes, 1u);
}

}  // namespace
}  // namespace app_test
