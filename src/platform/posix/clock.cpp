// The C library's clocks and conversions, and the monotonic clock in
// nanoseconds as the high-resolution counter.
#include <algorithm>
#include <atomic>
#include <ctime>

#include "backend.h"
#include "platform.h"
#include "posix_io.h"

namespace kw::plat {

namespace {
constexpr std::int64_t kNsPerMs = 1000000;
constexpr int kTmYearBase = 1900;  // struct tm counts years from 1900, months from 0
}  // namespace

void local_time(SYSTEMTIME *out) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const time_t secs = now.tv_sec;
  struct tm t = {};
  localtime_r(&secs, &t);
  *out = SYSTEMTIME{static_cast<std::uint16_t>(t.tm_year + kTmYearBase),
                    static_cast<std::uint16_t>(t.tm_mon + 1),
                    static_cast<std::uint16_t>(t.tm_wday),
                    static_cast<std::uint16_t>(t.tm_mday),
                    static_cast<std::uint16_t>(t.tm_hour),
                    static_cast<std::uint16_t>(t.tm_min),
                    static_cast<std::uint16_t>(t.tm_sec),
                    static_cast<std::uint16_t>(now.tv_nsec / kNsPerMs)};
}

std::int32_t timezone_offset_seconds() {
  tzset();  // follow a TZ the host changed since the last call
  const time_t now = time(nullptr);
  struct tm t;
  if (!localtime_r(&now, &t)) return 0;
  return static_cast<std::int32_t>(t.tm_gmtoff);
}

bool local_tm_from_seconds(std::int64_t seconds, struct tm *out) {
  tzset();
  const time_t t = static_cast<time_t>(seconds);
  // A 32-bit time_t (a 32-bit build without _TIME_BITS=64) cannot hold it.
  if (static_cast<std::int64_t>(t) != seconds) return false;
  return localtime_r(&t, out) != nullptr;
}

std::int64_t make_local_seconds(struct tm *t) { return static_cast<std::int64_t>(mktime(t)); }

std::int64_t now_seconds() { return static_cast<std::int64_t>(time(nullptr)); }

namespace {

using posix::kNsPerSecond;

std::int64_t monotonic_ns() { return posix::clock_ns(CLOCK_MONOTONIC); }

// How late clock_nanosleep wakes on this system, learned as the process sleeps:
// a high-water mark that rises to every new high at once and sinks by 1/256 of
// its distance to each lower sample, so that it follows about the 99.7th
// percentile of recent lateness. Wake-ups a few milliseconds late come in bursts
// on a loaded machine or a virtual one; they are what the margin must cover.
// Shared by all threads; an update lost between two of them only slows the
// learning by one sleep. It starts high, so that the first delays keep their
// precision while it learns this system.
constexpr std::int64_t kFirstLatenessNs = 4000000;  // 4 ms: a loaded machine's burst
std::atomic<std::int64_t> g_lateness_ns{kFirstLatenessNs};

constexpr std::int64_t kMinMarginNs = 100000;   // below this the spin costs nothing to keep
constexpr std::int64_t kMaxMarginNs = 8000000;  // bounds the spin of any one delay

// The mark sinks by 1/kLatenessSink of its distance to a lower sample: slow
// enough that it stays near the top of recent samples.
constexpr std::int64_t kLatenessSink = 256;

std::int64_t wake_margin_ns() {
  const std::int64_t late = g_lateness_ns.load(std::memory_order_relaxed);
  return std::clamp(2 * late, kMinMarginNs, kMaxMarginNs);
}

void learn_lateness(std::int64_t late_ns) {
  late_ns = std::clamp<std::int64_t>(late_ns, 0, kMaxMarginNs);
  const std::int64_t old = g_lateness_ns.load(std::memory_order_relaxed);
  g_lateness_ns.store(late_ns >= old ? late_ns : old - (old - late_ns) / kLatenessSink,
                      std::memory_order_relaxed);
}

}  // namespace

bool backend::perf_frequency(std::int64_t *ticks_per_second) {
  struct timespec probe;
  if (clock_gettime(CLOCK_MONOTONIC, &probe) != 0) {
    *ticks_per_second = 0;
    return false;
  }
  *ticks_per_second = kNsPerSecond;
  return true;
}

void perf_counter(std::int64_t *ticks) { *ticks = monotonic_ns(); }

void sleep_short_of(std::int64_t deadline_ticks) {
  const std::int64_t wake_ns = deadline_ticks - wake_margin_ns();
  if (wake_ns <= monotonic_ns()) return;
  posix::sleep_until_ns(CLOCK_MONOTONIC, wake_ns);  // an absolute deadline: no drift
  learn_lateness(monotonic_ns() - wake_ns);
}

void backend::sleep_ms(std::uint32_t ms) { posix::sleep_ns(std::int64_t{ms} * kNsPerMs); }

}  // namespace kw::plat
