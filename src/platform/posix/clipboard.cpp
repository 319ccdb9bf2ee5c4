// The clipboard through the desktop's tools: wl-copy on Wayland, xclip or xsel
// on X11.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "backend.h"
#include "platform.h"
#include "posix_io.h"

extern char **environ;

namespace kw::plat {

namespace {

using posix::Descriptor;

// How long a tool may take: to take the text, and to exit after it. A tool
// that hangs (no display answering, a stuck selection owner) must not hold the
// host's call for longer.
constexpr time_t kToolSendSeconds = 5;
constexpr int kToolExitWaitMs = 5000;
// How often the exit is looked for: short beside the tools' own start-up.
constexpr std::uint32_t kToolPollMs = 10;

// Starts `argv` with `input` as its standard input and the other two on
// /dev/null. Gives the child's id, or -1 when it could not start; `input` is
// the caller's to close either way.
pid_t spawn_tool(char *const argv[], int input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Waits for `pid` to exit, for at most kToolExitWaitMs; one that outlives it
// is killed. True when it exited with status 0.
bool exited_well(pid_t pid) {
  int status = 0;
  for (int waited_ms = 0;; waited_ms += static_cast<int>(kToolPollMs)) {
    const pid_t r = posix::retry_eintr([&] { return waitpid(pid, &status, WNOHANG); });
    if (r == pid) break;
    if (r < 0) return false;
    if (waited_ms >= kToolExitWaitMs) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    backend::sleep_ms(kToolPollMs);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs one clipboard tool with the text on its standard input; true when it
// took the text and exited with status 0 within the time bound.
bool hand_to_tool(char *const argv[], const char *text) {
  int in[2];  // a socket pair, so that a tool that stops reading cannot raise SIGPIPE
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) return false;
  Descriptor ours(in[1]);
  const pid_t pid = [&] {
    const Descriptor theirs(in[0]);
    return spawn_tool(argv, theirs.fd);
  }();
  if (pid < 0) return false;
  // A tool that never reads must not hold the call past the time bound either.
  const struct timeval send_bound = {kToolSendSeconds, 0};
  setsockopt(ours.fd, SOL_SOCKET, SO_SNDTIMEO, &send_bound, sizeof send_bound);
  const bool sent = posix::send_all(ours.fd, text, std::strlen(text));
  ours.reset();  // the end of the text: the tool may now exit
  return exited_well(pid) && sent;
}

}  // namespace

std::int32_t clipboard_set_text(const char *text) {
  const char *wayland = std::getenv("WAYLAND_DISPLAY");
  const char *x11 = std::getenv("DISPLAY");
  if (wayland && *wayland) {
    char *wl[] = {const_cast<char *>("wl-copy"), const_cast<char *>("--type"),
                  const_cast<char *>("text/plain"), nullptr};
    if (hand_to_tool(wl, text)) return 1;
  }
  if (x11 && *x11) {
    char *xclip[] = {const_cast<char *>("xclip"), const_cast<char *>("-selection"),
                     const_cast<char *>("clipboard"), const_cast<char *>("-i"), nullptr};
    if (hand_to_tool(xclip, text)) return 1;
    char *xsel[] = {const_cast<char *>("xsel"), const_cast<char *>("--clipboard"),
                    const_cast<char *>("--input"), nullptr};
    if (hand_to_tool(xsel, text)) return 1;
  }
  return 0;
}

}  // namespace kw::plat
