// Hue, lightness and saturation in the HLS, HLS2, HSV and HCL models. The integer commands take
// percentages (100 unchanged) and give the kernels factors, each model in its own argument order;
// none of them tests the edit target.
#include "dizov/command/corvan_filter.h"
#include "dizov/command/filter_frame.h"
#include "kelm/filter/filter_hsv.h"

namespace kelm {

namespace filter_frame {
namespace {

// The kernels take (hue, lightness, saturation) factors.
auto HlsKernel(int hue, int saturation, int lightness) {
  // The caller's order is hue, saturation, lightness and the kernel's is hue, lightness,
  // saturation. All are doubles, so the compiler would not notice a swap. Hue passes unscaled;
  // dividing by 100.0 keeps fractions, so 150 gives 1.5 where integer division would give 1.
  const double h = hue, l = lightness / 100.0, s = saturation / 100.0;
  return On<T64, T32>([=](const CFilterInfo* info, auto& image) { FilterHLS(info, image, h, l, s); });
}

// Same conversion and argument swap as HlsKernel, with the HLS2 kernel behind it.
auto Hls2Kernel(int hue, int saturation, int lightness) {
  const double h = hue, l = lightness / 100.0, s = saturation / 100.0;
  return On<T64, T32>([=](const CFilterInfo* info, auto& image) { FilterHLS2(info, image, h, l, s); });
}

// (hue, saturation, value) factors.
auto HsvKernel(int hue, int saturation, int value) {
  // Here the kernel's order matches the caller's, so nothing is swapped.
  const double h = hue, s = saturation / 100.0, v = value / 100.0;
  return On<T64, T32>([=](const CFilterInfo* info, auto& image) { FilterHSV(info, image, h, s, v); });
}

// The float arguments go to the kernel as they come, with no division by 100.
auto HclKernel(float hue, float chroma, float lightness) {
  return On<T64, T32>([=](const CFilterInfo* info, auto& image) { FilterHCL(info, image, hue, chroma, lightness); });
}

// One row for the four commands, so that they differ only in caption and kernel.
ApplyRow HueRow(const char* caption) { return {caption, TApplyForm::ListPixels, TRefused::Stops, false}; }

}  // namespace
}  // namespace filter_frame

bool CorvanFilter::HLS_Enabled(CorvanCanvas* c) {
  // The E32 bound fits the kernels, which exist for 64-bit and 32-bit images only.
  return filter_frame::Enabled(c, filter_frame::E_TARGET | filter_frame::E32);
}
bool CorvanFilter::HLS2_Enabled(CorvanCanvas* c) {
  return filter_frame::Enabled(c, filter_frame::E_TARGET | filter_frame::E32);
}
bool CorvanFilter::HCL_Enabled(CorvanCanvas* c) {
  return filter_frame::Enabled(c, filter_frame::E_TARGET | filter_frame::E32);
}

// Builds its kernel with the same function as HLS, so preview and command agree for equal
// arguments.
void CorvanFilter::HLS_Preview(CorvanCanvas* c, int hue, int saturation, int lightness) {
  filter_frame::Preview(c, filter_frame::kPreviewPixels, filter_frame::HlsKernel(hue, saturation, lightness));
}

void CorvanFilter::HLS2_Preview(CorvanCanvas* c, int hue, int saturation, int lightness) {
  // With the delayed row the redraw waits only if the system's delay option is on; otherwise the
  // view is marked dirty at once.
  filter_frame::Preview(c, filter_frame::kPreviewPixelsDelayed, filter_frame::Hls2Kernel(hue, saturation, lightness));
}

void CorvanFilter::HSV_Preview(CorvanCanvas* c, int hue, int saturation, int value) {
  filter_frame::Preview(c, filter_frame::kPreviewPixels, filter_frame::HsvKernel(hue, saturation, value));
}

void CorvanFilter::HCL_Preview(CorvanCanvas* c, float hue, float chroma, float lightness) {
  filter_frame::Preview(c, filter_frame::kPreviewPixelsDelayed, filter_frame::HclKernel(hue, chroma, lightness));
}

// The answer is Apply's own, passed on unchanged.
bool CorvanFilter::HLS(CorvanCanvas* c, int hue, int saturation, int lightness, TCallback callback) {
  return filter_frame::Apply(c, filter_frame::HueRow("Filter (HLS)"), callback,
                             filter_frame::HlsKernel(hue, saturation, lightness));
}

bool CorvanFilter::HLS2(CorvanCanvas* c, int hue, int saturation, int lightness, TCallback callback) {
  return filter_frame::Apply(c, filter_frame::HueRow("Filter (HLS2)"), callback,
                             filter_frame::Hls2Kernel(hue, saturation, lightness));
}

bool CorvanFilter::HSV(CorvanCanvas* c, int hue, int saturation, int value, TCallback callback) {
  return filter_frame::Apply(c, filter_frame::HueRow("Filter (HSV)"), callback,
                             filter_frame::HsvKernel(hue, saturation, value));
}

// Shares the row of the integer commands; only the kernel's argument types differ.
bool CorvanFilter::HCL(CorvanCanvas* c, float hue, float chroma, float lightness, TCallback callback) {
  return filter_frame::Apply(c, filter_frame::HueRow("Filter (HCL)"), callback,
                             filter_frame::HclKernel(hue, chroma, lightness));
}

}  // namespace kelm
