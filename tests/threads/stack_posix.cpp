// Every export on a host thread with a 512 KiB stack. The stack is our own,
// filled with a pattern and guarded by an inaccessible page, so that the test
// also measures how deep each export goes. Linux: pthread stacks are set here;
// the Windows test sets its thread's stack size instead.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>

#include <cstdio>
#include <string>

#include "exercise.h"
#include "test_support.h"

namespace {

constexpr std::size_t kStack = 512 * 1024, kPage = 4096;

struct Job {
  const kwtest::Exercise *exercise;
  std::string tag;
};

std::size_t run_on_small_stack(const kwtest::Exercise &e, const std::string &tag) {
  void *region =
      mmap(nullptr, kStack + kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  EXPECT_NE(region, MAP_FAILED);
  mprotect(region, kPage, PROT_NONE);  // an overflow faults instead of writing elsewhere
  auto *stack = static_cast<unsigned char *>(region) + kPage;
  std::memset(stack, 0xA5, kStack);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack, kStack);
  Job job{&e, tag};
  pthread_t thread;
  EXPECT_EQ(pthread_create(
                &thread, &attr,
                [](void *p) -> void * {
                  auto *j = static_cast<Job *>(p);
                  j->exercise->run(j->tag);
                  return nullptr;
                },
                &job),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  std::size_t untouched = 0;
  while (untouched < kStack && stack[untouched] == 0xA5) ++untouched;
  munmap(region, kStack + kPage);
  return kStack - untouched;
}

TEST(SmallStack, EveryExportFitsIn512KiB) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "sanitizers change stack use";
#endif
  const std::string tag = kwtest::unique_name("stack", "");
  std::vector<kwtest::Exercise> all = kwtest::stateless_exercises();
  for (const auto &e : kwtest::serial_exercises()) all.push_back(e);
  // The deepest exports one by one, for the figures kwendel.h quotes.
  all.push_back({"GetAllKeys", [](const std::string &tag) {
                   std::vector<char> records(150 * 4);
                   KW_GetAllKeys_Ex((tag + ".ini|Main").c_str(), records.data(), 4);
                 }});
  all.push_back({"ReadIniEnc", [](const std::string &tag) {
                   std::uint8_t out[4];
                   KW_ReadIniEnc_Ex((tag + ".ini|Main").c_str(), "key", out, 4);
                 }});
  all.push_back({"WriteHex", [](const std::string &tag) {
                   const std::uint8_t in[4] = {1, 2, 3, 4};
                   KW_ini_WriteHex_Ex((tag + ".ini|Main").c_str(), "key", in, 4);
                 }});
  all.push_back({"GetSections", [](const std::string &tag) {
                   std::vector<char> slots(100 * 4);
                   KW_GetSections_Ex2((tag + ".ini").c_str(), slots.data(), "");
                 }});
  all.push_back({"output_cstr", [](const std::string &) { KW_output_cstr("0102", nullptr, 0); }});
  for (const auto &e : all) {
    const std::size_t used = run_on_small_stack(e, tag);
    std::printf("stack: %-14s %7zu bytes\n", e.name, used);
    EXPECT_LT(used, kStack - 16 * 1024) << e.name;
  }
  for (const char *suffix : {".ini", "_default.ini", "_lock.ini"})
    kwtest::remove_file(kwtest::beside_exe(tag + suffix));
}

}  // namespace
