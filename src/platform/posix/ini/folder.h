#ifndef KW_INI_FOLDER_H
#define KW_INI_FOLDER_H
// The folder a write lands in: opened once, every name anchored to it, and
// synced after a new name.
#include <string>

#include "../posix_io.h"  // Descriptor

namespace kw::ini {

// Opens the folder `path`. Gives: a descriptor that can be fsynced where we
// may read the folder, else an O_PATH one that still anchors every name to
// it; -1 (errno set) for a missing folder or anything but a folder.
posix::Descriptor open_folder(const std::string &path);

// After a rename the new name must survive a crash. Gives: true once the
// folder `dir` is synced, or when it cannot be synced at all (opened O_PATH:
// EBADF; a file system without it: EINVAL); false on any other failure, which
// fails the write.
bool sync_folder(int dir);

}  // namespace kw::ini

#endif
