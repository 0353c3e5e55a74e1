// The view's cache of display tiles: 128 x 128 32-bit pictures of a canvas square at one display
// scale, drawn by the compositor and kept so that scrolling and repainting reuse them. A fixed
// number of slots, derived from the view size, caps the memory; when every slot is taken the
// least recently used tile goes. Changes of the document mark parts of tiles dirty (or release
// whole ones); dirty tiles are redrawn, whole or in part, when next needed.
//
// Threads: everything but Rasterize runs on the view's thread; the view's tile workers call
// Rasterize at once for different slot indexes from one Allocate pass, each with its own
// compositor slot, and touch only their own slot. No lock is taken.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kelm/base/rect.h"

namespace kelm {

class CImage32;
class CDizovView;
class CDizovViewDraw;

class CDizovViewGPU {
 public:
  struct Slot {
    std::unique_ptr<CImage32> image;  // none: the slot is empty
    double zoom = 1.0;                // the scale the tile was drawn at
    NRECT rect;                       // canvas square shown: (x, y, s, s), s = trunc(128 / zoom)
    uint64_t stamp = 0;               // the use counter at the last use
    NRECT dirty;  // part to redraw, relative to (rect.x, rect.y); null: clean. A tile is
                  // born wholly dirty and turns clean only once drawn, so that a pass cut
                  // short (an exception in the compositor) never leaves undrawn pixels as clean.
    // The part holding drawn pixels, relative to (rect.x, rect.y) and aligned to whole display
    // pixels; null: nothing drawn. A tile is drawn only where the window shows it, and grows
    // when more of it shows; "clean" speaks of this part only.
    NRECT drawn;
    NRECT want;  // the part the next draw must leave drawn, set by Allocate; null: the whole
  };

  static constexpr int kTile = 128;

  explicit CDizovViewGPU(CDizovView* view);
  ~CDizovViewGPU();
  CDizovViewGPU(const CDizovViewGPU&) = delete;
  CDizovViewGPU& operator=(const CDizovViewGPU&) = delete;

  // Drops every tile and makes (trunc(h / 128) * 4 + 4) * (trunc(w / 128) * 4 + 4) empty slots.
  void Resize(int w, int h);
  void Clear();
  // Releases every tile, at any zoom, that overlaps the square (x, y, trunc(128 / zoom)).
  void Clear(int x, int y, double zoom);
  // Every cached tile becomes wholly dirty but stays, so the old picture shows until redrawn.
  void ClearDelay();
  bool HasDirtyTile() const;
  int DirtyTileNum() const;
  // With every slot taken, releases the tile with the smallest stamp (lowest index on a tie).
  void FreeOldest();

  // The tile of (x, y) at zoom, drawn now (on the calling thread, compositor slot -1) where the
  // canvas rectangle `need` shows it (the whole tile without need) when it is new, dirty or not
  // drawn there yet; none when noCreate finds no copy or no slot is free. A full cache first
  // releases its oldest tile even when the request is a hit.
  CImage32* Get(CDizovViewDraw* draw, int x, int y, int level, double zoom, bool& wasClean,
                bool noCreate, const NRECT& need = NRECT());
  // A cached tile, dirty or not, without drawing; level is not used. *drawn, when asked for,
  // receives the part holding drawn pixels in the tile's display pixels (null: none).
  CImage32* GetCached(int x, int y, int level, double zoom, NRECT* drawn = nullptr);
  // The slot index to draw, or -1 when the tile is cached and clean or no slot is free. With
  // need, only the part of the tile inside the canvas rectangle need (widened to whole display
  // pixels) must be drawn and clean; a tile outside need is asked for whole.
  int Allocate(int x, int y, double zoom, const NRECT& need = NRECT());
  // Draws slot index with compositor slot `slot`: its dirty part aligned to whole display
  // pixels, and the part asked for that is not drawn yet (without redrawing what is). Nothing
  // for -1 or an empty slot.
  void Rasterize(CDizovViewDraw* draw, int index, int x, int y, int level, double zoom, int slot);
  // For few tiles and many workers: the part of slot index, in display pixels, to draw from
  // nothing (new, or dirty all over it), so that bands of its rows may go to different workers;
  // null when it needs Rasterize. WantsWhole tells whether there is one. RasterizeRows draws
  // display rows row0 .. row1 - 1 of that part as a whole draw gives them, into the tile in
  // place; bands of one tile may be drawn at once with different compositor slots. FinishRows,
  // after every band, paints beyond the canvas and marks the part drawn and clean.
  NRECT FreshPart(int index, double zoom) const;
  bool WantsWhole(int index, double zoom) const { return !FreshPart(index, zoom).IsNull(); }
  void RasterizeRows(CDizovViewDraw* draw, int index, int x, int y, int level, double zoom,
                     int row0, int row1, int slot);
  void FinishRows(CDizovViewDraw* draw, int index, int x, int y, double zoom);
  // Marks part dirty in the tiles overlapping the square (x, y, zoom); tiles of another zoom
  // there are released.
  void DirtPart(int x, int y, double zoom, const NRECT& part);
  // Marks a canvas rectangle dirty for tiles of the zoom; whole squares release their tiles.
  void Dirt(const NRECT& rect, double zoom);

