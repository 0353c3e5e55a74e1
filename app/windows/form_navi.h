// The navigator: a thumbnail of the active document with the shown part outlined, dragged to
// move (left) or zoom (right, or Ctrl + Space) the view, seven view buttons acting on the press,
// the next undo and redo steps and, while the view moves, its drawing time.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

#include "app/windows/tool_form.h"
#include "dizov/view/view_navigator.h"

class QLabel;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace velmio {
class SurfaceWidget;
}

class TFormNavi : public TToolForm, public kelm::INaviHost {
 public:
  explicit TFormNavi(QWidget* owner);
  ~TFormNavi() override;
  void FormCreate(shim::TObject* Sender) override;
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

  // kelm::INaviHost: the panel's picture at (x, y) of the window.
  void Display(const kelm::CImageViewWin32& image, int x, int y) override;

  void UpdateView();
  void DoResize(bool force);
  bool AlwaysHQ() const;
  void UpdateControl();
  void CheckDirty();
  void FpsCaption(uint64_t ms);
  void ClearCaption();
  void UpdateCursor();
  void UpdateToolbar();
  void AddHandLog();
  void InitWindowPos() override;
  void SaveConfig();
  // The timing text FpsCaption would show for an average of a milliseconds and the cache figures
  // (cacheMB 0: none); empty for an average of 0.
  static QString TimingText(int64_t average, int cacheMB, int maxCacheMB, int hitPercent);
  // The status bar: its single-panel text (empty in two-panel mode) and its two panels.
  QString SimpleText() const;
  QString PanelText(int i) const;

  QToolBar* ToolBar = nullptr;
  QToolButton* ToolButtonZoomIn = nullptr;
  QToolButton* ToolButtonZoomOut = nullptr;
  QToolButton* ToolButtonZoomDefault = nullptr;
  QToolButton* ToolButtonLeft = nullptr;
  QToolButton* ToolButtonRight = nullptr;
  QToolButton* ToolButtonFlip = nullptr;
  QToolButton* ToolButtonDefault = nullptr;
  QStatusBar* StatusBar = nullptr;
  QLabel* StatusPanels[2] = {};
  QLabel* StatusSimple = nullptr;
  velmio::SurfaceWidget* View = nullptr;

  kelm::TButtonType ButtonState = kelm::BUTTON_LEFT;
  std::array<int64_t, 8> FrameTimes{};
  int FrameIndex = 0;
  kelm::CDizovNavigator Navi;

 protected:
  void Translate() override;

 private:
  void ButtonPress(QToolButton* button);
  void SetSimpleText(const QString& text);
};
extern TFormNavi* FormNavi;
