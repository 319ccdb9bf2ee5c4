// The host's system services on Linux.
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "cli.h"

namespace host {

// Answers the host calls with POSIX and Linux services: paths, raw reads, temporary folders,
// signals and a clock. Failures come back as values for the caller to test, such as an empty
// string, a negative number, kMissing or a size of 0. hold_signals saves the signal mask that
// release_signals puts back, so hold must come first. binary_stdio has nothing to do, as text and
// binary streams are the same here.
void binary_stdio() {}
bool stderr_is_terminal() { return isatty(2) == 1; }
char separator() { return '/'; }

std::string executable_dir() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  // readlink writes no terminator, so the string is built from the length it returns.
  std::string p(buf, static_cast<std::size_t>(n));
  return p.substr(0, p.find_last_of('/'));
}

std::string absolute(const std::string &path) {
  // The file may not exist yet: resolve its folder and keep the name.
  const std::size_t cut = path.find_last_of('/');
  // "a.ini" gives ".", "/a.ini" gives "/" and "d/a.ini" gives "d".
  const std::string dir = cut == std::string::npos ? "." : (cut == 0 ? "/" : path.substr(0, cut));
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  char buf[PATH_MAX];
  // Fails when the folder does not exist; the caller gets an empty string.
  if (!realpath(dir.c_str(), buf)) return "";
  std::string out = buf;
  return (out == "/" ? out : out + "/") + name;
}

std::string relative_to(const std::string &base, const std::string &target) {
  return cli::relative_path(base, target, '/', false);
}

// O_CLOEXEC keeps the descriptor out of programs started later.
int open_read(const std::string &path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

// A read broken off by a signal is tried again. 0 is the end of the file, and a negative result is
// an error.
long read_some(int fd, void *buf, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd, buf, n);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

void close_fd(int fd) { ::close(fd); }

Kind kind(const std::string &path) {
  struct stat st;
  // stat follows links, so a link counts as what it points to.
  if (::stat(path.c_str(), &st) != 0) return Kind::kMissing;
  if (S_ISDIR(st.st_mode)) return Kind::kFolder;
  return S_ISREG(st.st_mode) ? Kind::kFile : Kind::kOther;
}

std::uint64_t file_size(const std::string &path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

std::string write_problem(const std::string &path) {
  // The file itself, and its folder, where a rewrite puts its new copy.
  if (kind(path) != Kind::kMissing && ::access(path.c_str(), W_OK) != 0) return strerror(errno);
  const std::size_t cut = path.find_last_of('/');
  const std::string dir = cut == std::string::npos ? "." : (cut == 0 ? "/" : path.substr(0, cut));
  // Creating a file in a folder takes both write and search permission on it.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return dir + ": " + strerror(errno);
  return "";
}

std::string make_temp_dir(const std::string &parent) {
  const char *tmp = getenv("TMPDIR");
  // A given parent wins, then a TMPDIR that is set and not empty, then /tmp.
  const std::string base = !parent.empty() ? parent : tmp && *tmp ? tmp : "/tmp";
  std::string pattern = base + "/kwendel-demo-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern then holds the real name.
  return mkdtemp(&pattern[0]) ? pattern : "";
}

// FTW_DEPTH visits a folder after its contents, since remove takes only empty folders. FTW_PHYS
// does not follow links, so the link goes and its target stays. A failed remove ends the walk.
void remove_tree(const std::string &dir) {
  nftw(
      dir.c_str(),
      [](const char *p, const struct stat *, int, struct FTW *) { return ::remove(p); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

namespace {
sigset_t g_saved_mask;
}  // namespace

// Blocked signals stay pending until the old mask is restored.
void hold_signals() {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGINT);
  sigaddset(&held, SIGTERM);
  sigaddset(&held, SIGHUP);
  sigprocmask(SIG_BLOCK, &held, &g_saved_mask);
}

// A signal that came meanwhile is delivered here and ends the program.
void release_signals() { sigprocmask(SIG_SETMASK, &g_saved_mask, nullptr); }

double seconds_now() {
  struct timespec ts;
  // The monotonic clock has no fixed date; only differences between two calls mean something.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace host
