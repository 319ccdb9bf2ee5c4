/*
 * Groups the export calls into small functions with one signature, which a test picks from two
 * lists: one for calls that may run at once and one for calls that may not. Where a round trip or
 * a known result allows a check, a mismatch aborts the process, so it cannot go unnoticed on a
 * worker thread. The profile functions turn `tag` into file names and the others ignore it.
 * Nothing here removes the files they write, so that is left to the caller.
 */
#ifndef KW_TEST_EXERCISE_H
#define KW_TEST_EXERCISE_H
// One call of every export, on buffers of the caller's own, for the thread and
// stack tests. `tag` keeps the files of concurrent callers apart.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "kwendel.h"

namespace kwtest {

struct Exercise {
  const char *name;
  // A plain function pointer, so an entry can be a function or a lambda without captures.
  void (*run)(const std::string &tag);
};

// One call of each stateless export, a function a room of its family.
namespace exercises {

// ---- conversions (src/convert) ----
inline void hex_text(const std::string &) {
  std::uint8_t bytes[64], back[64];
  // The cast keeps the low eight bits, so the pattern wraps: i = 37 gives 259, stored as 3.
  for (int i = 0; i < 64; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  // Two hex digits for each of the 64 bytes and one terminator. Str2Hex below is given the count
  // of digits, 128, not of bytes.
  char text[129];
  Hex2Char(bytes, text, 64);
  Str2Hex(text, back, 128);
  if (std::memcmp(bytes, back, 64) != 0) std::abort();
  char grouped[28];
  Hex2StrEx(bytes, grouped);
  // This overwrites back, so it has to follow the comparison above.
  StrEx2Hex(grouped, back);
  FindChar(bytes, 21, 64);
  Str2Int("0x1234");
}

inline void numbers(const std::string &) {
  std::uint8_t in[8] = {1, 22, 99}, out[8];
  hex2BCD(in, out, 8);
  // Converts in place, with out as both source and destination.
  BCD2hex(out, out, 8);
  std::uint32_t v;
  // Sets v, which has no value before this call and is used on the next line.
  KW_Hex2LongBE(&v, in, 4);
  KW_Long2HexBE(out, v, 8);
  GenChekSum(in, 8);
  GenChekSumInvert(in, 8);
  // The input is constant, so any other result means the calculation was disturbed or changed.
  if (KW_CRC16_Get8(reinterpret_cast<const std::uint8_t *>("123456789"), 9) != 0x906E) std::abort();
  int16_t a[4] = {1, 2, 3, 4}, b[4];
  nMemSet(b, 9, 4);
  nMemCpy(b, a, 4);
  nMemCmp(a, b, 4);
}

inline void text(const std::string &) {
  char a[32] = "abc.!?", b[32] = "192.168.001.010", code[100], back[100];
  KW_MyTrim(a);
  KW_TrimZero(b);
  char in[100] = "Hello";
  // The destination comes before the source: mode 1 turns in into code, and mode 2 turns code back
  // into the text compared below.
  KW_AsciiConvert(1, code, in);
  KW_AsciiConvert(2, back, code);
  if (std::strcmp(back, "Hello") != 0) std::abort();
}

// ---- calendar time (src/caltime) ----
inline void records(const std::string &) {
  struct tm t;
  KW_Time_String2tm(&t, "2024-01-31 23:30:00");
  SYSTEMTIME st, st2;
  KW_Time_String2st(&st, "2024-03-01 00:00:00");
  KW_Time_String2st(&st2, "2024-02-01 00:00:00");
  // A date and time such as "2024-03-01 00:00:00" takes 19 characters plus the terminator.
  char text[20];
  KW_Time_tm2String(text, t);
  KW_Time_st2String(text, st);
  KW_Time_SYSTEMTIME2tm(&t, st);
  KW_Time_tm2SYSTEMTIME(&st, t);
  KW_Time_GetLocalTimeString(text);
  SystemTimeCmp(&st, &st2, 3);
}

inline void local_time(const std::string &) {
  SYSTEMTIME st, st2;
  KW_Time_String2st(&st, "2024-03-01 00:00:00");
  KW_Time_String2st(&st2, "2024-02-01 00:00:00");
  DaysDiff(&st, &st2);
  KW_Time_DaysDiffSecond(&st, &st2);
  struct tm t;
  KW_Time_String2tm(&t, "2024-01-31 23:30:00");
  // A negative tm_isdst is the C library's way of saying that it should work out daylight saving
  // itself.
  t.tm_isdst = -1;
  // Forty-five minutes after 23:30 on 31 January is 00:15 on 1 February, so the step carries into
  // both day and month; the next call goes back across the same border.
  KW_Time_AddMinutes(&t, 45);
  KW_Time_SubbMinutes(&t, 45);
}

inline void rows(const std::string &) {
  int16_t row[6], three[3];
  std::uint8_t bytes[6];
  char text[20], seven[7];
  Datetime2Short("2024-12-31 23:59:59", row);
  Short2DateTime(row, text);
  Datetime2Byte(text, bytes);
  Byte2DateTime(bytes, text);
  Time2Short("12:34:56", three);
  Short2Time(three, seven);
}

inline void utc(const std::string &) {
  const std::uint32_t count = KW_utc_string2Second("2038-01-19 03:14:08");
  SYSTEMTIME st;
  struct tm t;
  KW_utc_Second2Systemtime(&st, count);
  KW_utc_Second2tm(&t, count);
  // The count starts at 2020-01-01 00:00:00. From there to 2038-01-19 is 6593 days, or 569635200
  // seconds, and 03:14:08 adds 11648, which makes 569646848. Both record forms must convert back
  // to that number.
  if (KW_utc_Systemtime2Second(st) != 569646848u || KW_utc_tm2Second(t) != 569646848u) std::abort();
  char text[20];
  KW_utc_Second2String(text, count);
  KW_utc_GetTimeZoneOffset();
  KW_utc_GetUtcTime();
}

// ---- dumps and system helpers (src/dumpsys) ----
inline void dumps(const std::string &) {
  const std::uint8_t bytes[5] = {1, 2, 3, 4, 5};
  char line[64], number[32], copy[32] = "";
  KW_sprintfHex(line, "p", bytes, 5, "s", ",", 2);
  KW_sprintfINT32(number, nullptr, -5, nullptr, 0);
  KW_strcpyNbytes(copy, "<", "abcdef", 3, ">");
}

inline void scramblers_and_delay(const std::string &) {
  std::uint8_t block[16] = {};
  KW_SimpleEncrypt(block, 16, 0x5A);
  KW_SimpleDecrypt(block, 16, 0x5A);
  KW_SimpleXOR(block, 16, 0x33);
  // A very short delay, so that repeated runs of this exercise stay quick.
  KW_AccurateDelayMs(0.01);
}

// ---- the profile store (src/profile), on a file of the caller's own: run in
// this order, the values, the blocks, then the lists and the deletes ----
inline std::string profile_arg(const std::string &tag) { return tag + ".ini|Main"; }

inline void plain_values(const std::string &tag) {
  const std::string arg = profile_arg(tag);
  KW_WriteIniString_Ex(arg.c_str(), "key", "value");
  KW_Ini_WriteInt_Ex(arg.c_str(), "num", 42);
  KW_Ini_WriteLong_Ex(arg.c_str(), "big", 7);
  char buf[16];
  KW_ReadIniString_Ex(arg.c_str(), "key", buf, sizeof buf);
  // One stored entry is read through both number exports, which must agree.
  if (KW_Ini_GetInt_Ex(arg.c_str(), "num") != 42 || KW_Ini_GetLong_Ex(arg.c_str(), "num") != 42)
    std::abort();
}

inline void hex_values(const std::string &tag) {
  const std::string arg = profile_arg(tag);
  const std::uint8_t bytes[4] = {9, 8, 7, 6};
  std::uint8_t back[4];
  KW_ini_WriteHex_Ex(arg.c_str(), "hex", bytes, 4);
  KW_ini_ReadHex_Ex(arg.c_str(), "hex", back, 4);
  KW_WriteIniEnc_Ex(arg.c_str(), "e1", bytes, 4);
  KW_ReadIniEnc_Ex(arg.c_str(), "e1", back, 4);
  KW_WriteIniEnc_ExB3A7(arg.c_str(), "e2", bytes, 4);
  KW_ReadIniEnc_ExB3A7(arg.c_str(), "e2", back, 4);
  // Each read reuses back, so the comparison judges the last one, the entry "e2".
  if (std::memcmp(bytes, back, 4) != 0) std::abort();
}

inline void lists_and_deletes(const std::string &tag) {
  const std::string arg = profile_arg(tag);
  // The buffer is 150 bytes times the count passed to KW_GetAllKeys_Ex. The "paths" exercise keeps
  // the same ratio, so change buffer and count together.
  std::vector<char> records(150 * 16);
  KW_GetAllKeys_Ex(arg.c_str(), records.data(), 16);
  // KW_GetSections_Ex2 is given no size, so the buffer must have room for every section in the
  // file.
  std::vector<char> slots(100 * 8);
  KW_GetSections_Ex2((tag + ".ini").c_str(), slots.data(), "");
  KW_Ini_DeleteKey_Ex(arg.c_str(), "key");
  // This removes what the two profile exercises before it stored, so they have to run again before
  // the lists show those entries.
  KW_Ini_DeleteSection_Ex(arg.c_str());
}

}  // namespace exercises

// Exports that keep no state: any thread, at once, with distinct buffers.
inline const std::vector<Exercise> &stateless_exercises() {
  using namespace exercises;
  // The profile entries stand last and in the order they need, so a caller can run the list from
  // front to back with one tag. The static list is built once, even when several threads ask for
  // it first at the same time.
  static const std::vector<Exercise> list = {
      {"hex text", hex_text},
      {"numbers", numbers},
      {"text", text},
      {"records", records},
      {"local time", local_time},
      {"rows", rows},
      {"utc", utc},
      {"dumps", dumps},
      {"scramblers and delay", scramblers_and_delay},
      {"plain values", plain_values},
      {"hex values", hex_values},
      {"lists and deletes", lists_and_deletes},
  };
  return list;
}

// Exports that write module-wide state (the shared result buffer, the default
// path, the LockInfo path, the clipboard): one caller at a time.
inline const std::vector<Exercise> &serial_exercises() {
  static const std::vector<Exercise> list = {
      {"shared buffer",
       [](const std::string &) {
         // All five calls hand back the same shared result buffer, so a second caller at that
         // moment would write over the first one's text.
         const std::uint8_t bytes[3] = {1, 2, 3};
         Hex2Char_ret(bytes, nullptr, 3);
         Int2Str(nullptr, 26, "0x", 4);
         KW_sprintfToCstr(nullptr, bytes, 3);
         KW_output_cstr("0102", nullptr, 0);
         KW_utc_Second2String_ret(nullptr, 0);
       }},
      {"paths",
       [](const std::string &tag) {
         const std::string file = tag + "_default.ini";
         // Has to come first: the plain "Main" and the section list below find their file through
         // this default path. The path still points to this file after the exercise ends.
         KW_SetIniPath_Ex(file.c_str());
         KW_WriteIniString_Ex("Main", "key", "v");
         std::vector<char> slots(100 * 8), records(150 * 8);
         KW_GetSections_Ex(slots.data(), "");
         KW_GetAllKeys_Ex("Main", records.data(), 8);
         KW_Ini_DeleteSection_Ex("Main");
         const std::uint8_t bytes[2] = {1, 2};
         std::uint8_t back[2];
         KW_WriteIniEnc((tag + "_lock.ini|S").c_str(), "kk", bytes, 2);
         KW_ReadIniEnc((tag + "_lock.ini|S").c_str(), "kk", back, 2);
         KW_GetSections(slots.data(), "");
       }},
  };
  return list;
}

}  // namespace kwtest

#endif
