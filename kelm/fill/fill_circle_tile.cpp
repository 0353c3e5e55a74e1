// Row-span circle fills into tiled images: single-threaded, in bands on the job runner, and the
// radius switch between them.
#include <array>
#include <cmath>
#include <type_traits>

#include "kelm/base/run.h"
#include "kelm/fill/dither_table.h"
#include "kelm/fill/fill_circle.h"

namespace kelm {

using circle_detail::CircleBox;

// Both _Auto functions switch on this. The bound is inclusive: radius 256.0 goes to the bands and
// 255.9 stays on the calling thread. A NaN radius compares false and so stays there too.
bool UseFillCircleMT(const CCirclePos& pos) { return pos.r >= 256.0; }

namespace {

// One CFillLineInfo serves the whole box: Init sets it up for the circle, then SetRow moves it to
// row y before that row is drawn. A null argument or a false from CircleBox returns false before
// any pixel is touched.
template <bool kMix, class I, class M>
bool FillRows(CCircleInfo<TCirclePixel<I>>* info, I* image, const CCirclePos& pos,
              CMaskTexture<M>& mt) {
  if (info == nullptr || image == nullptr) return false;
  TClipFillInfo box;
  if (!CircleBox(pos, image->Width(), image->Height(), &box)) return false;
  CFillLineInfo<TCirclePixel<I>> f;
  f.Init(info, &box, pos.x, pos.y, pos.r);
  for (int y = box.y; y < box.y + box.height; ++y) {
    f.SetRow(y, mt.maskOfsX, mt.maskOfsY);
    // The branch not taken is discarded at compile time, so the mix line fill need not accept the
    // pixel formats that are instantiated with kMix false.
    if constexpr (kMix) {
      FillLineTileMix(image, mt.mask, mt.texture, f, y);
    } else {
      FillLineTile(image, mt.mask, mt.texture, f, y);
    }
  }
  return true;
}

}  // namespace

template <class I, class M>
bool FillCircleTile(CCircleInfo<TCirclePixel<I>>* info, I* image, const CCirclePos& pos,
                    CMaskTexture<M>& maskTexture) {
  return FillRows<false>(info, image, pos, maskTexture);
}

// info is fixed to TBpp64 while FillRows expects the pixel type of I, so this compiles only for
// images whose circle pixel is TBpp64.
template <class I, class M>
bool FillCircleMix(CCircleInfo<TBpp64>* info, I* image, const CCirclePos& pos,
                   CMaskTexture<M>& maskTexture) {
  return FillRows<true>(info, image, pos, maskTexture);
}

// The template bodies live in this .cpp, so a new image or mask type needs its own line here to
// link from elsewhere.
template bool FillCircleTile<CImageTile<CImage1, 128>, CTiledImage8>(
    CCircleInfo<TBpp1>*, CImageTile<CImage1, 128>*, const CCirclePos&, CMaskTexture8&);
template bool FillCircleTile<CImageTile<CImage8, 128>, CTiledImage8>(
    CCircleInfo<TBpp8>*, CImageTile<CImage8, 128>*, const CCirclePos&, CMaskTexture8&);
template bool FillCircleTile<CImageTile<CImage16, 128>, CTiledImage8>(
    CCircleInfo<TBpp16>*, CImageTile<CImage16, 128>*, const CCirclePos&, CMaskTexture8&);
template bool FillCircleTile<CImageTile<CImage32, 128>, CTiledImage8>(
    CCircleInfo<TBpp32>*, CImageTile<CImage32, 128>*, const CCirclePos&, CMaskTexture8&);
template bool FillCircleTile<CImageTile<CImage64, 128>, CTiledImage8>(
    CCircleInfo<TBpp64>*, CImageTile<CImage64, 128>*, const CCirclePos&, CMaskTexture8&);
template bool FillCircleMix<CImageTile<CImage64, 128>, CTiledImage8>(
    CCircleInfo<TBpp64>*, CImageTile<CImage64, 128>*, const CCirclePos&, CMaskTexture8&);

// Draws rows yBegin up to but not including yEnd; a band whose yEnd is at or below yBegin draws
// nothing. SetRow changes the fill object, so two jobs must not share one, whereas the mask and
// texture settings are shared and read through a const reference.
template <class I, bool kMix>
void CFillCircleThreadT<I, kMix>::Func(void* job) {
  int slot = 0, count = 0, code = 0;
  auto* p = static_cast<Param*>(GetParallelFuncParam(job, slot, count, code));
  const CMaskTexture8& mt = *p->maskTexture;
  for (int y = p->yBegin; y < p->yEnd; ++y) {
    p->fill->SetRow(y, mt.maskOfsX, mt.maskOfsY);
    if constexpr (kMix) {
      FillLineTileMixNC(p->dst, mt.mask, mt.texture, *p->fill, y);
    } else {
      FillLineTileNC(p->dst, mt.mask, mt.texture, *p->fill, y);
    }
  }
}

template struct CFillCircleThreadT<CImageTile<CImage1, 128>, false>;
template struct CFillCircleThreadT<CImageTile<CImage8, 128>, false>;
template struct CFillCircleThreadT<CImageTile<CImage16, 128>, false>;
template struct CFillCircleThreadT<CImageTile<CImage32, 128>, false>;
template struct CFillCircleThreadT<CImageTile<CImage64, 128>, false>;
template struct CFillCircleThreadT<CImageTile<CImage64, 128>, true>;

namespace {

// Also the size of the fills array in FillBands, so the thread count taken from NProperThread has
// to stay between 1 and this value: it is used as a divisor and as the bound for indexing that
// array.
constexpr int kMaxBands = 8;

template <bool kMix, class I>
bool FillBands(CCircleInfo<TCirclePixel<I>>* info, I* image, const CCirclePos& pos,
               CMaskTexture8& mt) {
  using P = TCirclePixel<I>;
  using Job = CFillCircleThreadT<I, kMix>;
  if (info == nullptr || image == nullptr) return false;
  TClipFillInfo box;
  if (!CircleBox(pos, image->Width(), image->Height(), &box)) return false;
  const int n = NProperThread(kMaxBands);
  // Rounds the height up to a multiple of n so that all bands are equally tall. With height 300
  // and n = 8 this gives 304 and bands of 38 rows. The sum is 64-bit because a height near
  // INT32_MAX would overflow an int.
  const int64_t hRound = (int64_t{box.height} + n - 1) / n * n;
  const int band = int(hRound / n);
  // box keeps the true height, which later ends the bands; rect carries the rounded one for the
  // tile loops and for Init.
  TClipFillInfo rect = box;
  rect.height = int(std::min<int64_t>(hRound, INT32_MAX));

  // Tiles are made, and counted, here: once per tile, before any job runs. Reading a mask tile
  // counts as a change of it, so each mask tile under the bands is counted once as well.
  const NRECT area(rect.x, rect.y, rect.width, rect.height);
  NRECT cells(area);
  cells.AlignDiv(128);
  for (int r = cells.y; r < cells.y + cells.height; ++r) {
    // Bands do not follow tile edges: with 38-row bands starting at y = 0, the first four all draw
    // into tile row 0. Making the tiles inside the jobs would let several threads create the same
    // one.
    for (int c = cells.x; c < cells.x + cells.width; ++c) image->TileAlloc(c, r);
  }
  if (mt.mask != nullptr) {
    // A mask pixel is the image pixel plus the mask offset, so the mask's tile range can differ
    // from the image's and is worked out separately.
    NRECT mcells(int(int64_t{rect.x} + mt.maskOfsX), int(int64_t{rect.y} + mt.maskOfsY),
                 rect.width, rect.height);
    mcells.AlignDiv(128);
    for (int r = mcells.y; r < mcells.y + mcells.height; ++r) {
      for (int c = mcells.x; c < mcells.x + mcells.width; ++c) {
        // Absent mask tiles are left absent; calling TileAlloc on them would add tiles to a mask
        // that is merely being read.
        if (mt.mask->Tile(c, r) != nullptr) mt.mask->TileAlloc(c, r);
      }
    }
  }
  // Done on the calling thread ahead of the jobs, and skipped for the mix variant.
  if (info->dither && !kMix) CDitherTable::Prepare();

  // The jobs hold pointers into this array and to mt, so both must outlive the run. A fixed array
  // never moves its elements.
  std::array<CFillLineInfo<P>, kMaxBands> fills;
  std::vector<typename Job::Param> jobs;
  jobs.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    fills[size_t(i)].Init(info, &rect, pos.x, pos.y, pos.r);
    const int64_t yBegin = int64_t{box.y} + int64_t{i} * band;
    // Cuts the last bands back to the real box. For height 300 the eighth band starts at row 266
    // and ends at 300, not 304. For height 3 with n = 8 the bands are one row each and the last
    // five are empty.
    const int64_t yEnd = std::min<int64_t>(yBegin + band, int64_t{box.y} + box.height);
    jobs.push_back({&fills[size_t(i)], image, &mt, int32_t(yBegin), int32_t(yEnd)});
  }
  NRun<Job>(jobs);
  return true;
}

}  // namespace

