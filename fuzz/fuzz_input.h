#ifndef KW_FUZZ_INPUT_H
#define KW_FUZZ_INPUT_H
// Splits a fuzzer's bytes into the pieces a call needs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t *data, std::size_t size) : p_(data), n_(size) {}
  std::uint8_t byte() {
    if (!n_) return 0;
    --n_;
    return *p_++;
  }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return v;
  }
  // A NUL-terminated text of at most `max` bytes (NUL bytes inside end it early).
  std::string text(std::size_t max) {
    std::size_t len = byte();
    if (max > 255) len = len * (max / 255 + 1);
    if (len > max) len = max;
    if (len > n_) len = n_;
    std::string s(reinterpret_cast<const char *>(p_), len);
    p_ += len;
    n_ -= len;
    return std::string(s.c_str());
  }
  std::vector<std::uint8_t> rest() {
    std::vector<std::uint8_t> v(p_, p_ + n_);
    p_ += n_;
    n_ = 0;
    return v;
  }
  std::size_t left() const { return n_; }

 private:
  const std::uint8_t *p_;
  std::size_t n_;
};

// A heap copy of exactly n bytes, so AddressSanitizer sees any read past them.
inline std::vector<char> exact_copy(const std::string &s) {
  return std::vector<char>(s.c_str(), s.c_str() + s.size() + 1);
}

// The part of `from` that differs from `to`, after their common head and tail.
inline std::string_view changed_part(std::string_view from, std::string_view to) {
  std::size_t head = 0;
  while (head < from.size() && head < to.size() && from[head] == to[head]) ++head;
  std::size_t tail = 0;
  while (tail < from.size() - head && tail < to.size() - head &&
         from[from.size() - 1 - tail] == to[to.size() - 1 - tail])
    ++tail;
  return from.substr(head, from.size() - head - tail);
}

#endif
