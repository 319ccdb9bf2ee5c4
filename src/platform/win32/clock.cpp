// KERNEL32's clocks and the C runtime's 64-bit time conversions.
#include <windows.h>

#include <cstring>
#include <ctime>

#include "backend.h"
#include "platform.h"

namespace kw::plat {

void local_time(SYSTEMTIME *out) { GetLocalTime(out); }

std::int32_t timezone_offset_seconds() {
  TIME_ZONE_INFORMATION tz;
  std::memset(&tz, 0, sizeof tz);
  const DWORD id = GetTimeZoneInformation(&tz);
  if (id == TIME_ZONE_ID_INVALID) return 0;
  std::int32_t offset = -tz.Bias * 60;
  if (id == TIME_ZONE_ID_DAYLIGHT) offset -= tz.DaylightBias * 60;
  return offset;
}

bool local_tm_from_seconds(std::int64_t seconds, struct tm *out) {
  const __time64_t t = seconds;
  return _localtime64_s(out, &t) == 0;
}

std::int64_t make_local_seconds(struct tm *t) { return _mktime64(t); }

std::int64_t now_seconds() { return _time64(nullptr); }

bool backend::perf_frequency(std::int64_t *ticks_per_second) {
  LARGE_INTEGER f;
  f.QuadPart = 0;
  if (!QueryPerformanceFrequency(&f) || f.QuadPart == 0) {
    *ticks_per_second = 0;
    return false;
  }
  *ticks_per_second = f.QuadPart;
  return true;
}

void perf_counter(std::int64_t *ticks) {
  LARGE_INTEGER c;
  c.QuadPart = 0;
  QueryPerformanceCounter(&c);
  *ticks = c.QuadPart;
}

// Sleep wakes on the timer's tick (15.6 ms unless some program asked for
// less), too coarse to come back just short of a deadline: the delay spins.
void sleep_short_of(std::int64_t) {}

void backend::sleep_ms(std::uint32_t ms) { Sleep(ms); }

}  // namespace kw::plat
