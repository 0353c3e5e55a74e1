#include "app/frame/startup_hooks.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QObject>

#include <memory>

#include "app/frame/font_list.h"
#include "dizov/brush/brush_engine_link.h"
#include "dizov/brush/brush_program.h"
#include "dizov/command/command_install.h"
#include "dizov/file/brush_resource_files.h"
#include "dizov/file/brush_texture.h"
#include "dizov/file/vli_open_info.h"
#include "dizov/file/vli_pack.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/event.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/release_freed_memory.h"
#include "kelm/stroke/brush_resource.h"
#include "kelm/ui/dizov_ui.h"
#include "platform/clipboard_qt.h"
#include "platform/dialogs.h"
#include "platform/key_table.h"
#include "platform/sys_hooks_qt.h"
#include "platform/window_under_point.h"

namespace {

bool OpenPacked(kelm::CDizovEngine* engine, const std::wstring& path) {
  kelm::CVLIOpenInfo info;
  return kelm::CDizovFileVLP::Open(engine, path, nullptr, &info, nullptr);
}

}  // namespace

void InstallCoreHooks() {
  // The release of freed memory runs on a thread made now, not in the destructor of the first
  // large thing freed; without one, memory is kept and nothing else changes.
  (void)kelm::ReleaseFreedMemoryStart();
  kelm::InstallDizovCommands();
  kelm::RegisterDizovBrushEngine(kelm::DizovBrushEngineLink());
  kelm::CDizovEvent::SetWindowUnderPoint(velmio::QtWindowUnderPoint);
  kelm::CDizovUI::InstallPreviewTheme();
  kelm::CorvanCanvas::SetPackedOpener(OpenPacked);
}

void InstallFolderHooks(const std::wstring& settingFolder) {
  if (settingFolder.empty()) return;
  const std::wstring script = settingFolder + L"brush_script/";
  const std::wstring bitmap = settingFolder + L"brush_bitmap/";
  const std::wstring texture = settingFolder + L"brush_texture/";
  for (const std::wstring* f : {&script, &bitmap, &texture}) QDir().mkpath(QString::fromStdWString(*f));
  kelm::CDizovBrushProgram::SetScriptFolder(script);
  // The reader lives as long as the process: every brush resource may load through it.
  static std::unique_ptr<kelm::CDizovFileBrushReader> reader;
  reader = std::make_unique<kelm::CDizovFileBrushReader>(
      bitmap, texture, [](kelm::CImage32* image, const std::wstring& path, const std::wstring& ext) {
        return kelm::CDizov::OpenImageExt(image, path, ext, nullptr, nullptr);
      });
  kelm::SetBrushReader(reader.get());
  // The preset texture documents are written at every start, as the brush window's set-up does.
  kelm::WriteBuiltinBrushTextures(settingFolder);
}

void SetBrushScriptLanguage(int interfaceLang) {
  switch (interfaceLang) {
    case 1: kelm::CDizovBrushProgram::SetScriptLanguage("ja"); break;
    case 2: kelm::CDizovBrushProgram::SetScriptLanguage("zh_Hans"); break;
    default: kelm::CDizovBrushProgram::SetScriptLanguage("en"); break;
  }
}

void InstallQtHooks() {
  velmio::InstallQtFormAndClipboardHooks();
  velmio::InstallQtClipboard();
  velmio::InstallQtCursorHooks();
  velmio::InstallKeyState();
  shim::InstallMessageBox();
  shim::InstallChoosers();
  InstallFontAndDisplayLists();
  // Every command runs in one turn of the event loop: what it frees is given back by one pass
  // once the loop goes to wait again, however many large layers it removed.
  kelm::SetReleaseFreedMemoryTurnThread(true);
  if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) {
    QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, [] { kelm::ReleaseFreedMemoryTurnEnd(); });
  }
}
