/*
 * kwendel.h - the Kwendel helper library.
 *
 * Every function is extern "C", cdecl (stdcall when the 32-bit DLL was built
 * with KWENDEL_STDCALL), exported undecorated. Texts are NUL-terminated 8-bit
 * strings. Output buffers are the caller's, of the sizes stated below (the
 * library is not told them). No function throws, logs or sets an error code:
 * failures give the neutral values stated with each function.
 *
 * The shared result buffer (100,000 bytes) is written by KW_utc_Second2String_ret,
 * Hex2Char_ret, Int2Str, KW_sprintfToCstr and KW_output_cstr; the text they
 * return stays valid until the next call of any of them. Those calls, and the
 * profile functions that set or read the default profile path, are not
 * thread-safe with each other; everything else may run on any thread at once
 * with distinct buffers.
 */
#ifndef KWENDEL_H
#define KWENDEL_H

#include <stdint.h>
#include <time.h>

#define KWENDEL_VERSION_MAJOR 2
#define KWENDEL_VERSION_MINOR 4
#define KWENDEL_VERSION_PATCH 0
#define KWENDEL_VERSION_STRING "2.4.0"

#ifdef _WIN32
#include <windows.h>
/* The 32-bit DLL's calling convention (x64 has only one): the installed header
 * states the one Kwendel.dll was built with; in the source tree KWENDEL_STDCALL decides. */
/* KWENDEL_DLL_CONVENTION */
#ifndef KWENDEL_DLL_STDCALL
#ifdef KWENDEL_STDCALL
#define KWENDEL_DLL_STDCALL 1
#else
#define KWENDEL_DLL_STDCALL 0
#endif
#endif
#if defined(KWENDEL_STDCALL) && !KWENDEL_DLL_STDCALL
#error "this Kwendel.dll was built with cdecl: do not define KWENDEL_STDCALL"
#endif
#if KWENDEL_DLL_STDCALL
#define KWAPI __stdcall
#else
#define KWAPI __cdecl
#endif
#define KW_EXPORT
#else
typedef struct _SYSTEMTIME {
  uint16_t wYear;
  uint16_t wMonth;     /* 1 to 12 */
  uint16_t wDayOfWeek; /* 0 = Sunday */
  uint16_t wDay, wHour, wMinute, wSecond, wMilliseconds;
} SYSTEMTIME;
#define KWAPI
#define KW_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * Profile store
 *
 * `section` is a section name or "file|section": the file of that name in the
 * host executable's directory (backslashes in it are folder separators; on
 * Linux they become '/'). Without "|" the default profile path is used.
 * Section and key names must have 2 to 60 characters and the resolved path at
 * least 8, or the call is refused (its failure value, nothing touched). A
 * resolved path of 260 characters or more shows "The ini file path is too
 * long." (a message box on Windows, a line on standard error on Linux) and the
 * call then works on no file. Long input is refused, never cut: a file name or
 * section part of more than 99 characters resolves to no file, so the call is
 * refused (the LockInfo.dll functions do nothing). A path that would pass 499
 * characters is cut to 499, which always ends in the message above.
 * On Linux a write replaces the file whole (a synced new file renamed over it,
 * the folder synced; owner, group and mode kept): a crash or kill leaves the old
 * file or the new one, never a part or an empty file. Where a rename cannot keep
 * the file what it was (an owner the writer cannot give back, a sticky folder,
 * several hard links, a mount point such as a bind-mounted file, an ACL or extended
 * attributes the new file could not take), it is rewritten in place under the
 * lock, as Windows does: a crash then can leave it part old, part new. On Linux:
 *  - Writers of one file, in any process or thread, take turns in the order
 *    they came, through the lock file ".NAME.kwlock" beside it, which only those
 *    who may write the file can open: a reader cannot hold up a writer. A writer
 *    waits at most 5 seconds for the writers before it, then fails and stores
 *    nothing. The last writer out removes the lock file, unless the file was
 *    ever written in place (readers look at it).
 *  - A reader never sees an in-place write half done: it reads again, for at
 *    most the same 5 seconds, then takes the file as it stands. An in-place
 *    write counts itself in the file's attribute "user.kwendel.in_place" (in the
 *    lock file's size where the file system keeps no user attributes).
 *  - In a sticky folder every user may write (/tmp), a write refuses a symbolic
 *    link, and an existing file, that is neither the writer's nor the folder
 *    owner's, whatever the system's setting. Only a regular file is ever read or
 *    written: a terminal, FIFO or device is refused without being opened to write.
 *  - A read costs one stat while the file's stamp (size, modification and change
 *    times) is one it was seen with. Seen only once the file changes again: a
 *    change through a shared mapping (mmap), which keeps the times, and (whole-
 *    second times) a same-size rewrite after the clock was stepped back onto the
 *    very stamps the cache trusts.
 * Stack (deepest path, Linux x86-64): KW_GetAllKeys_Ex about 251 KiB, the
 * byte-block functions about 75 KiB, the section lists about 18 KiB, every other
 * export under 16 KiB: every export fits a 512 KiB thread stack.
 * ====================================================================== */

