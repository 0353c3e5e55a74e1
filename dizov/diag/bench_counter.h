// Process-wide benchmark counters: 91 numbered timers that engine code brackets its steps with,
//   kelm::DizovBench()->Begin(kelm::BENCH_MB_DRAW);
//   ...the step...
//   kelm::DizovBench()->End(kelm::BENCH_MB_DRAW);
// or counts events with Inc. Each counter sums millisecond spans (NTick) and clock spans
// (NClockCount); diagnostic readers fetch the sums with Ms or Clock and zero their group.
//
// Off at start; while off, Begin, End and Inc cost one bound test and one relaxed load, inline,
// and read no clock. The sets are constant-initialised (no guard on the hot path) and never
// allocate. Every field is a relaxed atomic: spans of one index that overlap on two threads
// share one start value, so those sums stay approximate, but Inc counts exactly.
//
// Kept light on purpose: included by engine code everywhere.
#pragma once

#include <atomic>
#include <cstdint>

namespace kelm {

// What each counter measures (the step that begins and ends it, or counts with Inc). The
// groups are zeroed together by the Clear members named after them.
enum TDizovBenchIndex : int {
  // ClearUV: the view update.
  BENCH_UV_UNUSED = 0,        // nothing uses it
  BENCH_UV_RSZ_TMP = 1,       // preparing the view's temporary image
  BENCH_UV_RULER = 2,         // the rulers
  BENCH_UV_RASTER_MIP = 3,    // the whole mipmap rasterisation of the canvas
  BENCH_UV_RM_ALLOCATE = 4,   // its first phase: reserving display-cache tiles
  BENCH_UV_RM_RENDER = 5,     // its second phase: rendering the reserved cache tiles
  BENCH_UV_RM_COUNT = 6,      // Inc: per cache tile reserved, and per tile rendered one by one
  BENCH_UV_DRAW_MIP = 7,      // drawing cached mipmap tiles into the view image
  BENCH_UV_DRAW_LINE = 8,     // shape grid and brush snap overlays
  BENCH_UV_BLT_ROT = 9,       // the rotate-and-zoom blit of the view
  BENCH_UV_POST = 10,         // overlays and final merge
  // ClearBrush: the brush handler of a stroke.
  BENCH_BRUSH_DRAW = 11,      // binding the brush to the layer and drawing the new points
  BENCH_BRUSH_MM = 12,        // updating engine and layer after each drawn chunk
  BENCH_BRUSH_VIEW = 13,      // marking and redrawing the view
  BENCH_BRUSH_HT = 14,        // the layer's halftone
  BENCH_BRUSH_CLOSE = 15,     // the whole close of a stroke
  // ClearMB: the brush engine.
  BENCH_MB_LIST = 16,         // building the list of dab fragments along the stroke
  BENCH_MB_DRAW = 17,         // drawing all fragments
  BENCH_MB_BLT = 18,          // blending the stroke buffer into the layer per dirty chunk
  BENCH_MB_AVE = 19,          // colour pick-up averages of mixing brushes
  BENCH_MB_UNDO = 20,         // undo recording when a stroke closes
  BENCH_MB_LAST = 21,         // the brush script's last step and its redraw
  BENCH_MB_BLT_BLUR = 22,     // the blur brush's source: copy and box blur under the stroke
  // ClearMBD: the dab renderers, once per dab; read from their clock sums.
  BENCH_MBD_ALL = 23,         // one fragment drawn by its brush type's draw function
  BENCH_MBD_FLOAT = 24,       // the particle's whole and fractional position
  BENCH_MBD_RESIZE = 25,      // allocating and clearing the particle image
  BENCH_MBD_ROT = 26,         // rotating and zooming the tip into the particle
  BENCH_MBD_BLT = 27,         // blending a particle into the stroke buffer
  BENCH_MBD_AVE = 28,         // colour pick-up average of a dab
  BENCH_MBD_TEX = 29,         // a texture-mapped dab
  BENCH_MBD_POLY = 30,        // polygon tips
  BENCH_MBD_CIRCLE = 31,      // circle tips
  BENCH_MBD_STRETCH = 32,     // stretching the tip image
  BENCH_MBD_DRAW_TIMES = 33,  // Inc: once per dab drawn
  // ClearWCE: the watercolour edge effect.
  BENCH_WC_GET = 34,          // finding the edge
  BENCH_WC_EXT = 35,          // widening and blurring the edge
  BENCH_WC_CPY = 36,          // copying the edge mask and the source pixels
  BENCH_WC_APL = 37,          // applying the edge
  BENCH_WC_UPD = 38,          // updating the effect's mipmaps
  // ClearPen: pen layers.
  BENCH_PEN_DRAW = 39,        // drawing a pen layer gradually
  BENCH_PEN_MIPMAP = 40,      // updating the drawn rectangle
  // ClearVlp: the native file reader and writer.
  BENCH_VLP_DECODE = 41,      // unpacking a layer's or mask's tiles
  BENCH_VLP_SAVE_LAYER = 42,  // writing one layer's binary part
  BENCH_VLP_MIPMAP = 43,      // updating a layer after it is read
  // ClearBucket: bucket fills.
  BENCH_BUCKET_PRE = 44,      // the flood fill over the merged canvas
  BENCH_BUCKET_RAST = 45,     // rasterising the reference density
  BENCH_BUCKET_EXT = 46,      // growing or shrinking the fill area
  BENCH_BUCKET_SHR = 47,      // first shrink of the gap preparation
  BENCH_BUCKET_FLD = 48,      // the inner flood fill of the gap preparation
  BENCH_BUCKET_SHR2 = 49,     // second shrink of the gap preparation
  BENCH_BUCKET_FLD2 = 50,     // the fill proper
  BENCH_BUCKET_BANK = 51,     // building the bank image of a gap-closing fill
  BENCH_BUCKET_FILL = 52,     // writing the fill into the layer or its mask
  // ClearFloat: creating floating selections.
  BENCH_FLOAT_RECT = 53,      // the transform rectangle
  BENCH_FLOAT_PART = 54,      // copying each layer's pixels into its floating image
  BENCH_FLOAT_SELECT = 55,    // masking the floating image with the selection
  BENCH_FLOAT_MIPMAP = 56,    // building the floating image's mipmaps
  BENCH_FLOAT_CUT = 57,       // cutting the floating part out of the layer
  BENCH_FLOAT_UPDATE = 58,    // updating the layer
  BENCH_FLOAT_RASTER = 59,    // rasterising a folder
  // ClearTrans: applying a layer transform.
  BENCH_TRANS_RESTORE = 60,   // restoring the floating layers
  BENCH_TRANS_UNDO = 61,      // recording undo
  BENCH_TRANS_CUT = 62,       // per layer, cutting the selected area out
  BENCH_TRANS_TRANS = 63,     // per layer, the transform itself
  BENCH_TRANS_MOVE = 64,      // moving the layer
  BENCH_TRANS_EDIT = 65,      // after-edit steps
  // ClearLasso: lasso fills.
  BENCH_LASSO_POLY = 66,      // filling the lasso polygon
  BENCH_LASSO_CUT = 67,       // masking with the selection
  BENCH_LASSO_CLOSED = 68,    // the closed-area fill
  // ClearClosed: closed-area fills.
  BENCH_CLOSED_MONO = 69,           // turning the reference image into a 1-bit mask
  BENCH_CLOSED_PRE = 70,            // the gap preparation
  BENCH_CLOSED_BUCKET = 71,         // the first pass of seed fills
  BENCH_CLOSED_BUCKET_TIMES = 72,   // Inc: per seed fill of the first pass
  BENCH_CLOSED_BUCKET2 = 73,        // the second pass of seed fills
  BENCH_CLOSED_BUCKET2_TIMES = 74,  // Inc: per seed fill of the second pass
  // ClearFill: shape fills.
  BENCH_FILL_DRAW = 75,       // building the shape mask
  BENCH_FILL_UNDO = 76,       // recording undo
  BENCH_FILL_CUT = 77,        // masking the fill with the selection
  BENCH_FILL_BLT = 78,        // blending the colour through the mask into the layer
  BENCH_FILL_OPT = 79,        // optimising the layer's tiles
  BENCH_FILL_EDIT = 80,       // after-edit steps
  // ClearActive: making a layer active.
  BENCH_ACTIVE_COPY = 81,     // refreshing the active layer's working copies
  BENCH_ACTIVE_WORK = 82,     // resizing the brush density buffers
  BENCH_ACTIVE_PARENT = 83,   // the layers' parent indices
  BENCH_ACTIVE_THROUGH = 84,  // caching pass-through folders
  BENCH_ACTIVE_BOUND = 85,    // folder bounding rectangles
  BENCH_ACTIVE_ONION = 86,    // the animation's active frame and onion skin
  // ClearLoadTip: loading brush tips.
  BENCH_LOADTIP_READ = 87,          // reading a tip image file
  BENCH_LOADTIP_MATERIAL = 88,      // building the tip material from it
  BENCH_LOADTIP_READ_VLP = 89,      // reading a tip from a packed document
  BENCH_LOADTIP_MATERIAL_VLP = 90,  // building the tip material from that

