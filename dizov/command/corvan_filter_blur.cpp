// Gaussian blur, unsharp mask, mosaic, chromatic aberration, channel operation and gradient map.
#include <algorithm>

#include "dizov/command/corvan_filter.h"
#include "dizov/command/filter_frame.h"
#include "dizov/model/dizov_control.h"
#include "kelm/filter/filter_channel.h"
#include "kelm/filter/filter_gradmap.h"
#include "kelm/filter/filter_mosaic.h"
#include "kelm/filter/gauss_blur.h"
#include "kelm/filter/unsharp_mask.h"

namespace kelm {

namespace filter_frame {
namespace {

// The radius is copied into the kernel, in pixels of the image it will run on. The caller
// therefore scales it first when that image is a reduced work copy.
auto GaussKernel(double radius) {
  return On<T64, T32, T8, T16>([radius](const CFilterInfo* info, auto& image) { GaussBlurBox(info, image, radius); });
}

auto UnsharpKernel(double radius, int amount) {
  return On<T64, T32, T8>(
      [radius, amount](const CFilterInfo* info, auto& image) { FilterUnsharpMask(info, image, radius, amount); });
}

// The mosaic reads from an unchanged copy of the image while it writes the image itself. Without
// the copy, pixels already turned into cells would be read again as input.
auto MosaicKernel(int width, int height, int kind) {
  return On<T64, T32, T8, T16>([=](const CFilterInfo* info, auto& image) {
    WithSourceCopy(image, [&](const auto& source) { FilterMosaic(info, source, image, width, height, kind); });
  });
}

// Shifted pixels are read from a copy for the same reason as in the mosaic. Mind the argument
// order: this filter takes the image before the source, FilterMosaic the source before the image.
auto ChromaticKernel(int x, int y) {
  return On<T64, T32>([=](const CFilterInfo* info, auto& image) {
    WithSourceCopy(image, [&](const auto& source) { FilterChromaticAberration(info, image, source, x, y); });
  });
}

auto ChannelKernel(int a, int r, int g, int b) {
  return On<T64, T32>([=](const CFilterInfo* info, auto& image) { FilterChannelOp(info, image, a, r, g, b); });
}

// The colours are the editing state's at the moment of the call.
auto GradMapKernel(const CDizovEngine& engine, const CGradMapMaker* map) {
  // Both colours are read once, while the kernel is built, and copied into it; a later colour
  // change does not reach a run under way. The map is held as a bare pointer and must stay alive
  // until the run ends.
  const TBpp32 fore = engine.control->Color(), back = engine.control->ColorBG();
  return On<T64, T32>([=](const CFilterInfo* info, auto& image) { FilterGradmap(info, image, map, fore, back); });
}

}  // namespace
}  // namespace filter_frame

bool CorvanFilter::Gauss_Enabled(CorvanCanvas* c) { return filter_frame::Enabled(c, filter_frame::E8); }

void CorvanFilter::Gauss_Preview(CorvanCanvas* c, double radius) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  // The radius is given in document pixels, but the preview blurs a work copy that may be reduced,
  // so it shrinks with the view: radius 10 at scale 0.25 blurs by 2.5. At a scale of 1 or more it
  // is used as given.
  const double s = filter_frame::PreviewScale(d);
  filter_frame::Preview(c, filter_frame::kPreviewByTarget, filter_frame::GaussKernel(s < 1.0 ? radius * s : radius));
}

bool CorvanFilter::Gauss(CorvanCanvas* c, double radius, TCallback callback) {
  // The application works on the layers at full size, so the radius goes in unscaled.
  return filter_frame::Apply(c, {"Filter (Gauss)", filter_frame::TApplyForm::List, filter_frame::TRefused::Stops, true},
                             callback, filter_frame::GaussKernel(radius));
}

bool CorvanFilter::UnsharpMask_Enabled(CorvanCanvas* c) {
  return filter_frame::Enabled(c, filter_frame::E_TARGET | filter_frame::E8);
}

void CorvanFilter::UnsharpMask_Preview(CorvanCanvas* c, double radius, int amount) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  const double s = filter_frame::PreviewScale(d);
  // Only the radius is a length and follows the scale; the amount is a strength and stays the same
  // at each zoom.
  filter_frame::Preview(c, filter_frame::kPreviewByTarget,
                        filter_frame::UnsharpKernel(s < 1.0 ? radius * s : radius, amount));
}

bool CorvanFilter::UnsharpMask(CorvanCanvas* c, double radius, int amount, TCallback callback) {
  return filter_frame::Apply(
      c, {"Filter (UnsharpMask)", filter_frame::TApplyForm::List, filter_frame::TRefused::Stops, false}, callback,
      filter_frame::UnsharpKernel(radius, amount));
}

bool CorvanFilter::Mosaic_Enabled(CorvanCanvas* c) { return filter_frame::Enabled(c, filter_frame::E8); }

