// What the Linux engine adds on disk: atomic replace, writers serialised across
// processes, permissions and symbolic links kept. Linux only: fork, kill and
// POSIX permissions have no counterpart in the Windows calls.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform.h"
#include "posix_folders.h"
#include "test_support.h"

namespace {

using kwtest::read_string;

// Kills and reaps a forked endless writer however the test ends: one left
// running after a failed assertion holds the test runner's output open.
class WriterProcess {
 public:
  explicit WriterProcess(pid_t pid) : pid_(pid) {}
  ~WriterProcess() { stop(); }
  WriterProcess(const WriterProcess &) = delete;
  WriterProcess &operator=(const WriterProcess &) = delete;
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_;
};

// Writers of one file at once, each writing keys of its own: every key lands,
// as each writer gets its turn however many others write.
void write_distinct_keys(const std::string &path, int writer, int keys, std::atomic<int> *failed) {
  for (int k = 0; k < keys; ++k) {
    const std::string key = "p" + std::to_string(writer) + "k" + std::to_string(k);
    const std::string value = std::to_string(writer * 1000 + k);
    if (!kw::plat::profile_write_string(writer % 2 ? "odd" : "even", key.c_str(), value.c_str(),
                                        path.c_str()))
      ++*failed;
  }
}

void expect_every_key(const std::string &path, int writers, int keys) {
  for (int p = 0; p < writers; ++p)
    for (int k = 0; k < keys; ++k) {
      const std::string key = "p" + std::to_string(p) + "k" + std::to_string(k);
      ASSERT_EQ(read_string(path, p % 2 ? "odd" : "even", key.c_str()),
                std::to_string(p * 1000 + k))
          << key;
    }
  EXPECT_EQ(read_string(path, "shared", "seed"), "1");
}

TEST(DiskPosix, ManyProcessesWritingDistinctKeysLoseNothing) {
  constexpr int kProcesses = 16, kKeys = 500;
  kwtest::TempFile file(kwtest::unique_name("multiproc"));
  kwtest::write_file(file.path(), "[shared]\r\nseed=1\r\n");
  pid_t children[kProcesses];
  for (int p = 0; p < kProcesses; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      std::atomic<int> failed{0};
      write_distinct_keys(file.path(), p, kKeys, &failed);
      _exit(failed == 0 ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write reported failure";
  }
  expect_every_key(file.path(), kProcesses, kKeys);
}

TEST(DiskPosix, ManyThreadsWritingDistinctKeysLoseNothing) {
  constexpr int kThreads = 16, kKeys = 200;
  kwtest::TempFile file(kwtest::unique_name("multithread"));
  kwtest::write_file(file.path(), "[shared]\r\nseed=1\r\n");
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back(write_distinct_keys, file.path(), t, kKeys, &failed);
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(failed, 0);
  expect_every_key(file.path(), kThreads, kKeys);
}

TEST(DiskPosix, KilledWriterLeavesOldOrNewFileWhole) {
  // A folder of its own: a killed writer leaves its lock and temporary files.
  const kwtest::Folder dir("kwendel-crash");
  const std::string path = dir / "x.ini";
  std::string base;
  for (int k = 0; k < 4000; ++k)
    base += "key" + std::to_string(k) + "=value" + std::to_string(k) + "\r\n";
  const std::string tail = "[end]\r\nlast=1\r\n";
  kwtest::write_file(path, "[data]\r\n" + base + tail);
  for (int round = 0; round < 15; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i)
        kw::plat::profile_write_string("data", "counter", std::to_string(i).c_str(), path.c_str());
    }
    WriterProcess writer(child);
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * round));
    writer.stop();
    const std::string now = kwtest::read_file(path);
    ASSERT_GE(now.size(), tail.size());
    ASSERT_EQ(now.compare(now.size() - tail.size(), tail.size(), tail), 0) << "truncated file";
    ASSERT_EQ(now.find("[data]\r\n" + base), 0u) << "mixed file";
  }
  EXPECT_EQ(read_string(path, "data", "key3999"), "value3999");
}

