// The pieces every texture-mapped drawing shares: the corner list of a quadrilateral (or
// triangle) whose corners carry a destination and a source position, the edge list that finds
// where a scan line crosses the outline, and TexelSet, which writes one sampled source value
// into one destination pixel of any image type.
#pragma once

#include <cstdint>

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
  TPixelGetFilter filter = PGF_Nearest;
  bool wrap = false;
  bool above = false;  // 16-bit tiled destinations with 8-bit texels raise instead of blending
  int32_t opacity = 255;  // 0..255
  const CImage8* texture = nullptr;
  int32_t textureOp = 1;  // 0 blend, 1 subtract, 2 multiply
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
void TexelSet(const CTexmapInfo* info, CImageTile<CImage64>* dst, int x, int y, TBpp64 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImageTile<CImage64>* dst, int x, int y, TBpp32 texel, int coverage);

void TexelSet(const CTexmapInfo* info, CImage16* dst, int x, int y, TBpp16 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImageTile<CImage16>* dst, int x, int y, TBpp16 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImageTile<CImage16>* dst, int x, int y, TBpp8 texel, int coverage);

void TexelSet(const CTexmapInfo* info, CImage8* dst, int x, int y, TBpp8 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImageTile<CImage8>* dst, int x, int y, TBpp8 texel, int coverage);

void TexelSet(const CTexmapInfo* info, CImage1* dst, int x, int y, TBpp1 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImageTile<CImage1>* dst, int x, int y, TBpp1 texel, int coverage);

}  // namespace kelm