  BENCH_COUNT = 91,  // the number of counters, not an index
};

// The sums and start values of one timer. Relaxed atomics: the numbers are diagnostic, but two
// threads touching one counter must not be a data race.
struct TDizovBenchCell {
  std::atomic<int64_t> startTick{0};
  std::atomic<int64_t> ms{0};
  std::atomic<int64_t> startClock{0};
  std::atomic<int64_t> clock{0};

  // These three are cold: instrumented code keeps their calls off its straight path, so that
  // while counting is off it runs through without a taken branch.
  // Start values: the tick first, then the clock.
  [[gnu::cold]] void Begin();
  // Adds the spans since the start values (or since 0 when Begin never ran).
  [[gnu::cold]] void End();
  // Both sums grow by n.
  [[gnu::cold]] void Inc(int64_t n = 1);
  // The sums only; the start values stay.
  void Clear() {
    ms.store(0, std::memory_order_relaxed);
    clock.store(0, std::memory_order_relaxed);
  }
  // The low 32 bits of the millisecond sum, as a signed int.
  int Ms() const { return static_cast<int32_t>(static_cast<uint32_t>(ms.load(std::memory_order_relaxed))); }
  int64_t Clock() const { return clock.load(std::memory_order_relaxed); }
};

class CDizovBench {
 public:
  constexpr CDizovBench() = default;
  CDizovBench(const CDizovBench&) = delete;
  CDizovBench& operator=(const CDizovBench&) = delete;

