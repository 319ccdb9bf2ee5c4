/*
 * Builds paths in the test program's folder, reads and writes whole files as raw bytes, and
 * records platform messages for the tests. The path helpers rest on exe_dir, and TempFile combines
 * beside_exe with remove_file. The message count and last text are file-level variables behind one
 * mutex, shared by all MessageCatcher objects, so only one should be alive at a time.
 */
#include "test_support.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include <dirent.h>
#include <unistd.h>

namespace kwtest {

std::string exe_dir() {
  char buf[600] = {};
  kw::plat::executable_path(buf, sizeof buf);
  std::string p(buf);
  const std::size_t cut = p.find_last_of(kw::plat::path_separator());
  return cut == std::string::npos ? std::string(".") : p.substr(0, cut);
}

std::string beside_exe(const std::string &name) {
  std::string n = name;
  // Names may be written with backslashes for subfolders; where the separator is '/', "a\b.ini"
  // becomes "a/b.ini".
  for (char &c : n)
    if (c == '\\') c = kw::plat::path_separator();
  return exe_dir() + kw::plat::path_separator() + n;
}

std::string unique_name(const std::string &prefix, const std::string &ext) {
  // Atomic, so threads asking at the same moment still get different numbers.
  static std::atomic<int> counter{0};
  std::ostringstream s;
  s << prefix << "_" << getpid() << "_" << counter++ << ext;
  return s.str();
}

bool file_exists(const std::string &path) {
  // The test is whether the file opens for reading, so one that exists but cannot be read counts
  // as missing.
  std::ifstream f(path, std::ios::binary);
  return f.good();
}

std::string read_file(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const std::string &bytes) {
  // Binary mode keeps "\r\n" as given; text mode on Windows would turn each '\n' into another
  // "\r\n".
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The result is ignored, since TempFile also calls this when there is no file yet.
void remove_file(const std::string &path) { std::remove(path.c_str()); }

namespace {
std::mutex g_mutex;
int g_count = 0;
std::string g_last;
void catch_message(const char *text, const char *) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ++g_count;
  g_last = text;
}
}  // namespace

MessageCatcher::MessageCatcher() {
  // The old count and text are cleared before the sink is installed, so no new message can be lost
  // to the reset.
  std::lock_guard<std::mutex> lock(g_mutex);
  g_count = 0;
  g_last.clear();
  kw::plat::set_message_sink(&catch_message);
}
// The sink is cleared, not put back to an earlier one, so an inner catcher would end the catching
// of an outer one.
MessageCatcher::~MessageCatcher() { kw::plat::set_message_sink(nullptr); }
int MessageCatcher::count() const {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_count;
}
std::string MessageCatcher::last() const {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_last;
}

bool on_windows() { return kw::plat::path_separator() == '\\'; }

void set_time_zone(const char *posix_form, const char *crt_form) {
  static char entry[128];  // putenv keeps the pointer
  std::snprintf(entry, sizeof entry, "TZ=%s", on_windows() ? crt_form : posix_form);
  putenv(entry);
  // Makes the C library read the new TZ value now.
  tzset();
}

std::string read_string(const std::string &path, const char *section, const char *key,
                        std::uint32_t size) {
  std::string buf(size, '\0');
  kw::plat::profile_get_string(section, key, nullptr, &buf[0], size, path.c_str());
  return std::string(buf.c_str());
}

std::vector<std::string> temporary_files(const std::string &dir) {
  std::vector<std::string> found;
  // A folder that cannot be opened gives an empty list, the same answer as a folder without
  // leftovers.
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      if (std::strstr(e->d_name, ".kwtmp")) found.push_back(e->d_name);
    closedir(d);
  }
  return found;
}

}  // namespace kwtest
