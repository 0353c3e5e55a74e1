// The toolbar: the 28 tools as a grid of icons, two per row, the active one framed and the one
// under the mouse drawn lighter. It is also the one road by which any tool is chosen (its
// clicks, the frame's tool commands, start-up and the pen's eraser end): SetActiveTool writes
// the shared tool state and refreshes every window that depends on it.
#pragma once

#include <QString>

#include <array>
#include <memory>
#include <string>

#include "app/windows/tool_form.h"
#include "dizov/model/dizov_tool.h"
#include "kelm/image/img_view.h"

class QStatusBar;

namespace velmio {
class SurfaceWidget;
}

class TFormToolbar : public TToolForm {
 public:
  static constexpr int kTools = 28;
  static constexpr int kColumns = 2;

  explicit TFormToolbar(QWidget* owner);
  ~TFormToolbar() override;
  void FormCreate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                     int Y) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y) override;
  void FormMouseWheelDown(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) override;
  void FormMouseWheelUp(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) override;

  // Chooses tool index (0 .. 27); automatic only for the pen's eraser end, which leaves the
  // remembered tool alone. The active tool again, or a busy document, changes nothing.
  void SetActiveTool(int index, bool automatic);
  // The tool the shared state shows, as a choice by hand; and as an automatic one.
  void SetActiveTool();
  void SetActiveToolAuto();
  // The tool index of the shared tool state (states without an icon give 0).
  static int ToolIndex();
  static int ToolIndex(const kelm::CDizovTool& tool);
  // The icon under client point (x, y), -1 for none.
  static int OnIndex(int x, int y);
  void UpdateView();
  // The current tool's name into the tool-options window's label.
  void UpdateCaption();
  // The tool-options picture of tool index: the icon on white in a faint frame.
  void UpdateControlToolImage(int index);
  void InitWindowPos() override;
  void SaveConfig();
  void ResizeCanvas();
  void CheckCursorInside();

  // The icon encoding of the resource pictures: alpha from red, grey from green.
  static void MakeAlphaImage(kelm::CImage32& image);
  // Red, green and blue of every pixel become r, g, b (each modulo 256); alpha stays.
  static void SetRGB(kelm::CImage32& image, int r, int g, int b);
  // The active-tool frame with its top-left corner at (x, y).
  static void DrawFocus(kelm::CImage32* image, int x, int y);
  // The tool name entry n, and the entry the tool state shows (-1 for none).
  static std::wstring Str(int n);
  static QString NStr(int n) { return QString::fromStdWString(Str(n)); }
  static int CaptionEntry(const kelm::CDizovTool& tool);

  QStatusBar* StatusBar = nullptr;
  int IconCount = 0;
  int ColumnCount = kColumns;
  int HoverIndex = -1;
  int CurrentIndex = -1;
  bool CursorInside = false;
  // The last tool chosen by hand: what the pen's tip brings back after its eraser end.
  kelm::CDizovTool Remembered;
  kelm::CImageViewWin32 ToolOptionImage{0, 0};
  std::array<kelm::CImageViewWin32, kTools> Icons;
  std::unique_ptr<kelm::CImageViewWin32> Screen;
  velmio::SurfaceWidget* View = nullptr;

 protected:
  void Translate() override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void SetToolIcon2(const QImage& picture);
};
extern TFormToolbar* FormToolbar;
