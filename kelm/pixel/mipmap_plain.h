// A pyramid of N half-size plain images over a base image that the caller supplies (entry 0,
// not owned). Each level is built from the one below by alpha-weighted 2 x 2 averages; the caller
// sizes a level before building it.
#pragma once

#include <cstdint>

#include "kelm/image/img_32.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

template <class I, int N, class P>
class CMipmap {
 public:
  CMipmap() {
    for (I*& level : levels) level = nullptr;
    for (int i = 1; i <= N; ++i) levels[i] = new I;
  }
  CMipmap(const CMipmap&) = delete;
  CMipmap& operator=(const CMipmap&) = delete;
  ~CMipmap() { FreeMipmap(); }

  // Deletes the owned levels; the base is left alone. Harmless when repeated.
  void FreeMipmap() {
    for (int i = 1; i <= N; ++i) {
      delete levels[i];
      levels[i] = nullptr;
    }
  }

  // dst becomes the half-size image of src at the size dst already has: dst pixel (x, y) is the
  // 2 x 2 average at source (2x, 2y), or the nearest source pixel where the block passes the
  // source's right or bottom edge. A 1 x 1 source gives its pixel at a quarter of its alpha.
  static void CreateMipmap(I* dst, const I* src) {
    if (dst == nullptr || src == nullptr) return;
    dst->Fill(P{});
    if (src->Width() == 1 && src->Height() == 1) {
      P c = src->PixelGet(0, 0);
      c.a = static_cast<decltype(c.a)>(c.a >> 2);
      dst->PixelSet(0, 0, c);
      return;
    }
    for (int y = 0; y < src->Height(); y += 2) {
      for (int x = 0; x < src->Width(); x += 2) {
        const P c = src->PixelGetAverage2x2Clamp(x, y);
        if (!(c == P{})) dst->PixelSet(x / 2, y / 2, c);
      }
    }
  }

  I* levels[N + 1];
};

using CMipmap32 = CMipmap<CImage32, 10, TBpp32>;

}  // namespace kelm
