// SYSTEMTIME, tm and the date-time text, converted without range tests.
#include <cstring>

#include "datetime_text.h"
#include "kwendel.h"
#include "platform.h"

using kw::dt::Fields;

void KWAPI KW_Time_SYSTEMTIME2tm(struct tm *out, SYSTEMTIME st) {
  std::memset(out, 0, sizeof *out);
  out->tm_sec = st.wSecond;
  out->tm_min = st.wMinute;
  out->tm_hour = st.wHour;
  out->tm_mday = st.wDay;
  out->tm_mon = st.wMonth - 1;
  out->tm_year = st.wYear - 1900;
  out->tm_wday = st.wDayOfWeek;
}

void KWAPI KW_Time_tm2SYSTEMTIME(SYSTEMTIME *out, struct tm t) {
  out->wYear = static_cast<uint16_t>(t.tm_year + 1900);
  out->wMonth = static_cast<uint16_t>(t.tm_mon + 1);
  out->wDayOfWeek = static_cast<uint16_t>(t.tm_wday);
  out->wDay = static_cast<uint16_t>(t.tm_mday);
  out->wHour = static_cast<uint16_t>(t.tm_hour);
  out->wMinute = static_cast<uint16_t>(t.tm_min);
  out->wSecond = static_cast<uint16_t>(t.tm_sec);
  out->wMilliseconds = 0;
}

void KWAPI KW_Time_tm2String(char *out20, struct tm t) {
  kw::dt::write_text(out20, Fields{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                                   t.tm_min, t.tm_sec});
}

void KWAPI KW_Time_st2String(char *out20, SYSTEMTIME st) {
  kw::dt::write_text(out20,
                     Fields{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond});
}

void KWAPI KW_Time_String2tm(struct tm *out, const char *text) {
  std::memset(out, 0, sizeof *out);
  const Fields f = kw::dt::read_text(text);
  const bool accepted = f.year >= 2000 && f.year <= 3000 && f.month >= 1 && f.month <= 12 &&
                        f.day >= 1 && f.day <= 31 && f.hour >= 0 && f.hour <= 24 &&
                        f.minute >= 0 && f.minute <= 60 && f.second >= 0 && f.second <= 60;
  if (!accepted) return;
  out->tm_year = f.year - 1900;
  out->tm_mon = f.month - 1;
  out->tm_mday = f.day;
  out->tm_hour = f.hour;
  out->tm_min = f.minute;
  out->tm_sec = f.second;
}

void KWAPI KW_Time_String2st(SYSTEMTIME *out, const char *text) {
  struct tm t;
  KW_Time_String2tm(&t, text);  // day of week 0, and milliseconds come out 0
  KW_Time_tm2SYSTEMTIME(out, t);
}

void KWAPI KW_Time_GetLocalTimeString(char *out20) {
  SYSTEMTIME now;
  kw::plat::local_time(&now);
  struct tm t;
  KW_Time_SYSTEMTIME2tm(&t, now);
  KW_Time_tm2String(out20, t);
}
