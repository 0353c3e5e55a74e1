// The compositor's entry points on the calling thread: whole documents, row ranges, tiles, print
// bands, one layer or folder alone and selected layers, all as 128-row strips through
// RasterizeSlice with slot -1; and the benchmark's simplified tile compositor.
#include "dizov/engine/engine_raster.h"

#include <algorithm>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/engine/raster_option.h"
#include "dizov/model/layer.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace {

// This equals the tile edge of the CImageTile<..., 128> targets, so strip k covers exactly tile
// row k and each strip can be optimised without touching its neighbours.
constexpr int kStrip = 128;

// Plain destinations: each strip is copied in, clipped at the bottom.
template <class Img>
bool RasterizePlain(const CDizovEngineRaster& r, Img* target, const CRasterizeOption* option,
                    TProgressCallback callback) {
  // A null target counts as success, as it does in the row-range forms; RasterizePrint returns
  // false for it.
  if (target == nullptr) return true;
  r.PrepareSlices(option);
  const int w = target->Width(), h = target->Height();
  // One strip serves every pass without being cleared here, because RasterizeSlice lays down the
  // background colour over its whole target before blending.
  Img strip(w, kStrip);
  // The loop runs to steps inclusive so that a partial last strip is covered. Height 300 gives
  // steps 2 and strips at rows 0, 128 and 256. Height 256 also gives 2, and the strip at row 256
  // is then clipped away whole.
  const int steps = h / kStrip;
  for (int k = 0; k <= steps; ++k) {
    if constexpr (std::is_same_v<Img, CImage32>) {
      r.RasterizeSlice(&strip, nullptr, option, k, 0, -1);
    } else {
      r.RasterizeSlice(nullptr, &strip, option, k, 0, -1);
    }
    CBltInfo<TImagePixel<Img>> rec;
    rec.type = BLT_COPY;
    BltRect(&rec, *target, 0, kStrip * k, strip, 0, 0, w, kStrip);
    CallbackStep(callback, k, steps);
  }
  return true;
}

// One strip into a tiled destination: OR-ed onto its zero pixels, then optimised.
template <class Tile, class Img>
void StripInto(const CDizovEngineRaster& r, Tile* target, Img& strip, const CRasterizeOption* option,
               int k) {
  // RasterizeSlice returns without writing when the option is null, so this clear keeps the
  // previous strip's pixels from being blitted again.
  strip.Fill(TImagePixel<Img>{});
  if constexpr (std::is_same_v<Img, CImage32>) {
    r.RasterizeSlice(&strip, nullptr, option, k, 0, -1);
  } else {
    r.RasterizeSlice(nullptr, &strip, option, k, 0, -1);
  }
  CBltInfo<TImagePixel<Tile>> rec;
  // The 8-bit destination stores converted density with a copy. The 32- and 64-bit ones are OR-ed,
  // so a caller that composites the same rows again must zero them first.
  rec.type = std::is_same_v<TImagePixel<Tile>, TBpp8> ? BLT_COPY : BLT_OR;
  BltRect(&rec, *target, 0, kStrip * k, strip, 0, 0, strip.Width(), kStrip);
  target->Optimize(0, kStrip * k, strip.Width(), kStrip);
}

// A row range admits strip k when it meets rows top .. top + height (its lower edge included).
bool StripMeets(int k, int top, int height) {
  // With top 128 and height 128, strip 0 passes (0 < 256 and 128 >= 128), strip 1 passes, and
  // strip 2 fails because 256 < 256 is false. Every admitted strip is written over its full 128
  // rows, not just the rows asked for.
  const int y = kStrip * k;
  return y < top + height && y + kStrip >= top;
}

}  // namespace

// Does nothing unless the option asks for colour management. Call it before the first
// RasterizeSlice of a composite, since the slices may run in parallel and must find the transforms
// already built.
void CDizovEngineRaster::PrepareSlices(const CRasterizeOption* option) const {
  if (option == nullptr || !option->colorManage) return;
  engine->CMS()->PrepareTransformAuto();
}

// Works in place. RasterizeSlice calls it last, after layers and document overlays, so both are
// colour-managed together.
void CDizovEngineRaster::ColorPass(CImage32* target) const {
  engine->CMS()->TransformAuto(target);
}

