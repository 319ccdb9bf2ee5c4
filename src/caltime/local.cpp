// Day and second differences and minute shifts in the machine's local time,
// through the C library's mktime and localtime.
#include "civil.h"
#include "kwendel.h"
#include "platform.h"

namespace cal = kw::cal;

namespace {

// mktime of the record as standard time, at midnight when the time of day does
// not count.
std::int64_t local_seconds(const SYSTEMTIME &st, bool with_time) {
  cal::Civil c = cal::from_systemtime(st);
  if (!with_time) c.hour = c.minute = c.second = 0;
  struct tm t = cal::to_tm(c);
  return kw::plat::make_local_seconds(&t);
}

// A shift whose seconds do not fit 32 bits is not made.
constexpr std::int64_t kMaxShiftMinutes = 0x7FFFFFFF / 60;  // 35,791,394

void shift_minutes(struct tm *t, std::int64_t minutes) {
  const std::int64_t base = kw::plat::make_local_seconds(t);  // also normalises *t
  if (minutes > kMaxShiftMinutes || minutes < -kMaxShiftMinutes) return;
  struct tm moved;
  // The whole record: the nine fields, and where the C library keeps the zone in
  // it too, the zone of the new time.
  if (kw::plat::local_tm_from_seconds(base + minutes * 60, &moved)) *t = moved;
}

}  // namespace

int32_t KWAPI DaysDiff(const SYSTEMTIME *a, const SYSTEMTIME *b) {
  return static_cast<int32_t>((local_seconds(*a, false) - local_seconds(*b, false)) / 86400);
}

int32_t KWAPI KW_Time_DaysDiffSecond(const SYSTEMTIME *a, const SYSTEMTIME *b) {
  return static_cast<int32_t>(local_seconds(*a, true) - local_seconds(*b, true));
}

void KWAPI KW_Time_AddMinutes(struct tm *t, int32_t minutes) { shift_minutes(t, minutes); }

void KWAPI KW_Time_SubbMinutes(struct tm *t, int32_t minutes) {
  shift_minutes(t, -static_cast<std::int64_t>(minutes));
}
