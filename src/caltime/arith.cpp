// Comparison, differences and minute shifts of local times.
#include <cstring>

#include "kwendel.h"
#include "platform.h"

namespace {

// The record mktime reads for a SYSTEMTIME: standard time, optionally at midnight.
std::int64_t LocalSeconds(const SYSTEMTIME &st, bool with_time) {
  struct tm t;
  // Zeroing sets the daylight flag to standard time and leaves midnight in place when the time of
  // day is not wanted.
  std::memset(&t, 0, sizeof t);
  // tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
  t.tm_year = st.wYear - 1900;
  t.tm_mon = st.wMonth - 1;
  t.tm_mday = st.wDay;
  if (with_time) {
    t.tm_hour = st.wHour;
    t.tm_min = st.wMinute;
    t.tm_sec = st.wSecond;
  }
  return kw::plat::make_local_seconds(&t);
}

// The largest shift whose seconds fit 32 bits: 35,791,394 * 60 = 2,147,483,640.
constexpr std::int32_t kMaxShiftMinutes = 0x7FFFFFFF / 60;  // 35,791,394

void ShiftMinutes(struct tm *t, std::int64_t minutes) {
  // This runs before the range test, so mktime's normalising of the record happens even when the
  // shift is refused.
  const std::int64_t base = kw::plat::make_local_seconds(t);
  if (minutes > kMaxShiftMinutes || minutes < -kMaxShiftMinutes) return;
  struct tm moved;
  if (!kw::plat::local_tm_from_seconds(base + minutes * 60, &moved)) return;
  t->tm_sec = moved.tm_sec;
  t->tm_min = moved.tm_min;
  t->tm_hour = moved.tm_hour;
  t->tm_mday = moved.tm_mday;
  t->tm_mon = moved.tm_mon;
  t->tm_year = moved.tm_year;
  t->tm_wday = moved.tm_wday;
  t->tm_yday = moved.tm_yday;
  t->tm_isdst = moved.tm_isdst;
}

}  // namespace

int32_t KWAPI SystemTimeCmp(const SYSTEMTIME *a, const SYSTEMTIME *b, uint16_t depth) {
  const uint16_t fa[6] = {a->wYear, a->wMonth, a->wDay, a->wHour, a->wMinute, a->wSecond};
  const uint16_t fb[6] = {b->wYear, b->wMonth, b->wDay, b->wHour, b->wMinute, b->wSecond};
  // Depth 3 compares year, month and day; 0 or anything above 5 compares all six fields. Day of
  // week and milliseconds never count.
  const int fields = depth >= 1 && depth <= 5 ? depth : 6;
  for (int i = 0; i < fields; ++i)
    if (fa[i] != fb[i]) return fa[i] > fb[i] ? 1 : -1;
  return 0;
}

int32_t KWAPI DaysDiff(const SYSTEMTIME *a, const SYSTEMTIME *b) {
  // Dropping the time of day makes 23:00 to 01:00 the next day count as one day, not zero.
  return static_cast<int32_t>((LocalSeconds(*a, false) - LocalSeconds(*b, false)) / 86400);
}

int32_t KWAPI KW_Time_DaysDiffSecond(const SYSTEMTIME *a, const SYSTEMTIME *b) {
  return static_cast<int32_t>(LocalSeconds(*a, true) - LocalSeconds(*b, true));
}

void KWAPI KW_Time_AddMinutes(struct tm *t, int32_t minutes) { ShiftMinutes(t, minutes); }

void KWAPI KW_Time_SubbMinutes(struct tm *t, int32_t minutes) {
  // Widening before the negation matters for the lowest int32_t, whose opposite does not fit 32
  // bits; the range test then refuses it.
  ShiftMinutes(t, -static_cast<std::int64_t>(minutes));
}