/* Sets the default profile file: `name` beside the host executable.
 * Returns 1, or 0 when the executable's path is not known (path then unchanged). */
KW_EXPORT int32_t KWAPI KW_SetIniPath_Ex(const char *name);

/* Reads the value into buf (size bytes): at most size-1 characters and a NUL,
 * the empty text when missing. buf is zero-filled first. Refused (size 0, bad
 * names, no path): buf untouched. */
KW_EXPORT void KWAPI KW_ReadIniString_Ex(const char *section, const char *key, char *buf,
                                         uint32_t size);
/* Every writer (text, number, hex, scrambled, both deletes) refuses text that
 * would not read back as written and could add or change an entry the caller
 * did not name: a section name, key or value holding CR or LF, and a key that
 * holds "=" or begins with "[" or ";" (after the leading blanks every lookup
 * drops). The section is the name after "file|"; the LockInfo.dll form, which
 * tests no names, is held to this too. Windows' own calls would store such text
 * raw, so the library checks it first, alike on both systems. A refused write
 * touches no file: KW_ini_WriteHex_Ex returns 0 (also when the system's write
 * failed: a missing folder, a read-only file, a lock not had in time), the
 * others return nothing. */
/* Stores value under key. An empty value is refused (use KW_Ini_DeleteKey_Ex). */
KW_EXPORT void KWAPI KW_WriteIniString_Ex(const char *section, const char *key, const char *value);
/* The value as the profile integer read gives it (0x, 0o, 0b prefixes; wraps);
 * 0 when missing; -1 when refused. */
KW_EXPORT int32_t KWAPI KW_Ini_GetInt_Ex(const char *section, const char *key);
/* The value read as atol reads it (at most 99 characters, saturating at the
 * 32-bit bounds); 0 when missing; -1 when refused. */
KW_EXPORT int32_t KWAPI KW_Ini_GetLong_Ex(const char *section, const char *key);
/* Store the decimal text of value ("%d"). */
KW_EXPORT void KWAPI KW_Ini_WriteInt_Ex(const char *section, const char *key, int32_t value);
KW_EXPORT void KWAPI KW_Ini_WriteLong_Ex(const char *section, const char *key, int32_t value);
/* Removes the key. */
KW_EXPORT void KWAPI KW_Ini_DeleteKey_Ex(const char *section, const char *key);
/* Removes the section with all its keys; any section length is taken. */
KW_EXPORT void KWAPI KW_Ini_DeleteSection_Ex(const char *section);

