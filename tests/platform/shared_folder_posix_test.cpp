// The Linux engine's writes where other users share the folder or the file:
// planted links and files in sticky folders, terminals and FIFOs behind a link,
// locks held by readers and by stuck writers, planted temporary names, ACLs and
// attributes, readers during in-place writes, and a bind-mounted file. Most
// cases need root, to act as two other users or to mount; they skip otherwise.
// Linux only: owners, locks and mounts have no counterpart in the Windows calls.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "concurrent_writers.h"
#include "platform.h"
#include "posix/ini/file_lock.h"
#include "posix_folders.h"
#include "test_support.h"

namespace {

using kwtest::as_user;
using kwtest::Folder;
using kwtest::kNobody;
using kwtest::kOther;

bool write(const std::string &path, const char *key, const char *value) {
  return kw::plat::profile_write_string("s", key, value, path.c_str());
}

std::string read_key(const std::string &path, const char *key) {
  char buf[64] = {};
  kw::plat::profile_get_string("s", key, "", buf, sizeof buf, path.c_str());
  return buf;
}

// What a command prints, for getfacl.
std::string command_output(const std::string &command) {
  std::string out;
  if (FILE *p = popen(command.c_str(), "r")) {
    char chunk[256];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;) out.append(chunk, n);
    pclose(p);
  }
  return out;
}

#define NEEDS_ROOT() \
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as other users on shared files"

// Another user's link in a sticky folder open to all is not followed: neither to
// an existing file nor, dangling, to make one. The writer's own link, and the
// folder owner's, are.
TEST(SharedFolder, PlantedLinkInStickyFolderIsNotFollowed) {
  NEEDS_ROOT();
  Folder shared("sticky", 01777), secret("secret", 0700);
  const std::string target = secret / "root.ini", victim = shared / "victim.ini";
  kwtest::write_file(target, "[s]\r\nk=1\r\n");
  chmod(target.c_str(), 0600);
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "dangling link" : "link to a file");
    const std::string to = dangling ? secret / "new.ini" : target;
    ASSERT_EQ(as_user(kNobody, [&] { return symlink(to.c_str(), victim.c_str()) == 0 ? 0 : 1; }),
              0);
    EXPECT_FALSE(write(victim, "planted", "1"));
    EXPECT_EQ(kwtest::read_file(target), "[s]\r\nk=1\r\n");
    EXPECT_FALSE(kwtest::file_exists(secret / "new.ini"));
    unlink(victim.c_str());
  }
  // The writer's own link is followed.
  ASSERT_EQ(symlink(target.c_str(), victim.c_str()), 0);
  EXPECT_TRUE(write(victim, "own", "1"));
  EXPECT_EQ(read_key(target, "own"), "1");
  unlink(victim.c_str());
  // So is a link of the folder's owner, here a user's own sticky folder.
  Folder users("users_sticky", 01777, kNobody), open_to_all("open", 0777);
  const std::string reachable = open_to_all / "shared.ini";
  kwtest::write_file(reachable, "[s]\r\nk=1\r\n");
  chmod(reachable.c_str(), 0666);
  ASSERT_EQ(
      as_user(kNobody,
              [&] { return symlink(reachable.c_str(), (users / "v.ini").c_str()) == 0 ? 0 : 1; }),
      0);
  EXPECT_EQ(as_user(kOther, [&] { return write(users / "v.ini", "folder_owner", "1") ? 0 : 1; }),
            0);
  EXPECT_EQ(read_key(reachable, "folder_owner"), "1");
}

