#ifndef KW_INI_VALUES_H
#define KW_INI_VALUES_H
// The value rules of the profile calls: white space, names compared without
// regard to ASCII case, quotes, the integer read, and how a text or a list is
// copied into the caller's buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "short_copy.h"

namespace kw::ini {

// TAB, LF, VT, FF, CR, 0x1A and the blank.
inline bool is_space(unsigned char c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == ' '; }
inline bool is_break(char c) { return c == '\r' || c == '\n'; }
inline char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The four below are inline: a cached read runs each right after its stat,
// where a call and its return cost about twice what they do otherwise.

// Equal names: ASCII letters match in either case, other bytes exactly.
inline bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Eight bytes at a time while they are the same bytes (names are mostly
  // asked as the file spells them); byte by byte, folding case, from the
  // first word that differs.
  const std::size_t n = a.size();
  std::size_t i = 0;
  auto same_word = [&](std::size_t at) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + at, 8);
    std::memcpy(&y, b.data() + at, 8);
    return x == y;
  };
  for (; i + 8 <= n; i += 8)
    if (!same_word(i)) break;
  if (i + 8 > n && n >= 8 && same_word(n - 8)) return true;  // the tail, overlapping
  if (n >= 4 && n < 8) {                                     // two overlapping halves
    std::uint32_t x0, y0, x1, y1;
    std::memcpy(&x0, a.data(), 4);
    std::memcpy(&y0, b.data(), 4);
    std::memcpy(&x1, a.data() + n - 4, 4);
    std::memcpy(&y1, b.data() + n - 4, 4);
    if (x0 == y0 && x1 == y1) return true;
  }
  for (; i < n; ++i)
    if (a[i] != b[i] && ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// The text without white space at either end (the form names are asked in).
inline std::string_view trimmed(std::string_view v) {
  while (!v.empty() && is_space(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
  while (!v.empty() && is_space(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
  return v;
}

// The default of a string read: trailing blanks removed, empty for null.
std::string_view default_text(const char *dflt);

// The value as the string read returns it: one pair of equal quotes removed.
inline std::string_view unquoted(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// Integer read of a value text: base prefixes 0x, 0o, 0b, wraps modulo 2^32.
std::int32_t parse_profile_int(std::string_view text);

// Copies at most size - 1 bytes and a NUL; returns the number copied.
inline std::uint32_t put_text(std::string_view v, char *buf, std::uint32_t size) {
  if (size == 0) return 0;
  const std::size_t n = v.size() < size - 1 ? v.size() : size - 1;
  copy_short(buf, v.data(), n);
  buf[n] = '\0';
  return static_cast<std::uint32_t>(n);
}

// Writes a list of NUL-terminated items and the final NUL into the caller's
// buffer as it grows, cut as Windows cuts: a list of length L (final NUL not
// counted) is whole only when L <= size - 2; otherwise its first size - 2
// bytes are followed by two NULs.
class ListWriter {
 public:
  ListWriter(char *buf, std::uint32_t size) : buf_(buf), size_(size) {}
  void add(std::string_view item) { add(item, std::string_view(), false); }
  // An item of two parts joined by "=" (a section line).
  void add(std::string_view key, std::string_view value) { add(key, value, true); }
  // Items already joined, each with its NUL.
  void add_items(std::string_view items) {
    if (!full()) put(items.data(), items.size());
  }
  // True once the result is settled: nothing more can change the buffer.
  bool full() const { return size_ < 2 || length_ > size_ - 2; }
  std::uint32_t finish();
  std::size_t length() const { return length_; }  // so far, final NUL not counted

 private:
  void add(std::string_view a, std::string_view b, bool joined);
  void put(const char *p, std::size_t n);
  char *buf_;
  std::uint32_t size_;
  std::size_t length_ = 0;
};

}  // namespace kw::ini

#endif
