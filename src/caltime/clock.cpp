// The calendar's reads of the present: local time, UTC count, zone offset.
#include "civil.h"
#include "datetime_text.h"
#include "kwendel.h"
#include "platform.h"
#include "utc.h"

void KWAPI KW_Time_GetLocalTimeString(char *out20) {
  SYSTEMTIME now;
  kw::plat::local_time(&now);
  kw::dt::write_text(out20, kw::cal::from_systemtime(now));
}

uint32_t KWAPI KW_utc_GetUtcTime(void) {
  const std::int64_t now = kw::plat::now_seconds();
  if (now < kw::utc::kEpochUnixSeconds) return 0;                  // a clock set before 2020
  return static_cast<uint32_t>(now - kw::utc::kEpochUnixSeconds);  // past 2156 it wraps
}

int32_t KWAPI KW_utc_GetTimeZoneOffset(void) { return kw::plat::timezone_offset_seconds(); }
