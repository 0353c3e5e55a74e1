// Colour balance, noise, negative and the two tone curves.
#include <array>

#include "dizov/command/corvan_filter.h"
#include "dizov/command/filter_frame.h"
#include "kelm/filter/filter_balance.h"
#include "kelm/filter/filter_mosaic.h"
#include "kelm/filter/table_filters.h"

namespace kelm {

namespace filter_frame {
namespace {

// The amounts are copied into the kernel, so it does not depend on the caller's structure, which
// arrives as a changeable reference.
auto BalanceKernel(const TColorBalance& amounts) {
  return On<T32>([amounts](const CFilterInfo* info, auto& image) { FilterBalance(info, image, amounts); });
}

// Only the colour kernels take the kind.
auto NoiseKernel(double amount, int kind) {
  // Kernels joins the two groups into one object, so the frame still receives a single kernel and
  // the depth of the image picks the call with or without the kind.
  return Kernels{On<T64, T32>([=](const CFilterInfo* info, auto& image) { FilterNoise(info, image, amount, kind); }),
                 On<T8, T1, T16>([=](const CFilterInfo* info, auto& image) { FilterNoise(info, image, amount); })};
}

auto NegaPosiKernel() {
  return On<T64, T32, T8, T1, T16>([](const CFilterInfo* info, auto& image) { FilterNegaPosi(info, image); });
}

// Colour images take the red, green and blue curves, 8-bit ones the single curve. The kernel keeps
// only the pointers, so the caller's four tables must stay alive until the preview or application
// returns.
auto Curve256Kernel(const double* value, const double* red, const double* green, const double* blue) {
  return Kernels{On<T32>([=](const CFilterInfo* info, auto& image) { FilterCurve(info, image, red, green, blue); }),
                 On<T8>([=](const CFilterInfo* info, auto& image) { FilterCurve(info, image, value); })};
}

// A curve of 65536 entries on the 16-bit scale brought to 256 entries on the 8-bit scale: every
// 256th entry, scaled by 1/256. A missing curve stays missing (its kernel leaves the pixels).
class TReducedCurve {
 public:
  explicit TReducedCurve(const double* full) : given_(full != nullptr) {
    if (given_) {
      // Entries are picked, not averaged. An identity curve, where entry k holds k, stays one:
      // entry 128 reads full[32768] and gives 128, entry 255 reads full[65280] and gives 255.
      // Results keep their fractions, since they remain doubles.
      for (int i = 0; i < 256; ++i) entries_[i] = full[256 * i] * 0.00390625;
    }
  }
  // Null is what tells a missing curve from a given one; the zeroed table in its place would be a
  // real curve that sends each value to 0. The pointer leads into this object and is good only as
  // long as the object lives.
  const double* Data() const { return given_ ? entries_.data() : nullptr; }

