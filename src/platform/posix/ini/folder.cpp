#include "folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kw::ini {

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

}  // namespace kw::ini
