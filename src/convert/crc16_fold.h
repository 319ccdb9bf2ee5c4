#ifndef KW_CRC16_FOLD_H
#define KW_CRC16_FOLD_H
// The constants of the carry-less CRC engines (crc16_clmul.cpp for x86,
// crc16_pmull.cpp for arm64): both fold the message 512 and then 128 bits at a
// time into one 128-bit remainder, with the same 64 x 64-bit products.
#include <cstdint>

namespace kw::crc {

// x^k mod P for P = x^16 + x^12 + x^5 + 1, as a 16-bit value (bit d is x^d).
constexpr std::uint32_t x_pow_mod_p(unsigned k) {
  std::uint32_t r = 1;
  for (unsigned i = 0; i < k; ++i) {
    r <<= 1;
    if (r & 0x10000) r ^= 0x11021;
  }
  return r;
}

// Bit-reflected in 64 bits (bit j stands for x^(63 - j)), the operand form in
// which the product of two reflected qwords lands one bit low; the constants
// are taken one power lower to make up for it.
constexpr std::uint64_t reflected64(std::uint32_t r) {
  std::uint64_t c = 0;
  for (unsigned d = 0; d < 16; ++d)
    if (r & (1u << d)) c |= std::uint64_t{1} << (63 - d);
  return c;
}

// Folding a 128-bit remainder across D bits: the low qword holds the higher
// powers, so it takes x^(D + 63) and the high qword x^(D - 1).
constexpr std::uint64_t kFold128Low = reflected64(x_pow_mod_p(128 + 63));
constexpr std::uint64_t kFold128High = reflected64(x_pow_mod_p(128 - 1));
constexpr std::uint64_t kFold512Low = reflected64(x_pow_mod_p(512 + 63));
constexpr std::uint64_t kFold512High = reflected64(x_pow_mod_p(512 - 1));

}  // namespace kw::crc

#endif