TEST(DiskPosix, PermissionBitsKept) {
  // The new file is made with the old one's bits, and the umask (022 here)
  // cuts some of them, creation never sets the set-ID bits: both must come back.
  const mode_t before = umask(022);
  for (const mode_t mode : {0640, 0666, 0600, 0604, 02664, 04644}) {
    SCOPED_TRACE(mode);
    kwtest::TempFile file(kwtest::unique_name("mode"));
    kwtest::write_file(file.path(), "[a]\r\nk=1\r\n");
    ASSERT_EQ(chmod(file.path().c_str(), mode), 0);
    ASSERT_TRUE(kw::plat::profile_write_string("a", "k", "2", file.path().c_str()));
    struct stat st {};
    ASSERT_EQ(stat(file.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(kwtest::read_file(file.path()), "[a]\r\nk=2\r\n");
  }
  umask(before);
}

TEST(DiskPosix, NewFileGetsTheUmasksMode) {
  // A file the write creates is 0666 less the umask, like one made by open():
  // however its temporary file starts, that is the mode its name ends up with.
  // The umask is set in a child, as it holds for the whole process.
  for (const mode_t mask : {022, 027, 0, 077}) {
    SCOPED_TRACE(::testing::Message() << "umask 0" << std::oct << mask);
    kwtest::TempFile file(kwtest::unique_name("newmode"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      umask(mask);
      _exit(kw::plat::profile_write_string("a", "k", "1", file.path().c_str()) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write failed";
    struct stat st {};
    ASSERT_EQ(stat(file.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
    EXPECT_EQ(kwtest::read_file(file.path()), "[a]\r\nk=1\r\n");
  }
}

TEST(DiskPosix, WritesThroughSymbolicLink) {
  kwtest::TempFile target(kwtest::unique_name("target"));
  kwtest::TempFile link(kwtest::unique_name("link"));
  kwtest::write_file(target.path(), "[a]\r\nk=1\r\n");
  ASSERT_EQ(symlink(target.path().c_str(), link.path().c_str()), 0);
  ASSERT_TRUE(kw::plat::profile_write_string("a", "k", "2", link.path().c_str()));
  struct stat st {};
  ASSERT_EQ(lstat(link.path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(kwtest::read_file(target.path()), "[a]\r\nk=2\r\n");
}

TEST(DiskPosix, ReadOnlyFolderRefusesWrite) {
  const std::string dir = kwtest::beside_exe(kwtest::unique_name("rodir", ""));
  ASSERT_EQ(mkdir(dir.c_str(), 0555), 0);
  const std::string path = dir + "/x.ini";
  // Root writes through any permission, so the write is tried as nobody.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(kw::plat::profile_write_string("a", "k", "v", path.c_str()) ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail";
  EXPECT_FALSE(kwtest::file_exists(path));
  rmdir(dir.c_str());
}

TEST(DiskPosix, ReaderSeesWholeFiles) {
  const kwtest::Folder dir("kwendel-reader");  // the killed writer leaves its lock file
  const std::string path = dir / "x.ini";
  std::string body;
  for (int k = 0; k < 2000; ++k) body += "k" + std::to_string(k) + "=v\r\n";
  kwtest::write_file(path, "[a]\r\n" + body + "[z]\r\nend=1\r\n");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (int i = 0;; ++i)
      kw::plat::profile_write_string("a", "n", std::to_string(i).c_str(), path.c_str());
  }
  WriterProcess writer(child);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(read_string(path, "z", "end"), "1");
}

}  // namespace

// ---- the parse cache never serves a changed file ------------------------------------

namespace {

// Dates the file an hour back, so that the cache trusts it.
void make_old(const std::string &path) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Waits until the times the file shows now count as settled: well past the
// settle time of its stamps (a little over two seconds for whole seconds).
void wait_past_settle_time(const std::string &path) {
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  const bool whole_seconds = st.st_ctim.tv_nsec == 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(whole_seconds ? 2600 : 300));
}

TEST(ParseCache, InPlaceRewriteOfTheSameSizeIsSeen) {
  kwtest::TempFile file(kwtest::unique_name("cache_inplace"));
  kwtest::write_file(file.path(), "[a]\r\nk=v1\r\n");
  make_old(file.path());
  ASSERT_EQ(read_string(file.path(), "a", "k"), "v1");
  wait_past_settle_time(file.path());                   // the change time make_old renewed too
  ASSERT_EQ(read_string(file.path(), "a", "k"), "v1");  // compared once more: trusted now
  ASSERT_EQ(read_string(file.path(), "a", "k"), "v1");  // served from memory
  struct stat before {};
  stat(file.path().c_str(), &before);
  const int fd = open(file.path().c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, "v2", 2, 7), 2);
  close(fd);
  // Same size and the same modification time as before: only the change time differs.
  struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, file.path().c_str(), times, 0), 0);
  EXPECT_EQ(read_string(file.path(), "a", "k"), "v2");
}

TEST(ParseCache, ReplacedDeletedOrUnreadableFileIsSeen) {
  kwtest::TempFile file(kwtest::unique_name("cache_replace"));
  kwtest::TempFile other(kwtest::unique_name("cache_other"));
  kwtest::write_file(file.path(), "[a]\r\nk=v1\r\n");
  make_old(file.path());
  ASSERT_EQ(read_string(file.path(), "a", "k"), "v1");
  kwtest::write_file(other.path(), "[a]\r\nk=v3\r\n");
  make_old(other.path());
  ASSERT_EQ(rename(other.path().c_str(), file.path().c_str()), 0);
  EXPECT_EQ(read_string(file.path(), "a", "k"), "v3");
  make_old(file.path());
  ASSERT_EQ(read_string(file.path(), "a", "k"), "v3");
  ASSERT_EQ(unlink(file.path().c_str()), 0);
  EXPECT_EQ(read_string(file.path(), "a", "k"), "");
}

TEST(ParseCache, FileMadeUnreadableIsSeen) {
  // As nobody, so that the permission holds even when the tests run as root.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    char dir[] = "/tmp/kwendel-cache-XXXXXX";
    if (!mkdtemp(dir)) _exit(3);
    const std::string path = std::string(dir) + "/x.ini";
    kwtest::write_file(path, "[a]\r\nk=v1\r\n");
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    int status = read_string(path, "a", "k") == "v1" ? 0 : 4;
    chmod(path.c_str(), 0);
    if (status == 0 && read_string(path, "a", "k") != "") status = 5;
    unlink(path.c_str());
    rmdir(dir);
    _exit(status);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ParseCache, WriteThroughTheEngineIsSeen) {
  kwtest::TempFile file(kwtest::unique_name("cache_write"));
  kwtest::write_file(file.path(), "[a]\r\nk=v1\r\n");
  make_old(file.path());
  ASSERT_EQ(read_string(file.path(), "a", "k"), "v1");
  ASSERT_TRUE(kw::plat::profile_write_string("a", "k", "v2", file.path().c_str()));
  EXPECT_EQ(read_string(file.path(), "a", "k"), "v2");
}

}  // namespace

// ---- disk faults: a failed write leaves the file whole and no temporary file ----------

namespace {

// The checks of one case, made in a child process: each one that fails is
// named on a pipe to the test, which reports them all.
class Checks {
 public:
  explicit Checks(int fd) : fd_(fd) {}
  void operator()(bool ok, const char *what) const {
    if (ok) return;
    const std::string line = std::string(what) + "\n";
    if (::write(fd_, line.data(), line.size()) < 0) _exit(103);
  }

 private:
  int fd_;
};

struct FaultCase {
  const char *name;
  void (*run)(const std::string &dir, const Checks &check);
};

void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

const std::string kOriginal = "[a]\r\nk=1\r\n; keep me\r\n";

bool write_entry(const std::string &path, const char *value) {
  return kw::plat::profile_write_string("a", "k", value, path.c_str());
}
bool no_temporary_files(const std::string &dir) { return kwtest::temporary_files(dir).empty(); }

// A write of `value` to the file (holding kOriginal) that must fail, named
// `refused`, and what it must leave: the file's bytes, no temporary file.
void check_refused_write(const std::string &dir, const std::string &path, const char *value,
                         const char *refused, const Checks &check) {
  check(!write_entry(path, value), refused);
  check(kwtest::read_file(path) == kOriginal, "the file keeps its bytes");
  check(no_temporary_files(dir), "no temporary file is left");
}

void full_disk(const std::string &dir, const Checks &check) {
  const std::string path = dir + "/x.ini";
  kwtest::write_file(path, kOriginal);
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = {64, 64};  // the file may not grow past 64 bytes
  setrlimit(RLIMIT_FSIZE, &limit);
  check_refused_write(dir, path, std::string(200, 'v').c_str(),
                      "the write past the size limit fails", check);
  limit.rlim_cur = limit.rlim_max = RLIM_INFINITY;
  setrlimit(RLIMIT_FSIZE, &limit);
  check(write_entry(path, "2"), "a write works once there is room");
}

void permission_denied(const std::string &dir, const Checks &check) {
  const std::string path = dir + "/x.ini";
  kwtest::write_file(path, kOriginal);
  chmod(path.c_str(), 0444);
  check_refused_write(dir, path, "2", "the write to a read-only file fails", check);
  chmod(path.c_str(), 0644);
  check(write_entry(path, "2"), "a write works once the file may be written");
}

void file_replaced_by_folder(const std::string &dir, const Checks &check) {
  const std::string path = dir + "/x.ini";
  check(mkdir(path.c_str(), 0755) == 0, "the folder in the file's place is made");
  check(!write_entry(path, "2"), "the write to a folder fails");
  struct stat st {};
  check(stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode), "the folder stays a folder");
  check(no_temporary_files(dir), "no temporary file is left");
  char buf[8] = "x";
  kw::plat::profile_get_string("a", "k", nullptr, buf, sizeof buf, path.c_str());
  check(buf[0] == '\0', "a read of the folder writes the empty text");
  rmdir(path.c_str());
  check(write_entry(path, "2"), "a write works once the folder is gone");
}

void folder_removed_between_calls(const std::string &dir, const Checks &check) {
  const std::string sub = dir + "/sub", path = sub + "/x.ini";
  check(mkdir(sub.c_str(), 0755) == 0, "the folder is made");
  check(write_entry(path, "1"), "the first write works");
  unlink(path.c_str());
  rmdir(sub.c_str());
  check(!write_entry(path, "2"), "the write into the removed folder fails");
  struct stat st {};
  check(stat(sub.c_str(), &st) != 0, "the failed write creates no folder");
  check(mkdir(sub.c_str(), 0755) == 0, "the folder is made again");
  check(write_entry(path, "3"), "a write works in the new folder");
  check(kwtest::read_string(path, "a", "k", 8) == "3", "the last write reads back");
}

void read_only_folder_keeps_file(const std::string &dir, const Checks &check) {
  const std::string path = dir + "/x.ini";
  kwtest::write_file(path, kOriginal);
  chmod(dir.c_str(), 0555);
  check_refused_write(dir, path, "2", "the write in a read-only folder fails", check);
  chmod(dir.c_str(), 0755);
  check(write_entry(path, "2"), "a write works once the folder may be written");
}

const FaultCase kFaults[] = {{"full_disk", full_disk},
                             {"permission_denied", permission_denied},
                             {"file_replaced_by_folder", file_replaced_by_folder},
                             {"folder_removed_between_calls", folder_removed_between_calls},
                             {"read_only_folder_keeps_file", read_only_folder_keeps_file}};

// Runs the case in a child process as nobody (when root), in a fresh folder of
// its own; the names of the checks that failed, one a line.
std::string failed_checks(const FaultCase &c) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe to the child\n";
  const pid_t child = fork();
  if (child < 0) return "no child process\n";
  if (child == 0) {
    close(fds[0]);
    const Checks check(fds[1]);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      check(false, "the child becomes nobody");
      _exit(1);
    }
    char dir[] = "/tmp/kwendel-faults-XXXXXX";
    if (!mkdtemp(dir)) {
      check(false, "the child's folder is made");
      _exit(1);
    }
    c.run(dir, check);
    check(std::system((std::string("rm -rf ") + dir).c_str()) == 0,
          "the child's folder is removed");
    _exit(0);
  }
  close(fds[1]);
  std::string failed;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) failed.append(buf, n);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed += "the child ends normally\n";
  return failed;
}

class DiskFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(DiskFaults, FailedWriteLeavesTheFileWhole) {
  EXPECT_EQ(failed_checks(GetParam()), "") << "in case " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Table, DiskFaults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
