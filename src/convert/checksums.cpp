// The 8-bit additive checksum and the CRC-16/X-25 export.
#include "crc16.h"
#include "kwendel.h"

namespace {
// Bytes are added modulo 256, so 0xFF + 0x02 gives 0x01; a count below 1 sums to 0, which the
// inverted form returns as 0xFF.
std::uint8_t byte_sum(const uint8_t *data, int16_t count) {
  std::uint8_t sum = 0;
  for (int16_t i = 0; i < count; ++i) sum = static_cast<std::uint8_t>(sum + data[i]);
  return sum;
}
}  // namespace

uint8_t KWAPI GenChekSum(const uint8_t *data, int16_t count) { return byte_sum(data, count); }

uint8_t KWAPI GenChekSumInvert(const uint8_t *data, int16_t count) {
  return static_cast<uint8_t>(~byte_sum(data, count));
}

uint16_t KWAPI KW_CRC16_Get8(const uint8_t *data, int32_t count) {
  // Keeps a negative count from becoming a huge size_t; 0 is also what complementing the untouched
  // 0xFFFF gives.
  if (count < 1) return 0;
  return static_cast<uint16_t>(~kw::crc::update(0xFFFF, data, static_cast<std::size_t>(count)));
}
