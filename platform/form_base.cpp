#include "platform/form_base.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

#include "platform/dialogs.h"
#include "platform/key_table.h"
#include "platform/window_place.h"
#include "platform/x11_hints.h"

namespace shim {

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState s = 0;
  if (modifiers & Qt::ShiftModifier) s |= ssShift;
  if (modifiers & Qt::AltModifier) s |= ssAlt;
  if (modifiers & Qt::ControlModifier) s |= ssCtrl;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

TMouseButton MouseButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
  }
}

namespace {

QPointer<QWidget>& OwnerFrameSlot() {
  static QPointer<QWidget> frame;
  return frame;
}

// The client geometry that centres the form's outer frame on the frame's screen, the window
// manager's decorations counted (the frame's, while the form has none of its own yet).
QRect ScreenCentredGeometry(const QWidget* form) {
  const QWidget* frame = OwnerFrame();
  const QScreen* screen = frame != nullptr ? frame->screen() : form->screen();
  if (screen == nullptr) return form->geometry();
  const QMargins m = DecorationOf(form);
  const QSize outer = form->size().grownBy(m);
  const QRect whole = screen->geometry();
  const QRect room = screen->availableGeometry();
  // A window larger than the room keeps its top-left corner (the title bar) inside it.
  const int x = whole.x() + (whole.width() - outer.width()) / 2;
  const int y = whole.y() + (whole.height() - outer.height()) / 2;
  const QPoint corner(std::max(room.left(), std::min(x, room.x() + room.width() - outer.width())),
                      std::max(room.top(), std::min(y, room.y() + room.height() - outer.height())));
  return QRect(corner + QPoint(m.left(), m.top()), form->size());
}

}  // namespace

void SetOwnerFrame(QWidget* frame) { OwnerFrameSlot() = frame; }

QWidget* OwnerFrame() { return OwnerFrameSlot().data(); }

void OwnWindow(QWidget* window) {
  QWidget* frame = OwnerFrame();
  if (frame == nullptr || window == frame || !window->isWindow()) return;
  // Without an owner of its choosing, a Qt dialog or tool window is transient for the platform's
  // hidden leader window, and a window manager may then put the frame, or a tool window, over it.
  const Qt::WindowType type = window->windowType();
  if (type != Qt::Tool && type != Qt::Dialog && type != Qt::Sheet) return;
  QWidget* owner = frame;
  if (type != Qt::Tool) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->window() != window && modal->isVisible()) owner = modal->window();
  }
  owner->winId();
  window->winId();
  QWindow* handle = window->windowHandle();
  if (handle != nullptr && handle->transientParent() != owner->windowHandle())
    handle->setTransientParent(owner->windowHandle());
}

template <class QtBase>
FormBase<QtBase>::FormBase(QWidget* parent, Qt::WindowFlags flags) : QtBase(parent, flags) {}

template <class QtBase>
FormBase<QtBase>::~FormBase() = default;

