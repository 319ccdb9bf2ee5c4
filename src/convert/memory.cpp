// Counted 16-bit memory helpers.
#include "kwendel.h"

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
