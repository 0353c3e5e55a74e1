/*
 * Keeps display tiles in a fixed number of entries that are searched one by one; an entry without
 * an image is free, whatever its other fields hold. GetScrollCache returns pointers into the entry
 * vector and may also list them in the stack, and they stay valid until InitScrollCache changes
 * the count. Requests are only appended to the stack here, so emptying it is up to the owner.
 */
#include "dizov/view/view_scroll_cache.h"

#include <algorithm>
#include <cmath>

namespace kelm {

void CDizovViewSC::InitScrollCache(int n) {
  useCounter = 0;
  n = std::max(n, 0);
  if (n == EntryCount()) {
    for (TScrollCache& e : entries) FreeCache(&e);
    return;
  }
  entries.clear();
  entries.resize(size_t(n));
  for (int i = 0; i < n; ++i) entries[size_t(i)].index = i;
}

void CDizovViewSC::ClearScrollCache() {
  useCounter = 0;
  for (TScrollCache& e : entries) FreeCache(&e);
}

void CDizovViewSC::ClearScrollCache(int x, int y, int w, int h) {
  for (TScrollCache& e : entries) {
    if (!e.image) continue;
    // A zoom above 256 would give a grid of no pixels: one pixel is the finest grid.
    const int grid = std::max(int(std::trunc(kTileSize / e.zoom)), 1);
    NRECT r(x, y, w, h);
    // Each entry has its own zoom and so its own grid. At zoom 2 the grid is 128: a change at
    // (130, 10) is grown to start at (128, 0), which catches the tile with that corner.
    r.Align(grid);
    if (r.Inside(e.x, e.y)) FreeCache(&e);
  }
}

void CDizovViewSC::FreeCache(TScrollCache* e) {
  if (e == nullptr) return;
  e->image.reset();
  e->stamp = 0;
  e->x = e->y = TScrollCache::kFreeKey;
  e->zoom = TScrollCache::kFreeZoom;
}

void CDizovViewSC::SetScrollCacheUsedFlag(bool used) {
  for (TScrollCache& e : entries) e.used = used;
}

int64_t CDizovViewSC::Size(int& used, int& count) const {
  int64_t bytes = 0;
  used = 0;
  for (const TScrollCache& e : entries) {
    if (!e.image) continue;
    bytes += int64_t(e.image->Height()) * e.image->BytesPerRow();
    ++used;
  }
  count = EntryCount();
  return bytes;
}

TScrollCache* CDizovViewSC::GetScrollCache(const NRECT& rect, int level, double zoom, bool* hit,
                                           bool record, int a, int b) {
  bool ignored = false;
  if (hit == nullptr) hit = &ignored;
  *hit = false;
  if (entries.empty()) return nullptr;
  TScrollCacheStack req;
  req.rect = rect;
  req.level = level;
  req.zoom = zoom;
  req.a = a;
  req.b = b;

  for (TScrollCache& e : entries) {
    // The zoom must match exactly, and level is not part of the key.
    if (!e.image || e.x != rect.x || e.y != rect.y || e.zoom != zoom) continue;
    *hit = true;
    e.used = true;
    if (record) {
      req.entry = &e;
      req.hit = true;
      req.missing = false;
      stack.push_back(req);
    }
    e.stamp = ++useCounter;
    ++e.hits;
    return &e;
  }

  TScrollCache* victim = nullptr;
  for (TScrollCache& e : entries) {
    if (!e.image) {
      victim = &e;
      break;
    }
    // Tiles filled or used in this pass may still wait in the stack to be drawn or shown, so
    // recording must not hand them out again.
    if (record && (e.pass == pass || e.used)) continue;
    if (e.stamp < kStampLimit && (victim == nullptr || e.stamp < victim->stamp)) victim = &e;
  }
  if (victim == nullptr) {
    stack.push_back(req);
    return nullptr;
  }
  TScrollCache& e = *victim;
  e.image = std::make_unique<CImage32>(kTileSize, kTileSize);
  e.x = rect.x;
  e.y = rect.y;
  e.zoom = zoom;
  e.stamp = ++useCounter;
  e.pass = pass;
  e.hits = 0;
  e.index = int(victim - entries.data());
  if (record) {
    req.entry = &e;
    // An entry with hit false and missing false has an image that still needs drawing; missing
    // stays true only when no entry was found.
    req.missing = false;
    stack.push_back(req);
  }
  return &e;
}

}  // namespace kelm
