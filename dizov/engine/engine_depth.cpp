// Layer depth conversion: a layer changes kind and its pixels move to the image of the new
// depth; three whole-layer conversions of the active layer (alpha onto white, brightness to
// alpha, a halftone screen fixed into pixels); sweeps over the stack and the document's channel
// depth change.
//
// Conversions walk the source image cell by cell: a cell without block converts its flat colour
// once, a cell with block row by row, and the new cell is only given a block when something in
// it is not zero.
#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/model/layer_text.h"
#include "dizov/model/layer_vector.h"
#include "kelm/base/target_clones.h"
#include "kelm/filter/halftone_update.h"
#include "kelm/image/img_filter.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace {

constexpr int kCell = 128;

template <class Tiled>
using PixelOf = typename Tiled::PixelType;

template <class P>
bool IsZero(const P& p) {
  return p == P{};
}

template <class P, class Tile>
P* RowOf(Tile* t, int y) {
  using B = std::conditional_t<std::is_const_v<Tile>, const uint8_t, uint8_t>;
  return reinterpret_cast<P*>(reinterpret_cast<B*>(t->Pixels()) + ptrdiff_t{y} * t->BytesPerRow());
}

// dst takes src's size (and so is emptied); row converts n source pixels of image row y from
// image column x0: row(const SP* s, DP* d, int n, int x0, int y). Without kPositional the
// result of a pixel depends on its value alone, so a flat cell converts one pixel. Rows of
// whole-byte pixels are read from the source tile and written into the new tile in place;
// 1-bit rows go through one unpacked row.
template <bool kPositional, class SrcTiled, class DstTiled, class Row>
void ConvertCells(const SrcTiled& src, DstTiled& dst, Row row, TProgressCallback progress) {
  using SP = PixelOf<SrcTiled>;
  using DP = PixelOf<DstTiled>;
  constexpr bool kPackedIn = std::is_same_v<SP, TBpp1>;
  constexpr bool kPackedOut = std::is_same_v<DP, TBpp1>;
  const int w = src.Width(), h = src.Height();
  dst.Resize(w, h);
  std::array<SP, kCell> in;
  std::array<DP, kCell> out;
  for (int r = 0; r < src.Rows(); ++r) {
    const int rows = std::min(kCell, h - r * kCell);
    for (int c = 0; c < src.Columns(); ++c) {
      const int cols = std::min(kCell, w - c * kCell);
      const SP flat = src.Color(c, r);
      const auto* st = src.Tile(c, r);
      if (st == nullptr) {
        if constexpr (!kPositional) {
          DP v{};
          row(&flat, &v, 1, c * kCell, r * kCell);
          if (!IsZero(v)) dst.SetTileColor(c, r, v);
          continue;
        }
        if (IsZero(flat)) continue;
        in.fill(flat);
      }
      auto* t = dst.TileAllocForOverwrite(c, r);
      if (t == nullptr) continue;
      bool any = false;
      for (int y = 0; y < kCell; ++y) {
        DP* d = kPackedOut ? out.data() : RowOf<DP>(t, y);
        int n = 0;
        if (y < rows) {
          n = cols;
          const SP* s = in.data();
          if (st != nullptr) {
            if constexpr (kPackedIn) {
              for (int x = 0; x < cols; ++x) in[x] = st->PixelGet(x, y);
            } else {
              s = RowOf<const SP>(st, y);
            }
          }
          row(s, d, cols, c * kCell, r * kCell + y);
          for (int x = 0; x < cols && !any; ++x) any = !IsZero(d[x]);
        }
        // Beyond the image edge the new tile holds zero, as a tile made from an empty cell.
        std::fill(d + n, d + kCell, DP{});
        if constexpr (kPackedOut) {
          for (int x = 0; x < kCell; ++x) t->PixelSetNC(x, y, out[x]);
        }
      }
      if (!any) dst.ClearTile(c, r);
    }
    CallbackPercent(progress, r * kCell + rows - 1, h);
  }
}

// The colour c drawn with opacity o by normal blending with destination alpha onto an empty
// pixel: what every density of a single-channel layer becomes in a colour layer.
template <class P>
P PaintOnEmpty(P c, TBltChannel<P> o) {
  CBltInfo<P> info;
  info.type = BLT_NORMAL_DA;
  info.color = c;
  info.opacity = o;
  P px{};
  GetFillFunc(&info)(&info, &px, 0, 1);
  return px;
}

