#include "temp_name.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "folder.h"  // companion_name

namespace kw::ini {
namespace {

// Names tried before giving up: each taken one is another user's file left in
// a sticky folder, and six random characters make a second clash unlikely.
constexpr int kTempTries = 100;
constexpr std::size_t kTempRandom = 6;
constexpr char kTempAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kAlphabetSize = sizeof kTempAlphabet - 1;
// Fibonacci hashing's multiplier (2^64 / the golden ratio): spreads a clock
// reading over all the bits when the kernel has no random bytes to give yet.
constexpr std::uint64_t kSpread = 0x9E3779B97F4A7C15ull;
constexpr int kByteBits = 8;
constexpr mode_t kPrivate = S_IRUSR | S_IWUSR;  // until it gets its final mode

std::string random_tail() {
  unsigned char bytes[kTempRandom];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    std::uint64_t mix = static_cast<std::uint64_t>(posix::clock_ns(CLOCK_MONOTONIC)) * kSpread ^
                        static_cast<std::uint64_t>(getpid());
    for (unsigned char &b : bytes) b = static_cast<unsigned char>(mix >>= kByteBits);
  }
  std::string out(kTempRandom, 'A');
  for (std::size_t i = 0; i < kTempRandom; ++i) out[i] = kTempAlphabet[bytes[i] % kAlphabetSize];
  return out;
}

}  // namespace

bool TempFile::make(int dir, const std::string &target_name) {
  name = companion_name(target_name, ".kwtmp", 0);
  for (int attempt = 0; attempt < kTempTries; ++attempt) {
    file.reset(openat(dir, name.c_str(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, kPrivate));
    if (file.fd >= 0) return fstat(file.fd, &made) == 0;
    if (errno != EEXIST) return false;
    name = companion_name(target_name, ".kwtmp.", kTempRandom) + random_tail();
  }
  return false;
}

void TempFile::discard(int dir) {
  if (file.fd >= 0) unlinkat(dir, name.c_str(), 0);
  file.reset();
}

void sweep_temp(int dir, const std::string &target_name) {
  unlinkat(dir, companion_name(target_name, ".kwtmp", 0).c_str(), 0);
}

}  // namespace kw::ini
