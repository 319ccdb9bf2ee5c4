#include "file_replace.h"

#include "descriptor.h"
#include "file_lock.h"
#include "file_read.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

// How a write lands on disk.
//
// Every writer of a file, creator or not, first takes the writers' lock
// (file_lock.h), then opens the file: under the lock no other writer of ours
// can replace it. The new text goes to a temporary file in the same folder,
// private to the writer, which is fsynced, given the file's owner, mode and
// extended attributes, renamed over the target, and the folder fsynced.
//
// A missing file is never created empty: a kill would leave the empty file
// behind. The temporary file is written whole and fsynced first, then moved
// into place with renameat2(RENAME_NOREPLACE), or link() where the file system
// lacks it, neither of which can overwrite a file someone made meanwhile.
//
// Where a rename would change what the file is (an owner or group we cannot
// give the new inode, attributes we cannot copy, a sticky folder that forbids
// the rename, a file that is a mount point, further hard links), the text is
// written into the file itself, block by block where it differs, then cut with
// ftruncate and fsynced, while the lock file's in-place count tells readers to
// wait. A crash in the middle of that can leave a mixed file, as on Windows; a
// failed write puts the old bytes back.
//
// Files are opened O_NOCTTY | O_NONBLOCK and must be regular before a byte is
// read: a link to a terminal or a FIFO must neither hang a writer nor give it a
// controlling terminal. In a sticky folder writable by all, a link or a file is
// trusted only when it is the writer's or the folder owner's.

