// The Linux INI engine on arbitrary file bytes: reads never fail, and after a
// write the value reads back while every other line stays byte for byte.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_input.h"
#include "platform.h"

namespace {
std::string g_dir, g_file;

std::string pick_name(FuzzInput &in, std::size_t max) {
  static const char chars[] = "abcAB01_xyZ";
  std::string n(1 + in.byte() % max, 'a');
  for (char &c : n) c = chars[in.byte() % (sizeof chars - 1)];
  return n;
}

std::string slurp() {
  std::ifstream f(g_file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char dir[] = "/tmp/kwendel-fuzz-ini-XXXXXX";
  g_dir = mkdtemp(dir);
  g_file = g_dir + "/f.ini";
  std::atexit([] {
    unlink(g_file.c_str());
    rmdir(g_dir.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzInput in(data, size);
  const std::string section = pick_name(in, 6), key = pick_name(in, 6),
                    value = "v" + pick_name(in, 12);
  const std::uint8_t flags = in.byte();
  const std::vector<std::uint8_t> bytes = in.rest();
  const std::string before(bytes.begin(), bytes.end());
  {
    std::ofstream f(g_file, std::ios::binary | std::ios::trunc);
    f.write(before.data(), static_cast<std::streamsize>(before.size()));
  }
  const char *file = g_file.c_str();
  char buf[512];
  kw::plat::profile_get_string(section.c_str(), key.c_str(), nullptr, buf,
                               flags % 2 ? 8 : sizeof buf, file);
  kw::plat::profile_get_int(section.c_str(), key.c_str(), 5, file);
  kw::plat::profile_get_section_names(buf, sizeof buf, file);
  kw::plat::profile_get_section(section.c_str(), buf, flags % 3 ? 16 : sizeof buf, file);
  if (slurp() != before) __builtin_trap();  // reads change nothing

  if (!kw::plat::profile_write_string(section.c_str(), key.c_str(), value.c_str(), file)) {
    if (slurp() != before) __builtin_trap();  // a failed write leaves the file whole
    return 0;
  }
  const std::string after = slurp();
  kw::plat::profile_get_string(section.c_str(), key.c_str(), nullptr, buf, sizeof buf, file);
  if (value != buf) __builtin_trap();
  // Only one line may differ: the changed part of the old text holds no line break.
  for (const char c : changed_part(before, after))
    if (c == '\r' || c == '\n') __builtin_trap();
  return 0;
}
