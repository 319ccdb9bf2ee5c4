// kwendel ini sections, keys, list: the names the library lists, checked
// against the file's own lines where a list passes the library's buffers.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ini.h"
#include "kwendel.h"

namespace cli {
namespace ini {

namespace {

constexpr std::size_t kSectionList = 10000;  // the section-name list the library reads
constexpr std::size_t kSectionSlot = 100;
constexpr std::size_t kMostSections = kSectionList / 2 + 1;  // 10,000 bytes list at most 5,000
constexpr std::size_t kMostListed = 1000000;                 // the largest --max

// The names in `names` that are not a second spelling of one before them.
std::vector<std::string> first_of_each(const std::vector<std::string> &names) {
  std::vector<std::string> kept;
  for (const std::string &name : names) {
    bool seen = false;
    for (const std::string &k : kept) seen = seen || same_name(k, name);
    if (!seen) kept.push_back(name);
  }
  return kept;
}

// The section names the library lists; false when the list may have been cut.
bool library_sections(std::vector<std::string> &listed) {
  std::vector<char> slots(kMostSections * kSectionSlot);
  const uint16_t n = KW_GetSections_Ex(slots.data(), "");
  std::size_t bytes = 0;
  bool whole = true;
  for (uint16_t k = 0; k < n; ++k) {
    const char *name = &slots[kSectionSlot * k];
    const std::size_t length = std::strlen(name);
    bytes += length + 1;
    if (length >= kSectionSlot - 1) whole = false;
    if (*name) listed.emplace_back(name);
  }
  return whole && bytes + 2 < kSectionList;
}

// The section names, in file order. The library lists 10,000 bytes of names:
// past that they come from the file's own lines (`file`, or read here when
// null), which must agree with what the library gave.
std::vector<std::string> section_names(const Target &t, const Scan *file) {
  std::vector<std::string> listed;
  if (library_sections(listed)) return listed;
  Scan scanned;
  if (!file) {
    scanned = scan_file(t);
    file = &scanned;
  }
  const std::vector<std::string> &names = file->sections;
  bool agree = names.size() >= listed.size();
  for (std::size_t k = 0; agree && k < listed.size(); ++k)
    agree = names[k].compare(0, listed[k].size(), listed[k]) == 0;
  if (!agree)
    fail(t.shown + ": the section names pass the " + std::to_string(kSectionList) +
         " bytes the library lists, and the file does not read as the library read it");
  return names;
}

// The key names of a section, each once (the first spelling; a get finds the
// first line), in file order. The library's records (at most 65,535, cut at
// 250,000 bytes of lines) are checked against the file's own lines, which
// also give names longer than a record holds.
std::vector<std::string> key_names(const Target &t, const std::string &section, const Scan &file) {
  const std::vector<std::string> *listed = file.keys_of(trimmed(section_name(section)));
  if (!listed) fail("section " + section_name(section) + " not found");
  const std::vector<std::string> &keys = *listed;
  const auto want =
      static_cast<int32_t>(std::min<std::size_t>(keys.size() + 1, std::size_t{kMostKeys}));
  std::vector<char> records(kKeyRecord * static_cast<std::size_t>(want));
  const uint16_t n = KW_GetAllKeys_Ex(section.c_str(), records.data(), want);
  bool agree = true;
  for (uint16_t k = 0; agree && k < n; ++k) {
    const char *r = &records[kKeyRecord * k];
    if (!r[0] && !r[kKeyRecord / 3] && k + 1 == n && k >= keys.size()) break;  // empty list
    const std::string name = trimmed(r);
    agree = k < keys.size() && keys[k].compare(0, name.size(), name) == 0;
  }
  if (!agree)
    fail(t.shown + ": the keys of " + section_name(section) +
         " do not read as the library lists them");
  return first_of_each(keys);
}

// A key the library cannot read by name is refused rather than listed wrong.
Entries section_entries(const Target &t, const std::string &section,
                        const std::vector<std::string> &names) {
  Entries entries;
  for (const std::string &name : names) {
    if (!readable_name(name))
      fail(section_name(section) + ": the key " + name +
           " cannot be read by name (key names have 2 to 60 characters)");
    entries.emplace_back(name, read_value(t, section, name));
  }
  return entries;
}

void run_sections(const Options &o) {
  const Format f = format_of(o.format);
  if (!o.file_option->count()) usage("sections needs --file PATH");
  const Target t = resolve_target(o, "");
  check_target(o, t, Need::kExistingFile);
  std::vector<std::string> names = section_names(t, nullptr);
  names.erase(std::remove_if(names.begin(), names.end(),
                             [&](const std::string &name) {
                               return name.compare(0, o.prefix.size(), o.prefix) != 0;
                             }),
              names.end());
  if (f == Format::kJson) {
    std::string out = "[";
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + json_string(names[i]);
    write_line(out + "]");
    return;
  }
  for (const std::string &name : names) write_line(f == Format::kSh ? sh_quoted(name) : name);
}

void run_keys(const Options &o) {
  const std::string section = section_of(o);
  const Format f = format_of(o.format);
  const auto max = static_cast<std::size_t>(parse_int(o.max, "--max", 1, kMostListed));
  const Target t = resolve_target(o, section);
  check_target(o, t, Need::kExistingFile);
  std::vector<std::string> names = key_names(t, section, scan_file(t));
  const std::size_t held = names.size();
  if (held > max) names.resize(max);
  print_entries(f, section_entries(t, section, names), "");
  if (held > max)
    fail(section_name(section) + ": holds " + std::to_string(held) + " keys; --max " +
         std::to_string(max) + " listed");
}

// Every section of the file, each name once: a second [name] adds no keys,
// the first one is read.
void list_file(Format f, const Target &t) {
  const Scan file = scan_file(t);
  const std::vector<std::string> sections = first_of_each(section_names(t, &file));
  std::string json = "{";
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const std::string &name = sections[i];
    check_name(name, "section");
    const Entries entries = section_entries(t, name, key_names(t, name, file));
    if (f == Format::kJson) {
      json += (i ? ", " : "") + json_string(name) + ": " + json_object(entries);
      continue;
    }
    if (f == Format::kLines) write_line("[" + name + "]");
    print_entries(f, entries, f == Format::kSh ? name + "_" : "");
  }
  if (f == Format::kJson) write_line(json + "}");
}

void run_list(Options &o) {
  const Format f = format_of(o.format);
  if (o.file_option->count()) usage("list takes its file as FILE, not --file");
  if (has_file_form(o.section))
    usage("the section of list is the whole text: no \"|\" (the file is FILE)");
  // The same checks and the same file as --file FILE.
  o.file = o.list_file;
  o.file_is_operand = true;
  const Target t = resolve_target(o, o.section);
  check_target(o, t, Need::kExistingFile);
  if (o.section.empty()) {
    list_file(f, t);
    return;
  }
  check_name(o.section, "section");
  print_entries(f, section_entries(t, o.section, key_names(t, o.section, scan_file(t))), "");
}

void add_format_option(CLI::App *sub, Options &o) {
  sub->add_option("--format", o.format, "lines (the default), json or sh")->type_name("FORMAT");
}

}  // namespace

bool section_listed(const Target &t, const std::string &section) {
  const std::string name = trimmed(section_name(section));
  for (const std::string &listed : section_names(t, nullptr))
    if (same_name(trimmed(listed), name)) return true;
  return false;
}

void add_lists(const Commands &c) {
  Options &o = *c.options;
  auto *sections = c.add("sections", "list the section names (needs --file)");
  add_operand(sections, "PREFIX", o.prefix, "only names that begin with this (case matters)",
              false);
  add_format_option(sections, o);
  sections->callback([o = c.options] { run_sections(*o); });

  auto *keys = c.add("keys", "list the key=value lines of a section",
                     "\n\nStatus 1 when the section holds more than --max keys, after the first of "
                     "them.");
  c.section_operand(keys);
  keys->add_option("-m,--max", o.max, "at most this many keys (1000 by default)")->type_name("N");
  add_format_option(keys, o);
  keys->callback([o = c.options] { run_keys(*o); });

  auto *list = c.add("list", "list every key and value of a file, or of one section");
  add_operand(list, "FILE", o.list_file, "the profile file");
  add_operand(list, "SECTION", o.section, "only this section", false);
  add_format_option(list, o);
  list->footer(
      "Options of ini: --force (as above).\n\n"
      "Lines: a [section] line before its key=value lines. JSON: an object of\n"
      "sections, each an object of keys. sh: SECTION_KEY='value' (KEY='value' for one\n"
      "section).");
  list->callback([o = c.options] { run_list(*o); });
}

}  // namespace ini
}  // namespace cli
