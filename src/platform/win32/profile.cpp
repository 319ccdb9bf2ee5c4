// The profile calls: KERNEL32's own.
#include <windows.h>

#include "platform.h"

namespace kw::plat {

// Answers each profile request with the matching ANSI call of KERNEL32, keeping no state between
// calls. Reads return the system's character count, and writes turn its BOOL into a bool.
std::uint32_t profile_get_string(const char *section, const char *key, const char *dflt, char *buf,
                                 std::uint32_t size, const char *file) {
  return GetPrivateProfileStringA(section, key, dflt, buf, size, file);
}

std::uint32_t profile_get_value(MeasuredText section, MeasuredText key, char *buf,
                                std::uint32_t size, MeasuredText file) {
  // Only the text pointers are used, since the system measures the names itself. The null default
  // makes a missing key read as the empty text.
  return GetPrivateProfileStringA(section.text, key.text, nullptr, buf, size, file.text);
}

bool profile_write_string(const char *section, const char *key, const char *value,
                          const char *file) {
  return WritePrivateProfileStringA(section, key, value, file) != FALSE;
}

std::int32_t profile_get_int(const char *section, const char *key, std::int32_t dflt,
                             const char *file) {
  // The system returns an unsigned number; the cast brings a stored -5 back from 4294967291.
  return static_cast<std::int32_t>(GetPrivateProfileIntA(section, key, dflt, file));
}

std::uint32_t profile_get_section_names(char *buf, std::uint32_t size, const char *file) {
  return GetPrivateProfileSectionNamesA(buf, size, file);
}

std::uint32_t profile_get_section(const char *section, char *buf, std::uint32_t size,
                                  const char *file) {
  return GetPrivateProfileSectionA(section, buf, size, file);
}

}  // namespace kw::plat
