#ifndef KW_TESTS_PROFILE_FILE_H
#define KW_TESTS_PROFILE_FILE_H
// The profile file of the value tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kwendel.h"
#include "test_support.h"

namespace kwtest {

// A profile file beside the test program, named by the "file|section" form.
class ProfileFile : public ::testing::Test {
 protected:
  kwtest::TempFile file{kwtest::unique_name("values")};
  std::string arg(const std::string &section = "Main") const { return file.name() + "|" + section; }
  std::string read(const std::string &section, const char *key, uint32_t size = 200) {
    std::vector<char> buf(size + 1, 'Z');
    KW_ReadIniString_Ex(arg(section).c_str(), key, buf.data(), size);
    return std::string(buf.data(), strnlen(buf.data(), size));
  }
};

}  // namespace kwtest

#endif
