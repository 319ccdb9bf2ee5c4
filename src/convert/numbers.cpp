// Packed BCD, big-endian numbers and integer hex text.
#include <cstdio>
#include <cstring>

#include "hex_text.h"
#include "kwendel.h"
#include "result_buffer.h"

// Converts bytes to and from packed BCD, and integers to and from big-endian bytes and hex text.
// Str2Int pads its digits to whole bytes, then chains Str2Hex and KW_Hex2LongBE. Int2Str returns
// the shared result buffer, so a later call overwrites the text.
void KWAPI hex2BCD(const uint8_t *in, uint8_t *out, int16_t count) {
  for (int16_t i = 0; i < count; ++i) {
    const unsigned v = in[i];
    // 42 gives 4 * 16 + 2 = 0x42. From 160 up the cast drops the overflow: 165 gives 0x05.
    out[i] = static_cast<uint8_t>((v / 10) * 16 + v % 10);
  }
}

void KWAPI BCD2hex(const uint8_t *in, uint8_t *out, int16_t count) {
  for (int16_t i = 0; i < count; ++i) {
    const unsigned b = in[i];
    // Nibbles above 9 are not rejected: 0x1F gives 25.
    out[i] = static_cast<uint8_t>((b >> 4) * 10 + (b & 15));
  }
}

void KWAPI KW_Hex2LongBE(uint32_t *value, const uint8_t *bytes, uint32_t count) {
  uint32_t v = 0;
  // Past four bytes, the earliest ones shift out and the last four remain.
  for (uint32_t i = 0; i < count; ++i) v = (v << 8) + bytes[i];
  *value = v;
}

void KWAPI KW_Long2HexBE(uint8_t *out, uint32_t value, uint32_t count) {
  // Runs from the last byte back, so a short count drops the high bytes and a count above four
  // leaves leading zeros.
  for (uint32_t i = count; i-- > 0;) {
    out[i] = static_cast<uint8_t>(value);
    value >>= 8;
  }
}

char *KWAPI Int2Str(char *out, uint32_t value, const char *prefix, int32_t width) {
  // 91 prefix characters, eight digits and the NUL fill the 100 bytes exactly.
  constexpr std::size_t kWork = 100, kMaxPrefix = 91;
  char work[kWork] = {};
  std::size_t n = prefix ? strnlen(prefix, kMaxPrefix) : 0;
  if (n) std::memcpy(work, prefix, n);
  const char *format = "%X";
  switch (width) {
    case 2: format = "%02X"; break;
    case 4: format = "%04X"; break;
    case 6: format = "%06X"; break;
    case 8: format = "%08X"; break;
    default: break;
  }
  std::snprintf(work + n, kWork - n, format, static_cast<unsigned>(value));
  std::memcpy(kw::g_result_buffer, work, kWork);
  // Copies all 100 bytes however short the text, so out needs that much room.
  if (out) std::memcpy(out, work, kWork);
  return kw::g_result_buffer;
}

uint32_t KWAPI Str2Int(const char *text) {
  constexpr std::size_t kMaxText = 10;
  const std::size_t len = strnlen(text, kMaxText + 1);
  if (len > kMaxText) return 0;
  char work[100] = {};
  std::memcpy(work, text, len);
  const char *digits = work;
  std::size_t n = len;
  if (n >= 2 && (work[1] == 'x' || work[1] == 'X')) {
    if (n == 2) return 0;
    digits += 2;
    n -= 2;
  }
  char even[12] = {};
  std::size_t m = 0;
  // Str2Hex reads whole pairs, so "ABC" becomes "0ABC" and gives 0x0ABC.
  if (n % 2) even[m++] = '0';
  std::memcpy(even + m, digits, n);
  m += n;
  std::uint8_t bytes[6] = {};
  Str2Hex(even, bytes, static_cast<int16_t>(m));
  uint32_t value = 0;
  KW_Hex2LongBE(&value, bytes, static_cast<uint32_t>(m / 2));
  return value;
}
