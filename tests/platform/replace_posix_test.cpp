// How the Linux engine's write lands on disk: creation that no kill can spoil,
// temporary files of dead writers removed, owner, group and hard links kept, and
// the stamp of what was written. Linux only: fork, kill, owners and flock have no
// counterpart in the Windows calls.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "concurrent_writers.h"
#include "platform.h"
#include "posix/ini/file_replace.h"
#include "posix_folders.h"
#include "test_support.h"

namespace {

using kw::ini::EditResult;
using kw::ini::FileStamp;
using kwtest::as_user;
using kwtest::Folder;
using kwtest::kNobody;
using kwtest::kOther;
using kwtest::temporary_files;

struct stat stat_of(const std::string &path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(ReplacePosix, KilledCreatorLeavesNoFileOrAWholeOne) {
  Folder dir("create");
  const std::string path = dir / "new.ini";
  const std::string whole = "[s]\r\nk=v\r\n";
  std::mt19937 random(13);
  for (int round = 0; round < 300; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) {
        kw::plat::profile_write_string("s", "k", "v", path.c_str());
        unlink(path.c_str());
      }
    }
    usleep(random() % 3000);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (kwtest::file_exists(path)) {
      ASSERT_EQ(kwtest::read_file(path), whole) << "after kill " << round;
    }
  }
  unlink(path.c_str());
  ASSERT_TRUE(kw::plat::profile_write_string("s", "k", "v", path.c_str()));
  EXPECT_EQ(kwtest::read_file(path), whole);
  EXPECT_EQ(temporary_files(dir.path()), std::vector<std::string>{})
      << "dead writers' files remain";
}

// Writers that all find the file missing: one creates it, the others edit what it made.
TEST(ReplacePosix, RacingCreatorsLoseNothing) {
  Folder dir("racing");
  EXPECT_EQ(kwtest::rounds_losing_keys_among_creators(dir.path()), 0);
  EXPECT_EQ(temporary_files(dir.path()), std::vector<std::string>{});
}

// Under the writers' lock every temporary file of the target is a dead
// writer's, whoever holds a lock on it: the next write removes it, and a
// creator's second name of the file (link() without RENAME_NOREPLACE) with it.
// Names of other shapes are not looked for, so cost a write nothing.
TEST(ReplacePosix, DeadWritersTemporaryFileGoesOtherNamesStay) {
  Folder dir("leftovers");
  const std::string path = dir / "x.ini";
  for (const bool second_name : {false, true}) {
    SCOPED_TRACE(second_name ? "second name of the file" : "half-written file");
    kwtest::write_file(path, "[a]\r\nk=1\r\n");
    const std::string leftover = dir / ".x.ini.kwtmp";
    if (second_name) ASSERT_EQ(link(path.c_str(), leftover.c_str()), 0);
    else kwtest::write_file(leftover, "half");
    kwtest::write_file(dir / ".x.ini.kwtmp.Other1", "half");
    // Someone who may read it holds a shared lock, as a live writer once did.
    const int held = open(leftover.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_SH), 0);

    ASSERT_TRUE(kw::plat::profile_write_string("a", "k", "2", path.c_str()));
    EXPECT_EQ(kwtest::read_file(path), "[a]\r\nk=2\r\n");
    EXPECT_FALSE(kwtest::file_exists(leftover));
    EXPECT_TRUE(kwtest::file_exists(dir / ".x.ini.kwtmp.Other1"));
    EXPECT_EQ(stat_of(path).st_nlink, 1u);
    close(held);
    unlink((dir / ".x.ini.kwtmp.Other1").c_str());
  }
}

TEST(ReplacePosix, RootKeepsTheOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  Folder dir("owner");
  const std::string path = dir / "x.ini";
  kwtest::write_file(path, "[a]\r\nk=1\r\n");
  ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(kw::plat::profile_write_string("a", "k", "2", path.c_str()));
  const struct stat st = stat_of(path);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(kwtest::read_file(path), "[a]\r\nk=2\r\n");
}

