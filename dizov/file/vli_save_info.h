// The options and the result of one save of a native document.
#pragma once

#include "kelm/base/progress.h"

namespace kelm {

class CPackerEncode;

class CVLISaveInfo {
 public:
  // Error codes left in `error` by a failed save (0 on success).
  static constexpr int kErrorMerge = 100;        // joining the pair into a packed file failed
  static constexpr int kErrorMergeCheck = 200;   // the packed file failed its strict check
  static constexpr int kErrorBinaryCreate = 300; // the binary file could not be created
  static constexpr int kErrorBinaryWrite = 301;  // the binary file reported a failed write
  static constexpr int kErrorDescription = 302;  // the description could not be written
  static constexpr int kErrorLayer = 500;        // a layer's image record failed

  CVLISaveInfo() = default;
  explicit CVLISaveInfo(TProgressCallback cb) : callback(cb) {}
  CVLISaveInfo(bool zlibOn, TProgressCallback cb) : zlib(zlibOn), callback(cb) {}
  // Every field back to its default, the packer writer and the callback included.
  void Init() { *this = CVLISaveInfo(); }

  bool zlib = true;           // tiles by zlib; snappy when false
  bool writeBinaries = true;  // when false the record writers write nothing and succeed
  bool editedOnly = false;    // only layers that are edited or new get records
  int error = 0;
  CPackerEncode* packer = nullptr;  // not owned: the binary entries go here when set
  TProgressCallback callback = nullptr;
};

}  // namespace kelm