bool CDizovEngineRaster::Rasterize(CImage32* target, const CRasterizeOption* option,
                                   TProgressCallback callback) const {
  return RasterizePlain(*this, target, option, callback);
}

bool CDizovEngineRaster::Rasterize(CImage64* target, const CRasterizeOption* option,
                                   TProgressCallback callback) const {
  return RasterizePlain(*this, target, option, callback);
}

void CDizovEngineRaster::Rasterize(CImageTile<CImage32, 128>* target,
                                   const CRasterizeOption* option) const {
  if (target == nullptr) return;
  PrepareSlices(option);
  CImage32 strip(target->Width(), kStrip);
  for (int k = 0; k <= target->Height() / kStrip; ++k) StripInto(*this, target, strip, option, k);
}

void CDizovEngineRaster::Rasterize(CImageTile<CImage64, 128>* target,
                                   const CRasterizeOption* option) const {
  if (target == nullptr) return;
  // PrepareSlices is not called here because RasterizeSlice runs the colour pass on 32-bit targets
  // only, so a 64-bit strip needs no transform.
  CImage64 strip(target->Width(), kStrip);
  for (int k = 0; k <= target->Height() / kStrip; ++k) StripInto(*this, target, strip, option, k);
}

namespace {

template <class Tile, class Img>
bool RasterizeRange(const CDizovEngineRaster& r, Tile* target, const CRasterizeOption* option,
                    int top, int height, TProgressCallback callback) {
  if (target == nullptr) return true;
  r.PrepareSlices(option);
  Img strip(target->Width(), kStrip);
  const int steps = target->Height() / kStrip;
  for (int k = 0; k <= steps; ++k) {
    // Progress is reported before the range test and counts the strips of the whole target, so it
    // advances evenly through skipped strips too.
    CallbackStep(callback, k, steps);
    if (StripMeets(k, top, height)) StripInto(r, target, strip, option, k);
  }
  return true;
}

}  // namespace

bool CDizovEngineRaster::Rasterize(CImageTile<CImage32, 128>* target, const CRasterizeOption* option,
                                   int top, int height, TProgressCallback callback) const {
  return RasterizeRange<CImageTile32, CImage32>(*this, target, option, top, height, callback);
}

bool CDizovEngineRaster::Rasterize(CImageTile<CImage64, 128>* target, const CRasterizeOption* option,
                                   int top, int height, TProgressCallback callback) const {
  return RasterizeRange<CImageTile64, CImage64>(*this, target, option, top, height, callback);
}

// The composite is made in a 32-bit strip, so colour management, when asked for, has already been
// applied by the time pixels are turned into density.
bool CDizovEngineRaster::Rasterize(CImageTile<CImage8, 128>* target, const CRasterizeOption* option,
                                   int top, int height, TProgressCallback callback) const {
  // Kernel 0 from 32 into 8 bits stores the density (255 - luma) x alpha / 255.
  return RasterizeRange<CImageTile8, CImage32>(*this, target, option, top, height, callback);
}

void CDizovEngineRaster::RasterizeTile(CImage32* target, const CRasterizeOption* option, int column,
                                       int row) const {
  // RasterizeSlice derives the slice's top row from the target's height, so a target of another
  // height would show the wrong rows.
  if (target == nullptr || target->Width() != kStrip || target->Height() != kStrip) return;
  PrepareSlices(option);
  // The row serves as the slice number and the column becomes a negative shift. Column 2 gives
  // offset -256, so document columns 256 to 383 land on target columns 0 to 127.
  RasterizeSlice(target, nullptr, option, row, -kStrip * column, -1);
}

bool CDizovEngineRaster::RasterizePrint(CImageTile<CImage32, 128>* target, int row,
                                        const CRasterizeOption* option) const {
  if (target == nullptr) return false;
  const int w = engine->Width();
  target->Resize(w, kStrip);
  PrepareSlices(option);
  CImage32 strip(w, kStrip);
  strip.Fill(TBpp32{});
  RasterizeSlice(&strip, nullptr, option, row, 0, -1);
  CBltInfo<TBpp32> rec;
  rec.type = BLT_COPY;
  // The target holds just this band, so it is written at row 0 whatever the band number is.
  BltRect(&rec, *target, 0, 0, strip, 0, 0, w, kStrip);
  for (int c = 0; c < target->Columns(); ++c) target->OptimizeTile(c, 0, true);
  // For a height of 300, rows 0 to 2 return true (300 >= 256) and row 3 returns false (300 < 384).
  // The band is composited in either case.
  return engine->Height() >= kStrip * row;
}

