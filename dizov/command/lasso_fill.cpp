/*
 * Turns a hand-drawn outline into a fill, either as one polygon or as a search for enclosed areas.
 * For the search, EventFillLasso draws the outline into a mask, combines it with the selection and
 * hands it to EventFillClosed, which takes the active layer or the rendered canvas as line image.
 * The finder for that pixel depth supplies an open-pixel rule, BuildWalls turns pixels failing it
 * into 1-bit walls, and FindClosedAreas floods the open pixels between them. Floods that do not
 * leak become coverage, which is grown, smoothed and painted into the layer. Mask, walls and
 * output share one tile grid, so a cell index is valid in each.
 */
#include "dizov/command/lasso_fill.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "dizov/command/fill_coverage.h"
#include "dizov/command/shape_fill.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "kelm/base/math_catmull.h"
#include "kelm/fill/dizov_bucket_leak.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/fill/lasso_flood.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/row_bits.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/img_tile_blend.h"

namespace kelm {

namespace {

using T1 = CEventFillLassoMisc::T1;
using T8 = CEventFillLassoMisc::T8;
// Must equal the tile size in the T1 to T64 aliases, because columns and rows computed with it
// index tiles directly. BuildWalls also relies on a cell row being exactly two 64-bit words.
constexpr int kLassoCell = 128;

// The open-pixel rules. Each answers whether a line-image pixel may be filled.
struct TOpen64 {
  TFillLassoClosed type;
  int t;
  bool operator()(TBpp64 p) const {
    // The tolerance stays on the 8-bit scale and is widened here: t = 10 makes an alpha below 2560
    // clear and a mean above 62975 white. With t = 0 neither test can pass, so each pixel is a
    // wall.
    const bool clear = int(p.a) < t * 256;
    const bool white = (int(p.r) + p.g + p.b) / 3 > 65535 - t * 256;
    if (type == FILL_LASSO_TRANSPARENT) return clear;
    // The white rule ignores alpha, so a transparent pixel that stores a dark colour is a wall
    // under it. The two remaining types share the last return; what "All" adds is done in
    // FindClosedAreas.
    if (type == FILL_LASSO_WHITE) return white;
    return clear || white;
  }
};

struct TOpen32 {
  TFillLassoClosed type;
  int t;
  bool operator()(TBpp32 p) const {
    const bool clear = int(p.a) < t;
    // The mean is an integer division and rounds down. With t = 10 it has to reach 246, so 246,
    // 246, 245 (sum 737, mean 245) is still a wall.
    const bool white = (int(p.r) + p.g + p.b) / 3 > 255 - t;
    if (type == FILL_LASSO_TRANSPARENT) return clear;
    if (type == FILL_LASSO_WHITE) return white;
    return clear || white;
  }
};

struct TOpen8 {
  int t;
  bool operator()(TBpp8 p) const { return int(p.v) < t; }
};

struct TOpen1 {
  bool operator()(TBpp1 p) const { return p.v == 0; }
};

// Sets a wall bit for every pixel of r that is not open; a flat cell is judged once. A tile row
// is judged into a byte a pixel and packed into the walls' row; a 1-bit image walls at its set
// bits, so its rows are copied.
template <class Img, class Open>
void BuildWalls(const Img& image, T1& walls, const NRECT& r, Open open) {
  constexpr bool kBits = std::is_same_v<typename Img::PixelType, TBpp1>;
  // Right and Bottom are exclusive, hence the - 1: a rectangle ending at x = 128 must not reach
  // into column 1. r has to be non-empty and inside both images, which Closed sees to.
  const int c0 = r.x / kLassoCell, c1 = (r.Right() - 1) / kLassoCell;
  const int r0 = r.y / kLassoCell, r1 = (r.Bottom() - 1) / kLassoCell;
  for (int row = r0; row <= r1; ++row) {
    for (int col = c0; col <= c1; ++col) {
      const NRECT square(col * kLassoCell, row * kLassoCell, kLassoCell, kLassoCell);
      const NRECT cell = NRECT::And(&square, &r);
      if (cell.width <= 0 || cell.height <= 0) continue;
      const auto* tile = image.Tile(col, row);
      // A cell without a tile has one colour throughout. If that colour is open the cell needs no
      // walls; if not, bits keeps its all-ones start value below and the whole clipped cell
      // becomes wall.
      if (tile == nullptr && open(image.Color(col, row))) continue;
      // The cell's columns of a tile row.
      const int tx0 = cell.x - square.x, tx1 = cell.Right() - square.x;
      // One mask word for each half of the 128 columns. For columns 10 up to 70 the first word
      // keeps bits 10 to 63 and the second bits 0 to 5 (columns 64 to 69). A half that ends at 64
      // is handled apart because shifting a 64-bit value by 64 is undefined.
      uint64_t keep[2];
      for (int half = 0; half < 2; ++half) {
        const int lo = std::clamp(tx0 - half * 64, 0, 64), hi = std::clamp(tx1 - half * 64, 0, 64);
        keep[half] = lo >= hi ? 0 : (hi >= 64 ? ~uint64_t{0} : (uint64_t{1} << hi) - 1) & (~uint64_t{0} << lo);
      }
      CImage1* to = nullptr;
      for (int y = cell.y; y < cell.Bottom(); ++y) {
        const int ty = y - square.y;
        uint64_t bits[2] = {~uint64_t{0}, ~uint64_t{0}};
        if (tile != nullptr) {
          if constexpr (kBits) {
            std::memcpy(bits, tile->PixelAddressY(ty), sizeof bits);
          } else {
            const auto* p = tile->PixelAddress(0, ty);
            uint8_t wall[kLassoCell];
            for (int i = 0; i < kLassoCell; ++i) wall[i] = open(p[i]) ? 0 : 1;
            NonZeroBits128(wall, bits);
          }
        }
        bits[0] &= keep[0];
        bits[1] &= keep[1];
        if ((bits[0] | bits[1]) == 0) continue;
        // The wall tile is allocated at the first row that has a wall, so a cell that turns out
        // fully open stays without one.
        if (to == nullptr && (to = walls.TileAlloc(col, row)) == nullptr) break;
        uint64_t old[2];
        auto* dst = to->PixelAddressY(ty);
        std::memcpy(old, dst, sizeof old);
        bits[0] |= old[0];
        bits[1] |= old[1];
        std::memcpy(static_cast<void*>(dst), bits, sizeof bits);
      }
    }
  }
}

// A kept flood into output: each output cell under its bounds where a flood of this call has
// written gets a tile (the cells a scratch image of all the floods would hold), then its spans
// are or-ed in.
void KeepArea(T8& output, const std::vector<CLassoFlood::Span>& spans, const NRECT& bounds,
              const std::vector<uint8_t>& touched, int columns, uint8_t value) {
  if (bounds.width <= 0 || bounds.height <= 0) return;
  for (int row = bounds.y / kLassoCell; row <= (bounds.Bottom() - 1) / kLassoCell; ++row) {
    for (int col = bounds.x / kLassoCell; col <= (bounds.Right() - 1) / kLassoCell; ++col) {
      if (touched[size_t(row) * size_t(columns) + size_t(col)] != 0) output.TileAlloc(col, row);
    }
  }
  for (const CLassoFlood::Span& s : spans) {
    // Spans are half-open and may cross tiles, so they are cut at cell borders: 100 to 300 is
    // written as 100 to 128, 128 to 256 and 256 to 300.
    for (int x = s.x0; x < s.x1;) {
      const int col = x / kLassoCell;
      const int end = std::min(s.x1, (col + 1) * kLassoCell);
      if (CImage8* tile = output.Tile(col, s.y / kLassoCell); tile != nullptr) {
        TBpp8* p = tile->PixelAddress(x % kLassoCell, s.y % kLassoCell);
        // Or-ing the same density twice leaves it unchanged, so floods of the two passes may
        // overlap without the coverage overflowing.
        for (int i = 0; i < end - x; ++i) p[i].v |= value;
      }
      x = end;
    }
  }
}

// The finder common to every depth once the walls are known.
int FindClosedAreas(T8& output, T1& walls, const T8& lasso, const NRECT& search, bool all,
                    uint8_t density, bool skipSmall, int gap) {
  const int w = lasso.Width(), h = lasso.Height();
  T1 bank;
  if (gap > 0) {
    DizovBench()->Begin(BENCH_CLOSED_PRE);
    const bool banked = bank.Resize(w, h) && CDizovBucketLeak::PrepareLasso(walls, bank, gap);
    DizovBench()->End(BENCH_CLOSED_PRE);
    // Without a bank the gap pass is dropped and the search goes on with the real walls alone,
    // rather than failing.
    if (!banked) gap = 0;
  }
  // Every pixel a flood may fill or look at lies in the lasso's cells or on the bank.
  NRECT window = lasso.ColoredRect();
  window.Extend(2, 2);
  window.Add(&search);
  if (gap > 0) {
    const NRECT banked = bank.ColoredRect();
    window.Add(&banked);
  }
  CLassoFlood floods;
  if (!floods.Load(walls, lasso, gap > 0 ? &bank : nullptr, window)) return 0;
  const int columns = (w + kLassoCell - 1) / kLassoCell, rows = (h + kLassoCell - 1) / kLassoCell;
  std::vector<uint8_t> touched(size_t(columns) * size_t(rows), 0);  // cells a flood wrote
  const NRECT frame(0, 0, w, h);
  int started = 0;
  // With a gap the pass that respects the gap walls comes first, and the plain pass then takes the
  // pixels still left. Without a gap the loop begins at pass 1.
  for (int pass = gap > 0 ? 0 : 1; pass < 2; ++pass) {
    const bool gapPass = pass == 0;
    DizovBench()->Begin(gapPass ? BENCH_CLOSED_BUCKET : BENCH_CLOSED_BUCKET2);
    // Every pixel inside the lasso, no wall and not yet filled starts a flood, counted; the gap
    // pass stops at the gap walls before it writes a pixel: a start on them fills nothing, and
    // the plain pass reaches them.
    int64_t starts = 0;
    for (int y = search.y; y < search.Bottom(); ++y) {
      for (int x = search.x;; ++x) {
        x = floods.NextStart(x, y, search.Right(), gapPass, starts);
        if (x >= search.Right()) break;
        ++starts;
        // The start is already counted here, so with density 0 the returned number still grows
        // although no flood runs and no pixel is marked done.
        if (density == 0) continue;  // the kernels refuse to fill with 0
        CBucketResult result;
        floods.Flood(x, y, gapPass, result);
        // Marked whether or not the flood is kept below; otherwise the remaining pixels of a
        // leaking area would each start the same flood again.
        floods.MarkDone();
        for (const CLassoFlood::Span& s : floods.Spans()) {
          for (int col = s.x0 / kLassoCell; col <= (s.x1 - 1) / kLassoCell; ++col) {
            touched[size_t(s.y / kLassoCell) * size_t(columns) + size_t(col)] = 1;
          }
        }
        // Pixels filled on the bank count towards the size. With skip-small on, 3 + 1 = 4 pixels
        // are dropped and 3 + 2 = 5 are kept.
        const int filled = result.count + result.bankCount;
        if (!result.leak && (filled > CEventFillLassoMisc::kSmallArea || !skipSmall)) {
          // The bounds are clipped to the canvas because KeepArea uses them unchecked as indices
          // into touched.
          KeepArea(output, floods.Spans(), NRECT::And(&result.written, &frame), touched, columns,
                   density);
        }
      }
    }
    started += int(starts);
    DizovBench()->Inc(gapPass ? BENCH_CLOSED_BUCKET_TIMES : BENCH_CLOSED_BUCKET2_TIMES, starts);
    DizovBench()->End(gapPass ? BENCH_CLOSED_BUCKET : BENCH_CLOSED_BUCKET2);
  }
  // The lines are painted wherever wall and lasso overlap, whether or not an area next to them was
  // closed. This comes after the floods, which need the walls as borders.
  if (all) {
    const TBpp8 value{density};
    for (int y = search.y; y < search.Bottom(); ++y) {
      for (int x = search.x; x < search.Right(); ++x) {
        if (walls.PixelGet(x, y).v != 0 && lasso.PixelGet(x, y).v != 0) output.PixelSet(x, y, value);
      }
    }
  }
  return started;
}

// The steps shared by the four finders: check the sizes, limit the search, build the walls with
// the depth's own rule, then run the search that no longer depends on depth. Each early return
// gives 0 and leaves output as it was.
template <class Img, class Open>
int Closed(T8& output, const Img& image, const T8& lasso, bool all, uint8_t density,
           bool skipSmall, int gap, Open open) {
  if (output.Width() != image.Width() || output.Height() != image.Height()) return 0;
  T1 walls;
  if (!walls.Resize(lasso.Width(), lasso.Height())) return 0;
  NRECT search = lasso.ColoredRect();
  if (search.width <= 0 || search.height <= 0) return 0;
  search.Extend(2, 2);
  // Walls have the lasso's size while pixels are read from the image, so the search must lie
  // within both. With a lasso 1000 wide and an image 800 wide it ends at x = 800.
  const NRECT bounds(0, 0, std::min(lasso.Width(), image.Width()),
                     std::min(lasso.Height(), image.Height()));
  search = NRECT::And(&search, &bounds);
  if (search.width <= 0 || search.height <= 0) return 0;
  DizovBench()->Begin(BENCH_CLOSED_MONO);
  BuildWalls(image, walls, search, open);
  DizovBench()->End(BENCH_CLOSED_MONO);
  return FindClosedAreas(output, walls, lasso, search, all, density, skipSmall, gap);
}

// Every pixel the lasso outline covers, without anti-aliasing, under the non-zero rule.
bool LassoMask(T8& mask, const std::vector<CVector2<double>>& outline, uint8_t density) {
  CPolygonInfo info(false);
  // An outline that loops over itself in the same direction has winding number 2 there and stays
  // filled; the even-odd rule would leave a hole.
  info.SetNonZero();
  FillPolygon(&info, &mask, outline, TBpp8{density}, 255);
  const NRECT r = mask.ColoredRect();
  return r.width > 0 && r.height > 0;
}

}  // namespace

// The type is used twice: "All" becomes the flag that paints the lines, and the type itself goes
// into the open-pixel rule, where "All" acts like transparent or white.
int CEventFillLassoMisc::Closed64(T8& output, const T64& image, const T8& lasso,
                                  TFillLassoClosed type, uint8_t density, int tolerance,
                                  bool skipSmall, int gap) {
  return Closed(output, image, lasso, type == FILL_LASSO_ALL, density, skipSmall, gap,
                TOpen64{type, tolerance});
}

int CEventFillLassoMisc::Closed32(T8& output, const T32& image, const T8& lasso,
                                  TFillLassoClosed type, uint8_t density, int tolerance,
                                  bool skipSmall, int gap) {
  return Closed(output, image, lasso, type == FILL_LASSO_ALL, density, skipSmall, gap,
                TOpen32{type, tolerance});
}

int CEventFillLassoMisc::Closed8(T8& output, const T8& image, const T8& lasso,
                                 TFillLassoClosed type, uint8_t density, int tolerance,
                                 bool skipSmall, int gap) {
  return Closed(output, image, lasso, type == FILL_LASSO_ALL, density, skipSmall, gap,
                TOpen8{tolerance});
}

int CEventFillLassoMisc::Closed1(T8& output, const T1& image, const T8& lasso,
                                 TFillLassoClosed type, uint8_t density, int /*tolerance*/,
                                 bool skipSmall, int gap) {
  return Closed(output, image, lasso, type == FILL_LASSO_ALL, density, skipSmall, gap,
                TOpen1{});
}

void CEventFillLassoMisc::EventFillClosed(CDizovEvent* ev, const T8& lasso, TBpp32 colour,
                                          uint8_t density) {
  if (ev == nullptr) return;
  CDizovAct::EndLiquify(ev);
  CDizovEngine* e = ev->Engine();
  if (e == nullptr) return;
  const CDizovControl& c = *ev->control;
  // A stored setting outside the enum is moved to the nearest end: -1 becomes transparent or
  // white, 7 becomes "All".
  const auto type = TFillLassoClosed(std::clamp<int>(c.fillClosedType, 0, 3));
  const int tolerance = c.fillLassoTole, gap = c.fillLassoLeak;
  const bool skipSmall = c.fillClosedFirst;
  CDizovLayer* layer = e->ActiveLayer();
  if (layer == nullptr || layer->HiddenOrLocked() || !layer->TypeBitmap()) return;

  const int w = lasso.Width(), h = lasso.Height();
  T8 output;
  // The layer has its own offset, so its pixels are first placed in a copy at canvas position and
  // size. Lasso, walls and output can then use the same coordinates.
  if (c.fillLassoRef == 1) {
    const int ox = layer->OfsX(), oy = layer->OfsY();
    if (layer->Is64Bpp()) {
      T64 copy;
      if (!PlaceOnCanvas(copy, layer->img64, ox, oy, w, h) || !output.Resize(w, h)) return;
      Closed64(output, copy, lasso, type, density, tolerance, skipSmall, gap);
    } else if (layer->Is32Bpp()) {
      T32 copy;
      if (!PlaceOnCanvas(copy, layer->img32, ox, oy, w, h) || !output.Resize(w, h)) return;
      Closed32(output, copy, lasso, type, density, tolerance, skipSmall, gap);
    } else if (layer->Is8Bpp()) {
      T8 copy;
      if (!PlaceCellsOnCanvas(copy, layer->img8, ox, oy, w, h) || !output.Resize(w, h)) return;
      Closed8(output, copy, lasso, type, density, tolerance, skipSmall, gap);
    } else if (layer->Is1Bpp()) {
      T1 copy;
      if (!PlaceOnCanvas(copy, layer->img1, ox, oy, w, h) || !output.Resize(w, h)) return;
      Closed1(output, copy, lasso, type, density, tolerance, skipSmall, gap);
    } else {
      return;  // a 16-bit density layer has no finder
    }
  } else {
    T32 canvas;
    if (!canvas.Resize(e->Width(), e->Height()) || !output.Resize(w, h)) return;
    CRasterizeOption option;
    // Solo mode and background colour go into the render, so the walls follow the composed picture
    // and not just the active layer.
    option.solo = e->SoloMode();
    option.SetBGColor(e);
    // Rendering is limited to the rows the lasso's coloured rectangle spans, as nothing outside
    // the lasso is wanted.
    const NRECT rows = lasso.ColoredRect();
    e->Raster()->Rasterize(&canvas, &option, rows.y, rows.height, nullptr);
    Closed32(output, canvas, lasso, type, density, tolerance, skipSmall, gap);
  }
  const NRECT found = output.ColoredRect();
  // Leaves before the undo object is handed on, so a search without a result records no step.
  if (found.width <= 0 || found.height <= 0) return;

  // Growing happens after the search, so the extension can neither join two areas nor open a leak.
  GrowAndSmoothCoverage(output, c.fillLassoExtend, c.fillLassoAA);
  const NRECT changed =
      FillCoverageByDepth(layer, colour, output, e, ev->undo, "FillLasso (Closed)");
  CDizovAct::LayerEdit(ev->View(), layer, changed);
}

namespace command {

void EventFillLasso(CDizovEvent* ev, std::vector<CVector2<double>>& points, TBpp32 colour,
                    uint8_t density) {
  if (ev == nullptr) return;
  std::vector<CVector2<double>> smooth;
  // The smoothed stroke is built in a second vector, since points is the input being read, and
  // then moved back. Both modes below work on the smoothed outline.
  CCatmullRom::CreateStroke(points, smooth);
  points = std::move(smooth);
  const CDizovControl& c = *ev->control;
  if (!c.fillClosed) {
    DizovBench()->Begin(BENCH_LASSO_POLY);
    EventFillPolygon(ev, points, colour, density, c.fillLassoAA);
    DizovBench()->End(BENCH_LASSO_POLY);
    return;
  }
  CDizovEngine* e = ev->Engine();
  if (e == nullptr) return;
  T8 mask;
  if (!mask.Resize(e->Width(), e->Height())) return;
  DizovBench()->Begin(BENCH_LASSO_POLY);
  const bool drawn = LassoMask(mask, points, density);
  DizovBench()->End(BENCH_LASSO_POLY);
  // Emptied before the result is tested, so the caller gets an empty outline even when the mask
  // came out blank. The earlier returns leave the smoothed points in place.
  points.clear();
  if (!drawn) return;
  // The selection is applied before the search, so the finder treats its edge like the edge of the
  // lasso. An empty selection means no limit, and the mask stays whole.
  if (const CDizovSelect* select = e->CurrentSelect(); !CDizovAct::SelectEmpty(select)) {
    DizovBench()->Begin(BENCH_LASSO_CUT);
    CBltInfo<TBpp8> info;
    info.type = BLT_SUB_I;
    info.opacity = 255;
    const NRECT r = mask.ColoredRect();
    // Mask and selection are both in canvas coordinates, so the same origin serves as target and
    // source.
    mask.Blt(&info, r.x, r.y, select->mask, r.x, r.y, r.width, r.height);
    DizovBench()->End(BENCH_LASSO_CUT);
  }
  DizovBench()->Begin(BENCH_LASSO_CLOSED);
  CEventFillLassoMisc::EventFillClosed(ev, mask, colour, density);
  DizovBench()->End(BENCH_LASSO_CLOSED);
}

}  // namespace command
}  // namespace kelm
