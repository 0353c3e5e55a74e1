// The memory report of a canvas: what its document, view, display cache and undo ring hold.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_data.h"
#include "dizov/view/view.h"
#include "dizov/view/view_tile_cache.h"
#include "kelm/base/str.h"

namespace kelm {

namespace {

// Megabytes of the display cache as a whole number, cut toward zero; a figure that is not a
// finite count shows as 0 rather than being converted undefined.
int64_t WholeMB(double mb) {
  if (!std::isfinite(mb) || mb < 0 || mb >= 9.2e18) return 0;
  return static_cast<int64_t>(mb);
}

// The ring's sizes are signed; a negative one is shown widened with its sign, as the huge
// unsigned count it then is, rather than hidden.
uint64_t Widened(int64_t bytes) { return static_cast<uint64_t>(bytes); }

std::wstring RecordLine(int slot, const wchar_t* kind, const CUndoData* record) {
  const std::wstring text = record != nullptr ? record->DebugString() : std::wstring();
  const int64_t size = record != nullptr ? record->Size() : 0;
  return L" [" + IntToStringN(slot) + L"] " + kind + L" - " + text + L", " +
         CorvanCanvas::MemoryString(Widened(size));
}

}  // namespace

std::wstring CorvanCanvas::MemoryString(uint64_t bytes) {
  if (bytes <= 999) return std::to_wstring(bytes) + L" B";
  if (bytes <= 999999) return std::to_wstring(bytes / 1000) + L" KB";
  return DoubleToStringN(double(bytes) / 1000000.0, 1) + L" MB";
}

std::wstring CorvanCanvas::UsedMemoryString() const {
  const CDizovEngine* engine = Core();
  const CDizovUndo* undo = data != nullptr ? data->undo : nullptr;
  const CDizovViewGPU* cache = view != nullptr ? view->GPU() : nullptr;
  return L"[L] " + MemoryString(engine != nullptr ? engine->Size() : 0) +
         L"  [V] " + MemoryString(view != nullptr ? view->SizeView() : 0) +
         L"  [VC] " + std::to_wstring(cache != nullptr ? WholeMB(cache->CacheMB()) : 0) + L"/" +
         std::to_wstring(cache != nullptr ? WholeMB(cache->MaxCacheMB()) : 0) + L" MB" +
         L"  [U] " + MemoryString(undo != nullptr ? Widened(undo->Size()) : 0);
}

std::vector<std::wstring> CorvanCanvas::UsedMemoryStrings() const {
  std::vector<std::wstring> lines = {L"* Layer *", L""};
  const CDizovEngine* engine = Core();
  uint64_t total = 0;
  const int layers = engine != nullptr ? engine->LayerNum() : 0;
  for (int i = 0; i < layers; ++i) {
    const CDizovLayer* layer = engine->LayerAt(i);
    if (layer == nullptr) continue;
    const uint64_t size = layer->Size();
    total += size;
    lines.push_back(L" [" + IntToStringN(i) + L"] " + layer->Name() + L" - " + MemoryString(size));
  }
  lines.push_back(L" [Total] " + MemoryString(total));
  lines.insert(lines.end(), {L"", L"* Undo/Redo *", L""});

  const CDizovUndo* undo = data != nullptr ? data->undo : nullptr;
  if (undo == nullptr) return lines;
  // Newest first: the step before the next free slot, going back round the ring.
  for (int k = 0; k < undo->count; ++k) {
    int slot = (undo->position - 1 - k) % CDizovUndo::kSlots;
    if (slot < 0) slot += CDizovUndo::kSlots;
    lines.push_back(RecordLine(slot, L"Undo", undo->DataUndo(slot)));
    lines.push_back(RecordLine(slot, L"Redo", undo->DataRedo(slot)));
  }
  return lines;
}

}  // namespace kelm
