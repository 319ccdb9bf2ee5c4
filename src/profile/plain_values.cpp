// Text and number entries: each export resolves, checks, sets the path and
// makes one call through its local Crwini.
#include <cstring>

#include "kwendel.h"
#include "profile.h"

using namespace kw::profile;

namespace {
constexpr std::int32_t kAlwaysPasses = 10;
constexpr std::int32_t kRefused = -1;
}  // namespace

void KWAPI KW_ReadIniString_Ex(const char *section, const char *key, char *buf, uint32_t size) {
  Crwini ini;
  CallPaths call;
  if (!buf || !prepare_checked(ini, call, section, key, static_cast<std::int32_t>(size))) return;
  std::memset(buf, 0, size);
  ini.GetString(call.section, key, buf, size);
}

void KWAPI KW_WriteIniString_Ex(const char *section, const char *key, const char *value) {
  Crwini ini;
  CallPaths call;
  const std::int32_t length = value ? static_cast<std::int32_t>(strnlen(value, 0x7FFFFFFF)) : 0;
  if (!prepare_checked(ini, call, section, key, length)) return;
  ini.WriteString(call.section, key, value);
}

int32_t KWAPI KW_Ini_GetInt_Ex(const char *section, const char *key) {
  Crwini ini;
  CallPaths call;
  if (!prepare_checked(ini, call, section, key, kAlwaysPasses)) return kRefused;
  return ini.GetInt(call.section, key);
}

int32_t KWAPI KW_Ini_GetLong_Ex(const char *section, const char *key) {
  Crwini ini;
  CallPaths call;
  if (!prepare_checked(ini, call, section, key, kAlwaysPasses)) return kRefused;
  return ini.GetLong(call.section, key);
}

void KWAPI KW_Ini_WriteInt_Ex(const char *section, const char *key, int32_t value) {
  Crwini ini;
  CallPaths call;
  if (!prepare_checked(ini, call, section, key, kAlwaysPasses)) return;
  ini.WriteInt(call.section, key, value);
}

void KWAPI KW_Ini_WriteLong_Ex(const char *section, const char *key, int32_t value) {
  Crwini ini;
  CallPaths call;
  if (!prepare_checked(ini, call, section, key, kAlwaysPasses)) return;
  ini.WriteLong(call.section, key, value);
}

void KWAPI KW_Ini_DeleteKey_Ex(const char *section, const char *key) {
  Crwini ini;
  CallPaths call;
  if (!prepare_checked(ini, call, section, key, kAlwaysPasses)) return;
  ini.DeleteKey(call.section, key);
}

void KWAPI KW_Ini_DeleteSection_Ex(const char *section) {
  Crwini ini;
  CallPaths call;
  if (!prepare_resolved(ini, call, section)) return;
  ini.DeleteSection(call.section);
}
