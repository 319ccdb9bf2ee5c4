// The UTC second count and its records and texts, on the day-count pair.
#include <cstring>

#include "civil.h"
#include "datetime_text.h"
#include "kwendel.h"
#include "result_buffer.h"
#include "utc.h"

namespace cal = kw::cal;
namespace dt = kw::dt;

namespace {

static_assert(kw::utc::kEpochDays == 18262, "2020-01-01 is day 18,262 from 1970-01-01");

constexpr std::uint32_t kSecondsPerDay = 86400;

// The date and time of a count; the count carries no day of week (0).
cal::Civil civil_of_count(std::uint32_t count) {
  cal::Civil c = cal::civil_from_days(kw::utc::kEpochDays + count / kSecondsPerDay);
  const std::uint32_t rest = count % kSecondsPerDay;
  c.hour = static_cast<int>(rest / 3600);
  c.minute = static_cast<int>(rest % 3600 / 60);
  c.second = static_cast<int>(rest % 60);
  return c;
}

// The count of a record's fields taken as SYSTEMTIME's unsigned 16-bit ones,
// modulo 2^32. Years before 2020 give 0. Month 0 counts as January and every
// month past 12 as the next January; a day past the month's end, or an hour of
// 24, carries over.
std::uint32_t count_of_civil(const cal::Civil &c) {
  const auto field = [](int value) { return static_cast<std::uint16_t>(value); };
  const std::uint16_t year = field(c.year), month = field(c.month);
  if (year < 2020) return 0;
  const std::int64_t first_of_month = month > 12 ? cal::days_from_civil(year + 1, 1, 1)
                                                 : cal::days_from_civil(year, month ? month : 1, 1);
  const auto days = static_cast<std::uint64_t>(first_of_month - kw::utc::kEpochDays);
  // The day of month counts from 1.
  const std::uint64_t seconds =
      (days + field(c.day)) * kSecondsPerDay + std::uint64_t{field(c.hour)} * 3600 +
      std::uint64_t{field(c.minute)} * 60 + field(c.second) - kSecondsPerDay;
  return static_cast<std::uint32_t>(seconds);
}

}  // namespace

void KWAPI KW_utc_Second2Systemtime(SYSTEMTIME *out, uint32_t seconds) {
  *out = cal::to_systemtime(civil_of_count(seconds));
}

void KWAPI KW_utc_Second2tm(struct tm *out, uint32_t seconds) {
  cal::put_tm(civil_of_count(seconds), out);
}

uint32_t KWAPI KW_utc_Systemtime2Second(SYSTEMTIME st) {
  return count_of_civil(cal::from_systemtime(st));
}

uint32_t KWAPI KW_utc_tm2Second(struct tm t) { return count_of_civil(cal::from_tm(t)); }

uint32_t KWAPI KW_utc_string2Second(const char *text) {
  return count_of_civil(dt::parse_text(text));
}

void KWAPI KW_utc_Second2String(char *out20, uint32_t seconds) {
  dt::write_text(out20, civil_of_count(seconds));
}

char *KWAPI KW_utc_Second2String_ret(char *out20, uint32_t seconds) {
  dt::write_text(kw::g_result_buffer, civil_of_count(seconds));
  if (out20) std::memcpy(out20, kw::g_result_buffer, dt::kTextLength + 1);
  return kw::g_result_buffer;
}
