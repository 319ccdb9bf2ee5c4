#include "file_replace.h"

#include "descriptor.h"
#include "file_read.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// How a write lands on disk.
//
// An existing file is locked with flock on its own descriptor; the lock counts
// only once the path still names the locked inode, since a writer before us may
// have renamed a new file over it. The new text goes to a temporary file in the
// same folder (flocked by its writer for as long as it works), which is fsynced,
// renamed over the target, and the folder fsynced. Under the lock the temporary
// file is the new inode, so writers queued on the target wait for it as well.
//
// A missing file is never created empty to be locked: a kill would leave the
// empty file behind. The temporary file is written whole and fsynced first, then
// moved into place with renameat2(RENAME_NOREPLACE), or link() where the file
// system lacks it, neither of which can overwrite a file another writer created
// meanwhile. The one who loses that race reads the winner's file and edits it
// like any existing file. Creators need no lock among themselves.
//
// A temporary name whose flock anyone can take belongs to a dead writer and is
// removed on the next write. A live writer is only unlocked between creating
// its temporary file and locking it; it then checks that its name still exists
// and starts again with a new one if a cleaner took it.
//
// Where a rename would change what the file is (an owner or group we cannot
// give the new inode, a sticky folder that forbids the rename, further hard
// links), the text is written into the locked file itself: from the first byte
// that differs, then cut with ftruncate and fsynced. A crash in the middle of
// that can leave a mixed file, as on Windows; a failed write puts the old bytes
// back.

