/*
 * Checks KW_AccurateDelayMs on both its paths: timed by a steady clock while the counter works and
 * the call returns 1, and through recorded sleeps while the counter is disabled and it returns 0.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "kwendel.h"
#include "platform.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

TEST(AccurateDelay, CounterWaitsAtLeastTheDelay) {
  // 20 ms lies past the longest margin the Linux delay spins for, so it sleeps first.
  for (double ms : {0.5, 2.0, 7.25, 20.0}) {
    const auto start = Clock::now();
    EXPECT_EQ(KW_AccurateDelayMs(ms), 1);
    EXPECT_GE(ms_since(start), ms);
  }
  for (double ms : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
    const auto start = Clock::now();
    EXPECT_EQ(KW_AccurateDelayMs(ms), 1);
    EXPECT_LT(ms_since(start), 1000.0) << "must not wait for " << ms;
  }
}

// Global because the sleep hook is a bare function address and can carry no state.
std::vector<std::uint32_t> g_sleeps;
void record_sleep(std::uint32_t ms) { g_sleeps.push_back(ms); }

TEST(AccurateDelay, FallbackSleepWithoutCounter) {
  kw::plat::set_counter_disabled(true);
  kw::plat::set_sleep_hook(&record_sleep);
  g_sleeps.clear();
  const double delays[] = {10.9,
                           0.0,
                           -5.0,
                           std::numeric_limits<double>::quiet_NaN(),
                           4294967279.0,
                           1e12,
                           std::numeric_limits<double>::infinity()};
  for (double ms : delays) EXPECT_EQ(KW_AccurateDelayMs(ms), 0);
  // Unhooked first, as the timed call below must really sleep.
  kw::plat::set_sleep_hook(nullptr);
  // The fraction is dropped, negative and NaN count as 0, then 15 is added, up to 4294967294: 10.9
  // gives 10 + 15 = 25, and 4294967279 + 15 just reaches that cap.
  EXPECT_EQ(g_sleeps,
            (std::vector<std::uint32_t>{25, 15, 15, 15, 4294967294u, 4294967294u, 4294967294u}));
  const auto start = Clock::now();
  EXPECT_EQ(KW_AccurateDelayMs(10.9), 0);
  EXPECT_GE(ms_since(start), 24.0);  // Sleep's granularity may round a little
  // The switch outlives this test, and the counter test expects 1.
  kw::plat::set_counter_disabled(false);
}

}  // namespace
