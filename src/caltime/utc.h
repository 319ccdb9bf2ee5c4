#ifndef KW_UTC_H
#define KW_UTC_H
// The UTC second count: unsigned 32-bit seconds since 2020-01-01 00:00:00,
// every day 86,400 seconds.
#include <cstdint>

#include "civil.h"

namespace kw::utc {

constexpr std::int64_t kEpochDays = cal::days_from_civil(2020, 1, 1);
constexpr std::int64_t kEpochUnixSeconds = kEpochDays * cal::kSecondsPerDay;

}  // namespace kw::utc

#endif
