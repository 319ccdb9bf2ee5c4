// Where a profile call goes: the default path, "file|section" beside the
// executable, or LockInfo.dll; and the checks every call shares.
#include <cstring>

#include "kwendel.h"
#include "platform.h"
#include "profile.h"
#include "short_copy.h"

namespace kw::profile {

char g_default_path[kPathBuf];
char g_lockinfo_path[kPathBuf];

namespace {
// The executable's folder when none is kept yet (or a test forces the path),
// cut to `room` characters where it is longer than `out`; 0 when the platform
// gives no path. Out of line, so that the usual call has no buffer of its own.
[[gnu::noinline]] std::size_t unkept_folder(char *out, std::size_t cap, std::size_t room) {
  const std::size_t dir = plat::executable_folder(out, static_cast<std::uint32_t>(cap));
  if (dir != 0) return dir;
  char exe[kExePathBuf];
  const std::size_t long_dir = plat::executable_folder(exe, sizeof exe);
  std::memcpy(out, exe, long_dir < room ? long_dir : room);
  return long_dir;
}
}  // namespace

namespace {
// path_beside_executable, inline in the resolution every profile call makes.
// The length the path would have uncut goes to *whole when that is not null.
[[gnu::always_inline]] inline bool build_beside(const char *name, std::size_t name_len, char *out,
                                                std::size_t cap, std::size_t *length,
                                                std::size_t *whole = nullptr) {
  if (cap == 0) return false;
  // Every read of a "file|section" argument builds this path: the kept folder
  // is copied straight into `out` (cut to fit), the rest in blocks.
  const std::size_t room = cap - 1;
  std::size_t dir = 0;
  if (const char *kept = plat::kept_executable_folder(dir)) {
    copy_short(out, kept, dir < room ? dir : room);
  } else {
    dir = unkept_folder(out, cap, room);
  }
  if (dir == 0) return false;
  if (whole) *whole = dir + 1 + name_len;
  const char sep = plat::path_separator();
  std::size_t n = dir < room ? dir : room;
  if (n < room) out[n++] = sep;
  const std::size_t take = name_len < room - n ? name_len : room - n;
  copy_short(out + n, name, take);
  if (std::memchr(name, '\\', take))  // rare: looked at byte by byte only then
    for (std::size_t i = n; i < n + take; ++i)
      if (out[i] == '\\') out[i] = sep;
  out[n + take] = '\0';
  if (length) *length = n + take;
  return true;
}
}  // namespace

bool path_beside_executable(const char *name, std::size_t name_len, char *out, std::size_t cap,
                            std::size_t *length) {
  return build_beside(name, name_len, out, cap, length);
}

namespace {

// ResolveIniPath, telling the lengths of both texts it leaves.
[[gnu::hot]] std::int32_t resolve_measured(const char *arg, char *section, char *path,
                                           std::size_t &section_len, std::size_t &path_len) {
  const std::size_t arg_len = arg ? strnlen(arg, kSectionBuf) : kSectionBuf;
  if (arg_len >= kSectionBuf) {  // longer than its buffer: refused, never cut
    section[0] = '\0';
    path[0] = '\0';
    section_len = path_len = 0;
    return kFormRefused;
  }
  const char *bar = static_cast<const char *>(std::memchr(arg, '|', arg_len));
  if (bar && build_beside(arg, static_cast<std::size_t>(bar - arg), path, kPathBuf, &path_len)) {
    section_len = arg_len - static_cast<std::size_t>(bar - arg) - 1;
    std::memcpy(section, bar + 1, section_len + 1);
    return kFormFile;
  }
  std::memcpy(section, arg, arg_len + 1);
  section_len = arg_len;
  path_len = strnlen(g_default_path, kPathBuf - 1);
  std::memcpy(path, g_default_path, path_len);
  path[path_len] = '\0';
  return kFormDefault;
}

// The rule of CheckIniArgs, on texts whose lengths are known: section and key
// of 2 to 60 characters, a count other than 0, a path of 8 characters or more.
constexpr std::size_t kShortestName = 2, kLongestName = 60, kShortestPath = 8;
// The key's length goes to `key_len` once it is measured (it is then whole: a
// longer key fails).
[[gnu::hot]] bool names_and_path_pass(std::size_t section_len, const char *key, std::int32_t number,
                                      std::size_t path_len, std::size_t &key_len) {
  auto name_ok = [](std::size_t n) { return n >= kShortestName && n <= kLongestName; };
  return key && name_ok(section_len) && name_ok(key_len = strnlen(key, kLongestName + 1)) &&
         number != 0 && path_len >= kShortestPath;
}

}  // namespace

std::int32_t ResolveIniPath(const char *arg, char *section, char *path) {
  std::size_t section_len, path_len;
  return resolve_measured(arg, section, path, section_len, path_len);
}

std::int32_t CheckIniArgs(const char *section, const char *key, std::int32_t number,
                          const char *path) {
  if (!section || !path) return 0;
  std::size_t key_len;
  return names_and_path_pass(strnlen(section, kLongestName + 1), key, number,
                             strnlen(path, kShortestPath), key_len)
             ? 1
             : 0;
}

bool writable_text(const char *section, const char *key, const char *value) {
  auto breaks_line = [](const char *s) { return s && std::strpbrk(s, "\r\n"); };
  if (breaks_line(section) || breaks_line(key) || breaks_line(value)) return false;
  if (!key) return true;
  if (std::strchr(key, '=')) return false;
  // The blanks a lookup trims (CR and LF are already refused).
  const char *first = key + std::strspn(key, " \t\v\f\x1a");
  return *first != '[' && *first != ';';
}

bool BuildLockInfoPath() {
  static const char kName[] = "LockInfo.dll";
  return path_beside_executable(kName, sizeof kName - 1, g_lockinfo_path, kPathBuf);
}

// ResolveIniPath ends both of the call's texts with a NUL whatever it finds, and
// nothing reads past that NUL: the buffers need no zero-filling first, which
// every read would pay for.
[[gnu::hot]] bool prepare_checked(Crwini &ini, CallPaths &call, const char *arg, const char *key,
                                  std::int32_t number) {
  std::size_t path_len;
  call.form = resolve_measured(arg, call.section, call.path, call.section_len, path_len);
  if (!names_and_path_pass(call.section_len, key, number, path_len, call.key_len)) return false;
  ini.set_path(call.path, path_len);
  return true;
}

[[gnu::hot]] bool prepare_beside_read(BesideRead &read, const char *arg, const char *key,
                                      std::uint32_t size) {
  const std::size_t arg_len = arg ? strnlen(arg, kSectionBuf) : kSectionBuf;
  const char *bar =
      arg_len < kSectionBuf ? static_cast<const char *>(std::memchr(arg, '|', arg_len)) : nullptr;
  std::size_t whole = 0;
  if (!bar ||
      !build_beside(arg, static_cast<std::size_t>(bar - arg), read.path, sizeof read.path,
                    &read.path_len, &whole) ||
      whole >= sizeof read.path)
    return false;
  read.section = {bar + 1, arg_len - static_cast<std::size_t>(bar - arg) - 1};
  read.key.text = key;
  return names_and_path_pass(read.section.length, key, static_cast<std::int32_t>(size),
                             read.path_len, read.key.length);
}

bool prepare_resolved(Crwini &ini, CallPaths &call, const char *arg) {
  call.form = ResolveIniPath(arg, call.section, call.path);
  if (call.path[0] == '\0') return false;
  ini.SetPath(call.path);
  return true;
}

}  // namespace kw::profile

using namespace kw::profile;

int32_t KWAPI KW_SetIniPath_Ex(const char *name) {
  if (!name) return 0;
  char built[kPathBuf] = {};
  if (!path_beside_executable(name, std::strlen(name), built, kPathBuf)) return 0;
  std::memcpy(g_default_path, built, kPathBuf);
  return 1;
}
