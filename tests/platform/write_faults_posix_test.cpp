// The write path against system calls that fail the way odd file systems and
// bad disks make them fail. This program defines renameat2, renameat, linkat,
// fsync and fsetxattr itself, so the engine linked into it calls these, which
// pass each call on to the kernel unless a case asks for a failure. Linux only:
// the calls are the Linux engine's.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "concurrent_writers.h"
#include "platform.h"
#include "posix_folders.h"
#include "test_support.h"

namespace {

std::atomic<bool> g_no_noreplace{false};  // renameat2(RENAME_NOREPLACE): EINVAL
std::atomic<bool> g_no_links{false};      // linkat: EPERM
std::atomic<int> g_folder_fsync_errno{0};
std::atomic<int> g_rename_errno{0};
std::atomic<int> g_setxattr_errno{0};
std::atomic<bool> g_no_user_attributes{
    false};  // user.* attributes: ENOTSUP, as on some file systems
// The permission bits of the temporary file when it was fsynced and when it was renamed.
std::atomic<int> g_mode_at_fsync{-1}, g_mode_at_rename{-1};

bool is_temporary(const char *name) { return std::strstr(name, ".kwtmp") != nullptr; }

int mode_of(int dir, const char *name) {
  struct stat st;
  return fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? static_cast<int>(st.st_mode & 07777)
                                                           : -1;
}

}  // namespace

extern "C" {

int renameat2(int olddir, const char *oldname, int newdir, const char *newname, unsigned flags) {
  if ((flags & RENAME_NOREPLACE) && g_no_noreplace) {
    errno = EINVAL;
    return -1;
  }
  if (is_temporary(oldname)) g_mode_at_rename = mode_of(olddir, oldname);
  return static_cast<int>(syscall(SYS_renameat2, olddir, oldname, newdir, newname, flags));
}

int renameat(int olddir, const char *oldname, int newdir, const char *newname) {
  if (const int e = g_rename_errno) {
    errno = e;
    return -1;
  }
  if (is_temporary(oldname)) g_mode_at_rename = mode_of(olddir, oldname);
  return static_cast<int>(syscall(SYS_renameat2, olddir, oldname, newdir, newname, 0));
}

int linkat(int olddir, const char *oldname, int newdir, const char *newname, int flags) {
  if (g_no_links) {
    errno = EPERM;
    return -1;
  }
  return static_cast<int>(syscall(SYS_linkat, olddir, oldname, newdir, newname, flags));
}

int fsync(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode) && g_folder_fsync_errno) {
      errno = g_folder_fsync_errno;
      return -1;
    }
    char link[64], name[4096] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    if (S_ISREG(st.st_mode) && readlink(link, name, sizeof name - 1) > 0 && is_temporary(name))
      g_mode_at_fsync = static_cast<int>(st.st_mode & 07777);
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

int fsetxattr(int fd, const char *name, const void *value, size_t size, int flags) {
  if (g_no_user_attributes && std::strncmp(name, "user.", 5) == 0) {
    errno = ENOTSUP;
    return -1;
  }
  if (const int e = g_setxattr_errno) {
    errno = e;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsetxattr, fd, name, value, size, flags));
}

ssize_t fgetxattr(int fd, const char *name, void *value, size_t size) {
  if (g_no_user_attributes && std::strncmp(name, "user.", 5) == 0) {
    errno = ENOTSUP;
    return -1;
  }
  return syscall(SYS_fgetxattr, fd, name, value, size);
}

}  // extern "C"

