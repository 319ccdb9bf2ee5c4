#include "file_create.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "attributes.h"
#include "block_write.h"
#include "folder.h"
#include "temp_name.h"

namespace kw::ini {
namespace {

// Fills the new file `fd` with `text` and gives it the mode a plain creat()
// would: the umask's, or the whole kCreateMode where the folder's default ACL
// gave the file an ACL, whose mask it then sets. False (errno set) on failure.
bool fill_new(int fd, const std::string &text) {
  const mode_t mode = has_access_acl(fd) ? kCreateMode : kCreateMode & ~process_umask();
  return write_blocks(fd, text, nullptr, 0) && fsync(fd) == 0 && fchmod(fd, mode) == 0;
}

// Gives the file `temp` the name `name`, never over a file that has it:
// RENAME_NOREPLACE, else link() (the temporary name then goes), else, where
// the file system has neither, a rename once the name is seen free: the lock
// we hold keeps our own creators from racing there.
Outcome place_new(int dir, const char *temp, const char *name) {
  if (renameat2(dir, temp, dir, name, RENAME_NOREPLACE) == 0) return Outcome::kDone;
  if (errno == EEXIST) return Outcome::kExists;
  if (errno != EINVAL && errno != ENOSYS) return Outcome::kFailed;
  if (linkat(dir, temp, dir, name, 0) == 0) {
    unlinkat(dir, temp, 0);
    return Outcome::kDone;
  }
  if (errno == EEXIST) return Outcome::kExists;
  struct stat st;
  if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0) return Outcome::kExists;
  return renameat(dir, temp, dir, name) == 0 ? Outcome::kDone : Outcome::kFailed;
}

}  // namespace

Outcome create_file(int dir, const std::string &name, std::string &text, const Edit &edit,
                    FileStamp *stored) {
  text.clear();
  const EditResult result = edit(text);
  if (result != EditResult::kChanged)
    return result == EditResult::kUnchanged ? Outcome::kDone : Outcome::kFailed;
  TempFile temp;
  if (!temp.make(dir, name)) return Outcome::kFailed;
  const Outcome placed = fill_new(temp.file.fd, text)
                             ? place_new(dir, temp.name.c_str(), name.c_str())
                             : Outcome::kFailed;
  if (placed != Outcome::kDone) {
    temp.discard(dir);
    return placed;
  }
  if (!sync_folder(dir)) return Outcome::kFailed;
  struct stat st;
  if (stored && fstat(temp.file.fd, &st) == 0) *stored = stamp_of(st);
  return Outcome::kDone;
}

}  // namespace kw::ini
