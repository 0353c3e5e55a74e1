/*
 * Changes pixels by value alone, through lookup tables. The public overloads pick a table builder
 * and pass it to FilterWithTable (one table) or FilterWithTables (one parameter per colour
 * channel), which take the context and the image. The 1-bit negative is the exception: it uses no
 * table, but clips the rectangle, tests the mask and reports progress itself.
 */
#include "kelm/filter/table_filters.h"

#include <algorithm>
#include <cstdint>

#include "kelm/filter/filter_table.h"

namespace kelm {

namespace {

using Tiled64 = CImageTile<CImage64, 128>;
using Tiled32 = CImageTile<CImage32, 128>;
using Tiled16 = CImageTile<CImage16, 128>;
using Tiled8 = CImageTile<CImage8, 128>;

template <class E>
void MakeLevelOf(E* t, const CLevelTableInfo* level) {
  CColorTable::MakeLevel(t, level);
}
// Named templates rather than lambdas, so that the three-channel filters can pass an instance for
// their table's element type: uint16_t for 64-bit pixels, uint8_t for 32-bit ones.
template <class E>
void MakeCurveOf(E* t, const double* curve) {
  CColorTable::MakeCurve(t, curve);
}

template <class I>
void ApplyNegaPosi(const CFilterInfo* info, I& image) {
  // The auto* parameter lets one lambda serve both table element types, so the four pixel depths
  // share this body.
  FilterWithTable(info, image, [](auto* t) { CColorTable::MakeNegaPosi(t); });
}

template <class I>
void ApplyPoster(const CFilterInfo* info, I& image, int levels) {
  FilterWithTable(info, image, [levels](auto* t) { CColorTable::MakePoster(t, levels); });
}

}  // namespace

void FilterLevel(const CFilterInfo* info, Tiled64& image, const CLevelTableInfo* r, const CLevelTableInfo* g,
                 const CLevelTableInfo* b) {
  FilterWithTables(info, image, r, g, b, MakeLevelOf<uint16_t>);
}
void FilterLevel(const CFilterInfo* info, Tiled32& image, const CLevelTableInfo* r, const CLevelTableInfo* g,
                 const CLevelTableInfo* b) {
  FilterWithTables(info, image, r, g, b, MakeLevelOf<uint8_t>);
}
void FilterLevel(const CFilterInfo* info, Tiled16& image, const CLevelTableInfo* level) {
  // A null parameter set leaves the image unchanged.
  if (level != nullptr) FilterWithTable(info, image, [level](uint16_t* t) { MakeLevelOf(t, level); });
}
void FilterLevel(const CFilterInfo* info, Tiled8& image, const CLevelTableInfo* level) {
  if (level != nullptr) FilterWithTable(info, image, [level](uint8_t* t) { MakeLevelOf(t, level); });
}

void FilterNegaPosi(const CFilterInfo* info, Tiled64& image) { ApplyNegaPosi(info, image); }
void FilterNegaPosi(const CFilterInfo* info, Tiled32& image) { ApplyNegaPosi(info, image); }
void FilterNegaPosi(const CFilterInfo* info, Tiled16& image) { ApplyNegaPosi(info, image); }
void FilterNegaPosi(const CFilterInfo* info, Tiled8& image) { ApplyNegaPosi(info, image); }

void FilterNegaPosi(const CFilterInfo* info, CImageTile<CImage1, 128>& image) {
  // The rectangle, offsets, mask and callback all come from info, so without it nothing is done.
  if (info == nullptr) return;
  const NRECT& rc = info->rect;
  // Reads outside the image give 0 and writes there are dropped: only the image part can change.
  const int x0 = std::clamp(rc.x, 0, image.Width());
  // The sum is formed in 64 bits so that a far-right rectangle can't overflow int. With x = -10,
  // width = 30 and an image 100 wide, x0 = 0 and x1 = 20; a rectangle wholly outside gives x0 = x1
  // and no pixels.
  const int x1 = int(std::clamp<int64_t>(int64_t{rc.x} + rc.width, 0, image.Width()));
  const int y0 = std::clamp(rc.y, 0, image.Height());
  const int y1 = int(std::clamp<int64_t>(int64_t{rc.y} + rc.height, 0, image.Height()));
  const CImageTile<CImage8, 128>* mask = info->mask;
  for (int y = y0; y < y1; ++y) {
    const int64_t my = int64_t{y} + info->ofsY;
    // Tested once per row. A row off the mask skips its pixels but still reaches the progress call
    // below.
    const bool rowIn = mask == nullptr || (my >= 0 && my < mask->Height());
    for (int x = x0; x < x1 && rowIn; ++x) {
      if (mask != nullptr) {
        const int64_t mx = int64_t{x} + info->ofsX;
        // Pixels beyond the mask count as unselected. The bounds tests must come first, since they
        // keep the casts to int and the read within the mask.
        if (mx < 0 || mx >= mask->Width() || mask->PixelGet(int(mx), int(my)).v < 128) continue;
      }
      // The & 1 drops any higher bits, so the stored value is exactly 0 or 1.
      image.PixelSet(x, y, TBpp1{uint8_t((image.PixelGet(x, y).v & 1) ^ 1)});
    }
    // Progress counts from the unclipped top of the rectangle: with rc.y = -10 the first row
    // reports step 10 of rc.height.
    CallbackStep(info->callback, int(int64_t{y} - rc.y), rc.height);
  }
  // Covers the tiles of the whole image, not just those the rectangle touches.
  for (int r = 0; r < image.Rows(); ++r) {
    for (int c = 0; c < image.Columns(); ++c) image.OptimizeTile(c, r, true);
  }
}

void FilterPoster(const CFilterInfo* info, Tiled64& image, int levels) { ApplyPoster(info, image, levels); }
void FilterPoster(const CFilterInfo* info, Tiled32& image, int levels) { ApplyPoster(info, image, levels); }
void FilterPoster(const CFilterInfo* info, Tiled16& image, int levels) { ApplyPoster(info, image, levels); }
void FilterPoster(const CFilterInfo* info, Tiled8& image, int levels) { ApplyPoster(info, image, levels); }

void FilterMul(const CFilterInfo* info, Tiled32& image, int r, int g, int b) {
  // Here the per-channel parameters are plain ints, so the lambda receives the percentage by value
  // where the level and curve builders receive a pointer.
  FilterWithTables(info, image, r, g, b, [](uint8_t* t, int m) { CColorTable::MakeMul(t, m); });
}

void FilterCurve(const CFilterInfo* info, Tiled64& image, const double* r, const double* g, const double* b) {
  FilterWithTables(info, image, r, g, b, MakeCurveOf<uint16_t>);
}
void FilterCurve(const CFilterInfo* info, Tiled32& image, const double* r, const double* g, const double* b) {
  FilterWithTables(info, image, r, g, b, MakeCurveOf<uint8_t>);
}
void FilterCurve(const CFilterInfo* info, Tiled8& image, const double* curve) {
  if (curve != nullptr) FilterWithTable(info, image, [curve](uint8_t* t) { MakeCurveOf(t, curve); });
}

void FilterHomogen(const CFilterInfo* info, Tiled8& image, uint8_t v) {
  FilterWithTable(info, image, [v](uint8_t* t) {
    // Entry 0 is set apart so that empty pixels stay empty. With v = 200 the table maps 0 to 0 and
    // both 1 and 255 to 200; with v = 0 it clears everything.
    t[0] = 0;
    std::fill(t + 1, t + 256, v);
  });
}

}  // namespace kelm
