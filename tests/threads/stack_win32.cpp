// Every export on a thread whose stack is 512 KiB (Windows: the size is given
// to CreateThread; the Linux test measures the depth as well).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "exercise.h"
#include "test_support.h"

namespace {

struct Job {
  std::string tag;
  bool done = false;
};

DWORD WINAPI run_all(void *p) {
  auto *job = static_cast<Job *>(p);
  for (const auto &e : kwtest::stateless_exercises()) e.run(job->tag);
  for (const auto &e : kwtest::serial_exercises()) e.run(job->tag);
  job->done = true;
  return 0;
}

TEST(SmallStack, EveryExportFitsIn512KiB) {
  Job job{kwtest::unique_name("stack", "")};
  HANDLE thread =
      CreateThread(nullptr, 512 * 1024, run_all, &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  DWORD code = 1;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  EXPECT_TRUE(job.done);
  EXPECT_EQ(code, 0u);
  for (const char *suffix : {".ini", "_default.ini", "_lock.ini"})
    kwtest::remove_file(kwtest::beside_exe(job.tag + suffix));
}

}  // namespace