// s drawn over opaque white by normal blending with destination alpha at full opacity.
template <class P>
void OverWhite(const P* s, P* out, int n) {
  CBltInfo<P> info;
  info.type = BLT_NORMAL_DA;
  P white;
  white.SetValue(~decltype(white.Value()){0});
  std::fill_n(out, n, white);
  GetBltFunc(&info, s)(&info, out, s, n);
}

// (255 - luma) at opacity a, rounded down: the density of a colour pixel.
constexpr uint8_t DensityOf(unsigned dark, unsigned a) { return uint8_t(dark * a / 255); }

// DensityOf(255 - ARGB2Y(s), alpha) for a row of 32-bit pixels, in a form that vectorises: the
// luma's Div65535 taken in 32 bits (the weighted sum stays below 2^24), and x / 255 as
// (x + 1 + (x >> 8)) >> 8, exact for every x up to 255 * 255. Tests compare it with the plain
// rule over random pixels. It is most of a whole-layer conversion, so it takes the widest
// vector body the processor has.
VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void DensityRow32(const TBpp32* s, TBpp8* d, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t t = 19595u * s[i].r + 38469u * s[i].g + 7471u * s[i].b;
    const uint32_t y = (t + ((t + 1) >> 16) + 1) >> 16;
    const uint32_t x = (255u - y) * s[i].a;
    d[i].v = uint8_t((x + 1 + (x >> 8)) >> 8);
  }
}

template <class Tiled>
void OptimizeAll(Tiled& img) {
  for (int r = 0; r < img.Rows(); ++r)
    for (int c = 0; c < img.Columns(); ++c) img.OptimizeTile(c, r, true);
}

}  // namespace

// The frame every kind conversion shares; fill moves the pixels into the image of the new kind.
template <class Fill>
static void ConvertFrame(CDizovEngine* e, CDizovLayer* layer, TLayerType to, Fill fill) {
  const TLayerType from = layer->Type();
  e->working = true;
  const unsigned long long count = layer->MaxTileEditCount();
  layer->SetType(to);
  if (to == LAYER_8BPP || to == LAYER_1BPP) layer->SetProtectAlpha(false);
  layer->Edit();
  fill(from);
  layer->SetTileEditCount(count + 1);
  layer->Optimize();
  layer->ClearUnusedBuffer();
  e->UpdateCopy();
  switch (to) {
    case LAYER_64BPP: layer->mip64.source = &layer->img64, layer->mip64.ResizeLevels(); break;
    case LAYER_32BPP: layer->mip32.source = &layer->img32, layer->mip32.ResizeLevels(); break;
    case LAYER_8BPP: layer->mip8.source = &layer->img8, layer->mip8.ResizeLevels(); break;
    case LAYER_1BPP: layer->mip1.source = &layer->img1, layer->mip1.ResizeLevels(); break;
    default: break;
  }
  layer->OnUpdate();
  if (to == LAYER_8BPP) layer->Overlay().Convert8bpp();
  if (to == LAYER_1BPP) layer->Overlay().Convert1bpp();
  if (to == LAYER_8BPP || to == LAYER_1BPP) layer->Overlay().Update();
  e->working = false;
}

// Text, vector and pen layers hold their pixels as a rendering in the 32-bit image: they become
// 32-bit layers first, so that a conversion to another depth carries that rendering over
// instead of leaving an empty image.
static void RasterizeShape(CDizovEngine* e, CDizovLayer* layer, TProgressCallback progress) {
  if (layer->IsText() || layer->IsVector() || layer->IsPen()) {
    e->ConvertLayerTo32bpp(layer, progress);
  }
}

// An 8-bit layer with a built screen shows its 1-bit pattern instead of its densities.
static bool ShowsBits(const CDizovLayer* layer, TLayerType from) {
  return from == LAYER_1BPP || (from == LAYER_8BPP && layer->halftoneData.Type() != 0);
}

