#ifndef KW_TESTS_POSIX_FOLDERS_H
#define KW_TESTS_POSIX_FOLDERS_H
// Folders of their own and other users, for the Linux engine's disk tests.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "test_support.h"

namespace kwtest {

// Two users other than root, as the tests run them (nobody, and one below it).
constexpr uid_t kNobody = 65534, kOther = 65533;

// A folder of its own in /tmp, removed with all it holds. Not beside the test
// program: the tests that write as another user need a path that user may walk,
// and a checkout may lie below a folder only its owner can enter. `owner` takes
// effect when the tests run as root.
class Folder {
 public:
  explicit Folder(const char *tag, mode_t mode = 0755, uid_t owner = 0)
      : path_("/tmp/" + unique_name(tag, "")) {
    mkdir(path_.c_str(), 0700);
    if (geteuid() == 0 && chown(path_.c_str(), owner, owner) != 0)
      std::fprintf(stderr, "could not give %s to %u\n", path_.c_str(),
                   static_cast<unsigned>(owner));
    chmod(path_.c_str(), mode);
  }
  ~Folder() {
    if (std::system(("rm -rf '" + path_ + "'").c_str()) != 0)
      std::fprintf(stderr, "could not remove %s\n", path_.c_str());
  }
  Folder(const Folder &) = delete;
  Folder &operator=(const Folder &) = delete;
  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs `body` in a child process as user and group `uid`; the child's exit
// status (body's result, 100 when the user could not be taken), or -1.
template <typename Body>
int as_user(uid_t uid, Body body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (setgid(uid) != 0 || setuid(uid) != 0) _exit(100);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kwtest

#endif
