// What the Linux delay costs and how late it ends: most of it is slept, and the
// spin after the sleep still ends it on time. Linux only: the Windows delay
// spins the whole wait by design (Sleep wakes on a 15.6 ms tick), and timer
// slack is Linux's.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "kwendel.h"

namespace {

double ms_of(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Milliseconds this thread has spent runnable but waiting for a processor (the
// second field of its schedstat), or 0 where the kernel does not count them.
double run_queue_ms() {
  unsigned long long on_cpu = 0, waiting = 0;
  FILE *f = std::fopen("/proc/thread-self/schedstat", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%llu %llu", &on_cpu, &waiting) != 2) waiting = 0;
  std::fclose(f);
  return static_cast<double>(waiting) / 1e6;
}

struct Spent {
  double wall_ms, cpu_ms, queued_ms;  // queued: waiting for a processor meanwhile
};

Spent delay(double ms) {
  const double queued = run_queue_ms();
  const double wall = ms_of(CLOCK_MONOTONIC), cpu = ms_of(CLOCK_THREAD_CPUTIME_ID);
  EXPECT_EQ(KW_AccurateDelayMs(ms), 1);
  const double wall_end = ms_of(CLOCK_MONOTONIC), cpu_end = ms_of(CLOCK_THREAD_CPUTIME_ID);
  return Spent{wall_end - wall, cpu_end - cpu, run_queue_ms() - queued};
}

// Sets this thread's timer slack for the life of the object: the kernel may then
// wake its sleeps that much late, as a loaded or virtual machine does.
class TimerSlack {
 public:
  explicit TimerSlack(unsigned long ns)
      : before_(static_cast<unsigned long>(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0))) {
    prctl(PR_SET_TIMERSLACK, ns, 0, 0, 0);
  }
  ~TimerSlack() { prctl(PR_SET_TIMERSLACK, before_, 0, 0, 0); }
  TimerSlack(const TimerSlack &) = delete;
  TimerSlack &operator=(const TimerSlack &) = delete;

 private:
  unsigned long before_;
};

TEST(AccurateDelayPosix, LongDelaySleepsAndEndsOnTime) {
  // A spin of the whole wait costs as much CPU time as wall time; the margin
  // spun after the sleep is a few milliseconds at most. Of a few tries the best
  // counts, so a machine busy for one of them does not fail the test.
  constexpr double kMs = 200.0;
  Spent best{1e9, 1e9};
  for (int round = 0; round < 3; ++round) {
    const Spent s = delay(kMs);
    EXPECT_GE(s.wall_ms, kMs);
    best.wall_ms = std::min(best.wall_ms, s.wall_ms);
    best.cpu_ms = std::min(best.cpu_ms, s.cpu_ms);
  }
  EXPECT_LT(best.cpu_ms, best.wall_ms / 2) << "the delay spins instead of sleeping";
  EXPECT_LT(best.wall_ms, kMs + 50.0) << "the delay ends late";
}

TEST(AccurateDelayPosix, LateWakingSleepStillEndsOnTime) {
  // With 3 ms of timer slack a sleep to the deadline itself ends up to 3 ms
  // late (a busy processor's tick wakes it somewhere in that window); the
  // margin the delay wakes ahead by covers the slack, and the spin ends the
  // wait within microseconds. The time the thread waited for a processor is
  // the machine's lateness, not the delay's: on a busy machine the spin is
  // preempted for a whole tick. The median of many short delays sits far from
  // both.
  TimerSlack slack(3000000);
  constexpr double kMs = 12.0;  // past the largest margin, so each delay sleeps
  std::vector<double> late;
  for (int round = 0; round < 25; ++round) {
    const Spent s = delay(kMs);
    EXPECT_GE(s.wall_ms, kMs);
    late.push_back(s.wall_ms - kMs - s.queued_ms);
  }
  std::nth_element(late.begin(), late.begin() + late.size() / 2, late.end());
  EXPECT_LT(late[late.size() / 2], 0.3) << "median lateness in ms of a " << kMs << " ms delay";
}

}  // namespace
