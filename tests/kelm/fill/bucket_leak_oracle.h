// The leak fill of the gap-closing bucket as first written, the mask read and written pixel by
// pixel through the image's own PixelGet and PixelSet, as the oracle of the kernel's row writer.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "kelm/fill/fill_bucket.h"
#include "kelm/fill/fill_bucket_fast.h"
#include "kelm/fill/fill_bucket_rows.h"

namespace kelm::bucket_test {

using bucket_detail::CTileLine;

// Moves a scan on by one pixel; past the frame it sets border and answers false.
inline bool LeakStep(int dir, int& c, int w, bool& border) {
  c += dir;
  if (c >= 0 && c < w) return true;
  border = true;
  return false;
}

template <class TR, class TD, class TB, class TC>
bool LeakFillByPixel(TR& ref, TD& dst, TB& bank, TC& closed, int x, int y, TBpp8 value,
                     const NRECT* clip, CBucketResult& result) {
  if (x < 0 || y < 0 || x >= ref.Width() || y >= ref.Height()) return false;
  if (value.v == 0 || dst.Width() < ref.Width() || dst.Height() < ref.Height()) return false;
  const int w = ref.Width();
  const int h = ref.Height();
  const int64_t clipX0 = clip != nullptr ? int64_t{clip->x} : INT64_MIN;
  const int64_t clipX1 = clip != nullptr ? int64_t{clip->x} + clip->width : INT64_MAX;
  const int64_t clipY0 = clip != nullptr ? int64_t{clip->y} : INT64_MIN;
  const int64_t clipY1 = clip != nullptr ? int64_t{clip->y} + clip->height : INT64_MAX;
  const uint8_t s = ref.PixelGet(x, y).v;
  bool border = false;
  bool leak = false;
  int64_t count = 0;
  // Seeds are taken oldest first; the queue keeps only those not yet taken.
  bucket_detail::CSeedQueue seeds;
  std::vector<NPOS> bankSeeds;
  seeds.Push(x, y);

  // First pass: equal pixels inside the closed area, up to the bank.
  while (!seeds.Empty()) {
    const NPOS seed = seeds.Pop();
    const int sy = seed.y;
    if (dst.PixelGet(seed.x, sy).v != 0 || sy < clipY0 || sy >= clipY1) continue;
    const CTileLine<TR> refUp(&ref, sy - 1), refCur(&ref, sy), refDown(&ref, sy + 1);
    const CTileLine<TC> closedUp(&closed, sy - 1), closedDown(&closed, sy + 1);
    const CTileLine<TC> closedCur(&closed, sy);
    const CTileLine<TB> bankCur(&bank, sy);
    // Scans in direction dir; returns the last pixel written, or INT_MIN for none.
    auto scan = [&](int dir) {
      bool up = true;
      bool down = true;
      uint8_t lastUp = 0;
      uint8_t lastDown = 0;
      int written = INT_MIN;
      int c = seed.x;
      for (;;) {
        if (c < clipX0 || c >= clipX1) break;
        if (refCur.Get(c).v != s) break;
        if (closedCur.GetZ(c).v == 0) {
          leak = true;
          break;
        }
        if (bankCur.GetZ(c).v != 0) {
          BucketPushSeed(bankSeeds, c, sy);
          break;
        }
        if (dst.PixelGet(c, sy).v == 0) ++count;
        dst.PixelSet(c, sy, value);
        written = c;
        const uint8_t cu = closedUp.GetZ(c).v;
        if (cu != lastUp) up = true;
        lastUp = cu;
        const uint8_t cd = closedDown.GetZ(c).v;
        if (cd != lastDown) down = true;
        lastDown = cd;
        if (sy > 0) {
          if (refUp.Get(c).v == s) {
            if (up) {
              seeds.Push(c, sy - 1);
              up = false;
            }
          } else {
            up = true;
          }
        } else {
          border = true;
        }
        if (sy + 1 < h) {
          if (refDown.Get(c).v == s) {
            if (down) {
              seeds.Push(c, sy + 1);
              down = false;
            }
          } else {
            down = true;
          }
        } else {
          border = true;
        }
        if (!LeakStep(dir, c, w, border)) break;
      }
      return written;
    };
    const int leftmost = scan(-1);
    const int rightmost = scan(+1);
    for (const int e : {leftmost, rightmost}) {
      if (e == INT_MIN) continue;
      if (sy > 0 && refUp.Get(e).v == s) seeds.Push(e, sy - 1);
      if (sy + 1 < h && refDown.Get(e).v == s) seeds.Push(e, sy + 1);
    }
  }

  // Second pass: the bank pixels of value 255 connected to those the first pass met.
  for (const NPOS& b : bankSeeds) seeds.Push(b.x, b.y);
  while (!seeds.Empty()) {
    const NPOS seed = seeds.Pop();
    const int by = seed.y;
    if (dst.PixelGet(seed.x, by).v != 0 || by < clipY0 || by >= clipY1) continue;
    const CTileLine<TB> bankUp(&bank, by - 1), bankCur(&bank, by), bankDown(&bank, by + 1);
    auto check = [&](const CTileLine<TB>& line, int c, int ny, bool& flag) {
      if (line.GetZ(c).v == 255) {
        if (flag) {
          seeds.Push(c, ny);
          flag = false;
        }
      } else {
        flag = true;
      }
    };
    for (const int dir : {-1, +1}) {
      bool up = true;
      bool down = true;
      int c = seed.x;
      for (;;) {
        if (c < clipX0 || c >= clipX1 || bankCur.GetZ(c).v != 255) break;
        if (dst.PixelGet(c, by).v == 0) ++count;
        dst.PixelSet(c, by, value);
        if (by > 0) {
          check(bankUp, c, by - 1, up);
        } else {
          border = true;
        }
        if (by + 1 < h) {
          check(bankDown, c, by + 1, down);
        } else {
          border = true;
        }
        if (!LeakStep(dir, c, w, border)) break;
      }
    }
  }
  result.border = result.border || border;
  result.leak = result.leak || leak;
  result.count = static_cast<int32_t>(result.count + count);
  return true;
}

}  // namespace kelm::bucket_test
