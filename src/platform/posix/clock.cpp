// The C library's clocks and conversions, and the monotonic clock in
// nanoseconds as the high-resolution counter.
#include <cerrno>
#include <ctime>

#include "backend.h"
#include "platform.h"

namespace kw::plat {

void local_time(SYSTEMTIME *out) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const time_t secs = now.tv_sec;
  struct tm t = {};
  localtime_r(&secs, &t);
  *out = SYSTEMTIME{static_cast<std::uint16_t>(t.tm_year + 1900),
                    static_cast<std::uint16_t>(t.tm_mon + 1),
                    static_cast<std::uint16_t>(t.tm_wday),
                    static_cast<std::uint16_t>(t.tm_mday),
                    static_cast<std::uint16_t>(t.tm_hour),
                    static_cast<std::uint16_t>(t.tm_min),
                    static_cast<std::uint16_t>(t.tm_sec),
                    static_cast<std::uint16_t>(now.tv_nsec / 1000000)};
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
  return localtime_r(&t, out) != nullptr;
}

std::int64_t make_local_seconds(struct tm *t) { return static_cast<std::int64_t>(mktime(t)); }

std::int64_t now_seconds() { return static_cast<std::int64_t>(time(nullptr)); }

namespace {

constexpr std::int64_t kNsPerSecond = 1000000000;

std::int64_t MonotonicNs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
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

void perf_counter(std::int64_t *ticks) { *ticks = MonotonicNs(); }

void backend::sleep_ms(std::uint32_t ms) {
  struct timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace kw::plat
