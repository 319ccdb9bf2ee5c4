#ifndef KW_DATETIME_TEXT_H
#define KW_DATETIME_TEXT_H
// The fixed-position date-time text "YYYY-MM-DD hh:mm:ss" shared by the records,
// the number rows and the UTC count.
#include <cstddef>
#include <cstdint>

#include "civil.h"

namespace kw::dt {

constexpr std::size_t kTextLength = 19;

// Writes exactly 20 bytes: the text of the six date and time fields and its NUL.
// A field wider than its slot keeps its first characters.
void write_text(char *out20, const cal::Civil &c);

// Reads the field of `width` characters at `pos` as strtol base 10 reads that
// field alone, narrowed to 16 bits. Positions at or past `available` (the
// text's length, at most what the layout needs) are not read.
std::int16_t read_field(const char *text, std::size_t available, std::size_t pos,
                        std::size_t width);

// The six fields of a date-time text as they stand, nothing past its NUL read.
cal::Civil read_text(const char *text);

// The record of a text the parsers accept (year 2000 to 3000, month 1 to 12,
// day 1 to 31, hour 0 to 24, minute and second 0 to 60); for any other text the
// record of an all-zero tm, 1900-01-00 00:00:00.
cal::Civil parse_text(const char *text);

// Writes `value` into `width` characters at dst, as "%0<width>d" cut to the slot.
void put_number(char *dst, int value, std::size_t width);

}  // namespace kw::dt

#endif
