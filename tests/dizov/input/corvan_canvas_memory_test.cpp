// The memory report: byte counts in decimal units at every boundary, the one-line summary of a
// fresh document and after one undo step, and the long form over a layer of one tile, an empty
// history, a document without layers and a full undo ring whose position is not 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_tile_cache.h"

namespace kelm {
namespace {

using MemoryLines = std::vector<std::wstring>;

TEST(MemoryReport, ByteCountsInDecimalUnits) {
  const struct {
    uint64_t bytes;
    const wchar_t* text;
  } cases[] = {
      {0, L"0 B"},
      {999, L"999 B"},
      {1000, L"1 KB"},
      {1999, L"1 KB"},
      {999999, L"999 KB"},
      {1000000, L"1 MB"},
      {1500000, L"1.5 MB"},
      {2004000, L"2 MB"},
      {12345678, L"12.3 MB"},
      {1999999, L"2.0 MB"},
      {999999999, L"1000.0 MB"},
      // Past 2^32 and to the top of the range: no unit above MB, and no wrap through int.
      {5000000000ull, L"5000 MB"},
      {18446744073709551615ull, L"18446744073709.6 MB"},
  };
  for (const auto& c : cases) EXPECT_EQ(CorvanCanvas::MemoryString(c.bytes), c.text) << c.bytes;
}

class MemoryReportDoc : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas_.Initialize(128, 128, 72);
    ASSERT_EQ(Core()->LayerNum(), 1);
    Layer()->SetName(L"Ink");
  }
  CDizovEngine* Core() { return canvas_.Core(); }
  CDizovLayer* Layer() { return Core()->LayerAt(0); }
  CDizovUndo& Undo() { return *canvas_.Data()->undo; }

  CorvanManager manager_;
  CorvanCanvas canvas_{&manager_};
};

TEST_F(MemoryReportDoc, SummaryOfAFreshDocumentThenOneStep) {
  // Less than a megabyte of display cache shows 0 before the slash and the capacity after it;
  // an empty ring holds nothing.
  canvas_.OnResize(300, 200);
  const CDizovViewGPU* cache = canvas_.View()->GPU();
  ASSERT_NE(cache, nullptr);
  // The first view holds one display tile: its part of a megabyte is cut to 0.
  ASSERT_GT(cache->CacheMB(), 0.0);
  ASSERT_LT(cache->CacheMB(), 1.0);
  const std::wstring cap = std::to_wstring(int64_t(cache->MaxCacheMB()));
  const std::wregex shape(LR"(\[L\] [0-9.]+ (B|KB|MB)  \[V\] [0-9.]+ (B|KB|MB)  \[VC\] 0/)" + cap +
                          LR"( MB  \[U\] 0 B)");
  const std::wstring fresh = canvas_.UsedMemoryString();
  EXPECT_TRUE(std::regex_match(fresh, shape)) << fresh;

  // A step that saves one whole 32-bit tile raw: the ring then holds that tile's 65,536 bytes
  // and its pack's tables.
  Layer()->img32.PixelSet(3, 4, TBpp32{1, 2, 3, 255});
  Undo().SetCompress(0);
  Undo().PushUndoRect(Layer()->img32, NRECT(0, 0, 128, 128), 0, "tile");
  ASSERT_GE(Undo().Size(), 66000);
  ASSERT_LT(Undo().Size(), 67000);
  const std::wstring after = canvas_.UsedMemoryString();
  const std::wstring tail = L"  [U] 66 KB";
  ASSERT_GE(after.size(), tail.size());
  EXPECT_EQ(after.substr(after.size() - tail.size()), tail) << after;
}

TEST_F(MemoryReportDoc, LongFormOfOneTileLayerAndAnEmptyHistory) {
  // One allocated 32-bit tile (65,536 bytes) beside the layer's tiny level tiles.
  Layer()->img32.PixelSet(5, 6, TBpp32{9, 9, 9, 255});
  ASSERT_GE(Layer()->Size(), 65536u);
  ASSERT_LT(Layer()->Size(), 66000u);
  const MemoryLines expected = {L"* Layer *", L"", L" [0] Ink - 65 KB", L" [Total] 65 KB",
                                L"", L"* Undo/Redo *", L""};
  EXPECT_EQ(canvas_.UsedMemoryStrings(), expected);
}

TEST_F(MemoryReportDoc, LongFormWithoutLayersNorDocument) {
  const MemoryLines expected = {L"* Layer *", L"", L" [Total] 0 B", L"", L"* Undo/Redo *", L""};
  canvas_.SetCore(manager_.CreateCore());
  ASSERT_EQ(Core()->LayerNum(), 0);
  EXPECT_EQ(canvas_.UsedMemoryStrings(), expected);
  EXPECT_EQ(canvas_.UsedMemoryString(), canvas_.UsedMemoryString());

  // Every document slot taken: the extra canvas has no document and still answers.
  std::vector<std::unique_ptr<CorvanCanvas>> all;
  while (all.size() < size_t(CorvanManager::kSlots)) all.push_back(std::make_unique<CorvanCanvas>(&manager_));
  CorvanCanvas none(&manager_);
  ASSERT_EQ(none.Data(), nullptr);
  EXPECT_EQ(none.UsedMemoryStrings(), expected);
  EXPECT_EQ(none.UsedMemoryString(), L"[L] 0 B  [V] 0 B  [VC] 0/0 MB  [U] 0 B");
}

TEST_F(MemoryReportDoc, FullRingListsNewestFirstFromThePosition) {
  // 133 steps fill the 128 slots and leave the position at 5: step i sits in slot i mod 128,
  // the latest step writing there. Each step names itself through its layer index.
  const int steps = CDizovUndo::kSlots + 5;
  for (int i = 0; i < steps; ++i) Undo().PushUndoLayerAdd(i, 0, "add");
  ASSERT_EQ(Undo().count, CDizovUndo::kSlots);
  ASSERT_EQ(Undo().position, 5);

  const MemoryLines lines = canvas_.UsedMemoryStrings();
  const size_t head = 7;  // titles, the one layer and the total
  ASSERT_EQ(lines.size(), head + 256);
  EXPECT_EQ(lines[2].rfind(L" [0] Ink - ", 0), 0u);
  EXPECT_EQ(lines[5], L"* Undo/Redo *");

  int expectedSlot = 4;
  for (int k = 0; k < CDizovUndo::kSlots; ++k) {
    const int step = expectedSlot + (expectedSlot < 5 ? CDizovUndo::kSlots : 0);
    const std::wstring s = std::to_wstring(expectedSlot);
    const std::wstring undoLine = L" [" + s + L"] Undo - " + Undo().DataUndo(expectedSlot)->DebugString() + L", 0 B";
    ASSERT_NE(undoLine.find(L"Add " + std::to_wstring(step) + L","), std::wstring::npos) << undoLine;
    EXPECT_EQ(lines[head + 2 * size_t(k)], undoLine) << k;
    EXPECT_EQ(lines[head + 2 * size_t(k) + 1], L" [" + s + L"] Redo - , 0 B") << k;
    expectedSlot = expectedSlot == 0 ? CDizovUndo::kSlots - 1 : expectedSlot - 1;
  }
  EXPECT_EQ(expectedSlot, 4);  // the last listed slot was 5
}

}  // namespace
}  // namespace kelm
