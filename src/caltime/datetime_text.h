#ifndef KW_DATETIME_TEXT_H
#define KW_DATETIME_TEXT_H
// The fixed-position date-time text "YYYY-MM-DD hh:mm:ss" shared by the records,
// the number rows and the UTC count.
#include <cstddef>
#include <cstdint>

namespace kw::dt {

constexpr std::size_t kTextLength = 19;

struct Fields {
  int year, month, day, hour, minute, second;
};

// Writes exactly 20 bytes: the text and its NUL. A field wider than its slot
// keeps its first characters.
void write_text(char *out20, const Fields &f);

// Reads the field of `width` characters at `pos` as strtol base 10 reads that
// field alone, narrowed to 16 bits. Positions at or past `available` (the
// text's length, at most what the layout needs) are not read.
std::int16_t read_field(const char *text, std::size_t available, std::size_t pos,
                        std::size_t width);

// The six fields of a date-time text, nothing past its NUL read.
Fields read_text(const char *text);

// Writes `value` into `width` characters at dst, as "%0<width>d" cut to the slot.
void put_number(char *dst, int value, std::size_t width);

}  // namespace kw::dt

#endif
