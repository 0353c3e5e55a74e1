#include "kelm/base/run.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>

#include "kelm/base/sys.h"

namespace kelm {

namespace {

std::atomic<int32_t> gUserMaxThread{0};  // 0 = automatic
std::atomic<bool> gMultiThread{true};
std::atomic<TThreadStartHook> gThreadStartHook{nullptr};

// Joins every started thread of a batch, also when a job run inline throws.
struct BatchThreads {
  std::thread threads[kRunMaxThread];
  void JoinAll() {
    for (auto& t : threads)
      if (t.joinable()) t.join();
  }
  ~BatchThreads() { JoinAll(); }
};

bool StartThread(std::thread& thread, TRunFunc func, NRunJob* job, int slot) {
  try {
    const TThreadStartHook hook = gThreadStartHook.load(std::memory_order_acquire);
    if (hook != nullptr && !hook(slot))
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    thread = std::thread(func, job);
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace

void* GetParallelFuncParam(void* job, int& threadIndex, int& threadNum, int& jobCode) {
  const NRunJob* j = static_cast<const NRunJob*>(job);
  threadIndex = j->threadIndex;
  threadNum = j->threadNum;
  jobCode = j->jobCode;
  return j->param;
}

void* GetTaskFuncParam(void* job) { return static_cast<const NRunJob*>(job)->param; }

int GetTaskFuncThreadIndex(void* job) { return static_cast<const NRunJob*>(job)->threadIndex; }

TThreadStartHook NSetThreadStartHook(TThreadStartHook hook) {
  return gThreadStartHook.exchange(hook, std::memory_order_acq_rel);
}

void NRun(NRunInfo* info, const std::vector<void*>& params) {
  if (params.empty()) return;
  if (params.size() == 1 || !NMultiThread())
    NSerialRun(info, params);
  else
    NParallelRun(info, params);
}

void NSerialRun(NRunInfo* info, const std::vector<void*>& params) {
  const int n = int(params.size());
  const int threadNum = NMaxThread();
  for (int i = 0; i < n; ++i) {
    NRunJob job{0, threadNum, kRunSerialCode + i, params[size_t(i)]};
    info->func(&job);
    if (!CallbackPercent(info->callback, i, n)) {
      info->status = 1;
      return;
    }
  }
  info->status = 2;
}

void NParallelRun(NRunInfo* info, const std::vector<void*>& params) {
  const int64_t n = int64_t(params.size());
  const int t = NMaxThread(info->threadNum);
  const int64_t batches = (n + t - 1) / t;
  if (info->batch < 0) info->batch = 0;
  // Also a finished run called again: nothing is left to run.
  if (int64_t(info->batch) * t >= n) {
    info->status = 2;
    return;
  }
  const uint64_t start = NTick();
  for (;;) {
    const int64_t b = info->batch;
    NRunJob jobs[kRunMaxThread];
    bool inlineSlot[kRunMaxThread] = {};
    {
      BatchThreads batch;
      int used = 0;
      for (int s = 0; s < t; ++s) {
        const int64_t j = b * t + s;
        if (j >= n) break;
        jobs[s] = NRunJob{s, t, int32_t(kRunParallelCode + j), params[size_t(j)]};
        inlineSlot[s] = !StartThread(batch.threads[s], info->func, &jobs[s], s);
        used = s + 1;
      }
      // A job whose thread could not be started still runs, here and in its own slot, once the
      // others of the batch are under way.
      for (int s = 0; s < used; ++s)
        if (inlineSlot[s]) info->func(&jobs[s]);
      batch.JoinAll();
    }
    if (!CallbackPercent(info->callback, int(b), int(batches))) {
      info->status = 1;
      return;
    }
    ++info->batch;
    if (int64_t(info->batch) * t >= n) {
      info->status = 2;
      return;
    }
    if (info->timeLimit != 0 && NTick() - start >= info->timeLimit) return;
  }
}

int NProcessorNum() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : int(std::min<unsigned>(n, 1u << 20));
}

int NMaxThread() {
  const int user = gUserMaxThread.load(std::memory_order_relaxed);
  if (user > 0) return user;
  return std::clamp(NProcessorNum(), 1, int(kRunMaxThread));
}

int NMaxThread(int request) {
  const int limit = NMaxThread();
  return request > 0 && request < limit ? request : limit;
}

void NSetMaxThread(int n) {
  gUserMaxThread.store(n <= 0 ? 0 : std::min(n, int(kRunMaxThread)), std::memory_order_relaxed);
}

bool NMaxThreadAuto() { return gUserMaxThread.load(std::memory_order_relaxed) == 0; }

bool NMultiThread() { return gMultiThread.load(std::memory_order_relaxed); }

void NSetMultiThread(bool on) { gMultiThread.store(on, std::memory_order_relaxed); }

int NProperThread(int n) { return std::max(1, std::min(n, NMaxThread())); }

int NProperSliceNum(int items, int minPerSlice) {
  if (items <= minPerSlice) return 1;
  int t = NMaxThread();
  while ((int64_t(items) + t - 1) / t < minPerSlice) {
    if (t < 4) return 1;
    t /= 2;
  }
  return t;
}

uint64_t NRunThreadMs(uint64_t n) {
  std::vector<CNRunVoidTread::Param> params(size_t(n), 0);
  const uint64_t start = NTick();
  NRun<CNRunVoidTread>(params);
  return NTick() - start;
}

namespace {
// Signed 32-bit arithmetic that wraps instead of overflowing; division by zero gives 0 and
// INT32_MIN / -1 wraps to INT32_MIN.
inline int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t WrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
inline int32_t WrapDiv(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return int32_t(0u - uint32_t(a));
  return a / b;
}
}  // namespace

int32_t CNRunTheoreticalTread::Step(int32_t p, int32_t v) {
  const int32_t a = WrapMul(WrapAdd(WrapAdd(p, 2), v), v);
  const int32_t b = WrapDiv(a, WrapAdd(WrapAdd(p, 1), a));
  const int32_t c = WrapMul(WrapAdd(WrapAdd(p, 20), b), b);
  return WrapDiv(c, WrapAdd(WrapAdd(p, 10), c));
}

void CNRunTheoreticalTread::Func(void* job) {
  Param* param = static_cast<Param*>(GetTaskFuncParam(job));
  int passes = 0;
  int count = 0;
  if (param->kind == 0) {
    passes = 30;
    count = kSide * kSide;
  } else if (param->kind == 1) {
    passes = 3000;
    count = 128 * 128;
  }
  int32_t sum = 0;
  int32_t* values = param->buffer;
  for (int p = 0; p < passes; ++p)
    for (int i = 0; i < count; ++i) {
      values[i] = Step(p, values[i]);
      sum = WrapAdd(sum, values[i]);
    }
  param->sum = sum;
}

uint64_t NRunTheoretical(int kind) {
  constexpr size_t kValues = size_t(CNRunTheoreticalTread::kSide) * CNRunTheoreticalTread::kSide;
  struct FreeDeleter {
    void operator()(int32_t* p) const { std::free(p); }
  };
  // calloc: zero pages come from the system without being written first.
  std::vector<std::unique_ptr<int32_t, FreeDeleter>> buffers;
  for (int i = 0; i < kRunMaxThread; ++i) {
    buffers.emplace_back(static_cast<int32_t*>(std::calloc(kValues, sizeof(int32_t))));
    if (!buffers.back()) return 0;  // no memory for the benchmark: nothing measured
  }
  std::vector<CNRunTheoreticalTread::Param> params(static_cast<size_t>(NMaxThread()));
  for (size_t i = 0; i < params.size(); ++i) params[i] = {kind, buffers[i].get(), 0};
  const uint64_t start = NTick();
  NRun<CNRunTheoreticalTread>(params);
  return NTick() - start;
}

}  // namespace kelm