namespace kw::ini {

namespace {

bool pwrite_all(int fd, const char *data, std::size_t size, off_t at) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t put = pwrite(fd, data + done, size - done, at + static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

constexpr int kMaxLinks = 40;  // as the kernel's own limit on a chain of symbolic links
constexpr std::size_t kTempRandom = 6;
constexpr char kTempAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kBlock = 4096;
constexpr int kOpenFlags = O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

std::string random_tail() {
  unsigned char bytes[kTempRandom];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t mix = static_cast<std::uint64_t>(nanoseconds(now)) * 0x9E3779B97F4A7C15ull ^
                        static_cast<std::uint64_t>(getpid());
    for (unsigned char &b : bytes) b = static_cast<unsigned char>(mix >>= 8);
  }
  std::string out(kTempRandom, 'A');
  for (std::size_t i = 0; i < kTempRandom; ++i) out[i] = kTempAlphabet[bytes[i] % 62];
  return out;
}

// The temporary file of a write, beside the target and readable by its writer
// alone until it gets its final mode just before the rename: a kill leaves no
// copy of the text for others to read. Under the writers' lock the name is
// always the same, so the next writer removes a dead one's in one call; one we
// may not remove (another user's, in a sticky folder) sends us to a random name.
struct TempFile {
  Descriptor file;
  std::string name;
  struct stat made;
  bool make(int dir, const std::string &target_name) {
    name = companion_name(target_name, ".kwtmp", 0);
    for (int attempt = 0; attempt < 100; ++attempt) {
      file.reset(openat(dir, name.c_str(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
      if (file.fd >= 0) return fstat(file.fd, &made) == 0;
      if (errno != EEXIST) return false;
      name = companion_name(target_name, ".kwtmp.", kTempRandom) + random_tail();
    }
    return false;
  }
  void discard(int dir) {
    if (file.fd >= 0) unlinkat(dir, name.c_str(), 0);
    file.reset();
  }
};

bool all_zero(const char *p, std::size_t n) {
  return n == 0 || (p[0] == '\0' && std::memcmp(p, p + 1, n - 1) == 0);
}

// Writes the blocks of `text` that differ from what `fd` holds: `old`, or, for a
// new file, nothing (its holes read as zeros). A hole stays a hole, and an
// in-place write touches only what changed. The size is set last.
bool write_blocks(int fd, const std::string &text, const std::string *old, off_t old_size) {
  std::size_t run = std::string::npos, written_end = 0;
  auto flush = [&](std::size_t end) {
    if (run == std::string::npos) return true;
    const bool ok = pwrite_all(fd, text.data() + run, end - run, static_cast<off_t>(run));
    run = std::string::npos;
    written_end = end;
    return ok;
  };
  for (std::size_t at = 0; at < text.size(); at += kBlock) {
    const std::size_t n = text.size() - at < kBlock ? text.size() - at : kBlock;
    const bool same =
        old ? at + n <= old->size() && std::memcmp(text.data() + at, old->data() + at, n) == 0
            : all_zero(text.data() + at, n);
    if (!same && run == std::string::npos) run = at;
    if (same && !flush(at)) return false;
  }
  if (!flush(text.size())) return false;
  const off_t size = static_cast<off_t>(text.size());
  return (written_end == text.size() && old_size <= size) || ftruncate(fd, size) == 0;
}

// After a rename the new name must survive a crash: only a folder that cannot be
// synced at all (opened O_PATH: EBADF; a file system without it: EINVAL) is let
// off; any other failure fails the write.
bool sync_folder(int dir) { return fsync(dir) == 0 || errno == EINVAL || errno == EBADF; }

// The extended attributes of a file (its POSIX ACL among them), NUL-separated.
bool attribute_names(int fd, std::string &names) {
  for (int tries = 0; tries < 4; ++tries) {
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
  for (int tries = 0; tries < 4; ++tries) {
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

// Gives `to` exactly the extended attributes of `from`, ACL included (which also
// sets the group bits to its mask, as `from` has them); false when one of them
// cannot be set, and the write then goes in place.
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
    bool kept = false;
    for (std::size_t f = 0; f < from_names.size() && !kept; f += std::strlen(&from_names[f]) + 1)
      kept = std::strcmp(&from_names[f], name) == 0;
    if (!kept && fremovexattr(to, name) != 0 && errno != ENODATA) return false;
  }
  return true;
}

// Writes `text` over the locked file `fd` in place, inside the in-place count
// readers check; on failure the old bytes go back.
bool write_in_place(int fd, WriterLock &lock, const std::string &text, FileStamp *stored) {
  std::string old;
  if (lseek(fd, 0, SEEK_SET) != 0 || !read_all(fd, old)) return false;
  if (!lock.begin_in_place(fd)) return false;
  const off_t old_size = static_cast<off_t>(old.size());
  struct stat now;
  const bool done =
      write_blocks(fd, text, &old, old_size) && fsync(fd) == 0 && fstat(fd, &now) == 0;
  if (!done && write_blocks(fd, old, &text, static_cast<off_t>(text.size())))
    fsync(fd);  // the old bytes fit the blocks the file already had
  lock.end_in_place(fd);
  if (done && stored) *stored = stamp_of(now);
  return done;
}

enum class Outcome { kDone, kFailed, kExists };

// The file is missing: make it whole under the temporary name, then give it the
// name without overwriting a file made meanwhile by someone outside the lock
// (kExists). RENAME_NOREPLACE, else link(), else, where the file system has
// neither, a rename once the name is seen free: the lock we hold keeps our own
// creators from racing there.
Outcome create(int dir, const std::string &name, std::string &text,
               const std::function<EditResult(std::string &)> &edit, FileStamp *stored) {
  text.clear();
  const EditResult result = edit(text);
  if (result != EditResult::kChanged)
    return result == EditResult::kUnchanged ? Outcome::kDone : Outcome::kFailed;
  TempFile temp;
  if (!temp.make(dir, name)) return Outcome::kFailed;
  // The mode a plain creat() would give: the umask's, or the whole 0666 where
  // the folder's default ACL gave the file an ACL, whose mask it then sets.
  const bool inherited_acl = fgetxattr(temp.file.fd, "system.posix_acl_access", nullptr, 0) >= 0;
  const mode_t mode = inherited_acl ? 0666 : 0666 & ~process_umask();
  struct stat st;
  if (!write_blocks(temp.file.fd, text, nullptr, 0) || fsync(temp.file.fd) != 0 ||
      fchmod(temp.file.fd, mode) != 0) {
    temp.discard(dir);
    return Outcome::kFailed;
  }
  bool linked = false;
  if (renameat2(dir, temp.name.c_str(), dir, name.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) {
      temp.discard(dir);
      return Outcome::kExists;
    }
    if (errno != EINVAL && errno != ENOSYS) {
      temp.discard(dir);
      return Outcome::kFailed;
    }
    if (linkat(dir, temp.name.c_str(), dir, name.c_str(), 0) == 0) {
      linked = true;
    } else if (errno == EEXIST) {
      temp.discard(dir);
      return Outcome::kExists;
    } else {
      const bool taken = fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
      if (taken || renameat(dir, temp.name.c_str(), dir, name.c_str()) != 0) {
        temp.discard(dir);
        return taken ? Outcome::kExists : Outcome::kFailed;
      }
    }
  }
  if (linked) unlinkat(dir, temp.name.c_str(), 0);
  if (!sync_folder(dir)) return Outcome::kFailed;
  if (stored && fstat(temp.file.fd, &st) == 0) *stored = stamp_of(st);
  return Outcome::kDone;
}

// The file exists, is regular and trusted, and `fd` is open on it under the lock;
// `text` holds its edited text.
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
      fchmod(temp.file.fd, held.st_mode & 07777) != 0) {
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

// The write of `name` in the folder `dir` (fstat `folder`), with the symbolic
// links already followed. `entry` is its lstat, or null when it is missing.
bool write_resolved(int dir, const struct stat &folder, const std::string &name,
                    const struct stat *entry, bool may_create, std::string &text,
                    const std::function<EditResult(std::string &)> &edit, FileStamp *stored) {
  // Another user's file in a shared sticky folder; a terminal, a FIFO, a device.
  if (entry && (!trusted_in(*entry, folder) || !S_ISREG(entry->st_mode))) {
    errno = EPERM;
    return false;
  }
  if (!entry && !may_create) return true;  // nothing to delete is no failure
  WriterLock lock;
  if (!lock.take(dir, name, entry)) return false;
  // A dead writer's temporary file; also a creator's second name of the file
  // (link() without RENAME_NOREPLACE) that a kill left.
  unlinkat(dir, companion_name(name, ".kwtmp", 0).c_str(), 0);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const Descriptor fd(openat(dir, name.c_str(), kOpenFlags));
    if (fd.fd < 0) {
      if (errno != ENOENT) return false;  // ELOOP: a link put there meanwhile is not followed
      if (!may_create) return true;
      const Outcome made = create(dir, name, text, edit, stored);
      if (made == Outcome::kExists) continue;  // made by someone outside the lock
      return made == Outcome::kDone;
    }
    struct stat held;
    // Anything but a regular file (a terminal, a FIFO, a device) is refused
    // before a byte is read.
    if (fstat(fd.fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      errno = EPERM;
      return false;
    }
    if (!trusted_in(held, folder)) {
      errno = EPERM;
      return false;
    }
    if (!read_sized(fd.fd, static_cast<std::size_t>(held.st_size), text)) return false;
    const EditResult result = edit(text);
    if (result != EditResult::kChanged) return result == EditResult::kUnchanged;
    return store_existing(dir, name, fd.fd, held, lock, text, stored);
  }
  return false;
}

Descriptor open_folder(const std::string &path) {
  // Read permission lets us fsync the folder; without it, O_PATH still anchors
  // every name to this folder. O_DIRECTORY refuses anything else. O_NOATIME
  // (our own folder, or with CAP_FOWNER): the fsync of the new file, which also
  // syncs the folder it was made in, would otherwise write the folder's inode
  // for a changed access time: one more synchronous disk write a write.
  const int listable = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  Descriptor dir(open(path.c_str(), listable | O_NOATIME));
  if (dir.fd < 0 && errno == EPERM) dir.reset(open(path.c_str(), listable));
  if (dir.fd < 0) dir.reset(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return Descriptor(dir.fd >= 0 ? std::exchange(dir.fd, -1) : -1);
}

}  // namespace

bool replace_file(const char *file, bool may_create, std::string &text,
                  const std::function<EditResult(std::string &)> &edit, FileStamp *stored) {
  if (!file || !*file) return false;
  // Symbolic links are followed here, one at a time, so that the sticky
  // folder's rule holds whatever the system's setting: in a shared sticky
  // folder a link is followed only when it is the writer's or the folder
  // owner's.
  std::string target = file;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    const std::size_t slash = target.rfind('/');
    const std::string folder_path = slash == std::string::npos ? "."
                                    : slash == 0               ? "/"
                                                               : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) return false;
    const Descriptor dir = open_folder(folder_path);
    struct stat folder, entry;
    if (dir.fd < 0 || fstat(dir.fd, &folder) != 0) return false;
    const bool exists = fstatat(dir.fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists && S_ISLNK(entry.st_mode)) {
      if (!trusted_in(entry, folder)) {
        errno = EPERM;
        return false;
      }
      char link[PATH_MAX];
      const ssize_t n = readlinkat(dir.fd, name.c_str(), link, sizeof link - 1);
      if (n <= 0) return false;
      link[n] = '\0';
      target = link[0] == '/' ? std::string(link) : folder_path + "/" + link;
      continue;
    }
    if (access(folder_path.c_str(), W_OK) != 0) return false;
    return write_resolved(dir.fd, folder, name, exists ? &entry : nullptr, may_create, text, edit,
                          stored);
  }
  errno = ELOOP;
  return false;
}

}  // namespace kw::ini
