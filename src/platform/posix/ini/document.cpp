#include "document.h"

#include <algorithm>
#include <cstring>

namespace kw::ini {
namespace {

// The lookup's steps are inline in find_value, so that a cached read makes one
// call for them (see values.h).
//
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

std::uint64_t key_seed(std::size_t section) { return (section + 1) * 0xD6E8FEB86659FD93ull; }

std::size_t table_size(std::size_t entries) {
  constexpr std::size_t kLeastSlots = 8;  // a power of two, so that a mask finds the slot
  std::size_t n = kLeastSlots;
  while (n < entries * 2) n *= 2;  // at most half full, so probes stay short
  return n;
}

// Enters `number` under the hash `h` in the open-addressing table `slots`,
// unless same(held) finds that name entered already. Needs a table at most
// half full. True when it was entered.
template <typename Same>
bool enter(std::vector<Document::Slot> &slots, std::uint32_t h, std::size_t number, Same same) {
  const std::size_t mask = slots.size() - 1;
  for (std::size_t at = h & mask;; at = (at + 1) & mask) {
    const Document::Slot held = slots[at];
    if (held.number == 0) {
      slots[at] = Document::Slot{static_cast<std::uint32_t>(number + 1), h};
      return true;
    }
    if (held.hash == h && same(held.number - 1)) return false;
  }
}

// A list item that is empty or starts with a NUL would end the list early.
bool starts_with_nul(std::string_view s) { return !s.empty() && s.front() == '\0'; }
bool listable_name(std::string_view name) { return !name.empty() && name.front() != '\0'; }

}  // namespace

Document::Document(std::string text) : text_(std::move(text)) {}

void Document::build_index() const {
  if (text_.size() >= kBare) return;  // offsets would not fit: every query scans
  std::call_once(index_once_, [this] { index_now(); });
}

void Document::index_now() const {
  record_lines();
  enter_keys(enter_sections());
  index_ready_.store(true, std::memory_order_release);
}

void Document::record_lines() const {
  LineScanner scan(text_);
  ScannedLine l;
  while (scan.next(l)) {
    if (l.kind == LineKind::kSection) {
      if (!sections_.empty()) sections_.back().last = static_cast<std::uint32_t>(records_.size());
      sections_.push_back(SectionRecord{static_cast<std::uint32_t>(l.name_begin),
                                        static_cast<std::uint32_t>(l.name_end),
                                        static_cast<std::uint32_t>(records_.size()), 0});
    } else if ((l.kind == LineKind::kEntry || l.kind == LineKind::kBare) && !sections_.empty()) {
      const std::size_t end = l.kind == LineKind::kEntry ? l.value_end : l.name_end;
      records_.push_back(
          Record{static_cast<std::uint32_t>(l.name_begin),
                 l.kind == LineKind::kEntry ? static_cast<std::uint32_t>(l.eq) : kBare,
                 static_cast<std::uint32_t>(end)});
    }
  }
  if (!sections_.empty()) sections_.back().last = static_cast<std::uint32_t>(records_.size());
  if (records_.capacity() > records_.size() + records_.size() / 4) records_.shrink_to_fit();
}

std::vector<bool> Document::enter_sections() const {
  section_slots_.assign(table_size(sections_.size()), Slot{});
  std::vector<bool> first_of_name(sections_.size(), false);
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const std::string_view name = name_of(sections_[i]);
    first_of_name[i] = enter(section_slots_, folded_hash(name, 0), i, [&](std::uint32_t held) {
      return same_name(name_of(sections_[held]), name);  // a repeat
    });
  }
  return first_of_name;
}

void Document::enter_keys(const std::vector<bool> &first_of_name) const {
  std::size_t keyed = 0;
  for (std::size_t i = 0; i < sections_.size(); ++i)
    if (first_of_name[i]) keyed += sections_[i].last - sections_[i].first;
  key_slots_.assign(table_size(keyed), Slot{});
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (!first_of_name[i]) continue;  // only the first section of a name is searched
    const SectionRecord &s = sections_[i];
    const std::uint64_t seed = key_seed(i);
    for (std::uint32_t r = s.first; r < s.last; ++r) {
      const std::string_view key = key_of(records_[r]);
      enter(key_slots_, folded_hash(key, seed), r, [&](std::uint32_t held) {
        // the first key of a name wins
        return held >= s.first && held < s.last && same_name(key_of(records_[held]), key);
      });
    }
  }
}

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
  const std::uint32_t h = folded_hash(name, 0);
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
  const std::uint32_t h = folded_hash(key, key_seed(section));
  for (std::size_t at = h & mask;; at = (at + 1) & mask) {
    const Slot held = key_slots_[at];
    if (held.number == 0) return nullptr;
    const std::uint32_t r = held.number - 1;
    if (held.hash == h && r >= s.first && r < s.last && same_name(key_of(records_[r]), key))
      return &records_[r];
  }
}

