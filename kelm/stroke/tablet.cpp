#include "kelm/stroke/tablet.h"

#include <algorithm>
#include <atomic>

namespace kelm {

namespace {

std::atomic<CTablet::TDeviceQuery> gDeviceQuery{nullptr};

}  // namespace

CTablet::TDeviceQuery CTablet::SetDeviceQuery(TDeviceQuery query) { return gDeviceQuery.exchange(query); }

bool CTablet::Initialize(void* window, int mode, bool highResolution) {
  const TDeviceQuery query = gDeviceQuery.load();
  TTabletDevice device;
  if (query == nullptr || !query(&device) || !device.present) return false;
  device_ = device;
  // A pressure axis without a maximum would divide by 0: keep the initial 1.
  if (device.pressureMax > 0) pressureMax_ = device.pressureMax;
  twist_ = 0;
  altitude_ = 0;
  azimuth_ = 0;
  auto axis = [](int reported, int& max, bool& valid) {
    valid = reported != 0;
    max = reported != 0 ? reported : kUnreportedAxisMax;
  };
  axis(device.azimuthMax, azimuthMax_, azimuthValid_);
  axis(device.altitudeMax, altitudeMax_, altitudeValid_);
  axis(device.twistMax, twistMax_, twistValid_);
  Open(window, mode, highResolution);
  return opened_;
}

void CTablet::Open(void* /*window*/, int mode, bool highResolution) {
  mode_ = mode;
  highResolution_ = highResolution;
  scaleX_ = 1.0;
  scaleY_ = 1.0;
  TTabletContext c = device_.defaultContext;
  switch (mode) {
    case 1:  // the primary screen
      c.outOrgX = c.outOrgY = 0;
      c.outExtX = device_.screenWidth;
      c.outExtY = -device_.screenHeight;
      c.sysOrgX = c.sysOrgY = 0;
      c.sysExtX = device_.screenWidth;
      c.sysExtY = device_.screenHeight;
      break;
    case 0:
      if (highResolution) {  // the tablet's full resolution, scaled onto the screen area
        c.outExtX = c.inExtX;
        c.outExtY = -c.inExtY;
        if (c.inExtX != 0) scaleX_ = double(c.sysExtX) / c.inExtX;
        if (c.inExtY != 0) scaleY_ = double(c.sysExtY) / c.inExtY;
      } else {  // the virtual screen
        if (c.sysExtX != 0) scaleX_ = double(device_.virtualWidth) / c.sysExtX;
        if (c.sysExtY != 0) scaleY_ = double(device_.virtualHeight) / c.sysExtY;
        c.outExtY = -c.outExtY;
      }
      break;
    default:
      break;
  }
  workingContext_ = c;
  opened_ = device_.present;
}

void CTablet::Reset(void* window, int mode, bool highResolution) {
  if (opened_) {
    opened_ = false;
    queue_.clear();
    Open(window, mode, highResolution);
  }
  inProximity_ = false;
}

bool CTablet::OnMessage(unsigned message, uint64_t wParam, int64_t lParam) {
  if (!opened_) return false;
  bool result = false;
  if (message == kProximityMessage) {
    inProximity_ = (lParam & 0xFFFF) != 0;
    // A pen out of range presses nothing. Without this, a pen that left before its release
    // packet arrived would hand its last pressure to the next proximity, and the canvas would
    // start a stroke where the pen last was.
    if (!inProximity_) {
      rawPressure_ = 0;
      pressure_ = 0;
    }
    result = true;
  } else if (message == kPacketMessage) {
    TTabletPacket p;
    if (!TakePacket(uint32_t(wParam), &p)) return false;
    rawX_ = p.x;
    rawY_ = p.y;
    const double ox = highResolution_ ? workingContext_.sysOrgX : 0;
    const double oy = highResolution_ ? workingContext_.sysOrgY : 0;
    x_ = p.x * scaleX_ + ox;
    y_ = p.y * scaleY_ + oy;
    rawPressure_ = p.normalPressure;
    if (p.normalPressure > 0) inProximity_ = true;
    pressure_ = double(p.normalPressure) / pressureMax_;
    if (azimuthValid_) azimuth_ = double(p.azimuth) / azimuthMax_;
    if (altitudeValid_) altitude_ = std::clamp(double(p.altitude) / altitudeMax_, -1.0, 1.0);
    if (twistValid_) twist_ = double(p.twist) / twistMax_;
    result = true;
  }
  // As the driver's queue: the oldest packet goes after every message.
  if (!queue_.empty()) queue_.pop_front();
  return result;
}

void CTablet::ClearCue() {
  if (opened_) queue_.clear();
}

void CTablet::SetPos(double x, double y, double pressure, double altitude) {
  x_ = x;
  y_ = y;
  pressure_ = pressure;
  altitude_ = altitude;
}

uint32_t CTablet::QueuePacket(TTabletPacket packet) {
  packet.serial = nextSerial_++;
  if (queue_.size() >= kQueueMax) queue_.pop_front();
  queue_.push_back(packet);
  return packet.serial;
}

// The packet of that serial; it and every older packet leave the queue.
bool CTablet::TakePacket(uint32_t serial, TTabletPacket* packet) {
  const auto it = std::find_if(queue_.begin(), queue_.end(),
                               [&](const TTabletPacket& p) { return p.serial == serial; });
  if (it == queue_.end()) return false;
  *packet = *it;
  queue_.erase(queue_.begin(), it + 1);
  return true;
}

void StylusState::SetPressure(double p) {
  if (p > 0) {
    state_ = touching_ ? kMove : kPress;
    touching_ = true;
  } else if (touching_) {
    state_ = kRelease;
    touching_ = false;
  } else {
    state_ = kMove;  // hovering
  }
}

}  // namespace kelm