// A folder whose set-group-ID bit gives new files its own group: the file keeps
// the group it had, and the new file never carried the folder's group with the
// file's group bits.
TEST(ReplacePosix, SetGroupIdFolderKeepsTheFilesGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give the folder a group it is not in";
  Folder dir("setgid", 02775);
  ASSERT_EQ(chown(dir.path().c_str(), 0, kNobody), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 02775), 0);
  const std::string path = dir / "x.ini";
  kwtest::write_file(path, "[a]\r\nk=1\r\n");
  ASSERT_EQ(chown(path.c_str(), 0, getegid()), 0);
  ASSERT_EQ(chmod(path.c_str(), 0660), 0);
  ASSERT_TRUE(kw::plat::profile_write_string("a", "k", "2", path.c_str()));
  const struct stat st = stat_of(path);
  EXPECT_EQ(st.st_gid, getegid());
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  EXPECT_EQ(kwtest::read_file(path), "[a]\r\nk=2\r\n");
  EXPECT_EQ(temporary_files(dir.path()), std::vector<std::string>{});
}

TEST(ReplacePosix, AnotherUsersWritableFileIsWrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to set up files of two other users";
  // In a sticky folder the writer may not rename over the file; elsewhere the
  // rename would make the file the writer's. (A shared sticky folder trusts the
  // file only as its owner's folder.)
  for (const mode_t folder_mode : {01777, 0777}) {
    SCOPED_TRACE(folder_mode == 01777 ? "sticky folder" : "plain folder");
    Folder dir("others", folder_mode);
    ASSERT_EQ(chown(dir.path().c_str(), kOther, kOther), 0);
    const std::string path = dir / "x.ini";
    kwtest::write_file(path, "[a]\r\nk=1\r\n");
    ASSERT_EQ(chown(path.c_str(), kOther, kOther), 0);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    const ino_t inode = stat_of(path).st_ino;
    EXPECT_EQ(as_user(kNobody,
                      [&] {
                        return kw::plat::profile_write_string("a", "k", "22", path.c_str()) ? 0 : 1;
                      }),
              0)
        << "the write failed";
    EXPECT_EQ(kwtest::read_file(path), "[a]\r\nk=22\r\n");
    const struct stat st = stat_of(path);
    EXPECT_EQ(st.st_uid, kOther);
    EXPECT_EQ(st.st_gid, kOther);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(temporary_files(dir.path()), std::vector<std::string>{});
  }
}

TEST(ReplacePosix, HardLinkedFileKeepsItsNames) {
  Folder dir("links");
  const std::string a = dir / "a.ini", b = dir / "b.ini";
  kwtest::write_file(a, "[a]\r\nk=1\r\nold=a longer line that goes\r\n");
  ASSERT_EQ(link(a.c_str(), b.c_str()), 0);
  ASSERT_TRUE(kw::plat::profile_write_string("a", "k", "22", a.c_str()));
  EXPECT_EQ(kwtest::read_file(b), "[a]\r\nk=22\r\nold=a longer line that goes\r\n");
  ASSERT_TRUE(kw::plat::profile_write_string("a", "old", nullptr, b.c_str()));  // shrinks
  EXPECT_EQ(kwtest::read_file(a), "[a]\r\nk=22\r\n");
  EXPECT_EQ(kwtest::read_file(b), "[a]\r\nk=22\r\n");
  EXPECT_EQ(stat_of(a).st_ino, stat_of(b).st_ino);
  EXPECT_EQ(stat_of(a).st_nlink, 2u);
  EXPECT_EQ(temporary_files(dir.path()), std::vector<std::string>{});
}