template <class QtBase>
int FormBase<QtBase>::ShowModal() {
  ModalResult = mrNone;
  const int result = Dialogs::Modal(this, [this] {
    QPointer<QWidget> self(this);
    const Qt::WindowModality modality = QtBase::windowModality();
    QtBase::setWindowModality(Qt::ApplicationModal);
    inModal_ = true;
    QtBase::show();
    QtBase::raise();
    QtBase::activateWindow();
    // As a form's own modal loop: every handler may set ModalResult, which ends the run after
    // that event; closing the form ends it too.
    while (!self.isNull() && ModalResult == mrNone && QtBase::isVisible()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
    if (self.isNull()) return int(mrCancel);
    inModal_ = false;
    QtBase::hide();
    QtBase::setWindowModality(modality);
    return ModalResult == mrNone ? int(mrCancel) : ModalResult;
  });
  ModalResult = result;
  return result;
}

template <class QtBase>
void FormBase<QtBase>::SetBorderStyle(TFormBorderStyle style, TBorderIcons icons) {
  borderStyle_ = style;
  // A window that stays on top of everything would float over other programs too: the owner
  // keeps tool windows above the frame, and a running dialog above them.
  Qt::WindowFlags flags;
  switch (style) {
    case bsSizeable: flags = Qt::Window; break;
    case bsNone: flags = Qt::Tool | Qt::FramelessWindowHint; break;
    case bsDialog:
    case bsToolWindow:
    case bsSizeToolWin:
      // Customised: Qt's defaults would give the frame minimise and maximise, or (a tool window
      // without hints) leave the buttons to the manager, which offers all of them.
      flags = (style == bsDialog ? Qt::Dialog : Qt::Tool) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
      if (icons & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      break;
  }
  QtBase::setWindowFlags(flags);
}

template <class QtBase>
int FormBase<QtBase>::Left() const {
  return OuterGeometry(this).x();
}
template <class QtBase>
int FormBase<QtBase>::Top() const {
  return OuterGeometry(this).y();
}
template <class QtBase>
int FormBase<QtBase>::Width() const {
  return OuterGeometry(this).width();
}
template <class QtBase>
int FormBase<QtBase>::Height() const {
  return OuterGeometry(this).height();
}

template <class QtBase>
void FormBase<QtBase>::SetBounds(int left, int top, int width, int height) {
  // The outer frame, placed by the decoration the window manager gives this window.
  SetOuterGeometry(this, QRect(left, top, std::max(1, width), std::max(1, height)));
}

template <class QtBase>
TWindowState FormBase<QtBase>::WindowState() const {
  const Qt::WindowStates s = QtBase::windowState();
  if (s & Qt::WindowMinimized) return wsMinimized;
  if (s & Qt::WindowMaximized) return wsMaximized;
  return wsNormal;
}

template <class QtBase>
void FormBase<QtBase>::SetWindowState(TWindowState state) {
  Qt::WindowStates s = QtBase::windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == wsMinimized) s |= Qt::WindowMinimized;
  if (state == wsMaximized) s |= Qt::WindowMaximized;
  QtBase::setWindowState(s);
}

template <class QtBase>
void FormBase<QtBase>::showEvent(QShowEvent* event) {
  // A widget's show event comes before its window is mapped: what is set here is in the window's
  // map request.
  QtBase::showEvent(event);
  if (event->spontaneous()) return;
  OwnWindow(this);
  if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) MarkToolWindowType(this);
  FormShow(this);
  // At every opening, after the show handler, which may still size the form. The client area's
  // place: a window not mapped yet has no frame for move() to place, and the window manager puts
  // its frame around the client where the window asks for it.
  if (Position == poScreenCenter && QtBase::isWindow()) QtBase::setGeometry(ScreenCentredGeometry(this));
}

template <class QtBase>
void FormBase<QtBase>::hideEvent(QHideEvent* event) {
  QtBase::hideEvent(event);
  if (!event->spontaneous()) FormHide(this);
}

template <class QtBase>
void FormBase<QtBase>::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  FormCloseQuery(this, canClose);
  if (!canClose) {
    event->ignore();
    return;
  }
  TCloseAction action = DefaultCloseAction;
  FormClose(this, action);
  switch (action) {
    case caNone:
      event->ignore();
      return;
    case caMinimize:
      event->ignore();
      QtBase::showMinimized();
      return;
    case caFree:
      QtBase::setAttribute(Qt::WA_DeleteOnClose, true);
      break;
    case caHide:
      break;
  }
  if (inModal_ && ModalResult == mrNone) ModalResult = mrCancel;
  event->accept();
}

template <class QtBase>
void FormBase<QtBase>::resizeEvent(QResizeEvent* event) {
  QtBase::resizeEvent(event);
  FormResize(this);
}

template <class QtBase>
void FormBase<QtBase>::changeEvent(QEvent* event) {
  QtBase::changeEvent(event);
  if (event->type() == QEvent::ActivationChange) {
    if (QtBase::isActiveWindow()) {
      FormActivate(this);
    } else {
      FormDeactivate(this);
    }
  }
}