// A file another user made first in a sticky folder open to all is refused:
// nothing of ours goes into it, and it stays theirs.
TEST(SharedFolder, SquattedFileInStickyFolderIsRefused) {
  NEEDS_ROOT();
  Folder shared("squat", 01777);
  const std::string victim = shared / "victim.ini";
  ASSERT_EQ(as_user(kNobody,
                    [&] {
                      kwtest::write_file(victim, "[s]\r\nadmin=1\r\n");
                      return chmod(victim.c_str(), 0666);
                    }),
            0);
  EXPECT_FALSE(write(victim, "secret", "hunter2"));
  EXPECT_EQ(kwtest::read_file(victim), "[s]\r\nadmin=1\r\n");
  // Any writer, not only root: a third user may not write it either.
  EXPECT_NE(as_user(kOther, [&] { return write(victim, "k", "v") ? 0 : 1; }), 0);
  // In a folder that is not sticky, the same file is written (in place: it is not ours).
  Folder plain("plain", 0777);
  ASSERT_EQ(as_user(kNobody,
                    [&] {
                      kwtest::write_file(plain / "x.ini", "[s]\r\nadmin=1\r\n");
                      return chmod((plain / "x.ini").c_str(), 0666);
                    }),
            0);
  EXPECT_EQ(as_user(kOther, [&] { return write(plain / "x.ini", "k", "v") ? 0 : 1; }), 0);
}

// A link to a terminal: refused before anything is read or written, and a
// session leader does not get it as its controlling terminal.
TEST(SharedFolder, LinkToATerminalIsRefusedAndNotTaken) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
    GTEST_SKIP() << "no pseudo-terminals here";
  Folder dir("tty", 0755);
  const std::string link = dir / "x.ini";
  ASSERT_EQ(symlink(ptsname(master), link.c_str()), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setsid() < 0) _exit(10);
    if (kw::plat::profile_write_string("s", "k", "v", link.c_str())) _exit(11);
    const int tty = open("/dev/tty", O_RDONLY | O_NOCTTY);
    _exit(tty >= 0 ? 12 : 0);  // a controlling terminal was taken
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  fcntl(master, F_SETFL, O_NONBLOCK);
  char echoed[16];
  EXPECT_LE(read(master, echoed, sizeof echoed), 0) << "something was written to the terminal";
  close(master);
}

// A reader's lock on the file, however long it is held, does not hold a writer.
TEST(SharedFolder, ReadersLockDoesNotHoldWriters) {
  NEEDS_ROOT();
  Folder dir("readlock", 0755);
  const std::string path = dir / "x.ini";
  kwtest::write_file(path, "[s]\r\nk=1\r\n");
  chmod(path.c_str(), 0644);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(1);
    const int fd = open(path.c_str(), O_RDONLY);
    struct flock l {};
    l.l_type = F_RDLCK;
    l.l_whence = SEEK_SET;
    const bool locked = fd >= 0 && flock(fd, LOCK_SH) == 0 && fcntl(fd, F_OFD_SETLK, &l) == 0;
    const char c = locked ? 'y' : 'n';
    if (::write(ready[1], &c, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  // In a child with an alarm: a writer held by the reader would wait for ever.
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    alarm(kw::ini::kWriterWaitSeconds);
    _exit(write(path, "k", "2") ? 0 : 1);
  }
  int status = 0;
  waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(read_key(path, "k"), "2");
  kill(reader, SIGKILL);
  waitpid(reader, nullptr, 0);
}

// A writer that never lets go: the next one gives up after the stated wait, and
// writes again once the lock is free.
TEST(SharedFolder, StuckWriterHoldsOthersOnlyForTheStatedWait) {
  Folder dir("stuck", 0755);
  const std::string path = dir / "x.ini";
  kwtest::write_file(path, "[s]\r\nk=1\r\n");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int folder = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    struct stat st;
    stat(path.c_str(), &st);
    kw::ini::WriterLock lock;
    const char c = lock.take(folder, "x.ini", &st) ? 'y' : 'n';
    if (::write(ready[1], &c, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(write(path, "k", "2"));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::seconds(kw::ini::kWriterWaitSeconds));
  EXPECT_LT(waited, std::chrono::seconds(kw::ini::kWriterWaitSeconds + 3));
  EXPECT_EQ(kwtest::read_file(path), "[s]\r\nk=1\r\n");
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(write(path, "k", "3"));
}

// Temporary names planted by another user, which the writer may not remove,
// cost a write nothing: they are not listed, opened or locked.
TEST(SharedFolder, PlantedTemporaryNamesDoNotSlowWrites) {
  NEEDS_ROOT();
  Folder dir("planted", 01777);
  const std::string path = dir / "x.ini";
  ASSERT_EQ(as_user(kOther,
                    [&] {
                      kwtest::write_file(path, "[s]\r\nk=1\r\n");
                      return chmod(path.c_str(), 0644);
                    }),
            0);
  ASSERT_EQ(as_user(kNobody,
                    [&] {
                      char name[64];
                      for (int i = 0; i < 100000; ++i) {
                        std::snprintf(name, sizeof name, "/.x.ini.kwtmp.P%05d", i);
                        const int fd = open((dir.path() + name).c_str(), O_CREAT | O_WRONLY, 0644);
                        if (fd < 0) return 1;
                        close(fd);
                      }
                      return 0;
                    }),
            0);
  // Each write as the file's owner takes a few milliseconds; one that visits
  // 100,000 names takes most of a second.
  EXPECT_EQ(
      as_user(kOther,
              [&] {
                for (int i = 0; i < 3; ++i) {
                  const auto start = std::chrono::steady_clock::now();
                  if (!write(path, "k", std::to_string(i).c_str())) return 1;
                  if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300))
                    return 2;
                }
                return 0;
              }),
      0);
}

