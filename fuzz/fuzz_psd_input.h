// The layered PSD reader's input, shared by its libFuzzer target and the replay-and-mutate test
// of the sanitizer build: the input is a PSD file, opened into a headless document (with the
// optimise-layer option from the file's last byte). Whatever it holds, the document must come out
// within its limits.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/file/psd_open.h"
#include "fuzz/fuzz_file.h"

namespace fuzz {

inline void PsdLayeredInput(const uint8_t* data, size_t size) {
  if (!WriteInput(data, size)) return;
  kelm::CDizovEngineParam param;
  kelm::CDizovEngine engine(param);
  engine.Initialize(8, 8);
  kelm::COpenPSD reader;
  reader.optimizeLayer = size > 0 && (data[size - 1] & 1) != 0;
  reader.Open(InputPath(), &engine, nullptr);
  if (engine.LayerNum() > kelm::CDizovEngine::kMaxLayers || engine.Width() > kelm::COpenPSD::kMaxSide ||
      engine.Height() > kelm::COpenPSD::kMaxSide)
    std::abort();
}

}  // namespace fuzz
