// Checksums, the CRC export and counted 16-bit memory helpers.
#include "crc16.h"
#include "kwendel.h"

namespace {
std::uint8_t ByteSum(const uint8_t *data, int16_t count) {
  std::uint8_t sum = 0;
  for (int16_t i = 0; i < count; ++i) sum = static_cast<std::uint8_t>(sum + data[i]);
  return sum;
}
}  // namespace

uint8_t KWAPI GenChekSum(const uint8_t *data, int16_t count) { return ByteSum(data, count); }

uint8_t KWAPI GenChekSumInvert(const uint8_t *data, int16_t count) {
  return static_cast<uint8_t>(~ByteSum(data, count));
}

uint16_t KWAPI KW_CRC16_Get8(const uint8_t *data, int32_t count) {
  if (count < 1) return 0;
  return static_cast<uint16_t>(~kw::crc::update(0xFFFF, data, static_cast<std::size_t>(count)));
}

int32_t KWAPI nMemCmp(const int16_t *a, const int16_t *b, int16_t count) {
  for (int16_t i = 0; i < count; ++i)
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  return 0;
}

void KWAPI nMemCpy(int16_t *dst, const int16_t *src, int16_t count) {
  // Element by element upward, so an overlapping copy to a higher address
  // repeats the first elements, as callers of this helper expect.
  volatile int16_t *d = dst;
  for (int16_t i = 0; i < count; ++i) d[i] = src[i];
}

void KWAPI nMemSet(int16_t *dst, uint16_t value, int16_t count) {
  for (int16_t i = 0; i < count; ++i) dst[i] = static_cast<int16_t>(value);
}
