// The form base every window of the program derives from: a Qt widget class that keeps the
// creation, show, activation, close and input events under the names the windows' handlers use,
// plus the outer-frame geometry and the modal run of a form.
//
// Windows are created once through CreateForm (constructor, then FormCreate) and live until the
// process ends. A modal run is window modality plus a local event loop rather than a QDialog,
// whose own key handling would eat Esc and Enter that the canvas needs.
#pragma once

#include <QMainWindow>
#include <QWidget>

#include <cstdint>


namespace shim {

using TObject = QObject;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// The held keys and buttons of an input event, as a set of bits.
enum TShiftFlag : uint32_t {
  ssShift = 0x1,
  ssAlt = 0x2,
  ssCtrl = 0x4,
  ssLeft = 0x8,
  ssRight = 0x10,
  ssMiddle = 0x20,
  ssDouble = 0x40,
  ssPen = 0x80,
  ssTouch = 0x100,
};
using TShiftState = uint32_t;

// Modal results.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// Where a form opens.
enum TPosition {
  poDesigned,      // where its own code (or its settings) put it
  poScreenCenter,  // centred on the screen the frame is on, its outer frame included
};

// The frame of the program: the tool windows are transient for it (a window manager keeps them
// above it) and the forms open on its screen. Null until set, and again once it is deleted.
void SetOwnerFrame(QWidget* frame);
QWidget* OwnerFrame();

// Gives a window of the program its owner before it is mapped (the window system reads it then):
// a tool window belongs to the frame, a dialog or box to the modal window running now, else to
// the frame. A window manager keeps a window above its owner and a modal one above its owner's
// other windows, so the open dialog is above the tool windows, and none of them floats over
// other programs. Menus and tips have no owner; plain windows keep none.
void OwnWindow(QWidget* window);

// The frame a form's design gives it. SetBorderStyle turns it into the window's type and its
// title-bar hints in one place: tool windows and dialogs offer no minimise or maximise button,
// and a close button only with biSystemMenu; a tool-window frame (bsToolWindow) is fixed only
// where the form sizes itself with a fixed size.
enum TFormBorderStyle { bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin, bsNone };
enum TBorderIcon : uint32_t { biSystemMenu = 0x1 };
using TBorderIcons = uint32_t;

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
TMouseButton MouseButtonOf(Qt::MouseButton button);

template <class QtBase>
class FormBase : public QtBase {
 public:
  explicit FormBase(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~FormBase() override;

  // Shows the form modal to the application and returns when a handler sets ModalResult or the
  // form is closed (then mrCancel). Under a scripted dialog seam the script answers instead.
  int ShowModal();
  int ModalResult = mrNone;
  bool Modal() const { return inModal_; }

  // The outer frame, as the settings and placement rules mean it (not the client area).
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetBounds(int left, int top, int width, int height);
  int ClientWidth() const { return QtBase::width(); }
  int ClientHeight() const { return QtBase::height(); }
  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);
  bool Visible() const { return QtBase::isVisible(); }
  // The window's title ("Caption" of the handlers).
  QString Caption() const { return QtBase::windowTitle(); }
  void SetCaption(const QString& text) { QtBase::setWindowTitle(text); }
  // Before the window is first shown.
  void SetBorderStyle(TFormBorderStyle style, TBorderIcons icons);
  TFormBorderStyle BorderStyle() const { return borderStyle_; }

  virtual void FormCreate(TObject*) {}
  virtual void FormShow(TObject*) {}
  virtual void FormHide(TObject*) {}
  virtual void FormActivate(TObject*) {}
  virtual void FormDeactivate(TObject*) {}
  virtual void FormResize(TObject*) {}
  virtual void FormCloseQuery(TObject*, bool& /*canClose*/) {}
  virtual void FormClose(TObject*, TCloseAction& /*action*/) {}
  // Not called by the base: a form that has work here calls it first in its own destructor, while
  // the whole form still exists (Qt deletes the children afterwards).
  virtual void FormDestroy(TObject*) {}
  virtual void FormPaint(TObject*) {}
  virtual void FormKeyDown(TObject*, uint16_t& /*vk*/, TShiftState) {}
  virtual void FormKeyUp(TObject*, uint16_t& /*vk*/, TShiftState) {}
  virtual void FormMouseDown(TObject*, TMouseButton, TShiftState, int /*x*/, int /*y*/) {}
  virtual void FormMouseMove(TObject*, TShiftState, int /*x*/, int /*y*/) {}
  virtual void FormMouseUp(TObject*, TMouseButton, TShiftState, int /*x*/, int /*y*/) {}
  // handled starts false; true keeps the wheel from the Qt base.
  virtual void FormMouseWheelDown(TObject*, TShiftState, int /*x*/, int /*y*/, bool& /*handled*/) {}
  virtual void FormMouseWheelUp(TObject*, TShiftState, int /*x*/, int /*y*/, bool& /*handled*/) {}
  virtual void FormDblClick(TObject*) {}

  // The close action a plain close takes; caHide for forms, caFree for document windows.
  TCloseAction DefaultCloseAction = caHide;
  // Applied each time the form opens, before its window is mapped: the window system sees the
  // place in the map request, so the window never shows elsewhere first.
  TPosition Position = poDesigned;

 protected:
  // Subclasses that override these must call up to keep the form events.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

  // True while FormPaint should be called from paintEvent; off by default so plain forms keep
  // the Qt base's painting.
  bool PaintHandler = false;

 private:
  // Enter and Esc on a dialog press its buttons named BitBtnOk and BitBtnCancel; true when the
  // key was one of those.
  bool PressDialogButton(QKeyEvent* event);
  bool inModal_ = false;
  TFormBorderStyle borderStyle_ = bsSizeable;
};

extern template class FormBase<QWidget>;
extern template class FormBase<QMainWindow>;

// Creates a form the way every window of the program is made: constructor, then FormCreate.
template <class T>
void CreateForm(T*& global) {
  global = new T(nullptr);
  global->FormCreate(global);
}

}  // namespace shim
