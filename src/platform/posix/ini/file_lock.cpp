#include "file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include "../posix_io.h"
#include "folder.h"  // companion_name, process_umask

#include <cerrno>
#include <cstring>

// The lock file's bytes: the ticket counter is its text (8 bytes); its size past
// those 8 is the in-place count, which readers get from a stat by name without
// opening the file. Locks are open-file-description locks, so two threads of one
// process are two writers, and a writer that dies releases everything it held.
//
//   byte 0            guards the counter while a writer draws its ticket
//   byte 1            held by the one writer at work: mutual exclusion rests on
//                     this byte alone, so a counter someone spoiled costs order,
//                     never safety
//   kSlotBase + t     held by the writer with ticket t from drawing it to the end;
//                     its turn comes when no slot below its own is held
//
// The waits poll with short sleeps, since no lock call can wait with a time
// limit; only the next writer in line is ever ready, so polling loses no order.

namespace kw::ini {
namespace {

using posix::Descriptor;

// The slots start a page in, well clear of the counter and the two bytes.
constexpr off_t kGuardByte = 0, kOwnerByte = 1, kSlotBase = 4096;
// A counter at or past this was spoiled (no file sees 2^60 writers): start at 0.
constexpr std::uint64_t kMaxTicket = std::uint64_t{1} << 60;
constexpr off_t kCounterBytes = 8;
// Slots found held before a free one is drawn: a spoiled counter may lag the
// writers actually queued by a few, never by this many.
constexpr int kTicketTries = 64;
// Times the lock file may vanish under us (its last writer out removed it)
// before the write gives up: each is a writer that finished meanwhile.
constexpr int kReopenTries = 8;
// The longest pause between two looks at the lock: short beside a write.
constexpr long kLongestPauseNs = 500000;
std::int64_t monotonic_ns() { return posix::clock_ns(CLOCK_MONOTONIC); }

}  // namespace

struct Deadline {
  std::int64_t at = monotonic_ns() + std::int64_t{kWriterWaitSeconds} * posix::kNsPerSecond;
  long pause_ns = kShortest;
  // Sleeps a little longer each time, up to 0.5 ms, or the shortest time when
  // `soon`; false once the time is up.
  bool pause(bool soon = false) {
    if (monotonic_ns() >= at) return false;
    if (soon) pause_ns = kShortest;
    posix::sleep_ns(pause_ns);
    if (pause_ns < kLongestPauseNs) pause_ns *= 2;
    return true;
  }
  static constexpr long kShortest = 20000;
};

namespace {

struct flock range(short type, off_t start, off_t length) {
  struct flock l;
  std::memset(&l, 0, sizeof l);
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = start;
  l.l_len = length;
  return l;
}

// 1 taken, 0 held by someone else, -1 an error.
int try_lock(int fd, short type, off_t start, off_t length) {
  struct flock l = range(type, start, length);
  if (posix::retry_eintr([&] { return fcntl(fd, F_OFD_SETLK, &l); }) == 0) return 1;
  return errno == EAGAIN || errno == EACCES ? 0 : -1;
}

bool lock_by_deadline(int fd, off_t byte, Deadline &deadline) {
  for (;;) {
    const int got = try_lock(fd, F_WRLCK, byte, 1);
    if (got != 0) return got > 0;
    if (!deadline.pause()) {
      errno = ETIMEDOUT;
      return false;
    }
  }
}

// How many tickets before `ticket` a writer still holds its slot: 0 when none
// does (our turn), 1 when the one just before ours is at work, and so on.
std::uint64_t queued_before(int fd, std::uint64_t ticket) {
  if (ticket == 0) return 0;  // a length of 0 would mean "to the end"
  struct flock l = range(F_RDLCK, kSlotBase, static_cast<off_t>(ticket));
  if (fcntl(fd, F_OFD_GETLK, &l) != 0) return 0;  // the owner byte still excludes
  if (l.l_type == F_UNLCK) return 0;
  return ticket - static_cast<std::uint64_t>(l.l_start - kSlotBase);
}

// Read and write for the owner, and for group and others where they may write the profile.
mode_t lock_mode(mode_t profile) {
  constexpr mode_t kOwnerRw = S_IRUSR | S_IWUSR, kGroupRw = S_IRGRP | S_IWGRP,
                   kOthersRw = S_IROTH | S_IWOTH;
  return static_cast<mode_t>(kOwnerRw | ((profile & S_IWGRP) ? kGroupRw : 0) |
                             ((profile & S_IWOTH) ? kOthersRw : 0));
}

}  // namespace

namespace {

// Opens the lock file `name` in `dir`, making it with `mode` when it is
// missing. Gives the descriptor, with `made` telling whether we made it, or -1
// with errno set (EACCES: a lock file made a moment ago may still wait for
// its owner and mode).
int open_or_make(int dir, const char *name, mode_t mode, bool &made) {
  const int fd =
      openat(dir, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
  made = fd >= 0;
  if (made || errno != EEXIST) return fd;
  return openat(dir, name, O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// Gives the lock file `fd` (fstat `st`) the profile's owner and group and the
// mode `wanted`, where we may: the lock follows who may write the profile.
// Nothing fails here; a lock file left as it was still locks.
void fit_to_profile(int fd, const struct stat &st, const struct stat *file, mode_t wanted,
                    bool made) {
  const uid_t me = geteuid();
  if (file && (st.st_uid == me || me == 0)) {
    if (me == 0 && (st.st_uid != file->st_uid || st.st_gid != file->st_gid))
      (void)fchown(fd, file->st_uid, file->st_gid);
    else if (st.st_gid != file->st_gid)
      (void)fchown(fd, static_cast<uid_t>(-1), file->st_gid);  // may not be ours to give
    if ((st.st_mode & kPermissionBits) != wanted) (void)fchmod(fd, wanted);
  } else if (made && (st.st_mode & kPermissionBits) != wanted) {
    (void)fchmod(fd, wanted);  // the umask took more than the mode leaves out
  }
}

}  // namespace

bool WriterLock::open_lock(const struct stat *file, Deadline &deadline) {
  const mode_t wanted = lock_mode(file ? file->st_mode : kCreateMode & ~process_umask());
  struct stat &st = lock_stat_;
  for (;;) {
    bool made = false;
    lock_.reset(open_or_make(dir_, lock_name_.c_str(), wanted, made));
    if (lock_.fd < 0) {
      // The last writer out removed the lock file after our O_EXCL saw it
      // (make it again), or one made a moment ago still waits for its owner
      // and mode.
      if ((errno == ENOENT || errno == EACCES) && deadline.pause()) continue;
      return false;
    }
    const bool seen = fstat(lock_.fd, &st) == 0;
    // Removed by the last writer out since we opened it: make it again.
    if (seen && S_ISREG(st.st_mode) && st.st_nlink == 0 && deadline.pause()) continue;
    // A link, a device or a second name could make our writes land elsewhere.
    if (!seen || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
      lock_.reset();
      errno = EPERM;
      return false;
    }
    fit_to_profile(lock_.fd, st, file, wanted, made);
    return true;
  }
}

bool WriterLock::take(int dir, const std::string &name, const struct stat *file) {
  dir_ = dir;
  lock_name_ = companion_name(name, ".kwlock", 0);
  // The last writer out may have removed the lock file while we queued on it:
  // the turn counts only while the name still holds the file we locked.
  Deadline deadline;
  for (int attempt = 0; attempt < kReopenTries; ++attempt) {
    if (!open_lock(file, deadline) || !queue(deadline)) return false;
    struct stat named;
    if (fstatat(dir_, lock_name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == lock_stat_.st_dev && named.st_ino == lock_stat_.st_ino)
      return true;
    lock_.reset();
  }
  errno = EAGAIN;
  return false;
}

namespace {

// Where the file system has no open-file-description locks: a whole-file lock,
// which still excludes and times out, but keeps no order. True once held.
bool lock_whole_file(int fd, Deadline &deadline) {
  for (;;) {
    if (posix::retry_eintr([&] { return flock(fd, LOCK_EX | LOCK_NB); }) == 0) return true;
    if (errno != EWOULDBLOCK) return false;
    if (!deadline.pause()) {
      errno = ETIMEDOUT;
      return false;
    }
  }
}

// Draws this writer's ticket, with the guard byte held: the counter's value,
// or the next free slot past it when the counter was spoiled. Gives the
// slot's lock result (1 held, 0 none free, -1 an error) and releases the guard.
int draw_ticket(int fd, std::uint64_t &ticket) {
  ticket = 0;
  if (pread(fd, &ticket, sizeof ticket, 0) != static_cast<ssize_t>(sizeof ticket) ||
      ticket >= kMaxTicket)
    ticket = 0;
  // A slot already held means a spoiled counter: draw the next.
  int slot = 0;
  for (int tries = 0;
       tries < kTicketTries &&
       (slot = try_lock(fd, F_WRLCK, kSlotBase + static_cast<off_t>(ticket), 1)) == 0;
       ++tries)
    ++ticket;
  const int why = errno;
  const std::uint64_t next = ticket + 1;
  if (slot > 0) (void)pwrite(fd, &next, sizeof next, 0);  // a lost update costs order only
  struct flock guard = range(F_UNLCK, kGuardByte, 1);
  fcntl(fd, F_OFD_SETLK, &guard);
  if (slot <= 0) errno = slot < 0 ? why : ETIMEDOUT;
  return slot;
}

// Waits until no ticket before `ticket` is still queued, then takes the owner
// byte. False (errno set) once the deadline passes.
bool wait_for_turn(int fd, std::uint64_t ticket, Deadline &deadline) {
  // The next in line looks often, since the turn may come any moment; the
  // others back off.
  for (std::uint64_t ahead; (ahead = queued_before(fd, ticket)) != 0;)
    if (!deadline.pause(ahead == 1)) {
      errno = ETIMEDOUT;
      return false;
    }
  return lock_by_deadline(fd, kOwnerByte, deadline);
}

}  // namespace

bool WriterLock::queue(Deadline &deadline) {
  const int fd = lock_.fd;
  // Feature probe: a file system without these locks gets whole-file locks.
  const int probe = try_lock(fd, F_WRLCK, kGuardByte, 1);
  const bool unsupported = probe < 0 && (errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS);
  std::uint64_t ticket = 0;
  const bool turn = unsupported
                        ? lock_whole_file(fd, deadline)
                        : probe >= 0 && (probe > 0 || lock_by_deadline(fd, kGuardByte, deadline)) &&
                              draw_ticket(fd, ticket) > 0 && wait_for_turn(fd, ticket, deadline);
  if (!turn) lock_.reset();
  return turn;
}

void WriterLock::release() {
  if (lock_.fd < 0) return;
  struct stat st;
  struct flock others = range(F_RDLCK, 0, 0);  // any byte another writer holds
  if (fstat(lock_.fd, &st) == 0 && st.st_size <= kCounterBytes &&
      fcntl(lock_.fd, F_OFD_GETLK, &others) == 0 && others.l_type == F_UNLCK) {
    struct stat named;
    if (fstatat(dir_, lock_name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == st.st_dev && named.st_ino == st.st_ino)
      unlinkat(dir_, lock_name_.c_str(), 0);
  }
  lock_.reset();
}

bool WriterLock::begin_in_place(int file) {
  struct stat st;
  if (fstat(lock_.fd, &st) != 0) return false;
  const off_t count = st.st_size > kCounterBytes ? st.st_size - kCounterBytes : 0;
  // Odd already: an in-place write that never ended; stay odd, but another value.
  if (ftruncate(lock_.fd, kCounterBytes + count + ((count & 1) ? 2 : 1)) != 0) return false;
  const std::int64_t mark = in_place_mark(file);
  if (mark >= 0) {
    const std::int64_t odd = mark + ((mark & 1) ? 2 : 1);
    (void)fsetxattr(file, kInPlaceAttribute, &odd, sizeof odd, 0);  // the lock file still tells
  }
  return true;
}

void WriterLock::end_in_place(int file) {
  const std::int64_t mark = in_place_mark(file);
  if (mark > 0 && (mark & 1)) {
    const std::int64_t even = mark + 1;
    (void)fsetxattr(file, kInPlaceAttribute, &even, sizeof even, 0);
  }
  struct stat st;
  if (fstat(lock_.fd, &st) == 0 && st.st_size > kCounterBytes && ((st.st_size - kCounterBytes) & 1))
    (void)ftruncate(lock_.fd, st.st_size + 1);
}

std::int64_t in_place_mark(int fd) {
  std::int64_t mark = 0;
  const ssize_t got = fgetxattr(fd, kInPlaceAttribute, &mark, sizeof mark);
  if (got == static_cast<ssize_t>(sizeof mark)) return mark < 0 ? 1 : mark;
  if (got >= 0) return 1;  // not ours to read: take it as a write under way
  return errno == ENODATA ? 0 : -1;
}

std::int64_t in_place_count(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat st;
  if (name.empty() || stat((folder + companion_name(name, ".kwlock", 0)).c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode))
    return -1;
  return st.st_size > kCounterBytes ? st.st_size - kCounterBytes : 0;
}

}  // namespace kw::ini
