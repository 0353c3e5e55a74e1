// One Qt source for both pen roads: a QTabletEvent becomes a packet of the tablet state
// (kelm::CTablet: position, pressure, tilt as azimuth and altitude, the eraser as negative
// altitude, rotation as twist) and, when the "TabletAPI" setting gives the pen to the pointer
// road, a pointer sample (kelm::CTabletPC) whose pressure drives a press, move and release
// (kelm::StylusState). Proximity events, which Qt sends to the application, set the tablet's
// proximity flag through the application filter.
#pragma once

#include <QObject>

#include <functional>

#include "kelm/stroke/tablet.h"
#include "kelm/win/tablet_pc.h"

class QTabletEvent;

namespace velmio {

// The device record of the tablet state from the devices Qt lists: present with a stylus,
// pressure and orientation in driver-like integer units, and a context whose tablet area is the
// virtual desktop at kSubPixel units a pixel.
bool QtTabletDevice(kelm::TTabletDevice* device);
// A touchscreen or a stylus is listed.
bool QtPointerDevicesListed();
// Installs both queries into the tablet classes.
void InstallTabletQueries();

class TabletAdapter : public QObject {
 public:
  static constexpr int kSubPixel = 8;
  static constexpr int kPressureMax = 65535;
  static constexpr int kAzimuthMax = 3600, kAltitudeMax = 900, kTwistMax = 3600;  // tenths of a degree

  // Neither is owned; either may be null.
  TabletAdapter(kelm::CTablet* tablet, kelm::CTabletPC* pointer, QObject* parent = nullptr);

  // 0 both roads, 1 the tablet road only, 2 the pointer road only (the "TabletAPI" setting).
  void SetTabletAPI(int api) { api_ = api; }
  // Feeds one pen event; the canvas widget calls it from its tabletEvent.
  void HandleTablet(const QTabletEvent& event);

  const kelm::StylusState& Stylus() const { return stylus_; }
  // A tablet packet was taken (the tablet road).
  std::function<void(const kelm::CTablet&)> onTabletPacket;
  // A pen sample on the pointer road, with the stylus state it produced.
  std::function<void(const kelm::TPointerSample&, int stylusState)> onPointerPen;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool TabletRoad() const { return api_ == 0 || api_ == 1; }
  bool PointerRoad() const { return api_ == 0 || api_ == 2; }

  kelm::CTablet* tablet_;
  kelm::CTabletPC* pointer_;
  kelm::StylusState stylus_;
  int api_ = 0;
};

}  // namespace velmio
