#ifndef KW_CALENDAR_SUPPORT_H
#define KW_CALENDAR_SUPPORT_H
// Records for the calendar tests.
#include <cstdint>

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

}  // namespace kwtest

#endif
