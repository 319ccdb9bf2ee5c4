// Our own Linux backend: the INI engine, /proc/self/exe, standard error for the
// message, the C library's clocks, and the desktop's clipboard tools.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "ini_engine.h"
#include "platform.h"

// Each call turns to the INI engine, the kernel or the C library and gives a plain neutral result
// when that fails. The executable path, the message box, the counter frequency and the sleep first
// consult a seam, and the system is asked only when none is set. Clock readings pass through the C
// library's `tm` and `timespec` and leave as SYSTEMTIME fields, seconds or nanosecond ticks.
// Clipboard text is piped to one desktop tool after another until one takes it.
extern char **environ;

namespace kw::plat {

// The engine works in standard containers; a failure there (out of memory)
// becomes the neutral result of the call, never an exception in the host.
std::uint32_t profile_get_string(const char *section, const char *key, const char *dflt,
                                 char *buf, std::uint32_t size, const char *file) {
  try {
    return ini::get_string(section, key, dflt, buf, size, file);
  } catch (...) {
    // The engine may have thrown with the buffer partly filled, so the result is made an empty
    // string again.
    if (size) buf[0] = '\0';
    return 0;
  }
}

bool profile_write_string(const char *section, const char *key, const char *value,
                          const char *file) {
  try {
    return ini::write_string(section, key, value, file);
  } catch (...) {
    return false;
  }
}

std::int32_t profile_get_int(const char *section, const char *key, std::int32_t dflt,
                             const char *file) {
  try {
    return ini::get_int(section, key, dflt, file);
  } catch (...) {
    return dflt;
  }
}

std::uint32_t profile_get_section_names(char *buf, std::uint32_t size, const char *file) {
  try {
    return ini::get_section_names(buf, size, file);
  } catch (...) {
    // An empty list is two NULs, the end of the last name and the end of the list, so both are
    // written.
    if (size > 1) buf[0] = buf[1] = '\0';
    return 0;
  }
}

std::uint32_t profile_get_section(const char *section, char *buf, std::uint32_t size,
                                  const char *file) {
  try {
    return ini::get_section(section, buf, size, file);
  } catch (...) {
    if (size > 1) buf[0] = buf[1] = '\0';
    return 0;
  }
}

std::uint32_t executable_path(char *buf, std::uint32_t size) {
  if (size == 0) return 0;
  buf[0] = '\0';
  if (const char *forced = seams::executable_path_override()) {
    std::size_t n = std::strlen(forced);
    // An empty or too long override gives 0, and the buffer keeps the empty string set above.
    if (n == 0 || n >= size) return 0;
    std::memcpy(buf, forced, n + 1);
    return static_cast<std::uint32_t>(n);
  }
  ssize_t n = readlink("/proc/self/exe", buf, size);
  // readlink adds no NUL and cuts silently at `size`. With size 16, a return of 16 may be a cut
  // path and leaves no room for the NUL, so it counts as failure.
  if (n <= 0 || static_cast<std::uint32_t>(n) >= size) {  // a cut path names another file
    buf[0] = '\0';
    return 0;
  }
  buf[n] = '\0';
  return static_cast<std::uint32_t>(n);
}

char path_separator() { return '/'; }

void show_message(const char *text, const char *caption) {
  // A sink gets text and caption; standard error shows the text alone.
  if (MessageSink sink = seams::message_sink()) {
    sink(text, caption);
    return;
  }
  std::fprintf(stderr, "%s\n", text);
}

void local_time(SYSTEMTIME *out) {
  struct timespec now;
  // One reading supplies both the seconds and the milliseconds, so they cannot disagree across a
  // second's edge.
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm t;
  std::memset(&t, 0, sizeof t);
  time_t secs = now.tv_sec;
  localtime_r(&secs, &t);
  // `tm` counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  out->wYear = static_cast<std::uint16_t>(t.tm_year + 1900);
  out->wMonth = static_cast<std::uint16_t>(t.tm_mon + 1);
  out->wDayOfWeek = static_cast<std::uint16_t>(t.tm_wday);
  out->wDay = static_cast<std::uint16_t>(t.tm_mday);
  out->wHour = static_cast<std::uint16_t>(t.tm_hour);
  out->wMinute = static_cast<std::uint16_t>(t.tm_min);
  out->wSecond = static_cast<std::uint16_t>(t.tm_sec);
  out->wMilliseconds = static_cast<std::uint16_t>(now.tv_nsec / 1000000);
}

std::int32_t timezone_offset_seconds() {
  tzset();  // follow a TZ the host changed since the last call
  time_t now = time(nullptr);
  struct tm t;
  if (!localtime_r(&now, &t)) return 0;
  // Seconds east of UTC, daylight saving included: 3600 for one hour ahead.
  return static_cast<std::int32_t>(t.tm_gmtoff);
}

bool local_tm_from_seconds(std::int64_t seconds, struct tm *out) {
  // localtime_r need not read TZ again by itself.
  tzset();
  time_t t = static_cast<time_t>(seconds);
  return localtime_r(&t, out) != nullptr;
}

// mktime also normalises the fields of `*t` in place, and returns -1 for a time it cannot
// represent.
std::int64_t make_local_seconds(struct tm *t) { return static_cast<std::int64_t>(mktime(t)); }

std::int64_t now_seconds() { return static_cast<std::int64_t>(time(nullptr)); }

bool utc_tm_from_seconds(std::int64_t seconds, struct tm *out) {
  time_t t = static_cast<time_t>(seconds);
  return gmtime_r(&t, out) != nullptr;
}

bool perf_frequency(std::int64_t *ticks_per_second) {
  struct timespec probe;
  if (seams::counter_disabled() || clock_gettime(CLOCK_MONOTONIC, &probe) != 0) {
    *ticks_per_second = 0;
    return false;
  }
  *ticks_per_second = 1000000000;
  return true;
}

// Ticks are nanoseconds, matching the frequency above: 2 s and 5 ns give 2000000005.
void perf_counter(std::int64_t *ticks) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  *ticks = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

namespace {
void pause_ms(std::uint32_t ms) {
  // The nanosecond field must stay below one second, so 1500 ms splits into 1 s and 500000000 ns.
  struct timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
  // A signal ends the sleep early; nanosleep leaves the remainder in `left`, and the loop sleeps
  // just that.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
}  // namespace

void sleep_ms(std::uint32_t ms) {
  if (SleepHook hook = seams::sleep_hook()) return hook(ms);
  pause_ms(ms);
}

namespace {

// Runs one clipboard tool with the text on its standard input; true when it
// took the text and exited with status 0 within the time bound.
bool hand_to_tool(char *const argv[], const char *text) {
  int in[2];  // a socket pair, so that a tool that stops reading cannot raise SIGPIPE
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy on descriptor 0 survives exec, while the close-on-exec originals do not, so the tool
  // holds no sending end that would hide the end of input.
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copy gone, a tool that exits early makes send fail instead of block.
  close(in[0]);
  if (rc != 0) {
    close(in[1]);
    return false;
  }
  std::size_t len = std::strlen(text), done = 0;
  bool sent = true;
  while (done < len) {
    ssize_t put = send(in[1], text + done, len - done, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      sent = false;
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  // Closing the sending end is what tells the tool the text is complete, so it must come before
  // the wait.
  close(in[1]);

  int status = 0;
  // Even after a failed send the child is waited for, so that no zombie stays in the host. It is
  // polled every 10 ms, for about five seconds.
  for (int waited_ms = 0;; waited_ms += 10) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    // The child cannot be waited for, so its exit status is unknown and counts as failure.
    if (r < 0 && errno != EINTR) return false;
    if (waited_ms >= 5000) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    // Calls pause_ms and not sleep_ms, so a sleep hook cannot turn this wait into a busy loop.
    pause_ms(10);
  }
  return sent && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::int32_t clipboard_set_text(const char *text) {
  const char *wayland = std::getenv("WAYLAND_DISPLAY");
  const char *x11 = std::getenv("DISPLAY");
  // Wayland's tool goes first, then the two X11 ones. A tool that is not installed or fails just
  // passes the text to the next; 0 means none took it.
  if (wayland && *wayland) {
    char *wl[] = {const_cast<char *>("wl-copy"), const_cast<char *>("--type"),
                  const_cast<char *>("text/plain"), nullptr};
    if (hand_to_tool(wl, text)) return 1;
  }
  if (x11 && *x11) {
    char *xclip[] = {const_cast<char *>("xclip"), const_cast<char *>("-selection"),
                     const_cast<char *>("clipboard"), const_cast<char *>("-i"), nullptr};
    if (hand_to_tool(xclip, text)) return 1;
    char *xsel[] = {const_cast<char *>("xsel"), const_cast<char *>("--clipboard"),
                    const_cast<char *>("--input"), nullptr};
    if (hand_to_tool(xsel, text)) return 1;
  }
  return 0;
}

}  // namespace kw::plat
