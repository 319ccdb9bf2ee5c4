#include "file_replace.h"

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

// Closes the descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int f = -1) : fd(f) {}
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  ~Descriptor() { reset(); }
  void reset(int f = -1) {
    if (fd >= 0) close(fd);
    fd = f;
  }
};

std::int64_t nanoseconds(const struct timespec &t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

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
// may have taken it for a dead writer's just before.
struct TempFile {
  Descriptor file;
  std::string name;
  bool make(int dir, const std::string &target_name, mode_t mode) {
    const std::string prefix = temp_prefix(target_name);
    for (int attempt = 0; attempt < 100; ++attempt) {
      name = prefix + random_tail();
      file.reset(openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
      if (file.fd < 0) {
        if (errno == EEXIST) continue;
        return false;
      }
      struct stat held, named;
      if (lock(file.fd, LOCK_EX) && fstat(file.fd, &held) == 0 &&
          fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && same_inode(held, named))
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
void remove_dead_temps(int dir, const std::string &name, const struct stat *locked) {
  int listing = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;  // a folder we may not list keeps its leftovers
  DIR *d = fdopendir(listing);
  if (!d) {
    close(listing);
    return;
  }
  const std::string prefix = temp_prefix(name);
  while (const dirent *e = readdir(d)) {
    if (!is_temp_of(e->d_name, prefix)) continue;
    Descriptor temp(openat(dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st, named;
    if (temp.fd < 0 || fstat(temp.fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const bool dead = (locked && same_inode(st, *locked)) || flock(temp.fd, LOCK_EX | LOCK_NB) == 0;
    if (dead && fstatat(dir, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && same_inode(st, named))
      unlinkat(dir, e->d_name, 0);
  }
  closedir(d);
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

// The file exists and `fd` holds its lock.
bool edit_existing(int dir, const std::string &name, int fd, std::string &text,
                   const std::function<EditResult(std::string &)> &edit, FileStamp *stored) {
  struct stat held;
  if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || !read_all(fd, text)) return false;
  const EditResult result = edit(text);
  if (result != EditResult::kChanged) return result == EditResult::kUnchanged;
  remove_dead_temps(dir, name, &held);
  if (fstat(fd, &held) != 0) return false;  // the link count may have dropped

  const uid_t me = geteuid();
  // Without CAP_CHOWN a new inode cannot be given another user's ownership; the
  // sticky folder's rule (only the owner of the file or folder may replace it)
  // then forbids the rename too, unless we are root.
  bool in_place = held.st_nlink > 1 || (held.st_uid != me && me != 0);
  if (!in_place) {
    TempFile temp;
    if (!temp.make(dir, name, 0600)) return false;
    struct stat made;
    if (fstat(temp.file.fd, &made) != 0) {
      temp.discard(dir);
      return false;
    }
    if ((made.st_uid != held.st_uid || made.st_gid != held.st_gid) &&
        fchown(temp.file.fd, held.st_uid, held.st_gid) != 0) {
      temp.discard(dir);
      in_place = true;  // e.g. a group we do not belong to
    } else if (fchmod(temp.file.fd, held.st_mode & 07777) != 0 ||
               !pwrite_all(temp.file.fd, text.data(), text.size(), 0) || fsync(temp.file.fd) != 0) {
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

bool FileStamp::operator==(const FileStamp &o) const {
  return dev == o.dev && ino == o.ino && size == o.size && mtime_ns == o.mtime_ns &&
         ctime_ns == o.ctime_ns;
}

FileStamp stamp_of(const struct stat &st) {
  FileStamp s;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtime_ns = nanoseconds(st.st_mtim);
  s.ctime_ns = nanoseconds(st.st_ctim);
  return s;
}

// Reads straight into the string (no large buffer on the caller's stack),
// growing it while the file grows.
bool read_all(int fd, std::string &out) {
  out.clear();
  struct stat st;
  std::size_t want = 4096;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    want = static_cast<std::size_t>(st.st_size) + 1;
  std::size_t used = 0;
  for (;;) {
    if (used == out.size()) out.resize(used + want);  // grows only once full
    ssize_t got = read(fd, &out[used], out.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      out.clear();
      return false;
    }
    if (got == 0) {
      out.resize(used);
      return true;
    }
    used += static_cast<std::size_t>(got);
    want = used < 65536 ? 65536 : used;  // double as the file turns out longer
  }
}

bool replace_file(const char *file, bool may_create, std::string &text,
                  const std::function<EditResult(std::string &)> &edit, FileStamp *stored) {
  if (!file || !*file) return false;
  const std::string target = write_target(file);
  const std::size_t slash = target.rfind('/');
  const std::string folder_path = slash == std::string::npos ? "."
                                  : slash == 0               ? "/"
                                                             : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  struct stat folder;
  if (name.empty() || stat(folder_path.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) ||
      access(folder_path.c_str(), W_OK) != 0)
    return false;
  // Read permission lets us fsync and list the folder; without it, O_PATH still
  // anchors every name to this folder.
  Descriptor dir(open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0) dir.reset(open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0) return false;

  for (int attempt = 0; attempt < 1000; ++attempt) {
    Descriptor fd(openat(dir.fd, name.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.fd < 0) {
      if (errno != ENOENT) return false;
      if (!may_create) return true;  // nothing to delete is no failure
      const Outcome made = create(dir.fd, name, text, edit, stored);
      if (made == Outcome::kExists) continue;
      return made == Outcome::kDone;
    }
    struct stat held, named;
    if (!lock(fd.fd, LOCK_EX)) return false;
    if (fstat(fd.fd, &held) == 0 && fstatat(dir.fd, name.c_str(), &named, 0) == 0 &&
        same_inode(held, named))
      return edit_existing(dir.fd, name, fd.fd, text, edit, stored);
  }
  return false;
}

}  // namespace kw::ini
