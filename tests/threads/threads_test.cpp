// The exports that keep no state, called from 8 threads at once on distinct
// buffers and files (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "exercise.h"
#include "test_support.h"

namespace {

TEST(Threads, EightCallersAtOnce) {
  constexpr int kThreads = 8, kRounds = 40;
  std::vector<std::thread> threads;
  std::vector<std::string> tags;
  for (int t = 0; t < kThreads; ++t) tags.push_back(kwtest::unique_name("threads", ""));
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round)
        for (const auto &e : kwtest::stateless_exercises()) e.run(tags[t]);
    });
  for (auto &th : threads) th.join();
  for (const std::string &tag : tags) kwtest::remove_file(kwtest::beside_exe(tag + ".ini"));
}

}  // namespace
