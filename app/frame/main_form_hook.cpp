// The frame's application message hook and its pen routing. One application event filter sees
// every event of the process before it is delivered (once per event, not at each propagation
// step): it drops the internal clipboard when another program changes the system clipboard,
// lets the 3D object window swallow Space, turns Alt and Space held together into canvas keys,
// takes the Tab key for the hide-windows action before focus navigation does, and hands pen and
// touch to the two pen roads:
// - the pointer road (touch points, and the pen when "TabletAPI" gives it that road): the
//   contact state decides press, move and release from the pressure; touch goes straight to the
//   controller; every down and leave keeps the controller's pointer count;
// - the tablet road: Qt's pen events and proximity become packets of the tablet state, whose
//   position, pressure, altitude (negative for the eraser end) and azimuth reach the document
//   window; the eraser end may switch the tool.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWidget>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/frame/shortcut_keys.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_canvas_thread.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/view/view.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/tablet.h"
#include "platform/app_event_filter.h"
#include "platform/canvas_input_qt.h"
#include "platform/key_table.h"
#include "platform/tablet_qt.h"
#include "platform/view_widget.h"

namespace {

constexpr uint16_t kVkTab = 0x09, kVkMenu = 0x12, kVkSpace = 0x20;
// The own copy keeps the internal clipboard for this long; the Alt release is left to the
// window's key handling for this long after its last key.
constexpr uint64_t kOwnCopyMs = 500;
constexpr uint64_t kAltReleaseMs = 400;

// Message numbers of the diagnostic log's separator rule.
constexpr unsigned kWmLButtonDown = 0x0201, kWmLButtonUp = 0x0202, kWmRButtonDown = 0x0204, kWmRButtonUp = 0x0205;
constexpr unsigned kWmPointerUpdate = 0x0245, kWmPointerDown = 0x0246, kWmPointerLeave = 0x024A;
constexpr unsigned kWtPacket = 0x7FF0, kWtProximity = 0x7FF5;
constexpr int kPointerPen = 3, kPointerTouch = 2;
constexpr int kPenPressureMax = 1024;  // the pointer road's raw pressure scale

bool gAppMessageDebug = false;
bool gShowWindowMessage = false;
unsigned gLastLoggedMessage = 0;
int gPointerCanceled = 0;

// The hook's own state about the pointer count: which window counted the pen, and the touch
// points each window counted, so that a leave never takes off what no down added.
struct THookState {
  QPointer<TMDIChild> penCounted;
  QPointer<TMDIChild> touchWindow;
  std::vector<int> touchIds;
  QPointF penGlobal;        // the pen's last screen position (proximity events carry none)
  bool pointerRouted = false;  // the pointer road drove the canvas with the current event
};
THookState gHook;

void Log(const std::string& line) {
  if (FormDebugLog != nullptr) FormDebugLog->PushString(line);
}

void UpdateLastMsg(unsigned message) {
  if (message != gLastLoggedMessage) Log(std::string());
  gLastLoggedMessage = message;
}

// Fixed notation, locale-free.
std::string Fixed(double v, int decimals) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

bool Object3DIgnoresKey(uint16_t vk) { return FormObject3D != nullptr && FormObject3D->IgnoreKeyMessage(vk); }

// A position on the screen in the client coordinates (device pixels) of a widget.
QPointF ClientOf(const QWidget* w, const QPointF& global) {
  return w->mapFromGlobal(global) * w->devicePixelRatioF();
}

int PenId(const QTabletEvent& e) {
  return e.pointingDevice() != nullptr ? int(e.pointingDevice()->uniqueId().numericId()) : 0;
}

// Takes one pointer off a window's count, never below zero.
void PointerLeave(TMDIChild* w) {
  if (w != nullptr && w->ac != nullptr && w->ac->GetPointerCount() > 0) w->ac->OnPointerLeave();
}

// Counts a touch point down on a window (a point already counted is not counted again).
void TouchDown(TMDIChild* w, int id) {
  if (gHook.touchWindow != w) {
    gHook.touchIds.clear();
    gHook.touchWindow = w;
  }
  if (std::find(gHook.touchIds.begin(), gHook.touchIds.end(), id) != gHook.touchIds.end()) return;
  gHook.touchIds.push_back(id);
  w->ac->OnPointerDown();
}

void TouchLeave(TMDIChild* w, int id) {
  if (gHook.touchWindow != w) return;
  const auto it = std::find(gHook.touchIds.begin(), gHook.touchIds.end(), id);
  if (it == gHook.touchIds.end()) return;
  gHook.touchIds.erase(it);
  PointerLeave(w);
}

// The pointer input log's line of a routed report, with the fingers the window's controller
// tracks: the controller keeps a touching pen among its touches, the log counts it apart.
void StylusLog(TMDIChild* w, unsigned message, int id, int type, int rawPressure) {
  if (FormUserDebug == nullptr || !FormUserDebug->isVisible()) return;
  int touches = 0;
  {
    std::lock_guard<std::mutex> input(w->ac->InputMutex());
    for (int i = 0; i < w->ac->GetTouchCount(); ++i) {
      const kelm::CorvanCanvas::TouchEvent* t = w->ac->GetTouch(i);
      if (t != nullptr && kelm::CorvanCanvas::IsFinger(t->type)) ++touches;
    }
  }
  FormUserDebug->AddStylus(message, id, unsigned(type), rawPressure, touches);
}

const char* TypeName(int type) {
  switch (type) {
    case 1: return "PT_POINTER";
    case kPointerTouch: return "PT_TOUCH";
    case kPointerPen: return "PT_PEN";
    case 4: return "PT_MOUSE";
    case 5: return "PT_TOUCHPAD";
    default: return "PT_POINTER";
  }
}

// The pointer router's own line when "Show Window Message" is on.
void PointerLine(unsigned message, int type, const QPointF& pixel, int rawPressure, int id) {
  if (!gShowWindowMessage) return;
  UpdateLastMsg(message);
  const std::string name = TypeName(type);
  if (message == kWmPointerLeave) {
    Log("- WM_POINTERLEAVE (" + name + ")");
    return;
  }
  // HiMetric units: hundredths of a millimetre at the logical density of the screen.
  const double hi = 2540.0 / 96.0;
  const int px = int(std::lround(pixel.x())), py = int(std::lround(pixel.y()));
  // Appended piece by piece: GCC 12 misreads `"literal" + std::string&&` as an overlapping copy.
  std::string details = "(";
  details += std::to_string(px) + "," + std::to_string(py) + ") - (";
  details += std::to_string(int(std::lround(pixel.x() * hi))) + ",";
  details += std::to_string(int(std::lround(pixel.y() * hi))) + ") - ";
  details += std::to_string(rawPressure) + "/1024 - [id:" + std::to_string(id) + "]";
  Log(std::string(message == kWmPointerDown ? "+ WM_POINTERDOWN" : "WM_POINTERUPDATE") + " (" + name + "): " +
      details);
}

}  // namespace

