// SYSTEMTIME, tm and the date-time text, converted without range tests.
#include "civil.h"
#include "datetime_text.h"
#include "kwendel.h"

namespace cal = kw::cal;
namespace dt = kw::dt;

// Milliseconds are lost, and day of year and the daylight flag become 0.
void KWAPI KW_Time_SYSTEMTIME2tm(struct tm *out, SYSTEMTIME st) {
  *out = cal::to_tm(cal::from_systemtime(st));
}

void KWAPI KW_Time_tm2SYSTEMTIME(SYSTEMTIME *out, struct tm t) {
  *out = cal::to_systemtime(cal::from_tm(t));
}

void KWAPI KW_Time_tm2String(char *out20, struct tm t) { dt::write_text(out20, cal::from_tm(t)); }

void KWAPI KW_Time_st2String(char *out20, SYSTEMTIME st) {
  dt::write_text(out20, cal::from_systemtime(st));
}

// The record is overwritten even when the text is refused. A day of 0 then tells the caller so,
// since accepted texts have a day of at least 1.
void KWAPI KW_Time_String2tm(struct tm *out, const char *text) {
  *out = cal::to_tm(dt::parse_text(text));
}

void KWAPI KW_Time_String2st(SYSTEMTIME *out, const char *text) {
  *out = cal::to_systemtime(dt::parse_text(text));
}
