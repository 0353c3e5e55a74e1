// Every benchmark of a hot path runs beside a reference measured in the same run (memcpy of the
// same bytes, a peer library); only such ratios mean anything on noisy machines. A benchmark file
// declares its pairs with VELMIO_COMPARE and the shared main prints the ratios after the run.
#pragma once

#include <string>

namespace velmio::bench {

void Compare(const std::string& subject, const std::string& reference);

struct CompareRegistrar {
  CompareRegistrar(const char* subject, const char* reference) { Compare(subject, reference); }
};

}  // namespace velmio::bench

#define VELMIO_BENCH_CONCAT2(a, b) a##b
#define VELMIO_BENCH_CONCAT(a, b) VELMIO_BENCH_CONCAT2(a, b)
// Names are the benchmark names as reported (with their arguments, e.g. "BM_Crc32/268435456").
#define VELMIO_COMPARE(subject, reference) \
  static ::velmio::bench::CompareRegistrar VELMIO_BENCH_CONCAT(velmio_compare_, __LINE__)(subject, reference)
