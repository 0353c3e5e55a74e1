// A closed document's memory goes back to the system: a page painted in every tile, with a step
// of its whole layer in the history, closed as the document window closes it (its canvas
// deleted) leaves the resident size where it was before the page was made.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "kelm/base/release_freed_memory.h"
#include "kelm/image/img_block_pool.h"
#include "tests/support/resident_memory.h"

namespace kelm {
namespace {

using testing_resident::ResidentBytes;

// Below the sizes at which a freed layer (64 MiB) or a cleared history (16 MiB) ask for a
// release themselves: only the close does.
constexpr int kReleasePageSide = 3900;
constexpr uint64_t kReleasePageBytes = uint64_t{kReleasePageSide} * kReleasePageSide * 4;

// Resident bytes once whatever earlier tests freed has gone back.
uint64_t ReleaseSettledResident() {
  NImageBlockPoolTrim();
  ReleaseFreedMemory();
  ReleaseFreedMemoryWait();
  return ResidentBytes();
}

// Writes one pixel in every tile of the layer's 32-bit image, which allocates them all.
void ReleasePaintTiles(CDizovLayer& layer, int side) {
  for (int y = 0; y < side; y += 128) {
    for (int x = 0; x < side; x += 128) layer.img32.PixelSet(x, y, TBpp32{10, 20, 30, 255});
  }
}

TEST(CanvasCloseMemoryThreads, ClosedPageLeavesTheResidentSizeAsBefore) {
  if (!testing_resident::GlibcHeapMeasured()) GTEST_SKIP() << "malloc is not glibc's here";
  CorvanManager manager;
  const uint64_t before = ReleaseSettledResident();
  auto* canvas = new CorvanCanvas(&manager);
  canvas->Initialize(kReleasePageSide, kReleasePageSide, 72);
  CDizovLayer* layer = canvas->Core()->LayerAt(0);
  ASSERT_NE(layer, nullptr);
  ReleasePaintTiles(*layer, kReleasePageSide);
  CDizovUndo& undo = *canvas->Data()->undo;
  undo.PushUndoRect(layer->img32, NRECT{0, 0, kReleasePageSide, kReleasePageSide}, 0, "fill");
  ASSERT_TRUE(undo.CanUndo());
  const uint64_t open = ResidentBytes();
  ASSERT_GT(open, before + kReleasePageBytes * 3 / 4) << "the page is not resident";
  // Allocated after the page and kept past its close, as the program keeps allocating while a
  // document is open: the page's chunks then lie below live ones, which free() never returns.
  auto later = std::make_unique<char[]>(256);
  later[0] = 1;
  delete canvas;
  ReleaseFreedMemoryWait();
  const uint64_t closed = ResidentBytes();
  EXPECT_LT(closed, before + kReleasePageBytes / 4)
      << "before " << before << ", open " << open << ", closed " << closed;
}

constexpr int kReleaseLargeSide = 4608;  // 81 MiB of 32-bit tiles
constexpr uint64_t kReleaseLargeBytes = uint64_t{kReleaseLargeSide} * kReleaseLargeSide * 4;

// A page of the given side with a second 32-bit layer, painted in every tile.
struct ReleaseTwoLayers {
  explicit ReleaseTwoLayers(int side) : side(side) {
    canvas.Initialize(side, side, 72);
    EXPECT_NE(Engine().AddLayer32(&index, false, false), nullptr);
    EXPECT_EQ(Engine().LayerNum(), 2);
    ReleasePaintTiles(Painted(), side);
  }
  CDizovEngine& Engine() { return *canvas.Core(); }
  CDizovLayer& Painted() { return *Engine().LayerAt(index); }
  CDizovUndo& Undo() { return *canvas.Data()->undo; }
  int side;
  int index = 0;
  CorvanManager manager;
  CorvanCanvas canvas{&manager};
};

// A large layer removed from a document that stays open gives its memory back by itself. The
// image block pool keeps nothing here: it would hand the tiles to the next ones, not the heap.
TEST(CanvasCloseMemoryThreads, LargeLayerRemovedFromAnOpenPageGoesBack) {
  if (!testing_resident::GlibcHeapMeasured()) GTEST_SKIP() << "malloc is not glibc's here";
  const uint64_t before = ReleaseSettledResident();
  ReleaseTwoLayers page(kReleaseLargeSide);
  const uint64_t held = ResidentBytes();
  ASSERT_GT(held, before + kReleaseLargeBytes * 3 / 4);
  auto later = std::make_unique<char[]>(256);
  later[0] = 1;
  const uint64_t poolLimit = NImageBlockPoolLimit();
  NImageBlockPoolSetLimit(0);
  page.Engine().RemoveLayer(page.index);
  ASSERT_EQ(page.Engine().LayerNum(), 1);
  ReleaseFreedMemoryWait();
  const uint64_t after = ResidentBytes();
  NImageBlockPoolSetLimit(poolLimit);
  EXPECT_LT(after + kReleaseLargeBytes * 3 / 4, held)
      << "before " << before << ", held " << held << ", after " << after;
}

// Only large frees ask for a pass: a small layer or history is left to the allocator, since a
// pass walks the whole heap.
TEST(CanvasCloseMemoryThreads, OnlyLargeLayersAndHistoriesAskForARelease) {
  const struct {
    const char* name;
    int side;
    bool clearHistory;  // else the painted layer is removed
    uint64_t passes;
  } cases[] = {
      {"small layer removed", 2048, false, 0},
      {"large layer removed", kReleaseLargeSide, false, 1},
      {"small history cleared", 1024, true, 0},
      {"large history cleared", kReleaseLargeSide, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReleaseTwoLayers page(c.side);
    if (c.clearHistory) {
      page.Undo().SetCompress(0);
      page.Undo().PushUndoRect(page.Painted().img32, NRECT{0, 0, c.side, c.side}, page.index, "fill");
      ASSERT_TRUE(page.Undo().CanUndo());
    }
    ReleaseFreedMemoryWait();
    const uint64_t passes = ReleaseFreedMemoryPasses();
    if (c.clearHistory) {
      page.Undo().Clear();
    } else {
      page.Engine().RemoveLayer(page.index);
    }
    ReleaseFreedMemoryWait();
    EXPECT_EQ(ReleaseFreedMemoryPasses() - passes, c.passes);
  }
}

// The image block pool keeps the blocks a closed document freed while another document is open
// (its next tiles take them), and gives them all back when the last one closes.
TEST(CanvasCloseMemoryThreads, ClosingOneOfTwoDocumentsKeepsThePoolsBlocks) {
  constexpr int kSide = 1024;  // 64 tiles of 64 KiB, well within the pool's limit
  constexpr uint64_t kTiles = uint64_t{kSide} * kSide * 4;
  CorvanManager manager;
  NImageBlockPoolTrim();
  CorvanCanvas* canvases[2];
  for (CorvanCanvas*& c : canvases) {
    c = new CorvanCanvas(&manager);
    c->Initialize(kSide, kSide, 72);
    ReleasePaintTiles(*c->Core()->LayerAt(0), kSide);
  }
  delete canvases[0];
  EXPECT_GE(NImageBlockPoolBytes(), kTiles) << "the other document's next tiles lost them";
  delete canvases[1];
  EXPECT_EQ(NImageBlockPoolBytes(), 0u);
}

// Test seam for the tests below: a request that no batch holds back returns once a pass that
// covers it has begun, so that each such request makes a pass of its own however the threads
// run; a request held back returns at once (its batch's end makes the pass).
void ReleaseAwaitUnheldPass() {
  const TReleaseFreedMemoryCounts asked = ReleaseFreedMemoryCounts();
  if (asked.held) return;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ReleaseFreedMemoryCounts().begun < asked.asked && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

struct ReleaseEachUnheldRequest {
  ReleaseEachUnheldRequest() {
    ReleaseFreedMemoryWait();
    SetReleaseFreedMemoryRequestHook(ReleaseAwaitUnheldPass);
  }
  ~ReleaseEachUnheldRequest() { SetReleaseFreedMemoryRequestHook(nullptr); }
};

// The internal clipboard's copy is a document of its own, freed outside any close: its teardown
// (two large layers, each asking as it goes) makes one pass.
TEST(CanvasCloseMemoryThreads, ClearingTheClipboardsLargeCopyMakesOnePass) {
  ReleaseTwoLayers page(kReleaseLargeSide);
  ReleasePaintTiles(*page.Engine().LayerAt(0), kReleaseLargeSide);
  page.Engine().AddSelected({0, page.index});
  CorvanClipboard& clipboard = page.manager.clipboard;
  clipboard.Copy(&page.manager, page.canvas.Data());
  ASSERT_NE(clipboard.data, nullptr);
  ASSERT_GE(clipboard.data->engine->LayerNum(), 2);
  ReleaseEachUnheldRequest each;
  const uint64_t passes = ReleaseFreedMemoryPasses();
  clipboard.Clear();
  ReleaseFreedMemoryWait();
  EXPECT_EQ(ReleaseFreedMemoryPasses() - passes, 1u);
}

}  // namespace
}  // namespace kelm
