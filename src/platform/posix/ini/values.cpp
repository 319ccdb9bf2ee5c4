#include "values.h"

#include <cstring>

namespace kw::ini {

std::string_view default_text(const char *dflt) {
  std::string_view v = dflt ? std::string_view(dflt) : std::string_view();
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return v;
}

namespace {

constexpr unsigned kDecimal = 10, kHex = 16, kOctal = 8, kBinary = 2;
constexpr unsigned kNotADigit = 36;  // past every base's digits

// The value of one digit in any base up to 36 (letters of either case count
// from 10), or kNotADigit.
unsigned digit_value(char c) {
  if (c >= '0' && c <= '9') return unsigned(c - '0');
  if (c >= 'a' && c <= 'z') return unsigned(c - 'a') + kDecimal;
  if (c >= 'A' && c <= 'Z') return unsigned(c - 'A') + kDecimal;
  return kNotADigit;
}

// The base a "0x", "0o" or "0b" at `i` names, moving `i` past it; 10 without one.
unsigned prefix_base(std::string_view s, std::size_t &i) {
  if (i + 1 >= s.size() || s[i] != '0') return kDecimal;
  const char c = s[i + 1];
  const unsigned base = c == 'x' ? kHex : c == 'o' ? kOctal : c == 'b' ? kBinary : kDecimal;
  if (base != kDecimal) i += 2;
  return base;
}

}  // namespace

std::int32_t parse_profile_int(std::string_view s) {
  std::size_t i = 0, n = s.size();
  while (i < n && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const unsigned base = prefix_base(s, i);
  std::uint32_t value = 0;
  for (unsigned d; i < n && (d = digit_value(s[i])) < base; ++i) value = value * base + d;
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

void ListWriter::put(const char *p, std::size_t n) {
  // Only the first size - 2 bytes can be kept, whether the list fits or not.
  const std::size_t keep = size_ >= 2 ? size_ - 2 : 0;
  if (length_ < keep) std::memcpy(buf_ + length_, p, n < keep - length_ ? n : keep - length_);
  length_ += n;
}

void ListWriter::add(std::string_view a, std::string_view b, bool joined) {
  if (full()) return;
  put(a.data(), a.size());
  if (joined) {
    put("=", 1);
    put(b.data(), b.size());
  }
  put("", 1);  // the item's NUL
}

std::uint32_t ListWriter::finish() {
  if (size_ == 0) return 0;
  if (size_ < 2) {
    buf_[0] = '\0';
    return 0;
  }
  if (length_ <= size_ - 2) {
    buf_[length_] = '\0';
    return static_cast<std::uint32_t>(length_);
  }
  buf_[size_ - 2] = '\0';
  buf_[size_ - 1] = '\0';
  return size_ - 2;
}

}  // namespace kw::ini