bool AppMessageDebug() { return gAppMessageDebug; }
void SetAppMessageDebug(bool on) { gAppMessageDebug = on; }
bool ShowWindowMessage() { return gShowWindowMessage; }
void SetShowWindowMessage(bool on) { gShowWindowMessage = on; }
int PointerCanceledCount() { return gPointerCanceled; }

void TMainForm::InstallAppMessage() {
  gHook = THookState{};
  gLastLoggedMessage = 0;
  gPointerCanceled = 0;
  // The tablet and pointer objects ask Qt's device list; FormCreate opens them after this.
  velmio::InstallTabletQueries();
  if (!TabletFeed) {
    TabletFeed = std::make_shared<velmio::TabletAdapter>(kelm::AM()->tablet, nullptr);
    TabletFeed->SetTabletAPI(1);  // the packets only: the roads are chosen here
  }
  if (!AppFilter) {
    AppFilter = std::make_shared<velmio::AppEventFilter>([this](QObject* receiver, QEvent* event) {
      if (MainForm != this) return false;  // the frame is going
      bool handled = false;
      return AppMessage(receiver, event, handled);
    });
  }
  AppFilter->Install();
  if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    QObject::connect(clipboard, &QClipboard::dataChanged, this, [this] { ClipboardUpdate(); });
  }
}

void TMainForm::ActionWindowTabExecute(TObject* /*Sender*/) {
  if (Started) ChangeTabState();
  AfterAction();
}

int TMainForm::TailMode() const { return MainConfig.tailMode; }

