// Thin forwards to KERNEL32, USER32 and the C runtime.
#include <windows.h>

#include <cstring>
#include <ctime>

#include "platform.h"

namespace kw::plat {

// Carries out the platform layer's profile, path, message, time, sleep and clipboard calls, mostly
// by handing the arguments to the system unchanged. The functions keep no state here, so they need
// no set order among themselves. The executable's path, the message box, the counter frequency and
// the sleep first ask `seams` for a replacement and reach Windows only when none is set. Failures
// come back as 0, false or an empty text.
std::uint32_t profile_get_string(const char *section, const char *key, const char *dflt,
                                 char *buf, std::uint32_t size, const char *file) {
  return GetPrivateProfileStringA(section, key, dflt, buf, size, file);
}

bool profile_write_string(const char *section, const char *key, const char *value,
                          const char *file) {
  // A null value deletes the key and a null key deletes the whole section; both deletes of the
  // profile object rely on this.
  return WritePrivateProfileStringA(section, key, value, file) != FALSE;
}

std::int32_t profile_get_int(const char *section, const char *key, std::int32_t dflt,
                             const char *file) {
  return static_cast<std::int32_t>(GetPrivateProfileIntA(section, key, dflt, file));
}

std::uint32_t profile_get_section_names(char *buf, std::uint32_t size, const char *file) {
  return GetPrivateProfileSectionNamesA(buf, size, file);
}

std::uint32_t profile_get_section(const char *section, char *buf, std::uint32_t size,
                                  const char *file) {
  return GetPrivateProfileSectionA(section, buf, size, file);
}

std::uint32_t executable_path(char *buf, std::uint32_t size) {
  if (size == 0) return 0;
  if (const char *forced = seams::executable_path_override()) {
    std::size_t n = std::strlen(forced);
    // A forced path must leave room for its NUL: 10 characters need a size of 11. One that does
    // not fit is refused, as a cut path would be.
    if (n == 0 || n >= size) return 0;
    std::memcpy(buf, forced, n + 1);
    return static_cast<std::uint32_t>(n);
  }
  DWORD n = GetModuleFileNameA(nullptr, buf, size);
  if (n == 0 || n >= size) {  // a cut path names another file: report none
    buf[0] = '\0';
    return 0;
  }
  return n;
}

char path_separator() { return '\\'; }

void show_message(const char *text, const char *caption) {
  if (MessageSink sink = seams::message_sink()) {
    sink(text, caption);
    return;
  }
  MessageBoxA(nullptr, text, caption, 0x30);
}

void local_time(SYSTEMTIME *out) { GetLocalTime(out); }

std::int32_t timezone_offset_seconds() {
  TIME_ZONE_INFORMATION tz;
  std::memset(&tz, 0, sizeof tz);
  DWORD id = GetTimeZoneInformation(&tz);
  if (id == TIME_ZONE_ID_INVALID) return 0;
  // Bias is minutes to add to local time to reach UTC, hence the sign change: -60 gives 3600. In
  // daylight time a DaylightBias of -60 adds another 3600, making 7200.
  std::int32_t offset = -tz.Bias * 60;
  if (id == TIME_ZONE_ID_DAYLIGHT) offset -= tz.DaylightBias * 60;
  return offset;
}

bool local_tm_from_seconds(std::int64_t seconds, struct tm *out) {
  __time64_t t = seconds;
  return _localtime64_s(out, &t) == 0;
}

// _mktime64 also normalizes the caller's struct in place, and gives -1 for a time it cannot
// represent.
std::int64_t make_local_seconds(struct tm *t) { return _mktime64(t); }

std::int64_t now_seconds() { return _time64(nullptr); }

bool utc_tm_from_seconds(std::int64_t seconds, struct tm *out) {
  __time64_t t = seconds;
  return _gmtime64_s(out, &t) == 0;
}

bool perf_frequency(std::int64_t *ticks_per_second) {
  LARGE_INTEGER f;
  f.QuadPart = 0;
  if (seams::counter_disabled() || !QueryPerformanceFrequency(&f) || f.QuadPart == 0) {
    *ticks_per_second = 0;
    return false;
  }
  *ticks_per_second = f.QuadPart;
  return true;
}

void perf_counter(std::int64_t *ticks) {
  LARGE_INTEGER c;
  c.QuadPart = 0;
  QueryPerformanceCounter(&c);
  *ticks = c.QuadPart;
}

void sleep_ms(std::uint32_t ms) {
  // A hook replaces the wait altogether, so Sleep does not run after it.
  if (SleepHook hook = seams::sleep_hook()) return hook(ms);
  Sleep(ms);
}

std::int32_t clipboard_set_text(const char *text) {
  if (!OpenClipboard(nullptr)) return 0;
  EmptyClipboard();
  // Counts the NUL too, which CF_TEXT needs to find the end of the text: "abc" copies 4 bytes.
  std::size_t n = std::strlen(text) + 1;
  if (HGLOBAL block = GlobalAlloc(GMEM_DDESHARE, n)) {
    if (void *p = GlobalLock(block)) {
      std::memcpy(p, text, n);
      GlobalUnlock(block);
      if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);  // still ours
    } else {
      GlobalFree(block);
    }
  }
  return CloseClipboard() ? 1 : 0;
}

}  // namespace kw::plat
