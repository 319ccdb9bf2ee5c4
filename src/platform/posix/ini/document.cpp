/*
 * Answers lookups and listings over a profile text by two routes: scanning it line by line, or,
 * once indexed, through flat records and hash tables of offsets into it. Indexing runs once, in a
 * fixed order (line records, section table, key table), and raises its flag last; queries test
 * that flag first, so they work before, during and after the build. Both routes must agree that
 * the first section of a name, and the first key of a name in it, is the one searched. After the
 * build only the kept listings still change, under their mutex.
 */
#include "document.h"
#include "lookup.h"

#include <algorithm>
#include <cstring>

namespace kw::ini {
namespace {

// 4 entries fit in 8 slots and 5 get 16. The empty slots this leaves are also what ends the probe
// loop in enter.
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
      // Stored plus one because 0 marks an empty slot, so record 0 is held as 1; same() gets the
      // number with the one taken off again.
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
  // The limit also keeps every stored offset below kBare, so a real "=" position cannot be
  // mistaken for the mark of a line without one.
  if (text_.size() >= kBare) return;  // offsets would not fit: every query scans
  std::call_once(index_once_, [this] { index_now(); });
}

void Document::index_now() const {
  record_lines();
  enter_keys(enter_sections());
  // The release store pairs with the acquire load in indexed(): a thread that sees true also sees
  // the finished records and tables, and needs no lock to read them.
  index_ready_.store(true, std::memory_order_release);
}

void Document::record_lines() const {
  LineScanner scan(text_);
  ScannedLine l;
  while (scan.next(l)) {
    if (l.kind == LineKind::kSection) {
      // A section's range stays open until the next header shows where its records stop; the last
      // section is closed after the loop.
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
  // Gives back spare room above a quarter of the size: 100 records in room for 128 are shrunk, 110
  // are not.
  if (records_.capacity() > records_.size() + records_.size() / 4) records_.shrink_to_fit();
}

// A repeated section keeps its place in sections_, so the list of names still shows it, but it
// gets no slot and its flag stays false, which makes enter_keys pass over its keys.
std::vector<bool> Document::enter_sections() const {
  section_slots_.assign(table_size(sections_.size()), Slot{});
  std::vector<bool> first_of_name(sections_.size(), false);
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const std::string_view name = name_of(sections_[i]);
    first_of_name[i] =
        enter(section_slots_, lookup::folded_hash(name, 0), i, [&](std::uint32_t held) {
          return same_name(name_of(sections_[held]), name);  // a repeat
        });
  }
  return first_of_name;
}

// One table serves the keys of all sections. The seed comes from the section's number, so that
// equal key names in different sections tend to hash apart. Lines without "=" are entered too:
// when "a" comes before "a=1", the first hides the second, as it does in scan_value.
void Document::enter_keys(const std::vector<bool> &first_of_name) const {
  std::size_t keyed = 0;
  for (std::size_t i = 0; i < sections_.size(); ++i)
    if (first_of_name[i]) keyed += sections_[i].last - sections_[i].first;
  key_slots_.assign(table_size(keyed), Slot{});
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (!first_of_name[i]) continue;  // only the first section of a name is searched
    const SectionRecord &s = sections_[i];
    const std::uint64_t seed = lookup::key_seed(i);
    for (std::uint32_t r = s.first; r < s.last; ++r) {
      const std::string_view key = key_of(records_[r]);
      enter(key_slots_, lookup::folded_hash(key, seed), r, [&](std::uint32_t held) {
        // the first key of a name wins
        return held >= s.first && held < s.last && same_name(key_of(records_[held]), key);
      });
    }
  }
}

template <typename Visit>
bool Document::scan_section(std::string_view section, Visit visit) const {
  LineScanner scan(text_);
  ScannedLine l;
  bool inside = false;
  while (scan.next(l)) {
    if (l.kind == LineKind::kSection) {
      // The next header ends the search even if it repeats the name, so later sections of that
      // name are not visited.
      if (inside) return true;
      inside = same_name(l.name(text_), section);
    } else if (inside && (l.kind == LineKind::kEntry || l.kind == LineKind::kBare)) {
      if (!visit(l)) return true;
    }
  }
  // True here when the section found runs to the end of the text, even if it has no lines.
  return inside;
}

[[gnu::hot]] bool Document::find_value(std::string_view section, std::string_view key,
                                       std::string_view &value) const {
  if (indexed()) return find_indexed(section, key, value);
  return scan_value(section, key, value);
}

// Kept out of find_value, so that an indexed lookup runs through little code.
bool Document::scan_value(std::string_view section, std::string_view key,
                          std::string_view &value) const {
  bool found = false;
  scan_section(section, [&](const ScannedLine &l) {
    if (!same_name(l.name(text_), key)) return true;
    // The first key of the name settles the answer: a line without "=" leaves found false and
    // value untouched, and returning false stops the scan before any later line of that name.
    found = l.kind == LineKind::kEntry;
    if (found) value = l.value(text_);
    return false;
  });
  return found;
}

bool Document::has_section(std::string_view section) const {
  if (indexed()) return find_section(section) != nullptr;
  // The visitor stops at the first line, since scan_section reports the section as found whether
  // or not the visit was cut short.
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
  // The number is the section's index, so s must be an element of sections_ itself and not a copy.
  const auto number = static_cast<std::uint32_t>(&s - sections_.data());
  // Held until the items are copied out, because another thread's listing could otherwise move or
  // drop the entry being read.
  std::lock_guard<std::mutex> lock(listings_mutex_);
  for (std::size_t i = 0; i < listings_.size(); ++i)
    if (listings_[i].section == number) {
      // Moves the listing just used to the back, so that the front is the one unused longest: with
      // sections 7, 2, 9, 4 kept, asking for 2 leaves 7, 9, 4, 2, and a new section then pushes
      // out 7.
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

// Joins the whole section whatever room the caller has, so that the kept text can serve a later
// caller with more. The lines "a=1" and "b" become "a=1", NUL, "b", NUL; no further NUL is added
// to end the list.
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
    // A missing section gives the empty range 0 to 0, so nothing is added. Walking the records and
    // not the key table keeps file order and lists a repeated key each time it occurs.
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
