/*
 * Sharpens a tiled layer in place by pushing its pixels away from a blurred counterpart. The three
 * public overloads all enter Unsharp, which sets up and blurs a second image first, then walks the
 * cells of the filter range. At 8 bits a cell is sharpened on the spot; at 32 and 64 bits the
 * tiles are gathered and handed to NRun, whose jobs share the blurred image and only read it.
 */
#include "kelm/filter/unsharp_mask.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/filter/gauss_blur.h"

namespace kelm {

namespace {

// p + amount (p - b) / 100, truncated toward zero, clamped to the channel.
template <class C>
C Sharpen(C p, C b, int amount, int64_t top) {
  // Multiplying before dividing keeps small differences: p 200, b 180, amount 150 gives 3000 / 100
  // = 30, so 230. With p 10, b 13, amount 50 the quotient -150 / 100 truncates to -1, giving 9.
  const int64_t v = int64_t{p} + int64_t{amount} * (int64_t{p} - int64_t{b}) / 100;
  return C(std::clamp<int64_t>(v, 0, top));
}

template <class P>
P SharpenPixel(const P& p, const P& b, int amount) {
  if constexpr (std::is_same_v<P, TBpp8>) {
    return P{Sharpen(p.v, b.v, amount, 255)};
  } else {
    constexpr int64_t top = std::is_same_v<P, TBpp32> ? 255 : 65535;
    // Alpha comes through from this copy, since only b, g and r are assigned below.
    P r = p;
    r.b = Sharpen(p.b, b.b, amount, top);
    r.g = Sharpen(p.g, b.g, amount, top);
    r.r = Sharpen(p.r, b.r, amount, top);
    return r;
  }
}

// One tile whose origin is (x0, y0) of the layer; blurred positions outside the layer read 0.
template <class T, class I>
void SharpenTile(T* tile, const I& blurred, int x0, int y0, int amount) {
  for (int i = 0; i < tile->Height(); ++i) {
    auto* row = tile->PixelAddress(0, i);
    for (int j = 0; j < tile->Width(); ++j) {
      const auto b = blurred.PixelGet(x0 + j, y0 + i);
      if (b == row[j]) continue;
      row[j] = SharpenPixel(row[j], b, amount);
    }
  }
}

// One job a tile; each job writes only its own tile, made beforehand on the calling thread.
template <class I>
struct CFilterUnsharpMaskApplyThread {
  struct Param {
    typename I::TileType* tile;
    const I* blurred;
    int x, y;
    int amount;
  };
  static void Func(void* job) {
    int slot = 0, count = 0, code = 0;
    auto* p = static_cast<Param*>(GetParallelFuncParam(job, slot, count, code));
    SharpenTile(p->tile, *p->blurred, p->x, p->y, p->amount);
  }
};

template <class I>
void Unsharp(const CFilterInfo* info, I& image, double radius, int amount) {
  using P = typename I::PixelType;
  if (info == nullptr) return;
  int c0 = 0, r0 = 0, columns = 0, rows = 0;
  GetFilterRange(&info->rect, c0, r0, columns, rows);
  I blurred(&image);
  // A mismatch in size leaves the image untouched.
  if (blurred.Width() != image.Width() || blurred.Height() != image.Height()) return;
  GaussBlurBox(info, blurred, radius);
  using Job = CFilterUnsharpMaskApplyThread<I>;
  std::vector<typename Job::Param> params;
  for (int r = r0; r < r0 + rows; ++r) {
    for (int c = c0; c < c0 + columns; ++c) {
      if (image.CellIndex(c, r) < 0) continue;
      if constexpr (std::is_same_v<P, TBpp8>) {
        // Flat 8-bit cells stay flat, whatever their value.
        if (image.Tile(c, r) == nullptr) continue;
        if (auto* t = image.TileAlloc(c, r)) SharpenTile(t, blurred, c * 128, r * 128, amount);
      } else {
        // A flat zero cell has nothing to gain while amount is not negative: 0 - b is at most 0
        // and clamps back to 0.
        if (image.Tile(c, r) == nullptr && image.Color(c, r).Value() == 0) continue;
        // The entries point at blurred, a local, so the jobs must be done before this function
        // returns.
        if (auto* t = image.TileAlloc(c, r)) params.push_back({t, &blurred, c * 128, r * 128, amount});
      }
    }
  }
  if (!params.empty()) NRun<Job>(params, info->callback);
}

}  // namespace

void FilterUnsharpMask(const CFilterInfo* info, CImageTile<CImage64, 128>& image, double radius, int amount) {
  Unsharp(info, image, radius, amount);
}
void FilterUnsharpMask(const CFilterInfo* info, CImageTile<CImage32, 128>& image, double radius, int amount) {
  Unsharp(info, image, radius, amount);
}
void FilterUnsharpMask(const CFilterInfo* info, CImageTile<CImage8, 128>& image, double radius, int amount) {
  Unsharp(info, image, radius, amount);
}

}  // namespace kelm