  // MiB held by the tiles, and the cap (slotCount / 16).
  double CacheMB() const;
  double MaxCacheMB() const;

  int SlotCount() const { return slotCount; }
  const Slot* SlotAt(int i) const { return i >= 0 && i < slotCount ? &tileSlots[i] : nullptr; }

  CDizovView* view;  // not owned
  std::unique_ptr<Slot[]> tileSlots;
  int slotCount = 0;
  uint64_t useCounter = 0;
  // Filled and read by the view's update pipeline; the cache only releases them.
  std::vector<NRECT> tileRects;
  std::vector<NRECT> tileDest;
  int hitPercent = 0;

 private:
  // The lookups give the results of a scan of the slots in index order, without scanning: the
  // occupied slots are indexed by key and the empty ones kept in a bit set. Only a lookup in a
  // full cache scans, for the oldest stamp; it leaves an empty slot behind, so the hits after
  // it do not scan again.
  struct Key {
    int32_t x, y;
    uint64_t zoomBits;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };

  // Scratch tiles for parts drawn apart before they are copied into their tile, one per
  // compositor slot (slot -1 takes the first): a part allocated for each draw cost a block from
  // malloc and a system call backing its pages, about 3 % of a cold zoom-12 display pass. Made
  // on first need by the job of the slot, which alone touches it.
  static constexpr int kScratchSlots = 16;
  std::unique_ptr<CImage32> scratch_[kScratchSlots];
  // Side of the canvas square a tile of the zoom covers.
  static int Side(double zoom) { return int(kTile / zoom); }
  // The part of the tile at (x, y) inside need, relative and aligned to display pixels; the
  // whole tile when need misses it.
  static NRECT PartOf(int x, int y, double zoom, const NRECT& need);
  // The part the next draw leaves drawn: the box around the drawn part and the one asked for.
  static NRECT Target(const Slot& s);
  // Whether the slot is drawn and clean in part.
  static bool CleanFor(const Slot& s, const NRECT& part) {
    return s.dirty.IsNull() && !s.drawn.IsNull() && s.drawn.Inside(&part);
  }
  // Draws the canvas-relative part d of slot index (aligned to display pixels) in place.
  void DrawPart(CDizovViewDraw* draw, int index, const NRECT& d, int level, double zoom, int slot);
  // Draws what the slot's next draw needs and marks it so; draws nothing without draw.
  void Update(CDizovViewDraw* draw, int index, int level, double zoom, int slot);
  static Key KeyOf(int x, int y, double zoom);
  // The index-order scan of Get and Allocate: the matching slot, or the first empty slot (the
  // scan stops there), or -1; *hit tells which.
  int Find(int x, int y, double zoom, bool* hit) const;
  // The lowest occupied slot holding the key, or -1.
  int Lowest(int x, int y, double zoom) const;
  int FirstEmpty() const { return firstEmpty; }
  // The lowest set bit of emptyBits from word `from` on, or -1.
  int ScanEmpty(size_t from) const;
  void Occupy(int i, int x, int y, double zoom);
  void Release(int i);
  void Touch(int i) { tileSlots[i].stamp = ++useCounter; }

  std::unordered_multimap<Key, int32_t, KeyHash> byKey;
  std::vector<uint64_t> emptyBits;  // bit i: slot i is empty
  int32_t firstEmpty = -1;          // lowest empty slot, -1 when every slot is taken
};

}  // namespace kelm
