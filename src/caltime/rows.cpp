// Rows of small date and time numbers, to and from texts.
#include <cstring>

#include "datetime_text.h"
#include "kwendel.h"

using kw::dt::Fields;

void KWAPI Short2Time(const int16_t *hour_minute, char *out7) {
  char text[7] = "00:00";
  kw::dt::put_number(text, hour_minute[0], 2);
  kw::dt::put_number(text + 3, hour_minute[1], 2);
  text[5] = text[6] = '\0';
  std::memcpy(out7, text, sizeof text);
}

void KWAPI Short2DateTime(const int16_t *row6, char *out20) {
  kw::dt::write_text(out20, Fields{row6[0], row6[1], row6[2], row6[3], row6[4], row6[5]});
}

void KWAPI Byte2DateTime(const uint8_t *row6, char *out20) {
  kw::dt::write_text(out20, Fields{row6[0] + 2000, row6[1], row6[2], row6[3], row6[4], row6[5]});
}

void KWAPI Time2Short(const char *hh_mm_ss, int16_t *out3) {
  const std::size_t n = strnlen(hh_mm_ss, 8);
  out3[0] = kw::dt::read_field(hh_mm_ss, n, 0, 2);
  out3[1] = kw::dt::read_field(hh_mm_ss, n, 3, 2);
  out3[2] = kw::dt::read_field(hh_mm_ss, n, 6, 2);
}

void KWAPI Datetime2Short(const char *text, int16_t *out6) {
  const Fields f = kw::dt::read_text(text);
  const int values[6] = {f.year, f.month, f.day, f.hour, f.minute, f.second};
  for (int i = 0; i < 6; ++i) out6[i] = static_cast<int16_t>(values[i]);
}

void KWAPI Datetime2Byte(const char *text, uint8_t *out6) {
  int16_t row[6];
  Datetime2Short(text, row);
  row[0] = static_cast<int16_t>(row[0] - 2000);
  for (int i = 0; i < 6; ++i) out6[i] = static_cast<uint8_t>(row[i]);
}