void CDizovEngineRaster::RasterizeLayer(CImageTile<CImage32, 128>* target, CDizovLayer* layer) const {
  if (target == nullptr || layer == nullptr) return;
  target->Resize(engine->Width(), engine->Height());
  // A folder has to be composited from its members, so it goes through RasterizeSlice with itself
  // as target layer and a transparent background. The document's layer flags are changed during
  // that call, so no other composite may run until AfterRasterizeFolder has put them back.
  if (layer->IsFolder()) {
    CRasterizeOption option;
    option.bgColor = TBpp32{};
    option.targetLayerID = layer->ID();
    const std::vector<CDizovLayerProp> snapshot =
        BeforeRasterizeFolder(engine, engine->FindLayerIndexByID(layer->ID()));
    Rasterize(target, &option);
    AfterRasterizeFolder(snapshot, engine);
    return;
  }
  CBltInfo<TBpp32> rec;
  rec.opacity = 255;
  auto copy = [&](auto& src, TBltType type) {
    if (src.Count() == 0) return;
    bool any = false;
    for (int i = 0; i < src.Count() && !any; ++i) {
      // A cell has content if it owns a pixel tile or has a non-zero flat colour; the scan stops
      // at the first such cell, and a layer with none is not blitted.
      any = src.TileAt(i) != nullptr || src.ColorAt(i) != TImagePixel<std::remove_reference_t<decltype(src)>>{};
    }
    if (!any) return;
    rec.type = type;
    BltRect(&rec, *target, layer->OfsX(), layer->OfsY(), src, 0, 0, src.Width(), src.Height());
  };
  // The record keeps its default colour, opaque black, for 1- and 8-bit pixels.
  switch (layer->Type()) {
    case LAYER_1BPP:
      copy(layer->img1, BLT_OR);
      break;
    case LAYER_8BPP:
      copy(layer->img8, BLT_NORMAL_DA);
      break;
    case LAYER_32BPP:
      copy(layer->img32, BLT_OR);
      break;
    case LAYER_64BPP:
      copy(layer->img64, BLT_NORMAL_DA);
      break;
    default:
      break;
  }
}

// The list holds layer indexes, not IDs. An empty list hides every layer.
void CDizovEngineRaster::RasterizeSelected(CImageTile<CImage32, 128>* target,
                                           const std::vector<int32_t>& list,
                                           const CRasterizeOption* option) const {
  std::vector<int> visibles;
  engine->SaveLayerVisibles(visibles);
  for (int i = 0; i < engine->LayerNum(); ++i) {
    // Listed layers are shown even if they were hidden before. Folders are switched by the same
    // rule, and a layer's visibility also depends on its folders, so list the enclosing folders as
    // well.
    engine->LayerAt(i)->SetVisible(std::find(list.begin(), list.end(), i) != list.end());
  }
  Rasterize(target, option);
  engine->RestoreLayerVisibles(visibles);
}

std::vector<CDizovLayerProp> CDizovEngineRaster::BeforeRasterizeFolder(CDizovEngine* engine, int index) {
  // Taken before any flag changes, so the caller can pass it to AfterRasterizeFolder even when
  // index has no folder range and nothing was altered.
  std::vector<CDizovLayerProp> snapshot = engine->GetLayerProperties();
  int first = 0, last = 0;
  if (!engine->FolderRange(index, &first, &last)) return snapshot;
  for (int i = 0; i < engine->LayerNum(); ++i) {
    // With index 5 and a range of 2 to 4, layers 2, 3 and 4 keep their flags, so clipping and
    // masking inside the folder still work; layer 5 and all others lose theirs.
    if (i == index || i < first || i > last) {
      engine->LayerAt(i)->SetClipping(false);
      engine->LayerAt(i)->SetMasking(false);
    }
  }
  return snapshot;
}

void CDizovEngineRaster::AfterRasterizeFolder(const std::vector<CDizovLayerProp>& snapshot,
                                              CDizovEngine* engine) {
  // Properties go back by position, so layers must not be added, removed or reordered in between.
  // The minimum only keeps the loop within both lists.
  const int n = std::min(engine->LayerNum(), int(snapshot.size()));
  for (int i = 0; i < n; ++i) engine->LayerAt(i)->SetPropW(snapshot[size_t(i)]);
}