template <class QtBase>
void FormBase<QtBase>::paintEvent(QPaintEvent* event) {
  if (PaintHandler) {
    // A region wholly under child widgets is theirs to repaint (Qt paints a parent beneath a
    // child that is not opaque). The form's paint handler brings its children's pictures up to
    // date and asks them to repaint: run for such a region it asked again, and the windows
    // repainted each other at full speed while the program sat idle.
    QRegion own = event->region();
    for (QObject* o : QtBase::children()) {
      const auto* child = qobject_cast<const QWidget*>(o);
      if (child != nullptr && !child->isWindow() && child->isVisible()) own -= child->geometry();
    }
    if (!own.isEmpty()) FormPaint(this);
  } else {
    QtBase::paintEvent(event);
  }
}

template <class QtBase>
void FormBase<QtBase>::keyPressEvent(QKeyEvent* event) {
  uint16_t vk = velmio::QtKeyToVK(*event);
  const uint16_t before = vk;
  FormKeyDown(this, vk, ShiftStateOf(event->modifiers()));
  // A handler that zeroes the key has consumed it; otherwise Qt goes on (shortcuts, focus).
  if (before != 0 && vk == 0) {
    event->accept();
  } else if (!PressDialogButton(event)) {
    QtBase::keyPressEvent(event);
  }
}

template <class QtBase>
bool FormBase<QtBase>::PressDialogButton(QKeyEvent* event) {
  // A dialog's OK and Cancel buttons answer Enter and Esc, as buttons of those kinds do: the keys
  // reach the form when the focused control does not take them itself (a multi-line text takes
  // Enter). Other windows (the canvas, the tool windows) keep the keys for their own use.
  if (!inModal_ && QtBase::windowType() != Qt::Dialog) return false;
  if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  const int key = event->key();
  const char* name = key == Qt::Key_Return || key == Qt::Key_Enter ? "BitBtnOk"
                     : key == Qt::Key_Escape                       ? "BitBtnCancel"
                                                                   : nullptr;
  if (name == nullptr) return false;
  auto* button = QtBase::template findChild<QPushButton*>(QLatin1String(name));
  if (button == nullptr || !button->isVisibleTo(this)) return false;
  if (button->isEnabled()) button->click();
  event->accept();
  return true;
}

template <class QtBase>
void FormBase<QtBase>::keyReleaseEvent(QKeyEvent* event) {
  uint16_t vk = velmio::QtKeyToVK(*event);
  const uint16_t before = vk;
  FormKeyUp(this, vk, ShiftStateOf(event->modifiers()));
  if (before != 0 && vk == 0) {
    event->accept();
  } else {
    QtBase::keyReleaseEvent(event);
  }
}

template <class QtBase>
void FormBase<QtBase>::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FormMouseDown(this, MouseButtonOf(event->button()), ShiftStateOf(event->modifiers(), event->buttons()), p.x(),
                p.y());
}

template <class QtBase>
void FormBase<QtBase>::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FormMouseMove(this, ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

template <class QtBase>
void FormBase<QtBase>::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FormMouseUp(this, MouseButtonOf(event->button()), ShiftStateOf(event->modifiers(), event->buttons()), p.x(),
              p.y());
}

template <class QtBase>
void FormBase<QtBase>::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click arrives here instead of its second press. The handlers expect that press
  // after the double click (and may swallow it), so it is delivered once more.
  FormDblClick(this);
  mousePressEvent(event);
}

template <class QtBase>
void FormBase<QtBase>::wheelEvent(QWheelEvent* event) {
  const QPoint p = event->position().toPoint();
  const TShiftState s = ShiftStateOf(event->modifiers(), event->buttons());
  const int delta = event->angleDelta().y();
  bool handled = false;
  if (delta < 0) {
    FormMouseWheelDown(this, s, p.x(), p.y(), handled);
  } else if (delta > 0) {
    FormMouseWheelUp(this, s, p.x(), p.y(), handled);
  }
  if (handled) {
    event->accept();
  } else {
    QtBase::wheelEvent(event);
  }
}

template class FormBase<QWidget>;
template class FormBase<QMainWindow>;

}  // namespace shim
