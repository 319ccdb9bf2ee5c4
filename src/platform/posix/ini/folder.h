#ifndef KW_INI_FOLDER_H
#define KW_INI_FOLDER_H
// The folder a write lands in: opened once, every name anchored to it, and
// synced after a new name; which names in it are trusted, the names the
// engine keeps beside a profile, and the mode a new file there gets.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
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

// ".NAME" + tag, with NAME cut so that the whole name fits NAME_MAX even with
// `reserve` more characters after it.
std::string companion_name(const std::string &name, const char *tag, std::size_t reserve);

// The mode a plain creat() asks for, which the umask then cuts.
constexpr mode_t kCreateMode = 0666;
// The permission bits of a mode.
constexpr mode_t kPermissionBits = 0777;

// The process's umask, read without changing it (umask() would, for every
// thread at once); 022 where the kernel does not show it.
mode_t process_umask();

// True when the folder is sticky and writable by all, as /tmp is: there, as the
// kernel's own rule for such folders has it, a name is trusted only when its
// owner is the writer or the folder's owner.
bool shared_sticky(const struct stat &folder);
bool trusted_in(const struct stat &entry, const struct stat &folder);

}  // namespace kw::ini

#endif