/* Byte blocks stored as hex text (two upper-case digits a byte), at most 32,767
 * bytes. Writers: a larger count is refused, nothing written; a count below 1
 * stores the empty text (KW_ini_WriteHex_Ex refuses 0). Readers fill at most
 * count bytes; a negative count fills nothing.
 * KW_ini_WriteHex_Ex returns 1 when stored, 0 when refused (count 0, count >
 * 32,767, bad names, or names that the writers refuse, above). */
KW_EXPORT int32_t KWAPI KW_ini_WriteHex_Ex(const char *section, const char *key,
                                           const uint8_t *data, int32_t count);
/* Zero-fills data[0..size) first, then the stored bytes. Returns their count. */
KW_EXPORT int32_t KWAPI KW_ini_ReadHex_Ex(const char *section, const char *key, uint8_t *data,
                                          uint32_t size);
/* Scrambled blocks: the first scrambler (Ex) and the second (ExB3A7, and the
 * two LockInfo.dll functions). Readers zero-fill count bytes, then the block;
 * refused calls leave data untouched (KW_ReadIniEnc zeroes it first). */
KW_EXPORT void KWAPI KW_WriteIniEnc_Ex(const char *section, const char *key, const uint8_t *data,
                                       int32_t count);
KW_EXPORT void KWAPI KW_ReadIniEnc_Ex(const char *section, const char *key, uint8_t *data,
                                      int32_t count);
KW_EXPORT void KWAPI KW_WriteIniEnc_ExB3A7(const char *section, const char *key,
                                           const uint8_t *data, int32_t count);
KW_EXPORT void KWAPI KW_ReadIniEnc_ExB3A7(const char *section, const char *key, uint8_t *data,
                                          int32_t count);
/* With a plain section name these use LockInfo.dll beside the executable and
 * test neither the section nor the key. */
KW_EXPORT void KWAPI KW_WriteIniEnc(const char *section, const char *key, const uint8_t *data,
                                    int32_t count);
KW_EXPORT void KWAPI KW_ReadIniEnc(const char *section, const char *key, uint8_t *data,
                                   int32_t count);

/* Section lists: each name whose first characters equal prefix (case-sensitive)
 * goes into a 100-byte slot of out (slot k at out + 100*k), cut to 99
 * characters. out must hold a slot for every section of the file. A file
 * without sections lists one empty name for the empty prefix. Returns the count;
 * 0 with out untouched when there is no file to read. */
KW_EXPORT uint16_t KWAPI KW_GetSections(char *out, const char *prefix);    /* LockInfo.dll */
KW_EXPORT uint16_t KWAPI KW_GetSections_Ex(char *out, const char *prefix); /* default path */
/* file: beside the executable (at most 96 characters; longer is refused with 0),
 * or the default path when null or empty. */
KW_EXPORT uint16_t KWAPI KW_GetSections_Ex2(const char *file, char *out, const char *prefix);
/* The lines of a section as 150-byte records (record k at out + 150*k): the text
 * before the first '=' in bytes 0-49 (at most 49 characters), the text after it
 * from byte 50, any further '=' kept (at most 99 characters); a line without '='
 * is all key. At most max records; a missing section gives one empty record.
 * Returns the records written; 0 when the path is empty or max < 1. */
KW_EXPORT uint16_t KWAPI KW_GetAllKeys_Ex(const char *section, char *out, int32_t max);

/* ======================================================================
 * Calendar time
 *
 * Date-time text: "YYYY-MM-DD hh:mm:ss", 19 characters and a NUL; every buffer
 * receiving one holds 20 bytes, and no writer puts more there (a field wider than
 * its slot is cut to it: 19 characters). Readers take each field from its fixed position (the
 * separators are not looked at) as strtol reads that field alone; a text shorter
 * than its layout reads nothing past its NUL, the missing fields read as 0.
 * ====================================================================== */

