// The INI engine's document and edit in memory, on arbitrary text: the index
// answers every query as a scan of the lines does, lists stay inside their
// buffers and are cut as Windows cuts them, an edit changes only the lines it
// must, and a written key reads back.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/posix/ini/document.h"
#include "platform/posix/ini/edit.h"

using kw::ini::Document;
using kw::ini::EditResult;
using kw::ini::ListWriter;

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Names from a small alphabet, so that they meet the names of the text; now
// and then one taken from the text itself.
std::string pick_name(FuzzInput &in, const std::vector<std::string> &seen) {
  const std::uint8_t pick = in.byte();
  if (pick >= 200 && !seen.empty())
    return seen[pick % seen.size()].c_str();  // a C string ends at NUL
  static const char chars[] = "abAB_ 0]";
  std::string n(1 + pick % 3, 'a');
  for (char &c : n) c = chars[in.byte() % (sizeof chars - 1)];
  return n;
}

// A value that reads back as written: no line break, no white space at its ends.
std::string pick_value(FuzzInput &in) {
  static const char chars[] = "vx=\"' ;[";
  std::string v(in.byte() % 5, 'v');
  for (char &c : v) c = chars[in.byte() % (sizeof chars - 1)];
  while (!v.empty() && v.back() == ' ') v.pop_back();
  while (!v.empty() && v.front() == ' ') v.erase(0, 1);
  return v;
}

// The names of the headers and keys of the text, as a reader sees them.
std::vector<std::string> names_in(const std::string &text) {
  std::vector<std::string> names;
  kw::ini::LineScanner scan(text);
  kw::ini::ScannedLine l;
  while (scan.next(l) && names.size() < 16)
    if (l.kind != kw::ini::LineKind::kBlank && l.kind != kw::ini::LineKind::kComment)
      names.emplace_back(l.name(text));
  return names;
}

// Runs a list call into a heap buffer of exactly `size` bytes and checks the cut.
template <typename Fill>
std::string list(std::uint32_t size, Fill fill) {
  std::vector<char> buf(size ? size : 1, '\x5A');
  ListWriter out(size ? buf.data() : nullptr, size);
  fill(out);
  const std::uint32_t result = out.finish();
  if (size == 0) {
    check(result == 0 && buf[0] == '\x5A');
    return std::string();
  }
  if (size == 1) {
    check(result == 0 && buf[0] == '\0');
    return std::string(1, '\0');
  }
  check(result <= size - 2 && buf[result] == '\0');
  if (out.length() > size - 2) check(result == size - 2 && buf[size - 1] == '\0');
  else check(result == out.length());
  return std::string(buf.data(), result + 1) + std::to_string(result);
}

// The index and a scan of the lines give the same answers.
void agree(const std::string &text, std::string_view section, std::string_view key,
           std::uint32_t size) {
  const Document scanned(text), indexed(text);
  indexed.build_index();
  check(indexed.indexed() && !scanned.indexed());
  check(scanned.has_section(section) == indexed.has_section(section));
  std::string_view a, b;
  const bool found = scanned.find_value(section, key, a);
  check(found == indexed.find_value(section, key, b));
  check(!found || a == b);
  for (const Document *d : {&scanned, &indexed}) check(d->text() == text);
  auto names = [&](const Document &d) {
    return list(size, [&](ListWriter &o) { d.list_section_names(o); });
  };
  auto lines = [&](const Document &d) {
    return list(size, [&](ListWriter &o) { d.list_section_lines(section, o); });
  };
  auto keys = [&](const Document &d) {
    return list(size, [&](ListWriter &o) { d.list_keys(section, o); });
  };
  check(names(scanned) == names(indexed));
  check(lines(scanned) == lines(indexed));
  check(lines(indexed) == lines(scanned));  // the kept listing this time
  check(keys(scanned) == keys(indexed));
}

std::size_t breaks(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += c == '\r' || c == '\n';
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzInput in(data, size);
  const std::uint8_t op = in.byte();
  const std::uint32_t list_size = in.byte();
  const std::vector<std::uint8_t> name_bytes = [&] {
    std::vector<std::uint8_t> v;
    for (int i = 0; i < 12; ++i) v.push_back(in.byte());
    return v;
  }();
  const std::vector<std::uint8_t> bytes = in.rest();
  const std::string text(bytes.begin(), bytes.end());
  const std::vector<std::string> seen = names_in(text);
  FuzzInput names(name_bytes.data(), name_bytes.size());
  const std::string section = pick_name(names, seen), key = pick_name(names, seen),
                    value = pick_value(names);

  agree(text, kw::ini::trimmed(section), kw::ini::trimmed(key), list_size);

  // The library refuses what cannot read back as written before it reaches the engine.
  const std::string_view asked_key = kw::ini::trimmed(key);
  if (section.find_first_of("\r\n") != std::string::npos ||
      key.find_first_of("\r\n=") != std::string::npos ||
      (!asked_key.empty() && (asked_key.front() == '[' || asked_key.front() == ';')))
    return 0;

  // An edit: set (most of the time), delete the key, or delete the section.
  const bool delete_section = op % 8 == 7, delete_key = op % 8 == 6;
  const char *k = delete_section ? nullptr : key.c_str();
  const char *v = delete_section || delete_key ? nullptr : value.c_str();
  std::string edited = text;
  const EditResult result = kw::ini::edit_profile(edited, section.c_str(), k, v);
  if (result != EditResult::kChanged) {
    check(edited == text);
    check((result == EditResult::kRefused) == kw::ini::is_utf16(text));
    return 0;
  }
  check(!kw::ini::is_utf16(text));
  const std::string_view removed = changed_part(text, edited), added = changed_part(edited, text);
  if (delete_section) {
    check(added.empty());
  } else if (delete_key) {
    check(added.empty() && breaks(removed) <= 2);  // one line and its own line break
  } else {
    // The key's line rewritten in place, or lines inserted and nothing else touched.
    check(removed.empty() || (breaks(removed) == 0 && breaks(added) == 0));
    const Document after(edited);
    std::string_view got;
    check(after.find_value(kw::ini::trimmed(section), kw::ini::trimmed(key), got) && got == value);
  }
  agree(edited, kw::ini::trimmed(section), kw::ini::trimmed(key), list_size);
  return 0;
}
