#ifndef KW_CIVIL_H
#define KW_CIVIL_H
// The one calendar record of the library, its conversions to and from the two
// records callers hold, and the pair of day counts every date computation
// rests on. Pure: no clock, no time zone.
#include <cstdint>
#include <ctime>

#include "kwendel.h"

namespace kw::cal {

// A date and time as the caller's record holds it, month from 1. No field is
// range-checked: records carry whatever values they were given.
struct Civil {
  int year, month, day, hour, minute, second, day_of_week;
};

// tm fields may hold any int: the offsets wrap rather than overflow.
constexpr int offset(int value, int by) {
  return static_cast<int>(static_cast<unsigned>(value) + static_cast<unsigned>(by));
}

inline Civil from_systemtime(const SYSTEMTIME &st) {
  return Civil{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wDayOfWeek};
}

// Each field keeps its low 16 bits; milliseconds are 0.
inline SYSTEMTIME to_systemtime(const Civil &c) {
  SYSTEMTIME st;
  st.wYear = static_cast<std::uint16_t>(c.year);
  st.wMonth = static_cast<std::uint16_t>(c.month);
  st.wDayOfWeek = static_cast<std::uint16_t>(c.day_of_week);
  st.wDay = static_cast<std::uint16_t>(c.day);
  st.wHour = static_cast<std::uint16_t>(c.hour);
  st.wMinute = static_cast<std::uint16_t>(c.minute);
  st.wSecond = static_cast<std::uint16_t>(c.second);
  st.wMilliseconds = 0;
  return st;
}

inline Civil from_tm(const struct tm &t) {
  return Civil{offset(t.tm_year, 1900),
               offset(t.tm_mon, 1),
               t.tm_mday,
               t.tm_hour,
               t.tm_min,
               t.tm_sec,
               t.tm_wday};
}

// Writes the seven fields a Civil holds; day of year and the daylight flag keep
// what the record had.
inline void put_tm(const Civil &c, struct tm *out) {
  out->tm_sec = c.second;
  out->tm_min = c.minute;
  out->tm_hour = c.hour;
  out->tm_mday = c.day;
  out->tm_mon = offset(c.month, -1);
  out->tm_year = offset(c.year, -1900);
  out->tm_wday = c.day_of_week;
}

// The whole record: day of year 0 and standard time (daylight flag 0).
inline struct tm to_tm(const Civil &c) {
  struct tm t = {};
  put_tm(c, &t);
  return t;
}

// ---- the day-count pair ----------------------------------------------------
// Day numbers count from 1970-01-01 in the proleptic Gregorian calendar.

// Any year; month from 1 to 12. A day past the month's end carries into the next.
constexpr std::int64_t days_from_civil(std::int64_t year, unsigned month, std::int64_t day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719469 + day;
}

// The date of a day number from -719468 (0000-03-01) to 2^30 - 719469, by Neri
// and Schneider's Euclidean affine functions: multiplications and shifts in place
// of most divisions. Time of day and day of week are 0.
constexpr Civil civil_from_days(std::int64_t days) {
  const std::uint32_t z = static_cast<std::uint32_t>(days + 719468);  // from 0000-03-01
  const std::uint32_t n1 = 4 * z + 3;
  const std::uint32_t century = n1 / 146097;
  const std::uint32_t n2 = (n1 % 146097) | 3;  // 4 * (day of century) + 3
  const std::uint64_t p2 = std::uint64_t{2939745} * n2;
  const std::uint32_t year_of_century = static_cast<std::uint32_t>(p2 >> 32);
  const std::uint32_t day_of_year = static_cast<std::uint32_t>(p2) / 2939745 / 4;
  const std::uint32_t n3 = 2141 * day_of_year + 197913;
  const std::uint32_t month = n3 >> 16;  // 3 .. 14, March first
  const std::uint32_t day = (n3 & 0xFFFF) / 2141 + 1;
  const bool january_or_february = day_of_year >= 306;
  const std::uint32_t year = 100 * century + year_of_century + january_or_february;
  return Civil{static_cast<int>(year),
               static_cast<int>(january_or_february ? month - 12 : month),
               static_cast<int>(day),
               0,
               0,
               0,
               0};
}

constexpr std::int64_t kSecondsPerDay = 86400;

}  // namespace kw::cal

#endif
