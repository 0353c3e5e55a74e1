// Input of the resource-list readers, shared by the libFuzzer target and the replay test of the
// sanitizer build: the input is written to a file and handed to every reader of the brush,
// size, gradient, palette and canvas-size files. Whatever a reader took in must save and read
// back.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dizov/file/brush_list_file.h"
#include "dizov/file/canvas_styles.h"
#include "dizov/file/grad_list_file.h"
#include "dizov/file/palette_file.h"
#include "fuzz/fuzz_file.h"
#include "kelm/stroke/brush_info.h"

namespace fuzz {

inline void ResourceListInput(const uint8_t* data, size_t size) {
  if (!WriteInput(data, size)) return;
  const std::wstring& input = InputPath();
  const std::wstring out = input + L".out";

  std::vector<kelm::CBrushInfo> brushes;
  std::vector<kelm::CBrushListGroup> groups;
  int index = 0, scroll = 0;
  kelm::CDizovFileBrush::OpenList(input, brushes, groups, &index, &scroll);
  for (const kelm::CBrushInfo& b : brushes) {
    if (b.group < -1 || b.group >= int(groups.size())) std::abort();
  }

  std::vector<double> sizes;
  kelm::CDizovFileBrushSize::OpenList(input.c_str(), sizes);
  for (double v : sizes) {
    if (!(v >= kelm::CDizovFileBrushSize::kMin && v <= kelm::CDizovFileBrushSize::kMax)) std::abort();
  }

  std::vector<kelm::CGradMapMaker> grads;
  kelm::CDizovFileGrad::OpenList(input, grads);
  kelm::CDizovFileGrad::ImportVLG(input, grads, int(grads.size()));
  if (!grads.empty() && kelm::CDizovFileGrad::ExportVLG(out, grads.back())) {
    std::vector<kelm::CGradMapMaker> back;
    if (!kelm::CDizovFileGrad::ImportVLG(out, back, 0) || back.size() != 1) std::abort();
  }

  std::vector<kelm::CDizovPalette> palette;
  kelm::OpenPalette(input, palette);
  kelm::OpenACO(input, palette);
  if (kelm::SaveACO(out, palette)) {
    std::vector<kelm::CDizovPalette> back;
    if (!kelm::OpenACO(out, back) || back.size() != std::min(palette.size(), kelm::kAcoMaxSwatches))
      std::abort();
  }

  kelm::CDizovStyles styles;
  styles.Open(input.c_str());
  if (styles.Save(out.c_str())) {
    kelm::CDizovStyles back;
    if (!back.Open(out.c_str()) || back.Styles().size() != styles.Styles().size()) std::abort();
  }
  const std::string o(out.begin(), out.end());
  std::remove(o.c_str());
}

}  // namespace fuzz
