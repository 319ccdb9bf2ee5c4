#ifndef KW_PROFILE_H
#define KW_PROFILE_H
// Path resolution, argument checks and the profile file object shared by the
// profile exports.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform.h"

namespace kw::profile {

constexpr std::size_t kSectionBuf = 100;   // section name of one call
constexpr std::size_t kPathBuf = 500;      // resolved path of one call; module paths
constexpr std::size_t kFileNameBuf = 100;  // file name of the "file|section" form
constexpr std::size_t kExePathBuf = 600;   // the executable's path
constexpr std::size_t kMaxPath = 259;      // longest path SetPath takes
constexpr std::size_t kValueBuf = 65536;   // a stored value on its way to or from the file

extern char g_default_path[kPathBuf];
extern char g_lockinfo_path[kPathBuf];

// ResolveIniPath's results: 1 the "file|section" form applied, 0 the default
// path, -1 the argument was refused (a piece longer than its buffer): both
// buffers are left empty.
constexpr std::int32_t kFormFile = 1, kFormDefault = 0, kFormRefused = -1;

std::int32_t ResolveIniPath(const char *arg, char *section, char *path);
std::int32_t CheckIniArgs(const char *section, const char *key, std::int32_t number,
                          const char *path);
bool BuildLockInfoPath();
// True when a write of these names and value reads back as given and touches no
// other entry: none holds CR or LF, and the key neither holds "=" nor begins
// with "[" or ";" (after the blanks every lookup drops). A null value (a key
// delete) leaves the section and key to check; a null key (a section delete)
// leaves the section.
bool writable_text(const char *section, const char *key, const char *value);
// The executable's folder, the separator and name (backslashes taken as the
// separator), cut to cap - 1 characters; false when the platform gives no path.
// The path's length goes to *length when that is not null.
bool path_beside_executable(const char *name, std::size_t name_len, char *out, std::size_t cap,
                            std::size_t *length = nullptr);

class Crwini {
 public:
  Crwini() {}  // m_path is set by SetPath before any profile call
  virtual ~Crwini() {}
  Crwini(const Crwini &) = delete;
  Crwini &operator=(const Crwini &) = delete;

  void SetPath(const char *path);
  // SetPath for a path whose length the caller has measured. Inline: every
  // profile call sets one.
  void set_path(const char *path, std::size_t length) {
    if (length >= sizeof m_path) return refuse_long_path();
    std::memcpy(m_path, path, length);
    m_path[length] = '\0';
    m_path_len = length;
  }
  // Inline: the read's file system call then waits under one frame less, and
  // each such frame costs a return the processor no longer predicts.
  void GetString(const char *section, const char *key, char *buf, std::uint32_t size) {
    if (has_path()) plat::profile_get_string(section, key, nullptr, buf, size, m_path);
  }
  // GetString of names whose lengths the caller measured: the platform then
  // measures nothing again, the path included.
  void get_string(plat::MeasuredText section, plat::MeasuredText key, char *buf,
                  std::uint32_t size) {
    if (has_path()) plat::profile_get_value(section, key, buf, size, {m_path, m_path_len});
  }
  // Every write goes through here. False when writable_text refuses the text
  // (nothing is written), when no path is set, or when the platform's write failed.
  bool WriteString(const char *section, const char *key, const char *value);
  std::int32_t GetInt(const char *section, const char *key);
  std::int32_t GetLong(const char *section, const char *key);
  void WriteInt(const char *section, const char *key, std::int32_t value);
  void WriteLong(const char *section, const char *key, std::int32_t value);
  void DeleteKey(const char *section, const char *key);
  void DeleteSection(const char *section);
  std::uint16_t GetSections(char *out, const char *prefix);
  std::int32_t GetAllKeys(const char *section, char *out, std::int32_t max);

 private:
  bool has_path() const { return m_path[0] != '\0'; }
  [[gnu::cold]] void refuse_long_path();
  char m_path[260];
  std::size_t m_path_len = 0;
};

// The buffers of one export call, both filled by ResolveIniPath, and the
// lengths prepare_checked measured.
struct CallPaths {
  char section[kSectionBuf];
  char path[kPathBuf];
  std::int32_t form;
  std::size_t section_len, key_len;  // prepare_checked's only
};

// CheckIniArgs refuses a count of 0 and no other: the calls that carry no count
// to check pass this one.
constexpr std::int32_t kNoCountToCheck = 1;

// Resolves arg, runs CheckIniArgs and sets the object's path; false when refused.
bool prepare_checked(Crwini &ini, CallPaths &call, const char *arg, const char *key,
                     std::int32_t number);
// A read of one key in the "file|section" form, with the texts the platform
// reads it by: the section stays in the argument, and the path is built once,
// straight into a buffer the length SetPath takes.
struct BesideRead {
  plat::MeasuredText section, key;
  char path[kMaxPath + 1];
  std::size_t path_len;
};
// Fills `read` when `arg` names a file beside the executable by a path SetPath
// takes, and the names and size pass CheckIniArgs. False leaves the call to
// ProfileCall, which then refuses it, tells of a path too long, or reads the
// default path, as for any other call.
bool prepare_beside_read(BesideRead &read, const char *arg, const char *key, std::uint32_t size);
// Resolves arg and sets the object's path; false when it resolves to no path.
bool prepare_resolved(Crwini &ini, CallPaths &call, const char *arg);
// KW_WriteIniEnc and KW_ReadIniEnc: "file|section" as usual, else LockInfo.dll
// with the whole argument as the section and no name checks.
bool prepare_lock_info(Crwini &ini, CallPaths &call, const char *arg, const char *key);

// The preamble of every profile export but KW_SetIniPath_Ex and the list calls
// of whole files: the call's Crwini, its resolved section and path, and whether
// it may go on. `ProfileCall call(section, key, size); if (!call.ok()) return;`
class ProfileCall {
 public:
  // Names and count checked (CheckIniArgs).
  ProfileCall(const char *arg, const char *key, std::int32_t count)
      : ok_(prepare_checked(ini, paths_, arg, key, count)) {}
  // Names checked, no count.
  ProfileCall(const char *arg, const char *key) : ProfileCall(arg, key, kNoCountToCheck) {}
  // Resolved only: a section delete and a key list check no names.
  explicit ProfileCall(const char *arg) : ok_(prepare_resolved(ini, paths_, arg)) {}
  // "file|section", else LockInfo.dll (prepare_lock_info).
  struct LockInfoByDefault {};
  ProfileCall(const char *arg, const char *key, LockInfoByDefault)
      : ok_(prepare_lock_info(ini, paths_, arg, key)) {}

  bool ok() const { return ok_; }
  const char *section() const { return paths_.section; }
  // The section and key as prepare_checked measured them (the checked forms only).
  plat::MeasuredText measured_section() const { return {paths_.section, paths_.section_len}; }
  plat::MeasuredText measured_key(const char *key) const { return {key, paths_.key_len}; }

  Crwini ini;

 private:
  CallPaths paths_;
  bool ok_;
};

}  // namespace kw::profile

#endif
