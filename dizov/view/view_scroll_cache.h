// A cache of 256 x 256 display tiles for scrolling, keyed by the tile's canvas corner and zoom.
// A request hands back the tile drawn for the same corner and zoom, or picks an entry to reuse
// (a free one first, else the least recently used); in recording mode every request is listed so
// that the owner can draw the missing tiles afterwards in one batch, and only entries of an
// earlier pass that the current pass has not used may be reused.
//
// Self-contained: the view draws through its display-tile cache instead. The pass number starts
// at 0 and is left to an owner that adopts the cache.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/image/img_32.h"

namespace kelm {

struct TScrollCache {
  static constexpr int kFreeKey = -999;
  static constexpr double kFreeZoom = 0.99;

  int stamp = 0;  // the cache's use counter at the last use; 0 when free
  int hits = 0;   // hits since the entry was filled
  int pass = 0;   // the cache's pass when the entry was filled
  int index = 0;
  int x = kFreeKey, y = kFreeKey;  // canvas corner of the tile
  double zoom = kFreeZoom;
  std::unique_ptr<CImage32> image;  // 256 x 256 once filled
  bool used = false;                // set by a hit
};

struct TScrollCacheStack {
  TScrollCache* entry = nullptr;  // none when no entry served the request
  NRECT rect;
  int level = 0;
  double zoom = 0.0;
  int a = 0, b = 0;  // passed through from the caller
  bool hit = false;
  bool missing = true;
};

class CDizovViewSC {
 public:
  static constexpr int kTileSize = 256;
  static constexpr int kStampLimit = 999999;

  CDizovViewSC() = default;
  CDizovViewSC(const CDizovViewSC&) = delete;
  CDizovViewSC& operator=(const CDizovViewSC&) = delete;

  // n free entries (the same count only frees them); the use counter restarts.
  void InitScrollCache(int n);
  void ClearScrollCache();
  // Frees the entries whose corner lies in the rectangle grown outward to each entry's grid of
  // trunc(256 / zoom) canvas pixels.
  void ClearScrollCache(int x, int y, int w, int h);
  // Releases the image; hits keep their value.
  static void FreeCache(TScrollCache* entry);
  void SetScrollCacheUsedFlag(bool used);
  // Bytes of the held images; used = entries holding one, count = all entries.
  int64_t Size(int& used, int& count) const;
  int64_t ScrollCacheMB(int& used, int& count) const { return Size(used, count) / 1048576; }
  // The entry for the tile at (rect.x, rect.y) and zoom: a hit (*hit true), a reused or free
  // entry with a new undrawn image, or none. With record the request is listed.
  TScrollCache* GetScrollCache(const NRECT& rect, int level, double zoom, bool* hit, bool record,
                               int a, int b);

  int EntryCount() const { return int(entries.size()); }
  TScrollCache* Entry(int i) { return i >= 0 && i < EntryCount() ? &entries[size_t(i)] : nullptr; }
  int Pass() const { return pass; }
  void SetPass(int p) { pass = p; }
  int UseCounter() const { return useCounter; }
  std::vector<TScrollCacheStack>& Stack() { return stack; }

 private:
  std::vector<TScrollCache> entries;
  int useCounter = 0;
  int pass = 0;
  std::vector<TScrollCacheStack> stack;
};

}  // namespace kelm