TEST(ReplacePosix, FailedInPlaceWriteKeepsTheOldText) {
  Folder dir("inplace_full");
  const std::string a = dir / "a.ini", b = dir / "b.ini";
  const std::string original = "[a]\r\nk=1\r\nz=2\r\n";
  kwtest::write_file(a, original);
  ASSERT_EQ(link(a.c_str(), b.c_str()), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {40, 40};  // the file may not grow past 40 bytes
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string value(100, 'v');
    _exit(kw::plat::profile_write_string("a", "k", value.c_str(), a.c_str()) ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write did not fail";
  EXPECT_EQ(kwtest::read_file(a), original);
  EXPECT_EQ(kwtest::read_file(b), original);
}

// The stamp of a write is that of the file it made, even while someone else
// keeps renaming files of another size over the name.
TEST(ReplacePosix, StoredStampIsTheWrittenFile) {
  Folder dir("stamp");
  const std::string path = dir / "x.ini", other = dir / "other.ini";
  kwtest::write_file(path, "[a]\r\nk=0\r\n");
  std::string text;
  FileStamp stored;
  auto set_to = [](std::string value) {
    return [value](std::string &t) {
      t = "[a]\r\nk=" + value + "\r\n";
      return EditResult::kChanged;
    };
  };
  ASSERT_TRUE(kw::ini::replace_file(path.c_str(), false, text, set_to("1"), &stored));
  EXPECT_EQ(text, "[a]\r\nk=1\r\n");
  EXPECT_TRUE(stored == kw::ini::stamp_of(stat_of(path))) << "differs from the file as it stands";

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string foreign = "[a]\r\nk=" + std::string(200, 'f') + "\r\n";
    for (;;) {
      kwtest::write_file(other, foreign);
      rename(other.c_str(), path.c_str());
    }
  }
  int written = 0, foreign_stamps = 0;
  for (int i = 0; i < 300; ++i) {
    if (!kw::ini::replace_file(path.c_str(), false, text, set_to(std::to_string(i)), &stored))
      continue;
    ++written;
    foreign_stamps += static_cast<std::size_t>(stored.size) != text.size();
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_GT(written, 0);
  EXPECT_EQ(foreign_stamps, 0) << "of " << written << " writes";
}

TEST(ReplacePosix, EditOutcomes) {
  Folder dir("outcomes");
  const std::string path = dir / "x.ini", missing = dir / "missing.ini";
  kwtest::write_file(path, "[a]\r\nk=1\r\n");
  const ino_t inode = stat_of(path).st_ino;
  std::string text;
  auto replace = [&text](const std::string &file, bool may_create, EditResult r) {
    FileStamp stored;
    return kw::ini::replace_file(
        file.c_str(), may_create, text, [r](std::string &) { return r; }, &stored);
  };
  EXPECT_TRUE(replace(path, true, EditResult::kUnchanged));
  EXPECT_EQ(text, "[a]\r\nk=1\r\n");
  EXPECT_FALSE(replace(path, true, EditResult::kRefused));
  EXPECT_EQ(stat_of(path).st_ino, inode) << "nothing is written";
  EXPECT_TRUE(replace(missing, false, EditResult::kChanged)) << "nothing to delete is no failure";
  EXPECT_FALSE(kwtest::file_exists(missing));
  EXPECT_FALSE(replace(missing, true, EditResult::kRefused));
  EXPECT_FALSE(kwtest::file_exists(missing));
  EXPECT_FALSE(replace("", true, EditResult::kChanged));
  EXPECT_FALSE(replace(dir / "no/such.ini", true, EditResult::kChanged));
  EXPECT_EQ(temporary_files(dir.path()), std::vector<std::string>{});
}

}  // namespace

namespace {

// A sparse file keeps its holes through a write, renamed or in place.
TEST(ReplacePosix, HolesStayHoles) {
  Folder dir("sparse");
  constexpr off_t kHole = 64 << 20;
  for (const bool in_place : {false, true}) {
    SCOPED_TRACE(in_place ? "in place" : "renamed");
    const std::string path = dir / (in_place ? "b.ini" : "a.ini");
    kwtest::write_file(path, "[s]\r\nk=1\r\n");
    const std::string tail = "\r\n[t]\r\nx=1\r\n";
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), kHole), static_cast<ssize_t>(tail.size()));
    close(fd);
    if (in_place) {
      ASSERT_EQ(link(path.c_str(), (dir / "second.ini").c_str()), 0);
    }
    ASSERT_TRUE(kw::plat::profile_write_string("s", "k", "2", path.c_str()));
    const struct stat st = stat_of(path);
    EXPECT_EQ(st.st_size, kHole + static_cast<off_t>(tail.size()));
    EXPECT_LT(st.st_blocks * 512, 1 << 20) << "the holes were filled";
    char value[8] = {};
    kw::plat::profile_get_string("t", "x", "", value, sizeof value, path.c_str());
    EXPECT_STREQ(value, "1");
  }
}

}  // namespace