KW_EXPORT void KWAPI KW_Time_SYSTEMTIME2tm(struct tm *out, SYSTEMTIME st);
KW_EXPORT void KWAPI KW_Time_tm2SYSTEMTIME(SYSTEMTIME *out, struct tm t);
KW_EXPORT void KWAPI KW_Time_tm2String(char *out20, struct tm t);
KW_EXPORT void KWAPI KW_Time_st2String(char *out20, SYSTEMTIME st);
/* Accepts years 2000-3000, month 1-12, day 1-31, hour 0-24, minute and second
 * 0-60; otherwise an all-zero record. */
KW_EXPORT void KWAPI KW_Time_String2tm(struct tm *out, const char *text);
/* As above; a rejected text gives 1900-01-00 00:00:00. */
KW_EXPORT void KWAPI KW_Time_String2st(SYSTEMTIME *out, const char *text);
KW_EXPORT void KWAPI KW_Time_GetLocalTimeString(char *out20);

/* Rows of numbers: {year, month, day, hour, minute, second}; bytes hold year-2000. */
KW_EXPORT void KWAPI Short2Time(const int16_t *hour_minute, char *out7); /* "hh:mm" */
KW_EXPORT void KWAPI Short2DateTime(const int16_t *row6, char *out20);
KW_EXPORT void KWAPI Byte2DateTime(const uint8_t *row6, char *out20);
KW_EXPORT void KWAPI Time2Short(const char *hh_mm_ss, int16_t *out3);
KW_EXPORT void KWAPI Datetime2Short(const char *text, int16_t *out6);
KW_EXPORT void KWAPI Datetime2Byte(const char *text, uint8_t *out6);

/* 1, -1 or 0; depth 1 year, 2 month, 3 day, 4 hour, 5 minute, other: second. */
KW_EXPORT int32_t KWAPI SystemTimeCmp(const SYSTEMTIME *a, const SYSTEMTIME *b, uint16_t depth);
/* Days (dates only) and seconds from b to a, in local standard time. */
KW_EXPORT int32_t KWAPI DaysDiff(const SYSTEMTIME *a, const SYSTEMTIME *b);
KW_EXPORT int32_t KWAPI KW_Time_DaysDiffSecond(const SYSTEMTIME *a, const SYSTEMTIME *b);
/* Moves a local time by minutes; the record comes back normalised with day of
 * week, day of year and daylight flag. A shift of more than 35,791,394 minutes
 * (beyond the 32-bit second range) only normalises the record. */
KW_EXPORT void KWAPI KW_Time_AddMinutes(struct tm *t, int32_t minutes);
KW_EXPORT void KWAPI KW_Time_SubbMinutes(struct tm *t, int32_t minutes);

/* UTC second count: unsigned seconds since 2020-01-01 00:00:00, to
 * 2156-02-07 06:28:15. Years before 2020 give 0; later dates wrap. Month 0
 * counts as month 1; a month above 13 counts as 13 (the whole year). */
KW_EXPORT void KWAPI KW_utc_Second2Systemtime(SYSTEMTIME *out, uint32_t seconds);
/* Writes all fields but day of year and the daylight flag. */
KW_EXPORT void KWAPI KW_utc_Second2tm(struct tm *out, uint32_t seconds);
KW_EXPORT uint32_t KWAPI KW_utc_Systemtime2Second(SYSTEMTIME st);
KW_EXPORT uint32_t KWAPI KW_utc_tm2Second(struct tm t);
KW_EXPORT uint32_t KWAPI KW_utc_string2Second(const char *text);
/* Seconds to add to UTC for local time, daylight time included; 0 when unknown. */
KW_EXPORT int32_t KWAPI KW_utc_GetTimeZoneOffset(void);
/* The current UTC count; 0 for a clock before 2020 or one that cannot be read. */
KW_EXPORT uint32_t KWAPI KW_utc_GetUtcTime(void);
KW_EXPORT void KWAPI KW_utc_Second2String(char *out20, uint32_t seconds);
/* Returns the shared result buffer; also copies into out20 when not null. */
KW_EXPORT char *KWAPI KW_utc_Second2String_ret(char *out20, uint32_t seconds);

