// What tools read back from the composite: single pixels, reference rows for fills, the layers
// under a point and the 3D window's background picture. Most composite one row or one tile
// through the compositor with settings chosen for the question; two keep their results in the
// engine's caches until the caller clears them.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/model/vector_object.h"
#include "kelm/base/run.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {

namespace {

constexpr uint32_t kPixelBlack = 0xFF000000u;
constexpr uint32_t kPixelWhite = 0xFFFFFFFFu;
constexpr int kQueryTile = 128;
constexpr int kBand = 64;

std::atomic<bool> g_bandFailForTest{false};

// The settings of PixelGet and CacheLine: the composite on transparency, halftones as density.
CRasterizeOption CacheOption(const CDizovEngine& e) {
  CRasterizeOption o;
  o.solo = e.SoloMode();
  o.ignoreHalftone = true;
  o.bgColor = TBpp32{};
  return o;
}

// Canvas row y composited alone into a one-row image of canvas width; pixel x of it, 0 outside.
TBpp32 RowPixel(const CDizovEngine& e, const CRasterizeOption& o, int x, int y) {
  CImage32 row;
  if (!row.Resize(e.Width(), 1)) return TBpp32{};
  e.raster->RasterizeSlice(&row, nullptr, &o, y, 0);
  return row.PixelGet(x, 0);
}

TBpp32 OverWhite(TBpp32 c) {
  TBpp32 w = TBpp32::FromValue(kPixelWhite);
  PixelSet(&w, &c, 255);
  return w;
}

// Per-pixel blends by layer blend mode, destination-alpha forms; index = mode.
using TPixelFn = void (*)(TBpp32*, const TBpp32*, unsigned char);
constexpr TPixelFn kModeBlend[kBlendModeCount] = {
    nullptr,                  // 0 pass-through: nothing
    &PixelSetDA,              // 1 normal
    &PixelSetMulDA,           // 2 multiply
    &PixelSetAddDA,           // 3 add
    &PixelSetAdd2DA,          // 4 add 2
    &PixelSetSubDA,           // 5 subtract
    &PixelSetInvDA,           // 6 inverse
    &PixelSetDivDA,           // 7 divide
    &PixelSetOverlayDA,       // 8 overlay
    &PixelSetScreenDA,        // 9 screen
    &PixelSetLightDA,         // 10 lighten
    &PixelSetDarkDA,          // 11 darken
    &PixelSetDiffDA,          // 12 difference
    &PixelSetExclusionDA,     // 13 exclusion
    &PixelSetDodgeDA,         // 14 dodge
    &PixelSetBurnDA,          // 15 burn
    &PixelSetDodgeLinearDA,   // 16 linear dodge
    &PixelSetBurnLinearDA,    // 17 linear burn
    &PixelSetSoftLightDA,     // 18 soft light
    &PixelSetHardLightDA,     // 19 hard light
    &PixelSetHslHueDA,        // 20 hue
    &PixelSetHslSaturationDA, // 21 saturation
    &PixelSetHslColorDA,      // 22 colour
    &PixelSetHslLuminosityDA, // 23 luminosity
    &PixelSetHardmixDA,       // 24 hard mix
};

// One band of CacheLine's composite on a slot of the job runner.
struct CBandJob {
  struct Param;
  using ParamOnce = NRunOnceGroup<Param>;
  static void FuncOnce(void* job) { NRunOnceFunc<CBandJob>(job); }
  struct Param {
    const CDizovEngineRaster* raster;
    const CRasterizeOption* option;
    CImage32* band;
    int index;
  };
  static void Func(void* job) {
    int slot = 0, batch = 0, code = 0;
    const auto* p = static_cast<const Param*>(GetParallelFuncParam(job, slot, batch, code));
    // Slot 0 as the serial form, which shares slot 0's buffers and traces nothing.
    p->raster->RasterizeSlice(p->band, nullptr, p->option, p->index, 0, slot == 0 ? -1 : slot);
  }
};

}  // namespace

void CDizovEngine::SetCacheLineBandFailForTest(bool on) { g_bandFailForTest.store(on); }

