/*
 * Gives each document its identity and copies its description and preview cache. The constructor
 * takes a fresh serial, which the destructor compares with the system's copyOwner to withdraw a
 * copy made from this document.
 */
#include "dizov/model/dizov_core.h"

#include <atomic>

#include "dizov/model/dizov_system.h"
#include "kelm/base/sys.h"

namespace kelm {

namespace {

// Counts from 1, leaving 0 to mean no owner. Relaxed order is enough because only uniqueness
// matters.
uint64_t NextDocumentSerial() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

CDizovCore::CDizovCore(CDizovTool* tool_, CDizovControl* control_, CDizovAlign* align_, CDizovSystem* system_)
    : tool(tool_),
      control(control_),
      align(align_),
      system(system_),
      previewCache(std::make_unique<CImage32>()),
      previewCacheSmall(std::make_unique<CImage32>()),
      serial_(NextDocumentSerial()) {}

// A closed document's copy can no longer be pasted in place: no later document matches it.
CDizovCore::~CDizovCore() {
  // The comparison keeps another document's copy alive when this one closes.
  if (system != nullptr && system->copyOwner == serial_) system->copyOwner = 0;
}

// Fields are listed by hand, so a new descriptive field must be added here too. serial_ is left
// out to keep it unique.
void CDizovCore::Copy(const CDizovCore& src) {
  if (&src == this) return;
  edit = src.edit;
  editID = src.editID;
  fileName = src.fileName;
  comicGuide = src.comicGuide;
  snaps = src.snaps;
  guides = src.guides;
  createTime = src.createTime;
  rev = src.rev;
  width = src.width;
  height = src.height;
  dpi = src.dpi;
  canvasDepth = src.canvasDepth;
  layerDepth = src.layerDepth;
  checkerBG = src.checkerBG;
  bgColor = src.bgColor;
}

// A snapshot: the flags hold until the next call, even if the keys are released meanwhile.
void CDizovCore::UpdateKeyState() {
  shiftKeyDown = IsKeydown(MODIFIER_SHIFT);
  ctrlKeyDown = IsKeydown(MODIFIER_CONTROL);
}

void CDizovCore::StorePreviewCache(CImage32& full, CImage32& small, double& scale) const {
  full.Copy(*previewCache);
  small.Copy(*previewCacheSmall);
  scale = previewScale;
}

// Fills the existing images rather than replacing them; the scale must come from the same
// StorePreviewCache call.
void CDizovCore::RestorePreviewCache(const CImage32& full, const CImage32& small, const double& scale) {
  previewCache->Copy(full);
  previewCacheSmall->Copy(small);
  previewScale = scale;
}

}  // namespace kelm
