// The cache finds its slots through an index; every result must be what a scan of the slots in
// index order gives. A plain model written from the rules (scan to the first empty slot, evict
// the smallest stamp with the lowest index winning) runs the same random operations beside it.
#include <memory>
#include <random>
#include <vector>

#include "dizov/view/view_tile_cache.h"
#include "kelm/image/img_32.h"
#include "tests/dizov/view/view_fixture.h"

namespace kelm::view_test {
namespace {

// `rect` is in canvas pixels, while `dirty` is measured from the tile's own corner; a null `dirty`
// means the tile is clean.
struct ModelSlot {
  bool used = false;
  double zoom = 1.0;
  NRECT rect;
  uint64_t stamp = 0;
  NRECT dirty;
};

// Slot indices line up with the cache's, so both can be compared slot by slot. Releasing a slot
// only clears `used`; its other fields go stale until Occupy overwrites them. The counter is
// raised before each stamp, so no two stamps are equal.
class Model {
 public:
  explicit Model(int n) : slots(size_t(n)) {}

  // Canvas pixels covered by a 128-pixel tile, truncated: 128 / 0.4999999 is just over 256 and
  // gives 256, the same as zoom 0.5. Such tiles share rectangles and differ only in zoom.
  static int Side(double z) { return int(128 / z); }
  static bool Meets(const NRECT& a, const NRECT& b) { return !NRECT::And(&a, &b).IsNull(); }

  // Does nothing while a slot is empty. Afterwards a model with at least one slot has an empty
  // one, so the Scan that follows returns -1 only when there are no slots.
  void FreeOldest() {
    int o = -1;
    for (size_t i = 0; i < slots.size(); ++i) {
      if (!slots[i].used) return;
      if (o < 0 || slots[i].stamp < slots[size_t(o)].stamp) o = int(i);
    }
    if (o >= 0) slots[size_t(o)].used = false;
  }
  // The scan of Get and Allocate: (index, hit).
  std::pair<int, bool> Scan(int x, int y, double z) {
    const NRECT key(x, y, Side(z), Side(z));
    for (size_t i = 0; i < slots.size(); ++i) {
      // Stopping here hides a matching tile behind a hole, so the same key can later occupy two
      // slots.
      if (!slots[i].used) return {int(i), false};
      if (slots[i].rect == key && slots[i].zoom == z) return {int(i), true};
    }
    return {-1, false};
  }
  // A new tile is wholly dirty until drawn.
  void Occupy(int i, int x, int y, double z) {
    slots[size_t(i)] = ModelSlot{true, z, NRECT(x, y, Side(z), Side(z)), ++counter, NRECT(0, 0, Side(z), Side(z))};
  }
  int Allocate(int x, int y, double z) {
    // Eviction comes before the lookup, so a full model loses a tile even on a hit, and that tile
    // may be the one asked for.
    FreeOldest();
    auto [i, hit] = Scan(x, y, z);
    if (i < 0) return -1;
    if (!hit) {
      Occupy(i, x, y, z);
      return i;
    }
    // A clean tile counts as used too, although -1 is returned because there is nothing to draw.
    slots[size_t(i)].stamp = ++counter;
    return slots[size_t(i)].dirty.IsNull() ? -1 : i;
  }
  // Get: the slot whose tile comes back (-1 for none) and wasClean.
  std::pair<int, bool> Get(int x, int y, double z, bool noCreate) {
    FreeOldest();
    auto [i, hit] = Scan(x, y, z);
    if (i < 0) return {-1, false};
    if (!hit) {
      // The lookup may still have evicted a tile above, but no stamp is spent.
      if (noCreate) return {-1, false};
      Occupy(i, x, y, z);
      slots[size_t(i)].dirty.SetNull();
      return {i, false};
    }
    ModelSlot& s = slots[size_t(i)];
    s.stamp = ++counter;
    const bool clean = s.dirty.IsNull();
    s.dirty.SetNull();
    return {i, clean};
  }
  // Unlike Scan, this passes over empty slots, evicts nothing and ignores dirt.
  int GetCached(int x, int y, double z) {
    const NRECT key(x, y, Side(z), Side(z));
    for (size_t i = 0; i < slots.size(); ++i)
      if (slots[i].used && slots[i].rect == key && slots[i].zoom == z) {
        slots[i].stamp = ++counter;
        return int(i);
      }
    return -1;
  }
  void ClearAt(int x, int y, double z) {
    const NRECT key(x, y, Side(z), Side(z));
    for (ModelSlot& s : slots)
      if (s.used && Meets(s.rect, key)) s.used = false;
  }
  void DirtPart(int x, int y, double z, const NRECT& part) {
    const NRECT key(x, y, Side(z), Side(z));
    NRECT add = NRECT::And(&key, &part);
    // From canvas to tile coordinates: with the corner at (256, 0), a part at (260, 5) becomes (4,
    // 5).
    add.Move(-x, -y);
    for (ModelSlot& s : slots) {
      if (!s.used || !Meets(s.rect, key)) continue;
      // `add` is relative to this cell's corner, which fits only tiles of the same zoom;
      // overlapping tiles of another zoom are released instead.
      if (s.zoom != z)
        s.used = false;
      else
        s.dirty.Add(&add);
    }
  }
  void Dirt(const NRECT& rect, double z) {
    const int side = Side(z);
    NRECT a = rect;
    a.Align(side);
    for (int cy = a.y; cy < a.Bottom(); cy += side)
      for (int cx = a.x; cx < a.Right(); cx += side) {
        const NRECT cell(cx, cy, side, side);
        const NRECT c = NRECT::And(&rect, &cell);
        // At zoom 1, a rectangle (0, 0, 140, 128) fills the cell at x 0, whose tiles are released,
        // and leaves 12 columns to mark in the cell at x 128.
        if (c.width == side && c.height == side) {
          for (ModelSlot& s : slots)
            if (s.used && Meets(s.rect, cell)) s.used = false;
        } else {
          DirtPart(cx, cy, z, c);
        }
      }
  }

