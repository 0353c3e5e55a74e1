// The merged canvas as the row source of a flood that the user may cancel (the bucket fill, the
// magic wand): it reports to the progress callback as the flood reads its rows, so that a flood
// over a large canvas shows its progress window and its Cancel stops the flood. Once cancelled,
// every row reads as missing and the flood ends at once, with a partial region the caller drops.
#pragma once

#include <cstdint>

#include "dizov/engine/engine.h"
#include "kelm/base/progress.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CReportedCanvasRows {
 public:
  CReportedCanvasRows(CDizovEngine& engine, TProgressCallback callback) : engine_(engine), callback_(callback) {}
  int Width() const { return engine_.Width(); }
  int Height() const { return engine_.Height(); }
  TBpp32* CacheLine(int y, bool withSelection) {
    if (cancelled_) return nullptr;
    // The clock is read only every so many rows: a flood asks for a row several times a span.
    if (callback_ != nullptr && ++reads_ % kReadsPerCheck == 0 && !Report()) {
      cancelled_ = true;
      return nullptr;
    }
    return engine_.CacheLine(y, withSelection);
  }
  bool Cancelled() const { return cancelled_; }

 private:
  static constexpr uint32_t kReadsPerCheck = 256;

  // How far a flood goes is unknown beforehand: the reports are a running count.
  bool Report() {
    uint64_t tick = 0;
    if (!CCallbackInfo::ShouldCallback(&tick)) return true;
    CCallbackInfo info;
    info.SetCount(int(reads_ / kReadsPerCheck));
    return callback_(info);
  }

  CDizovEngine& engine_;
  TProgressCallback callback_;
  uint32_t reads_ = 0;
  bool cancelled_ = false;
};

}  // namespace kelm