TBpp32 CDizovEngine::IgnoredColor(TBpp32 c) const {
  return TBpp32::FromValue(ARGB2Y(c) < 128 ? kPixelBlack : kPixelWhite);
}

TBpp64 CDizovEngine::IgnoredColor(TBpp64 c) const {
  return TBpp64::FromValue(ARGB2Y(c) < 0x8000 ? 0xFFFF000000000000ull : ~uint64_t{0});
}

TBpp32 CDizovEngine::PixelGet(int x, int y) {
  if (!InsideCanvas(x, y)) return TBpp32{};
  const int c = x / kQueryTile, r = y / kQueryTile;
  if (pixelCache.Tile(c, r) == nullptr) {
    if (CImage32* t = pixelCache.TileAlloc(c, r)) {
      const CRasterizeOption o = CacheOption(*this);
      raster->RasterizeSlice(t, nullptr, &o, r, -kQueryTile * c);
    }
  }
  return pixelCache.PixelGet(x, y);
}

TBpp32* CDizovEngine::CacheLine(int y, bool withSelection) {
  if (y < 0 || y >= Height() || lineCache == nullptr || y >= lineCacheNum) return nullptr;
  if (lineCache[size_t(y)] != nullptr) return lineCache[size_t(y)];
  // The mask itself, flat cells included: a select-all tints every pixel.
  const CDizovSelect* sel = CurrentSelect();
  const CImageTile<CImage8, 128>* mask = sel != nullptr ? &sel->mask : nullptr;
  // Nothing is composited or cached for a selection that does not exist.
  if (withSelection && mask == nullptr) return nullptr;
  const CRasterizeOption o = CacheOption(*this);
  const int w = Width();
  const int b = y / kBand;
  const int top = b * kBand;
  // The band stays in lineBands and its rows are handed out in place: no copy per row, and the
  // cache holds one block per band.
  if (lineBands == nullptr) {
    lineBandNum = (lineCacheNum + kBand - 1) / kBand;
    lineBands.reset(new (std::nothrow) CImage32[size_t(lineBandNum)]);
    lineBandAhead.reset(new (std::nothrow) uint8_t[size_t(lineBandNum)]());
    if (lineBands == nullptr || lineBandAhead == nullptr) {
      lineBands.reset();
      lineBandAhead.reset();
      lineBandNum = 0;
    }
  }
  CImage32* band = b < lineBandNum ? &lineBands[size_t(b)] : nullptr;
  const bool ahead = band != nullptr && lineBandAhead[size_t(b)] != 0;
  if (g_bandFailForTest.load() || band == nullptr || (!ahead && !band->Resize(w, kBand))) {
    if (band != nullptr) {
      band->Free();
      lineBandAhead[size_t(b)] = 0;
    }
    // Row y alone, so that the answer is the composite and never what the buffer held before.
    CImage32 row;
    if (!row.Resize(w, 1)) return nullptr;
    raster->RasterizeSlice(&row, nullptr, &o, y, 0);
    if (withSelection) {
      CBltInfo<TBpp32> tint;
      tint.type = BLT_ARGB_MOVE;
      BltRect(&tint, row, 0, 0, *mask, 0, y, w, 1);
    }
    std::memcpy(lineBuffer.get(), row.Pixels(), size_t(w) * sizeof(TBpp32));
    return lineBuffer.get();
  }
  if (ahead) {
    lineBandAhead[size_t(b)] = 0;
  } else {
    CompositeBands(b, o);
  }
  if (withSelection) {
    CBltInfo<TBpp32> tint;
    tint.type = BLT_ARGB_MOVE;
    BltRect(&tint, *band, 0, 0, *mask, 0, top, w, kBand);
  }
  for (int k = 0; k < kBand && top + k < Height(); ++k) {
    lineCache[size_t(top + k)] = band->PixelAddressNC(0, k);
  }
  return lineCache[size_t(y)];
}