  std::vector<ModelSlot> slots;
  uint64_t counter = 0;
};

// The ASSERT macros return from this function only, so the caller has to check HasFatalFailure
// itself.
void ExpectSame(const CDizovViewGPU& c, const Model& m, int step) {
  ASSERT_EQ(c.SlotCount(), int(m.slots.size()));
  for (int i = 0; i < c.SlotCount(); ++i) {
    const CDizovViewGPU::Slot& s = *c.SlotAt(i);
    const ModelSlot& w = m.slots[size_t(i)];
    ASSERT_EQ(bool(s.image), w.used) << "step " << step << " slot " << i;
    if (!w.used) continue;
    ASSERT_EQ(s.rect, w.rect) << "step " << step << " slot " << i;
    ASSERT_EQ(s.zoom, w.zoom) << "step " << step << " slot " << i;
    ASSERT_EQ(s.stamp, w.stamp) << "step " << step << " slot " << i;
    ASSERT_EQ(s.dirty, w.dirty) << "step " << step << " slot " << i;
  }
}

TEST(ViewTileCacheScan, IndexedLookupsGiveTheResultsOfTheSlotScan) {
  for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    ViewDoc d(2000, 2000);
    d.engine.checkerBG = false;
    d.view.Resize(100, 50);  // 16 slots: eviction, duplicates and holes happen often
    CDizovViewGPU& c = *d.view.GPU();
    Model m(c.SlotCount());
    std::mt19937 rng(seed);
    const double zooms[] = {1.0, 0.5, 0.25, 0.4999999};
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    for (int step = 0; step < 3000; ++step) {
      const double z = zooms[pick(4)];
      const int side = Model::Side(z);
      // 18 grid positions at 4 zooms make 72 keys for 16 slots.
      const int x = pick(6) * side, y = pick(3) * side;
      switch (pick(8)) {
        case 0:
        case 1: {
          const int got = c.Allocate(x, y, z);
          ASSERT_EQ(got, m.Allocate(x, y, z)) << "step " << step;
          // Drawing only about half of them leaves dirty tiles for later lookups to hit.
          if (got >= 0 && pick(2) == 0) {
            c.Rasterize(d.view.Draw(), got, x, y, 0, z, 0);
            m.slots[size_t(got)].dirty.SetNull();
          }
          break;
        }
        case 2: {
          const bool noCreate = pick(2) == 0;
          bool clean;
          const CImage32* t = c.Get(nullptr, x, y, 0, z, clean, noCreate);
          auto [i, wantClean] = m.Get(x, y, z, noCreate);
          // Comparing the image pointer shows which slot answered, even when two slots hold the
          // same key.
          ASSERT_EQ(t, i < 0 ? nullptr : c.SlotAt(i)->image.get()) << "step " << step;
          ASSERT_EQ(clean, wantClean) << "step " << step;
          break;
        }
        case 3: {
          const CImage32* t = c.GetCached(x, y, 0, z);
          const int i = m.GetCached(x, y, z);
          ASSERT_EQ(t, i < 0 ? nullptr : c.SlotAt(i)->image.get()) << "step " << step;
          break;
        }
        case 4: {
          // Offsets of -100 to 99 put the square off the grid, so it can overlap several
          // neighbouring tiles.
          const int cx = x + pick(200) - 100, cy = y + pick(200) - 100;
          c.Clear(cx, cy, z);
          m.ClearAt(cx, cy, z);
          break;
        }
        case 5: {
          // Heights reach 300, so whole cells can occur at sides 128 and 256, but at side 512 a
          // cell is only ever partly covered.
          const NRECT r(pick(1500), pick(700), 1 + pick(600), 1 + pick(300));
          c.Dirt(r, z);
          m.Dirt(r, z);
          break;
        }
        case 6:
          if (pick(20) == 0) {
            c.ClearDelay();
            for (ModelSlot& s : m.slots)
              if (s.used) s.dirty = NRECT(0, 0, s.rect.width, s.rect.height);
          }
          break;
        default:
          // A full clear comes about once in 320 steps, leaving long runs in which evictions and
          // duplicates build up.
          if (pick(40) == 0) {
            c.Clear();
            for (ModelSlot& s : m.slots) s.used = false;
          } else {
            c.FreeOldest();
            m.FreeOldest();
          }
          break;
      }
      ExpectSame(c, m, step);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace kelm::view_test
