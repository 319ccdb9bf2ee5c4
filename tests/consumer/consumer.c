/* A C host of the installed library: a few calls from each family. */
#include <stdio.h>
#include <string.h>

#include "kwendel.h"

int main(void) {
  char text[20];
  const uint8_t check[] = "123456789";
  int failures = 0;
  if (KW_CRC16_Get8(check, 9) != 0x906E) failures++, puts("crc");
  KW_utc_Second2String(text, 569646848u);
  if (strcmp(text, "2038-01-19 03:14:08") != 0) failures++, puts("utc");
  if (strcmp(Int2Str(NULL, 0x1A, "0x", 4), "0x001A") != 0) failures++, puts("int2str");
  if (KW_Ini_GetInt_Ex("Main", "key") != -1) failures++, puts("profile refusal");
  printf("consumer: %s\n", failures ? "FAILED" : "ok");
  return failures != 0;
}
