// The last 64 key presses and releases of a canvas, each with the set of keys held after it, so
// that input code can ask for an exact combination of held keys, a lone tap of one key and its
// length, and whether no key is held. Keys are Windows virtual-key codes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kelm {

struct TKeySequenceEvent {
  uint16_t key = 0;
  bool down = false;
  uint64_t tick = 0;  // NTick at the event
};

class CKeySequence {
 public:
  static constexpr int kSize = 64;
  using TKeyList = std::vector<uint16_t>;

  CKeySequence() = default;

  // Write position 0 and every held set emptied; the stored events stay.
  void Clear();
  // False (and nothing recorded) for a press of a held key (keyboard repeat).
  bool OnKeyDown(uint16_t key);
  // False (and nothing recorded) for a release of a key that is not held.
  bool OnKeyUp(uint16_t key);

  // Slot of the i-th most recent event (0 the latest).
  int Index(int i) const { return ((pos_ - 1 - i) % kSize + kSize) % kSize; }
  const TKeyList& KeyState(int i) const { return held_[size_t(Index(i))]; }
  void GetKey(uint16_t* key, bool* down, uint64_t* tick, int i) const;
  int KeyDownNum() const { return int(KeyState(0).size()); }

  // The keys held after the latest event are exactly these, in any order.
  bool JustKeydown(std::initializer_list<uint16_t> keys) const;
  bool JustKeydown(uint16_t key) const;
  // The latest event releases key and the one before pressed it; interval = release - press.
  bool UniqueDownUp(uint16_t key, uint64_t* interval) const;
  bool NoKeydown() const { return KeyState(0).empty(); }
  // Asks the live keyboard (IsKeydown) for 66 common keys, ignoring the history.
  static bool NoKeydownRT();

 private:
  int pos_ = 0;
  std::array<TKeySequenceEvent, kSize> events_{};
  std::array<TKeyList, kSize> held_{};
};

}  // namespace kelm
