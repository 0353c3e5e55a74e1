/*
 * Answers the tablet classes' device queries from Qt's device list and turns pen events into their
 * packets and samples. QtTabletDevice reports its maxima from the TabletAdapter constants, and
 * HandleTablet scales orientation by the same ones, so reader and writer agree on units.
 * HandleTablet normalises each event once, then offers it to the tablet road, the pointer road or
 * both, each behind its own checks. Proximity comes in separately through eventFilter.
 */
#include "platform/tablet_qt.h"

#include <QGuiApplication>
#include <QInputDevice>
#include <QScreen>
#include <QTabletEvent>

#include <algorithm>
#include <cmath>

#include "kelm/base/dizov_globals.h"

namespace velmio {

namespace {

bool IsPenDevice(QInputDevice::DeviceType type) {
  return type == QInputDevice::DeviceType::Stylus || type == QInputDevice::DeviceType::Airbrush ||
         type == QInputDevice::DeviceType::Puck;
}

int Round(double v) { return int(std::lround(v)); }

}  // namespace

bool QtTabletDevice(kelm::TTabletDevice* device) {
  *device = kelm::TTabletDevice{};
  const auto devices = QInputDevice::devices();
  device->present = std::any_of(devices.begin(), devices.end(),
                                [](const QInputDevice* d) { return IsPenDevice(d->type()); });
  device->pressureMax = TabletAdapter::kPressureMax;
  device->azimuthMax = TabletAdapter::kAzimuthMax;
  device->altitudeMax = TabletAdapter::kAltitudeMax;
  device->twistMax = TabletAdapter::kTwistMax;
  // Without a screen the context and the sizes keep the defaults of the fresh record.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect all = screen->virtualGeometry();
    kelm::TTabletContext& c = device->defaultContext;
    c.sysOrgX = all.x();
    c.sysOrgY = all.y();
    c.sysExtX = all.width();
    c.sysExtY = all.height();
    // Finer units keep fractions of a pixel in integer coordinates: a 1920-wide desktop becomes
    // 15360 units.
    c.inExtX = c.outExtX = all.width() * TabletAdapter::kSubPixel;
    c.inExtY = c.outExtY = all.height() * TabletAdapter::kSubPixel;
    device->screenWidth = screen->geometry().width();
    device->screenHeight = screen->geometry().height();
    device->virtualWidth = all.width();
    device->virtualHeight = all.height();
  }
  // The maxima and screen sizes are filled in even when no pen is listed; only this result and the
  // present flag tell the difference.
  return device->present;
}

bool QtPointerDevicesListed() {
  const auto devices = QInputDevice::devices();
  return std::any_of(devices.begin(), devices.end(), [](const QInputDevice* d) {
    return d->type() == QInputDevice::DeviceType::TouchScreen || IsPenDevice(d->type());
  });
}

void InstallTabletQueries() {
  kelm::CTablet::SetDeviceQuery(QtTabletDevice);
  kelm::CTabletPC::SetPointerQuery(QtPointerDevicesListed);
}

TabletAdapter::TabletAdapter(kelm::CTablet* tablet, kelm::CTabletPC* pointer, QObject* parent)
    : QObject(parent), tablet_(tablet), pointer_(pointer) {}

void TabletAdapter::HandleTablet(const QTabletEvent& e) {
  const QPointF global = e.globalPosition();
  const bool released = e.type() == QEvent::TabletRelease;
  // A release counts as zero pressure whatever the event carries, so the pointer sample it makes
  // is out of contact.
  const double pressure = released ? 0.0 : std::clamp(double(e.pressure()), 0.0, 1.0);
  const bool eraser = e.pointerType() == QPointingDevice::PointerType::Eraser;
  double azimuth = 0, altitude = 1;
  kelm::CDizov::TiltToAzimuthAltitudeQt(Round(e.xTilt()), Round(e.yTilt()), azimuth, altitude);
  double rotation = std::fmod(double(e.rotation()), 360.0);
  // fmod keeps the sign of its input, so -30 stays -30 and becomes 330 here; the twist below needs
  // a value that is not negative.
  if (rotation < 0) rotation += 360.0;

  if (TabletRoad() && tablet_ != nullptr && tablet_->Opened()) {
    // The packet in the working context's output units: the inverse of the tablet's mapping.
    const kelm::TTabletContext& c = tablet_->WorkingContext();
    // Only the high resolution mapping adds the desktop origin, so only then is it taken off
    // again.
    const double ox = tablet_->HighResolution() ? c.sysOrgX : 0;
    const double oy = tablet_->HighResolution() ? c.sysOrgY : 0;
    kelm::TTabletPacket p;
    // With origin 0 and a scale of 0.125, a pen at x 100.5 gives 804, which keeps the half pixel.
    p.x = Round((global.x() - ox) / tablet_->ScaleX());
    p.y = Round((global.y() - oy) / tablet_->ScaleY());
    p.normalPressure = Round(pressure * tablet_->PressureMax());
    // Rounding can reach the full circle: 0.9999 of a turn gives 3599.64, then 3600, which the
    // remainder wraps to 0. The twist wraps in the same way.
    p.azimuth = Round(azimuth * kAzimuthMax) % kAzimuthMax;
    const int up = Round(altitude * kAltitudeMax);
    // The eraser end points down: never 0, so that it always reads as the eraser.
    p.altitude = eraser ? -std::max(1, up) : up;
    p.twist = Round(rotation * 10.0) % kTwistMax;
    // The packet is queued first and the message carries what QueuePacket returned; the callback
    // runs only if OnMessage accepts it.
    if (tablet_->OnMessage(kelm::CTablet::kPacketMessage, tablet_->QueuePacket(p), 0) && onTabletPacket) {
      onTabletPacket(*tablet_);
    }
  }
  if (PointerRoad() && pointer_ != nullptr && pointer_->Enabled()) {
    kelm::TPointerSample s;
    s.type = kelm::TPointerSample::kPen;
    s.id = int32_t(e.pointingDevice() != nullptr ? e.pointingDevice()->uniqueId().numericId() : 0);
    s.x = global.x();
    s.y = global.y();
    s.pressure = pressure;
    s.tiltX = Round(e.xTilt());
    s.tiltY = Round(e.yTilt());
    s.rotation = rotation;
    s.eraser = eraser;
    s.inContact = pressure > 0;
    pointer_->SetSample(s);
    // The stylus state takes the new pressure before the callback, so the state passed on already
    // includes this sample.
    stylus_.SetPressure(pressure);
    if (onPointerPen) onPointerPen(s, stylus_.State());
  }
}

bool TabletAdapter::eventFilter(QObject* watched, QEvent* event) {
  // Qt sends proximity to the application object only, so each is seen once here.
  const QEvent::Type type = event->type();
  if ((type == QEvent::TabletEnterProximity || type == QEvent::TabletLeaveProximity) &&
      TabletRoad() && tablet_ != nullptr) {
    tablet_->OnMessage(kelm::CTablet::kProximityMessage, 0, type == QEvent::TabletEnterProximity ? 1 : 0);
  }
  // The event is only observed: the base filter returns false, so it still reaches its receiver.
  return QObject::eventFilter(watched, event);
}

}  // namespace velmio
