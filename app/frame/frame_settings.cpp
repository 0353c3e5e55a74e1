/*
 * Moves the frame's settings between the configuration and the objects that TFrameSettingsTargets
 * points at. Loading overwrites a target only when its key can be read, except for the first-run
 * placement and the eraser flag, then triggers the lock release, the shortcuts and the pen reset.
 * Saving writes the same keys back into the configuration object it is given.
 */
#include "app/frame/frame_settings.h"

#include "app/frame/main_config.h"
#include "dizov/model/dizov_control.h"
#include "kelm/base/config_file.h"
#include "kelm/stroke/tablet.h"

namespace {
constexpr const char* kSection = "MainWindow";
}  // namespace

void LoadFrameSettings(const kelm::CConfigFile& config, const TFrameSettingsTargets& t) {
  int32_t n = 0;
  bool b = false;
  std::wstring s;
  CFrameGeometry* frame = t.frame;

  if (frame != nullptr) {
    if (kelm::ConfigGetNum(config, kSection, "Left", n)) frame->SetLeft(n);
    if (kelm::ConfigGetNum(config, kSection, "Top", n)) frame->SetTop(n);
    int32_t state = 0;
    // This key alone tells a first run from a later one. A value other than 0 or 1 changes neither
    // state nor size.
    if (kelm::ConfigGetNum(config, kSection, "WindowState", state)) {
      if (state == 0) {
        frame->SetState(CFrameGeometry::kNormal);
        if (kelm::ConfigGetNum(config, kSection, "Width", n)) frame->SetWidth(n);
        if (kelm::ConfigGetNum(config, kSection, "Height", n)) frame->SetHeight(n);
      } else if (state == 1) {
        // The stored size is not applied to a maximised frame.
        frame->SetState(CFrameGeometry::kMaximized);
      }
    } else {
      // A first run: the whole screen, whatever the place keys say.
      int width = 0;
      int height = 0;
      int left = 0;
      int top = 0;
      frame->FullScreenSize(&width, &height);
      frame->FullScreenOrigin(&left, &top);
      frame->SetLeft(left);
      frame->SetTop(top);
      frame->SetWidth(width);
      frame->SetHeight(height);
    }
  }
  if (t.control != nullptr && kelm::ConfigGetBool(config, kSection, "MouseCoordinates", b)) {
    t.control->tabletMouse = b;
  }
  if (t.fileLock != nullptr && kelm::ConfigGetBool(config, kSection, "FileLock", b)) {
    *t.fileLock = b;
  }
  if (t.fileLockUser != nullptr && kelm::ConfigGetStrN(config, kSection, "FileLockUser", s)) {
    *t.fileLockUser = s;
  }
  // An earlier run's locks go whatever the switch says now.
  if (t.releaseLocks) t.releaseLocks();
  if (t.loadShortcuts) t.loadShortcuts();
  // The main configuration must already be loaded, since its pen mode and quality are passed on
  // here.
  if (t.tablet != nullptr && t.mainConfig != nullptr) {
    t.tablet->Reset(t.window, t.mainConfig->tabletMode, t.mainConfig->tabletHQ);
  }
  // Eraser switching lasts for one run only: it is cleared on load and not saved.
  if (t.autoEraser != nullptr) *t.autoEraser = false;
  if (t.saveVLPFast != nullptr && kelm::ConfigGetBool(config, kSection, "SaveVLPFast", b)) {
    *t.saveVLPFast = b;
  }
}

void SaveFrameSettings(kelm::CConfigFile& config, const TFrameSettingsTargets& t) {
  if (const CFrameGeometry* frame = t.frame) {
    // The place is written in every state, even minimised.
    kelm::ConfigSetNum(config, kSection, "Left", frame->Left());
    kelm::ConfigSetNum(config, kSection, "Top", frame->Top());
    // If the first run is saved while minimised, WindowState stays absent and the next load fills
    // the screen again.
    const CFrameGeometry::TState state = frame->State();
    // A minimised frame's size means nothing; the previous run's size and state stay.
    if (state != CFrameGeometry::kMinimized) {
      kelm::ConfigSetNum(config, kSection, "Width", frame->Width());
      kelm::ConfigSetNum(config, kSection, "Height", frame->Height());
      // Written as normal first, then replaced when maximised: a maximised 1920 by 1040 frame
      // stores that size with state 1.
      kelm::ConfigSetNum(config, kSection, "WindowState", 0);
      if (state == CFrameGeometry::kMaximized) {
        kelm::ConfigSetNum(config, kSection, "WindowState", 1);
      }
    }
  }
  if (t.control != nullptr) {
    kelm::ConfigSetBool(config, kSection, "MouseCoordinates", t.control->tabletMouse);
  }
  if (t.saveShortcuts) t.saveShortcuts();
  if (t.fileLock != nullptr) kelm::ConfigSetBool(config, kSection, "FileLock", *t.fileLock);
  if (t.fileLockUser != nullptr) {
    kelm::ConfigSetStrN(config, kSection, "FileLockUser", *t.fileLockUser);
  }
  if (t.saveVLPFast != nullptr) {
    kelm::ConfigSetBool(config, kSection, "SaveVLPFast", *t.saveVLPFast);
  }
}