void CDizovEngineRaster::BeforeRasterizeSlice(const CRasterizeOption* option, bool* clipping,
                                              bool* masking, bool* draft) const {
  *clipping = *masking = *draft = false;
  // The three outputs are already false here, so after an early exit AfterRasterizeSlice has
  // nothing to restore.
  if (option == nullptr || option->targetLayerID == -1) return;
  CDizovLayer* l = engine->FindLayerByID(option->targetLayerID);
  if (l == nullptr) return;
  *clipping = l->Clipping();
  *masking = l->Masking();
  *draft = l->Draft();
  l->SetClipping(false);
  l->SetMasking(false);
  l->SetDraft(false);
}

void CDizovEngineRaster::AfterRasterizeSlice(const CRasterizeOption* option, bool clipping,
                                             bool masking, bool draft) const {
  if (option == nullptr || option->targetLayerID == -1) return;
  CDizovLayer* l = engine->FindLayerByID(option->targetLayerID);
  if (l == nullptr) return;
  // Only flags reported as set are switched back on. The option must name the same target layer as
  // in BeforeRasterizeSlice, because the layer is looked up again by ID.
  if (clipping) l->SetClipping(true);
  if (masking) l->SetMasking(true);
  if (draft) l->SetDraft(true);
}

void CDizovEngineRaster::Rasterize2(CImageTile<CImage32, 128>* target,
                                    const CRasterizeOption* option) const {
  if (target == nullptr) return;
  // Rounds up: width 300 gives (300 + 127) / 128 = 3 columns, and 256 gives exactly 2.
  const int cols = (engine->Width() + kStrip - 1) / kStrip;
  const int rows = (engine->Height() + kStrip - 1) / kStrip;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      CImage32* tile = target->TileAlloc(j, i);
      if (tile == nullptr) continue;
      RasterizeTile2(tile, option, j, i);
      // A tile that ends up fully zero is cleared again, so empty areas do not keep the pixels
      // allocated above.
      if (tile->IsFlat(TBpp32{})) target->ClearTile(j, i);
    }
  }
}

// Blends layers in index order with their own mode, opacity and colour. Visibility, folders,
// clipping and masks are not consulted, so the result can differ from RasterizeSlice.
void CDizovEngineRaster::RasterizeTile2(CImage32* target, const CRasterizeOption* option, int column,
                                        int row) const {
  if (target == nullptr || option == nullptr) return;
  target->Fill(engine->checkerBG ? TBpp32{} : option->bgColor);
  for (int k = 0; k < engine->LayerNum(); ++k) {
    CDizovLayer& l = *engine->LayerAt(k);
    CBltInfo<TBpp32> rec;
    rec.type = l.MergeOp();
    rec.opacity = l.Alpha();
    TBpp32 color = l.Color();
    if (option->forceBlackWhite) color = engine->IgnoredColor(color);
    // Runs after the black-and-white choice, so forceBlack wins when both options are set.
    if (option->forceBlack) color = TBpp32::FromValue(0xFF000000u);
    rec.color = color;
    // Offsets count in whole tiles only.
    const int c = column - l.OfsX() / kStrip, r = row - l.OfsY() / kStrip;
    // Blends one source cell over the whole tile. With an offset of 200, 200 / 128 = 1, so
    // document column 3 reads source column 2.
    auto blend = [&](auto& src) {
      using Tile = std::remove_reference_t<decltype(src)>;
      using P = TImagePixel<Tile>;
      if (src.CellIndex(c, r) < 0) return;
      if (auto* t = src.Tile(c, r)) {
        BltRect(&rec, *target, 0, 0, *t, 0, 0, kStrip, kStrip);
        return;
      }
      const P flatColor = src.Color(c, r);
      if (flatColor == P{}) return;
      // A flat cell has no pixels to blit, so a temporary tile is filled with its colour and takes
      // the same path as a real one.
      typename Tile::TileType img(kStrip, kStrip);
      img.Fill(flatColor);
      BltRect(&rec, *target, 0, 0, img, 0, 0, kStrip, kStrip);
    };
    if (l.Is32Bpp()) blend(l.img32);
    else if (l.Is8Bpp()) blend(l.img8);
    else if (l.Is1Bpp()) blend(l.img1);
  }
}

}  // namespace kelm
