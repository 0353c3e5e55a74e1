// The usual reference of a pixel benchmark: memcpy of as many bytes as the subject moves.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace velmio::bench {

inline void MemcpyBytes(benchmark::State& state, size_t bytes) {
  std::vector<unsigned char> src(bytes, 0x30), dst(bytes, 0);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

}  // namespace velmio::bench
