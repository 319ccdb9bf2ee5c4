#ifndef KW_INI_LOOKUP_H
#define KW_INI_LOOKUP_H
// The indexed lookup of one key, inline: a cached read runs it under the
// cache's lock right after its stat, where every call and its return cost
// about twice what they do otherwise (see values.h).
#include <cstdint>
#include <cstring>
#include <string_view>

#include "document.h"
#include "values.h"

namespace kw::ini {
namespace lookup {

// A hash of a name with ASCII letters folded to one case, eight bytes at a
// time. Folding sets bit 5 of every byte: letters of either case meet, and the
// few other bytes that meet are told apart by the comparison.
[[gnu::always_inline]] inline std::uint32_t folded_hash(std::string_view s, std::uint64_t seed) {
  constexpr std::uint64_t kFold = 0x2020202020202020ull;
  auto mix = [](std::uint64_t x) {
    x *= 0xBF58476D1CE4E5B9ull;
    return x ^ (x >> 31);
  };
  std::uint64_t h = seed ^ (s.size() * 0x9E3779B97F4A7C15ull);
  const char *p = s.data();
  std::size_t n = s.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = mix(h ^ (w | kFold));
  }
  if (n) {  // the last n bytes as the low bytes of a word, without a call to memcpy
    std::uint64_t w = 0;
    if (s.size() >= 8) {
      std::memcpy(&w, s.data() + s.size() - 8, 8);
      w >>= 8 * (8 - n);
    } else if (n >= 4) {  // two overlapping halves: the size, mixed in above, tells them apart
      std::uint32_t low, high;
      std::memcpy(&low, p, 4);
      std::memcpy(&high, p + n - 4, 4);
      w = low | static_cast<std::uint64_t>(high) << 32;
    } else {
      for (std::size_t i = 0; i < n; ++i)
        w |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    }
    h = mix(h ^ (w | kFold));
  }
  h = mix(h);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

inline std::uint64_t key_seed(std::size_t section) { return (section + 1) * 0xD6E8FEB86659FD93ull; }

}  // namespace lookup

[[gnu::always_inline]] inline std::string_view Document::key_of(const Record &r) const {
  std::size_t e = r.eq == kBare ? r.end : r.eq;
  while (e > r.name && is_space(static_cast<unsigned char>(text_[e - 1]))) --e;
  return std::string_view(text_).substr(r.name, e - r.name);
}

[[gnu::always_inline]] inline std::string_view Document::value_of(const Record &r) const {
  std::size_t b = r.eq + 1;
  while (b < r.end && is_space(static_cast<unsigned char>(text_[b]))) ++b;
  return std::string_view(text_).substr(b, r.end - b);
}

[[gnu::always_inline]] inline const Document::SectionRecord *Document::find_section(
    std::string_view name) const {
  const std::size_t mask = section_slots_.size() - 1;
  const std::uint32_t h = lookup::folded_hash(name, 0);
  for (std::size_t at = h & mask;; at = (at + 1) & mask) {
    const Slot held = section_slots_[at];
    if (held.number == 0) return nullptr;
    if (held.hash == h && same_name(name_of(sections_[held.number - 1]), name))
      return &sections_[held.number - 1];
  }
}

[[gnu::always_inline]] inline const Document::Record *Document::find_key(
    const SectionRecord &s, std::string_view key) const {
  const std::size_t mask = key_slots_.size() - 1;
  const std::size_t section = static_cast<std::size_t>(&s - sections_.data());
  const std::uint32_t h = lookup::folded_hash(key, lookup::key_seed(section));
  for (std::size_t at = h & mask;; at = (at + 1) & mask) {
    const Slot held = key_slots_[at];
    if (held.number == 0) return nullptr;
    const std::uint32_t r = held.number - 1;
    if (held.hash == h && r >= s.first && r < s.last && same_name(key_of(records_[r]), key))
      return &records_[r];
  }
}

[[gnu::always_inline]] inline bool Document::find_indexed(std::string_view section,
                                                          std::string_view key,
                                                          std::string_view &value) const {
  const SectionRecord *s = find_section(section);
  const Record *r = s ? find_key(*s, key) : nullptr;
  if (!r || r->eq == kBare) return false;
  value = value_of(*r);
  return true;
}

}  // namespace kw::ini

#endif
