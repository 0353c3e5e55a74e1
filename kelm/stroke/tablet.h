// Pen-tablet state: screen position, pressure and pen orientation of the latest tablet packet,
// and proximity. On this platform there is no tablet driver library; the platform layer
// describes the tablet (TTabletDevice, through a query it installs) and hands each pen sample
// in as a packet in the driver's integer units, so the mapping and scaling arithmetic stays one
// code path with its edge cases.
//
// The sample fields are read by the stroke worker while the interface thread writes them:
// relaxed atomics.
#pragma once

#include <cstdint>
#include <deque>

#include "kelm/base/relaxed.h"

namespace kelm {

// The mapping of a tablet context: input (tablet) area, output area and screen (system) area.
struct TTabletContext {
  int inOrgX = 0, inOrgY = 0, inExtX = 0, inExtY = 0;
  int outOrgX = 0, outOrgY = 0, outExtX = 0, outExtY = 0;
  int sysOrgX = 0, sysOrgY = 0, sysExtX = 0, sysExtY = 0;
};

// What the platform reports of the tablet.
struct TTabletDevice {
  bool present = false;
  int pressureMax = 0;                             // normal-pressure axis maximum
  int azimuthMax = 0, altitudeMax = 0, twistMax = 0;  // orientation axes; 0 = not reported
  TTabletContext defaultContext;
  int screenWidth = 0, screenHeight = 0;    // primary screen
  int virtualWidth = 0, virtualHeight = 0;  // all screens
};

// One pen sample in the device's units. Altitude is negative for the eraser end.
struct TTabletPacket {
  uint32_t serial = 0;
  int x = 0, y = 0;
  int normalPressure = 0;
  int azimuth = 0, altitude = 0, twist = 0;
};

class CTablet {
 public:
  static constexpr unsigned kPacketMessage = 0x7FF0;
  static constexpr unsigned kProximityMessage = 0x7FF5;
  static constexpr int kUnreportedAxisMax = 0xFFFF;

  // Fills the device record; false when there is no tablet. Installed by the platform layer.
  using TDeviceQuery = bool (*)(TTabletDevice* device);
  static TDeviceQuery SetDeviceQuery(TDeviceQuery query);  // returns the one before

  CTablet() = default;
  CTablet(const CTablet&) = delete;
  CTablet& operator=(const CTablet&) = delete;

  // Asks the platform for the tablet and opens a context; true when one is open. window is
  // kept for the platform's sake only.
  bool Initialize(void* window, int mode, bool highResolution);
  // The working context from the default one, mapped by mode: 0 the tablet area (its full
  // resolution with highResolution, else the virtual screen), 1 the primary screen.
  void Open(void* window, int mode, bool highResolution);
  // Reopens an open context with the new mapping; always leaves proximity.
  void Reset(void* window, int mode, bool highResolution);
  // Proximity (low word of lParam non-zero: entering) and packet messages (wParam the packet's
  // serial); true when the state changed.
  bool OnMessage(unsigned message, uint64_t wParam, int64_t lParam);
  // Drops every queued packet.
  void ClearCue();
  bool IsEnterMessage(unsigned message, int64_t lParam) const {
    return message == kProximityMessage && (lParam & 0xFFFF) != 0;
  }
  bool IsLeaveMessage(unsigned message, int64_t lParam) const {
    return message == kProximityMessage && (lParam & 0xFFFF) == 0;
  }
  void SetPos(double x, double y, double pressure, double altitude);
  void SetAzimuth(double azimuth) { azimuth_ = azimuth; }

  // Queues a packet for the next packet message and returns the serial to send with it. The
  // queue keeps at most kQueueMax packets (the oldest go first), as a driver's would.
  static constexpr size_t kQueueMax = 64;
  uint32_t QueuePacket(TTabletPacket packet);
  size_t QueuedPackets() const { return queue_.size(); }

  bool Opened() const { return opened_; }
  bool InProximity() const { return inProximity_; }
  int Mode() const { return mode_; }
  bool HighResolution() const { return highResolution_; }
  double X() const { return x_; }
  double Y() const { return y_; }
  int RawX() const { return rawX_; }
  int RawY() const { return rawY_; }
  int RawPressure() const { return rawPressure_; }
  double Pressure() const { return pressure_; }
  double Twist() const { return twist_; }
  double Altitude() const { return altitude_; }
  double Azimuth() const { return azimuth_; }
  double ScaleX() const { return scaleX_; }
  double ScaleY() const { return scaleY_; }
  int PressureMax() const { return pressureMax_; }
  int AzimuthMax() const { return azimuthMax_; }
  int AltitudeMax() const { return altitudeMax_; }
  int TwistMax() const { return twistMax_; }
  bool AzimuthValid() const { return azimuthValid_; }
  bool AltitudeValid() const { return altitudeValid_; }
  bool TwistValid() const { return twistValid_; }
  const TTabletContext& WorkingContext() const { return workingContext_; }

 private:
  bool TakePacket(uint32_t serial, TTabletPacket* packet);

  CRelaxed<double> scaleX_{1.0}, scaleY_{1.0};
  CRelaxed<bool> highResolution_{true};
  CRelaxed<int32_t> mode_{0};
  CRelaxed<bool> opened_{false};
  int pressureMax_ = 1;
  int azimuthMax_ = 0, altitudeMax_ = 0, twistMax_ = 0;
  bool azimuthValid_ = false, altitudeValid_ = false, twistValid_ = false;
  CRelaxed<bool> inProximity_{false};
  CRelaxed<double> x_{0}, y_{0};
  CRelaxed<int32_t> rawX_{0}, rawY_{0};
  CRelaxed<double> pressure_{0}, twist_{0}, altitude_{0}, azimuth_{0};
  CRelaxed<int32_t> rawPressure_{0};
  TTabletDevice device_;
  TTabletContext workingContext_;
  std::deque<TTabletPacket> queue_;
  uint32_t nextSerial_ = 1;
};

// Turns a stream of pen pressures into press (0), move (1) and release (2).
class StylusState {
 public:
  static constexpr int kPress = 0, kMove = 1, kRelease = 2;
  void SetPressure(double p);
  int State() const { return state_; }
  bool Touching() const { return touching_; }

 private:
  bool touching_ = false;
  int state_ = kPress;
};

}  // namespace kelm