void CDizovEngine::ConvertLayerTo64bpp(CDizovLayer* layer, TProgressCallback progress) {
  if (layer == nullptr || layer->Type() == LAYER_64BPP) return;
  RasterizeShape(this, layer, progress);
  ConvertFrame(this, layer, LAYER_64BPP, [&](TLayerType from) {
    const TBpp64 c = Bpp64(layer->Color());
    if (ShowsBits(layer, from)) {
      ConvertCells<false>(layer->img1, layer->img64, [c](const TBpp1* s, TBpp64* d, int n, int, int) {
        for (int i = 0; i < n; ++i) d[i] = (s[i].v & 1) != 0 ? c : TBpp64{};
      }, progress);
    } else if (from == LAYER_8BPP) {
      // Density d paints at d * 256 on the 16-bit scale, so 255 reaches 65280.
      std::array<TBpp64, 256> table;
      for (int d = 0; d < 256; ++d) table[d] = d == 0 ? TBpp64{} : PaintOnEmpty(c, uint16_t(d << 8));
      ConvertCells<false>(layer->img8, layer->img64, [&](const TBpp8* s, TBpp64* d, int n, int, int) {
        for (int i = 0; i < n; ++i) d[i] = table[s[i].v];
      }, progress);
    } else if (from == LAYER_16BPP) {
      ConvertCells<false>(layer->img16, layer->img64, [c](const TBpp16* s, TBpp64* d, int n, int, int) {
        for (int i = 0; i < n; ++i) d[i] = s[i].v == 0 ? TBpp64{} : PaintOnEmpty(c, s[i].v);
      }, progress);
    } else if (from == LAYER_32BPP) {
      ConvertCells<false>(layer->img32, layer->img64, [](const TBpp32* s, TBpp64* d, int n, int, int) {
        for (int i = 0; i < n; ++i) d[i] = s[i].a > 0 ? Bpp64(s[i]) : TBpp64{};
      }, progress);
    }
  });
}

void CDizovEngine::ConvertLayerTo32bpp(CDizovLayer* layer, TProgressCallback progress) {
  if (layer == nullptr || layer->Type() == LAYER_32BPP) return;
  ConvertFrame(this, layer, LAYER_32BPP, [&](TLayerType from) {
    const TBpp32 c = layer->Color();
    std::array<TBpp32, 256> table;
    for (int d = 0; d < 256; ++d) table[d] = d == 0 ? TBpp32{} : PaintOnEmpty(c, uint8_t(d));
    if (ShowsBits(layer, from)) {
      ConvertCells<false>(layer->img1, layer->img32, [c](const TBpp1* s, TBpp32* d, int n, int, int) {
        for (int i = 0; i < n; ++i) d[i] = (s[i].v & 1) != 0 ? c : TBpp32{};
      }, progress);
    } else if (from == LAYER_8BPP) {
      ConvertCells<false>(layer->img8, layer->img32, [&](const TBpp8* s, TBpp32* d, int n, int, int) {
        for (int i = 0; i < n; ++i) d[i] = table[s[i].v];
      }, progress);
    } else if (from == LAYER_16BPP) {
      ConvertCells<false>(layer->img16, layer->img32, [&](const TBpp16* s, TBpp32* d, int n, int, int) {
        for (int i = 0; i < n; ++i) d[i] = table[s[i].v >> 8];
      }, progress);
    } else if (from == LAYER_64BPP) {
      ConvertCells<false>(layer->img64, layer->img32, [](const TBpp64* s, TBpp32* d, int n, int, int) {
        for (int i = 0; i < n; ++i) d[i] = IsZero(s[i]) ? TBpp32{} : Bpp32(s[i]);
      }, progress);
    } else if (from == LAYER_TEXT) {
      CImageTile<CImage32, 128> scratch;
      scratch.Resize(layer->img32.Width(), layer->img32.Height());
      for (int r = 0; r < scratch.Rows(); ++r)
        for (int col = 0; col < scratch.Columns(); ++col) scratch.CopyTile(col, r, layer->img32);
      layer->Resize(Width(), Height());
      CBltInfo<TBpp32> info;
      info.type = BLT_NORMAL_DA;
      BltRect(&info, layer->img32, layer->Text().OfsX(), layer->Text().OfsY(), scratch, 0, 0,
              scratch.Width(), scratch.Height());
    } else if (from == LAYER_VECTOR) {
      layer->img32.Resize(Width(), Height());
      layer->Vector().RenderObjects(Width(), Height(), &layer->img32, layer->AA());
    }
  });
}

