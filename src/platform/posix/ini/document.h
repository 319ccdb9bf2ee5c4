#ifndef KW_INI_DOCUMENT_H
#define KW_INI_DOCUMENT_H
// A profile file's text as the read calls see it: its lines as the scanner
// (line_scanner.h) classifies them, and, once indexed, a flat record of every section and entry
// with open-addressing tables over them, so that a lookup hashes two names and compares a few
// bytes.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "line_scanner.h"
#include "values.h"

namespace kw::ini {

class Document {
 public:
  explicit Document(std::string text);
  Document(const Document &) = delete;
  Document &operator=(const Document &) = delete;

  const std::string &text() const { return text_; }

  // Builds the records and tables; until then every query scans the text.
  // Safe to call from several threads; a text too large for 32-bit offsets
  // stays unindexed.
  void build_index() const;
  bool indexed() const { return index_ready_.load(std::memory_order_acquire); }

  // Names are asked trimmed. The stored value of the first matching key of the
  // first matching section; false for a missing section or key and for an
  // entry without "=".
  bool find_value(std::string_view section, std::string_view key, std::string_view &value) const;
  // find_value of an indexed document, inline (lookup.h).
  inline bool find_indexed(std::string_view section, std::string_view key,
                           std::string_view &value) const;
  bool has_section(std::string_view section) const;
  // The lists of the list calls; each leaves out the items whose first byte
  // would end the list.
  void list_section_names(ListWriter &out) const;
  void list_section_lines(std::string_view section, ListWriter &out) const;
  void list_keys(std::string_view section, ListWriter &out) const;  // keys that have "="

 private:
  // Entry and bare lines of real sections; the hidden part before the first
  // header is never read, so it is not recorded.
  struct Record {
    std::uint32_t name;  // first byte of the trimmed line
    std::uint32_t eq;    // the first "=", or kBare
    std::uint32_t end;   // end of the trimmed line
  };
  struct SectionRecord {
    std::uint32_t name, name_end;
    std::uint32_t first, last;  // its records [first, last)
  };
  static constexpr std::uint32_t kBare = 0xFFFFFFFFu;

 public:
  // A table slot: a record or section number plus one (0 empty), and the hash
  // of its name, so that a probe reads no text unless the hashes agree.
  struct Slot {
    std::uint32_t number = 0;
    std::uint32_t hash = 0;
  };

 private:
  // The steps of find_indexed, inline in lookup.h.
  inline std::string_view key_of(const Record &r) const;
  inline std::string_view value_of(const Record &r) const;  // kEntry only
  std::string_view name_of(const SectionRecord &s) const {
    return std::string_view(text_).substr(s.name, s.name_end - s.name);
  }
  inline const SectionRecord *find_section(std::string_view name) const;
  inline const Record *find_key(const SectionRecord &s, std::string_view key) const;
  void index_now() const;
  // The steps of index_now: the records of every line, then the two tables.
  void record_lines() const;
  std::vector<bool> enter_sections() const;  // true for the first section of each name
  void enter_keys(const std::vector<bool> &first_of_name) const;
  // The lines of an indexed section as the list gives them, kept for a repeat.
  void list_indexed_lines(const SectionRecord &s, ListWriter &out) const;
  std::string joined_lines(const SectionRecord &s) const;
  // find_value on a text that is not indexed.
  [[gnu::noinline]] bool scan_value(std::string_view section, std::string_view key,
                                    std::string_view &value) const;
  // The lines of the first section of that name, by scanning the text.
  template <typename Visit>
  bool scan_section(std::string_view section, Visit visit) const;

  std::string text_;
  mutable std::once_flag index_once_;
  mutable std::atomic<bool> index_ready_{false};
  mutable std::vector<Record> records_;
  mutable std::vector<SectionRecord> sections_;
  // Only the first section of each name, and the first key of each name in it,
  // are entered.
  mutable std::vector<Slot> section_slots_, key_slots_;
  // The lines of the last few sections listed, joined as the list gives them,
  // so that a repeated listing is one copy.
  struct Listing {
    std::uint32_t section;
    std::string items;
  };
  static constexpr std::size_t kKeptListings = 4;
  mutable std::mutex listings_mutex_;
  mutable std::vector<Listing> listings_;  // the newest last
};

}  // namespace kw::ini

#endif
