#include "dizov/view/view_tile_cache.h"

#include <algorithm>

#include "dizov/view/view.h"
#include "kelm/image/img_32.h"

namespace kelm {

namespace {

bool Intersects(const NRECT& a, const NRECT& b) { return !NRECT::And(&a, &b).IsNull(); }

}  // namespace

CDizovViewGPU::CDizovViewGPU(CDizovView* view) : view(view) { Resize(kTile, kTile); }

CDizovViewGPU::~CDizovViewGPU() = default;

void CDizovViewGPU::Resize(int w, int h) {
  slots.reset();
  slotCount = (h / kTile * 4 + 4) * (w / kTile * 4 + 4);
  if (slotCount < 0) slotCount = 0;
  slots = std::make_unique<Slot[]>(size_t(slotCount));
}

void CDizovViewGPU::Clear() {
  for (int i = 0; i < slotCount; ++i) slots[i].image.reset();
}

void CDizovViewGPU::Clear(int x, int y, double zoom) {
  const int s = Side(zoom);
  const NRECT key(x, y, s, s);
  for (int i = 0; i < slotCount; ++i)
    if (slots[i].image && Intersects(slots[i].rect, key)) slots[i].image.reset();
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
  int oldest = -1;
  for (int i = 0; i < slotCount; ++i) {
    if (!slots[i].image) return;
    if (oldest < 0 || slots[i].stamp < slots[oldest].stamp) oldest = i;
  }
  if (oldest >= 0) slots[oldest].image.reset();
}

int CDizovViewGPU::Find(int x, int y, double zoom, bool* hit) const {
  const int s = Side(zoom);
  const NRECT key(x, y, s, s);
  for (int i = 0; i < slotCount; ++i) {
    const Slot& slot = slots[i];
    if (!slot.image) {
      *hit = false;
      return i;
    }
    if (slot.rect == key && slot.zoom == zoom) {
      *hit = true;
      return i;
    }
  }
  *hit = false;
  return -1;
}

void CDizovViewGPU::Occupy(Slot& s, int x, int y, double zoom) {
  s.image = std::make_unique<CImage32>(kTile, kTile);
  s.zoom = zoom;
  s.rect = NRECT(x, y, Side(zoom), Side(zoom));
  s.dirty.SetNull();
  s.stamp = ++useCounter;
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
    Occupy(slot, x, y, zoom);
    if (draw != nullptr) draw->GetMipmapTile(slot.image.get(), slot.rect, level, zoom, -1);
    return slot.image.get();
  }
  slot.stamp = ++useCounter;
  if (!slot.dirty.IsNull()) {
    if (draw != nullptr) draw->GetMipmapTile(slot.image.get(), slot.rect, level, zoom, -1);
    slot.dirty.SetNull();
  } else {
    wasClean = true;
  }
  return slot.image.get();
}

CImage32* CDizovViewGPU::GetCached(int x, int y, int, double zoom) {
  const int s = Side(zoom);
  const NRECT key(x, y, s, s);
  for (int i = 0; i < slotCount; ++i) {
    Slot& slot = slots[i];
    if (slot.image && slot.rect == key && slot.zoom == zoom) {
      slot.stamp = ++useCounter;
      return slot.image.get();
    }
  }
  return nullptr;
}

int CDizovViewGPU::Allocate(int x, int y, double zoom) {
  FreeOldest();
  bool hit;
  const int i = Find(x, y, zoom, &hit);
  if (i < 0) return -1;
  Slot& slot = slots[i];
  if (!hit) {
    Occupy(slot, x, y, zoom);
    return i;
  }
  slot.stamp = ++useCounter;
  return slot.dirty.IsNull() ? -1 : i;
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

void CDizovViewGPU::DirtPart(int x, int y, double zoom, const NRECT& part) {
  const int s = Side(zoom);
  const NRECT key(x, y, s, s);
  NRECT add = NRECT::And(&key, &part);
  add.Move(-x, -y);
  for (int i = 0; i < slotCount; ++i) {
    Slot& slot = slots[i];
    if (!slot.image || !Intersects(slot.rect, key)) continue;
    if (slot.zoom != zoom)
      slot.image.reset();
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
          if (slots[i].image && Intersects(slots[i].rect, cell)) slots[i].image.reset();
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
