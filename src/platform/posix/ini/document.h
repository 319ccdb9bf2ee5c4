#ifndef KW_INI_DOCUMENT_H
#define KW_INI_DOCUMENT_H
// A profile file's text as the read calls see it: its lines classified by one
// scanner, and, once indexed, a flat record of every section and entry with
// open-addressing tables over them, so that a lookup hashes two names and
// compares a few bytes.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "values.h"

namespace kw::ini {

enum class LineKind : std::uint8_t { kBlank, kComment, kSection, kEntry, kBare };

// One line of the text, offsets into it.
struct ScannedLine {
  std::size_t begin = 0, end = 0;  // the raw line, without its line break
  std::size_t break_end = 0;       // end of the run of CR and LF after it
  LineKind kind = LineKind::kBlank;
  std::size_t name_begin = 0, name_end = 0;    // section name, key, or bare name
  std::size_t eq = 0;                          // the first "=" (kEntry only)
  std::size_t value_begin = 0, value_end = 0;  // stored value (kEntry only)
  std::string_view name(std::string_view text) const {
    return text.substr(name_begin, name_end - name_begin);
  }
  std::string_view value(std::string_view text) const {
    return text.substr(value_begin, value_end - value_begin);
  }
};

// A file that starts with a UTF-16 mark reads as empty and is never rewritten.
bool is_utf16(std::string_view text);
// A UTF-8 mark at the start is skipped when reading and kept when writing.
bool has_utf8_mark(std::string_view text);

// Walks the lines of a text in order; a UTF-8 mark at the start is skipped.
class LineScanner {
 public:
  explicit LineScanner(std::string_view text);
  bool next(ScannedLine &line);

 private:
  std::string_view text_;
  std::size_t pos_;
};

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

  std::string_view key_of(const Record &r) const;
  std::string_view value_of(const Record &r) const;  // kEntry only
  std::string_view name_of(const SectionRecord &s) const {
    return std::string_view(text_).substr(s.name, s.name_end - s.name);
  }
  const SectionRecord *find_section(std::string_view name) const;
  const Record *find_key(const SectionRecord &s, std::string_view key) const;
  void index_now() const;
  // The lines of the first section of that name, by scanning the text.
  template <typename Visit>
  bool scan_section(std::string_view section, Visit visit) const;

  std::string text_;
  mutable std::once_flag index_once_;
  mutable std::atomic<bool> index_ready_{false};
  mutable std::vector<Record> records_;
  mutable std::vector<SectionRecord> sections_;
  // Slots hold a record or section number plus one; 0 is empty. Only the first
  // section of each name, and the first key of each name in it, are entered.
  mutable std::vector<std::uint32_t> section_slots_, key_slots_;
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
