/*
 * Works out the per-user folders from the platform's configuration location and the state home,
 * then creates them as a separate step. An empty string stands for a folder that could not be
 * named, and it passes through every stage: Folder returns it, AppPaths derives no subfolders from
 * it and MakeFolder skips it.
 */
#include "app/frame/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace {

std::wstring Folder(const QString& base) {
  if (base.isEmpty()) return std::wstring();
  return (QDir::cleanPath(base) + QStringLiteral("/velmio++/")).toStdWString();
}

// Qt 6.4 names no state folder: the XDG rule, an absolute $XDG_STATE_HOME or ~/.local/state.
QString StateHome() {
  const QString env = qEnvironmentVariable("XDG_STATE_HOME");
  if (!env.isEmpty() && QDir::isAbsolutePath(env)) return env;
  const QString home = QDir::homePath();
  return home.isEmpty() ? QString() : home + QStringLiteral("/.local/state");
}

void MakeFolder(const std::wstring& path) {
  if (!path.empty()) QDir().mkpath(QString::fromStdWString(path));
}

}  // namespace

TAppPaths AppPaths() {
  TAppPaths p;
  p.settings = Folder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  p.state = Folder(StateHome());
  // Without this check an empty base would yield "template/", a path relative to the working
  // directory.
  if (!p.settings.empty()) {
    p.templates = p.settings + L"template/";
    p.iccProfile = p.settings + L"icc_profile/";
    p.debug = p.settings + L"debug/";
    p.tmp = p.settings + L"tmp/";
  }
  if (!p.state.empty()) {
    p.autosave = p.state + L"autosave/";
    p.autosaveBackup = p.state + L"autosave_backup/";
  }
  return p;
}

void CreateAppFolders(const TAppPaths& paths) {
  for (const std::wstring* f : {&paths.settings, &paths.state, &paths.templates, &paths.autosave,
                                &paths.autosaveBackup, &paths.iccProfile, &paths.debug, &paths.tmp}) {
    MakeFolder(*f);
  }
}
