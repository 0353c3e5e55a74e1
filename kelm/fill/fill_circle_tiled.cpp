#include "kelm/fill/fill_circle_tiled.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "kelm/base/airbrush_table.h"
#include "kelm/base/sys.h"
#include "kelm/fill/fill_air_weights.h"
#include "kelm/fill/fill_circle_small_shape.h"

namespace kelm {

using circle_detail::CircleBox;
using circle_detail::TruncFix;

namespace {

template <class P>
bool IsZero(const P& p) {
  if constexpr (std::is_same_v<P, TBpp32> || std::is_same_v<P, TBpp64>) {
    return p.Value() == 0;
  } else {
    return p.v == 0;
  }
}

// The falloff table of the last soft dab drawn on this thread, with its weights at the dab's
// opacity as words. The dabs of a stroke mostly share radius, curve, power and opacity, and the
// table costs an exponential per entry, so it is built again only when one of them changes (the
// words when the table or the opacity does). The jobs of a dab only read them.
struct CachedFalloff {
  const uint64_t* table = nullptr;
  const CAirWords* words = nullptr;
  const CAirWords* entries = nullptr;
  bool made = false;  // the table was built for this call
};
CachedFalloff CachedTable(double r, int scale, int kind, double power, uint32_t base,
                          TAirWeight weight) {
  struct Cache {
    double r = -1.0, power = 0.0;
    int scale = 0, kind = 0;
    CAirBrushTable table;
    bool wordsMade = false;
    CAirWords words;
    CAirWords entries;
  };
  thread_local Cache cache;
  bool made = false;
  if (cache.table.table == nullptr || cache.r != r || cache.scale != scale ||
      cache.kind != kind || cache.power != power) {
    made = true;
    cache.table.Create(r, scale, kind, power);
    cache.r = r;
    cache.scale = scale;
    cache.kind = kind;
    cache.power = power;
    cache.wordsMade = false;
    cache.entries.Make(cache.table.table, cache.table.count, 0, TAirWeight::kEntry);
  }
  if (!cache.wordsMade || cache.words.base != base || cache.words.kind != weight) {
    cache.words.Make(cache.table.table, cache.table.count, base, weight);
    cache.words.base = base;
    cache.words.kind = weight;
    cache.wordsMade = true;
  }
  return {cache.table.table, cache.words.count > 0 ? &cache.words : nullptr,
          cache.entries.count > 0 ? &cache.entries : nullptr, made};
}

// Whether a tile corner at squared distance d2 from the centre is inside the dab: its rounded
// square root below r. Well inside or outside r^2 the square root cannot land on the other side
// of r (rounding moves it by 2^-53 of itself, r^2 is rounded alike), so only corners near the
// circle take it. rrIn and rrOut: r^2 kCornerIn and r^2 kCornerOut where r^2 is a normal double,
// else -1 and 0, so that every corner takes it.
constexpr double kCornerIn = 1.0 - 0x1p-30, kCornerOut = 1.0 + 0x1p-30;
inline bool CornerInside(double d2, double r, double rrIn, double rrOut) {
  if (d2 < rrIn) return true;
  if (d2 > rrOut && rrOut > 0.0) return false;
  return (d2 > 0.0 ? std::sqrt(d2) : 0.0) < r;
}

struct TiledJob {
  int tx, ty;
  int whole;
};

// A small dab's tiles on one thread: 64- and 16-bit rows are walked across the tiles at once (see
// FillSmallRows, FillSmallMixRows), the counted dabs' 8- and 16-bit tiles share their set-up
// (FillSmallCountedRows); false when the tiles are to be filled one by one.
template <class Param>
bool FillSmallDab(const std::vector<Param>& params) {
  using Tile = std::remove_pointer_t<decltype(Param::tile)>;
  if constexpr (std::is_same_v<Tile, CImage64> || std::is_same_v<Tile, CImage16> ||
                std::is_same_v<Tile, CImage8>) {
    const size_t n = params.size();
    if (n < 2 || n > 4 || params[0].param.r >= 50.0) return false;
    Tile* tiles[4];
    const CFillCircleTiledParam* prms[4];
    for (size_t i = 0; i < n; ++i) {
      tiles[i] = params[i].tile;
      prms[i] = &params[i].param;
    }
    if constexpr (std::is_same_v<Tile, CImage8>) {
      return CFillCircleTiledUtil::FillSmallCountedRows(params[0].info, tiles, prms, int(n));
    } else {
      // The soft dabs above radius 3 (the airbrush's) go to the rows walk straight away.
      if constexpr (std::is_same_v<Tile, CImage16>) {
        if ((!params[0].info->air || params[0].param.r <= 3.0) &&
            CFillCircleTiledUtil::FillSmallCountedRows(params[0].info, tiles, prms, int(n))) {
          return true;
        }
      }
      if (CFillCircleTiledUtil::FillSmallRows(params[0].info, tiles, prms, int(n))) return true;
      if constexpr (std::is_same_v<Tile, CImage64>) {
        return CFillCircleTiledUtil::FillSmallMixRows(params[0].info, tiles, prms, int(n));
      }
      return false;
    }
  } else {
    (void)params;
    return false;
  }
}

}  // namespace

// kTimed: the three step timers run. A small dab's steps take well under a microsecond, about
// what a clock reading costs here, so callers that drop the result skip them.
template <bool kTimed, class I, class M>
bool FillCircleTiledImpl(CCircleInfo<TCirclePixel<I>>* info, I* image, const CCirclePos& pos,
                         const CMaskTexture<M>& mt, CFillCircleTiledResult& result) {
  using P = TCirclePixel<I>;
  using Job = CFillCircleTiledThread<I>;
  result = CFillCircleTiledResult{};
  if (info == nullptr || image == nullptr) return false;
  TClipFillInfo box;
  if (!CircleBox(pos, image->Width(), image->Height(), &box)) return false;
  const NRECT clipped(box.x, box.y, box.width, box.height);
  NRECT cells(clipped);
  cells.AlignDiv(128);
  result.coveredTiles = int32_t(int64_t{cells.width} * cells.height);

  P flat = info->color;
  CFillCircleTiledUtil::ApplyAlpha(flat, info);
  const bool plain = !info->dither && !info->above && !info->mix && !info->lockAlpha;
  const bool opaque = uint32_t(info->alpha) == CircleFull<P>();
  const double x = pos.x, y = pos.y, r = pos.r;
  const bool rounded = r > 0x1p-400 && r < 0x1p400;  // r^2 in normal doubles
  const double rrIn = rounded ? r * r * kCornerIn : -1.0;
  const double rrOut = rounded ? r * r * kCornerOut : 0.0;

  // The five probes that catch a dab reaching into a tile without covering a corner of it:
  // the centre and one pixel beyond each extreme point.
  const int64_t probeX[5] = {TruncFix(x), TruncFix(x), TruncFix(x), TruncFix(x - r - 1),
                             TruncFix(x + r + 1)};
  const int64_t probeY[5] = {TruncFix(y), TruncFix(y - r - 1), TruncFix(y + r + 1), TruncFix(y),
                             TruncFix(y)};

  // Reused from dab to dab on this thread: a stroke's small dabs should not pay two
  // allocations each.
  thread_local std::vector<TiledJob> list;
  list.clear();
  uint64_t t0 = kTimed ? NTick() : 0;
  for (int ty = cells.y; ty < cells.y + cells.height; ++ty) {
    for (int tx = cells.x; tx < cells.x + cells.width; ++tx) {
      const bool hasTile = image->Tile(tx, ty) != nullptr;
      const P cellColor = image->Color(tx, ty);
      if (hasTile) image->TileAlloc(tx, ty);  // reading a tile counts as a change
      const int64_t x0 = int64_t{tx} * 128, y0 = int64_t{ty} * 128;
      int inside = 0;
      for (int k = 0; k < 4; ++k) {
        const double dx = double(x0 + (k & 1) * 128) - x, dy = double(y0 + (k >> 1) * 128) - y;
        if (CornerInside(dx * dx + dy * dy, r, rrIn, rrOut)) ++inside;
      }
      int whole = 0;
      if (inside == 0) {
        bool touched = false;
        for (int k = 0; k < 5 && !touched; ++k) {
          touched = probeX[k] >= x0 && probeX[k] < x0 + 128 && probeY[k] >= y0 &&
                    probeY[k] < y0 + 128;
        }
        if (!touched) {
          ++result.skippedTiles;
          continue;
        }
      } else if (inside == 4 && !info->air && !info->mix) {
        bool maskFull = true;
        if (mt.mask != nullptr) {
          if (mt.mask->Tile(tx, ty) != nullptr) {
            mt.mask->TileAlloc(tx, ty);  // read: counted
            maskFull = false;
          } else {
            maskFull = mt.mask->Color(tx, ty).v == 255;
          }
        }
        const bool flatFillable = plain && mt.texture == nullptr && maskFull;
        const bool empty = !hasTile && IsZero(cellColor);
        if (opaque || empty) {
          if (flatFillable) {
            image->SetTileColor(tx, ty, flat);
            ++result.flatTiles;
            continue;
          }
        } else {
          whole = flatFillable ? 1 : 0;
        }
      }
      list.push_back({tx, ty, whole});
      ++result.jobTiles;
    }
  }
  uint64_t t1 = kTimed ? NTick() : 0;
  result.classifyTime = int64_t(t1 - t0);

  // The table's timer runs only when a table is built, not when the last one is used again: a
  // small dab costs about as much as a clock reading or two.
  CachedFalloff falloff;
  t0 = t1;
  if (info->air && !CFillCircleTiledUtil::UseFloat(r)) {
    // The words serve the runs of tiles without a mask, weighted as the kernels weigh them.
    const uint32_t alpha = uint32_t(info->alpha);
    const TAirWeight weight = alpha == CircleFull<P>() ? TAirWeight::kEntry
                              : CircleFull<P>() == 255u ? TAirWeight::kScale8
                                                        : TAirWeight::kScale16;
    falloff = CachedTable(r, int(CircleFull<P>()), info->airType, info->airPower, alpha, weight);
    if (kTimed && falloff.made) t0 = NTick();
  }
  result.tableTime = int64_t(t0 - t1);

  // A small dab's rows are worked out once for all the tiles it touches.
  // Tiles filled one by one do not need it for dabs whose counts come from a block (only the
  // 64-bit walk across tiles does).
  const CSmallDabShape* shape = nullptr;
  const bool counted = CFillCircleTiledUtil::SmallCounted(
      r, circle_detail::SampleGrid(info->sample), circle_detail::AtLeast1(info->sampleStepX),
      circle_detail::AtLeast1(info->sampleStepY));
  if (!list.empty() && r < 50.0 && (std::is_same_v<P, TBpp64> || !counted)) {
    shape = SmallDabShape(x, y, r, circle_detail::SampleGrid(info->sample));
  }

  thread_local std::vector<typename Job::Param> params;
  params.clear();
  for (const TiledJob& j : list) {
    const CImage8* maskTile = nullptr;
    uint8_t maskFlat = 255;
    if (mt.mask != nullptr) {
      maskTile = mt.mask->Tile(j.tx, j.ty);
      if (maskTile != nullptr) {
        mt.mask->TileAlloc(j.tx, j.ty);  // read: counted
      } else {
        maskFlat = mt.mask->Color(j.tx, j.ty).v;
        if (maskFlat == 0) continue;  // nothing shows through: no tile is made
      }
      if (maskTile != nullptr) maskFlat = mt.mask->Color(j.tx, j.ty).v;
    }
    auto* tile = image->TileAlloc(j.tx, j.ty);
    if (tile == nullptr) continue;
    CFillCircleTiledParam prm;
    prm.tileX = j.tx * 128;
    prm.tileY = j.ty * 128;
    prm.x = x;
    prm.y = y;
    prm.r = r;
    NRECT local(clipped.x - prm.tileX, clipped.y - prm.tileY, clipped.width, clipped.height);
    const NRECT square(0, 0, 128, 128);
    prm.clip = NRECT::And(&local, &square);
    prm.whole = j.whole;
    prm.airTable = falloff.table;
    prm.airWords = falloff.words;
    prm.airEntries = falloff.entries;
    prm.maskTile = maskTile;
    prm.maskFlat = maskFlat;
    prm.texture = mt.texture;
    prm.textureOfsX = mt.textureOfsX;
    prm.textureOfsY = mt.textureOfsY;
    prm.textureOp = mt.textureMode;
    prm.textureEffect = mt.textureStrength;
    prm.shape = shape;
    params.push_back({info, tile, prm});
  }
  // A dab under radius 64 is under about 15 us of work, which no hand-off pays for; above it the
  // runner, which measures the jobs, decides (a radius-128 dab on a tile corner has 12 tiles).
  if (result.parallel && params.size() >= 2 && r >= 64.0) {
    // Loaded tiles first and no more groups than loaded tiles: dealt by index, a radius-128 dab's 4
    // loaded tiles among 8 slivers woke 7 workers for 4 tiles' work, and grouped unevenly.
    const auto area = [](const typename Job::Param& p) { return int64_t{p.param.clip.width} * p.param.clip.height; };
    std::sort(params.begin(), params.end(),
              [&area](const typename Job::Param& a, const typename Job::Param& b) { return area(a) > area(b); });
    int loaded = 0;
    for (const auto& p : params) loaded += area(p) >= 64 * 64 ? 1 : 0;
    NRun_Once<Job>(params, std::max(loaded, 2));
    result.threads = NMaxThread();
  } else if (!FillSmallDab(params)) {
    for (auto& p : params) CFillCircleTiledUtil::Fill(p.info, p.tile, p.param);
  }
  result.fillTime = kTimed ? int64_t(NTick() - t0) : 0;
  return true;
}

template <class I, class M>
bool FillCircleTiled(CCircleInfo<TCirclePixel<I>>* info, I* image, const CCirclePos& pos,
                     const CMaskTexture<M>& mt, CFillCircleTiledResult& result) {
  return FillCircleTiledImpl<true>(info, image, pos, mt, result);
}

template <class I, class M>
bool FillCircleTiled(CCircleInfo<TCirclePixel<I>>* info, I* image, const CCirclePos& pos,
                     const CMaskTexture<M>& mt) {
  CFillCircleTiledResult result;
  return FillCircleTiledImpl<false>(info, image, pos, mt, result);
}

#define KELM_FILL_CIRCLE_TILED(Image)                                                        \
  template bool FillCircleTiled<CImageTile<Image, 128>, CTiledImage8>(                       \
      CCircleInfo<Image::Pixel>*, CImageTile<Image, 128>*, const CCirclePos&,                \
      const CMaskTexture8&, CFillCircleTiledResult&);                                        \
  template bool FillCircleTiled<CImageTile<Image, 128>, CTiledImage8>(                       \
      CCircleInfo<Image::Pixel>*, CImageTile<Image, 128>*, const CCirclePos&,                \
      const CMaskTexture8&);
KELM_FILL_CIRCLE_TILED(CImage8)
KELM_FILL_CIRCLE_TILED(CImage16)
KELM_FILL_CIRCLE_TILED(CImage32)
KELM_FILL_CIRCLE_TILED(CImage64)
#undef KELM_FILL_CIRCLE_TILED

}  // namespace kelm