namespace kw::ini {

namespace {

bool same_inode(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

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

bool lock(int fd, int how) {
  while (flock(fd, how) != 0)
    if (errno != EINTR) return false;
  return true;
}

// The file a write must replace: a symbolic link is followed to its target.
std::string write_target(const char *file) {
  struct stat st;
  if (lstat(file, &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char *real = realpath(file, nullptr)) {
      std::string r(real);
      std::free(real);
      return r;
    }
    char link[PATH_MAX];
    ssize_t n = readlink(file, link, sizeof link - 1);
    if (n > 0) {
      link[n] = '\0';
      if (link[0] == '/') return link;
      std::string f(file);
      std::size_t slash = f.rfind('/');
      return (slash == std::string::npos ? std::string() : f.substr(0, slash + 1)) + link;
    }
  }
  return file;
}

constexpr char kTempTag[] = ".kwtmp.";
constexpr std::size_t kTempRandom = 6;
constexpr char kTempAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// ".NAME.kwtmp." with NAME cut so that the whole temporary name fits NAME_MAX.
std::string temp_prefix(const std::string &name) {
  const std::size_t room = NAME_MAX - 1 - (sizeof kTempTag - 1) - kTempRandom;
  return "." + name.substr(0, room) + kTempTag;
}

bool is_temp_of(const char *entry, const std::string &prefix) {
  if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0) return false;
  const char *tail = entry + prefix.size();
  if (std::strlen(tail) != kTempRandom) return false;
  for (const char *c = tail; *c; ++c)
    if (!std::strchr(kTempAlphabet, *c)) return false;
  return true;
}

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

// A temporary file beside the target, created with `mode` (the umask applies)
// and locked by this writer; the name is checked after the lock, as a cleaner
// may have taken it for a dead writer's just before. `made` is its fstat.
struct TempFile {
  Descriptor file;
  std::string name;
  struct stat made;
  bool make(int dir, const std::string &target_name, mode_t mode) {
    const std::string prefix = temp_prefix(target_name);
    for (int attempt = 0; attempt < 100; ++attempt) {
      name = prefix + random_tail();
      file.reset(openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
      if (file.fd < 0) {
        if (errno == EEXIST) continue;
        return false;
      }
      struct stat named;
      if (lock(file.fd, LOCK_EX) && fstat(file.fd, &made) == 0 &&
          fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && same_inode(made, named))
        return true;
    }
    file.reset();
    return false;
  }
  void discard(int dir) {
    if (file.fd >= 0) unlinkat(dir, name.c_str(), 0);
    file.reset();
  }
};

// Removes the temporary files of `name` left by dead writers: those whose lock
// can be taken. `locked` is the target this writer holds locked (or null): a
// temporary name of that very inode is a creator's second name (link without
// RENAME_NOREPLACE) that a kill left, as its creator held the lock we now hold.
// Returns how many names of `locked` it removed. The listing reads the folder
// descriptor the write already holds; one opened with O_PATH (a folder we may
// not list) fails the seek and keeps its leftovers.
int remove_dead_temps(int dir, const std::string &name, const struct stat *locked) {
  if (lseek(dir, 0, SEEK_SET) != 0) return 0;
  const std::string prefix = temp_prefix(name);
  constexpr std::size_t kListing = 32768;
  const std::unique_ptr<char[]> listing(new char[kListing]);  // aligned for any record
  int removed_links = 0;
  for (;;) {
    const ssize_t got = getdents64(dir, listing.get(), kListing);
    if (got <= 0) return removed_links;
    for (ssize_t at = 0; at < got;) {
      const auto *e = reinterpret_cast<const struct dirent64 *>(listing.get() + at);
      at += e->d_reclen;
      if (!is_temp_of(e->d_name, prefix)) continue;
      Descriptor temp(openat(dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
      struct stat st, named;
      if (temp.fd < 0 || fstat(temp.fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
      const bool ours = locked && same_inode(st, *locked);
      const bool dead = ours || flock(temp.fd, LOCK_EX | LOCK_NB) == 0;
      if (dead && fstatat(dir, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          same_inode(st, named) && unlinkat(dir, e->d_name, 0) == 0)
        removed_links += ours;
    }
  }
}

void sync_folder(int dir) {
  // Best effort: the new name is already visible; a folder opened without read
  // permission (O_PATH) or a file system without directory fsync cannot do more.
  fsync(dir);
}

// Writes `text` over the locked file `fd` in place; on failure the old bytes go back.
bool write_in_place(int fd, const std::string &text, FileStamp *stored) {
  std::string old;
  if (lseek(fd, 0, SEEK_SET) != 0 || !read_all(fd, old)) return false;
  std::size_t same = 0;
  while (same < old.size() && same < text.size() && old[same] == text[same]) ++same;
  const off_t at = static_cast<off_t>(same);
  struct stat now;
  if (pwrite_all(fd, text.data() + same, text.size() - same, at) &&
      ftruncate(fd, static_cast<off_t>(text.size())) == 0 && fsync(fd) == 0 &&
      fstat(fd, &now) == 0) {
    if (stored) *stored = stamp_of(now);
    return true;
  }
  // The old bytes fit the blocks the file already had.
  pwrite_all(fd, old.data() + same, old.size() - same, at);
  if (ftruncate(fd, static_cast<off_t>(old.size())) == 0) fsync(fd);
  return false;
}

enum class Outcome { kDone, kFailed, kExists };

// The file is missing: make it whole under a fresh name, then give it the name
// without overwriting a file someone else made meanwhile (kExists).
Outcome create(int dir, const std::string &name, std::string &text,
               const std::function<EditResult(std::string &)> &edit, FileStamp *stored) {
  text.clear();
  const EditResult result = edit(text);
  if (result != EditResult::kChanged)
    return result == EditResult::kUnchanged ? Outcome::kDone : Outcome::kFailed;
  remove_dead_temps(dir, name, nullptr);
  TempFile temp;
  if (!temp.make(dir, name, 0666)) return Outcome::kFailed;
  struct stat st;
  if (!pwrite_all(temp.file.fd, text.data(), text.size(), 0) || fsync(temp.file.fd) != 0) {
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
      // No hard links either: a plain rename while the name is still free is
      // the most such a file system allows.
      const bool taken = fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
      if (taken || renameat(dir, temp.name.c_str(), dir, name.c_str()) != 0) {
        temp.discard(dir);
        return taken ? Outcome::kExists : Outcome::kFailed;
      }
    }
  }
  if (linked) unlinkat(dir, temp.name.c_str(), 0);
  sync_folder(dir);
  if (stored && fstat(temp.file.fd, &st) == 0) *stored = stamp_of(st);
  return Outcome::kDone;
}

// The file exists, `fd` holds its lock and `held` is its fstat.
bool edit_existing(int dir, const std::string &name, int fd, struct stat held, std::string &text,
                   const std::function<EditResult(std::string &)> &edit, FileStamp *stored) {
  if (!S_ISREG(held.st_mode) || !read_sized(fd, static_cast<std::size_t>(held.st_size), text))
    return false;
  const EditResult result = edit(text);
  if (result != EditResult::kChanged) return result == EditResult::kUnchanged;
  held.st_nlink -= remove_dead_temps(dir, name, &held);  // a creator's leftover second name

  const uid_t me = geteuid();
  // Without CAP_CHOWN a new inode cannot be given another user's ownership; the
  // sticky folder's rule (only the owner of the file or folder may replace it)
  // then forbids the rename too, unless we are root.
  bool in_place = held.st_nlink > 1 || (held.st_uid != me && me != 0);
  if (!in_place) {
    // Made with the file's own permissions when it is ours, so that a umask
    // that keeps them needs no fchmod. Anyone else's file (root writing it) is
    // made private first: whoever opened it before the fchown must not be
    // able to read what is written afterwards.
    const mode_t perms = held.st_mode & 0777;
    TempFile temp;
    if (!temp.make(dir, name, held.st_uid == me ? perms : 0600)) return false;
    if (temp.made.st_gid != held.st_gid && (temp.made.st_mode & 077) != 0) {
      // Our group or the folder's set-group-ID bit gave it a group that is not
      // the file's: that group may not open it before the fchown either.
      temp.discard(dir);
      if (!temp.make(dir, name, 0600)) return false;
    }
    const bool owned = temp.made.st_uid == held.st_uid && temp.made.st_gid == held.st_gid;
    if (!owned && fchown(temp.file.fd, held.st_uid, held.st_gid) != 0) {
      temp.discard(dir);
      in_place = true;  // e.g. a group we do not belong to
    } else if ((temp.made.st_mode & 07777) != (held.st_mode & 07777) &&  // umask, set-ID bits
               fchmod(temp.file.fd, held.st_mode & 07777) != 0) {  // after fchown: it drops them
      temp.discard(dir);
      return false;
    } else if (!pwrite_all(temp.file.fd, text.data(), text.size(), 0) ||
               // fsync, not fdatasync: owner and mode must be on disk before the name
               // is; for a new file, whose size changed, fdatasync costs the same anyway.
               fsync(temp.file.fd) != 0) {
      temp.discard(dir);
      return false;
    } else if (renameat(dir, temp.name.c_str(), dir, name.c_str()) != 0) {
      const int why = errno;
      temp.discard(dir);
      if (why != EPERM && why != EACCES) return false;
      in_place = true;  // e.g. a sticky folder without CAP_FOWNER
    } else {
      sync_folder(dir);
      // Our own descriptor after the rename: the new file as it now stands (the
      // rename updated its change time), never a file someone put in its place.
      struct stat now;
      if (stored && fstat(temp.file.fd, &now) == 0) *stored = stamp_of(now);
      return true;
    }
  }
  return write_in_place(fd, text, stored);
}

}  // namespace

bool replace_file(const char *file, bool may_create, std::string &text,
                  const std::function<EditResult(std::string &)> &edit, FileStamp *stored) {
  if (!file || !*file) return false;
  // The name as given is tried first: only a symbolic link (ELOOP, as the file
  // is opened with O_NOFOLLOW) costs the resolution to its target.
  std::string target = file;
  for (int resolved = 0; resolved < 2; ++resolved) {
    const std::size_t slash = target.rfind('/');
    const std::string folder_path = slash == std::string::npos ? "."
                                    : slash == 0               ? "/"
                                                               : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty() || access(folder_path.c_str(), W_OK) != 0) return false;
    // Read permission lets us fsync and list the folder; without it, O_PATH still
    // anchors every name to this folder. O_DIRECTORY refuses anything else.
    // O_NOATIME (our own folder, or with CAP_FOWNER): the listing for dead
    // writers' files would otherwise dirty the folder's access time, and the
    // fsync of the new file, which also syncs the folder it was made in, would
    // write the folder's inode for it: one more synchronous disk write a write.
    const int listable = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    Descriptor dir(open(folder_path.c_str(), listable | O_NOATIME));
    if (dir.fd < 0 && errno == EPERM) dir.reset(open(folder_path.c_str(), listable));
    if (dir.fd < 0) dir.reset(open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) return false;

    bool link = false;
    for (int attempt = 0; attempt < 1000 && !link; ++attempt) {
      Descriptor fd(openat(dir.fd, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
      if (fd.fd < 0) {
        if (errno == ELOOP) {  // a symbolic link: write its target
          link = true;
          continue;
        }
        if (errno != ENOENT) return false;
        if (!may_create) return true;  // nothing to delete is no failure
        const Outcome made = create(dir.fd, name, text, edit, stored);
        if (made == Outcome::kExists) continue;
        return made == Outcome::kDone;
      }
      struct stat held, named;
      if (!lock(fd.fd, LOCK_EX)) return false;
      if (fstat(fd.fd, &held) == 0 &&
          fstatat(dir.fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          same_inode(held, named))
        return edit_existing(dir.fd, name, fd.fd, held, text, edit, stored);
    }
    if (!link || resolved > 0) return false;
    target = write_target(target.c_str());
  }
  return false;
}

}  // namespace kw::ini