void TMainForm::ClipboardUpdate() {
  if (!Started) return;
  const uint64_t elapsed = kelm::NTick() - LastClipTick;  // unsigned, as the tick is
  Log("WM_CLIPBOARDUPDATE: " + std::to_string(elapsed) + " [ms]");
  // Later than the own copy: another program put something there.
  if (elapsed > kOwnCopyMs) kelm::AM()->clipboard.Clear();
}

bool TMainForm::AppMessage(QObject* receiver, QEvent* event, bool& handled) {
  const QEvent::Type type = event->type();
  // The key table first: what this hook routes to the canvas (a tablet press, a key it takes)
  // must already see the modifiers and keys that event carries.
  velmio::KeyStateFilter::Note(event);
  if (TakeShortcutKey(receiver, event)) {
    handled = true;
    return handled;
  }
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
      // Qt hands input first to the window object and then to the widget: take it at the widget.
      if (!receiver->isWidgetType()) return false;
      break;
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
      break;  // sent to the application only
    default:
      return false;
  }
  TMDIChild* window = AC();

  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    const uint16_t vk = velmio::QtKeyToVK(*key);
    const bool alt = vk == kVkMenu || (key->modifiers() & Qt::AltModifier);
    // The key itself is down at its own press, whichever filter saw it first.
    const auto held = [&](uint16_t k) { return (type == QEvent::KeyPress && k == vk) || kelm::IsKeydown(k); };
    const auto take = [&] { handled = true; };
    if (type == QEvent::KeyPress) {
      if (!alt && Object3DIgnoresKey(vk)) {
        take();
        return handled;
      }
      if (alt && (vk == kVkMenu || vk == kVkSpace) && (held(kVkMenu) || (key->modifiers() & Qt::AltModifier)) &&
          held(kVkSpace) && window != nullptr && window->Router() != nullptr) {
        window->Router()->Key(vk, true);
        window->CheckRepaint();
        take();
      }
      // Tab hides the tool windows: taken here, before a focus chain moves the focus with it.
      if (vk == kVkTab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
          QApplication::activeModalWidget() == nullptr && ActionWindowTab != nullptr) {
        take();
        if (!key->isAutoRepeat()) ActionWindowTab->trigger();
      }
    } else if (vk == kVkMenu && window != nullptr && window->Router() != nullptr &&
               kelm::NTick() - window->lastKeyTick > kAltReleaseMs) {
      window->Router()->Key(kVkMenu, false);
      window->CheckRepaint();
      take();
    }
  }

  ProcessTabletPCMessage(window, receiver, event, handled);
  ProcessWintabMessage(window, receiver, event, handled);
  ProcessDebugMessage(event);
  return handled;
}

// ---- The pointer road ----

