// The main window's half of the autosave seam, over the frame's own objects: the progress
// window, the diagnostic log, the first status panel, OpenProject and the "AutoSave" switch of
// the main configuration. The active document window comes from activeChild, which the document
// window's work fills with an IAutoSaveChild over TMDIChild. Every global may still be null
// (start-up, shutdown, tests): a missing one counts as hidden, silent or refused.
#pragma once

#include <functional>

#include "app/frame/autosave_frame.h"

class CMainConfig;

class CMainFormAutoSave : public IAutoSaveFrame {
 public:
  explicit CMainFormAutoSave(const CMainConfig* config) : config_(config) {}

  IAutoSaveChild* ActiveChild() override { return activeChild ? activeChild() : nullptr; }
  bool AutoSaveSwitch() const override;
  bool ProgressVisible() const override;
  void* Owner() override;
  void PushString(const std::wstring& line) override;
  void PushStringCR(const std::wstring& line) override;
  void SetInfoStatus(const std::wstring& text) override;
  bool OpenProject(const std::wstring& path) override;

  std::function<IAutoSaveChild*()> activeChild;

 private:
  const CMainConfig* config_;
};
