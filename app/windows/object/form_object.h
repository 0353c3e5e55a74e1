// The object window: the floating layer-information window. For the active document's active
// layer it shows the object panel (a vector layer's objects, the last on top, or a raster
// layer's information rows) painted in the window's own paint, with a menu bar of object and
// selection commands enabled by the layer's state, the half-row wheel and drag scrolling, the
// halftone line pop-up of 1-bit layers, and the object clipboard between open documents and the
// vector-layer file import and export (form_object_clipboard.cpp).
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/windows/tool_form.h"
#include "dizov/view/view_navigator.h"
#include "kelm/base/class_array.h"
#include "kelm/image/img_view.h"

class QAction;
class QMenu;
class QMenuBar;
class QScrollBar;
class TMDIChild;

namespace kelm {
class CDizovLayer;
class CDizovVector;
class CDizovView;
class CDizovViewObject;
struct TClipVector;
}  // namespace kelm

namespace velmio {
class ScrollBarQt;
}

class TFormObject : public TToolForm, public kelm::INaviHost {
 public:
  using TList = kelm::class_array_sel<kelm::CDizovVector, 1024>;

  explicit TFormObject(QWidget* owner);
  ~TFormObject() override;
  void FormCreate(shim::TObject* Sender) override;
  void FormDestroy(shim::TObject* Sender) override;
  void FormResize(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                     int Y) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y) override;
  void FormMouseUp(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                   int Y) override;
  void FormDblClick(shim::TObject* Sender) override;
  void FormMouseWheelDown(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) override;
  void FormMouseWheelUp(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) override;
  void FormKeyDown(shim::TObject* Sender, uint16_t& Key, shim::TShiftState Shift) override;
  void FormKeyUp(shim::TObject* Sender, uint16_t& Key, shim::TShiftState Shift) override;

  // kelm::INaviHost: the panel's picture, painted at the panel's place in the next paint.
  void Display(const kelm::CImageViewWin32& image, int x, int y) override;

  void InitWindowPos() override;
  void SaveConfig();
  static std::wstring Str(int n);
  static QString NStr(int n);
  // Redraws the panel for the active view when the window is shown, then UpdateControl.
  void UpdateView();
  // The caption and the two top menus by the panel's mode.
  void UpdateControl();
  // The scroll bar's position as the active layer's remembered list position.
  void ScrollBarYScroll();
  void UpdateVectorScrollPos() { ScrollBarYScroll(); }
  // Scrolls by half a row while an object is dragged above or below the panel (frame's timer).
  void AutoScroll();
  void CheckCursorInside();

  // The menus' enabling, run as each opens.
  void ObjectItemClick();
  void SelectItemClick();
  void SelectAllItemClick();
  void SelectInverseItemClick();
  void ObjectPropertyItemClick();
  // Opens the editor of what the index names: a raster layer's information rows, or the
  // dialog of the object's kind with a live preview; one undo step on OK, none on Cancel.
  void PopupProp(int index);
  // The text path of PopupProp: one object, or several selected texts restyled together.
  void PopupText(TMDIChild* w, kelm::CDizovLayer* layer, kelm::CDizovVector* object, int index, bool several);
  // The halftone screen's line count at the active document's resolution (600 without one).
  void SetHalftoneLine(int lines);
  // Ticks the line item of the current screen and opens the pop-up when the active layer is a
  // 1-bit layer and the dither a halftone screen; false (nothing shown) otherwise.
  bool PrepareHalftonePopup();
  // ---- Object commands (form_object_commands.cpp) ----
  // Rectangle 0, ellipse 1, frame rectangle 2, frame 3 through the add-object dialog.
  void AddByDialog(int kind);
  void ObjectAddPolygonItemClick();
  void ObjectAddTextItemClick();
  // A text object at a canvas point of the active vector layer, through the text window.
  void AddText(int x, int y);
  void ObjectAddImageItemClick();
  void ObjectAddComicItemClick();
  void ObjectAdd3DItemClick();
  void ObjectCopyItemClick();
  // The frame's layer clear calls this one too.
  void ObjectDeleteItemClick(shim::TObject* Sender);
  void ObjectCenterItemClick();
  void ObjectFlipItemClick(bool vertical);
  void ObjectMoveItemClick();
  // Scales the selected objects; with fixed positions each keeps its top-left corner.
  void Zoom(bool fixedPosition);
  // 0 to polygon, 1 to frame, 2 to frame rectangle.
  void ObjectConvertItemClick(int to);
  // The current image or text object's picture on the clipboard.
  void ObjectConvertImageItemClick();
  // The font moves to the front of the ten recent fonts.
  static void UpdateRecentFont(const std::wstring& name);

  // The active document's active layer's objects when it is a vector layer, else null.
  static TList* ActiveVector();
  void Refresh(TMDIChild* w);
  void AfterMoveObject(TMDIChild* w);

  // ---- The object clipboard (form_object_clipboard.cpp) ----
  // The empty block beside the clipboard's other formats.
  static void ClearVectorClipboard();
  bool ClipboardIsVector();
  void SetClipboard(int32_t kind);
  void SetClipboardCopy();
  void SetClipboardCut();
  // The block checked against the open documents: the source window, its objects named.
  bool GetClipVector(kelm::TClipVector* block, TMDIChild** source, std::vector<kelm::CDizovVector*>* objects);
  // Only the objects a cut block names are marked, in whichever document they are.
  void ChangeCutState();
  void PasteClipboard();
  void ObjectImportFileItemClick();
  bool ImportRVL(const std::wstring& path);
  void ObjectExportItemClick();
  bool ExportRVL();
  bool ExportRVL(const std::wstring& path);
  // The document window's number in this run, given at first use and never reused.
  static int32_t WindowNumber(TMDIChild* w);

  QMenuBar* MainMenu = nullptr;
  QMenu* ObjectItem = nullptr;
  QMenu* SelectItem = nullptr;
  QAction *ObjectAddItem = nullptr, *ObjectAddRectItem = nullptr, *ObjectAddEllipseItem = nullptr,
          *ObjectAddPolygonItem = nullptr, *ObjectAddFrameItem = nullptr, *ObjectAddFrameRectItem = nullptr,
          *ObjectAddTextItem = nullptr, *ObjectAddImageItem = nullptr, *ObjectAddComicItem = nullptr,
          *ObjectAdd3DItem = nullptr, *ObjectCopyItem = nullptr, *ObjectTransformItem = nullptr,
          *ObjectMoveItem = nullptr, *ObjectCenterItem = nullptr, *ObjectMirrorItem = nullptr,
          *ObjectUpsideItem = nullptr, *ObjectStretchItem = nullptr, *ObjectStretchFixedItem = nullptr,
          *ObjectConvertItem = nullptr, *ObjectConvertPolygonItem = nullptr, *ObjectConvertFrameItem = nullptr,
          *ObjectConvertFrameRectItem = nullptr, *ObjectConvertImageItem = nullptr, *ObjectImportItem = nullptr,
          *ObjectImportFileItem = nullptr, *ObjectExportItem = nullptr, *ObjectPropertyItem = nullptr,
          *ObjectDeleteItem = nullptr, *SelectAllItem = nullptr, *SelectInverseItem = nullptr;
  QScrollBar* ScrollBarY = nullptr;
  QMenu* PopupMenu = nullptr;
  // "80L" ... "10L".
  std::array<QAction*, 8> LineItems{};

  std::unique_ptr<kelm::CDizovViewObject> View;
  bool PointerInside = false;
  // Whether the halftone pop-up really opens (tests prepare it without showing it).
  bool ShowPopups = true;
  // Where the panel starts in the window: below the menu bar.
  int PanelTop() const;
  const velmio::ScrollBarQt* Bar() const { return bar_.get(); }

 protected:
  void Translate() override;
  // Qt's own resizes lay the window out; only the frame's calls of FormResize are recorded.
  void resizeEvent(QResizeEvent* event) override;

 private:
  kelm::CDizovView* ActView() const;
  void Layout();
  void StoreScrollPos();
  void Wheel(int delta);

  std::unique_ptr<velmio::ScrollBarQt> bar_;
  std::array<kelm::CImageViewWin32, 11> icons_;
  const kelm::CImageViewWin32* shown_ = nullptr;
  int shownX_ = 0, shownY_ = 0;
};
extern TFormObject* FormObject;
