// CRC-16/X-25 of A followed by B from the CRCs of A and B: A's CRC is moved
// through len(B) zero bytes by powers of the one-zero-bit operator, 16x16
// matrices over GF(2), squared as zlib squares its CRC-32 operator.
#include "crc16.h"

namespace kw::crc {

namespace {

// Row i of a matrix is the image of bit i.
std::uint16_t matrix_times(const std::uint16_t *m, std::uint16_t v) {
  std::uint16_t sum = 0;
  for (int i = 0; v; ++i, v >>= 1)
    if (v & 1) sum ^= m[i];
  return sum;
}

void matrix_square(std::uint16_t *square, const std::uint16_t *m) {
  for (int i = 0; i < 16; ++i) square[i] = matrix_times(m, m[i]);
}

}  // namespace

std::uint16_t combine(std::uint16_t crc_a, std::uint16_t crc_b, std::uint64_t length_b) {
  if (length_b == 0) return crc_a;
  std::uint16_t even[16], odd[16];
  odd[0] = kPolyReflected;  // one zero bit
  for (int i = 1; i < 16; ++i) odd[i] = static_cast<std::uint16_t>(1u << (i - 1));
  matrix_square(even, odd);  // two zero bits
  matrix_square(odd, even);  // four zero bits
  // Each round squares once more (a byte, then two, four, ...) and applies the
  // operator where length_b has a bit set.
  do {
    matrix_square(even, odd);
    if (length_b & 1) crc_a = matrix_times(even, crc_a);
    length_b >>= 1;
    if (!length_b) break;
    matrix_square(odd, even);
    if (length_b & 1) crc_a = matrix_times(odd, crc_a);
    length_b >>= 1;
  } while (length_b);
  return static_cast<std::uint16_t>(crc_a ^ crc_b);
}

}  // namespace kw::crc
