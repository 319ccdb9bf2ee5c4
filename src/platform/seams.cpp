// Test seams shared by both backends. Constant-initialised: no code runs at load.
#include <atomic>

#include "platform.h"

namespace kw::plat {
namespace {
std::atomic<MessageSink> g_message_sink{nullptr};
std::atomic<const char *> g_executable_path_override{nullptr};
std::atomic<bool> g_counter_disabled{false};
std::atomic<SleepHook> g_sleep_hook{nullptr};
}  // namespace

void set_message_sink(MessageSink sink) { g_message_sink.store(sink); }
void set_executable_path_override(const char *path) { g_executable_path_override.store(path); }
void set_counter_disabled(bool disabled) { g_counter_disabled.store(disabled); }
void set_sleep_hook(SleepHook hook) { g_sleep_hook.store(hook); }

namespace seams {
MessageSink message_sink() { return g_message_sink.load(); }
const char *executable_path_override() { return g_executable_path_override.load(); }
bool counter_disabled() { return g_counter_disabled.load(); }
SleepHook sleep_hook() { return g_sleep_hook.load(); }
}  // namespace seams

}  // namespace kw::plat