template <class I>
bool FillCircle_MT(CCircleInfo<TCirclePixel<I>>* info, I* image, const CCirclePos& pos,
                   CMaskTexture8& maskTexture) {
  return FillBands<false>(info, image, pos, maskTexture);
}

bool FillCircleMix_MT(CCircleInfo<TBpp64>* info, CImageTile<CImage64, 128>* image,
                      const CCirclePos& pos, CMaskTexture8& maskTexture) {
  return FillBands<true>(info, image, pos, maskTexture);
}

template <class I>
bool FillCircle_Auto(CCircleInfo<TCirclePixel<I>>* info, I* image, const CCirclePos& pos,
                     CMaskTexture8& maskTexture) {
  // Both paths return false for the same null arguments and the same CircleBox result, so callers
  // need not know which one ran.
  if (UseFillCircleMT(pos)) return FillCircle_MT(info, image, pos, maskTexture);
  return FillCircleTile(info, image, pos, maskTexture);
}

bool FillCircleMix_Auto(CCircleInfo<TBpp64>* info, CImageTile<CImage64, 128>* image,
                        const CCirclePos& pos, CMaskTexture8& maskTexture) {
  if (UseFillCircleMT(pos)) return FillCircleMix_MT(info, image, pos, maskTexture);
  return FillCircleMix(info, image, pos, maskTexture);
}

