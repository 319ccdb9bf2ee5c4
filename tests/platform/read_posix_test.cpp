// What a read does with a file it must not wait on or cannot hold (a FIFO put
// at the name between the reader's stat and its open, files larger than the
// process may allocate), and what the read of one key does where the name is a
// link or holds no regular file. Linux only: FIFOs, renameat2 and address-space
// limits have no counterpart in the Windows calls.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform.h"
#include "test_support.h"

namespace {

std::string read_or(const std::string &path, const char *dflt) {
  char buf[64] = {};
  kw::plat::profile_get_string("a", "k", dflt, buf, sizeof buf, path.c_str());
  return buf;
}

// Waits for a child that may be stuck for ever: far longer than anything
// correct takes, then it is killed. True when it ended by itself with status 0.
testing::AssertionResult ended_well(pid_t child, int seconds) {
  int status = 0;
  for (int waited = 0; waited < seconds * 10; ++waited) {
    if (waitpid(child, &status, WNOHANG) == child) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return testing::AssertionSuccess();
      return testing::AssertionFailure() << "the child ended with status " << status
                                         << " (exit code " << WEXITSTATUS(status) << ")";
    }
    usleep(100000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return testing::AssertionFailure() << "still running after " << seconds << " s: a read blocked";
}

TEST(ReadPosix, FifoSwappedInAfterTheStatNeverBlocksTheReader) {
  kwtest::TempFile file(kwtest::unique_name("fifo_swap"));
  kwtest::TempFile fifo(kwtest::unique_name("fifo_swap_pipe"));
  kwtest::write_file(file.path(), "[a]\r\nk=v\r\n");
  ASSERT_EQ(mkfifo(fifo.path().c_str(), 0600), 0);
  EXPECT_EQ(read_or(fifo.path(), "none"), "none");  // a FIFO at the name from the start
  auto swap = [&] {
    return renameat2(AT_FDCWD, file.path().c_str(), AT_FDCWD, fifo.path().c_str(),
                     RENAME_EXCHANGE) == 0;
  };
  if (!swap()) GTEST_SKIP() << "this file system cannot exchange two names (RENAME_EXCHANGE)";
  ASSERT_TRUE(swap());
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The two names trade places without pause while this thread reads one of
    // them: some reads stat the file and then open the FIFO.
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      while (!stop.load()) swap();
    });
    int wrong = 0;
    for (int i = 0; i < 20000; ++i) {
      const std::string got = read_or(file.path(), "none");
      if (got != "v" && got != "none") ++wrong;
    }
    stop.store(true);
    swapper.join();
    _exit(wrong == 0 ? 0 : 1);
  }
  EXPECT_TRUE(ended_well(child, 60));
}

// Runs `body` in a child process whose address space may grow to `limit`
// bytes (counted from what it maps now when `from_now`); the child's exit
// status is the number of failed checks.
template <typename Body>
testing::AssertionResult in_child_with_limit(std::uint64_t limit, bool from_now, Body body) {
  pid_t child = fork();
  if (child < 0) return testing::AssertionFailure() << "fork failed";
  if (child == 0) {
    std::uint64_t used = 0;
    if (from_now) {
      unsigned long pages = 0;
      if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
      }
      if (pages == 0) _exit(100);
      used = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    }
    const struct rlimit cap = {used + limit, used + limit};
    if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(101);
    _exit(body());
  }
  return ended_well(child, 120);
}

// True where an address-space limit bounds what the process maps. qemu-user
// keeps RLIMIT_AS from the host (it would bound the emulator's own mappings),
// so under it the limit bounds nothing.
bool address_limit_holds() {
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const struct rlimit cap = {256 << 20, 256 << 20};
    if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(1);
    void *map = mmap(nullptr, std::size_t{512} << 20, PROT_NONE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    _exit(map == MAP_FAILED ? 0 : 1);
  }
  return ended_well(child, 60);
}
constexpr const char *kLimitIgnored =
    "the address-space limit bounds nothing here (qemu-user keeps RLIMIT_AS from the host)";

