// The parse cache on what defeats a cache keyed by file stamps: a file system
// that counts time in whole seconds (and reuses inode numbers), the short
// settle time of finer stamps, and a file read again with names spelled in
// another case. Linux only: the Windows calls keep no cache of ours, and the
// coarse file system is a loop-mounted ext4 image, which needs root.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform.h"
#include "test_support.h"

namespace {

using kwtest::read_string;

bool same_stamp_of(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

struct stat stat_of(const std::string &path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st;
}

void set_modification_time(const std::string &path, time_t seconds) {
  struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Starts the steps that must share one second of the file system's clock
// just after a second begins. File times come from the kernel's coarse clock,
// which moves once a tick, and later than that on a loaded virtual machine: a
// wake-up a few milliseconds past the second on the precise clock can still be
// in the old second there, so the wait is for the coarse clock itself.
void wait_for_fresh_second() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  const time_t next = now.tv_sec + 1;
  std::this_thread::sleep_for(std::chrono::nanoseconds(1000000000 - now.tv_nsec));
  for (;;) {
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (now.tv_sec >= next) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Long enough for any stamp seen so far to count as settled.
void wait_past_settle_time() { std::this_thread::sleep_for(std::chrono::milliseconds(2600)); }

// Far past the settle time of stamps finer than a second (tens of
// milliseconds), far short of the one of whole seconds.
void wait_past_short_settle_time() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

void rewrite_value_in_place(const std::string &path, const char *two_bytes) {
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, two_bytes, 2, 7), 2);  // the value of "[a]\r\nk=v1\r\n"
  close(fd);
}

// Counts the reads that opened one file: a read served from the kept text
// opens nothing. Counted by their closes, as inotify folds repeated events.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string &path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0 && inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE_NOWRITE) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~OpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  OpenWatch(const OpenWatch &) = delete;
  OpenWatch &operator=(const OpenWatch &) = delete;
  bool watching() const { return fd_ >= 0; }
  int reads_since_last_asked() {
    int reads = 0;
    alignas(struct inotify_event) char events[4096];
    for (ssize_t got; (got = read(fd_, events, sizeof events)) > 0;)
      for (ssize_t at = 0; at < got;) {
        const auto *e = reinterpret_cast<const struct inotify_event *>(events + at);
        reads += (e->mask & IN_CLOSE_NOWRITE) != 0;
        at += static_cast<ssize_t>(sizeof *e + e->len);
      }
    return reads;
  }

 private:
  int fd_;
};

// An ext4 image with 128-byte inodes, whose time stamps have whole seconds,
// mounted for the tests of this suite.
class CoarseTimes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (geteuid() != 0) {
      why_not_ = "loop-mounting a file system needs root";
      return;
    }
    char root[] = "/tmp/kwendel-coarse-XXXXXX";
    if (!mkdtemp(root)) {
      why_not_ = "no temporary folder";
      return;
    }
    root_ = root;
    const std::string image = root_ + "/fs.img";
    mount_point_ = root_ + "/mnt";
    if (truncate_image(image) != 0 || mkdir(mount_point_.c_str(), 0755) != 0) {
      why_not_ = "cannot make the image file";
    } else if (run_quietly("mkfs.ext4 -q -F -I 128 '" + image + "'") != 0) {
      why_not_ = "mkfs.ext4 is missing or failed (e2fsprogs)";
    } else if (run_quietly("mount -o loop '" + image + "' '" + mount_point_ + "'") != 0) {
      why_not_ = "mount -o loop failed (no loop device in this container?)";
    } else {
      mounted_ = true;
      const std::string probe = mount_point_ + "/probe";
      kwtest::write_file(probe, "x");
      if (stat_of(probe).st_mtim.tv_nsec != 0)
        why_not_ = "the image keeps time stamps finer than a second";
      unlink(probe.c_str());
    }
  }
  static void TearDownTestSuite() {
    if (mounted_) run_quietly("umount '" + mount_point_ + "'");
    if (!root_.empty()) run_quietly("rm -rf '" + root_ + "'");
    mounted_ = false;
  }
  void SetUp() override {
    if (!why_not_.empty()) GTEST_SKIP() << "no coarse-time file system: " << why_not_;
  }
  static std::string path_in_mount(const char *name) { return mount_point_ + "/" + name; }

 private:
  static int run_quietly(const std::string &command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
  }
  static int truncate_image(const std::string &image) {
    const int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return -1;
    const int rc = ftruncate(fd, 16 << 20);
    close(fd);
    return rc;
  }
  static inline std::string root_, mount_point_, why_not_;
  static inline bool mounted_ = false;
};

