// The brush window: the brush list of the drawing tools and the eraser list of the eraser tool,
// each with its groups, active entry and scroll position, shown one at a time in the brush list
// panel; the brush-size candidates that larger and smaller size step through; and the list files
// brush.xml, eraser.xml and brush_size.xml, which fall back to the built-in lists.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/windows/tool_form.h"
#include "dizov/file/brush_list_file.h"
#include "kelm/image/img_32.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/ui/brush_list_view.h"
#include "kelm/ui/pattern_folder.h"
#include "kelm/ui/texture_list_view.h"
#include "platform/hook_message.h"

class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class QScrollBar;
class QTimer;

namespace velmio {
class ScrollBarQt;
class SurfaceWidget;
}  // namespace velmio

class TFormBrush : public TToolForm {
 public:
  explicit TFormBrush(QWidget* owner);
  ~TFormBrush() override;
  void FormCreate(shim::TObject* Sender) override;
  void FormResize(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                     int Y) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y) override;
  void FormMouseUp(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                   int Y) override;
  void FormDblClick(shim::TObject* Sender) override;
  void FormMouseWheelDown(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) override;
  void FormMouseWheelUp(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) override;
  // Thumbnails due on screen are drawn, a little every tick.
  void TimerTimer();
  // Clears the hover marks when the pointer left the list since the last check.
  void CheckCursorInside();

  void InitWindowPos() override;
  void SaveConfig();
  void UpdateView();
  void UpdateCaption();
  void UpdateControl();
  void ClearBrushCache();
  // Scrolls a row at a time while a dragged brush is held above or below the list.
  void AutoScroll();

  // ---- Menus, the preview box and dropped files (form_brush_menu.cpp) ----
  void BrushItemClick();
  void ViewItemClick();
  void BrushCopyItemClick();
  void BrushDeleteItemClick();
  // "Diameter List...": the candidates edited in the size list dialog, kept only on OK.
  void BrushSizeListItemClick();
  void ViewBrushPreviewItemClick();
  void ViewBrushStringItemClick();
  void ViewBrushThumbItemClick();
  // The group popup at a right release in client coordinates: its items enabled for the header
  // under the point, popupGroup set.
  void GroupPopup(int x, int y);
  void PaintBoxBrushMouseDown();
  void PaintBoxBrushMouseMove();
  // Files dropped on the window: in brush mode the first one, by its extension.
  void DropFiles(const std::vector<std::wstring>& paths);

  // ---- New and edited brushes, groups, brush files (form_brush_commands.cpp) ----
  // The active brush edited in the design dialog: true when OK changed it.
  virtual bool PropPopupBrush();
  // A script brush for a dropped or opened script file, through the design dialog.
  virtual void DropBrushScript(const std::wstring& path);
  // One brush file appended to the shown list and made active: false (nothing added, the user
  // warned) when it cannot be read.
  virtual bool ImportVLB(const std::wstring& path);
  // A bitmap brush for an image or tip document copied into the bitmap folder: true when the
  // design dialog added it; *copied receives the copy's path (empty when nothing was copied).
  virtual bool AddBrushBitmap(const std::wstring& path, std::wstring* copied);
  // The brush goes through the design dialog with its type's defaults and, on OK, is inserted
  // after the active brush in its group and both list files are written.
  bool NewBrushDialog(kelm::CBrushInfo& brush);
  void BrushAddItemClick();
  void AddBrushBitmap();
  void AddBrushScript();
  void BrushAddGroupItemClick();
  void BrushExportItemClick();
  void BrushImportItemClick();
  void RenameGroupItemClick();
  void DeleteGroupItemClick();
  void UpperGroupItemClick();
  void LowerGroupItemClick();
  // Swaps group popupGroup with group a and their brushes (b and c the index offsets).
  void InsertGroup(int a, int b, int c);
  // The script warning: the text and the engine's error message.
  void ShowErrorBS(const std::string& error, const std::wstring& text);
  // The groups of the list the panel shows.
  std::vector<kelm::CBrushListGroup>& ShownGroups() { return eraserShown_ ? eraserGroups : brushGroups; }
  int MenuHeight() const;
  // Client y of the list's first row: below the menu bar and the preview panel.
  int ListTop() const { return MenuHeight() + PreviewHeight(); }

  // ---- The lists ----
  void OpenBrushFile();
  void SaveBrushFile();
  void OpenBrushSizeFile();
  void SaveBrushSizeFile();
  std::wstring BrushFilePath() const;
  std::wstring EraserFilePath() const;
  std::wstring BrushSizeFilePath() const;
  // One list file: false when it gives no list (the caller appends the built-in one).
  static bool OpenBrushFile(std::vector<kelm::CBrushInfo>& list, std::vector<kelm::CBrushListGroup>& groups,
                            const std::wstring& path, int* index, int* scroll);
  // An empty list deletes its file, so that the next start builds the built-in list again.
  static bool SaveBrushFile(const std::vector<kelm::CBrushInfo>& list,
                            const std::vector<kelm::CBrushListGroup>& groups, const std::wstring& path, int index,
                            int scroll);
  static void InitSizeList(std::vector<double>& sizes);
  int NearestBrushSizeIndex(double size) const;

  // ---- The current brush ----
  void SetCurrentBrush(bool repaint);
  void SetCurrentBrush() { SetCurrentBrush(true); }
  kelm::CBrushInfo* CurrentBrush();
  // Shows the brush list (0) or the eraser list (1); any other value does nothing.
  void SetBrushView(int view);
  // Brush or pattern mode from the current tool.
  void ChangeMode();
  void ChangeMode(int mode);
  void OnNextBrush();
  void OnPrevBrush();
  void OnLargeSize();
  void OnSmallSize();

  // ---- Built-in lists and brush material ----
  void InitBrush(std::vector<kelm::CBrushInfo>& list);
  static void InitEraser(std::vector<kelm::CBrushInfo>& list);
  std::wstring BrushBitmapFolder() const;
  std::wstring BrushScriptFolder() const;
  // Copies an image into the bitmap folder under a free name: the new path, and its file name in
  // *fileName; an empty path when the copy failed.
  std::wstring ImportBrushMaterial(const std::wstring& source, std::wstring* fileName) const;
  // Before the entry at index of the shown list is erased: deletes its script and tip files
  // when no other brush of either list uses them.
  void RemoveMaterialAndScript(int index);

  // ---- Pattern mode: folders and their lists (form_brush_pattern*.cpp) ----
  std::wstring PatternRoot() const;
  // With its trailing '/'; empty outside the folder list.
  std::wstring TextureFolder(int index) const;
  // "--", "A", "B", "C" for 0..3, the settings folder otherwise.
  std::wstring TextureFolderDefault(int kind) const;
  std::wstring BrushTextureFolder() const;
  void CreateTextureFolder(const std::wstring& name, bool withCaches);
  void ListUpTextureFolder(bool createDefaults);
  void ListUpTexture(int index);
  void ListUpTexture();
  static std::wstring Texture2Tmp(const std::wstring& fileName);
  static bool OpenImage(kelm::CImage32* image, const std::wstring& path);
  static void CreateThumb(const kelm::CImage32* source, kelm::CImage32* thumb, const std::wstring& cachePath);
  static void CreateLoop(const kelm::CImage32* source, kelm::CImage32* loop, const std::wstring& cachePath);
  void AddTexture(kelm::CImage32* image, const std::wstring& sourcePath);
  void TextureAddDialog();
  void MoveTexture(int folderIndex);
  // 1 or 8 when the file is read into image1 or image8, else 32 (read it as colour).
  static int CheckTextureBpp(const std::wstring& path, kelm::CImage1* image1, kelm::CImage8* image8);
  void UpdatePatternListState();
  void UpdatePatternPanel();
  void UpdateTextureCursor();
  void ComboBoxPatternSelect();
  void PatternItemClick();
  void PatternAddDocumentItemClick();
  void PatternMoveItemClick();
  void PatternNameItemClick();
  void PatternFolderOpenItemClick();
  void PatternFolderCreateItemClick();
  void PatternDeleteItemClick();
  void ViewPatternItemClick();
  void ViewPatternModeClick(int mode);
  void ViewPatternPreviewItemClick();
  void PaintBoxPatternMouseDown();
  void PaintBoxPatternMouseMove();
  // The open pattern's folder in the desktop's file manager (a seam for tests).
  static std::function<void(const std::wstring&)>& OpenFolderHook();

  // ---- Pattern mode: the paste (form_brush_pattern_paste.cpp) ----
  // Loads the active pattern into the paste dialog unless it is loaded already.
  void UpdateCurrentTexture();
  // The live preview of the paste on the active document.
  void UpdateChildTexture(bool interactive, bool recentre);
  void PropPopupTexture();
  // 1 refreshes the preview box and the window, 2 runs the paste.
  void FormUpdate2(int kind);
  void ClearTexture1();
  void ClearTexture8();
  void ClearTexture32();

  std::vector<std::wstring> patternFolders;
  std::vector<kelm::CTextureInfo> textures;
  std::unique_ptr<kelm::CDizovTextureView> textureView;
  kelm::CPatternListState patternListState;
  // Wheel and keys over the folder list go to the window: the wheel scrolls the patterns.
  shim::CHookMessage hookPattern;
  int patternOrigin[2] = {0, 0};
  QWidget* PanelPattern = nullptr;
  QComboBox* ComboBoxPattern = nullptr;
  velmio::SurfaceWidget* PaintBoxPattern = nullptr;
  QMenu* PatternItem = nullptr;
  QAction* PatternAddFileItem = nullptr;
  QAction* PatternAddDocumentItem = nullptr;
  QAction* PatternMoveItem = nullptr;
  QAction* PatternNameItem = nullptr;
  QAction* PatternFolderOpenItem = nullptr;
  QAction* PatternFolderCreateItem = nullptr;
  QAction* PatternDeleteItem = nullptr;
  QMenu* ViewPatternItem = nullptr;
  QAction* ViewPatternNormalItem = nullptr;
  QAction* ViewPatternListItem = nullptr;
  QAction* ViewPatternCatalogueItem = nullptr;
  QAction* ViewPatternPreviewItem = nullptr;

  int windowMode = 0;
  std::vector<kelm::CBrushInfo> brushList;
  std::vector<kelm::CBrushListGroup> brushGroups;
  int brushIndex = -1;
  int brushScroll = 0;
  std::vector<kelm::CBrushInfo> eraserList;
  std::vector<kelm::CBrushListGroup> eraserGroups;
  int eraserIndex = -1;
  int eraserScroll = 0;
  std::vector<double> sizeList;
  std::unique_ptr<kelm::CDizovBrushListView> listView;
  kelm::CImage32 gearIcon;
  bool brushPreview = true;
  bool patternPreview = true;
  int patternViewMode = 0;
  int savedBrushScroll = 0;
  bool switchingMode = false;
  kelm::TButtonType buttonType = kelm::BUTTON_LEFT;
  bool cursorInside = false;

  QWidget* PanelBrush = nullptr;
  velmio::SurfaceWidget* PaintBoxBrush = nullptr;
  velmio::SurfaceWidget* ListBox = nullptr;
  QScrollBar* ScrollBarY = nullptr;
  QTimer* Timer = nullptr;
  QMenuBar* MainMenu = nullptr;
  QMenu* BrushItem = nullptr;
  QAction* BrushAddItem = nullptr;
  QAction* BrushAddBitmapItem = nullptr;
  QAction* BrushAddScriptItem = nullptr;
  QAction* BrushAddGroupItem = nullptr;
  QAction* BrushCopyItem = nullptr;
  QAction* BrushDeleteItem = nullptr;
  QAction* BrushExportItem = nullptr;
  QAction* BrushImportItem = nullptr;
  QAction* BrushPrevItem = nullptr;
  QAction* BrushNextItem = nullptr;
  QAction* BrushLargeItem = nullptr;
  QAction* BrushSmallItem = nullptr;
  QAction* BrushSizeListItem = nullptr;
  QAction* BrushPropertyItem = nullptr;
  QMenu* ViewItem = nullptr;
  QAction* ViewBrushPreviewItem = nullptr;
  QAction* ViewBrushStringItem = nullptr;
  QAction* ViewBrushThumbItem = nullptr;
  QMenu* PopupMenuBrush = nullptr;
  QAction* RenameGroupItem = nullptr;
  QAction* DeleteGroupItem = nullptr;
  QAction* UpperGroupItem = nullptr;
  QAction* LowerGroupItem = nullptr;
  // The group the popup's commands act on, -1 for none; kept after they run.
  int popupGroup = -1;

 protected:
  void Translate() override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void AfterListPress(const kelm::CDizovBrushListView::TMouseResult& r);
  int PreviewHeight() const;
  void AddBmp(std::vector<kelm::CBrushInfo>& list, int tip);
  void AddBs(std::vector<kelm::CBrushInfo>& list, int script, const std::wstring& name);
  bool ResizeSize(bool larger);
  // Makes a brush of the shown list active and current; -1 does nothing.
  void PickIndex(int index);
  void WheelBy(int rows, bool& Handled);
  void BuildMenus();
  bool OnPreviewBox(int x, int y) const;
  // Pattern mode's share of creation, layout, drawing, mouse and drops.
  void CreatePatternSide();
  void BuildPatternMenus();
  void ShowPatternSide(bool on);
  int PatternPanelHeight() const;
  void PatternResize();
  void PatternUpdateView();
  void PatternMouseDown(int x, int y);
  void PatternMouseMove(int x, int y);
  void PatternMouseUp(int x, int y);
  void DropPatternFiles(const std::vector<std::wstring>& paths);
  // Records of the current folder made again after a file command; the cache files of a name.
  void RemovePatternCaches(const std::wstring& folder, const std::wstring& fileName) const;

  std::unique_ptr<velmio::ScrollBarQt> bar_;
  // The pattern that failed to load last, until another one loads or a pattern is added.
  std::wstring unreadablePattern_;
  // The brush list's or eraser list's members, whichever the panel shows.
  bool eraserShown_ = false;
};
extern TFormBrush* FormBrush;
