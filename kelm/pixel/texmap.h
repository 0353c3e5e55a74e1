// The pieces every texture-mapped drawing shares: the corner list of a quadrilateral (or
// triangle) whose corners carry a destination and a source position, the edge list that finds
// where a scan line crosses the outline, and TexelSet, which writes one sampled source value
// into one destination pixel of any image type.
#pragma once

#include <cstdint>
#include <type_traits>

#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

// Texture-mapping settings. TexelSet reads color, above and opacity; the rest belongs to the
// scan converter (sampling, wrap-around, paper texture).
struct CTexmapInfo {
  TBpp32 color = TBpp32::FromValue(0xFF000000u);  // paint colour of single-channel sources
  TPixelGetFilter filter = PGF_Nearest;  // 0 nearest, 1 bilinear, 2 bicubic
  bool wrap = false;   // the source tiles the plane (not for bicubic sampling)
  bool above = false;  // 16-bit destinations with 8-bit texels raise instead of blending
  int32_t opacity = 255;  // 0..255
  const CImage8* texture = nullptr;  // coverage texture, repeating, read at destination + offset
  int32_t textureOp = 1;  // 0 "mul", 1 "sub", 2 "mul2" (the brush file's keywords)
  int32_t textureEffect = 255;
  int32_t textureOffsetX = 0;
  int32_t textureOffsetY = 0;
};

// One corner: destination position (x, y) and source position (u, v), in pixels.
struct TTexmapVertex {
  double x = 0, y = 0, u = 0, v = 0;
};

// Up to four corners, in the order they were added (around the outline; for a rectangle
// top-left, top-right, bottom-right, bottom-left of the source, which FlipX and FlipY rely on).
class CTexmapVertex {
 public:
  static constexpr int kMax = 4;

  void Clear() { num_ = 0; }
  // False, changing nothing, when four corners are stored.
  bool Add(double x, double y, double u, double v);
  int Num() const { return num_; }
  // Null for an index outside the stored corners.
  TTexmapVertex* Vertex(int i) { return InRange(i) ? &v_[i] : nullptr; }
  const TTexmapVertex* Vertex(int i) const { return InRange(i) ? &v_[i] : nullptr; }
  // Copies a stored corner out; nothing for an index outside them.
  void Get(TTexmapVertex* out, int i) const;
  void GetDest(double* x, double* y, int i) const;
  // Swap the source positions of corners 0/1 and 2/3 (FlipX) or 0/3 and 1/2 (FlipY); the
  // destinations stay. Both act on all four slots whatever the count.
  void FlipX();
  void FlipY();
  // Every stored destination becomes ((x + dx)·scale, (y + dy)·scale).
  void MulAddDest(double scale, double dx, double dy);

 private:
  bool InRange(int i) const { return i >= 0 && i < num_; }
  int32_t num_ = 0;
  TTexmapVertex v_[kMax] = {};
};

// Up to four edges, each two pointers into a corner list that outlives this one.
class CTexmapSide {
 public:
  static constexpr int kMax = 4;

  // False, changing nothing, when four edges are stored.
  bool Add(const TTexmapVertex* a, const TTexmapVertex* b);
  int Num() const { return num_; }
  // Nulls for an index outside the stored edges.
  void Get(const TTexmapVertex** a, const TTexmapVertex** b, int i) const;
  // Where the line at y crosses edge i: x and the source position there. An edge covers the
  // half-open band from its upper end (included) to its lower end (excluded), so a scan line
  // through a corner shared by two edges meets only one of them, except at the topmost corner.
  // False for a horizontal edge, for y outside the band and for an index outside the edges.
  bool Intersection(int i, double y, double* x, double* u, double* v) const;

 private:
  struct Edge {
    const TTexmapVertex* a = nullptr;
    const TTexmapVertex* b = nullptr;
  };
  int32_t num_ = 0;
  Edge e_[kMax] = {};
};

