#include "folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace kw::ini {
namespace {

using posix::Descriptor;

// What the kernel's status file is read into: it is about 1.5 KiB.
constexpr std::size_t kStatusBytes = 4096;
constexpr char kUmaskField[] = "\nUmask:";
// Where /proc is not mounted: the usual default.
constexpr mode_t kFallbackUmask = 022;

}  // namespace

posix::Descriptor open_folder(const std::string &path) {
  // Read permission lets us fsync the folder; without it, O_PATH still anchors
  // every name to this folder. O_DIRECTORY refuses anything else. O_NOATIME
  // (our own folder, or with CAP_FOWNER): the fsync of the new file, which also
  // syncs the folder it was made in, would otherwise write the folder's inode
  // for a changed access time: one more synchronous disk write a write.
  const int listable = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  posix::Descriptor dir(open(path.c_str(), listable | O_NOATIME));
  if (dir.fd < 0 && errno == EPERM) dir.reset(open(path.c_str(), listable));
  if (dir.fd < 0) dir.reset(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return posix::Descriptor(dir.release());
}

bool sync_folder(int dir) { return fsync(dir) == 0 || errno == EINVAL || errno == EBADF; }

// The process's umask, read without changing it (umask() would, for every
// thread at once); 022 where the kernel does not show it.
mode_t process_umask() {
  char status[kStatusBytes];
  const Descriptor fd(open("/proc/self/status", O_RDONLY | O_CLOEXEC));
  if (fd.fd < 0) return kFallbackUmask;
  const ssize_t got = read(fd.fd, status, sizeof status - 1);
  if (got <= 0) return kFallbackUmask;
  status[got] = '\0';
  const char *line = std::strstr(status, kUmaskField);
  if (!line) return kFallbackUmask;
  constexpr int kOctal = 8;
  return static_cast<mode_t>(std::strtoul(line + sizeof kUmaskField - 1, nullptr, kOctal) &
                             kPermissionBits);
}

std::string companion_name(const std::string &name, const char *tag, std::size_t reserve) {
  const std::size_t room = NAME_MAX - 1 - std::strlen(tag) - reserve;
  return "." + name.substr(0, room) + tag;
}

bool shared_sticky(const struct stat &folder) {
  return (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
}

bool trusted_in(const struct stat &entry, const struct stat &folder) {
  return !shared_sticky(folder) || entry.st_uid == geteuid() || entry.st_uid == folder.st_uid;
}

}  // namespace kw::ini
