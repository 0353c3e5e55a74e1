// The fast incremental save of a packed document: the description and only the edited or new
// layers go through the writer; every other raster and text layer's stored entries are copied
// byte for byte out of the previous file under the layer's present index. Layers are matched
// with the previous file by id. The layers' edited marks are the contract: they are cleared
// only after a save that succeeded, so they always name what the file on disk lacks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dizov/file/vli_open_info.h"
#include "kelm/base/progress.h"

namespace kelm {

class CDizovEngine;

class CDizovFileVLPFast {
 public:
  struct SaveInfo {
    // Milliseconds per step, in this order: reading the previous file, writing the description
    // and the edited layers, merging, validating; a save that stops early has fewer.
    std::vector<uint64_t> stepTimes;
    // Milliseconds per layer whose entries were copied, in layer order.
    std::vector<uint64_t> layerTimes;
    // Options of the read of the previous file (its pixels are never read); the reader appends
    // its per-layer read times.
    CVLIOpenInfo openInfo;
    TProgressCallback callback = nullptr;
  };

  // Work files "tmp_" + tick + "_" + random number + ".vli" / ".vlibin" / ".vlp" in folder
  // (ending with '/'); *output names the packed result before anything is written. The caller
  // gives the target's folder, so the result can replace the target by a rename on one file
  // system, and removes the output whatever the result.
  static bool Save(CDizovEngine* doc, SaveInfo* info, const std::wstring& previous,
                   const std::wstring& folder, std::wstring* output);
  // The save itself. False at once, writing nothing, when previous and output are the same
  // text; without a previous file, the plain packed save. True means a whole packed file that
  // passed the strict test lies at output; on failure the output is left as it was and the
  // description and binary files are removed.
  static bool Save(CDizovEngine* doc, SaveInfo* info, const std::wstring& previous,
                   const std::wstring& description, const std::wstring& binary,
                   const std::wstring& output);
  // The save of the document window: path is both the previous file and the target, which the
  // result replaces through the one atomic replacement (temporary beside it, synced, renamed)
  // only after it passed the strict test. The description and binary work files go to the
  // packed file's temporary folder (CDizovFileVLP::TempFolder).
  static bool SaveOver(CDizovEngine* doc, SaveInfo* info, const std::wstring& path);
};

}  // namespace kelm
