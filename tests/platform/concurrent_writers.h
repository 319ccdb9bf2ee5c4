#ifndef KW_TESTS_CONCURRENT_WRITERS_H
#define KW_TESTS_CONCURRENT_WRITERS_H
// Scenes of the Linux engine's tests with several processes at once, shared by
// the tests that run them with the system calls as they are and failing.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "platform.h"
#include "test_support.h"

namespace kwtest {

// Rounds of writers that all find the file missing and each write a key of its
// own: one creates it, the others edit what it made. The count of rounds in
// which a writer failed or a key is missing.
inline int rounds_losing_keys_among_creators(const std::string &dir) {
  constexpr int kRounds = 30, kWriters = 8;
  int lossy = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::string path = dir + "/r" + std::to_string(round) + ".ini";
    pid_t children[kWriters];
    bool failed = false;
    for (int w = 0; w < kWriters; ++w) {
      children[w] = fork();
      if (children[w] == 0) {
        const std::string key = "k" + std::to_string(w);
        _exit(kw::plat::profile_write_string("s", key.c_str(), "v", path.c_str()) ? 0 : 1);
      }
      failed |= children[w] < 0;
    }
    for (pid_t child : children) {
      int status = 0;
      failed |= child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
                WEXITSTATUS(status) != 0;
    }
    const std::string text = read_file(path);
    for (int w = 0; w < kWriters; ++w)
      failed |= text.find("k" + std::to_string(w) + "=v\r\n") == std::string::npos;
    lossy += failed;
  }
  return lossy;
}

// Readers against a writer that rewrites a file with a second name, which the
// engine must write in place: how many reads saw neither the old text nor the
// new. Every version holds 300 whole lines and admin=0 once; a mix shows a cut
// line, a line twice or a stray entry.
struct MixedReads {
  int mixed = 0, reads = 0;
};

inline MixedReads reads_during_in_place_writes(const std::string &dir) {
  const std::string path = dir + "/x.ini";
  const std::string line_value(20, 'x'), grown(500, 'g');
  std::string lines;
  for (int i = 0; i < 300; ++i) lines += "line" + std::to_string(i) + "=" + line_value + "\r\n";
  write_file(path, "[s]\r\nnote=QQQQ\r\n" + lines + "admin=0\r\n");
  MixedReads result;
  if (link(path.c_str(), (dir + "/second.ini").c_str()) != 0) return {1, 0};
  const pid_t writer = fork();
  if (writer < 0) return {1, 0};
  if (writer == 0) {
    for (int i = 0;; ++i) {
      kw::plat::profile_write_string("s", "note", (i % 2) ? "QQQQ" : nullptr, path.c_str());
      kw::plat::profile_write_string("s", "grow", (i % 3) ? grown.c_str() : nullptr, path.c_str());
    }
  }
  auto whole = [&](const char *list, std::uint32_t n) {
    int lines_seen = 0, admins = 0;
    for (std::uint32_t at = 0; at < n;
         at += static_cast<std::uint32_t>(std::strlen(list + at)) + 1) {
      const std::string entry(list + at);
      if (entry == "admin=0") ++admins;
      else if (entry.rfind("line", 0) == 0 && entry.size() > 21 &&
               entry.compare(entry.size() - 21, 21, "=" + line_value) == 0)
        ++lines_seen;
      else if (entry != "note=QQQQ" && entry != "grow=" + grown) return false;
    }
    return lines_seen == 300 && admins == 1;
  };
  static char list[65536];
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
       std::chrono::steady_clock::now() < until; ++result.reads) {
    const std::uint32_t n = kw::plat::profile_get_section("s", list, sizeof list, path.c_str());
    result.mixed += !whole(list, n);
  }
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  return result;
}

}  // namespace kwtest

#endif
