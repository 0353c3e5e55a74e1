// The project window: the tool window of an open multi-page project. It shows the page panel,
// opens a page as a document window or creates its document through the page dialog, edits the
// page list and the project settings, places page numbers on open page documents and carries the
// export commands. Every change of the page list writes the project file at once.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/form_base.h"

class QAction;
class QMenu;
class QMenuBar;
class QScrollBar;
class TMDIChild;

namespace kelm {
class CConfigFile;
class IPrinterInfo;
class IPrintSurface;
class CDizovEngine;
class CDizovPage;
class CDizovProjectView;
}  // namespace kelm
namespace velmio {
class ScrollBarQt;
}

// The window's keys of section "ProjectWindow"; read and written apart from the window so the
// rules (no "Left": nothing else read; only the five thumbnail heights) hold without a window.
struct TProjectWindowSettings {
  static constexpr const char* kSection = "ProjectWindow";
  bool placed = false;  // "Left" was there
  int left = 0, top = 0, width = 230, height = 360;
  bool hasTop = false, hasWidth = false, hasHeight = false;
  int thumbSize = 70;
  bool exportEmpty = false;
  int exportDigit = 4;

  static bool ThumbSizeAllowed(int h);
  void Load(const kelm::CConfigFile& config);
  void Save(kelm::CConfigFile& config) const;
};

class TFormProject : public shim::FormBase<QWidget> {
 public:
  explicit TFormProject(QWidget* owner);
  ~TFormProject() override;

  void FormCreate(shim::TObject* Sender) override;
  void FormDestroy(shim::TObject* Sender) override;
  void FormResize(shim::TObject* Sender) override;
  void FormPaint(shim::TObject*) override { UpdateView(); }
  void FormDblClick(shim::TObject* Sender) override;
  // The menus' captions in the interface language, once, at the first activation.
  void FormActivate(shim::TObject* Sender) override;
  // The menus in the interface language, once: when the window is built and at the first
  // activation.
  void TranslateOnce();

  // The default place: 230 x 360 at the left edge below the frame's menu.
  void InitWindowPos();
  void SaveConfig();
  // Applies stored settings (the window's part of FormCreate).
  void ApplySettings(const TProjectWindowSettings& s);
  TProjectWindowSettings Settings() const;

  // Opens a .vlps into the project: missing pages ask, and Cancel resets the project. Shows the
  // window on success.
  bool OpenProjectFile(const std::wstring& path, bool addRecent);

  // Opens, focuses or creates the document of page index (the panel's current page). False for
  // a page inside its neighbour's spread and for a cancelled page dialog.
  bool EditPage(int index);
  static std::string PageString(int number);
  // Appends the open document windows that are pages of the project.
  void FindChildren(std::vector<TMDIChild*>& children) const;
  // The window of the current page's document, compared by exact path; null when none.
  TMDIChild* FindChild() const;
  // A document saved at path: the thumbnails of every page at that exact path are re-read.
  void UpdateThumb(const std::wstring& path);
  kelm::CDizovPage* FirstExistPage();
  void ResizeProjectThumb(int h);
  void UpdateView();
  // Writes the project file; a failure shows the save-failed text with the path.
  bool SaveProject();

  // Page numbers of open page documents.
  void SetNombre(const kelm::CDizovPage& page, kelm::CDizovEngine* engine, int index);
  void ClearNombre(kelm::CDizovEngine* engine);
  void UpdateNombre(TMDIChild* child);
  void UpdateNombrePos();

  // Menu commands.
  void ManageItemClick();
  void PageItemClick();
  void PageCreateItemClick();
  void PageSpreadItemClick();
  void PageInsertItemClick();
  void PageRemoveItemClick();
  void PageClearItemClick();
  void PageNombrePositionClick(int pos);  // -2: the project's present position
  void PageNombreDisableItemClick();
  void ManageFolderItemClick();
  void ManageCloseItemClick();
  void ManageExportDigitClick(int digits);
  void ManageExportEmptyItemClick();

  // Writes every page that takes part as a merged PSD into a chosen folder.
  void ManageExportPSDItemClick();
  // The project's number settings, one page's adjustment and the project settings; each applies
  // live where it can and restores on Cancel.
  void ManageNombreItemClick();
  void PageNombrePageAdjustItemClick();
  void ManagePropertyItemClick();

  // Writes the pages as PNG or JPEG images fitted into the web dialog's size box.
  void ManageExportWebItemClick();
  // Prints every page that takes part, a print job per page.
  void ManageExportPrintItemClick();
  // The print export's printer; both null when the system has none. Unset, the system's printer
  // is used; tests install a recorder.
  struct TPrinter {
    kelm::IPrinterInfo* info = nullptr;
    kelm::IPrintSurface* surface = nullptr;
  };
  std::function<TPrinter()> PrinterSource;

  // The pages an export could not write, in one warning.
  void ExportFailed(const std::vector<int>& pages);

  bool ExportFourDigits() const;
  bool ExportEmpty() const;

  std::wstring Str(int n) const;
  QString NStr(int n) const;

  // Set until the menus are translated.
  bool needTranslate = true;
  kelm::CDizovProjectView* projectView = nullptr;
  int mouseButton = 1;
  bool restoreVisible = false;

  QMenuBar* MainMenu = nullptr;
  QMenu* ManageItem = nullptr;
  QMenu* PageItem = nullptr;
  QMenu* ManageExportItem = nullptr;
  QMenu* ManageViewItem = nullptr;
  QAction* ManagePropertyItem = nullptr;
  QAction* ManageExportPSDItem = nullptr;
  QAction* ManageExportWebItem = nullptr;
  QAction* ManageExportPrintItem = nullptr;
  QAction* ManageExportDigit3Item = nullptr;
  QAction* ManageExportDigit4Item = nullptr;
  QAction* ManageExportEmptyItem = nullptr;
  QAction* ManageNombreItem = nullptr;
  QAction* ManageViewItems[5] = {};  // 256, 200, 150, 110, 70
  QAction* ManageFolderItem = nullptr;
  QAction* ManageCloseItem = nullptr;
  QAction* PageCreateItem = nullptr;
  QAction* PageSpreadItem = nullptr;
  QMenu* PageNombreAdjustItem = nullptr;
  QAction* PageNombreDefaultItem = nullptr;
  QAction* PageNombrePosItems[4] = {};  // centre, outside, inside, hidden
  QAction* PageNombrePageAdjustItem = nullptr;
  QAction* PageNombreDisableItem = nullptr;
  QAction* PageInsertItem = nullptr;
  QAction* PageRemoveItem = nullptr;
  QAction* PageClearItem = nullptr;
  QScrollBar* ScrollBarY = nullptr;
  QWidget* Panel = nullptr;

  // The last image the panel showed, and where.
  QImage PanelImage;
  int PanelX = 0, PanelY = 0;

 private:
  void BuildMenu();
  std::wstring Folder() const;
  void AfterPageChange();
  std::unique_ptr<velmio::ScrollBarQt> scrollAdapter_;
};

extern TFormProject* FormProject;
