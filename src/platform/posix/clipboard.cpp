// The clipboard through the desktop's tools: wl-copy on Wayland, xclip or xsel
// on X11.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "backend.h"
#include "platform.h"

extern char **environ;

namespace kw::plat {

namespace {

// Runs one clipboard tool with the text on its standard input; true when it
// took the text and exited with status 0 within the time bound.
bool hand_to_tool(char *const argv[], const char *text) {
  int in[2];  // a socket pair, so that a tool that stops reading cannot raise SIGPIPE
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  if (rc != 0) {
    close(in[1]);
    return false;
  }
  // A tool that never reads must not hold the call past the time bound either.
  const struct timeval send_bound = {5, 0};
  setsockopt(in[1], SOL_SOCKET, SO_SNDTIMEO, &send_bound, sizeof send_bound);
  std::size_t len = std::strlen(text), done = 0;
  bool sent = true;
  while (done < len) {
    ssize_t put = send(in[1], text + done, len - done, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      sent = false;
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  close(in[1]);

  int status = 0;
  for (int waited_ms = 0;; waited_ms += 10) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return false;
    if (waited_ms >= 5000) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    backend::sleep_ms(10);
  }
  return sent && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
