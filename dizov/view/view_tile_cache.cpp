#include "dizov/view/view_tile_cache.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "dizov/view/view.h"
#include "kelm/image/img_32.h"

namespace kelm {

namespace {

bool Intersects(const NRECT& a, const NRECT& b) { return !NRECT::And(&a, &b).IsNull(); }

// Rows of a tile's picture as an image of their own (a tile's rows follow one another without
// gaps), so that a band is drawn in place. It never frees or resizes the tile's block.
class CTileRows final : public CImage32 {
 public:
  CTileRows(CImage32& tile, int row0, int rows) : CImage32(nullptr) {
    pixels_ = tile.PixelAddressNC(0, row0);
    SetWidthHeight(tile.Width(), rows, 4);
  }
  ~CTileRows() override { CTileRows::Free(); }
  CTileRows(const CTileRows&) = delete;
  CTileRows& operator=(const CTileRows&) = delete;
  void Free() override {
    pixels_ = nullptr;
    width_ = height_ = bytesPerRow_ = 0;
  }
  bool Resize(int width, int height) override { return width == width_ && height == height_; }
};

}  // namespace

size_t CDizovViewGPU::KeyHash::operator()(const Key& k) const {
  uint64_t h = uint64_t(uint32_t(k.x)) * 0x9E3779B97F4A7C15ull;
  h ^= (uint64_t(uint32_t(k.y)) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
  h ^= k.zoomBits * 0x165667B19E3779F9ull;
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
  slots.reset();
  byKey.clear();
  slotCount = (h / kTile * 4 + 4) * (w / kTile * 4 + 4);
  if (slotCount < 0) slotCount = 0;
  slots = std::make_unique<Slot[]>(size_t(slotCount));
  emptyBits.assign((size_t(slotCount) + 63) / 64, ~uint64_t(0));
  if (slotCount % 64 != 0) emptyBits.back() = (uint64_t(1) << (slotCount % 64)) - 1;
  firstEmpty = slotCount > 0 ? 0 : -1;
}

int CDizovViewGPU::ScanEmpty(size_t from) const {
  for (size_t w = from; w < emptyBits.size(); ++w)
    if (emptyBits[w] != 0) return int(w * 64) + std::countr_zero(emptyBits[w]);
  return -1;
}

void CDizovViewGPU::Occupy(int i, int x, int y, double zoom) {
  Slot& s = slots[i];
  s.image = std::make_unique<CImage32>(kTile, kTile);
  s.zoom = zoom;
  s.rect = NRECT(x, y, Side(zoom), Side(zoom));
  s.dirty = NRECT(0, 0, Side(zoom), Side(zoom));
  s.stamp = ++useCounter;
  emptyBits[size_t(i) / 64] &= ~(uint64_t(1) << (i % 64));
  if (i == firstEmpty) firstEmpty = ScanEmpty(size_t(i) / 64);
  byKey.emplace(KeyOf(x, y, zoom), i);
}

void CDizovViewGPU::Release(int i) {
  Slot& s = slots[i];
  if (!s.image) return;
  s.image.reset();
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
    if (slots[i].image && Intersects(slots[i].rect, key)) Release(i);
}

void CDizovViewGPU::ClearDelay() {
  for (int i = 0; i < slotCount; ++i)
    if (slots[i].image) slots[i].dirty = NRECT(0, 0, slots[i].rect.width, slots[i].rect.height);
}

bool CDizovViewGPU::HasDirtyTile() const { return DirtyTileNum() > 0; }

int CDizovViewGPU::DirtyTileNum() const {
  int n = 0;
  for (int i = 0; i < slotCount; ++i)
    if (slots[i].image && !slots[i].dirty.IsNull()) ++n;
  return n;
}

void CDizovViewGPU::FreeOldest() {
  if (FirstEmpty() >= 0) return;
  int oldest = -1;
  for (int i = 0; i < slotCount; ++i)
    if (oldest < 0 || slots[i].stamp < slots[oldest].stamp) oldest = i;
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

int CDizovViewGPU::Find(int x, int y, double zoom, bool* hit) const {
  const int empty = FirstEmpty();
  const int match = Lowest(x, y, zoom);
  *hit = match >= 0 && (empty < 0 || match < empty);
  return *hit ? match : empty;
}

CImage32* CDizovViewGPU::Get(CDizovViewDraw* draw, int x, int y, int level, double zoom,
                             bool& wasClean, bool noCreate) {
  wasClean = false;
  FreeOldest();
  bool hit;
  const int i = Find(x, y, zoom, &hit);
  if (i < 0) return nullptr;
  Slot& slot = slots[i];
  if (!hit) {
    if (noCreate) return nullptr;
    Occupy(i, x, y, zoom);
    if (draw != nullptr) draw->GetMipmapTile(slot.image.get(), slot.rect, level, zoom, -1);
    slot.dirty.SetNull();
    return slot.image.get();
  }
  Touch(i);
  if (!slot.dirty.IsNull()) {
    if (draw != nullptr) draw->GetMipmapTile(slot.image.get(), slot.rect, level, zoom, -1);
    slot.dirty.SetNull();
  } else {
    wasClean = true;
  }
  return slot.image.get();
}

CImage32* CDizovViewGPU::GetCached(int x, int y, int, double zoom) {
  const int i = Lowest(x, y, zoom);
  if (i < 0) return nullptr;
  Touch(i);
  return slots[i].image.get();
}

int CDizovViewGPU::Allocate(int x, int y, double zoom) {
  FreeOldest();
  bool hit;
  const int i = Find(x, y, zoom, &hit);
  if (i < 0) return -1;
  if (!hit) {
    Occupy(i, x, y, zoom);
    return i;
  }
  Touch(i);
  return slots[i].dirty.IsNull() ? -1 : i;
}

void CDizovViewGPU::Rasterize(CDizovViewDraw* draw, int index, int x, int y, int level,
                              double zoom, int slot) {
  if (index < 0 || index >= slotCount || !slots[index].image || draw == nullptr) return;
  Slot& s = slots[index];
  const int side = Side(zoom);
  const NRECT key(x, y, side, side);
  if (s.dirty.IsNull() || (s.dirty.width == side && s.dirty.height == side)) {
    draw->GetMipmapTile(s.image.get(), key, level, zoom, slot);
  } else {
    // Redraw only the dirty part, widened to whole display pixels.
    NRECT d = s.dirty;
    d.Align(int(1 / zoom));
    const NRECT part(x + d.x, y + d.y, d.width, d.height);
    CImage32 tmp(int(d.width * zoom), int(d.height * zoom));
    draw->GetMipmapTile(&tmp, part, level, zoom, slot);
    s.image->Blt(int(d.x * zoom), int(d.y * zoom), &tmp, 0, 0, tmp.Width(), tmp.Height());
    draw->FillCanvasOuter(s.image.get(), key, zoom);
  }
  s.dirty.SetNull();
}

bool CDizovViewGPU::WantsWhole(int index, double zoom) const {
  if (index < 0 || index >= slotCount || !slots[index].image) return false;
  const NRECT& d = slots[index].dirty;
  return d.width == Side(zoom) && d.height == Side(zoom);
}

void CDizovViewGPU::RasterizeRows(CDizovViewDraw* draw, int index, int x, int y, int level,
                                  double zoom, int row0, int row1, int slot) {
  if (index < 0 || index >= slotCount || !slots[index].image || draw == nullptr) return;
  CImage32& tile = *slots[index].image;
  row0 = std::max(row0, 0);
  row1 = std::min(row1, tile.Height());
  if (row1 <= row0) return;
  // Display row r shows canvas rows from y + r / zoom on; zoom is a power of two at most 1, so
  // the band's origin lands every item on the rows the whole tile gives it.
  const int step = int(1 / zoom);
  CTileRows band(tile, row0, row1 - row0);
  draw->DrawCanvasMipmap(&band, NRECT(x, y + row0 * step, Side(zoom), (row1 - row0) * step), level,
                         zoom, slot);
}

void CDizovViewGPU::FinishRows(CDizovViewDraw* draw, int index, int x, int y, double zoom) {
  if (index < 0 || index >= slotCount || !slots[index].image || draw == nullptr) return;
  Slot& s = slots[index];
  draw->FillCanvasOuter(s.image.get(), NRECT(x, y, Side(zoom), Side(zoom)), zoom);
  s.dirty.SetNull();
}

void CDizovViewGPU::DirtPart(int x, int y, double zoom, const NRECT& part) {
  const int s = Side(zoom);
  const NRECT key(x, y, s, s);
  NRECT add = NRECT::And(&key, &part);
  add.Move(-x, -y);
  for (int i = 0; i < slotCount; ++i) {
    Slot& slot = slots[i];
    if (!slot.image || !Intersects(slot.rect, key)) continue;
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
      if (c.width == s && c.height == s) {
        for (int i = 0; i < slotCount; ++i)
          if (slots[i].image && Intersects(slots[i].rect, cell)) Release(i);
      } else {
        DirtPart(cx, cy, zoom, c);
      }
    }
}

double CDizovViewGPU::CacheMB() const {
  uint64_t bytes = 0;
  for (int i = 0; i < slotCount; ++i)
    if (slots[i].image)
      bytes += uint64_t(slots[i].image->Height()) * uint64_t(slots[i].image->BytesPerRow());
  return double(bytes) / 1024 / 1024;
}

double CDizovViewGPU::MaxCacheMB() const { return double(slotCount) * 65536 / 1024 / 1024; }

}  // namespace kelm
