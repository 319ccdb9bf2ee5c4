#ifndef KW_INI_FILE_LOCK_H
#define KW_INI_FILE_LOCK_H
// The writers' lock of one profile file, and the count that lets readers see an
// in-place write under way.
//
// The lock lives in a file of its own beside the profile, ".NAME.kwlock", that
// only those who may write the profile can open: a lock on the profile itself
// could be taken by anyone who may read it, and hold its writers for ever.
// Writers queue by ticket, so each gets its turn in the order it asked, and no
// wait is longer than kWriterWaitSeconds. The last writer out removes the lock
// file, so a folder holds no more than it did; one that ever saw an in-place
// write stays, as readers compare its in-place count across their read.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "../posix_io.h"  // Descriptor

namespace kw::ini {

// How long a writer waits for the writers queued before it, and a reader for an
// in-place write to end, before giving up (the public header states it).
constexpr int kWriterWaitSeconds = 5;

struct Deadline;

class WriterLock {
 public:
  WriterLock() = default;
  WriterLock(const WriterLock &) = delete;
  WriterLock &operator=(const WriterLock &) = delete;
  ~WriterLock() { release(); }

  // Waits for the turn of this writer of `name` in the folder `dir`. `file` is
  // the profile's lstat, or null when it is missing: a new lock file gets read
  // and write permission for exactly those who may write the profile. False
  // (errno set) when the lock file cannot be used or the wait ran out.
  bool take(int dir, const std::string &name, const struct stat *file);

  // Around a write into the profile `file` itself: readers who see the count
  // odd, or changed across their read, read again. The count is kept twice: in
  // the attribute kInPlaceAttribute of the profile, which a reader gets from
  // the descriptor it reads, and in the lock file's size, for file systems
  // without user attributes.
  bool begin_in_place(int file);
  void end_in_place(int file);

  // Ends the turn; the lock file goes when no one else waits and no in-place
  // write ever used it.
  void release();

 private:
  bool open_lock(const struct stat *file, Deadline &deadline);
  bool queue(Deadline &deadline);
  int dir_ = -1;
  std::string lock_name_;
  struct stat lock_stat_ {};
  posix::Descriptor lock_;
};

// The profile's own in-place count, as an extended attribute.
constexpr char kInPlaceAttribute[] = "user.kwendel.in_place";

// The in-place count of the open profile `fd`: 0 when it never had an
// in-place write, -1 when its file system keeps no user attributes.
std::int64_t in_place_mark(int fd);

// The in-place count of the profile at `path` (a folder-relative or absolute
// name, no symbolic link left to follow): odd while an in-place write is under
// way, -1 when no writer ever made a lock file there.
std::int64_t in_place_count(const std::string &path);

}  // namespace kw::ini

#endif
