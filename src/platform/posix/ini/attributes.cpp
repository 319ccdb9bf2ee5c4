#include "attributes.h"

#include <sys/types.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kw::ini {
namespace {

// Asks again when an attribute grew between asking its size and reading it
// (ERANGE); one that keeps growing is left, and the write goes in place.
constexpr int kSizeTries = 4;

// The extended attribute names of `fd`, NUL-separated; none where the file
// system keeps none.
bool attribute_names(int fd, std::string &names) {
  for (int tries = 0; tries < kSizeTries; ++tries) {
    const ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0) {
      names.clear();
      return errno == ENOTSUP;  // none to have
    }
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = size ? flistxattr(fd, &names[0], names.size()) : 0;
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}

bool attribute_value(int fd, const char *name, std::string &value) {
  for (int tries = 0; tries < kSizeTries; ++tries) {
    const ssize_t size = fgetxattr(fd, name, nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = size ? fgetxattr(fd, name, &value[0], value.size()) : 0;
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}

bool listed(const std::string &names, const char *name) {
  for (std::size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1)
    if (std::strcmp(&names[at], name) == 0) return true;
  return false;
}

}  // namespace

bool copy_attributes(int from, int to) {
  std::string from_names, to_names, value, now;
  if (!attribute_names(from, from_names) || !attribute_names(to, to_names)) return false;
  for (std::size_t at = 0; at < from_names.size(); at += std::strlen(&from_names[at]) + 1) {
    const char *name = &from_names[at];
    if (!attribute_value(from, name, value)) return false;
    if (attribute_value(to, name, now) && now == value) continue;  // e.g. a label the folder gave
    if (fsetxattr(to, name, value.data(), value.size(), 0) != 0) return false;
  }
  for (std::size_t at = 0; at < to_names.size(); at += std::strlen(&to_names[at]) + 1) {
    const char *name = &to_names[at];  // e.g. an ACL inherited from the folder's default ACL
    if (!listed(from_names, name) && fremovexattr(to, name) != 0 && errno != ENODATA) return false;
  }
  return true;
}

bool has_access_acl(int fd) { return fgetxattr(fd, "system.posix_acl_access", nullptr, 0) >= 0; }

}  // namespace kw::ini