namespace {

struct Faults {
  ~Faults() {
    g_no_noreplace = g_no_links = g_no_user_attributes = false;
    g_folder_fsync_errno = g_rename_errno = g_setxattr_errno = 0;
  }
};

ino_t inode_of(const std::string &path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_ino;
}

// Creators on a file system with neither RENAME_NOREPLACE nor hard links: each
// checks that the name is free and renames, and only the lock keeps two of them
// from both making the file.
TEST(WriteFaults, CreatorsWithoutNoReplaceOrLinksLoseNothing) {
  Faults faults;
  g_no_noreplace = g_no_links = true;
  const kwtest::Folder dir("nolinks");
  EXPECT_EQ(kwtest::rounds_losing_keys_among_creators(dir.path()), 0);
}

// The folder's fsync after the rename: an I/O error fails the write; a folder
// that cannot be synced at all does not.
TEST(WriteFaults, FolderSyncErrorFailsTheWrite) {
  const kwtest::Folder dir("dirsync");
  const std::string path = dir / "x.ini";
  kwtest::write_file(path, "[a]\r\nk=1\r\n");
  struct Case {
    int error;
    bool reported_ok;
  } const cases[] = {{EIO, false}, {ENOSPC, false}, {EINVAL, true}, {EBADF, true}};
  int round = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::strerror(c.error));
    Faults faults;
    g_folder_fsync_errno = c.error;
    const std::string value = "r" + std::to_string(++round);
    EXPECT_EQ(kw::plat::profile_write_string("a", "k", value.c_str(), path.c_str()), c.reported_ok);
    EXPECT_EQ(kw::plat::profile_write_string("a", "new", "1", (dir / "new.ini").c_str()),
              c.reported_ok)
        << "creating";
    unlink((dir / "new.ini").c_str());
  }
}

// A rename refused because the file is a mount point (a bind-mounted single
// file) or on another file system: the text goes in place.
TEST(WriteFaults, RenameRefusedForAMountPointWritesInPlace) {
  const kwtest::Folder dir("mounted");
  const std::string path = dir / "x.ini";
  for (const int error : {EBUSY, EXDEV}) {
    SCOPED_TRACE(std::strerror(error));
    kwtest::write_file(path, "[a]\r\nk=1\r\n");
    const ino_t inode = inode_of(path);
    Faults faults;
    g_rename_errno = error;
    ASSERT_TRUE(kw::plat::profile_write_string("a", "k", "22", path.c_str()));
    EXPECT_EQ(kwtest::read_file(path), "[a]\r\nk=22\r\n");
    EXPECT_EQ(inode_of(path), inode);
  }
}

// The temporary file is private while the text goes in and gets the file's mode
// only before its rename.
TEST(WriteFaults, TemporaryFileIsPrivateUntilItsRename) {
  const kwtest::Folder dir("private");
  const std::string path = dir / "x.ini";
  kwtest::write_file(path, "[a]\r\nk=1\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0664), 0);
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "replacing" : "creating");
    if (!existing) unlink(path.c_str());
    g_mode_at_fsync = g_mode_at_rename = -1;
    ASSERT_TRUE(kw::plat::profile_write_string("a", "k", "2", path.c_str()));
    EXPECT_EQ(g_mode_at_fsync.load(), 0600);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(g_mode_at_rename.load(), static_cast<int>(st.st_mode & 07777));
    if (existing) {
      EXPECT_EQ(st.st_mode & 07777, 0664u);
    }
  }
}

// Attributes that cannot be set on the new file: the rename would lose them, so
// the file is written in place and keeps them.
TEST(WriteFaults, AttributesThatCannotBeCopiedKeepTheFileInPlace) {
  const kwtest::Folder dir("xattr");
  const std::string path = dir / "x.ini";
  kwtest::write_file(path, "[a]\r\nk=1\r\n");
  if (setxattr(path.c_str(), "user.origin", "factory", 7, 0) != 0)
    GTEST_SKIP() << "this file system keeps no user attributes: " << std::strerror(errno);
  const ino_t inode = inode_of(path);
  Faults faults;
  g_setxattr_errno = ENOTSUP;
  ASSERT_TRUE(kw::plat::profile_write_string("a", "k", "2", path.c_str()));
  EXPECT_EQ(kwtest::read_file(path), "[a]\r\nk=2\r\n");
  EXPECT_EQ(inode_of(path), inode);
  char value[16] = {};
  EXPECT_EQ(getxattr(path.c_str(), "user.origin", value, sizeof value), 7);
  EXPECT_EQ(std::string(value), "factory");
}

// Where the file system keeps no user attributes, readers take the in-place
// count from the lock file: a reader still never sees an in-place write half done.
TEST(WriteFaults, ReaderWithoutUserAttributesNeverSeesAnInPlaceWriteHalfDone) {
  Faults faults;
  g_no_user_attributes = true;
  const kwtest::Folder dir("nomarks");
  const kwtest::MixedReads seen = kwtest::reads_during_in_place_writes(dir.path());
  EXPECT_EQ(seen.mixed, 0) << "of " << seen.reads << " reads";
}

}  // namespace