void TMainForm::ProcessTabletPCMessage(TMDIChild* child, QObject* receiver, QEvent* event, bool& /*handled*/) {
  gHook.pointerRouted = false;
  const QEvent::Type type = event->type();
  const bool pen = type == QEvent::TabletPress || type == QEvent::TabletMove || type == QEvent::TabletRelease ||
                   type == QEvent::TabletLeaveProximity;
  const bool touch = type == QEvent::TouchBegin || type == QEvent::TouchUpdate || type == QEvent::TouchEnd ||
                     type == QEvent::TouchCancel;
  if (!pen && !touch) return;
  kelm::CDizovSystem* system = kelm::AM()->system;
  const bool enabledSetting = TabletPC.Enabled() && system->TabletPCEnabled();
  TMDIChild* w = child != nullptr && child->ac != nullptr && child->Router() != nullptr ? child : nullptr;
  // Proximity carries no window: it belongs to the document window.
  const bool onCanvas = w != nullptr && (type == QEvent::TabletLeaveProximity || receiver == w->Canvas);

  // A pointer message is refused while a tablet pen is in proximity: one pen, one road.
  const auto refused = [&] {
    if (w == nullptr || !w->ac->Event()->HoveringWintab()) return false;
    Log("WM_POINTER Canceled (" + std::to_string(gPointerCanceled++) + ")");
    return true;
  };

  if (touch) {
    auto* te = static_cast<QTouchEvent*>(event);
    if (type == QEvent::TouchCancel) {
      if (w != nullptr) {
        while (!gHook.touchIds.empty() && gHook.touchWindow == w) TouchLeave(w, gHook.touchIds.back());
        if (Started && enabledSetting && onCanvas) w->Router()->TouchReleaseAll();
      }
      return;
    }
    for (const QEventPoint& point : te->points()) {
      unsigned message = 0;
      switch (point.state()) {
        case QEventPoint::Pressed: message = kWmPointerDown; break;
        case QEventPoint::Updated: message = kWmPointerUpdate; break;
        case QEventPoint::Released: message = kWmPointerLeave; break;
        default: continue;
      }
      bool enabled = enabledSetting;
      if (w != nullptr) {
        // Only fingers on the canvas count: Qt ends a touch sequence only where it began and a
        // widget took it, so a finger elsewhere would never take its count back.
        if (message == kWmPointerDown && onCanvas) TouchDown(w, point.id());
        if (message == kWmPointerLeave) TouchLeave(w, point.id());
        if (refused()) enabled = false;
        if (!onCanvas) continue;
      }
      if (!Started || !enabled) continue;
      PointerLine(message, kPointerTouch, point.globalPosition(), 0, point.id());
      if (w == nullptr) continue;
      const QPointF p = ClientOf(w->Canvas, point.globalPosition());
      const uint64_t tick = kelm::NTick();
      if (message == kWmPointerLeave) {
        w->Router()->Touch(2, p.x(), p.y(), point.id());
        w->UpdateCaption();
        if (w->ac->View() != nullptr) w->ac->View()->CorrectScrollBar();
        if (FormNavi != nullptr) {
          FormNavi->UpdateView();
          FormNavi->UpdateControl();
          FormNavi->ClearCaption();
          FormNavi->UpdateControl();
        }
        if (FormLayer != nullptr) FormLayer->UpdateStatus();
        StylusLog(w, message, point.id(), kPointerTouch, 0);
        continue;
      }
      w->Router()->Touch(message == kWmPointerDown ? 0 : 1, p.x(), p.y(), point.id());
      bool multi = false;
      {
        std::lock_guard<std::mutex> input(w->ac->InputMutex());
        multi = w->ac->MultiTouching();
      }
      if (multi && FormNavi != nullptr) FormNavi->FpsCaption(kelm::NTick() - tick);
      w->UpdateCaption();
      StylusLog(w, message, point.id(), kPointerTouch, 0);
    }
    te->accept();
    return;
  }

  // The pen. It counts as a pointer only where the pointer road is on: with the tablet road
  // alone Qt's pen is the tablet's pen, which must still work as the mouse for other tools.
  auto* te = static_cast<QTabletEvent*>(event);
  const unsigned message = type == QEvent::TabletPress            ? kWmPointerDown
                           : type == QEvent::TabletLeaveProximity ? kWmPointerLeave
                                                                  : kWmPointerUpdate;
  bool enabled = enabledSetting;
  if (w != nullptr) {
    if (system->TabletPCEnabled()) {
      if (message == kWmPointerDown && gHook.penCounted.isNull()) {
        w->ac->OnPointerDown();
        gHook.penCounted = w;
      } else if (message == kWmPointerLeave && !gHook.penCounted.isNull()) {
        PointerLeave(gHook.penCounted.data());
        gHook.penCounted = nullptr;
      }
    }
    if (refused()) enabled = false;
    if (!onCanvas) return;
  }
  if (!Started || !enabled) return;
  kelm::CDizovControl* control = kelm::AM()->control;
  const int id = PenId(*te);
  if (message != kWmPointerLeave) {
    gHook.penGlobal = te->globalPosition();
    const double pressure =
        type == QEvent::TabletRelease ? 0.0 : std::min(1.0, std::max(0.0, double(te->pressure())));
    const int raw = int(std::lround(pressure * kPenPressureMax));
    control->tabletPCPen = true;  // the stroke's first point then takes 0.35 of the pressure
    Stylus.SetPressure(pressure);
    PointerLine(message, kPointerPen, te->globalPosition(), raw, id);
    if (w != nullptr) {
      const QPointF p = ClientOf(w->Canvas, te->globalPosition());
      kelm::CDizovEventMouse* mouse = w->ac->Event()->mouse;
      switch (Stylus.State()) {
        case kelm::StylusState::kPress:
          w->OnMouseDown(p.x(), p.y(), pressure, id, kelm::CorvanCanvas::TOUCH_PEN);
          mouse->SetStylusDown(true);
          Log("Stylus Begin (id:" + std::to_string(id) + ")");
          break;
        case kelm::StylusState::kRelease:
          w->OnMouseUp(p.x(), p.y(), pressure, id, kelm::CorvanCanvas::TOUCH_PEN);
          mouse->SetStylusDown(false);
          Log("Stylus Closed (id:" + std::to_string(id) + ")");
          break;
        default:
          w->OnMouseMove(p.x(), p.y(), pressure, id, kelm::CorvanCanvas::TOUCH_PEN);
          break;
      }
      gHook.pointerRouted = true;
      if (FormDebugLog != nullptr) FormDebugLog->UpdateTouchLabel();
      if (const int flags = w->Router()->LongHoldCheck(); flags != 0) {
        FormUpdate(flags);
        Log("LongHold Triggered (TabletPC)");
        Log(std::string());
      }
      StylusLog(w, message, id, kPointerPen, raw);
    }
    te->accept();
    return;
  }
  // The pen left: a touching pen ends released, and the window gets one more release at 0.
  Stylus.SetPressure(0.0);
  PointerLine(message, kPointerPen, gHook.penGlobal, 0, id);
  if (w != nullptr) {
    const QPointF p = ClientOf(w->Canvas, gHook.penGlobal);
    w->OnMouseUp(p.x(), p.y(), 0.0, id, kelm::CorvanCanvas::TOUCH_PEN);
    w->ac->Event()->mouse->SetStylusDown(false);
    w->UpdateCaption();
    if (FormDebugLog != nullptr) FormDebugLog->UpdateTouchLabel();
    StylusLog(w, message, id, kPointerPen, 0);
  }
  if (system->WintabEnabled()) control->tabletPCPen = false;
}

