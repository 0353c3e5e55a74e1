// Saves killed at random: each round forks a child that runs the save work and kills it with
// SIGKILL after a random delay; the caller then checks what the file holds.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <random>
#include <thread>
#include <type_traits>

#include "kelm/base/run.h"

namespace velmio_test {

// work(round) runs in the child (single-threaded, so the fork is safe); the child ends when it
// returns. check(round) runs in the parent after the child is gone. Delays are drawn from
// [minMs, maxMs] by a generator seeded with seed. ready(round), when given, is polled by the
// parent (for up to 10 s) before the delay starts: a loaded machine may leave the child without
// a processor for longer than the delay, and the kill should still fall inside later work.
template <class Work, class Check, class Ready = std::nullptr_t>
void KillRounds(int rounds, unsigned seed, int minMs, int maxMs, Work work, Check check,
                Ready ready = nullptr) {
  std::mt19937 rng(seed);
  for (int round = 0; round < rounds; ++round) {
    const int delay = minMs + int(rng() % unsigned(maxMs - minMs + 1));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      kelm::NSetMultiThread(false);
      work(round);
      ::_exit(0);
    }
    if constexpr (!std::is_same_v<Ready, std::nullptr_t>) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!ready(round) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    check(round);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace velmio_test
