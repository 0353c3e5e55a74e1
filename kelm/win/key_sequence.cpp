/*
 * Records key events in a ring of 64 slots, storing beside each event the full list of keys held
 * after it. OnKeyDown and OnKeyUp derive the new list from the latest one, write the slot at pos_
 * and step on, so the queries answer from the newest slots without replaying history. NoKeydownRT
 * stands apart and asks the keyboard itself.
 */
#include "kelm/win/key_sequence.h"

#include <algorithm>

#include "kelm/base/sys.h"

namespace kelm {

void CKeySequence::Clear() {
  pos_ = 0;
  for (TKeyList& set : held_) set.clear();
}

bool CKeySequence::OnKeyDown(uint16_t key) {
  const TKeyList& before = KeyState(0);
  if (std::find(before.begin(), before.end(), key) != before.end()) return false;
  // A copy, because the previous slot keeps its own list as history.
  TKeyList after = before;
  after.push_back(key);
  events_[size_t(pos_)] = {key, true, NTick()};
  held_[size_t(pos_)] = std::move(after);
  pos_ = (pos_ + 1) % kSize;
  return true;
}

bool CKeySequence::OnKeyUp(uint16_t key) {
  const TKeyList& before = KeyState(0);
  if (std::find(before.begin(), before.end(), key) == before.end()) return false;
  TKeyList after;
  after.reserve(before.size());
  for (uint16_t k : before) {
    if (k != key) after.push_back(k);
  }
  events_[size_t(pos_)] = {key, false, NTick()};
  held_[size_t(pos_)] = std::move(after);
  pos_ = (pos_ + 1) % kSize;
  return true;
}

void CKeySequence::GetKey(uint16_t* key, bool* down, uint64_t* tick, int i) const {
  const TKeySequenceEvent& e = events_[size_t(Index(i))];
  if (key != nullptr) *key = e.key;
  if (down != nullptr) *down = e.down;
  if (tick != nullptr) *tick = e.tick;
}

bool CKeySequence::JustKeydown(std::initializer_list<uint16_t> keys) const {
  const TKeyList& held = KeyState(0);
  // A held list has no duplicates, as OnKeyDown refuses a held key, so equal sizes and each held
  // key found in keys prove the sets equal. Held {17, 16} matches {16, 17}; held {17} fails by
  // size.
  if (held.size() != keys.size()) return false;
  return std::all_of(held.begin(), held.end(), [&](uint16_t k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
  });
}

bool CKeySequence::JustKeydown(uint16_t key) const {
  const TKeyList& held = KeyState(0);
  return held.size() == 1 && held[0] == key;
}

bool CKeySequence::UniqueDownUp(uint16_t key, uint64_t* interval) const {
  const TKeySequenceEvent& up = events_[size_t(Index(0))];
  const TKeySequenceEvent& down = events_[size_t(Index(1))];
  // Another key's event in between would take one of the two slots and make this false.
  if (up.key != key || up.down || down.key != key || !down.down) return false;
  if (interval != nullptr) *interval = up.tick - down.tick;
  return true;
}

bool CKeySequence::NoKeydownRT() {
  static constexpr uint16_t kOthers[] = {0x08, 0x09, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x1B, 0x20, 0x25,
                                         0x26, 0x27, 0x28, 0x2D, 0x2E, 0x6B, 0x6D, 0x1D, 0x21, 0x22};
  for (uint16_t k = 0x41; k <= 0x5A; ++k) {
    if (IsKeydown(k)) return false;
  }
  for (uint16_t k = 0x30; k <= 0x39; ++k) {
    if (IsKeydown(k)) return false;
  }
  for (uint16_t k : kOthers) {
    if (IsKeydown(k)) return false;
  }
  // These are F1 to F10; F11 and F12 are not asked about.
  for (uint16_t k = 0x70; k <= 0x79; ++k) {
    if (IsKeydown(k)) return false;
  }
  return true;
}

}  // namespace kelm
