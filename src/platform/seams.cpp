// The platform calls that tests can redirect. Each seam is checked here, once,
// and the backend is asked only when it is not set. The seams are
// constant-initialised: no code runs at load.
#include <atomic>
#include <cstring>

#include "backend.h"
#include "platform.h"

namespace kw::plat {
namespace {

std::atomic<MessageSink> g_message_sink{nullptr};
std::atomic<const char *> g_executable_path_override{nullptr};
std::atomic<bool> g_counter_disabled{false};
std::atomic<SleepHook> g_sleep_hook{nullptr};

struct ExecutablePath {
  char text[4096];  // PATH_MAX on Linux; Windows paths are shorter
  std::uint32_t length;
  std::uint32_t folder_length;  // found once: every "file|section" read asks for it
};

std::uint32_t folder_length_of(const char *path, std::uint32_t length) {
  const char sep = path_separator();
  for (std::uint32_t i = length; i-- > 1;)
    if (path[i] == sep) return i;
  return length;
}

// The executable does not change while the process runs, so it is asked for
// once, on first use. A guarded local static would do, but on Windows its guard
// links the thread library into the DLL, whose TLS callbacks then run at load.
ExecutablePath g_executable_path;  // zero at load
enum : int { kUnknown, kFilling, kReady };
std::atomic<int> g_executable_path_state{kUnknown};

// The kept path, or null while another thread is still filling it in.
[[gnu::hot]] const ExecutablePath *resolved_executable_path() {
  int state = g_executable_path_state.load(std::memory_order_acquire);
  if (state == kReady) return &g_executable_path;
  if (state == kUnknown && g_executable_path_state.compare_exchange_strong(state, kFilling)) {
    g_executable_path.length =
        backend::executable_path(g_executable_path.text, sizeof g_executable_path.text);
    g_executable_path.folder_length =
        folder_length_of(g_executable_path.text, g_executable_path.length);
    // A path the system could not give is asked for again next time.
    g_executable_path_state.store(g_executable_path.length ? kReady : kUnknown,
                                  std::memory_order_release);
    return &g_executable_path;
  }
  return nullptr;
}

// A path cut to fit names another file: one that does not fit is reported as none.
std::uint32_t copy_path(const char *path, std::size_t length, char *buf, std::uint32_t size) {
  if (length == 0 || length >= size) {
    buf[0] = '\0';
    return 0;
  }
  std::memcpy(buf, path, length);
  buf[length] = '\0';
  return static_cast<std::uint32_t>(length);
}

}  // namespace

void set_message_sink(MessageSink sink) { g_message_sink.store(sink); }
void set_executable_path_override(const char *path) { g_executable_path_override.store(path); }
void set_counter_disabled(bool disabled) { g_counter_disabled.store(disabled); }
void set_sleep_hook(SleepHook hook) { g_sleep_hook.store(hook); }

std::uint32_t executable_path(char *buf, std::uint32_t size) {
  if (size == 0) return 0;
  if (const char *forced = g_executable_path_override.load())
    return copy_path(forced, std::strlen(forced), buf, size);
  if (const ExecutablePath *exe = resolved_executable_path())
    return copy_path(exe->text, exe->length, buf, size);
  ExecutablePath asked;  // the first caller is still filling the kept one in
  asked.length = backend::executable_path(asked.text, sizeof asked.text);
  return copy_path(asked.text, asked.length, buf, size);
}

namespace {
// executable_folder while the kept path is not there yet (or is forced).
std::uint32_t unkept_executable_folder(const char *forced, char *buf, std::uint32_t size) {
  if (forced) {
    const auto length = static_cast<std::uint32_t>(std::strlen(forced));
    return copy_path(forced, folder_length_of(forced, length), buf, size);
  }
  ExecutablePath asked;
  asked.length = backend::executable_path(asked.text, sizeof asked.text);
  return copy_path(asked.text, folder_length_of(asked.text, asked.length), buf, size);
}
}  // namespace

[[gnu::hot]] const char *kept_executable_folder(std::size_t &length) {
  if (g_executable_path_override.load()) return nullptr;
  const ExecutablePath *exe = resolved_executable_path();
  if (!exe || exe->length == 0) return nullptr;
  length = exe->folder_length;
  return exe->text;
}

std::uint32_t executable_folder(char *buf, std::uint32_t size) {
  if (size == 0) return 0;
  std::size_t length = 0;
  if (const char *kept = kept_executable_folder(length)) return copy_path(kept, length, buf, size);
  return unkept_executable_folder(g_executable_path_override.load(), buf, size);
}

void show_message(const char *text, const char *caption) {
  if (MessageSink sink = g_message_sink.load()) return sink(text, caption);
  backend::show_message(text, caption);
}

bool perf_frequency(std::int64_t *ticks_per_second) {
  if (g_counter_disabled.load()) {
    *ticks_per_second = 0;
    return false;
  }
  return backend::perf_frequency(ticks_per_second);
}

void sleep_ms(std::uint32_t ms) {
  if (SleepHook hook = g_sleep_hook.load()) return hook(ms);
  backend::sleep_ms(ms);
}

}  // namespace kw::plat