// ---- The tablet road ----

void TMainForm::GetWintabCoord(QWidget* target, double& x, double& y, double& pressure, double& altitude,
                               double& azimuth) {
  const kelm::CTablet* tablet = kelm::AM()->tablet;
  // In place of the window rectangle less the frame metrics: Qt maps to the client area itself.
  const QPointF p = ClientOf(target, QPointF(tablet->X(), tablet->Y()));
  x = p.x();
  y = p.y();
  pressure = tablet->Pressure();
  altitude = tablet->Altitude();
  azimuth = tablet->Azimuth();
}

void TMainForm::ProcessWintabMessage(TMDIChild* child, QObject* receiver, QEvent* event, bool& /*handled*/) {
  const QEvent::Type type = event->type();
  const bool packet = type == QEvent::TabletPress || type == QEvent::TabletMove || type == QEvent::TabletRelease;
  const bool proximity = type == QEvent::TabletEnterProximity || type == QEvent::TabletLeaveProximity;
  if (!packet && !proximity) return;
  auto* te = static_cast<QTabletEvent*>(event);
  kelm::CorvanManager* m = kelm::AM();
  kelm::CTablet* tablet = m->tablet;
  TMDIChild* w = child != nullptr && child->ac != nullptr && child->Router() != nullptr ? child : nullptr;
  if (tablet == nullptr || !tablet->Opened() || !m->system->WintabEnabled() || !m->tool->TypeBrush()) {
    // No pen road takes it: the pen works as the mouse does (Qt makes no mouse copy of it, as
    // the canvas accepts every pen event).
    if (packet && !gHook.pointerRouted && w != nullptr && receiver == w->Canvas) w->Router()->PenAsMouse(*te);
    return;
  }
  const bool wasInProximity = tablet->InProximity();
  bool taken = false;
  if (packet) {
    TabletFeed->onTabletPacket = [&taken](const kelm::CTablet&) { taken = true; };
    TabletFeed->HandleTablet(*te);
    TabletFeed->onTabletPacket = nullptr;
  } else {
    taken = tablet->OnMessage(kelm::CTablet::kProximityMessage, 0, type == QEvent::TabletEnterProximity ? 1 : 0);
  }
  if (!taken) return;
  if (tablet->InProximity() != wasInProximity) Log(tablet->InProximity() ? "Wintab: Enter" : "Wintab: Leave");

  double x = 0, y = 0, pressure = 0, altitude = 0, azimuth = 0;
  GetWintabCoord(w != nullptr ? static_cast<QWidget*>(w->Canvas) : static_cast<QWidget*>(this), x, y, pressure,
                 altitude, azimuth);
  // A pen over another window sends it its events; a stroke keeps its canvas (Qt's implicit grab).
  if (w != nullptr && (proximity || receiver == w->Canvas)) w->OnWintab(*te, x, y, pressure, altitude, azimuth);
  if (packet) te->accept();

  if (WintabLog) {
    WintabLines.push_back(" p " + Fixed(pressure, 4) + "   x " + Fixed(x, 2) + "   y " + Fixed(y, 2) + "   alt " +
                          Fixed(altitude, 3) + "   azi " + Fixed(azimuth, 3));
  }
  if (!tablet->InProximity()) {
    if (WintabLog && FormDebugLog != nullptr) {
      FormDebugLog->PushStringBegin();
      for (const std::string& line : WintabLines) FormDebugLog->PushString(line);
      FormDebugLog->PushStringEnd();
    }
    WintabLines.clear();
  }
  if (w == nullptr) {
    InfoText = tablet->InProximity()
                   ? NStr(24).toStdString() + " : " + " p " + std::to_string(tablet->RawPressure()) + "/" +
                         std::to_string(tablet->PressureMax()) + "   x " + Fixed(tablet->X(), 2) + "   y " +
                         Fixed(tablet->Y(), 2) + "   alt " + Fixed(altitude, 3)
                   : NStr(25).toStdString();
  }

  // The eraser end selects the eraser tool, and the pen end brings the tool back, each only
  // outside a press or a stroke of the document window.
  kelm::CDizovTool* tool = m->tool;
  if (!AutoEraser) {
    // The worker's own answer takes the controller's lock: it replays on another thread.
    const bool buttonDown = w != nullptr && (w->thread != nullptr ? w->thread->MouseDown() : w->ac->MouseDown());
    if (!buttonDown && TailMode() == 1 && altitude < 0) {
      // The selection pen keeps painting the selection with either end.
      if (!m->system->selectPenMode) tool->SetBrushEraser();
      if (FormToolbar != nullptr) FormToolbar->SetActiveToolAuto();
      if (FormBrush != nullptr) FormBrush->UpdateView();
      AutoEraser = true;
    }
  } else {
    kelm::CDizovEventBrush* brush = w != nullptr ? w->ac->Event()->brush : nullptr;
    const bool stroke = w != nullptr && ((brush != nullptr && brush->Drawing()) ||
                                         (w->thread != nullptr && (w->thread->Brushing() || w->thread->MouseDown())));
    if (!stroke && altitude >= 0) {
      // The toolbar remembers the last tool chosen by hand, in full.
      if (FormToolbar != nullptr) {
        tool->Copy(&FormToolbar->Remembered);
        FormToolbar->SetActiveTool();
      }
      if (FormBrush != nullptr) FormBrush->UpdateView();
      AutoEraser = false;
    }
  }
}

