#include "kelm/win/color_dialog.h"

#include <atomic>

namespace kelm {

namespace {

std::atomic<TChooseColor> gChooseColor{nullptr};

// Every colour box of the process shares these, as the system's chooser keeps them.
TColorCustom& CustomColors() {
  static TColorCustom colors{};
  return colors;
}

}  // namespace

TChooseColor SetColorChooser(TChooseColor choose) { return gChooseColor.exchange(choose); }

bool ColorDialog(void* owner, uint32_t flags, uint32_t* color) {
  const TChooseColor choose = gChooseColor.load();
  if (choose == nullptr || color == nullptr) return false;
  uint32_t chosen = 0;
  if (!choose(owner, flags | kColorDialogRgbInit, *color & 0xFFFFFFu, &CustomColors(), &chosen)) return false;
  *color = chosen & 0xFFFFFFu;
  return true;
}

TColorCustom ColorDialogCustomColors() { return CustomColors(); }

}  // namespace kelm
