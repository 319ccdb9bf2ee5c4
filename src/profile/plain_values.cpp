// Text and number entries: each export resolves, checks, sets the path and
// makes one call through its local Crwini (ProfileCall). The string read of
// the "file|section" form, the one a host makes most, goes to the platform
// straight from its resolution (BesideRead).
#include <cstring>

#include "kwendel.h"
#include "profile.h"

using namespace kw::profile;

namespace {
// Reads, writes and deletes single text and number entries for the host. Each export builds its
// own ProfileCall, stops if that is not ok, and otherwise makes one call on the Crwini inside it.
// The string read first tries a shorter route that skips the Crwini. Refused number reads return
// -1, which a stored -1 also gives, while the void exports report nothing.
constexpr std::int32_t kRefused = -1;
}  // namespace

[[gnu::hot]] void KWAPI KW_ReadIniString_Ex(const char *section, const char *key, char *buf,
                                            uint32_t size) {
  if (!buf) return;
  BesideRead read;
  if (prepare_beside_read(read, section, key, size)) {
    // Cleared only once the checks have passed; a refused call leaves the caller's buffer as it
    // was.
    std::memset(buf, 0, size);
    kw::plat::profile_get_value(read.section, read.key, buf, size, {read.path, read.path_len});
    return;
  }
  // Reached when the short route declines; this repeats the resolution in full, so default-path
  // sections are read here and bad arguments are refused here.
  ProfileCall call(section, key, static_cast<std::int32_t>(size));
  if (!call.ok()) return;
  std::memset(buf, 0, size);
  call.ini.get_string(call.measured_section(), call.measured_key(key), buf, size);
}

void KWAPI KW_WriteIniString_Ex(const char *section, const char *key, const char *value) {
  // A null or empty value measures 0, which the preamble refuses, so this export can neither blank
  // an entry nor delete one.
  const std::int32_t length = value ? static_cast<std::int32_t>(strnlen(value, 0x7FFFFFFF)) : 0;
  ProfileCall call(section, key, length);
  if (!call.ok()) return;
  call.ini.WriteString(call.section(), key, value);
}

int32_t KWAPI KW_Ini_GetInt_Ex(const char *section, const char *key) {
  ProfileCall call(section, key);
  if (!call.ok()) return kRefused;
  return call.ini.GetInt(call.section(), key);
}

int32_t KWAPI KW_Ini_GetLong_Ex(const char *section, const char *key) {
  ProfileCall call(section, key);
  if (!call.ok()) return kRefused;
  return call.ini.GetLong(call.section(), key);
}

void KWAPI KW_Ini_WriteInt_Ex(const char *section, const char *key, int32_t value) {
  ProfileCall call(section, key);
  if (!call.ok()) return;
  call.ini.WriteInt(call.section(), key, value);
}

void KWAPI KW_Ini_WriteLong_Ex(const char *section, const char *key, int32_t value) {
  ProfileCall call(section, key);
  if (!call.ok()) return;
  call.ini.WriteLong(call.section(), key, value);
}

void KWAPI KW_Ini_DeleteKey_Ex(const char *section, const char *key) {
  ProfileCall call(section, key);
  if (!call.ok()) return;
  call.ini.DeleteKey(call.section(), key);
}

void KWAPI KW_Ini_DeleteSection_Ex(const char *section) {
  // The one-argument form needs only a path and skips the length rule for names; WriteString still
  // refuses a section holding CR or LF.
  ProfileCall call(section);
  if (!call.ok()) return;
  call.ini.DeleteSection(call.section());
}
