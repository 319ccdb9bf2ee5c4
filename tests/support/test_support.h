#ifndef KW_TEST_SUPPORT_H
#define KW_TEST_SUPPORT_H
// Helpers shared by the test programs of both builds: files beside the test
// executable, byte-exact file contents, sentinel-filled buffers, the time zone,
// one entry's read and the temporary files a writer left.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform.h"

namespace kwtest {

// The folder of this test program, and a path in it (separator included).
std::string exe_dir();
std::string beside_exe(const std::string &name);
// A name no other test (or earlier run) uses: prefix + process id + counter.
std::string unique_name(const std::string &prefix, const std::string &ext = ".ini");

bool file_exists(const std::string &path);
std::string read_file(const std::string &path);  // empty when missing
void write_file(const std::string &path, const std::string &bytes);
void remove_file(const std::string &path);

// Removes the file when the test ends, however it ends.
class TempFile {
 public:
  explicit TempFile(const std::string &name) : path_(beside_exe(name)), name_(name) {
    remove_file(path_);
  }
  ~TempFile() { remove_file(path_); }
  const std::string &path() const { return path_; }
  const std::string &name() const { return name_; }

 private:
  std::string path_, name_;
};

// Catches the message of a too-long path for the life of the object.
class MessageCatcher {
 public:
  MessageCatcher();
  ~MessageCatcher();
  int count() const;
  std::string last() const;
};

constexpr unsigned char kSentinel = 0xA5;
inline std::vector<std::uint8_t> sentinel_bytes(std::size_t n) {
  return std::vector<std::uint8_t>(n, kSentinel);
}
// True when every byte from `from` to `size` still holds the sentinel.
inline bool untouched_from(const void *buf, std::size_t from, std::size_t size) {
  const auto *p = static_cast<const unsigned char *>(buf);
  for (std::size_t i = from; i < size; ++i)
    if (p[i] != kSentinel) return false;
  return true;
}

// True when these tests run the Windows build (under Wine).
bool on_windows();

// Sets the C library's time zone for this process: the POSIX form natively, the
// form the Windows C runtime reads (name, hours west, daylight name) under Wine.
void set_time_zone(const char *posix_form, const char *crt_form);

// One entry through the platform's string read (no default), into a buffer of
// `size` bytes: the text up to its first NUL.
std::string read_string(const std::string &path, const char *section, const char *key,
                        std::uint32_t size = 64);

// The names in folder `dir` that hold ".kwtmp": a writer's temporary files.
std::vector<std::string> temporary_files(const std::string &dir);

}  // namespace kwtest

#endif
