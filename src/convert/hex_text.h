#ifndef KW_HEX_TEXT_H
#define KW_HEX_TEXT_H
// The library's one encoder and reader of hex text, shared by the conversions,
// the profile store and the array text.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engines.h"
#include "strtol_prefix.h"

namespace kw {

struct HexTables {
  char pairs[512];         // "000102...FF": two upper-case digits a byte
  std::int8_t digit[256];  // value of a hex digit, -1 for any other byte
};

constexpr HexTables make_hex_tables() {
  HexTables t{};
  const char *digits = "0123456789ABCDEF";
  for (int b = 0; b < 256; ++b) {
    t.pairs[2 * b] = digits[b >> 4];
    t.pairs[2 * b + 1] = digits[b & 15];
    t.digit[b] = -1;
  }
  for (int d = 0; d < 10; ++d) t.digit['0' + d] = static_cast<std::int8_t>(d);
  for (int d = 0; d < 6; ++d) {
    t.digit['A' + d] = static_cast<std::int8_t>(10 + d);
    t.digit['a' + d] = static_cast<std::int8_t>(10 + d);
  }
  return t;
}

inline constexpr HexTables kHex = make_hex_tables();

// One group of two characters, read as strtol with base 16 reads that text alone.
inline std::uint8_t hex_group(char first, char second) {
  int a = kHex.digit[static_cast<unsigned char>(first)];
  int b = kHex.digit[static_cast<unsigned char>(second)];
  if (a >= 0) return static_cast<std::uint8_t>(b >= 0 ? a * 16 + b : a);  // "0x" gives 0 too
  if (b < 0) return 0;
  if (is_c_space(first) || first == '+') return static_cast<std::uint8_t>(b);
  if (first == '-') return static_cast<std::uint8_t>(-b);
  return 0;
}

// Writes the two digits of one byte and returns the place after them.
inline char *put_hex_pair(char *out, std::uint8_t byte) {
  std::memcpy(out, &kHex.pairs[2 * byte], 2);
  return out + 2;
}

struct SameByte {
  constexpr std::uint8_t operator()(std::uint8_t b) const { return b; }
};

// Writes the hex text of n bytes, each passed through `map` first: 2n digits and a NUL.
template <class ByteMap = SameByte>
inline void hex_encode(const std::uint8_t *data, std::size_t n, char *out, ByteMap map = {}) {
  for (std::size_t i = 0; i < n; ++i) out = put_hex_pair(out, map(data[i]));
  *out = '\0';
}

// The engine hex_encode_fast runs on 16 bytes and more: the fastest this
// processor has, or the portable one under the test seam (engines.h).
Engine hex_engine();
// The same, sixteen bytes at a time where the processor allows.
void hex_encode_fast(const std::uint8_t *data, std::size_t n, char *out);

// Reads n groups (2n characters) into n bytes.
void hex_decode(const char *text, std::size_t groups, std::uint8_t *out);

}  // namespace kw

#endif
