#include "block_write.h"

#include <unistd.h>

#include <cstring>

#include "../posix_io.h"

namespace kw::ini {
namespace {

// A page: the grain in which file systems keep holes and caches hold data.
constexpr std::size_t kBlock = 4096;

bool all_zero(const char *p, std::size_t n) {
  return n == 0 || (p[0] == '\0' && std::memcmp(p, p + 1, n - 1) == 0);
}

// Whether the block of `n` bytes at `at` already holds what `text` has there.
bool block_same(const std::string &text, const std::string *old, std::size_t at, std::size_t n) {
  if (!old) return all_zero(text.data() + at, n);
  return at + n <= old->size() && std::memcmp(text.data() + at, old->data() + at, n) == 0;
}

}  // namespace

bool write_blocks(int fd, const std::string &text, const std::string *old, off_t old_size) {
  std::size_t run = std::string::npos, written_end = 0;
  auto flush = [&](std::size_t end) {
    if (run == std::string::npos) return true;
    const bool ok = posix::pwrite_all(fd, text.data() + run, end - run, static_cast<off_t>(run));
    run = std::string::npos;
    written_end = end;
    return ok;
  };
  for (std::size_t at = 0; at < text.size(); at += kBlock) {
    const std::size_t n = text.size() - at < kBlock ? text.size() - at : kBlock;
    const bool same = block_same(text, old, at, n);
    if (!same && run == std::string::npos) run = at;
    if (same && !flush(at)) return false;
  }
  if (!flush(text.size())) return false;
  const off_t size = static_cast<off_t>(text.size());
  return (written_end == text.size() && old_size <= size) || ftruncate(fd, size) == 0;
}

}  // namespace kw::ini