// Instantiates the banded and the switching fill together for one image type. The mix versions are
// ordinary functions and need no entry.
#define KELM_FILL_CIRCLE_AUTO(Image)                                                       \
  template bool FillCircle_MT<CImageTile<Image, 128>>(                                     \
      CCircleInfo<Image::Pixel>*, CImageTile<Image, 128>*, const CCirclePos&,              \
      CMaskTexture8&);                                                                     \
  template bool FillCircle_Auto<CImageTile<Image, 128>>(                                   \
      CCircleInfo<Image::Pixel>*, CImageTile<Image, 128>*, const CCirclePos&, CMaskTexture8&);
KELM_FILL_CIRCLE_AUTO(CImage1)
KELM_FILL_CIRCLE_AUTO(CImage8)
KELM_FILL_CIRCLE_AUTO(CImage16)
KELM_FILL_CIRCLE_AUTO(CImage32)
KELM_FILL_CIRCLE_AUTO(CImage64)
#undef KELM_FILL_CIRCLE_AUTO

bool FillCircleTiled_Test(CCircleInfo<TBpp32>* info, CImageTile<CImage32, 128>* image,
                          CCirclePos pos) {
  if (info == nullptr || image == nullptr) return false;
  TClipFillInfo box;
  if (!CircleBox(pos, image->Width(), image->Height(), &box)) return false;
  NRECT cells(box.x, box.y, box.width, box.height);
  cells.AlignDiv(128);
  TBpp32 half = info->color;
  // Halved with the fraction dropped, so alpha 255 becomes 127.
  half.a = uint8_t(half.a >> 1);
  for (int ty = cells.y; ty < cells.y + cells.height; ++ty) {
    for (int tx = cells.x; tx < cells.x + cells.width; ++tx) {
      if (image->Tile(tx, ty) != nullptr) image->TileAlloc(tx, ty);  // counted as a write
      const NRECT square(tx * 128, ty * 128, 128, 128);
      int inside = 0;
      // Bit 0 of k picks the left or right edge and bit 1 the top or bottom. For tile (0, 0) and
      // centre (64, 64) the corners lie about 90.5 away, so radius 91 contains all four. A corner
      // at exactly r counts as outside.
      for (int k = 0; k < 4; ++k) {
        const double dx = square.x + (k & 1) * 128 - pos.x, dy = square.y + (k >> 1) * 128 - pos.y;
        if (std::sqrt(std::max(0.0, dx * dx + dy * dy)) < pos.r) ++inside;
      }
      // Keeps air dabs off the solid path: a fully covered tile is treated as partly covered and
      // gets the half-alpha colour.
      if (info->air && inside == 4) inside = 1;
      if (inside == 4) {
        // A fully covered tile is set as one colour through the image, with no TileAlloc on this
        // path.
        image->SetTileColor(tx, ty, info->color);
        continue;
      }
      bool touched = inside > 0;
      if (!touched) {
        using circle_detail::TruncFix;
        const int64_t qx[4] = {TruncFix(pos.x), TruncFix(pos.x), TruncFix(pos.x - pos.r - 1),
                               TruncFix(pos.x + pos.r + 1)};
        const int64_t qy[4] = {TruncFix(pos.y - pos.r - 1), TruncFix(pos.y + pos.r + 1),
                               TruncFix(pos.y), TruncFix(pos.y)};
        for (int k = 0; k < 4 && !touched; ++k) {
          touched = qx[k] >= square.x && qx[k] < square.Right() && qy[k] >= square.y &&
                    qy[k] < square.Bottom();
        }
      }
      if (touched) {
        // One flat colour goes over the whole tile, without following the circle's edge. A tile
        // that cannot be allocated is passed over and the function still returns true.
        if (CImage32* t = image->TileAlloc(tx, ty)) t->Fill(half);
      }
    }
  }
  return true;
}

}  // namespace kelm
