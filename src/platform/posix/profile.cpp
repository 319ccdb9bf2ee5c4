// The profile calls, answered by our own INI engine.
#include "ini/values.h"
#include "ini_engine.h"
#include "platform.h"

namespace kw::plat {

// The engine works in standard containers; a failure there (out of memory)
// becomes the neutral result of the call, never an exception in the host.
[[gnu::hot]] std::uint32_t profile_get_string(const char *section, const char *key,
                                              const char *dflt, char *buf, std::uint32_t size,
                                              const char *file) {
  try {
    return ini::get_string(section, key, dflt, buf, size, file);
  } catch (...) {
    // A file too large to index in the memory left reads as no file at all:
    // the default for one key, the empty list otherwise.
    if (section && key && buf && size) return ini::put_text(ini::default_text(dflt), buf, size);
    if (size) buf[0] = '\0';
    return 0;
  }
}

[[gnu::hot]] std::uint32_t profile_get_value_after_lstat(MeasuredText section, MeasuredText key,
                                                         char *buf, std::uint32_t size,
                                                         MeasuredText file, bool found,
                                                         struct stat &named) {
  try {
    return ini::get_value_after_lstat(std::string_view(section.text, section.length),
                                      std::string_view(key.text, key.length), buf, size, file.text,
                                      file.length, found, named);
  } catch (...) {
    if (size) buf[0] = '\0';  // no file, and so the empty default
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

}  // namespace kw::plat
