// Rows of small date and time numbers, to and from texts.
#include <cstring>

#include "civil.h"
#include "datetime_text.h"
#include "kwendel.h"

namespace cal = kw::cal;
namespace dt = kw::dt;

namespace {

// A row holds year (less year_base), month, day, hour, minute and second.
template <typename Number>
cal::Civil civil_of_row(const Number *row6, int year_base) {
  return cal::Civil{row6[0] + year_base, row6[1], row6[2], row6[3], row6[4], row6[5], 0};
}

// Each number keeps the low bits its element holds.
template <typename Number>
void put_row(const cal::Civil &c, int year_base, Number *out6) {
  const int values[6] = {c.year - year_base, c.month, c.day, c.hour, c.minute, c.second};
  for (int i = 0; i < 6; ++i) out6[i] = static_cast<Number>(values[i]);
}

}  // namespace

void KWAPI Short2Time(const int16_t *hour_minute, char *out7) {
  char text[7] = "00:00";
  dt::put_number(text, hour_minute[0], 2);
  dt::put_number(text + 3, hour_minute[1], 2);
  text[5] = text[6] = '\0';
  std::memcpy(out7, text, sizeof text);
}

void KWAPI Short2DateTime(const int16_t *row6, char *out20) {
  dt::write_text(out20, civil_of_row(row6, 0));
}

void KWAPI Byte2DateTime(const uint8_t *row6, char *out20) {
  dt::write_text(out20, civil_of_row(row6, 2000));
}

void KWAPI Time2Short(const char *hh_mm_ss, int16_t *out3) {
  const std::size_t n = strnlen(hh_mm_ss, 8);
  out3[0] = dt::read_field(hh_mm_ss, n, 0, 2);
  out3[1] = dt::read_field(hh_mm_ss, n, 3, 2);
  out3[2] = dt::read_field(hh_mm_ss, n, 6, 2);
}

void KWAPI Datetime2Short(const char *text, int16_t *out6) {
  put_row(dt::read_text(text), 0, out6);
}

void KWAPI Datetime2Byte(const char *text, uint8_t *out6) {
  put_row(dt::read_text(text), 2000, out6);
}
