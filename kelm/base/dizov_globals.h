// Process-wide interface switches: the interface magnification with its size helpers, the
// key rule for subtracting from selections, and the canvas size clamp. Written on the UI
// thread, read from any thread (strokes, compositing jobs), hence relaxed atomics.
#pragma once

#include <atomic>

namespace kelm {

class CDirtyRect;

class CDizov {
 public:
  CDizov() = delete;

  static constexpr double kUIMagMin = 0.1, kUIMagMax = 3.0;
  // Largest canvas side accepted anywhere.
  static constexpr int kResolutionMax = 32760;

  static void SetUIMag(double mag);  // clamped to kUIMagMin..kUIMagMax
  static double UIMag() { return g_uiMag.load(std::memory_order_relaxed); }
  // Rounded up so that a positive size never becomes 0: ceil(n x mag), ceil(n x mag x f).
  static int MagInt(int n);
  static int MagInt(int n, double f);
  // ---- Added for the canvas view (checker and thumbnail cells) ----
  // Sizes that must stay powers of two: n doubled once for each of mag >= 2, 4 and 8.
  static int MagShift(int n) { return MagShiftAt(n, UIMag()); }
  static int MagShift(int n, double f) { return MagShiftAt(n, UIMag() * f); }
  static constexpr int MagShiftAt(int n, double mag) {
    return n << ((mag >= 2.0 ? 1 : 0) + (mag >= 4.0 ? 1 : 0) + (mag >= 8.0 ? 1 : 0));
  }
  // ---- End of the canvas view's addition ----

  static void SetSelectSubAlt(bool on) { g_selectSubAlt.store(on, std::memory_order_relaxed); }
  static bool SelectSubAlt() { return g_selectSubAlt.load(std::memory_order_relaxed); }

  // Blend layers in linear light (the compositor's layer and clip records).
  static void SetLayerGamma(bool on) { g_layerGamma.store(on, std::memory_order_relaxed); }
  static bool LayerGamma() { return g_layerGamma.load(std::memory_order_relaxed); }

  // ---- Stroke drawing switches ----
  // Blend brush colours in linear light.
  static void SetDrawGamma(bool on) { g_drawGamma.store(on, std::memory_order_relaxed); }
  static bool DrawGamma() { return g_drawGamma.load(std::memory_order_relaxed); }
  // Update only the changed cells of a stroke instead of one rectangle around them.
  static void SetUpdateDirty(bool on) { g_updateDirty.store(on, std::memory_order_relaxed); }
  static bool UpdateDirty() { return g_updateDirty.load(std::memory_order_relaxed); }
  // Whether to update the grid's cells piece by piece: the switch on, and with checkCoverage a
  // bounding box of at least 16384 pixels that the cells cover less than 51 percent of.
  static bool UseUpdateDirty(const CDirtyRect* dirty, bool checkCoverage);

  // How a layer joins the stack: 3 it starts a clipping group (third), else 2 masking, else 1
  // clipping, else 0 normal.
  static constexpr int MergeType(bool clipping, bool masking, bool third) {
    return third ? 3 : masking ? 2 : clipping ? 1 : 0;
  }

  // Clamps both sides in place to 1..kResolutionMax.
  static void ForceResolution(int& width, int& height);

  static std::atomic<double> g_uiMag;
  static std::atomic<bool> g_selectSubAlt;
  static std::atomic<bool> g_layerGamma;
  static std::atomic<bool> g_drawGamma;
  static std::atomic<bool> g_updateDirty;
};

}  // namespace kelm
