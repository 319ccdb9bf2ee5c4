#ifndef KW_STRTOL_PREFIX_H
#define KW_STRTOL_PREFIX_H
// The decimal prefix strtol reads, shared by every family that reads numbers
// out of text (date fields, digit-code groups, profile values). Pure.
#include <cstdint>

namespace kw {

// The blanks strtol skips: space, \t, \n, \v, \f and \r.
inline bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads text as strtol(text, nullptr, 10) does where long has 32 bits, as on
// Windows: blanks, one sign, then digits up to the first other character. No
// digits give 0; a value past the range gives the nearest bound.
inline std::int32_t strtol_decimal(const char *text) {
  const char *p = text;
  while (is_c_space(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t magnitude = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude >= limit) {
      magnitude = limit;  // the digits after it change nothing
      break;
    }
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace kw

#endif
