/* A Windows host that loads Kwendel.dll at run time: every name of the export
 * table must resolve, and a few calls must give their known results. The
 * installed header gives the convention (KWAPI) of the DLL beside it. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "kwendel.h"

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  HMODULE dll = LoadLibraryA("Kwendel.dll");
  if (!dll) {
    puts("Kwendel.dll not loaded");
    return 1;
  }
  FILE *table = fopen(argv[1], "r");
  if (!table) {
    puts("no export table");
    return 1;
  }
  char line[256];
  int names = 0, missing = 0;
  while (fgets(line, sizeof line, table)) {
    line[strcspn(line, "\r\n")] = 0;
    if (!((line[0] >= 'A' && line[0] <= 'Z') || (line[0] >= 'a' && line[0] <= 'z') ||
          line[0] == '_'))
      continue;
    names++;
    if (!GetProcAddress(dll, line)) {
      printf("missing %s\n", line);
      missing++;
    }
  }
  fclose(table);
  typedef unsigned short(KWAPI * Crc)(const unsigned char *, int);
  typedef char *(KWAPI * ToText)(char *, unsigned int);
  typedef unsigned int(KWAPI * FromText)(const char *);
  Crc crc = (Crc)(void *)GetProcAddress(dll, "KW_CRC16_Get8");
  ToText to_text = (ToText)(void *)GetProcAddress(dll, "KW_utc_Second2String_ret");
  FromText from_text = (FromText)(void *)GetProcAddress(dll, "KW_utc_string2Second");
  int bad = 0;
  if (!crc || crc((const unsigned char *)"123456789", 9) != 0x906E) bad++, puts("crc");
  if (!to_text || strcmp(to_text(NULL, 569646848u), "2038-01-19 03:14:08") != 0)
    bad++, puts("utc text");
  if (!from_text || from_text("2024-01-01 00:00:00") != 126230400u) bad++, puts("utc count");
  printf("consumer: %d names, %d missing, %d wrong results\n", names, missing, bad);
  FreeLibrary(dll);
  return (names == 79 && missing == 0 && bad == 0) ? 0 : 1;
}
