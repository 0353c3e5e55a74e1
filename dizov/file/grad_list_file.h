// The gradient editor's files: the list of every gradient (grad.xml) and the single-gradient
// file (.vlg) that carries one gradient between users. Each gradient is one gradient element.
#pragma once

#include <string>
#include <vector>

#include "kelm/fill/grad_map_maker.h"

namespace kelm {

class CDizovFileGrad {
 public:
  CDizovFileGrad() = delete;

  // A gradient without a default takes its current state as one first (the caller's list
  // changes). True only when the whole new file replaced the old one.
  static bool SaveList(std::wstring path, std::vector<CGradMapMaker>& grads);
  // Nothing happens for a missing file. Otherwise the list is emptied and refilled with the
  // file's gradients; a damaged file leaves it empty, a damaged gradient ends the reading with
  // the gradients before it and itself as far as it was read.
  static void OpenList(std::wstring path, std::vector<CGradMapMaker>& grads,
                       std::string* error = nullptr);
  // Writes a copy of the gradient without its import file name; true when the file is whole.
  static bool ExportVLG(std::wstring path, const CGradMapMaker& grad);
  // Inserts the file's first gradient before `position` (0 .. size), named after the file.
  // A missing or damaged file inserts nothing; false then.
  static bool ImportVLG(std::wstring path, std::vector<CGradMapMaker>& grads, int position,
                        std::string* error = nullptr);
};

}  // namespace kelm
