#ifndef KW_CALENDAR_SUPPORT_H
#define KW_CALENDAR_SUPPORT_H
// Records for the calendar tests: both take the calendar year and month 1 to 12.
#include <cstdint>
#include <cstring>
#include <ctime>

#include "kwendel.h"

namespace kwtest {

inline SYSTEMTIME make_st(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0,
                          int dow = 0) {
  SYSTEMTIME st;
  st.wYear = static_cast<uint16_t>(y);
  st.wMonth = static_cast<uint16_t>(mo);
  st.wDayOfWeek = static_cast<uint16_t>(dow);
  st.wDay = static_cast<uint16_t>(d);
  st.wHour = static_cast<uint16_t>(h);
  st.wMinute = static_cast<uint16_t>(mi);
  st.wSecond = static_cast<uint16_t>(s);
  st.wMilliseconds = static_cast<uint16_t>(ms);
  return st;
}

// tm_isdst for mktime: "find out whether summer time applies".
constexpr int kDstUnknown = -1;

// A tm of a calendar date, in the same convention as make_st: the year as
// written (2024) and the month 1 to 12, stored as tm keeps them (years since
// 1900, month 0 to 11). Every other field is 0 but tm_isdst, as given.
inline struct tm calendar_tm(int year, int month, int day, int h = 0, int mi = 0, int s = 0,
                             int isdst = 0) {
  struct tm t;
  std::memset(&t, 0, sizeof t);
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  t.tm_isdst = isdst;
  return t;
}

}  // namespace kwtest

#endif