// The opacity of 8-bit channels for a texel of the given coverage: Div255(opacity·coverage),
// each first held to 0..255 (values outside would wrap the unsigned product).
inline unsigned char TexelOpacity8(const CTexmapInfo* info, int coverage) {
  const auto clamp = [](int32_t v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  return static_cast<unsigned char>(Div255(clamp(info->opacity) * clamp(coverage)));
}

// The opacity of 16-bit channels: opacity·coverage, each held to 0..255, the full product 65025
// raised to 65535.
inline unsigned short TexelOpacity16(const CTexmapInfo* info, int coverage) {
  const auto clamp = [](int32_t v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  const uint32_t k = clamp(info->opacity) * clamp(coverage);
  return static_cast<unsigned short>(k == 65025 ? 65535 : k);
}

// One texel into one destination pixel at coverage 0..255; writes outside the image are ignored.
// Colour destinations composite onto their alpha at the opacity times the coverage; single-channel
// sources paint the info's colour with the texel as alpha or density.
void TexelSet(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp32 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp64 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp16 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp8 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp1 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImageTile<CImage32>* dst, int x, int y, TBpp32 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImageTile<CImage32>* dst, int x, int y, TBpp64 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImageTile<CImage32>* dst, int x, int y, TBpp16 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImageTile<CImage32>* dst, int x, int y, TBpp8 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImageTile<CImage32>* dst, int x, int y, TBpp1 texel, int coverage);

void TexelSet(const CTexmapInfo* info, CImage64* dst, int x, int y, TBpp64 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImage64* dst, int x, int y, TBpp32 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImageTile<CImage64>* dst, int x, int y, TBpp64 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImageTile<CImage64>* dst, int x, int y, TBpp32 texel, int coverage);

void TexelSet(const CTexmapInfo* info, CImage16* dst, int x, int y, TBpp16 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImageTile<CImage16>* dst, int x, int y, TBpp16 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImageTile<CImage16>* dst, int x, int y, TBpp8 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImage16* dst, int x, int y, TBpp8 texel, int coverage);

void TexelSet(const CTexmapInfo* info, CImage8* dst, int x, int y, TBpp8 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImageTile<CImage8>* dst, int x, int y, TBpp8 texel, int coverage);

void TexelSet(const CTexmapInfo* info, CImage1* dst, int x, int y, TBpp1 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImageTile<CImage1>* dst, int x, int y, TBpp1 texel, int coverage);

// ---- The kernel ----

// Draws the convex polygon of the corners (3 or 4, in order around the outline, either
// direction) from src into dst:
// - rows: those whose centre j + 0.5 lies in [min y, max y], the crossing at a lower corner
//   left out; per row the first two crossings of the outline (a corner shared by two sides
//   counts once);
// - pixels: those whose centre lies in [left crossing, right crossing);
// - the source position moves linearly along the row in 16.16 steps set once per row; a row
//   stepping more than 1000 source pixels per pixel in u or v is skipped;
// - bilinear and bicubic positions are moved back half a source pixel (the samplers weigh the
//   pixel at the position and those right and below); a 1-bit source is never interpolated:
//   its filters 1 and 2 read the pixel holding (u - 0.5, v - 0.5);
// - wrap repeats the source for nearest and bilinear sampling, never for bicubic;
// - coverage: the mask at the pixel (255 without one, 0 beyond its extent), then the paper
//   texture; a pixel of coverage 0 is not written, the others go through TexelSet.
// False when an argument is missing or fewer than three corners are given; true otherwise,
// also when nothing was drawn. Corners that are not finite numbers draw nothing; positions far
// outside are clamped before they become fixed point.
//
// Instances (every one with the 8-bit tiled mask), in kelm/pixel/texmap_*.cpp:
//   tiled <- tiled     64<-64, 32<-32, 16<-16, 8<-8, 1<-1, 32<-64, 32<-16, 32<-8, 32<-1
//   plain <- tiled     64<-64, 32<-32, 16<-16, 8<-8, 1<-1 (the tile-parallel pipeline)
//   tiled <- plain     16<-8, 64<-32, 32<-32, 8<-8 (brushes)
//   screen surface <- plain 32 (kelm/pixel/view_texmap.h)
template <class Dst, class Src, class Mask = CImageTile<CImage8, 128>>
bool Texmap(const CTexmapInfo* info, Dst* dst, const Src* src,
            const std::type_identity_t<Mask>* mask, const CTexmapVertex* corners);

// One window of a larger destination: tile holds the pixels (ox, oy) .. (ox + its width - 1,
// oy + its height - 1) of a width x height destination; the polygon is in that destination's
// coordinates. Draws what Texmap on the whole destination draws into the window, bit for bit
// (every row is set up on the whole destination). No mask. Instances: the plain <- tiled pairs.
template <class Dst, class Src>
bool TexmapTile(const CTexmapInfo* info, Dst* tile, const Src* src, const CTexmapVertex* corners,
                int ox, int oy, int width, int height);

#define KELM_TEXMAP_INSTANCES(X)                                                              \
  X(CImageTile<CImage64>, CImageTile<CImage64>) X(CImageTile<CImage32>, CImageTile<CImage32>) \
  X(CImageTile<CImage16>, CImageTile<CImage16>) X(CImageTile<CImage8>, CImageTile<CImage8>)   \
  X(CImageTile<CImage1>, CImageTile<CImage1>) X(CImageTile<CImage32>, CImageTile<CImage64>)   \
  X(CImageTile<CImage32>, CImageTile<CImage16>) X(CImageTile<CImage32>, CImageTile<CImage8>)  \
  X(CImageTile<CImage32>, CImageTile<CImage1>) X(CImage64, CImageTile<CImage64>)              \
  X(CImage32, CImageTile<CImage32>) X(CImage16, CImageTile<CImage16>)                         \
  X(CImage8, CImageTile<CImage8>) X(CImage1, CImageTile<CImage1>)                             \
  X(CImageTile<CImage16>, CImage8) X(CImageTile<CImage64>, CImage32)                          \
  X(CImageTile<CImage32>, CImage32) X(CImageTile<CImage8>, CImage8)

#define KELM_TEXMAP_EXTERN(D, S)                                                   \
  extern template bool Texmap<D, S, CImageTile<CImage8>>(                         \
      const CTexmapInfo*, D*, const S*, const CImageTile<CImage8>*, const CTexmapVertex*);
KELM_TEXMAP_INSTANCES(KELM_TEXMAP_EXTERN)
#undef KELM_TEXMAP_EXTERN

#define KELM_TEXMAP_TILE_EXTERN(D, S)                                                      \
  extern template bool TexmapTile<D, S>(const CTexmapInfo*, D*, const S*, const CTexmapVertex*, \
                                        int, int, int, int);
KELM_TEXMAP_TILE_EXTERN(CImage64, CImageTile<CImage64>)
KELM_TEXMAP_TILE_EXTERN(CImage32, CImageTile<CImage32>)
KELM_TEXMAP_TILE_EXTERN(CImage16, CImageTile<CImage16>)
KELM_TEXMAP_TILE_EXTERN(CImage8, CImageTile<CImage8>)
KELM_TEXMAP_TILE_EXTERN(CImage1, CImageTile<CImage1>)
#undef KELM_TEXMAP_TILE_EXTERN

}  // namespace kelm
