#ifndef KW_INI_LINE_SCANNER_H
#define KW_INI_LINE_SCANNER_H
// The one scanner of a profile file's lines: where each line and its name and
// value lie, and what kind of line it is. The document, the edit and the list
// calls all read the text through it.
#include <cstddef>
#include <cstdint>
#include <string_view>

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
constexpr std::size_t kUtf8MarkBytes = 3;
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

}  // namespace kw::ini

#endif
