// The values brush scripts share process-wide: the drawing mode a script chose (0 colour, 1 pen),
// its dab interval (0: none, else 0.01..1) and the count of script strokes started. One script
// stroke runs at a time; the stroke pipeline reads them, the script functions set them.
#pragma once

#include <atomic>

namespace kelm {

class CDizovBrushScriptState {
 public:
  CDizovBrushScriptState() = delete;

  static int Mode() { return g_mode.load(std::memory_order_relaxed); }
  static void SetMode(int m) { g_mode.store(m, std::memory_order_relaxed); }
  static double Interval() { return g_interval.load(std::memory_order_relaxed); }
  // 0 switches the interval off; anything else is clamped to 0.01..1.
  static void SetInterval(double g) {
    if (g != 0) g = g < 0.01 ? 0.01 : (g > 1 ? 1 : g);
    g_interval.store(g, std::memory_order_relaxed);
  }
  static int Counter() { return g_counter.load(std::memory_order_relaxed); }
  static void AddCounter() { g_counter.fetch_add(1, std::memory_order_relaxed); }
  // What a script's initialisation resets: mode and interval.
  static void Reset() {
    SetMode(0);
    SetInterval(0);
  }

 private:
  static inline std::atomic<int> g_mode{0};
  static inline std::atomic<double> g_interval{0};
  static inline std::atomic<int> g_counter{0};
};

}  // namespace kelm