void CDizovEngine::CompositeBands(int b, const CRasterizeOption& o) {
  // Band b, whose block is sized, and on more threads the free bands nearest it, below first:
  // a fill that reached b mostly goes on into its neighbours, and those composited beside b
  // cost little more time than b alone. Two bands per thread halve the waits for the slowest
  // job of a batch; the look-ahead stays bounded by the thread count, so a small region does
  // not composite the whole canvas.
  const int threads = NMultiThread() ? NMaxThread() : 1;
  const int limit = threads == 1 ? 1 : 2 * threads;
  const int w = Width();
  auto freeBand = [&](int i) {
    return i >= 0 && i < lineBandNum && lineCache[size_t(i) * kBand] == nullptr &&
           lineBandAhead[size_t(i)] == 0 && lineBands[size_t(i)].Resize(w, kBand);
  };
  std::vector<CBandJob::Param> jobs{{raster.get(), &o, &lineBands[size_t(b)], b}};
  // The next band in one direction joins while it is free; the first that is not (or the
  // canvas edge) ends that direction (-1).
  auto take = [&](int& next, int step) {
    if (next < 0 || int(jobs.size()) >= limit) return;
    if (!freeBand(next)) {
      next = -1;
      return;
    }
    jobs.push_back({raster.get(), &o, &lineBands[size_t(next)], next});
    next += step;
  };
  for (int below = b + 1, above = b - 1; int(jobs.size()) < limit && (below >= 0 || above >= 0);) {
    take(below, 1);
    take(above, -1);
  }
  if (jobs.size() == 1) {
    raster->RasterizeSlice(jobs[0].band, nullptr, &o, b, 0);
    return;
  }
  raster->PrepareSlices(&o);
  NRun_Once<CBandJob>(jobs, threads);
  for (size_t k = 1; k < jobs.size(); ++k) lineBandAhead[size_t(jobs[k].index)] = 1;
}

TBpp32 CDizovEngine::PixelGetSpoit(int x, int y, bool ignoreColor, bool ignoreDraft,
                                   bool transparent) const {
  if (transparent && OutsideCanvas(x, y)) return TBpp32{};
  CRasterizeOption o;
  o.solo = SoloMode();
  o.ignoreHalftone = true;
  o.forceBlack = ignoreColor;
  o.showDraft = !ignoreDraft;
  o.SetBGColor(this);
  const TBpp32 p = RowPixel(*this, o, x, y);
  if (p.a > 0 || !transparent) return OverWhite(p);
  return p;
}

TBpp32 CDizovEngine::PixelGetBucket(int x, int y) {
  CRasterizeOption o;
  o.solo = SoloMode();
  o.ignoreHalftone = true;
  o.SetBGColor(this);
  return RowPixel(*this, o, x, y);
}

TBpp32 CDizovEngine::PixelGetBucketProtect(int x, int y) const {
  CRasterizeOption o;
  o.solo = SoloMode();
  o.ignoreHalftone = true;
  o.forceBlackWhite = true;
  return RowPixel(*this, o, x, y);
}

void CDizovEngine::PixelSet(TBlendMode mode, TBpp32* dst, const TBpp32* src,
                            unsigned char opacity) const {
  if (dst == nullptr || src == nullptr) return;
  if (mode < 1 || mode >= kBlendModeCount) return;
  kModeBlend[mode](dst, src, opacity);
}

TBpp32 CDizovEngine::PixelGetBitmap(int x, int y) const {
  TBpp32 acc = checkerBG ? TBpp32{} : bgColor;
  if (OutsideCanvas(x, y)) return acc;
  const bool anime = animation->Enabled();
  for (int i = 0; i < layers.num; ++i) {
    const CDizovLayer& l = *layers.items[i];
    if (!LayerVisible(i) || (anime && !animation->LayerVisible(i)) || l.Masking()) continue;
    const uint32_t a = l.Alpha();
    if (a == 0) continue;
    const int lx = x - l.OfsX(), ly = y - l.OfsY();
    // A colour pixel keeps its own alpha and is blended at the layer's opacity, as the
    // compositor does; density and bits paint the layer colour.
    if (l.Is64Bpp() || l.Is32Bpp() || l.IsVector()) {
      const TBpp32 p = l.Is64Bpp() ? Bpp32(l.img64.PixelGet(lx, ly)) : l.img32.PixelGet(lx, ly);
      if (p.a == 0) continue;
      PixelSet(l.Mode(), &acc, &p, uint8_t(a));
    } else if (l.Is8Bpp()) {
      const uint32_t d = l.img8.PixelGet(lx, ly).v;
      if (d == 0) continue;
      const TBpp32 c = l.Color();
      PixelSet(l.Mode(), &acc, &c, uint8_t(Div255(d * a)));
    } else if (l.Is1Bpp()) {
      if ((l.img1.PixelGet(lx, ly).v & 1) == 0) continue;
      const TBpp32 c = l.Color();
      PixelSet(l.Mode(), &acc, &c, uint8_t(a));
    }
  }
  return OverWhite(acc);
}

