// The UTC second count: unsigned seconds since 2020-01-01 00:00:00, built on
// one pair of conversions between civil dates and day numbers.
#include <cstring>

#include "datetime_text.h"
#include "kwendel.h"
#include "platform.h"
#include "result_buffer.h"

namespace {

constexpr std::uint32_t kSecondsPerDay = 86400;
constexpr int kFirstYear = 2020;

constexpr bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days from 0000-03-01 to y-m-d in the proleptic Gregorian calendar (m 1..12).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe);
}

constexpr std::int64_t kEpochDays = DaysFromCivil(kFirstYear, 1, 1);

// Days before the first of each month; month 13 is the whole year.
constexpr std::uint16_t kDaysBefore[2][14] = {
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

struct Civil {
  std::uint16_t year, month, day, hour, minute, second;
};

// Days since 0000-03-01 to a civil date by Neri and Schneider's Euclidean
// affine functions: multiplications and shifts in place of most divisions.
// Exact for every day number a count can give (they stay below 2^30).
Civil CivilFromCount(std::uint32_t count) {
  const std::uint32_t z = static_cast<std::uint32_t>(kEpochDays) + count / kSecondsPerDay;
  const std::uint32_t rest = count % kSecondsPerDay;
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
  return Civil{static_cast<std::uint16_t>(year),
               static_cast<std::uint16_t>(january_or_february ? month - 12 : month),
               static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(rest / 3600),
               static_cast<std::uint16_t>(rest % 3600 / 60),
               static_cast<std::uint16_t>(rest % 60)};
}

std::uint32_t CountFromCivil(const Civil &c) {
  if (c.year < kFirstYear) return 0;
  const unsigned month = c.month > 13 ? 13 : c.month;  // past 13 reads no further table entry
  std::uint64_t days = static_cast<std::uint64_t>(DaysFromCivil(c.year, 1, 1) - kEpochDays);
  days += kDaysBefore[IsLeap(c.year)][month];
  // Day of month counts from 1; an out-of-range day or hour carries over.
  const std::uint64_t seconds = days * kSecondsPerDay + std::uint64_t{c.day} * kSecondsPerDay +
                                std::uint64_t{c.hour} * 3600 + std::uint64_t{c.minute} * 60 +
                                c.second - kSecondsPerDay;
  return static_cast<std::uint32_t>(seconds);
}

}  // namespace

void KWAPI KW_utc_Second2Systemtime(SYSTEMTIME *out, uint32_t seconds) {
  const Civil c = CivilFromCount(seconds);
  std::memset(out, 0, sizeof *out);
  out->wYear = c.year;
  out->wMonth = c.month;
  out->wDay = c.day;
  out->wHour = c.hour;
  out->wMinute = c.minute;
  out->wSecond = c.second;
}

void KWAPI KW_utc_Second2tm(struct tm *out, uint32_t seconds) {
  const Civil c = CivilFromCount(seconds);
  out->tm_sec = c.second;
  out->tm_min = c.minute;
  out->tm_hour = c.hour;
  out->tm_mday = c.day;
  out->tm_mon = c.month - 1;
  out->tm_year = c.year - 1900;
  out->tm_wday = 0;  // the count carries no day of week
}

uint32_t KWAPI KW_utc_Systemtime2Second(SYSTEMTIME st) {
  return CountFromCivil(Civil{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond});
}

uint32_t KWAPI KW_utc_tm2Second(struct tm t) {
  return CountFromCivil(Civil{static_cast<std::uint16_t>(t.tm_year + 1900),
                              static_cast<std::uint16_t>(t.tm_mon + 1),
                              static_cast<std::uint16_t>(t.tm_mday),
                              static_cast<std::uint16_t>(t.tm_hour),
                              static_cast<std::uint16_t>(t.tm_min),
                              static_cast<std::uint16_t>(t.tm_sec)});
}

uint32_t KWAPI KW_utc_string2Second(const char *text) {
  SYSTEMTIME st;
  KW_Time_String2st(&st, text);
  return KW_utc_Systemtime2Second(st);
}

int32_t KWAPI KW_utc_GetTimeZoneOffset(void) { return kw::plat::timezone_offset_seconds(); }

uint32_t KWAPI KW_utc_GetUtcTime(void) {
  struct tm t;
  if (!kw::plat::utc_tm_from_seconds(kw::plat::now_seconds(), &t)) return 0;
  return KW_utc_tm2Second(t);
}

void KWAPI KW_utc_Second2String(char *out20, uint32_t seconds) {
  struct tm t;
  std::memset(&t, 0, sizeof t);
  KW_utc_Second2tm(&t, seconds);
  KW_Time_tm2String(out20, t);
}

char *KWAPI KW_utc_Second2String_ret(char *out20, uint32_t seconds) {
  KW_utc_Second2String(kw::g_result_buffer, seconds);
  if (out20) std::memcpy(out20, kw::g_result_buffer, kw::dt::kTextLength + 1);
  return kw::g_result_buffer;
}