// A POSIX ACL (whose mask shows as the group bits) and user attributes survive a
// write, and the owning group gains nothing.
TEST(SharedFolder, AclAndAttributesAreKept) {
  Folder dir("acl", 0755);
  const std::string path = dir / "x.ini";
  kwtest::write_file(path, "[s]\r\nk=1\r\n");
  chmod(path.c_str(), 0640);
  const std::string set = "setfacl -m u:65534:rw '" + path + "' 2>/dev/null";
  if (std::system(set.c_str()) != 0) GTEST_SKIP() << "no setfacl, or no ACLs on this file system";
  if (setxattr(path.c_str(), "user.origin", "factory", 7, 0) != 0)
    GTEST_SKIP() << "no user attributes on this file system";
  const std::string acl_before = command_output("getfacl -cp '" + path + "'");
  struct stat before {};
  stat(path.c_str(), &before);
  ASSERT_TRUE(write(path, "k", "2"));
  EXPECT_EQ(read_key(path, "k"), "2");
  EXPECT_EQ(command_output("getfacl -cp '" + path + "'"), acl_before);
  struct stat after {};
  stat(path.c_str(), &after);
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  char value[16] = {};
  EXPECT_EQ(getxattr(path.c_str(), "user.origin", value, sizeof value), 7);
}

// A file with a second name is written in place; a reader meanwhile sees the
// old text or the new, never new lines before the old tail.
TEST(SharedFolder, ReaderNeverSeesAnInPlaceWriteHalfDone) {
  Folder dir("mix", 0755);
  const kwtest::MixedReads seen = kwtest::reads_during_in_place_writes(dir.path());
  EXPECT_EQ(seen.mixed, 0) << "of " << seen.reads << " reads";
}

// A file that is a mount point of its own, as a container's single-file volume:
// a rename over it cannot work, so it is written in place.
TEST(SharedFolder, BindMountedFileIsWrittenInPlace) {
  NEEDS_ROOT();
  Folder dir("bind", 0755);
  const std::string path = dir / "x.ini", source = dir / "volume.ini";
  kwtest::write_file(path, "");
  kwtest::write_file(source, "[s]\r\nk=1\r\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(source.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
      _exit(77);
    _exit(write(path, "k", "2") && read_key(path, "k") == "2" ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(kwtest::read_file(source), "[s]\r\nk=2\r\n");
}

}  // namespace
