#include "dizov/file/vlp_names.h"

#include <cstdint>
#include <mutex>
#include <random>
#include <string>


namespace kelm {

std::wstring VlpRandomText() {
  static std::mutex lock;
  static std::mt19937_64 generator{[] {
    std::random_device device;
    return (uint64_t(device()) << 32) ^ device();
  }()};
  uint64_t n;
  {
    std::lock_guard<std::mutex> hold(lock);
    n = generator() >> 1;  // non-negative as a signed 64-bit number too
  }
  return std::to_wstring(n);
}

}  // namespace kelm
