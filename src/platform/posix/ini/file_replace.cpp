#include "file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "../posix_io.h"
#include "attributes.h"
#include "block_write.h"
#include "file_create.h"
#include "file_in_place.h"
#include "file_lock.h"
#include "folder.h"
#include "temp_name.h"

// How a write lands on disk.
//
// Every writer of a file, creator or not, first takes the writers' lock
// (file_lock.h), then opens the file: under the lock no other writer of ours
// can replace it. The new text goes to a temporary file in the same folder,
// private to the writer (temp_name.h), which is fsynced, given the file's
// owner, mode and extended attributes (attributes.h), renamed over the target,
// and the folder fsynced (folder.h). A missing file is made by file_create.h.
//
// Where a rename would change what the file is (an owner or group we cannot
// give the new inode, attributes we cannot copy, a sticky folder that forbids
// the rename, a file that is a mount point, further hard links), the text is
// written into the file itself (file_in_place.h).
//
// Files are opened O_NOCTTY | O_NONBLOCK and must be regular before a byte is
// read: a link to a terminal or a FIFO must neither hang a writer nor give it a
// controlling terminal. In a sticky folder writable by all, a link or a file is
// trusted only when it is the writer's or the folder owner's.

namespace kw::ini {

namespace {

using posix::Descriptor;

constexpr int kMaxLinks = 40;  // as the kernel's own limit on a chain of symbolic links
// Opens of a missing file, each after another creator outside the lock made
// it first and removed it again: a name that keeps coming and going fails.
constexpr int kOpenTries = 3;
constexpr int kOpenFlags = O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
constexpr mode_t kModeBits = 07777;  // the permission bits with set-ID and sticky: all chmod sets

// The refusal of a name we must not write through: false, errno EPERM.
bool refuse() {
  errno = EPERM;
  return false;
}

// Stores `text` as the file `fd` (fstat `held`), named `name` in `dir`, by a
// rename. Needs: `lock` held, the file regular and trusted. Gives: true once
// stored (*stored its stamp), or, where a rename would change what the file is,
// the result of the in-place write; false (errno set) on failure, the old file
// left as it was.
bool store_existing(int dir, const std::string &name, int fd, const struct stat &held,
                    WriterLock &lock, const std::string &text, FileStamp *stored) {
  const uid_t me = geteuid();
  // Without CAP_CHOWN a new inode cannot be given another user's ownership; the
  // sticky folder's rule (only the owner of the file or folder may replace it)
  // then forbids the rename too, unless we are root.
  if (held.st_nlink > 1 || (held.st_uid != me && me != 0))
    return write_in_place(fd, lock, text, stored);
  TempFile temp;
  if (!temp.make(dir, name)) return false;
  const bool owned = temp.made.st_uid == held.st_uid && temp.made.st_gid == held.st_gid;
  if (!owned && fchown(temp.file.fd, held.st_uid, held.st_gid) != 0) {
    temp.discard(dir);
    return write_in_place(fd, lock, text, stored);  // e.g. a group we do not belong to
  }
  // fsync, not fdatasync: the owner must be on disk before the name is; for a
  // new file, whose size changed, fdatasync costs the same anyway. The mode
  // comes after (fchown drops set-ID bits), just before the rename; the
  // folder's sync then carries it, and a crash before that leaves it private.
  if (!write_blocks(temp.file.fd, text, nullptr, 0) || fsync(temp.file.fd) != 0 ||
      fchmod(temp.file.fd, held.st_mode & kModeBits) != 0) {
    temp.discard(dir);
    return false;
  }
  if (!copy_attributes(fd, temp.file.fd)) {
    temp.discard(dir);
    return write_in_place(fd, lock, text, stored);  // rather than lose an ACL or attribute
  }
  if (renameat(dir, temp.name.c_str(), dir, name.c_str()) != 0) {
    const int why = errno;
    temp.discard(dir);
    // A sticky folder without CAP_FOWNER (EPERM, EACCES); a file that is a
    // mount point of its own, such as a container's single-file volume (EBUSY,
    // or EXDEV across file systems).
    if (why == EPERM || why == EACCES || why == EBUSY || why == EXDEV)
      return write_in_place(fd, lock, text, stored);
    return false;
  }
  if (!sync_folder(dir)) return false;
  // Our own descriptor after the rename: the new file as it now stands (the
  // rename updated its change time), never a file someone put in its place.
  struct stat now;
  if (stored && fstat(temp.file.fd, &now) == 0) *stored = stamp_of(now);
  return true;
}

// Opens `name` in `dir` for the write. Gives the descriptor, with `held` its
// fstat; -1 with errno set: ENOENT when it is missing, ELOOP for a link put
// there meanwhile (not followed), EPERM for anything but a regular file (a
// terminal, a FIFO, a device: refused before a byte is read) or a file not
// trusted in `folder`.
int open_trusted(int dir, const std::string &name, const struct stat &folder, struct stat &held) {
  Descriptor fd(openat(dir, name.c_str(), kOpenFlags));
  if (fd.fd < 0) return -1;
  if (fstat(fd.fd, &held) != 0 || !S_ISREG(held.st_mode) || !trusted_in(held, folder)) {
    errno = EPERM;
    return -1;
  }
  return fd.release();
}

// Reads the open file `fd` (fstat `held`) into `text`, edits it and stores the
// result. Needs `lock` held. Gives what store_existing gives, or true for an
// edit that changed nothing, false for one that refused.
bool edit_existing(int dir, const std::string &name, int fd, const struct stat &held,
                   WriterLock &lock, std::string &text, const Edit &edit, FileStamp *stored) {
  if (!posix::read_sized(fd, static_cast<std::size_t>(held.st_size), text)) return false;
  const EditResult result = edit(text);
  if (result != EditResult::kChanged) return result == EditResult::kUnchanged;
  return store_existing(dir, name, fd, held, lock, text, stored);
}

// The write of `name` in the folder `dir` (fstat `folder`), with the symbolic
// links already followed. `entry` is its lstat, or null when it is missing.
bool write_resolved(int dir, const struct stat &folder, const std::string &name,
                    const struct stat *entry, bool may_create, std::string &text, const Edit &edit,
                    FileStamp *stored) {
  // Another user's file in a shared sticky folder; a terminal, a FIFO, a device.
  if (entry && (!trusted_in(*entry, folder) || !S_ISREG(entry->st_mode))) return refuse();
  if (!entry && !may_create) return true;  // nothing to delete is no failure
  WriterLock lock;
  if (!lock.take(dir, name, entry)) return false;
  sweep_temp(dir, name);
  for (int attempt = 0; attempt < kOpenTries; ++attempt) {
    struct stat held;
    const Descriptor fd(open_trusted(dir, name, folder, held));
    if (fd.fd >= 0) return edit_existing(dir, name, fd.fd, held, lock, text, edit, stored);
    if (errno != ENOENT) return false;
    if (!may_create) return true;
    const Outcome made = create_file(dir, name, text, edit, stored);
    if (made != Outcome::kExists) return made == Outcome::kDone;  // else made outside the lock
  }
  return false;
}

// `target` cut at its last slash: the folder's path ("." or "/" where it has
// none of its own) and the name in it (empty for a path that ends in '/').
void split_path(const std::string &target, std::string &folder, std::string &name) {
  const std::size_t slash = target.rfind('/');
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  name = slash == std::string::npos ? target : target.substr(slash + 1);
}

// Reads the symbolic link `name` in `dir` (the folder `folder_path`) into
// `target`, made relative to the caller's folder. False when it cannot be read.
bool read_link(int dir, const std::string &folder_path, const std::string &name,
               std::string &target) {
  char link[PATH_MAX];
  const ssize_t n = readlinkat(dir, name.c_str(), link, sizeof link - 1);
  if (n <= 0) return false;
  link[n] = '\0';
  target = link[0] == '/' ? std::string(link) : folder_path + "/" + link;
  return true;
}

}  // namespace

bool replace_file(const char *file, bool may_create, std::string &text, const Edit &edit,
                  FileStamp *stored) {
  if (!file || !*file) return false;
  // Symbolic links are followed here, one at a time, so that the sticky
  // folder's rule holds whatever the system's setting: in a shared sticky
  // folder a link is followed only when it is the writer's or the folder
  // owner's.
  std::string target = file, folder_path, name;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    split_path(target, folder_path, name);
    if (name.empty()) return false;
    const Descriptor dir = open_folder(folder_path);
    struct stat folder, entry;
    if (dir.fd < 0 || fstat(dir.fd, &folder) != 0) return false;
    const bool exists = fstatat(dir.fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) return false;
    if (!exists || !S_ISLNK(entry.st_mode)) {
      if (access(folder_path.c_str(), W_OK) != 0) return false;
      return write_resolved(dir.fd, folder, name, exists ? &entry : nullptr, may_create, text, edit,
                            stored);
    }
    if (!trusted_in(entry, folder)) return refuse();
    if (!read_link(dir.fd, folder_path, name, target)) return false;
  }
  errno = ELOOP;
  return false;
}

}  // namespace kw::ini