namespace {

// A layer's own pixel at canvas (x, y) by its kind; a position outside its image reads 0, no
// pixel.
bool HasOwnPixel(const CDizovEngine& e, CDizovLayer& l, int x, int y) {
  const int lx = x - l.OfsX(), ly = y - l.OfsY();
  if (l.Is64Bpp()) return l.img64.PixelGet(lx, ly).a > 0;
  if (l.Is32Bpp()) return l.img32.PixelGet(lx, ly).a > 0;
  if (l.Is8Bpp()) return l.img8.PixelGet(lx, ly).v > 0;
  if (l.Is1Bpp()) return (l.img1.PixelGet(lx, ly).v & 1) != 0;
  if (l.IsText()) {
    const int tx = lx - l.Text().OfsX(), ty = ly - l.Text().OfsY();
    return l.img32.PixelGet(tx, ty).a > 0;
  }
  if (l.IsVector()) {
    if (x < 0 || x >= e.Width()) return false;
    // The visible objects drawn for row y alone, as the compositor draws them at scale 1.
    CImageTile<CImage32, 128> row;
    row.Resize(e.Width(), 1);
    for (int k = 0; k < l.Vector().Num(); ++k) {
      CDizovVector* v = l.Vector().Object(k);
      if (v == nullptr || !v->prop.visible) continue;
      CRenderVectorInfo info;
      info.originY = -y;
      info.aa = l.AA();
      CDizovVectorCache cache;
      v->GetVectorCache(cache, &info);
      v->RenderObject(&row, &info, cache, 0, 0);
    }
    return row.PixelGet(x, 0).a > 0;
  }
  return false;
}

}  // namespace

bool CDizovEngine::PixelGetExist(int x, int y, bool skipDraft, std::vector<int>& out) {
  if (OutsideCanvas(x, y)) return false;
  for (int i = layers.num - 1; i >= 0; --i) {
    CDizovLayer& l = *layers.items[i];
    if (l.Alpha() == 0 || !LayerVisible(i) || (skipDraft && LayerDraft(i)) || l.IsFolder() ||
        l.Masking()) {
      continue;
    }
    if (l.ClippingOrMasking()) {
      CDizovLayer* base = nullptr;
      for (int k = i - 1; k >= 0; --k) {
        CDizovLayer* b = layers.items[k];
        if (b->ParentID() != l.ParentID() || b->ClippingOrMasking()) continue;
        base = b;
        break;
      }
      if (base != nullptr && (!base->Visible() || !HasOwnPixel(*this, *base, x, y))) continue;
    }
    int material = -1;
    if (l.Overlay().Exists() && l.Overlay().GetPixel(x, y, &material).a > 0) {
      out.push_back(i);
      continue;
    }
    if (HasOwnPixel(*this, l, x, y)) out.push_back(i);
  }
  return !out.empty();
}

void CDizovEngine::GetOverlay3D(const NRECT& src, const NRECT& dst, CImage32& image) {
  if (!image.Resize(dst.width, dst.height) || dst.width <= 0 || dst.height <= 0) return;
  for (int i = 0; i < dst.height; ++i) {
    const int sy = int(src.y + int64_t(i) * src.height / dst.height);
    for (int j = 0; j < dst.width; ++j) {
      const int sx = int(src.x + int64_t(j) * src.width / dst.width);
      image.PixelSetNC(j, i, PixelGetBitmap(sx, sy));
    }
  }
}

}  // namespace kelm
