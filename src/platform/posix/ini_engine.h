#ifndef KW_INI_ENGINE_H
#define KW_INI_ENGINE_H
// The profile-file engine of the Linux backend: reads and edits files the way
// the Windows profile functions do, and replaces them atomically on write.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kw::ini {

enum class LineKind : std::uint8_t { Blank, Comment, Section, Entry, Bare };

struct Line {
  std::size_t begin = 0, end = 0;  // raw text of the line, without its line break
  std::size_t break_end = 0;       // end of the run of CR and LF after it
  LineKind kind = LineKind::Blank;
  std::size_t name_begin = 0, name_end = 0;    // section name, key, or bare name
  std::size_t value_begin = 0, value_end = 0;  // stored value (Entry only)
};

struct Section {
  std::size_t header;       // index of the header line
  std::size_t first, last;  // lines [first, last) belong to it, the header excluded
};

// A file's text split into lines, in the form every call works on.
struct Document {
  std::string text;
  bool utf16 = false;  // read as empty, never rewritten
  std::vector<Line> lines;
  std::vector<Section> sections;  // in file order; the hidden leading part is not one

  void parse();
  // Hash lookups and kept listings for a document that will be read many
  // times (one in the parse cache); without it lookups scan the lines.
  struct Index;
  std::shared_ptr<Index> index;
  void build_index();
  const Section *find_section(const char *name, std::size_t len) const;
  const Line *find_key(const Section &s, const char *key, std::size_t len) const;
  std::string_view name_of(const Line &l) const {
    return std::string_view(text).substr(l.name_begin, l.name_end - l.name_begin);
  }
  std::string_view value_of(const Line &l) const {
    return std::string_view(text).substr(l.value_begin, l.value_end - l.value_begin);
  }
};

// The edit a write makes; false when the text is already as asked.
bool apply_write(Document &doc, const char *section, const char *key, const char *value);

// The value as the string read returns it (one pair of equal quotes removed).
std::string_view unquoted(std::string_view value);

// Integer read of a value text: base prefixes 0x, 0o, 0b, wraps modulo 2^32.
std::int32_t parse_profile_int(std::string_view text);

// File-level calls behind the platform interface.
bool load(const char *file, Document &doc);  // false when the file cannot be read
// The parsed file, from the parse cache while the file is unchanged.
std::shared_ptr<const Document> acquire(const char *file);
std::uint32_t get_string(const char *section, const char *key, const char *dflt, char *buf,
                         std::uint32_t size, const char *file);
std::int32_t get_int(const char *section, const char *key, std::int32_t dflt, const char *file);
std::uint32_t get_section_names(char *buf, std::uint32_t size, const char *file);
std::uint32_t get_section(const char *section, char *buf, std::uint32_t size, const char *file);
bool write_string(const char *section, const char *key, const char *value, const char *file);

}  // namespace kw::ini

#endif
