// Eight bytes as four dash-separated groups of six decimal digits, and back.
#include <cstdio>
#include <cstring>

#include "kwendel.h"

// Each byte becomes three decimal digits, two bytes to a group, so 1 and 2 start the text as
// "001002-". Reading back skips every non-digit and needs exactly 24 digits, or the output stays
// zero.
void KWAPI Hex2StrEx(const uint8_t *in8, char *out28) {
  // Also supplies the NUL after the 27 characters.
  std::memset(out28, 0, 28);
  char digits[25];
  for (int k = 0; k < 8; ++k) std::snprintf(digits + 3 * k, 4, "%03d", in8[k]);
  for (int g = 0; g < 4; ++g) {
    std::memcpy(out28 + 7 * g, digits + 6 * g, 6);
    if (g < 3) out28[7 * g + 6] = '-';
  }
}

void KWAPI StrEx2Hex(const char *text, uint8_t *out8) {
  std::memset(out8, 0, 8);
  if (strnlen(text, 100) >= 100) return;
  char digits[24];
  std::size_t n = 0;
  for (const char *p = text; *p; ++p) {
    if (*p < '0' || *p > '9') continue;
    if (n == sizeof digits) return;  // a 25th digit
    digits[n++] = *p;
  }
  if (n != sizeof digits) return;
  for (int k = 0; k < 8; ++k) {
    const char *d = digits + 3 * k;
    // Triples above 255 keep their low 8 bits: 999 gives 231.
    out8[k] = static_cast<uint8_t>((d[0] - '0') * 100 + (d[1] - '0') * 10 + (d[2] - '0'));
  }
}
