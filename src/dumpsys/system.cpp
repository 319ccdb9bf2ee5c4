// The counter-timed delay and the clipboard copy.
#include <cmath>
#include <cstdint>
#include <limits>

#include "kwendel.h"
#include "platform.h"

namespace {
constexpr std::uint32_t kFallbackExtraMs = 15;
constexpr double kLongestSleepMs = 4294967294.0 - kFallbackExtraMs;  // never 0xFFFFFFFF

std::uint32_t fallback_sleep_ms(double ms) {
  if (!(ms >= 0)) return kFallbackExtraMs;  // negative or NaN
  if (ms >= kLongestSleepMs) return static_cast<std::uint32_t>(kLongestSleepMs) + kFallbackExtraMs;
  return static_cast<std::uint32_t>(ms) + kFallbackExtraMs;
}

// The counter reading at which a wait of delay_ticks from start ends; a wait
// past the counter's range ends at its last reading. In doubles, as the spin
// counts: a few ticks of rounding are far inside the sleep's margin.
std::int64_t deadline_ticks(std::int64_t start, double delay_ticks) {
  const double deadline = static_cast<double>(start) + delay_ticks;
  if (!(deadline < 9.2e18)) return std::numeric_limits<std::int64_t>::max();  // 2^63 is 9.22e18
  return static_cast<std::int64_t>(deadline);
}
}  // namespace

int32_t KWAPI KW_AccurateDelayMs(double ms) {
  std::int64_t frequency = 0;
  if (!kw::plat::perf_frequency(&frequency) || frequency == 0) {
    kw::plat::sleep_ms(fallback_sleep_ms(ms));
    return 0;
  }
  const double ticks_per_second = static_cast<double>(frequency);
  std::int64_t start_ticks = 0, now_ticks = 0;
  kw::plat::perf_counter(&start_ticks);
  const double start = static_cast<double>(start_ticks);
  // Most of a long wait is slept; the spin below still decides when it ends.
  if (ms > 0) kw::plat::sleep_short_of(deadline_ticks(start_ticks, ms / 1000.0 * ticks_per_second));
  for (;;) {
    kw::plat::perf_counter(&now_ticks);
    const double now = static_cast<double>(now_ticks);
    const double elapsed = (now - start) / ticks_per_second * 1000.0;
    // Written so that a NaN delay ends the wait too.
    if (!(elapsed < ms)) return 1;
    if (now < start) return 1;
  }
}

int32_t KWAPI CopyToClipboard(const char *text) {
  if (!text) return 0;
  return kw::plat::clipboard_set_text(text);
}