/* ======================================================================
 * Bytes, hex and numbers
 * ====================================================================== */

/* Position of the first byte equal to c in data[0..count), or -1. */
KW_EXPORT int32_t KWAPI FindChar(const uint8_t *data, uint8_t c, int32_t count);
/* Hex text of count bytes into out (2*count+1 bytes). A count below 1 gives the
 * empty text; a count above 32,767 is taken as 32,767. */
KW_EXPORT void KWAPI Hex2Char(const uint8_t *data, char *out, int32_t count);
/* The same in the shared result buffer, copied to out when not null. */
KW_EXPORT char *KWAPI Hex2Char_ret(const uint8_t *data, char *out, int32_t count);
/* Reads count/2 groups of two characters as strtol base 16 reads each group
 * alone (signs, blanks, "0x" included). Reads exactly 2*(count/2) characters:
 * the count must not exceed the text. A count below 2 writes nothing. */
KW_EXPORT void KWAPI Str2Hex(const char *text, uint8_t *out, int16_t count);
/* 8 bytes as "ddddddd-dddddd-dddddd-dddddd" (three digits a byte), out 28 bytes. */
KW_EXPORT void KWAPI Hex2StrEx(const uint8_t *in8, char *out28);
/* Back: exactly 24 decimal digits, anything else ignored; otherwise (or for a
 * text of 100 characters or more) 8 zero bytes. */
KW_EXPORT void KWAPI StrEx2Hex(const char *text, uint8_t *out8);
/* Packed BCD and back, byte for byte (out may be in). Count below 1: nothing. */
KW_EXPORT void KWAPI hex2BCD(const uint8_t *in, uint8_t *out, int16_t count);
KW_EXPORT void KWAPI BCD2hex(const uint8_t *in, uint8_t *out, int16_t count);
/* Big-endian bytes to a value (the last 4 bytes count) and back. */
KW_EXPORT void KWAPI KW_Hex2LongBE(uint32_t *value, const uint8_t *bytes, uint32_t count);
KW_EXPORT void KWAPI KW_Long2HexBE(uint8_t *out, uint32_t value, uint32_t count);
/* prefix + value in upper-case hex, at least width digits for width 2, 4, 6, 8.
 * Returns the shared result buffer; copies into out (100 bytes) when not null.
 * A prefix longer than 91 characters is cut to 91. */
KW_EXPORT char *KWAPI Int2Str(char *out, uint32_t value, const char *prefix, int32_t width);
/* Up to 10 characters of hex text, with an optional "0x"-style prefix; 0 for a
 * longer text or for a prefix with nothing after it. */
KW_EXPORT uint32_t KWAPI Str2Int(const char *text);
/* Sum modulo 256 of count bytes (0 for count below 1), and its complement
 * (0xFF for count below 1). Counts above 255 sum all count bytes. */
KW_EXPORT uint8_t KWAPI GenChekSum(const uint8_t *data, int16_t count);
KW_EXPORT uint8_t KWAPI GenChekSumInvert(const uint8_t *data, int16_t count);
/* CRC-16/X-25 (poly 0x1021 reflected, init 0xFFFF, final xor 0xFFFF); 0 for a
 * count of 0 or below. */
KW_EXPORT uint16_t KWAPI KW_CRC16_Get8(const uint8_t *data, int32_t count);
/* 16-bit element arrays: compare as signed numbers (1, -1, 0), copy upward one
 * element at a time (an overlapping copy upward repeats the first elements),
 * fill. A count below 1 does nothing (and compares equal). */
KW_EXPORT int32_t KWAPI nMemCmp(const int16_t *a, const int16_t *b, int16_t count);
KW_EXPORT void KWAPI nMemCpy(int16_t *dst, const int16_t *src, int16_t count);
KW_EXPORT void KWAPI nMemSet(int16_t *dst, uint16_t value, int16_t count);

