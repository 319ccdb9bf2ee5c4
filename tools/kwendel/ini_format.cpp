// kwendel ini lists: how a list is printed, as key=value lines, JSON or
// shell assignments.
#include <cstdio>
#include <string>

#include "ini.h"

namespace cli {
namespace ini {

Format format_of(const std::string &name) {
  if (name == "lines") return Format::kLines;
  if (name == "json") return Format::kJson;
  if (name == "sh") return Format::kSh;
  usage("--format is lines, json or sh");
}

namespace {

// The length of the UTF-8 sequence of two bytes or more at `p` (of `left`
// bytes), or 0 when none starts there: no overlong forms, surrogates or codes
// past U+10FFFF.
std::size_t utf8_sequence(const unsigned char *p, std::size_t left) {
  const unsigned char c = p[0];
  const std::size_t len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || len > left) return 0;
  for (std::size_t k = 1; k < len; ++k)
    if ((p[k] & 0xC0) != 0x80) return 0;
  const unsigned b = p[1];
  const bool valid = !(len == 2 && c < 0xC2) && !(len == 3 && c == 0xE0 && b < 0xA0) &&
                     !(len == 3 && c == 0xED && b >= 0xA0) &&
                     !(len == 4 && c == 0xF0 && b < 0x90) &&
                     !(len == 4 && (c > 0xF4 || (c == 0xF4 && b >= 0x90)));
  return valid ? len : 0;
}

// One byte that is no part of a UTF-8 sequence, as JSON text.
void append_json_byte(std::string &out, unsigned char c) {
  if (c == '"' || c == '\\') {
    out += '\\';
    out += static_cast<char>(c);
  } else if (c >= 0x20 && c < 0x7F) {
    out += static_cast<char>(c);
  } else {
    char esc[8];
    std::snprintf(esc, sizeof esc, "\\u%04X", c);
    out += esc;
  }
}

}  // namespace

std::string json_string(const std::string &text) {
  std::string out = "\"";
  const auto *p = reinterpret_cast<const unsigned char *>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const std::size_t len = utf8_sequence(p + i, n - i);
    if (len) {
      out.append(text, i, len);
      i += len;
    } else {
      append_json_byte(out, p[i++]);
    }
  }
  return out + "\"";
}

std::string json_object(const Entries &entries) {
  std::string out = "{";
  for (std::size_t i = 0; i < entries.size(); ++i)
    out += (i ? ", " : "") + json_string(entries[i].first) + ": " + json_string(entries[i].second);
  return out + "}";
}

std::string sh_quoted(const std::string &text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

namespace {

std::string sh_name(const std::string &name) {
  bool ok = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
  for (const char c : name)
    ok = ok &&
         ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
  if (!ok) fail("not a shell variable name, which --format sh needs: " + name);
  return name;
}

}  // namespace

void print_entries(Format f, const Entries &entries, const std::string &sh_prefix) {
  if (f == Format::kJson) {
    write_line(json_object(entries));
    return;
  }
  for (const auto &e : entries)
    write_line(f == Format::kSh ? sh_name(sh_prefix + e.first) + "=" + sh_quoted(e.second)
                                : e.first + "=" + e.second);
}

}  // namespace ini
}  // namespace cli