TEST_F(CoarseTimes, InPlaceEditOfTheSameSizeInTheSecondOfOurWriteIsSeen) {
  const std::string path = path_in_mount("inplace.ini");
  bool same_stamp = false;
  for (int attempt = 0; attempt < 5 && !same_stamp; ++attempt) {
    unlink(path.c_str());
    wait_for_fresh_second();
    ASSERT_TRUE(kw::plat::profile_write_string("a", "k", "v1", path.c_str()));
    const struct stat written = stat_of(path);
    // Another program edits the file in place: the same size, in the same second.
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "v2", 2, 7), 2);
    close(fd);
    same_stamp = same_stamp_of(written, stat_of(path));
  }
  ASSERT_TRUE(same_stamp) << "the edit never fell in the second of the write";
  ASSERT_EQ(kwtest::read_file(path), "[a]\r\nk=v2\r\n");
  wait_past_settle_time();
  EXPECT_EQ(read_string(path, "a", "k"), "v2");
  EXPECT_EQ(read_string(path, "a", "k"), "v2");
}

// The settle time of finer stamps must never be taken for whole seconds: 0.2 s
// after our write the file would count as settled, and an edit of the same size
// later in that second keeps its stamp.
TEST_F(CoarseTimes, StampsOfWholeSecondsKeepTheLongSettleTime) {
  const std::string path = path_in_mount("short.ini");
  bool same_stamp = false;
  for (int attempt = 0; attempt < 5 && !same_stamp; ++attempt) {
    unlink(path.c_str());
    wait_for_fresh_second();
    ASSERT_TRUE(kw::plat::profile_write_string("a", "k", "v1", path.c_str()));
    const struct stat written = stat_of(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(read_string(path, "a", "k"), "v1");
    rewrite_value_in_place(path, "v2");
    same_stamp = same_stamp_of(written, stat_of(path));
  }
  ASSERT_TRUE(same_stamp) << "the edit never fell in the second of the write";
  EXPECT_EQ(read_string(path, "a", "k"), "v2");
}

// A file dated back has settled modification times, but its change time is
// new: an edit in the same second that dates it back again keeps every time.
TEST_F(CoarseTimes, FileDatedBackIsNotTrustedBeforeItsChangeTimeSettles) {
  const std::string path = path_in_mount("dated.ini");
  const time_t an_hour_ago = time(nullptr) - 3600;
  bool same_stamp = false;
  for (int attempt = 0; attempt < 5 && !same_stamp; ++attempt) {
    unlink(path.c_str());
    wait_for_fresh_second();
    kwtest::write_file(path, "[a]\r\nk=v1\r\n");
    set_modification_time(path, an_hour_ago);
    ASSERT_EQ(read_string(path, "a", "k"), "v1");
    const struct stat before = stat_of(path);
    rewrite_value_in_place(path, "v2");
    set_modification_time(path, an_hour_ago);
    same_stamp = same_stamp_of(before, stat_of(path));
  }
  ASSERT_TRUE(same_stamp) << "the edit never fell in the second of the first read";
  EXPECT_EQ(read_string(path, "a", "k"), "v2");
}

TEST_F(CoarseTimes, EditorsRenameWithTheOldTimeRestoredIsSeen) {
  const std::string path = path_in_mount("editor.ini");
  const time_t an_hour_ago = time(nullptr) - 3600;
  bool same_stamp = false;
  for (int attempt = 0; attempt < 5 && !same_stamp; ++attempt) {
    unlink(path.c_str());
    wait_for_fresh_second();
    kwtest::write_file(path, "[a]\r\nk=v1\r\n");
    set_modification_time(path, an_hour_ago);
    ASSERT_EQ(read_string(path, "a", "k"), "v1");
    const struct stat before = stat_of(path);
    // Two saves by an editor that writes a new file, restores the old
    // modification time and renames it over; the second save gets the inode
    // number the first one freed.
    for (const char *value : {"v2", "v3"}) {
      const std::string saved = path_in_mount("editor.ini.new");
      kwtest::write_file(saved, std::string("[a]\r\nk=") + value + "\r\n");
      set_modification_time(saved, an_hour_ago);
      ASSERT_EQ(rename(saved.c_str(), path.c_str()), 0);
    }
    same_stamp = same_stamp_of(before, stat_of(path));
  }
  ASSERT_TRUE(same_stamp) << "the saves never gave the file its old stamp back";
  EXPECT_EQ(read_string(path, "a", "k"), "v3");
}

TEST_F(CoarseTimes, OurWriteIsTrustedOnceSettledAndLaterEditsAreSeen) {
  const std::string path = path_in_mount("settled.ini");
  unlink(path.c_str());
  ASSERT_TRUE(kw::plat::profile_write_string("a", "k", "v1", path.c_str()));
  EXPECT_EQ(read_string(path, "a", "k"), "v1");
  wait_past_settle_time();
  EXPECT_EQ(read_string(path, "a", "k"), "v1");  // its bytes compared once more, now trusted
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, "v2", 2, 7), 2);
  close(fd);
  EXPECT_EQ(read_string(path, "a", "k"), "v2");
}

