// kwendel ini: one value, and whether a key is there, as the library reads them.
#include <cstring>
#include <string>
#include <vector>

#include "ini.h"
#include "kwendel.h"

namespace cli {
namespace ini {

namespace {
constexpr std::size_t kFirstTry = 1 << 16;  // bytes of the first value buffer
constexpr int32_t kFirstKeyCount = 1024;
}  // namespace

// The whole value: no value is longer than its file, so a buffer of the
// file's size after a first try of 64 KiB always holds it.
std::string read_value(const Target &t, const std::string &section, const std::string &key) {
  std::vector<char> buf(kFirstTry);
  for (int attempt = 0;; ++attempt) {
    KW_ReadIniString_Ex(section.c_str(), key.c_str(), buf.data(),
                        static_cast<uint32_t>(buf.size()));
    const std::size_t n = strnlen(buf.data(), buf.size());
    if (n + 1 < buf.size()) return std::string(buf.data(), n);
    const std::uint64_t room = host::file_size(t.path) + 2;
    if (attempt > 0 || room <= buf.size() || room > 0xFFFFFFFFu)
      fail(t.shown + ": the value of " + key + " was cut at " + std::to_string(n) + " characters");
    buf.assign(static_cast<std::size_t>(room), '\0');
  }
}

bool key_listed(const std::string &section, const std::string &key) {
  const std::string wanted = trimmed(key).substr(0, kKeyNameRoom);
  for (int32_t max = kFirstKeyCount;; max *= 4) {
    if (max > kMostKeys) max = kMostKeys;
    std::vector<char> records(kKeyRecord * static_cast<std::size_t>(max));
    const uint16_t n = KW_GetAllKeys_Ex(section.c_str(), records.data(), max);
    for (uint16_t k = 0; k < n; ++k)
      if (same_name(trimmed(&records[kKeyRecord * k]), wanted)) return true;
    if (n < max || max == kMostKeys) return false;
  }
}

}  // namespace ini
}  // namespace cli