 private:
  bool given_;
  std::array<double, 256> entries_{};
};

// Holds all four curves in reduced form, made up front whatever the depths of the layers. In the
// initialisers the name in brackets is the parameter, the one before it the member.
struct ReducedCurves {
  ReducedCurves(const double* value, const double* red, const double* green, const double* blue)
      : value(value), red(red), green(green), blue(blue) {}
  TReducedCurve value, red, green, blue;
};

// 64-bit layers take the full curves, the others the reduced ones (which must outlive the call).
auto Curve16Kernel(const double* red, const double* green, const double* blue, const ReducedCurves& reduced) {
  // A pointer is captured because [=] on the reference would copy the whole object, four tables of
  // 256 doubles or about 8 KB, into each lambda that uses it.
  const ReducedCurves* r = &reduced;
  return Kernels{On<T64>([=](const CFilterInfo* info, auto& image) { FilterCurve(info, image, red, green, blue); }),
                 On<T32>([=](const CFilterInfo* info, auto& image) {
                   FilterCurve(info, image, r->red.Data(), r->green.Data(), r->blue.Data());
                 }),
                 On<T8>([=](const CFilterInfo* info, auto& image) { FilterCurve(info, image, r->value.Data()); })};
}

}  // namespace
}  // namespace filter_frame

bool CorvanFilter::Balance_Enabled(CorvanCanvas* c) {
  return filter_frame::Enabled(c, filter_frame::E_TARGET | filter_frame::E32);
}

void CorvanFilter::Balance_Preview(CorvanCanvas* c, TColorBalance& amounts) {
  filter_frame::Preview(c, filter_frame::kPreviewPixels, filter_frame::BalanceKernel(amounts));
}

void CorvanFilter::Balance(CorvanCanvas* c, TColorBalance& amounts, TCallback callback) {
  // The filters of this group that return nothing (balance, noise, negative) pass GoesOn and drop
  // the answer of Apply; the two tone curves pass Stops and hand the answer back.
  filter_frame::Apply(
      c, {"Filter (Balance)", filter_frame::TApplyForm::LayerRecords, filter_frame::TRefused::GoesOn, false}, callback,
      filter_frame::BalanceKernel(amounts));
}

bool CorvanFilter::Noise_Enabled(CorvanCanvas* c) { return filter_frame::Enabled(c, filter_frame::E1); }

void CorvanFilter::Noise_Preview(CorvanCanvas* c, double amount, int kind) {
  // The amount is not scaled. The noise is laid on the pixels of the work copy, so in a reduced
  // view its grain is as large as a shown pixel and looks coarser than in the applied result.
  filter_frame::Preview(c, filter_frame::kPreviewByTarget, filter_frame::NoiseKernel(amount, kind));
}

void CorvanFilter::Noise(CorvanCanvas* c, double amount, int kind) {
  filter_frame::Apply(c, {"Filter (Noise)", filter_frame::TApplyForm::List, filter_frame::TRefused::GoesOn, true},
                      nullptr, filter_frame::NoiseKernel(amount, kind));
}

bool CorvanFilter::NegaPosi_Enabled(CorvanCanvas* c) { return filter_frame::Enabled(c, filter_frame::E1); }

void CorvanFilter::NegaPosi_Preview(CorvanCanvas* c) {
  filter_frame::Preview(c, filter_frame::kPreviewByTarget, filter_frame::NegaPosiKernel());
}

void CorvanFilter::NegaPosi(CorvanCanvas* c, TCallback callback) {
  filter_frame::Apply(c, {"Filter (NegaPosi)", filter_frame::TApplyForm::List, filter_frame::TRefused::GoesOn, false},
                      callback, filter_frame::NegaPosiKernel());
}

bool CorvanFilter::ToneCurve_Enabled(CorvanCanvas* c) {
  return filter_frame::Enabled(c, filter_frame::E_TARGET | filter_frame::E8);
}

void CorvanFilter::ToneCurve_Preview(CorvanCanvas* c, double* value, double* red, double* green, double* blue) {
  filter_frame::Preview(c, filter_frame::kPreviewPixels, filter_frame::Curve256Kernel(value, red, green, blue));
}

bool CorvanFilter::ToneCurve(CorvanCanvas* c, double* value, double* red, double* green, double* blue,
                             TCallback callback) {
  return filter_frame::Apply(c, {"", filter_frame::TApplyForm::LayerRecords, filter_frame::TRefused::Stops, false},
                             callback, filter_frame::Curve256Kernel(value, red, green, blue));
}

bool CorvanFilter::ToneCurve16_Enabled(CorvanCanvas* c) {
  return filter_frame::Enabled(c, filter_frame::E_TARGET | filter_frame::E8);
}

void CorvanFilter::ToneCurve16_Preview(CorvanCanvas* c, double* value, double* red, double* green, double* blue) {
  // A named local, so that the tables the kernel points to last until Preview has returned. The
  // full curves are not copied and remain the caller's to keep alive.
  const filter_frame::ReducedCurves reduced(value, red, green, blue);
  filter_frame::Preview(c, filter_frame::kPreviewPixelsDelayed, filter_frame::Curve16Kernel(red, green, blue, reduced));
}

bool CorvanFilter::ToneCurve16(CorvanCanvas* c, double* value, double* red, double* green, double* blue,
                               TCallback callback) {
  // The curves are reduced once, before the layers are handled, and the 32- and 8-bit layers of
  // the run share the tables. Here too they must outlive Apply.
  const filter_frame::ReducedCurves reduced(value, red, green, blue);
  return filter_frame::Apply(c, {"", filter_frame::TApplyForm::LayerRecords, filter_frame::TRefused::Stops, false},
                             callback, filter_frame::Curve16Kernel(red, green, blue, reduced));
}

}  // namespace kelm
