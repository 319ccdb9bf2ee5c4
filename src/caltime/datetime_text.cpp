#include "datetime_text.h"

#include <cstdio>
#include <cstring>

namespace kw::dt {

void put_number(char *dst, int value, std::size_t width) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%0*d", static_cast<int>(width), value);
  std::memcpy(dst, digits, width);
}

void write_text(char *out20, const Fields &f) {
  char text[kTextLength + 1] = "0000-00-00 00:00:00";
  put_number(text, f.year, 4);
  put_number(text + 5, f.month, 2);
  put_number(text + 8, f.day, 2);
  put_number(text + 11, f.hour, 2);
  put_number(text + 14, f.minute, 2);
  put_number(text + 17, f.second, 2);
  std::memcpy(out20, text, sizeof text);
}

std::int16_t read_field(const char *text, std::size_t available, std::size_t pos,
                        std::size_t width) {
  char field[8] = {};
  for (std::size_t i = 0; i < width && pos + i < available; ++i) field[i] = text[pos + i];
  const char *p = field;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + (*p - '0');
  return static_cast<std::int16_t>(negative ? -value : value);
}

Fields read_text(const char *text) {
  const std::size_t n = strnlen(text, kTextLength);
  return Fields{read_field(text, n, 0, 4),  read_field(text, n, 5, 2),
                read_field(text, n, 8, 2),  read_field(text, n, 11, 2),
                read_field(text, n, 14, 2), read_field(text, n, 17, 2)};
}

}  // namespace kw::dt
