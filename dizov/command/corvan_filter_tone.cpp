// Posterisation, monochrome, levels (with the histograms its dialog shows), brightness and
// contrast, and line extraction.
#include <algorithm>
#include <array>
#include <memory>

#include "dizov/command/corvan_filter.h"
#include "dizov/command/filter_frame.h"
#include "dizov/engine/engine_raster.h"
#include "kelm/filter/filter_brightness.h"
#include "kelm/filter/filter_mono.h"
#include "kelm/filter/histogram.h"
#include "kelm/filter/table_filters.h"
#include "kelm/image/histogram_table.h"

namespace kelm {

namespace filter_frame {
namespace {

// Levels and brightness show their previews on the view's delayed update.
constexpr PreviewRow kPreviewByTargetDelayed{false, true, TRedraw::Delayed};

// One step count serves all four image types, so grey and colour layers are posterised alike.
auto PosterKernel(int steps) {
  return On<T64, T32, T8, T16>([steps](const CFilterInfo* info, auto& image) { FilterPoster(info, image, steps); });
}

auto MonoKernel(int kind) {
  return On<T64, T32>([kind](const CFilterInfo* info, auto& image) {
    // Kind 0 takes the Y form and any other value the RGB form, so callers check the kind with
    // ValidMonoKind first.
    if (kind == 0) {
      FilterMonoY(info, image);
    } else {
      FilterMonoRGB(info, image);
    }
  });
}

// Colour layers take the one record for red, green and blue.
auto LevelKernel(const CLevelTableInfo* level) {
  // Two groups are needed because the colour overload takes three records and the single-channel
  // one takes one. The pointer is captured, not the table, so the caller's record must live until
  // the run ends.
  return Kernels{
      On<T64, T32>([level](const CFilterInfo* info, auto& image) { FilterLevel(info, image, level, level, level); }),
      On<T8, T16>([level](const CFilterInfo* info, auto& image) { FilterLevel(info, image, level); })};
}

// 8-bit layers hold ink density: the brightness is negated so that a positive one lightens them
// as it lightens colour layers.
auto BrightnessKernel(int brightness, int contrast) {
  // A brightness of 20 reaches 8-bit layers as -20, while the contrast keeps its sign for both
  // groups.
  return Kernels{
      On<T64, T32>([=](const CFilterInfo* info, auto& image) { FilterBrightness(info, image, brightness, contrast); }),
      On<T8>([=](const CFilterInfo* info, auto& image) { FilterBrightness(info, image, -brightness, contrast); })};
}

// This kernel takes the level record before the image, unlike FilterLevel. The record is held by
// pointer here too.
auto LineExtKernel(const CLevelTableInfo* level) {
  return On<T64, T32>([level](const CFilterInfo* info, auto& image) { FilterExtractingLines(info, level, image); });
}

bool ValidMonoKind(int kind) { return kind == 0 || kind == 1; }

// Counts of one histogram call; GetHistBuf adds into unsigned long long arrays.
using TCounts = std::array<unsigned long long, 256>;

void AddInto(std::vector<uint64_t>& to, const TCounts& from) {
  // Adds to what is there, so the caller clears the table first. The vector must already hold 256
  // entries, since it is indexed and not grown.
  for (int i = 0; i < 256; ++i) to[size_t(i)] += from[size_t(i)];
}

// Every tile cell counted whole: a present tile as it is, an absent one as a full tile of its
// flat colour when `flat` says so.
template <class Img, class Flat, class Count>
void CountTiles(const CImageTile<Img, 128>& image, Flat&& flat, Count&& count) {
  // Allocated at the first absent tile that counts and then reused, so an image without such tiles
  // allocates nothing.
  std::unique_ptr<Img> cell;
  for (int i = 0; i < image.Count(); ++i) {
    if (const Img* tile = image.TileAt(i)) {
      count(tile);
      continue;
    }
    const auto color = image.ColorAt(i);
    // An absent tile still stands for 128 x 128 cells: one that is counted adds 16384 pixels of
    // its single colour.
    if (!flat(color)) continue;
    if (cell == nullptr) cell = std::make_unique<Img>(128, 128);
    // Refilled for each absent tile, because the cell still holds the colour of the one before.
    cell->Fill(color);
    count(cell.get());
  }
}

template <class Img>
void CountColourTiles(const CImageTile<Img, 128>& image, CorvanFilterHistogram& h) {
  // The combined table counts each visible pixel under its red, green and blue values: the sum
  // of the channel tables, so the tiles are read once.
  TCounts red{}, green{}, blue{};
  // Absent tiles with alpha 0 are left out; otherwise the empty area of a layer would swamp the
  // counts of its drawn pixels.
  CountTiles(
      image, [](const auto& color) { return color.a != 0; },
      [&](const Img* tile) { GetHistBuf(red.data(), green.data(), blue.data(), tile); });
  // A pixel of red 10, green 10 and blue 200 adds 2 to entry 10 and 1 to entry 200 of the combined
  // table.
  for (size_t i = 0; i < 256; ++i) h.histAll[i] += red[i] + green[i] + blue[i];
  AddInto(h.histR, red);
  AddInto(h.histG, green);
  AddInto(h.histB, blue);
}

}  // namespace
}  // namespace filter_frame

// Does not ask for E_TARGET, so posterising stays available while a mask is being edited; the
// preview row and the List form go with that.
bool CorvanFilter::Poster_Enabled(CorvanCanvas* c) { return filter_frame::Enabled(c, filter_frame::E8); }

void CorvanFilter::Poster_Preview(CorvanCanvas* c, int steps) {
  filter_frame::Preview(c, filter_frame::kPreviewByTarget, filter_frame::PosterKernel(steps));
}

bool CorvanFilter::Poster(CorvanCanvas* c, int steps, TCallback callback) {
  return filter_frame::Apply(c,
                             {"Filter (Poster)", filter_frame::TApplyForm::List, filter_frame::TRefused::Stops, false},
                             callback, filter_frame::PosterKernel(steps));
}

bool CorvanFilter::Mono_Enabled(CorvanCanvas* c) {
  return filter_frame::Enabled(c, filter_frame::E_TARGET | filter_frame::E32);
}

void CorvanFilter::Mono_Preview(CorvanCanvas* c, int kind) {
  // A bad kind returns before the preview starts, so there is no redraw either.
  if (!filter_frame::ValidMonoKind(kind)) return;
  filter_frame::Preview(c, filter_frame::kPreviewPixels, filter_frame::MonoKernel(kind));
}

bool CorvanFilter::Mono(CorvanCanvas* c, int kind, TCallback callback) {
  if (!filter_frame::ValidMonoKind(kind)) return false;
  // The caption follows the kind, so the undo step names the form that was applied.
  return filter_frame::Apply(c,
                             {kind == 0 ? "Filter (Mono/Y)" : "Filter (Mono/RGB)", filter_frame::TApplyForm::ListPixels,
                              filter_frame::TRefused::Stops, false},
                             callback, filter_frame::MonoKernel(kind));
}

// Like Poster_Enabled, leaves out E_TARGET, so a layer's mask can have its levels changed.
bool CorvanFilter::Level_Enabled(CorvanCanvas* c) { return filter_frame::Enabled(c, filter_frame::E8); }

void CorvanFilter::Level_Preview(CorvanCanvas* c, CLevelTableInfo* level) {
  filter_frame::Preview(c, filter_frame::kPreviewByTargetDelayed, filter_frame::LevelKernel(level));
}

// The table behind the pointer must stay unchanged until Apply returns, since the kernel reads it
// for each image.
bool CorvanFilter::Level(CorvanCanvas* c, CLevelTableInfo* level, TCallback callback) {
  return filter_frame::Apply(c,
                             {"Filter (Level)", filter_frame::TApplyForm::List, filter_frame::TRefused::Stops, false},
                             callback, filter_frame::LevelKernel(level));
}

void CorvanFilter::GetHistogram(CorvanCanvas* c, CorvanFilterHistogram& hist) {
  // Cleared before any check, so an unresolved canvas or a missing active layer leaves all zeros
  // and not the counts of an earlier call. The fill keeps the vectors' size, which must be 256
  // already.
  for (std::vector<uint64_t>* h : {&hist.histAll, &hist.histR, &hist.histG, &hist.histB}) {
    std::fill(h->begin(), h->end(), 0);
  }
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  // Held while the tiles are read, so that input handling cannot change them halfway through the
  // count.
  filter_frame::InputHold hold;
  CDizovLayer* l = d.engine->ActiveLayer();
  if (l == nullptr) return;
  // A folder is tested first and rasterised into a temporary image, which is then counted like a
  // 32-bit layer.
  if (l->IsFolder()) {
    filter_frame::T32 solo;
    d.engine->Raster()->RasterizeLayer(&solo, l);
    filter_frame::CountColourTiles(solo, hist);
  } else if (l->Is64Bpp()) {
    filter_frame::CountColourTiles(l->img64, hist);
  } else if (l->Is32Bpp()) {
    filter_frame::CountColourTiles(l->img32, hist);
  } else if (l->Is8Bpp()) {
    // Density 0 is a value like any other: absent tiles count too.
    filter_frame::TCounts all{};
    filter_frame::CountTiles(
        l->img8, [](const TBpp8&) { return true; }, [&](const CImage8* tile) { GetHistBuf(all.data(), tile); });
    filter_frame::AddInto(hist.histAll, all);
  }
}

bool CorvanFilter::Brightness_Enabled(CorvanCanvas* c) {
  // Also available for 8-bit layers, which BrightnessKernel handles in a group of its own.
  return filter_frame::Enabled(c, filter_frame::E_TARGET | filter_frame::E8);
}

void CorvanFilter::Brightness_Preview(CorvanCanvas* c, int brightness, int contrast) {
  filter_frame::Preview(c, filter_frame::kPreviewByTargetDelayed, filter_frame::BrightnessKernel(brightness, contrast));
}

bool CorvanFilter::Brightness(CorvanCanvas* c, int brightness, int contrast, TCallback callback) {
  // Uses the same kernel builder as the preview, so the sign change for 8-bit layers applies to
  // both.
  return filter_frame::Apply(
      c, {"Filter (Brightness/Contrast)", filter_frame::TApplyForm::List, filter_frame::TRefused::Stops, false},
      callback, filter_frame::BrightnessKernel(brightness, contrast));
}

bool CorvanFilter::LineExt_Enabled(CorvanCanvas* c) {
  // E32 matches the kernel, which has no form for single-channel images.
  return filter_frame::Enabled(c, filter_frame::E_TARGET | filter_frame::E32);
}

void CorvanFilter::LineExt_Preview(CorvanCanvas* c, CLevelTableInfo* level) {
  filter_frame::Preview(c, filter_frame::kPreviewPixels, filter_frame::LineExtKernel(level));
}

bool CorvanFilter::LineExt(CorvanCanvas* c, CLevelTableInfo* level, TCallback callback) {
  // Works on pixels only, in line with the enabled test, which refuses while a mask is the edit
  // target.
  return filter_frame::Apply(
      c, {"Filter (LineExt)", filter_frame::TApplyForm::ListPixels, filter_frame::TRefused::Stops, false}, callback,
      filter_frame::LineExtKernel(level));
}

}  // namespace kelm
