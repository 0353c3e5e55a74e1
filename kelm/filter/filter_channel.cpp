/*
 * Two channel filters that run as pixel kernels over tiles. The chromatic one reads neighbours and
 * therefore needs a separate source image, while the channel operation works from the pixel alone.
 * Both write the new values directly at mask 255 and mix through Blend8 otherwise.
 */
#include "kelm/filter/filter_channel.h"

#include <cstdint>
#include <type_traits>

#include "kelm/filter/color_tile_jobs.h"
#include "kelm/image/pixel_convert.h"

namespace kelm {

namespace {

template <class I>
struct ChromaticParams {
  // Not owned. It has to be a different image from the one written, or shifted reads would meet
  // pixels already changed by this or another tile.
  const I* source;
  int dx, dy;
};

// Shifts beyond any image side read only transparent black; clamped so the sums stay defined.
inline int ChromaticShift(int d) { return d < -(1 << 24) ? -(1 << 24) : d > (1 << 24) ? (1 << 24) : d; }

template <class I>
struct ChromaticTileKernel {
  using Params = ChromaticParams<I>;
  using P = typename I::PixelType;
  static void Pixel(P& px, uint32_t m, const Params& p, int x, int y) {
    const I& src = *p.source;
    // The unsigned casts turn negative coordinates into huge values, so one comparison per axis
    // covers both ends. Positions outside the source keep their pixel.
    if (uint32_t(x) >= uint32_t(src.Width()) || uint32_t(y) >= uint32_t(src.Height())) return;
    const P e = src.PixelGet(x, y);
    if (e.a == 0) return;
    // PixelGet reads transparent black beyond the image.
    const P r = src.PixelGet(x + p.dx, y + p.dy);
    // Only the horizontal shift changes sign. With dx = 3 and dy = 1, pixel (10, 10) takes red
    // from (13, 11) and blue from (7, 11).
    const P b = src.PixelGet(x - p.dx, y + p.dy);
    P out = e;
    using C = decltype(out.r);
    // A full selection takes the shifted values as they are: the 8-bit mix at 255 would lower
    // 16-bit channels by a step.
    out.r = m == 255 ? r.r : C(Blend8(e.r, r.r, m));
    out.b = m == 255 ? b.b : C(Blend8(e.b, b.b, m));
    px = out;
  }
};

template <class P>
struct ChannelOpTileKernel {
  struct Params {
    int selector[4];  // alpha, red, green, blue
  };
  using C = decltype(P{}.a);
  static constexpr uint32_t kTop = std::is_same_v<P, TBpp32> ? 255 : 65535;

  // Picks one output channel from the source pixel s; own is that channel's old value, returned
  // for a selector outside 0 to 11.
  static uint32_t Select(int selector, const P& s, uint32_t own) {
    switch (selector) {
      case 0: return s.a;
      case 1: return s.r;
      case 2: return s.g;
      case 3: return s.b;
      case 4: return kTop - s.a;
      case 5: return kTop - s.r;
      case 6: return kTop - s.g;
      case 7: return kTop - s.b;
      case 8: return 0;
      case 9: return kTop;
      case 10: return ARGB2Y2(s);
      case 11: return kTop - ARGB2Y2(s);
      default: return own;
    }
  }
  static void Pixel(P& px, uint32_t m, const Params& p, int, int) {
    // All four selections read this snapshot, so channels can be exchanged: red selector 3 with
    // blue selector 1 swaps red and blue.
    const P s = px;
    const uint32_t n[4] = {Select(p.selector[0], s, s.a), Select(p.selector[1], s, s.r),
                           Select(p.selector[2], s, s.g), Select(p.selector[3], s, s.b)};
    if (m == 255) {
      // The array runs alpha, red, green, blue while the pixel is initialised blue first, hence
      // the reversed indices.
      px = P{C(n[3]), C(n[2]), C(n[1]), C(n[0])};
    } else {
      px = P{C(Blend8(s.b, n[3], m)), C(Blend8(s.g, n[2], m)), C(Blend8(s.r, n[1], m)), C(Blend8(s.a, n[0], m))};
    }
  }
};

template <class I>
void ChannelOp(const CFilterInfo* info, I& image, int alpha, int red, int green, int blue) {
  using K = ChannelOpTileKernel<typename I::PixelType>;
  RunColorTiles<K>(info, image, typename K::Params{{alpha, red, green, blue}});
}

}  // namespace

void FilterChromaticAberration(const CFilterInfo* info, CImageTile<CImage32, 128>& image,
                               const CImageTile<CImage32, 128>& source, int dx, int dy) {
  using I = CImageTile<CImage32, 128>;
  RunColorTiles<ChromaticTileKernel<I>>(info, image, ChromaticParams<I>{&source, ChromaticShift(dx), ChromaticShift(dy)});
}
void FilterChromaticAberration(const CFilterInfo* info, CImageTile<CImage64, 128>& image,
                               const CImageTile<CImage64, 128>& source, int dx, int dy) {
  using I = CImageTile<CImage64, 128>;
  RunColorTiles<ChromaticTileKernel<I>>(info, image, ChromaticParams<I>{&source, ChromaticShift(dx), ChromaticShift(dy)});
}
void FilterChannelOp(const CFilterInfo* info, CImageTile<CImage32, 128>& image, int alpha, int red, int green,
                     int blue) {
  ChannelOp(info, image, alpha, red, green, blue);
}
void FilterChannelOp(const CFilterInfo* info, CImageTile<CImage64, 128>& image, int alpha, int red, int green,
                     int blue) {
  ChannelOp(info, image, alpha, red, green, blue);
}

}  // namespace kelm
