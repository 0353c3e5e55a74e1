// The fill family: one colour through a coverage mask into the active layer's image of a depth
// or its mask. Each records its undo step first, then cuts the mask to the selection, blits and
// optimises only the cells under the mask's content.
#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/run.h"
#include "kelm/filter/halftone_update.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/blt_rect_mt.h"
#include "kelm/pixel/blt_rect_tiled.h"
#include "kelm/pixel/img_tile_blend.h"

namespace kelm {

namespace {

using Tile8 = CImageTile<CImage8, 128>;

// Times one stage under a benchmark counter; stages without a counter pass -1.
class CStage {
 public:
  // The timing lasts as long as the object's scope, so the braces around each stage in FillWith
  // decide what is measured. A negative counter skips both Begin and End.
  explicit CStage(int counter) : counter_(counter) {
    if (counter_ >= 0) DizovBench()->Begin(counter_);
  }
  ~CStage() {
    if (counter_ >= 0) DizovBench()->End(counter_);
  }
  // A copy would end the same counter a second time.
  CStage(const CStage&) = delete;
  CStage& operator=(const CStage&) = delete;

 private:
  int counter_;
};

// Where a fill writes and how.
template <class Target>
struct FillPlan {
  // Holds a pointer to the target and does not own it, so the layer or mask must outlive the plan.
  // The defaults mean a plain serial, untimed blit; each fill sets only what differs.
  FillPlan(Target& target, int x, int y) : image(&target), ofsx(x), ofsy(y) {}

