#ifndef KW_PLATFORM_H
#define KW_PLATFORM_H
// The few operating-system services the library needs. Each backend folder
// (posix/, win32/) implements them, one file a service (profile, paths, clock,
// clipboard); the build picks the folder. The calls that tests can redirect go
// through seams.cpp, which checks the seams below and then asks the backend.
#include <cstddef>
#include <cstdint>

#include "kwendel.h"
#ifndef _WIN32
#include "stat_in_frame.h"
#endif

namespace kw::plat {

// ---- profile files (the calls the profile store makes) ---------------------
// Semantics are those of the Windows profile functions of the same names.
std::uint32_t profile_get_string(const char *section, const char *key, const char *dflt, char *buf,
                                 std::uint32_t size, const char *file);
// A NUL-terminated text with the length its caller measured.
struct MeasuredText {
  const char *text;
  std::size_t length;
};
// profile_get_string of one key (section and key not null) with no default,
// for the texts the caller measured already: a cached read then measures
// none of them again.
#ifdef _WIN32
std::uint32_t profile_get_value(MeasuredText section, MeasuredText key, char *buf,
                                std::uint32_t size, MeasuredText file);
#else
// The rest of profile_get_value once the file's lstat is made into `named`
// (`found` when it was).
std::uint32_t profile_get_value_after_lstat(MeasuredText section, MeasuredText key, char *buf,
                                            std::uint32_t size, MeasuredText file, bool found,
                                            struct stat &named);
// Inline, so that a cached read makes its one system call in its caller's
// frame: each frame that waits on it costs a return the processor no longer
// predicts once it is back.
[[gnu::always_inline]] inline std::uint32_t profile_get_value(MeasuredText section,
                                                              MeasuredText key, char *buf,
                                                              std::uint32_t size,
                                                              MeasuredText file) {
  struct stat named;
  const bool found = size != 0 && buf && file.text && *file.text &&
                     ::kw::posix::lstat_in_frame(file.text, named) == 0;
  return profile_get_value_after_lstat(section, key, buf, size, file, found, named);
}
#endif
bool profile_write_string(const char *section, const char *key, const char *value,
                          const char *file);
std::int32_t profile_get_int(const char *section, const char *key, std::int32_t dflt,
                             const char *file);
std::uint32_t profile_get_section_names(char *buf, std::uint32_t size, const char *file);
std::uint32_t profile_get_section(const char *section, char *buf, std::uint32_t size,
                                  const char *file);

// ---- paths and the one message ----------------------------------------------
// Full path of the host executable (not of this library), NUL-terminated;
// returns its length, or 0 when it is not known or does not fit in size.
std::uint32_t executable_path(char *buf, std::uint32_t size);
// The executable's folder, without the separator that ends it, NUL-terminated:
// its path cut at the last separator, unless that separator is the path's first
// character (then the path stays whole). Returns the length, or 0 when the path
// is not known or the folder does not fit in size.
std::uint32_t executable_folder(char *buf, std::uint32_t size);
// The same folder as it is kept, without a copy: its text (not ended there)
// and its length; null while none is kept, or while a test forces the path
// (then executable_folder is the one to ask).
const char *kept_executable_folder(std::size_t &length);
// The folder separator of this system. Names the host passes use backslashes;
// each is taken as this separator. Inline: every "file|section" call asks.
#ifdef _WIN32
inline char path_separator() { return '\\'; }
#else
inline char path_separator() { return '/'; }
#endif
// Shows the message to the user and returns once it has been seen.
void show_message(const char *text, const char *caption);

// ---- clocks --------------------------------------------------------------
void local_time(SYSTEMTIME *out);
// Seconds east of UTC of the current local time, daylight time included.
std::int32_t timezone_offset_seconds();
// Thread-safe forms of the C library's conversions; false when not converted.
bool local_tm_from_seconds(std::int64_t seconds, struct tm *out);
std::int64_t make_local_seconds(struct tm *t);
// Seconds since 1970-01-01 00:00:00 UTC.
std::int64_t now_seconds();
// High-resolution counter; false when the system has none.
bool perf_frequency(std::int64_t *ticks_per_second);
void perf_counter(std::int64_t *ticks);
// Sleeps until shortly before the counter reaches deadline_ticks: short of it
// by a margin that covers this system's wake-up lateness, so that a spin on the
// counter still ends the wait on time. Returns at once when the deadline is
// nearer than the margin, and always where the system's sleep is too coarse.
void sleep_short_of(std::int64_t deadline_ticks);
void sleep_ms(std::uint32_t ms);

// ---- clipboard -------------------------------------------------------------
// Returns 0 when the clipboard cannot be opened, else the result of closing it.
std::int32_t clipboard_set_text(const char *text);

// ---- test seams --------------------------------------------------------------
using MessageSink = void (*)(const char *text, const char *caption);
// Replaces where show_message goes; null restores the system's own.
void set_message_sink(MessageSink sink);
// Replaces the executable path that executable_path reports; null restores it.
void set_executable_path_override(const char *path);
// Makes perf_frequency report no counter, so the sleep fallback can be tested.
void set_counter_disabled(bool disabled);
// Receives the length of every sleep_ms in place of sleeping; null sleeps again.
using SleepHook = void (*)(std::uint32_t ms);
void set_sleep_hook(SleepHook hook);

}  // namespace kw::plat

#endif
