// The counter-timed delay and the clipboard copy.
#include <cmath>

#include "kwendel.h"
#include "platform.h"

namespace {
constexpr std::uint32_t kFallbackExtraMs = 15;
constexpr double kLongestSleepMs = 4294967294.0 - kFallbackExtraMs;  // never 0xFFFFFFFF

std::uint32_t FallbackSleepMs(double ms) {
  if (!(ms >= 0)) return kFallbackExtraMs;  // negative or NaN
  if (ms >= kLongestSleepMs) return static_cast<std::uint32_t>(kLongestSleepMs) + kFallbackExtraMs;
  return static_cast<std::uint32_t>(ms) + kFallbackExtraMs;
}
}  // namespace

int32_t KWAPI KW_AccurateDelayMs(double ms) {
  std::int64_t frequency = 0;
  if (!kw::plat::perf_frequency(&frequency) || frequency == 0) {
    kw::plat::sleep_ms(FallbackSleepMs(ms));
    return 0;
  }
  const double ticks_per_second = static_cast<double>(frequency);
  std::int64_t start_ticks = 0, now_ticks = 0;
  kw::plat::perf_counter(&start_ticks);
  const double start = static_cast<double>(start_ticks);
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
