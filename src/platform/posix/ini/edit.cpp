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

// The lines an edit of one section works on: the first section of that name,
// its header, the first line of the key, its last non-blank line, and where
// the section ends.
struct Found {
  ScannedLine header, key_line, last_filled;
  bool have_section = false, have_key = false;
  std::size_t section_end = 0;
};

// Whether `l`, a line inside the section, is the key asked for (null: none is).
bool is_key_line(std::string_view text, const ScannedLine &l, const char *key_arg,
                 std::string_view key) {
  return key_arg && (l.kind == LineKind::kEntry || l.kind == LineKind::kBare) &&
         same_name(l.name(text), key);
}

Found find_lines(std::string_view text, std::string_view section, const char *key_arg,
                 std::string_view key) {
  Found f;
  f.section_end = text.size();
  LineScanner scan(text);
  ScannedLine l;
  bool inside = false;
  while (scan.next(l)) {
    if (l.kind == LineKind::kSection) {
      if (inside) {
        f.section_end = l.begin;
        break;
      }
      if (same_name(l.name(text), section)) {
        inside = f.have_section = true;
        f.header = f.last_filled = l;
      }
      continue;
    }
    if (!inside) continue;
    if (l.kind != LineKind::kBlank) f.last_filled = l;
    if (is_key_line(text, l, key_arg, key)) {
      f.key_line = l;
      f.have_key = true;
      break;  // the first key of the name is the one written
    }
  }
  return f;
}

// A new key: after the last non-blank line of its section, or, with the
// section missing, in a new section at the end.
void add_key(std::string &text, const Found &f, std::string_view section, std::string_view key,
             const char *value) {
  const std::string_view eol = line_ending(text);
  std::string entry(key);
  entry.append("=").append(value).append(eol);
  if (f.have_section) {
    const std::size_t brk = first_break_length(text, f.last_filled);
    if (brk == 0) entry.insert(0, eol);
    text.insert(f.last_filled.end + brk, entry);
    return;
  }
  const std::size_t body = has_utf8_mark(text) ? kUtf8MarkBytes : 0;
  std::string added;
  if (text.size() > body && !is_break(text.back())) added.append(eol);
  added.append("[").append(section).append("]").append(eol).append(entry);
  text.append(added);
}

// The key's line with its new value; kUnchanged when it holds that value.
EditResult set_key(std::string &text, const ScannedLine &key_line, const char *value) {
  if (key_line.kind == LineKind::kEntry && key_line.value(text) == value)
    return EditResult::kUnchanged;
  std::string entry(key_line.name(text));
  entry.append("=").append(value);
  text.replace(key_line.begin, key_line.end - key_line.begin, entry);
  return EditResult::kChanged;
}

}  // namespace

EditResult edit_profile(std::string &text, const char *section_arg, const char *key_arg,
                        const char *value) {
  if (!section_arg || is_utf16(text)) return EditResult::kRefused;
  const std::string_view section = trimmed(section_arg);
  const std::string_view key = key_arg ? trimmed(key_arg) : std::string_view();
  const Found f = find_lines(text, section, key_arg, key);

  if (!key_arg) {  // the section: its header and every line up to the next
    if (!f.have_section) return EditResult::kUnchanged;
    text.erase(f.header.begin, f.section_end - f.header.begin);
    return EditResult::kChanged;
  }
  if (!value) {  // the key's line with its own line break
    if (!f.have_key) return EditResult::kUnchanged;
    const ScannedLine &k = f.key_line;
    text.erase(k.begin, k.end + first_break_length(text, k) - k.begin);
    return EditResult::kChanged;
  }
  if (f.have_key) return set_key(text, f.key_line, value);
  add_key(text, f, section, key, value);
  return EditResult::kChanged;
}

}  // namespace kw::ini