  Target* image;
  int ofsx, ofsy;           // the target's offset on the canvas
  TBltType kernel = BLT_NORMAL;
  // The fill colour, already converted to the target's pixel type.
  TImagePixel<Target> value{};
  bool linear = false;
  bool parallel = false;    // the tile-parallel blit is allowed
  bool timed = false;       // counters 76..79
  bool syncMask = false;    // the engine's layer-mask copy follows
};

// The fill mask's canvasRect into the target, the mask's (px, py) landing on (px - ofsx,
// py - ofsy).
template <class Target>
void BlitFill(const FillPlan<Target>& plan, Tile8& mask, const NRECT& canvasRect) {
  // The offset is subtracted to go from canvas to target: with ofsx = 30, mask column 100 lands on
  // target column 70.
  CBltInfo<TImagePixel<Target>> info;
  info.type = plan.kernel;
  info.color = plan.value;
  info.linear = plan.linear;
  const int x = -plan.ofsx, y = -plan.ofsy;
  // The requires test keeps the tile-parallel call out of the build for pixel types that have no
  // such overload. Where it exists, a false result falls through to the plain blit below, which
  // handles the whole rectangle.
  if constexpr (requires { BltRectTiledMT(&info, *plan.image, x, y, mask, &canvasRect); }) {
    if (plan.parallel && NMultiThread() &&
        BltRectTiledMT(&info, *plan.image, x, y, mask, &canvasRect)) {
      return;
    }
  }
  BltRect(&info, *plan.image, canvasRect.x + x, canvasRect.y + y, mask, canvasRect.x,
          canvasRect.y, canvasRect.width, canvasRect.height);
}

// canvasRect stays uncut, while layerRect is moved and then cut. Content at x = 100, width 40,
// with ox = 30 becomes x = 70 to 110; a selection starting at canvas x = 120 starts at 90 there,
// which leaves x = 90, width 20.
void FillRect(CDizovSelect* select, Tile8& mask, int ox, int oy, NRECT& canvasRect,
              NRECT& layerRect) {
  canvasRect = mask.ColoredRectDetail();
  layerRect = canvasRect;
  layerRect.Move(-ox, -oy);
  if (!CDizovAct::SelectEmpty(select)) {
    NRECT s = select->mask.ColoredRect();
    s.Move(-ox, -oy);
    layerRect.GetAnd(&layerRect, &s);
  }
}

// The order matters: the rectangles are measured before the cut lowers the mask, and the undo step
// is recorded before the blit changes the target. A null undo fills without recording.
template <class Target>
NRECT FillWith(const FillPlan<Target>& plan, Tile8& mask, CDizovEngine* e,
               CDizovUndo* undo, const std::string& name) {
  CDizovSelect* select = e->CurrentSelect();
  NRECT canvasRect, layerRect;
  // In the coordinates of the image written, whichever of layer and mask is the edit target.
  FillRect(select, mask, plan.ofsx, plan.ofsy, canvasRect, layerRect);
  {
    CStage s(plan.timed ? BENCH_FILL_UNDO : -1);
    if (undo != nullptr) {
      // The 16-bit target is the layer mask, which has its own undo call. The choice is made at
      // compile time by the target's type.
      if constexpr (std::is_same_v<Target, CImageTile<CImage16, 128>>) {
        undo->PushUndoMaskRect(*plan.image, layerRect, e->ActiveIndex(), name);
      } else {
        undo->PushUndoRect(*plan.image, layerRect, e->ActiveIndex(), name);
      }
    }
  }
  if (!CDizovAct::SelectEmpty(select)) {
    CStage s(plan.timed ? BENCH_FILL_CUT : -1);
    // Lowers every mask value by 255 minus the selection's, never below 0.
    CBltInfo<TBpp8> cut;
    // A mask value of 200 under a selection value of 100 drops by 155 to 45; under 255 it stays
    // 200, and under 0 it becomes 0.
    cut.type = BLT_SUB_I;
    // When the tiled cut declines with false, the plain blit does the same cut over the same
    // rectangle.
    if (!BltRectTiled(&cut, mask, 0, 0, select->mask, &canvasRect)) {
      BltRect(&cut, mask, canvasRect.x, canvasRect.y, select->mask, canvasRect.x, canvasRect.y,
              canvasRect.width, canvasRect.height);
    }
  }
  {
    CStage s(plan.timed ? BENCH_FILL_BLT : -1);
    BlitFill(plan, mask, canvasRect);
  }
  // The full area the blit went over, not layerRect, which may be smaller because of the
  // selection.
  NRECT target = canvasRect;
  target.Move(-plan.ofsx, -plan.ofsy);
  {
    CStage s(plan.timed ? BENCH_FILL_OPT : -1);
    plan.image->Optimize(target.x, target.y, target.width, target.height);
  }
  if constexpr (std::is_same_v<Target, CImageTile<CImage16, 128>>) {
    // Runs after Optimize, so the copy follows the mask's final tiles.
    if (plan.syncMask) e->copyLM.Sync(*plan.image, &target);
  }
  // The rectangle given back is the one recorded for undo.
  return layerRect;
}

template <class Tiled>
bool InImage(const Tiled& img, int x, int y) {
  return x >= 0 && y >= 0 && x < img.Width() && y < img.Height();
}

// Compares all four channels together, so opaque black is not zero; only fully transparent black
// is, and the fills take that as erasing.
bool IsZero(TBpp32 c) { return c.Value() == 0; }

// 28 over colour, 4 when the layer protects its alpha, 52 (erase) for the colour 0.
TBltType ColourKernel(const CDizovLayer& layer, TBpp32 c) {
  if (IsZero(c)) return BLT_SUB_ALPHA;
  return layer.ProtectAlpha() ? BLT_NORMAL : BLT_NORMAL_DA;
}

}  // namespace

// An allocated tile counts as content without its pixels being read, so a tile holding only zeros
// still makes the selection non-empty. Only cells without a tile are judged by their flat colour.
bool CDizovAct::SelectEmpty(const CDizovSelect* select) {
  if (select == nullptr || select->mask.Count() == 0) return true;
  const Tile8& m = select->mask;
  for (int i = 0; i < m.Count(); ++i) {
    if (m.TileAt(i) != nullptr || m.ColorAt(i).v != 0) return false;
  }
  return true;
}

// Uses the offset of the layer's current edit target, whereas the fills pass the offset of the
// image they write. A null layer counts as offset (0, 0).
void CDizovAct::GetFillRect(CDizovLayer* layer, CDizovSelect* select, Tile8& mask,
                            NRECT& canvasRect, NRECT& layerRect) {
  const int ox = layer != nullptr ? layer->OpOfsX() : 0;
  const int oy = layer != nullptr ? layer->OpOfsY() : 0;
  FillRect(select, mask, ox, oy, canvasRect, layerRect);
}

// The colour arrives as 32-bit and is widened for the image, but the kernel is chosen from the
// original value.
NRECT CDizovAct::Fill64_(TBpp32 color, Tile8& mask, CDizovEngine* e, CDizovUndo* undo,
                         const std::string& name) {
  CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  if (layer == nullptr) return NRECT();
  FillPlan<CImageTile<CImage64, 128>> plan(layer->img64, layer->OfsX(), layer->OfsY());
  plan.kernel = ColourKernel(*layer, color);
  plan.value = Bpp64(color);
  plan.linear = CDizov::DrawGamma();
  plan.parallel = plan.timed = true;
  return FillWith(plan, mask, e, undo, name);
}

NRECT CDizovAct::Fill32_(TBpp32 color, Tile8& mask, CDizovEngine* e, CDizovUndo* undo,
                         const std::string& name) {
  CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  if (layer == nullptr) return NRECT();
  FillPlan<CImageTile<CImage32, 128>> plan(layer->img32, layer->OfsX(), layer->OfsY());
  plan.kernel = ColourKernel(*layer, color);
  plan.value = color;
  plan.linear = CDizov::DrawGamma();
  plan.parallel = plan.timed = true;
  return FillWith(plan, mask, e, undo, name);
}

// Stores the inverse of the brightness: an ARGB2Y2 result of 0 is written as 255, and 200 as 55.
// The colour 0 subtracts coverage instead.
NRECT CDizovAct::Fill8_(TBpp32 color, Tile8& mask, CDizovEngine* e, CDizovUndo* undo,
                        const std::string& name) {
  CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  if (layer == nullptr) return NRECT();
  FillPlan<Tile8> plan(layer->img8, layer->OfsX(), layer->OfsY());
  plan.kernel = IsZero(color) ? BLT_SUB : BLT_NORMAL;
  plan.value = TBpp8{uint8_t(255 - ARGB2Y2(color))};
  plan.parallel = plan.timed = true;
  return FillWith(plan, mask, e, undo, name);
}

// A brightness of 127 sets bits and 128 clears them. The colour 0 needs its own test, since by
// brightness alone it would set bits rather than erase.
NRECT CDizovAct::Fill1_(TBpp32 color, Tile8& mask, CDizovEngine* e, CDizovUndo* undo,
                        const std::string& name) {
  CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  if (layer == nullptr) return NRECT();
  FillPlan<CImageTile<CImage1, 128>> plan(layer->img1, layer->OfsX(), layer->OfsY());
  plan.kernel = !IsZero(color) && ARGB2Y(color) <= 127 ? BLT_OR : BLT_SUB;
  plan.timed = true;
  return FillWith(plan, mask, e, undo, name);
}

// Needs a layer mask as well as an active layer. It uses the mask's own offset, widens the
// inverted brightness to 16 bits and has the engine's layer-mask copy synced after the fill.
NRECT CDizovAct::FillMask_(TBpp32 color, Tile8& mask, CDizovEngine* e, CDizovUndo* undo,
                           const std::string& name) {
  CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  if (layer == nullptr || layer->Mask() == nullptr) return NRECT();
  CDizovLayerMask* m = layer->Mask();
  FillPlan<CImageTile<CImage16, 128>> plan(m->image, m->OfsX(), m->OfsY());
  plan.kernel = IsZero(color) ? BLT_SUB : BLT_NORMAL;
  plan.value = Bpp16(TBpp8{uint8_t(255 - ARGB2Y2(color))});
  plan.syncMask = true;
  return FillWith(plan, mask, e, undo, name);
}

// Does not go through FillWith: the caller's mask is screened into a temporary 1-bit image of the
// same size and is not cut, so the selection acts as a threshold on each pixel instead.
NRECT CDizovAct::Fill1HT_(TBpp32 color, Tile8& mask, int lines, int dpi, CDizovEngine* e,
                          CDizovUndo* undo, const std::string& name) {
  CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  if (layer == nullptr) return NRECT();
  CDizovSelect* select = e->CurrentSelect();
  const NRECT fillRect = mask.ColoredRect();
  const int ox = layer->OfsX(), oy = layer->OfsY();

  CImageTile<CImage1, 128> screened;
  screened.Resize(mask.Width(), mask.Height());
  {
    CHalftoneData screen;
    screen.Create(HALFTONE_CIRCLE, double(lines), dpi);
    // Screens the whole mask, not just fillRect, and passes the layer offset so that the dots line
    // up with the layer.
    UpdateHalftone(screen, screened, mask, 0, 0, mask.Width(), mask.Height(), ox, oy);
  }

  const bool selected = !SelectEmpty(select);
  NRECT result = fillRect;
  result.Move(-ox, -oy);
  if (selected) {
    NRECT s = select->mask.ColoredRect();
    s.Move(-ox, -oy);
    result.GetAnd(&result, &s);
  }
  // Recorded before the first bit is written, with the rectangle already cut to the selection.
  if (undo != nullptr) undo->PushUndoRect(layer->img1, result, e->ActiveIndex(), name);

  // Below 128 sets, so the colour 0 sets bits here.
  const bool set = ARGB2Y(color) < 128;
  // With a selection, a bit is written only where the screen has a dot and the selection is at
  // least 128; pixels between the dots keep their old value.
  if (selected) {
    const TBpp1 bit{uint8_t(set ? 1 : 0)};
    for (int py = fillRect.y; py < fillRect.y + fillRect.height; ++py) {
      for (int px = fillRect.x; px < fillRect.x + fillRect.width; ++px) {
        // The rectangle or the selection can reach past one of the images, so both are tested
        // before any pixel is read.
        if (!InImage(screened, px, py) || !InImage(select->mask, px, py)) continue;
        if (screened.PixelGet(px, py).v == 0 || select->mask.PixelGet(px, py).v < 128) continue;
        layer->img1.PixelSet(px - ox, py - oy, bit);
      }
    }
  } else {
    CBltInfo<TBpp1> info;
    // Without a selection one blit does the same job: OR sets the bits under the dots and SUB
    // clears them.
    info.type = set ? BLT_OR : BLT_SUB;
    layer->img1.Blt(&info, fillRect.x - ox, fillRect.y - oy, screened, fillRect.x, fillRect.y,
                    fillRect.width, fillRect.height);
  }
  NRECT target = fillRect;
  target.Move(-ox, -oy);
  layer->img1.Optimize(target.x, target.y, target.width, target.height);
  return result;
}

}  // namespace kelm