// Stamps finer than a second (the test folder, unless its file system counts in
// whole seconds): trusted once the short settle time has passed, and until
// then a rewrite of the same size is found by comparing the bytes.
TEST(FineTimes, TrustedAfterTheShortSettleTimeAndEditsBeforeItAreSeen) {
  kwtest::TempFile file(kwtest::unique_name("cache_fine"));
  ASSERT_TRUE(kw::plat::profile_write_string("a", "k", "v1", file.path().c_str()));
  if (stat_of(file.path()).st_ctim.tv_nsec == 0)
    GTEST_SKIP() << "the test folder's file system keeps whole seconds";
  OpenWatch watch(file.path());
  ASSERT_TRUE(watch.watching());
  EXPECT_EQ(read_string(file.path(), "a", "k"), "v1");
  // Within a tick of the kernel's coarse clock the edit can keep every time
  // of our write; only the bytes tell it.
  rewrite_value_in_place(file.path(), "v2");
  EXPECT_EQ(read_string(file.path(), "a", "k"), "v2");
  EXPECT_EQ(read_string(file.path(), "a", "k"), "v2");
  EXPECT_GE(watch.reads_since_last_asked(), 2) << "a read just after a change trusted the stamp";
  wait_past_short_settle_time();
  EXPECT_EQ(read_string(file.path(), "a", "k"), "v2");  // its bytes compared once more
  watch.reads_since_last_asked();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(read_string(file.path(), "a", "k"), "v2");
  EXPECT_EQ(watch.reads_since_last_asked(), 0) << "not trusted after the short settle time";
  rewrite_value_in_place(file.path(), "v3");
  EXPECT_EQ(read_string(file.path(), "a", "k"), "v3");
}

// A settled file's values come from the kept text whatever their length: the
// short ones copied while the cache is locked, a long one after.
TEST(FineTimes, SettledValuesOfEveryLengthReadWhole) {
  kwtest::TempFile file(kwtest::unique_name("cache_lengths"));
  const std::size_t lengths[] = {0,  1,  3,  4,   7,   8,   15,   16,   31,
                                 32, 63, 64, 127, 128, 129, 4096, 4097, 20000};
  auto value = [](std::size_t n) {
    std::string v(n, 'a');
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<char>('a' + (i * 7 + n) % 26);
    return v;
  };
  std::string text = "[a]\r\n";
  for (std::size_t n : lengths) text += "k" + std::to_string(n) + "=" + value(n) + "\r\n";
  kwtest::write_file(file.path(), text);
  if (stat_of(file.path()).st_ctim.tv_nsec == 0)
    GTEST_SKIP() << "the test folder's file system keeps whole seconds";
  OpenWatch watch(file.path());
  ASSERT_TRUE(watch.watching());
  auto read = [&](std::size_t n) {
    std::vector<char> buf(30000, 'Z');
    const std::string key = "k" + std::to_string(n);
    const std::uint32_t got = kw::plat::profile_get_value(
        {"a", 1}, {key.c_str(), key.size()}, buf.data(), static_cast<std::uint32_t>(buf.size()),
        {file.path().c_str(), file.path().size()});
    EXPECT_EQ(got, n);
    return std::string(buf.data());
  };
  EXPECT_EQ(read(1), value(1));
  wait_past_short_settle_time();
  EXPECT_EQ(read(1), value(1));  // its bytes compared once more: trusted from now on
  watch.reads_since_last_asked();
  for (std::size_t n : lengths) EXPECT_EQ(read(n), value(n)) << n;
  // Cut to buffers shorter than the value, on both sides of the lock's limit:
  // the NUL ends the buffer, and nothing past it is written.
  for (const std::size_t n : {64, 4097, 20000})
    for (const std::uint32_t size : {5u, 64u, 4097u}) {
      std::vector<char> buf(size + 8, 'Z');
      const std::string key = "k" + std::to_string(n);
      const std::size_t kept = std::min<std::size_t>(n, size - 1);
      EXPECT_EQ(kw::plat::profile_get_value({"a", 1}, {key.c_str(), key.size()}, buf.data(), size,
                                            {file.path().c_str(), file.path().size()}),
                kept);
      EXPECT_EQ(std::string(buf.data(), kept + 1), value(n).substr(0, kept) + '\0') << n << size;
      EXPECT_EQ(std::string(buf.data() + size, 8), std::string(8, 'Z')) << n << size;
    }
  EXPECT_EQ(watch.reads_since_last_asked(), 0) << "a settled read opened the file";
}

// Dates the file an hour back, so that the cache trusts it at once.
void make_old(const std::string &path) { set_modification_time(path, time(nullptr) - 3600); }

TEST(ParseCacheNames, AgedFileReadWithNamesInAnotherCase) {
  kwtest::TempFile file(kwtest::unique_name("cache_case"));
  kwtest::write_file(file.path(), "[Main]\r\nColour=red\r\n[Other]\r\ncolour=blue\r\n");
  make_old(file.path());
  wait_past_settle_time();                // the change time settles too
  for (int pass = 0; pass < 2; ++pass) {  // parsed, then from the kept index
    EXPECT_EQ(read_string(file.path(), "main", "COLOUR"), "red");
    EXPECT_EQ(read_string(file.path(), "OTHER", "Colour"), "blue");
    EXPECT_EQ(read_string(file.path(), "mAIN", "colour "), "red");
  }
}

}  // namespace
