#include "edit.h"

#include <string_view>

#include "document.h"
#include "values.h"

namespace kw::ini {
namespace {

// Length of the first line break in the run that follows a line (CRLF is one).
std::size_t first_break_length(std::string_view text, const ScannedLine &l) {
  if (l.break_end == l.end) return 0;
  return (text[l.end] == '\r' && l.end + 1 < l.break_end && text[l.end + 1] == '\n') ? 2 : 1;
}

// The line ending the file already uses: that of its first line break.
std::string_view line_ending(std::string_view text) {
  const std::size_t at = text.find_first_of("\r\n");
  if (at == std::string_view::npos) return "\r\n";
  if (text[at] == '\n') return "\n";
  return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
}

}  // namespace

EditResult edit_profile(std::string &text, const char *section_arg, const char *key_arg,
                        const char *value) {
  if (!section_arg || is_utf16(text)) return EditResult::kRefused;
  const std::string_view section = trimmed(section_arg);
  const std::string_view key = key_arg ? trimmed(key_arg) : std::string_view();

  // The first section of that name: its header, the first line of the key,
  // its last non-blank line, and where it ends.
  LineScanner scan(text);
  ScannedLine l, header, key_line, last_filled;
  bool inside = false, have_section = false, have_key = false;
  std::size_t section_end = text.size();
  while (scan.next(l)) {
    if (l.kind == LineKind::kSection) {
      if (inside) {
        section_end = l.begin;
        break;
      }
      if (same_name(l.name(text), section)) {
        inside = have_section = true;
        header = last_filled = l;
      }
      continue;
    }
    if (!inside) continue;
    if (l.kind != LineKind::kBlank) last_filled = l;
    if (key_arg && (l.kind == LineKind::kEntry || l.kind == LineKind::kBare) &&
        same_name(l.name(text), key)) {
      key_line = l;
      have_key = true;
      break;  // the first key of the name is the one written
    }
  }

  if (!key_arg) {  // the section: its header and every line up to the next
    if (!have_section) return EditResult::kUnchanged;
    text.erase(header.begin, section_end - header.begin);
    return EditResult::kChanged;
  }
  if (!value) {  // the key's line with its own line break
    if (!have_key) return EditResult::kUnchanged;
    text.erase(key_line.begin, key_line.end + first_break_length(text, key_line) - key_line.begin);
    return EditResult::kChanged;
  }
  if (have_key) {
    if (key_line.kind == LineKind::kEntry && key_line.value(text) == value)
      return EditResult::kUnchanged;
    std::string entry(key_line.name(text));
    entry.append("=").append(value);
    text.replace(key_line.begin, key_line.end - key_line.begin, entry);
    return EditResult::kChanged;
  }
  const std::string_view eol = line_ending(text);
  std::string entry(key);
  entry.append("=").append(value).append(eol);
  if (have_section) {  // after the last non-blank line of the section
    const std::size_t brk = first_break_length(text, last_filled);
    if (brk == 0) entry.insert(0, eol);
    text.insert(last_filled.end + brk, entry);
    return EditResult::kChanged;
  }
  const std::size_t body = has_utf8_mark(text) ? 3 : 0;
  std::string added;
  if (text.size() > body && !is_break(text.back())) added.append(eol);
  added.append("[").append(section).append("]").append(eol).append(entry);
  text.append(added);
  return EditResult::kChanged;
}

}  // namespace kw::ini
