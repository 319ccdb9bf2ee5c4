/* A host without the C runtime, linked by an MSVC-style linker through Kwendel.lib
 * (lld-link /nodefaultlib, entry point host_entry). Every name of the export table
 * must resolve: export_refs.h, made from the table, names each one. The entry
 * point's return value is the exit status: 0, or one bit a wrong result. */
#include "kwendel.h"

typedef void (*AnyFunction)(void);
static AnyFunction volatile every_export[] = {
#include "export_refs.h"
};

static int same(const char *a, const char *b) {
  while (*a && *a == *b) a++, b++;
  return *a == *b;
}

int host_entry(void) {
  int bad = 0;
  unsigned i, names = 0;
  for (i = 0; i < sizeof every_export / sizeof every_export[0]; i++) names += every_export[i] != 0;
  if (names != 79) bad |= 1;
  if (KW_CRC16_Get8((const uint8_t *)"123456789", 9) != 0x906E) bad |= 2;
  if (!same(KW_utc_Second2String_ret(0, 569646848u), "2038-01-19 03:14:08")) bad |= 4;
  if (!same(Int2Str(0, 0x1A, "0x", 4), "0x001A")) bad |= 8;
  /* A record by value and a double: the argument bytes a stdcall callee pops. */
  SYSTEMTIME st = {2024, 1, 1, 1, 0, 0, 0, 0};
  if (KW_utc_Systemtime2Second(st) != 126230400u) bad |= 16;
  if (KW_AccurateDelayMs(0.0) != 1) bad |= 32;
  return bad;
}
