// Arithmetic shared by the unified brush's files.
#pragma once

#include <cstdint>

namespace kelm::unified_detail {

// v / 65535 rounded the way the unified mixing rounds: (v + ((v + 1) >> 16) + 1) >> 16.
constexpr uint64_t D16(uint64_t v) { return (v + ((v + 1) >> 16) + 1) >> 16; }

}  // namespace kelm::unified_detail
