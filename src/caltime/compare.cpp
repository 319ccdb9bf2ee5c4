// Comparison of two SYSTEMTIME records down to a chosen field.
#include "kwendel.h"

int32_t KWAPI SystemTimeCmp(const SYSTEMTIME *a, const SYSTEMTIME *b, uint16_t depth) {
  const uint16_t fa[6] = {a->wYear, a->wMonth, a->wDay, a->wHour, a->wMinute, a->wSecond};
  const uint16_t fb[6] = {b->wYear, b->wMonth, b->wDay, b->wHour, b->wMinute, b->wSecond};
  const int fields = depth >= 1 && depth <= 5 ? depth : 6;
  for (int i = 0; i < fields; ++i)
    if (fa[i] != fb[i]) return fa[i] > fb[i] ? 1 : -1;
  return 0;
}
