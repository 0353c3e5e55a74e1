#include "dizov/undo/undo.h"

#include "dizov/engine/engine.h"
#include "dizov/undo/engine_packed.h"

namespace kelm {

namespace {

// Slot numbers wrap into 0..127 (a negative sum gets 128 added).
int Wrap(int slot) {
  slot %= CDizovUndo::kSlots;
  return slot < 0 ? slot + CDizovUndo::kSlots : slot;
}

}  // namespace

CDizovUndo::CDizovUndo(CDizovEngine* e)
    : engine(e),
      undoData_(std::make_unique<CUndoData[]>(kSlots)),
      redoData_(std::make_unique<CUndoData[]>(kSlots)) {}

CDizovUndo::~CDizovUndo() { Clear(); }

void CDizovUndo::Clear() {
  for (int i = 0; i < kSlots; ++i) {
    undoData_[i].Clear();
    redoData_[i].Clear();
  }
  count = position = redoOffset = changeCount = 0;
}

CUndoData* CDizovUndo::NextUndo() {
  return CanUndo() ? &undoData_[Wrap(position + redoOffset - 1)] : nullptr;
}

CUndoData* CDizovUndo::NextRedo() {
  return CanRedo() ? &redoData_[Wrap(position + redoOffset)] : nullptr;
}

CUndoData* CDizovUndo::DataUndo(int slot) {
  return slot >= 0 && slot < kSlots ? &undoData_[slot] : nullptr;
}
const CUndoData* CDizovUndo::DataUndo(int slot) const {
  return slot >= 0 && slot < kSlots ? &undoData_[slot] : nullptr;
}
CUndoData* CDizovUndo::DataRedo(int slot) {
  return slot >= 0 && slot < kSlots ? &redoData_[slot] : nullptr;
}
const CUndoData* CDizovUndo::DataRedo(int slot) const {
  return slot >= 0 && slot < kSlots ? &redoData_[slot] : nullptr;
}

CUndoData* CDizovUndo::BeforePush() {
  if (redoOffset != 0) {
    // The undone steps become unreachable; their records stay until the slot is reused.
    position = Wrap(position + redoOffset);
    count += redoOffset;
    redoOffset = 0;
  }
  undoData_[position].Clear();
  redoData_[position].Clear();
  return &undoData_[position];
}

void CDizovUndo::AfterPush() {
  if (count < kSlots) ++count;
  position = Wrap(position + 1);
  ++serial;
  if (engine != nullptr) engine->PushEditID();
  CutBySize();
  ++changeCount;
}

void CDizovUndo::CutBySize() {
  if (count <= 0) return;
  int64_t sum = 0;
  int keep = -1;
  for (int k = 0; k < count; ++k) {
    const int slot = Wrap(position - 1 - k);
    sum += undoData_[slot].Size() + redoData_[slot].Size();
    if (sum > kCutSize) {
      keep = k;
      break;
    }
  }
  if (keep < 0) return;
  count = keep == 0 ? 1 : keep;
  for (int i = 0; i < kSlots - count; ++i) {
    const int slot = Wrap(position + i);
    undoData_[slot].Clear();
    redoData_[slot].Clear();
  }
}

CUndoData* CDizovUndo::PopRedo() {
  if (redoOffset == 0) return nullptr;
  if (engine != nullptr) engine->PushEditID();
  ++serial;
  const int r = Wrap(position + redoOffset);
  ++redoOffset;
  ++changeCount;
  return &redoData_[r];
}

int64_t CDizovUndo::Size() const {
  int64_t n = 0;
  for (int i = 0; i < kSlots; ++i) n += undoData_[i].Size() + redoData_[i].Size();
  return n;
}

}  // namespace kelm
