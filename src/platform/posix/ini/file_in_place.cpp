/*
 * Overwrites an open file between the lock's two in-place marks, holding its old bytes in memory
 * to undo a failed write.
 */
#include "file_in_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include "../posix_io.h"
#include "block_write.h"
#include "file_lock.h"

namespace kw::ini {

bool write_in_place(int fd, WriterLock &lock, const std::string &text, FileStamp *stored) {
  std::string old;
  if (lseek(fd, 0, SEEK_SET) != 0 || !posix::read_all(fd, old)) return false;
  // Nothing is written yet, so failing here leaves the file's bytes intact.
  if (!lock.begin_in_place(fd)) return false;
  const off_t old_size = static_cast<off_t>(old.size());
  struct stat now;
  const bool done =
      write_blocks(fd, text, &old, old_size) && fsync(fd) == 0 && fstat(fd, &now) == 0;
  if (!done && write_blocks(fd, old, &text, static_cast<off_t>(text.size())))
    fsync(fd);  // the old bytes fit the blocks the file already had
  // Runs after a failed write too: a count left odd tells readers a write is still under way.
  lock.end_in_place(fd);
  if (done && stored) *stored = stamp_of(now);
  return done;
}

}  // namespace kw::ini