void CDizovEngine::ConvertLayerTo8bpp(CDizovLayer* layer, bool colorAsDensity,
                                     TProgressCallback progress) {
  if (layer == nullptr || layer->Type() == LAYER_8BPP) return;
  RasterizeShape(this, layer, progress);
  ConvertFrame(this, layer, LAYER_8BPP, [&](TLayerType from) {
    if (from == LAYER_1BPP) {
      uint8_t v = 255;
      if (colorAsDensity) {
        v = uint8_t(255 - ARGB2Y(layer->Color()));
        layer->SetColor(TBpp32::FromValue(0xFF000000u));
      }
      ConvertCells<false>(layer->img1, layer->img8, [v](const TBpp1* s, TBpp8* d, int n, int, int) {
        for (int i = 0; i < n; ++i) d[i].v = (s[i].v & 1) != 0 ? v : 0;
      }, progress);
    } else if (from == LAYER_32BPP) {
      ConvertCells<false>(layer->img32, layer->img8, [](const TBpp32* s, TBpp8* d, int n, int, int) {
        DensityRow32(s, d, n);
      }, progress);
    } else if (from == LAYER_64BPP) {
      ConvertCells<false>(layer->img64, layer->img8, [](const TBpp64* s, TBpp8* d, int n, int, int) {
        for (int i = 0; i < n; ++i) {
          d[i].v = DensityOf(unsigned(65535u - ARGB2Y(s[i])) >> 8, unsigned(s[i].a) >> 8);
        }
      }, progress);
    } else if (from == LAYER_16BPP) {
      ConvertCells<false>(layer->img16, layer->img8, [](const TBpp16* s, TBpp8* d, int n, int, int) {
        for (int i = 0; i < n; ++i) d[i] = Bpp8(s[i]);
      }, progress);
    }
  });
}

void CDizovEngine::ConvertLayerTo1bpp(CDizovLayer* layer, TProgressCallback progress) {
  if (layer == nullptr || layer->Type() == LAYER_1BPP) return;
  RasterizeShape(this, layer, progress);
  ConvertFrame(this, layer, LAYER_1BPP, [&](TLayerType from) {
    if (from == LAYER_8BPP && layer->HalftoneType() != HALFTONE_NONE) {
      const CHalftoneData& screen = layer->halftoneData;
      ConvertCells<true>(layer->img8, layer->img1, [&](const TBpp8* s, TBpp1* d, int n, int x0, int y) {
        for (int i = 0; i < n; ++i) d[i].v = screen.DitherPixel(x0 + i, y, s[i].v) != 0 ? 1 : 0;
      }, progress);
    } else if (from == LAYER_8BPP) {
      ConvertCells<false>(layer->img8, layer->img1, [](const TBpp8* s, TBpp1* d, int n, int, int) {
        for (int i = 0; i < n; ++i) d[i].v = s[i].v >= 128 ? 1 : 0;
      }, progress);
    } else if (from == LAYER_16BPP) {
      ConvertCells<false>(layer->img16, layer->img1, [](const TBpp16* s, TBpp1* d, int n, int, int) {
        for (int i = 0; i < n; ++i) d[i].v = s[i].v >= 0x8000 ? 1 : 0;
      }, progress);
    } else if (from == LAYER_32BPP) {
      std::array<TBpp32, kCell> over;
      ConvertCells<false>(layer->img32, layer->img1, [&](const TBpp32* s, TBpp1* d, int n, int, int) {
        OverWhite(s, over.data(), n);
        for (int i = 0; i < n; ++i) d[i].v = s[i].a > 0 && ARGB2Y(over[i]) < 128 ? 1 : 0;
      }, progress);
    } else if (from == LAYER_64BPP) {
      // Below 0x7FFF, not 0x8000: a stored threshold that files rely on.
      std::array<TBpp64, kCell> over;
      ConvertCells<false>(layer->img64, layer->img1, [&](const TBpp64* s, TBpp1* d, int n, int, int) {
        OverWhite(s, over.data(), n);
        for (int i = 0; i < n; ++i) d[i].v = s[i].a > 0 && ARGB2Y(over[i]) < 0x7FFF ? 1 : 0;
      }, progress);
    }
  });
}

