// Bytes to hex text and back, the grouped decimal text, and the byte search.
#include "hex_text.h"

#include <cstdio>
#include <cstring>

#include "kwendel.h"
#include "result_buffer.h"

namespace kw {

void hex_decode(const char *text, std::size_t groups, std::uint8_t *out) {
  for (std::size_t i = 0; i < groups; ++i) {
    const int hi = kHex.digit[static_cast<unsigned char>(text[2 * i])];
    const int lo = kHex.digit[static_cast<unsigned char>(text[2 * i + 1])];
    // Two digits is the common case; any other pair takes the full strtol rule.
    out[i] = (hi | lo) >= 0 ? static_cast<std::uint8_t>(hi << 4 | lo)
                            : hex_group(text[2 * i], text[2 * i + 1]);
  }
}

}  // namespace kw

namespace {
constexpr std::int32_t kMaxHexBytes = 32767;

std::size_t HexByteCount(std::int32_t count) {
  if (count < 1) return 0;
  return static_cast<std::size_t>(count > kMaxHexBytes ? kMaxHexBytes : count);
}
}  // namespace

int32_t KWAPI FindChar(const uint8_t *data, uint8_t c, int32_t count) {
  if (count < 1) return -1;
  const void *hit = std::memchr(data, c, static_cast<std::size_t>(count));
  return hit ? static_cast<int32_t>(static_cast<const uint8_t *>(hit) - data) : -1;
}

void KWAPI Hex2Char(const uint8_t *data, char *out, int32_t count) {
  kw::hex_encode(data, HexByteCount(count), out);
}

char *KWAPI Hex2Char_ret(const uint8_t *data, char *out, int32_t count) {
  const std::size_t n = HexByteCount(count);
  kw::hex_encode(data, n, kw::g_result_buffer);
  if (out) std::memcpy(out, kw::g_result_buffer, 2 * n + 1);
  return kw::g_result_buffer;
}

void KWAPI Str2Hex(const char *text, uint8_t *out, int16_t count) {
  if (count < 2) return;
  kw::hex_decode(text, static_cast<std::size_t>(count / 2), out);
}

void KWAPI Hex2StrEx(const uint8_t *in8, char *out28) {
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
    out8[k] = static_cast<uint8_t>((d[0] - '0') * 100 + (d[1] - '0') * 10 + (d[2] - '0'));
  }
}
