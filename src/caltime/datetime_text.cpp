/*
 * Turns calendar records into fixed-position text and back. Writing fills a template whose
 * separators are already in place, one number per slot. Reading cuts each slot out by position and
 * never looks at the separators, so any character may stand there; the accepting parser then tests
 * the ranges of what was read.
 */
#include "datetime_text.h"

#include <cstdio>
#include <cstring>

#include "strtol_prefix.h"

namespace kw::dt {

void put_number(char *dst, int value, std::size_t width) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%0*d", static_cast<int>(width), value);
  // Exactly width characters are copied and no NUL: 5 in four places gives "0005", while 123 in
  // two gives "12".
  std::memcpy(dst, digits, width);
}

void write_text(char *out20, const cal::Civil &c) {
  char text[kTextLength + 1] = "0000-00-00 00:00:00";
  put_number(text, c.year, 4);
  put_number(text + 5, c.month, 2);
  put_number(text + 8, c.day, 2);
  put_number(text + 11, c.hour, 2);
  put_number(text + 14, c.minute, 2);
  put_number(text + 17, c.second, 2);
  std::memcpy(out20, text, sizeof text);
}

std::int16_t read_field(const char *text, std::size_t available, std::size_t pos,
                        std::size_t width) {
  // The zero fill ends the digits for strtol, so a width may be 7 at most.
  char field[8] = {};
  for (std::size_t i = 0; i < width && pos + i < available; ++i) field[i] = text[pos + i];
  return static_cast<std::int16_t>(kw::strtol_decimal(field));
}

cal::Civil read_text(const char *text) {
  // The bounded length keeps a short text from being read past its NUL; fields beyond it come out
  // empty.
  const std::size_t n = strnlen(text, kTextLength);
  return cal::Civil{read_field(text, n, 0, 4),
                    read_field(text, n, 5, 2),
                    read_field(text, n, 8, 2),
                    read_field(text, n, 11, 2),
                    read_field(text, n, 14, 2),
                    read_field(text, n, 17, 2),
                    0};
}

cal::Civil parse_text(const char *text) {
  const cal::Civil c = read_text(text);
  const bool accepted = c.year >= 2000 && c.year <= 3000 && c.month >= 1 && c.month <= 12 &&
                        c.day >= 1 && c.day <= 31 && c.hour >= 0 && c.hour <= 24 && c.minute >= 0 &&
                        c.minute <= 60 && c.second >= 0 && c.second <= 60;
  return accepted ? c : cal::from_tm(tm{});
}

}  // namespace kw::dt
