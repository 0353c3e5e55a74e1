/*
 * Connects the autosave driver to the main window's global objects by forwarding each request to
 * the form concerned. The driver works in wide strings while the log and status panel take UTF-8,
 * so text is converted here on its way out.
 */
#include "app/frame/autosave_frame_main.h"

#include "app/frame/form_registry.h"
#include "app/frame/main_config.h"
#include "app/frame/main_form.h"
#include "kelm/base/charcode.h"

// A null configuration counts as switched off, which stops both the timer's path and AutoSaveNow.
bool CMainFormAutoSave::AutoSaveSwitch() const { return config_ != nullptr && config_->autoSave; }

bool CMainFormAutoSave::ProgressVisible() const { return FormProgress != nullptr && FormProgress->isVisible(); }

void* CMainFormAutoSave::Owner() { return MainForm; }

void CMainFormAutoSave::PushString(const std::wstring& line) {
  if (FormDebugLog != nullptr) FormDebugLog->PushString(kelm::unicode_to_utf8(line));
}

void CMainFormAutoSave::PushStringCR(const std::wstring& line) {
  if (FormDebugLog != nullptr) FormDebugLog->PushStringCR(kelm::unicode_to_utf8(line));
}

void CMainFormAutoSave::SetInfoStatus(const std::wstring& text) {
  if (MainForm != nullptr) MainForm->SetInfoStatus(kelm::unicode_to_utf8(text));
}

bool CMainFormAutoSave::OpenProject(const std::wstring& path) {
  return MainForm != nullptr && MainForm->OpenProject(path, false, false);
}