/* Removes trailing characters that are not ASCII letters or digits, never the first. */
KW_EXPORT void KWAPI KW_MyTrim(char *text);
/* Cuts text at its first blank and drops leading zeros of it and of each
 * dot-separated group ("192.168.001.010" -> "192.168.1.10"). At most 99
 * characters before the blank are kept. */
KW_EXPORT void KWAPI KW_TrimZero(char *text);
/* mode 1: out (100 bytes) gets the tagged digit code "18nn-nnnn-..." of in, or
 * the empty text when in holds a character below '0' or the code would not fit.
 * mode 2: decodes a tagged code (and removes the tag "18" from in itself) or the
 * untagged digit form. Other modes: the empty text. Hides text, protects nothing. */
KW_EXPORT void KWAPI KW_AsciiConvert(int32_t mode, char *out, char *in);

/* ======================================================================
 * Dumps and system helpers. Optional strings may be null (left out).
 * ====================================================================== */

/* prefix "0x" then each byte "%02X", with sep between bytes and three blanks
 * before every group of `group` bytes (gap before separator), then suffix. out
 * must hold p + 2 + 2n + s(n-1) + 3*floor((n-1)/g) + q + 1 bytes. */
KW_EXPORT void KWAPI KW_sprintfHex(char *out, const char *prefix, const uint8_t *data,
                                   uint32_t count, const char *suffix, const char *sep,
                                   uint32_t group);
/* prefix, value as "0x%08X" (hex != 0) or "%2d", suffix. */
KW_EXPORT void KWAPI KW_sprintfINT32(char *out, const char *prefix, int32_t value,
                                     const char *suffix, int32_t hex);
/* Takes k = min(count, strlen(src)) bytes of src (count cut to 999). With a
 * suffix: appends prefix, the k bytes and suffix to the string in out; with a
 * prefix only: prefix and the k bytes; with neither: writes the k bytes and
 * count-k zero bytes at out (no NUL when src has count characters or more). */
KW_EXPORT void KWAPI KW_strcpyNbytes(char *out, const char *prefix, const char *src, uint32_t count,
                                     const char *suffix);
/* Array-initialiser text "{\\\r\n0xNN, ...};" of count bytes (16 a line) in the
 * shared result buffer, copied to out when not null. At most 16,160 bytes: a
 * larger count is taken as 16,160. */
KW_EXPORT char *KWAPI KW_sprintfToCstr(char *out, const uint8_t *data, int32_t count);
/* The same from hex text (its first 2*floor(len/2) characters, at most 20,000)
 * or, when hex is null or empty, from count bytes (at most 10,000); else empty. */
KW_EXPORT char *KWAPI KW_output_cstr(const char *hex, const uint8_t *data, uint32_t count);

/* In-place byte scramblers with a caller key: hide bytes, protect nothing. */
KW_EXPORT void KWAPI KW_SimpleXOR(uint8_t *data, uint32_t length, uint8_t key);
KW_EXPORT void KWAPI KW_SimpleEncrypt(uint8_t *data, uint32_t length, uint8_t key);
KW_EXPORT void KWAPI KW_SimpleDecrypt(uint8_t *data, uint32_t length, uint8_t key);

/* Busy-waits ms milliseconds on the performance counter and returns 1; without a
 * counter sleeps trunc(ms)+15 ms (negative or NaN: 15; at most 4,294,967,294) and returns 0. */
KW_EXPORT int32_t KWAPI KW_AccurateDelayMs(double ms);
/* Puts text on the clipboard as plain text. 0 when the clipboard could not be
 * opened (or, on Linux, no display or clipboard tool); not 0 when done. */
KW_EXPORT int32_t KWAPI CopyToClipboard(const char *text);

#ifdef __cplusplus
}
#endif

#endif /* KWENDEL_H */