// A file of `size` bytes that starts with `text` and holds nothing on disk
// after it; false where the file system cannot keep such a hole. Made with the
// 64-bit calls whatever this build's off_t.
bool make_sparse(const std::string &path, const std::string &text, std::int64_t size) {
  kwtest::write_file(path, text);
  if (truncate64(path.c_str(), size) != 0) return false;
  struct stat64 st {};
  return stat64(path.c_str(), &st) == 0 && st.st_size == size && st.st_blocks * 512 < (16 << 20);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr const char *kNoAddressLimit = "a sanitizer maps far more address space than any limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr const char *kNoAddressLimit = "a sanitizer maps far more address space than any limit";
#else
constexpr const char *kNoAddressLimit = nullptr;
#endif
#else
constexpr const char *kNoAddressLimit = nullptr;
#endif

TEST(ReadPosix, FileIsHeldOnceWhileRead) {
  if (kNoAddressLimit) GTEST_SKIP() << kNoAddressLimit;
  if (!address_limit_holds()) GTEST_SKIP() << kLimitIgnored;
  constexpr std::int64_t kSize = std::int64_t{256} << 20;
  kwtest::TempFile file(kwtest::unique_name("held_once"));
  if (!make_sparse(file.path(), "[a]\r\nk=v\r\n", kSize))
    GTEST_SKIP() << "the test folder's file system cannot hold a sparse 256 MB file";
  // Room for the file once, with 96 MB to spare, and not for a second copy.
  EXPECT_TRUE(in_child_with_limit(static_cast<std::uint64_t>(kSize) + (96 << 20), true,
                                  [&] { return read_or(file.path(), "none") == "v" ? 0 : 1; }));
}

TEST(ReadPosix, FileTooLargeToHoldGivesTheDefault) {
  if (kNoAddressLimit) GTEST_SKIP() << kNoAddressLimit;
  if (!address_limit_holds()) GTEST_SKIP() << kLimitIgnored;
  kwtest::TempFile file(kwtest::unique_name("too_large"));
  if (!make_sparse(file.path(), "[a]\r\nk=v\r\n", std::int64_t{10} << 30))
    GTEST_SKIP() << "the test folder's file system cannot hold a sparse 10 GB file";
  EXPECT_TRUE(in_child_with_limit(std::uint64_t{4} << 30, false, [&] {
    int failed = 0;
    failed += read_or(file.path(), "none") != "none";
    failed += kw::plat::profile_get_int("a", "k", 7, file.path().c_str()) != 7;
    char names[16] = {1, 1, 1};
    kw::plat::profile_get_section_names(names, sizeof names, file.path().c_str());
    failed += names[0] != 0;  // the empty list
    return failed;
  }));
}

// A write to a file it cannot hold leaves the file as it was: the engine
// neither takes it for a missing one nor replaces it.
TEST(ReadPosix, FileTooLargeToHoldIsNotReplacedByAWrite) {
  if (kNoAddressLimit) GTEST_SKIP() << kNoAddressLimit;
  if (!address_limit_holds()) GTEST_SKIP() << kLimitIgnored;
  kwtest::TempFile file(kwtest::unique_name("too_large_write"));
  const std::int64_t size = std::int64_t{10} << 30;
  if (!make_sparse(file.path(), "[a]\r\nk=v\r\n", size))
    GTEST_SKIP() << "the test folder's file system cannot hold a sparse 10 GB file";
  EXPECT_TRUE(in_child_with_limit(std::uint64_t{4} << 30, false, [&] {
    return kw::plat::profile_write_string("a", "k", "w", file.path().c_str()) ? 1 : 0;
  }));
  struct stat64 st {};
  ASSERT_EQ(stat64(file.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_size, size);
  char head[10] = {};
  const int fd = open(file.path().c_str(), O_RDONLY | O_LARGEFILE);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(read(fd, head, sizeof head), static_cast<ssize_t>(sizeof head));
  close(fd);
  EXPECT_EQ(std::string(head, sizeof head), "[a]\r\nk=v\r\n");
}

// The read of one key judges the file a link leads to: a change there is seen
// however settled the link itself is, and a name that holds no regular file
// reads as empty, whatever was read there before.
TEST(ReadPosix, OneKeyReadJudgesWhatTheNameLeadsTo) {
  auto value_at = [](const std::string &path) {
    char buf[16];
    std::memset(buf, 'Z', sizeof buf);
    kw::plat::profile_get_value({"a", 1}, {"k", 1}, buf, sizeof buf, {path.c_str(), path.size()});
    return std::string(buf);
  };
  kwtest::TempFile target(kwtest::unique_name("one_key_target")),
      link(kwtest::unique_name("one_key_link"));
  kwtest::write_file(target.path(), "[a]\r\nk=v1\r\n");
  ASSERT_EQ(symlink(target.path().c_str(), link.path().c_str()), 0);
  EXPECT_EQ(value_at(link.path()), "v1");
  // Past the settle time of any stamp finer than a second: read again, the
  // kept text is trusted from then on.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(value_at(link.path()), "v1");
  const int fd = open(target.path().c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, "v2", 2, 7), 2);  // same size; the link's own stamp is unchanged
  close(fd);
  EXPECT_EQ(value_at(link.path()), "v2");

  ASSERT_EQ(unlink(target.path().c_str()), 0);
  EXPECT_EQ(value_at(link.path()), "") << "a link that leads nowhere";
  kwtest::write_file(target.path(), "[a]\r\nk=v3\r\n");
  EXPECT_EQ(value_at(link.path()), "v3");
  ASSERT_EQ(unlink(target.path().c_str()), 0);
  ASSERT_EQ(mkdir(target.path().c_str(), 0700), 0);
  EXPECT_EQ(value_at(link.path()), "") << "a link to a folder";
  EXPECT_EQ(value_at(target.path()), "") << "a folder";
  ASSERT_EQ(rmdir(target.path().c_str()), 0);
  ASSERT_EQ(mkfifo(target.path().c_str(), 0600), 0);
  EXPECT_EQ(value_at(target.path()), "") << "a FIFO";
  EXPECT_EQ(value_at(link.path()), "") << "a link to a FIFO";
}

}  // namespace