  bool Enabled() const { return enabled_.load(std::memory_order_relaxed); }
  // Never clears: sums gathered earlier stay until their group is cleared.
  void SetEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_relaxed); }

  // Ignored for an index outside 0..90 and while off.
  void Begin(int i) {
    if (Counts(i)) cells_[i].Begin();
  }
  void End(int i) {
    if (Counts(i)) cells_[i].End();
  }
  // Both sums grow by n (a loop counts locally and adds once).
  void Inc(int i, int64_t n = 1) {
    if (Counts(i)) cells_[i].Inc(n);
  }

  // Whatever the state; 0 for an index outside 0..90.
  int Ms(int i) const { return InRange(i) ? cells_[i].Ms() : 0; }
  int64_t Clock(int i) const { return InRange(i) ? cells_[i].Clock() : 0; }

  // The clears zero both sums and never touch the start values, so an End after a clear still
  // adds the span begun before it.
  void Clear(int i) {
    if (InRange(i)) cells_[i].Clear();
  }
  void ClearUV() { ClearRange(BENCH_UV_UNUSED, BENCH_UV_POST); }
  void ClearBrush() { ClearRange(BENCH_BRUSH_DRAW, BENCH_BRUSH_CLOSE); }
  void ClearMB() { ClearRange(BENCH_MB_LIST, BENCH_MB_BLT_BLUR); }
  void ClearMBD() { ClearRange(BENCH_MBD_ALL, BENCH_MBD_DRAW_TIMES); }
  void ClearWCE() { ClearRange(BENCH_WC_GET, BENCH_WC_UPD); }
  void ClearPen() { ClearRange(BENCH_PEN_DRAW, BENCH_PEN_MIPMAP); }
  void ClearVlp() { ClearRange(BENCH_VLP_DECODE, BENCH_VLP_MIPMAP); }
  void ClearBucket() { ClearRange(BENCH_BUCKET_PRE, BENCH_BUCKET_FILL); }
  void ClearFloat() { ClearRange(BENCH_FLOAT_RECT, BENCH_FLOAT_RASTER); }
  void ClearTrans() { ClearRange(BENCH_TRANS_RESTORE, BENCH_TRANS_EDIT); }
  void ClearLasso() { ClearRange(BENCH_LASSO_POLY, BENCH_LASSO_CLOSED); }
  void ClearClosed() { ClearRange(BENCH_CLOSED_MONO, BENCH_CLOSED_BUCKET2_TIMES); }
  void ClearFill() { ClearRange(BENCH_FILL_DRAW, BENCH_FILL_EDIT); }
  void ClearActive() { ClearRange(BENCH_ACTIVE_COPY, BENCH_ACTIVE_ONION); }
  void ClearLoadTip() { ClearRange(BENCH_LOADTIP_READ, BENCH_LOADTIP_MATERIAL_VLP); }
  void ClearAll() { ClearRange(0, BENCH_COUNT - 1); }

 private:
  // One unsigned comparison rejects negative indices too.
  static bool InRange(int i) { return static_cast<unsigned>(i) <= unsigned{BENCH_COUNT - 1}; }
  bool Counts(int i) const { return InRange(i) && Enabled(); }
  void ClearRange(int first, int last) {
    for (int i = first; i <= last; ++i) cells_[i].Clear();
  }

  std::atomic<bool> enabled_{false};
  TDizovBenchCell cells_[BENCH_COUNT];
};

// The one set of the process, built before any dynamic initialisation runs.
extern constinit CDizovBench gDizovBench;
inline CDizovBench* DizovBench() { return &gDizovBench; }

}  // namespace kelm