void CorvanFilter::Mosaic_Preview(CorvanCanvas* c, int width, int height, int kind) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  // Width and height are scaled and limited separately: a cell of 40 by 2 at scale 0.125 is
  // previewed as 5 by 1. The limit belongs to the preview alone; Mosaic hands its sizes on as
  // given.
  const double s = filter_frame::PreviewScale(d);
  // A cell smaller than a shown pixel still has to be a cell.
  const int w = std::max(1, filter_frame::ScaledSize(width, s)), h = std::max(1, filter_frame::ScaledSize(height, s));
  filter_frame::Preview(c, filter_frame::kPreviewByTarget, filter_frame::MosaicKernel(w, h, kind));
}

bool CorvanFilter::Mosaic(CorvanCanvas* c, int width, int height, int kind) {
  return filter_frame::Apply(c,
                             {"Filter (Mosaic)", filter_frame::TApplyForm::List, filter_frame::TRefused::Stops, true},
                             nullptr, filter_frame::MosaicKernel(width, height, kind));
}

bool CorvanFilter::ChromaticAb_Enabled(CorvanCanvas* c) {
  return filter_frame::Enabled(c, filter_frame::E_TARGET | filter_frame::E32);
}

void CorvanFilter::ChromaticAb_Preview(CorvanCanvas* c, int x, int y) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  // Unlike the mosaic's cells, the offsets get no lower limit of 1, because a shift of 0 is a
  // valid one. A small offset can therefore look weaker in a reduced preview than in the applied
  // result.
  const double s = filter_frame::PreviewScale(d);
  filter_frame::Preview(c, filter_frame::kPreviewPixels,
                        filter_frame::ChromaticKernel(filter_frame::ScaledSize(x, s), filter_frame::ScaledSize(y, s)));
}

bool CorvanFilter::ChromaticAb(CorvanCanvas* c, int x, int y) {
  return filter_frame::Apply(
      c, {"Filter (ChromaticAb)", filter_frame::TApplyForm::ListPixels, filter_frame::TRefused::Stops, false}, nullptr,
      filter_frame::ChromaticKernel(x, y));
}

bool CorvanFilter::ChannelOp_Enabled(CorvanCanvas* c) {
  return filter_frame::Enabled(c, filter_frame::E_TARGET | filter_frame::E_ANTS | filter_frame::E32);
}

void CorvanFilter::ChannelOp_Preview(CorvanCanvas* c, int a, int r, int g, int b) {
  // Channel values are not lengths, so there is nothing to scale and no need to resolve the
  // document here first.
  filter_frame::Preview(c, filter_frame::kPreviewPixels, filter_frame::ChannelKernel(a, r, g, b));
}

bool CorvanFilter::ChannelOp(CorvanCanvas* c, int a, int r, int g, int b) {
  return filter_frame::Apply(c, {"", filter_frame::TApplyForm::LayerRecords, filter_frame::TRefused::Stops, false},
                             nullptr, filter_frame::ChannelKernel(a, r, g, b));
}

bool CorvanFilter::GradMap_Enabled(CorvanCanvas* c) {
  // The only enable test of this group with E_ONE; the application below filters just the active
  // layer.
  return filter_frame::Enabled(c, filter_frame::E_ONE | filter_frame::E_TARGET | filter_frame::E32);
}

void CorvanFilter::GradMap_Preview(CorvanCanvas* c, CGradMapMaker* map) {
  filter_frame::Doc d;
  // The document is resolved here for its engine, from which the kernel takes the two colours, not
  // for a preview scale.
  if (!filter_frame::Resolve(c, d)) return;
  filter_frame::Preview(c, {true, false, filter_frame::TRedraw::Dirty}, filter_frame::GradMapKernel(*d.engine, map));
}

// The active layer alone, through the single-layer undo rectangle, whose answer is not known.
void CorvanFilter::GradMap(CorvanCanvas* c, CGradMapMaker* map, TCallback callback) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  // Taken before the layer is looked up and kept until the function returns, so the layer, the
  // colours, the selection and both undo calls all fall under one hold.
  filter_frame::InputHold hold;
  CDizovLayer* l = d.engine->ActiveLayer();
  // These are the same two depths as in GradMapKernel's list, and the two must be changed
  // together: EventFilterAfter below is called whether or not the lambda has run. Leaving here,
  // with no layer or another depth, happens before an undo step is begun.
  if (l == nullptr || !(l->Is64Bpp() || l->Is32Bpp())) return;
  const auto kernel = filter_frame::GradMapKernel(*d.engine, map);
  CDizovSelect* sel = d.engine->CurrentSelect();
  // The lambda prepares the run for the image of the layer's depth: first the record with the
  // selection and the callback, then the undo step. The step has to begin while the layer still
  // holds its old pixels.
  filter_frame::RunByDepth(kernel, *l, filter_frame::LayerImages{*l}, [&](CFilterInfo& info, auto& image) {
    filter_frame::SetLayerRecord(info, image, *l, sel, callback);
    EventFilterBefore(d.event, "Filter (GradMap)");
  });
  EventFilterAfter(d.event);
}

}  // namespace kelm