bool TMainForm::ResetTablet() {
  TMDIChild* w = AC();
  if (w != nullptr && w->ac != nullptr && w->ac->Event() != nullptr && w->ac->Event()->brush != nullptr &&
      w->ac->Event()->brush->Drawing()) {
    return false;
  }
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  kelm::AM()->tablet->Reset(reinterpret_cast<void*>(winId()), MainConfig.tabletMode, MainConfig.tabletHQ);
  kelm::EndWaitCursor(cursor);
  return true;
}

// ---- Diagnostics ----

void TMainForm::ProcessDebugMessage(QEvent* event) {
  if (!gShowWindowMessage || !Started) return;
  unsigned message = 0;
  const char* line = nullptr;
  switch (event->type()) {
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
      message = kWtPacket;
      line = "WT_PACKET";
      break;
    case QEvent::TabletEnterProximity:
      message = kWtProximity;
      line = "WT_PROXIMITY (Enter)";
      break;
    case QEvent::TabletLeaveProximity:
      message = kWtProximity;
      line = "WT_PROXIMITY (Leave)";
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
      const auto* me = static_cast<const QMouseEvent*>(event);
      const bool down = event->type() == QEvent::MouseButtonPress;
      if (me->button() == Qt::LeftButton) {
        message = down ? kWmLButtonDown : kWmLButtonUp;
        line = down ? "WM_LBUTTONDOWN" : "WM_LBUTTONUP";
      } else if (me->button() == Qt::RightButton) {
        message = down ? kWmRButtonDown : kWmRButtonUp;
        line = down ? "WM_RBUTTONDOWN" : "WM_RBUTTONUP";
      }
      break;
    }
    default:
      break;
  }
  if (line == nullptr) return;
  UpdateLastMsg(message);
  Log(line);
}
