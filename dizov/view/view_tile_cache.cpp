/*
 * Hands out display tiles by canvas square and zoom, painting only what a request needs and the
 * cache lacks. A request frees the oldest tile if no slot is empty, looks the square up, then
 * fills an empty slot or restamps the match. Get also paints at once; a parallel pass calls
 * Allocate first, then Rasterize, or RasterizeRows for bands with one FinishRows after them. Slot
 * images, byKey, emptyBits and firstEmpty record the same occupancy, so they change together, in
 * Occupy, Release and Resize.
 */
#include "dizov/view/view_tile_cache.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "dizov/view/view.h"
#include "dizov/view/view_rows.h"
#include "kelm/image/img_32.h"

namespace kelm {

namespace {

bool Intersects(const NRECT& a, const NRECT& b) { return !NRECT::And(&a, &b).IsNull(); }

}  // namespace

size_t CDizovViewGPU::KeyHash::operator()(const Key& k) const {
  uint64_t h = uint64_t(uint32_t(k.x)) * 0x9E3779B97F4A7C15ull;
  h ^= (uint64_t(uint32_t(k.y)) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
  h ^= k.zoomBits * 0x165667B19E3779F9ull;
  // At zoom 1 tile origins are multiples of 128, which leaves the low seven bits of h equal for
  // all such tiles, and a power-of-two zoom changes only the top bits. The shift folds high bits
  // into the low ones, which a hash table may index by.
  return size_t(h ^ (h >> 29));
}

CDizovViewGPU::Key CDizovViewGPU::KeyOf(int x, int y, double zoom) {
  uint64_t bits;
  std::memcpy(&bits, &zoom, sizeof bits);
  return Key{x, y, bits};
}

CDizovViewGPU::CDizovViewGPU(CDizovView* view) : view(view) { Resize(kTile, kTile); }

CDizovViewGPU::~CDizovViewGPU() = default;

void CDizovViewGPU::Resize(int w, int h) {
  tileSlots.reset();
  byKey.clear();
  slotCount = (h / kTile * 4 + 4) * (w / kTile * 4 + 4);
  if (slotCount < 0) slotCount = 0;
  tileSlots = std::make_unique<Slot[]>(size_t(slotCount));
  emptyBits.assign((size_t(slotCount) + 63) / 64, ~uint64_t(0));
  // Bits past the last slot stay 0, so ScanEmpty cannot return an index beyond the array; 100
  // slots leave 36 bits set in the second word. A multiple of 64 skips this, as the mask would be
  // 0 and mark 64 slots taken.
  if (slotCount % 64 != 0) emptyBits.back() = (uint64_t(1) << (slotCount % 64)) - 1;
  firstEmpty = slotCount > 0 ? 0 : -1;
}

int CDizovViewGPU::ScanEmpty(size_t from) const {
  for (size_t w = from; w < emptyBits.size(); ++w)
    if (emptyBits[w] != 0) return int(w * 64) + std::countr_zero(emptyBits[w]);
  return -1;
}

void CDizovViewGPU::Occupy(int i, int x, int y, double zoom) {
  Slot& s = tileSlots[i];
  s.image = std::make_unique<CImage32>(kTile, kTile);
  s.zoom = zoom;
  s.rect = NRECT(x, y, Side(zoom), Side(zoom));
  s.dirty = NRECT(0, 0, Side(zoom), Side(zoom));
  s.drawn = NRECT();
  s.want = s.dirty;
  s.stamp = ++useCounter;
  emptyBits[size_t(i) / 64] &= ~(uint64_t(1) << (i % 64));
  if (i == firstEmpty) firstEmpty = ScanEmpty(size_t(i) / 64);
  byKey.emplace(KeyOf(x, y, zoom), i);
}

void CDizovViewGPU::Release(int i) {
  Slot& s = tileSlots[i];
  if (!s.image) return;
  s.image.reset();
  // rect and zoom outlive the image, so the key can be rebuilt here. Several slots can hold one
  // key (see Find), so only the entry with this index goes.
  auto [first, last] = byKey.equal_range(KeyOf(s.rect.x, s.rect.y, s.zoom));
  for (auto it = first; it != last; ++it)
    if (it->second == i) {
      byKey.erase(it);
      break;
    }
  emptyBits[size_t(i) / 64] |= uint64_t(1) << (i % 64);
  if (firstEmpty < 0 || i < firstEmpty) firstEmpty = i;
}

void CDizovViewGPU::Clear() {
  // Only the occupied slots: a cold redraw clears thousands of slots, most of them empty.
  for (size_t w = 0; w < emptyBits.size(); ++w) {
    uint64_t taken = ~emptyBits[w];
    if (w + 1 == emptyBits.size() && slotCount % 64 != 0) taken &= (uint64_t(1) << (slotCount % 64)) - 1;
    for (; taken != 0; taken &= taken - 1) Release(int(w * 64) + std::countr_zero(taken));
  }
}

void CDizovViewGPU::Clear(int x, int y, double zoom) {
  const int s = Side(zoom);
  const NRECT key(x, y, s, s);
  for (int i = 0; i < slotCount; ++i)
    if (tileSlots[i].image && Intersects(tileSlots[i].rect, key)) Release(i);
}

// Leaves drawn alone, so GetCached still hands out the old pixels. As dirty then covers any
// target, the next draw repaints it in one piece instead of in strips.
void CDizovViewGPU::ClearDelay() {
  for (int i = 0; i < slotCount; ++i)
    if (tileSlots[i].image) tileSlots[i].dirty = NRECT(0, 0, tileSlots[i].rect.width, tileSlots[i].rect.height);
}

bool CDizovViewGPU::HasDirtyTile() const { return DirtyTileNum() > 0; }

int CDizovViewGPU::DirtyTileNum() const {
  int n = 0;
  for (int i = 0; i < slotCount; ++i)
    if (tileSlots[i].image && !tileSlots[i].dirty.IsNull()) ++n;
  return n;
}

void CDizovViewGPU::FreeOldest() {
  // Past this test each slot is occupied, so the stamps compared below are all live; an emptied
  // slot keeps its old stamp.
  if (FirstEmpty() >= 0) return;
  int oldest = -1;
  for (int i = 0; i < slotCount; ++i)
    if (oldest < 0 || tileSlots[i].stamp < tileSlots[oldest].stamp) oldest = i;
  if (oldest >= 0) Release(oldest);
}

int CDizovViewGPU::Lowest(int x, int y, double zoom) const {
  if (!(zoom == zoom)) return -1;  // a NaN zoom equals nothing
  int lowest = -1;
  auto [first, last] = byKey.equal_range(KeyOf(x, y, zoom));
  for (auto it = first; it != last; ++it)
    if (lowest < 0 || it->second < lowest) lowest = it->second;
  return lowest;
}

// A match counts only below the first empty slot. With a match in slot 5 and slot 2 empty, the
// result is 2 without a hit, and the caller may fill slot 2 with a second tile of the same key;
// hence the multimap and Lowest.
int CDizovViewGPU::Find(int x, int y, double zoom, bool* hit) const {
  const int empty = FirstEmpty();
  const int match = Lowest(x, y, zoom);
  *hit = match >= 0 && (empty < 0 || match < empty);
  return *hit ? match : empty;
}

// At zoom 0.5 the tile at (256, 0) and need (301, 11, 50, 20) give (45, 11, 50, 20) relative to
// the tile, widened to steps of 2 canvas pixels: (44, 10, 52, 22).
NRECT CDizovViewGPU::PartOf(int x, int y, double zoom, const NRECT& need) {
  const int side = Side(zoom);
  const NRECT key(x, y, side, side), whole(0, 0, side, side);
  NRECT part = NRECT::And(&need, &key);
  if (part.IsNull()) return whole;
  part.Move(-x, -y);
  part.Align(int(1 / zoom));
  return NRECT::And(&part, &whole);
}

// The box can take in pixels of neither rectangle: drawn (0, 0, 32, 128) and want (96, 0, 32, 128)
// give the full 128 x 128 square, because drawn has to stay a single rectangle.
NRECT CDizovViewGPU::Target(const Slot& s) {
  NRECT t = s.want;
  t.Add(&s.drawn);
  return t;
}

CImage32* CDizovViewGPU::Get(CDizovViewDraw* draw, int x, int y, int level, double zoom,
                             bool& wasClean, bool noCreate, const NRECT& need) {
  wasClean = false;
  // Comes before the lookup so that a miss has an empty slot to take. The tile evicted may be the
  // one asked for, which is then a miss.
  FreeOldest();
  bool hit;
  const int i = Find(x, y, zoom, &hit);
  if (i < 0) return nullptr;
  Slot& slot = tileSlots[i];
  const NRECT part = PartOf(x, y, zoom, need);
  if (!hit) {
    if (noCreate) return nullptr;
    Occupy(i, x, y, zoom);
  } else {
    Touch(i);
    if (CleanFor(slot, part)) {
      wasClean = true;
      return slot.image.get();
    }
  }
  slot.want = part;
  Update(draw, i, level, zoom, -1);
  return slot.image.get();
}

CImage32* CDizovViewGPU::GetCached(int x, int y, int, double zoom, NRECT* drawn) {
  // Lowest, unlike Find, also returns a tile that lies above an empty slot.
  const int i = Lowest(x, y, zoom);
  if (i < 0) return nullptr;
  Touch(i);
  if (drawn != nullptr) {
    const NRECT& d = tileSlots[i].drawn;
    *drawn = d.IsNull() ? NRECT()
                        : NRECT(int(d.x * zoom), int(d.y * zoom), int(d.width * zoom),
                                int(d.height * zoom));
  }
  return tileSlots[i].image.get();
}

int CDizovViewGPU::Allocate(int x, int y, double zoom, const NRECT& need) {
  FreeOldest();
  bool hit;
  const int i = Find(x, y, zoom, &hit);
  if (i < 0) return -1;
  const NRECT part = PartOf(x, y, zoom, need);
  if (!hit) {
    Occupy(i, x, y, zoom);
  } else {
    Touch(i);
    if (CleanFor(tileSlots[i], part)) return -1;
  }
  tileSlots[i].want = part;
  return i;
}

void CDizovViewGPU::DrawPart(CDizovViewDraw* draw, int index, const NRECT& d, int level,
                             double zoom, int slot) {
  Slot& s = tileSlots[index];
  const NRECT part(s.rect.x + d.x, s.rect.y + d.y, d.width, d.height);
  const int px = int(d.x * zoom), py = int(d.y * zoom);
  const int w = int(d.width * zoom), h = int(d.height * zoom);
  // A part as wide as the tile is a run of whole rows, so the compositor can write straight into
  // the image; a narrower one is drawn apart and copied in.
  if (px == 0 && w == s.image->Width()) {
    // Whole rows: drawn in place.
    CImageRows band(*s.image, py, h);
    draw->DrawCanvasMipmap(&band, part, level, zoom, slot);
    return;
  }
  const int k = slot < 0 ? 0 : slot;
  // Slots -1 and 0 share the first scratch tile, so they must not draw at the same time. Slots
  // from 16 on use a temporary image.
  if (k < kScratchSlots && w <= kTile && h <= kTile) {
    std::unique_ptr<CImage32>& scratch = scratch_[k];
    if (!scratch) scratch = std::make_unique<CImage32>(kTile, kTile);
    if (scratch->Width() == kTile && scratch->Height() == kTile) {
      CImageFront tmp(*scratch, w, h);
      draw->DrawCanvasMipmap(&tmp, part, level, zoom, slot);
      s.image->Blt(px, py, &tmp, 0, 0, w, h);
      return;
    }
  }
  CImage32 tmp(w, h);
  draw->DrawCanvasMipmap(&tmp, part, level, zoom, slot);
  s.image->Blt(px, py, &tmp, 0, 0, w, h);
}

void CDizovViewGPU::Update(CDizovViewDraw* draw, int index, int level, double zoom, int slot) {
  Slot& s = tileSlots[index];
  const int side = Side(zoom);
  const NRECT key(s.rect.x, s.rect.y, side, side), whole(0, 0, side, side);
  const NRECT t = Target(s);
  if (draw != nullptr) {
    // No drawn pixel of the target can be kept, so it is painted in one piece. FreshPart makes the
    // same test, and the two must agree.
    if (s.drawn.IsNull() || s.dirty.Inside(&t)) {
      if (t == whole) {
        draw->GetMipmapTile(s.image.get(), key, level, zoom, slot);
      } else {
        DrawPart(draw, index, t, level, zoom, slot);
        draw->FillCanvasOuter(s.image.get(), key, zoom);
      }
    } else {
      // What the tile grows by (the part asked for around the drawn one, never redrawing the
      // drawn pixels), and the dirty part of the drawn one widened to whole display pixels.
      const NRECT& v = s.drawn;
      NRECT d = s.dirty;
      d.Align(int(1 / zoom));
      d = NRECT::And(&d, &v);
      // With v (32, 32, 64, 64) in a 128 x 128 target, the strips are 128 x 32 above and below and
      // 32 x 64 at the sides. Top and bottom take the corners, so no strip overlaps another.
      const NRECT parts[] = {NRECT(t.x, t.y, t.width, v.y - t.y),
                             NRECT(t.x, v.Bottom(), t.width, t.Bottom() - v.Bottom()),
                             NRECT(t.x, v.y, v.x - t.x, v.height),
                             NRECT(v.Right(), v.y, t.Right() - v.Right(), v.height), d};
      bool any = false;
      for (const NRECT& p : parts)
        if (p.width > 0 && p.height > 0) {
          DrawPart(draw, index, p, level, zoom, slot);
          any = true;
        }
      if (any) draw->FillCanvasOuter(s.image.get(), key, zoom);
    }
  }
  // Dirt outside the old drawn part can go too: those pixels were either painted just now or still
  // lie outside drawn, and are painted when the tile grows.
  s.drawn = t;
  s.dirty.SetNull();
}

// The slot knows its square; x and y are those it was allocated for.
void CDizovViewGPU::Rasterize(CDizovViewDraw* draw, int index, int, int, int level, double zoom,
                              int slot) {
  if (index < 0 || index >= slotCount || !tileSlots[index].image || draw == nullptr) return;
  Update(draw, index, level, zoom, slot);
}

NRECT CDizovViewGPU::FreshPart(int index, double zoom) const {
  if (index < 0 || index >= slotCount || !tileSlots[index].image) return NRECT();
  const Slot& s = tileSlots[index];
  const NRECT t = Target(s);
  if (!s.drawn.IsNull() && !s.dirty.Inside(&t)) return NRECT();
  return NRECT(int(t.x * zoom), int(t.y * zoom), int(t.width * zoom), int(t.height * zoom));
}

void CDizovViewGPU::RasterizeRows(CDizovViewDraw* draw, int index, int, int, int level,
                                  double zoom, int row0, int row1, int slot) {
  if (draw == nullptr) return;
  // The slot's rectangles stay unchanged until FinishRows, so each band computes the same fresh
  // part while others are drawing.
  const NRECT f = FreshPart(index, zoom);
  row0 = std::max(row0, f.y);
  row1 = std::min(row1, f.Bottom());
  if (f.IsNull() || row1 <= row0) return;
  // Display row r shows canvas rows from r / zoom on; zoom is a power of two at most 1, so the
  // band's origin lands every item on the rows the whole tile gives it.
  const int step = int(1 / zoom);
  // At zoom 0.25, rows 32 to 63 of a whole tile become, with step 4, the canvas part (0, 128, 512,
  // 128), which DrawPart scales back to display rows 32 to 63.
  DrawPart(draw, index, NRECT(f.x * step, row0 * step, f.width * step, (row1 - row0) * step), level,
           zoom, slot);
}

void CDizovViewGPU::FinishRows(CDizovViewDraw* draw, int index, int x, int y, double zoom) {
  if (index < 0 || index >= slotCount || !tileSlots[index].image || draw == nullptr) return;
  Slot& s = tileSlots[index];
  draw->FillCanvasOuter(s.image.get(), NRECT(x, y, Side(zoom), Side(zoom)), zoom);
  s.drawn = Target(s);
  s.dirty.SetNull();
}

void CDizovViewGPU::DirtPart(int x, int y, double zoom, const NRECT& part) {
  const int s = Side(zoom);
  const NRECT key(x, y, s, s);
  NRECT add = NRECT::And(&key, &part);
  add.Move(-x, -y);
  for (int i = 0; i < slotCount; ++i) {
    Slot& slot = tileSlots[i];
    if (!slot.image || !Intersects(slot.rect, key)) continue;
    // The added part is relative to a square of this zoom and does not fit tiles of another size.
    if (slot.zoom != zoom)
      Release(i);
    else
      slot.dirty.Add(&add);
  }
}

void CDizovViewGPU::Dirt(const NRECT& rect, double zoom) {
  const int s = Side(zoom);
  NRECT a = rect;
  a.Align(s);
  for (int cy = a.y; cy < a.Bottom(); cy += s)
    for (int cx = a.x; cx < a.Right(); cx += s) {
      const NRECT cell(cx, cy, s, s);
      const NRECT c = NRECT::And(&rect, &cell);
      // At zoom 1, rect (100, 0, 200, 128) spans three cells with shares 28, 128 and 44 wide: the
      // middle cell's tiles are released, the outer two are only marked.
      if (c.width == s && c.height == s) {
        for (int i = 0; i < slotCount; ++i)
          if (tileSlots[i].image && Intersects(tileSlots[i].rect, cell)) Release(i);
      } else {
        DirtPart(cx, cy, zoom, c);
      }
    }
}

double CDizovViewGPU::CacheMB() const {
  uint64_t bytes = 0;
  for (int i = 0; i < slotCount; ++i)
    if (tileSlots[i].image)
      bytes += uint64_t(tileSlots[i].image->Height()) * uint64_t(tileSlots[i].image->BytesPerRow());
  return double(bytes) / 1024 / 1024;
}

// 65536 bytes are 128 x 128 pixels of 4 bytes. A 1920 x 1080 view has 36 * 64 = 2304 slots, so the
// cap is 144 MiB; scratch tiles are not counted.
double CDizovViewGPU::MaxCacheMB() const { return double(slotCount) * 65536 / 1024 / 1024; }

}  // namespace kelm
