// The frame's own keys of section "MainWindow": its place, size and state, the pen's
// mouse-coordinates switch, the document-lock switch and user name, and the fast packed save.
// The frame reaches them through a small seam so that the rules can be checked without a real
// window: place and size are always the outer frame (title bar and borders included), since a
// frame stored by its client area would creep by the decoration's size at every start.
#pragma once

#include <functional>
#include <string>

namespace kelm {
class CConfigFile;
class CDizovControl;
class CTablet;
}  // namespace kelm

class CMainConfig;

// The frame as the settings see it.
class CFrameGeometry {
 public:
  enum TState { kNormal = 0, kMaximized = 1, kMinimized = 2 };

  virtual ~CFrameGeometry() = default;
  // Outer frame, in screen pixels.
  virtual int Left() const = 0;
  virtual int Top() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetLeft(int left) = 0;
  virtual void SetTop(int top) = 0;
  virtual void SetWidth(int width) = 0;
  virtual void SetHeight(int height) = 0;
  virtual TState State() const = 0;
  virtual void SetState(TState state) = 0;
  // The size a first run takes: the primary screen's available area.
  virtual void FullScreenSize(int* width, int* height) const = 0;
  // Where it goes: the available area's top-left corner (below a panel along the top).
  virtual void FullScreenOrigin(int* left, int* top) const {
    *left = 0;
    *top = 0;
  }
};

// Where the frame's other keys live and what loading sets going. Null pointers and empty
// functions are skipped, so a frame can be brought up piece by piece.
struct TFrameSettingsTargets {
  CFrameGeometry* frame = nullptr;
  kelm::CDizovControl* control = nullptr;  // "MouseCoordinates"
  bool* fileLock = nullptr;                // the lock list's switch, "FileLock"
  std::wstring* fileLockUser = nullptr;    // the lock list's user name, "FileLockUser"
  bool* saveVLPFast = nullptr;             // the fast packed save's menu check, "SaveVLPFast"
  bool* autoEraser = nullptr;              // set while the pen's eraser end switched the tool
  // Loading: releases the locks an earlier run left; reads and applies the shortcuts.
  std::function<void()> releaseLocks;
  std::function<void()> loadShortcuts;
  // Saving: writes the shortcut file.
  std::function<void()> saveShortcuts;
  // Loading reopens the pen context with the main configuration's mapping.
  kelm::CTablet* tablet = nullptr;
  void* window = nullptr;
  const CMainConfig* mainConfig = nullptr;
};

// TMainForm::LoadConfig: reads the keys in their order and applies them.
void LoadFrameSettings(const kelm::CConfigFile& config, const TFrameSettingsTargets& targets);
// TMainForm::SaveConfig: writes them into the in-memory config.xml; a minimised frame keeps the
// size and state of the previous run.
void SaveFrameSettings(kelm::CConfigFile& config, const TFrameSettingsTargets& targets);
