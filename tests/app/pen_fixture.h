// Pen and touch sent to a real document window as the window system sends them: hand-built
// stylus devices (pen and eraser ends) and a touchscreen, tablet events to the canvas widget,
// proximity to the application, and an injected clock.
#pragma once

#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/tablet.h"
#include "platform/tablet_qt.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {

inline std::atomic<uint64_t>& PenNow() {
  static std::atomic<uint64_t> now{5000000};
  return now;
}
inline uint64_t PenTick() { return PenNow().load(); }

constexpr auto kPenAxes = QInputDevice::Capability::Position | QInputDevice::Capability::Pressure |
                          QInputDevice::Capability::XTilt | QInputDevice::Capability::YTilt |
                          QInputDevice::Capability::Rotation;

// A stylus and a touchscreen listed with Qt for the life of the process.
inline void ListPointerDevices() {
  static const QPointingDevice* stylus = QTest::createTouchDevice(QInputDevice::DeviceType::Stylus);
  static const QPointingDevice* screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
  (void)stylus;
  (void)screen;
}

inline QPointingDevice* TouchScreenDevice() {
  static QPointingDevice* screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
  return screen;
}

// The two ends of one stylus.
inline const QPointingDevice* PenEnd(bool eraser) {
  static const QPointingDevice* pen = new QPointingDevice("pen", 43, QInputDevice::DeviceType::Stylus,
                                                          QPointingDevice::PointerType::Pen, kPenAxes, 1, 3);
  static const QPointingDevice* rubber = new QPointingDevice(
      "eraser", 43, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Eraser, kPenAxes, 1, 3);
  return eraser ? rubber : pen;
}

inline void Proximity(bool enter, bool eraser = false) {
  QTabletEvent e(enter ? QEvent::TabletEnterProximity : QEvent::TabletLeaveProximity, PenEnd(eraser), QPointF(),
                 QPointF(), 0, 0, 0, 0, 0, 0, Qt::NoModifier, Qt::NoButton, Qt::NoButton);
  QCoreApplication::sendEvent(qApp, &e);
}

// One pen event at a canvas position; true when the canvas accepted it (no mouse copy then).
inline bool PenEvent(QWidget* canvas, QEvent::Type type, QPointF local, double pressure, bool eraser = false,
                     float xTilt = 0, float yTilt = 0) {
  PenNow() += 5;
  const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
  const bool down = type == QEvent::TabletPress || (type == QEvent::TabletMove && pressure > 0);
  QTabletEvent e(type, PenEnd(eraser), local, canvas->mapToGlobal(local), pressure, xTilt, yTilt, 0.0f, 0.0, 0.0f,
                 HeldModifiers(), button, down ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(Qt::NoButton));
  e.setAccepted(false);
  QCoreApplication::sendEvent(canvas, &e);
  return e.isAccepted();
}

// The mouse event Qt would make from a pen event that nobody accepted.
inline void MouseCopy(QWidget* canvas, QEvent::Type type, QPointF local, bool eraser = false) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, local, local, canvas->mapToGlobal(local), button, held, HeldModifiers(),
                Qt::MouseEventSynthesizedByQt, PenEnd(eraser));
  QCoreApplication::sendEvent(canvas, &e);
}

// A short wave across the middle of the canvas.
inline std::vector<QPointF> PenPath(QWidget* canvas, int n = 30) {
  std::vector<QPointF> p;
  const double cx = canvas->width() / 2.0, cy = canvas->height() / 2.0;
  for (int i = 0; i < n; ++i) p.emplace_back(cx - 90 + 6 * i, cy + 20 * std::sin(i / 5.0));
  return p;
}

// A whole pen stroke: press, moves at the pressure, release; with mouse copies when asked.
inline void PenStroke(QWidget* canvas, const std::vector<QPointF>& path, double pressure, bool eraser = false,
                      bool mouseCopies = false) {
  PenEvent(canvas, QEvent::TabletPress, path[0], pressure, eraser);
  if (mouseCopies) MouseCopy(canvas, QEvent::MouseButtonPress, path[0], eraser);
  for (size_t i = 1; i < path.size(); ++i) {
    PenEvent(canvas, QEvent::TabletMove, path[i], pressure, eraser);
    if (mouseCopies) MouseCopy(canvas, QEvent::MouseMove, path[i], eraser);
  }
  PenEvent(canvas, QEvent::TabletRelease, path.back(), 0.0, eraser);
  if (mouseCopies) MouseCopy(canvas, QEvent::MouseButtonRelease, path.back(), eraser);
}

inline std::vector<uint32_t> LayerPixels(TMDIChild* w) {
  const auto& img = w->ac->Core()->ActiveLayer()->img32;
  std::vector<uint32_t> v;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) v.push_back(img.PixelGet(x, y).Value());
  return v;
}

inline int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

class PenFixture : public MdiFixture {
 protected:
  void SetUp() override {
    ListPointerDevices();
    MdiFixture::SetUp();
    savedTick_ = kelm::SetTickSource(PenTick);
    // Open again: the fixture's settings came after the frame's start.
    kelm::AM()->tablet->Initialize(nullptr, 0, true);
    MainForm->TabletPC.Init();
    MainForm->MainConfig.tailMode = 0;
    MainForm->AutoEraser = false;
    kelm::AM()->tool->SetBrushPen();
    kelm::AM()->control->tabletPCPen = false;
    MainForm->Stylus = kelm::StylusState();
    FormDebugLog->show();
    FormDebugLog->Lines.clear();
    // Touches land on whatever window lies at their screen point: the object window and the
    // brush window placed above it float over the canvas.
    FormObject->hide();
    FormBrush->hide();
  }
  void TearDown() override {
    Proximity(false);
    FormDebugLog->hide();
    kelm::AM()->system->tabletAPI = 0;
    MdiFixture::TearDown();
    kelm::SetTickSource(savedTick_);
  }

  // A new 600 x 400 document at zoom 1, centred.
  TMDIChild* Doc() {
    TMDIChild* w = NewDoc(600, 400, 350, kelm::LAYER_32BPP);
    if (w == nullptr) return nullptr;
    QCoreApplication::processEvents();
    w->Zoom(1.0);
    w->ac->View()->SetViewCenter();
    w->UpdateView();
    return w;
  }

  bool Logged(const std::string& line) const {
    return std::find(FormDebugLog->Lines.begin(), FormDebugLog->Lines.end(), line) != FormDebugLog->Lines.end();
  }

  kelm::TTickSource savedTick_ = nullptr;
};

}  // namespace app_test
