// Section-name and key lists into the caller's fixed-size slots and records.
#include <cstring>

#include "kwendel.h"
#include "profile.h"

using namespace kw::profile;

namespace {
constexpr std::size_t kMaxListFileName = 96;
}

uint16_t KWAPI KW_GetSections(char *out, const char *prefix) {
  Crwini ini;
  if (!BuildLockInfoPath()) return 0;
  ini.SetPath(g_lockinfo_path);
  return ini.GetSections(out, prefix);
}

uint16_t KWAPI KW_GetSections_Ex2(const char *file, char *out, const char *prefix) {
  Crwini ini;
  if (file && file[0] != '\0') {
    const std::size_t len = strnlen(file, kMaxListFileName + 1);
    if (len > kMaxListFileName) return 0;
    char path[kPathBuf] = {};
    // Without the executable's path the default path stands in, as it does
    // for the "file|section" form.
    if (!path_beside_executable(file, len, path, sizeof path))
      std::memcpy(path, g_default_path, sizeof path);
    ini.SetPath(path);
  } else {
    if (g_default_path[0] == '\0') return 0;
    ini.SetPath(g_default_path);
  }
  return ini.GetSections(out, prefix);
}

uint16_t KWAPI KW_GetSections_Ex(char *out, const char *prefix) {
  return KW_GetSections_Ex2(nullptr, out, prefix);
}

uint16_t KWAPI KW_GetAllKeys_Ex(const char *section, char *out, int32_t max) {
  ProfileCall call(section);
  if (!call.ok()) return 0;
  return static_cast<uint16_t>(call.ini.GetAllKeys(call.section(), out, max));
}