// The per-pixel filter over every cell of the active 32-bit layer, flat cells included.
static void FilterActive32(CDizovEngine* e, TFilterType kind, TBpp32 c, TProgressCallback progress) {
  CDizovLayer* layer = e->ActiveLayer();
  if (layer == nullptr || !layer->Is32Bpp()) return;
  layer->Edit();
  e->working = true;
  CImageTile<CImage32, 128>& img = layer->img32;
  for (int r = 0; r < img.Rows(); ++r) {
    for (int col = 0; col < img.Columns(); ++col) {
      if (CImage32* t = img.TileAlloc(col, r)) t->Filter(kind, c);
    }
    CallbackStep(progress, r, img.Rows());
  }
  OptimizeAll(img);
  e->UpdateCopy();
  layer->mip32.source = &img;
  layer->mip32.ResizeLevels();
  layer->OnUpdate();
  e->working = false;
}

void CDizovEngine::ConvertLayerDisableAlpha(TProgressCallback progress) {
  FilterActive32(this, FILTER_FLATTEN, TBpp32::FromValue(0xFFFFFFFFu), progress);
}

void CDizovEngine::ConvertLayerBright(TBpp32 c, TProgressCallback progress) {
  FilterActive32(this, FILTER_DARK_TO_ALPHA, c, progress);
}

void CDizovEngine::ConvertFixHalftone(TProgressCallback progress) {
  CDizovLayer* layer = ActiveLayer();
  if (layer == nullptr || !layer->Is8Bpp()) return;
  layer->Edit();
  working = true;
  int hx = 0, hy = 0;
  GetHalftoneOffset(layer->halftoneData, layer->OfsX(), layer->OfsY(), &hx, &hy);
  CImageTile<CImage8, 128> fixed;
  const CHalftoneData& screen = layer->halftoneData;
  ConvertCells<true>(layer->img8, fixed, [&](const TBpp8* s, TBpp8* d, int n, int x0, int y) {
    for (int i = 0; i < n; ++i) {
      d[i].v = s[i].v == 0 ? 0 : screen.DitherPixel(x0 + i + hx, y + hy, s[i].v) != 0 ? 255 : 0;
    }
  }, progress);
  for (int r = 0; r < fixed.Rows(); ++r)
    for (int col = 0; col < fixed.Columns(); ++col) layer->img8.CopyTile(col, r, fixed);
  OptimizeAll(layer->img8);
  UpdateCopy();
  layer->SetHalftone(HALFTONE_NONE, layer->HalftoneLine(), true);
  layer->OnUpdate();
  working = false;
}

void CDizovEngine::ForceColorLayer() {
  for (int i = 0; i < layers.num; ++i) {
    if (!layers.items[i]->IsFolder()) ConvertLayerTo32bpp(layers.items[i], nullptr);
  }
}

void CDizovEngine::ForceColorLayer32() { ForceColorLayer(); }

void CDizovEngine::ForceColorLayer64() {
  for (int i = 0; i < layers.num; ++i) {
    if (!layers.items[i]->IsFolder()) ConvertLayerTo64bpp(layers.items[i], nullptr);
  }
}

void CDizovEngine::ForceGrayLayer() {
  constexpr int kDefaultLines = 60;
  for (int i = 0; i < layers.num; ++i) {
    CDizovLayer* l = layers.items[i];
    if (l->Is8Bpp()) {
      l->SetHalftone(HALFTONE_NONE, kDefaultLines, true);
      l->UpdateHalftone();
    } else if (l->Is1Bpp()) {
      ConvertLayerTo8bpp(l, false, nullptr);
    } else if (l->IsVector()) {
      ConvertLayerTo32bpp(l, nullptr);
    }
  }
}

void CDizovEngine::ConvertLC(TLayerChannel c) {
  lc = c;
  for (int i = 0; i < layers.num; ++i) {
    CDizovLayer* l = layers.items[i];
    if (c == LAYER_CHANNEL_8 && l->Is64Bpp()) ConvertLayerTo32bpp(l, nullptr);
    if (c == LAYER_CHANNEL_16 && l->Is32Bpp()) ConvertLayerTo64bpp(l, nullptr);
  }
}

}  // namespace kelm
