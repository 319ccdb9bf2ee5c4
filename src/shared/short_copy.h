#ifndef KW_SHORT_COPY_H
#define KW_SHORT_COPY_H
// A copy of a few bytes without a call, shared by the hot paths of the profile
// read (the path it builds, the value it returns). Pure.
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace kw {

// Copies n bytes, without a call for at most 128 (most names and values): two
// blocks of a fixed width, one from each end, overlapping in the middle,
// compile to a few loads and stores. A copy of unknown length into a buffer of
// known size otherwise becomes `rep movs`, whose start costs more than a short
// copy does.
[[gnu::always_inline]] inline void copy_short(char *to, const char *from, std::size_t n) {
  auto ends = [&](auto width) {
    constexpr std::size_t w = decltype(width)::value;
    std::memcpy(to, from, w);
    std::memcpy(to + n - w, from + n - w, w);
  };
  if (n > 128) std::memcpy(to, from, n);
  else if (n >= 64) ends(std::integral_constant<std::size_t, 64>());
  else if (n >= 32) ends(std::integral_constant<std::size_t, 32>());
  else if (n >= 16) ends(std::integral_constant<std::size_t, 16>());
  else if (n >= 8) ends(std::integral_constant<std::size_t, 8>());
  else if (n >= 4) ends(std::integral_constant<std::size_t, 4>());
  else if (n) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

}  // namespace kw

#endif