template <typename Visit>
bool Document::scan_section(std::string_view section, Visit visit) const {
  LineScanner scan(text_);
  ScannedLine l;
  bool inside = false;
  while (scan.next(l)) {
    if (l.kind == LineKind::kSection) {
      if (inside) return true;
      inside = same_name(l.name(text_), section);
    } else if (inside && (l.kind == LineKind::kEntry || l.kind == LineKind::kBare)) {
      if (!visit(l)) return true;
    }
  }
  return inside;
}

[[gnu::hot]] bool Document::find_value(std::string_view section, std::string_view key,
                                       std::string_view &value) const {
  if (indexed()) {
    const SectionRecord *s = find_section(section);
    const Record *r = s ? find_key(*s, key) : nullptr;
    if (!r || r->eq == kBare) return false;
    value = value_of(*r);
    return true;
  }
  return scan_value(section, key, value);
}

// Kept out of find_value, so that an indexed lookup runs through little code.
bool Document::scan_value(std::string_view section, std::string_view key,
                          std::string_view &value) const {
  bool found = false;
  scan_section(section, [&](const ScannedLine &l) {
    if (!same_name(l.name(text_), key)) return true;
    found = l.kind == LineKind::kEntry;
    if (found) value = l.value(text_);
    return false;
  });
  return found;
}

bool Document::has_section(std::string_view section) const {
  if (indexed()) return find_section(section) != nullptr;
  return scan_section(section, [](const ScannedLine &) { return false; });
}

void Document::list_section_names(ListWriter &out) const {
  if (indexed()) {
    for (const SectionRecord &s : sections_) {
      if (out.full()) return;
      if (listable_name(name_of(s))) out.add(name_of(s));
    }
    return;
  }
  LineScanner scan(text_);
  ScannedLine l;
  while (!out.full() && scan.next(l))
    if (l.kind == LineKind::kSection && listable_name(l.name(text_))) out.add(l.name(text_));
}

void Document::list_section_lines(std::string_view section, ListWriter &out) const {
  if (indexed()) {
    if (const SectionRecord *s = find_section(section)) list_indexed_lines(*s, out);
    return;
  }
  scan_section(section, [&](const ScannedLine &l) {
    const std::string_view key = l.name(text_);
    if (!starts_with_nul(key)) {
      if (l.kind == LineKind::kBare) out.add(key);
      else out.add(key, l.value(text_));
    }
    return !out.full();
  });
}

void Document::list_indexed_lines(const SectionRecord &s, ListWriter &out) const {
  const auto number = static_cast<std::uint32_t>(&s - sections_.data());
  std::lock_guard<std::mutex> lock(listings_mutex_);
  for (std::size_t i = 0; i < listings_.size(); ++i)
    if (listings_[i].section == number) {
      if (i + 1 < listings_.size())
        std::rotate(listings_.begin() + i, listings_.begin() + i + 1, listings_.end());
      out.add_items(listings_.back().items);
      return;
    }
  std::string items = joined_lines(s);
  if (listings_.size() == kKeptListings) listings_.erase(listings_.begin());
  listings_.push_back(Listing{number, std::move(items)});
  out.add_items(listings_.back().items);
}

std::string Document::joined_lines(const SectionRecord &s) const {
  std::string items;
  for (std::uint32_t r = s.first; r < s.last; ++r) {
    const Record &rec = records_[r];
    const std::string_view key = key_of(rec);
    if (starts_with_nul(key)) continue;  // "=value" still starts the item
    items.append(key);
    if (rec.eq != kBare) items.append("=").append(value_of(rec));
    items.push_back('\0');
  }
  return items;
}

void Document::list_keys(std::string_view section, ListWriter &out) const {
  if (indexed()) {
    const SectionRecord *s = find_section(section);
    for (std::uint32_t r = s ? s->first : 0, last = s ? s->last : 0; r < last && !out.full(); ++r)
      if (records_[r].eq != kBare && listable_name(key_of(records_[r])))
        out.add(key_of(records_[r]));
    return;
  }
  scan_section(section, [&](const ScannedLine &l) {
    if (l.kind == LineKind::kEntry && listable_name(l.name(text_))) out.add(l.name(text_));
    return !out.full();
  });
}

}  // namespace kw::ini
