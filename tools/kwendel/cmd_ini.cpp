// kwendel ini: profile files through the profile-store exports. Every write
// is read back; a file that is not text is left alone unless --force.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "cli.h"
#include "kwendel.h"

namespace cli {

namespace {

constexpr std::size_t kMaxPath = 259;        // the longest path the profile store takes
constexpr std::size_t kMaxSectionArg = 99;   // a section argument with its file part
constexpr std::size_t kMaxBlock = 32767;     // bytes of a stored block
constexpr std::size_t kSectionList = 10000;  // the section-name list the library reads
constexpr std::size_t kSectionSlot = 100;
constexpr std::size_t kKeyRecord = 150, kKeyNameRoom = 49;

struct Options {
  std::string file, section, key, value, size, scrambler = "second", max = "1000", prefix,
                                               format = "lines", list_file;
  bool force = false, file_is_operand = false;
  CLI::Option *file_option = nullptr, *size_option = nullptr;
  bool file_given() const { return file_is_operand || file_option->count(); }
};

// The file a command works on, found as the library will find it.
struct Target {
  std::string path;      // absolute
  std::string shown;     // as the user named it
  std::string relative;  // from the kwendel folder, as the library takes it
};

enum class Need { kExistingFile, kFolder };  // reads and deletions, or writes

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1A'; }

std::string trimmed(const std::string &s) {
  std::size_t a = 0, b = s.size();
  while (a < b && is_blank(s[a])) ++a;
  while (b > a && is_blank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

bool same_name(const std::string &a, const std::string &b) {  // ASCII letters without case
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::string folder_of(const std::string &path) {
  const std::size_t cut = path.find_last_of(host::separator() == '/' ? "/" : "\\/");
  return cut == std::string::npos ? "." : path.substr(0, cut == 0 ? 1 : cut);
}

bool has_file_form(const std::string &section) { return section.find('|') != std::string::npos; }
std::string section_name(const std::string &section) {
  return has_file_form(section) ? section.substr(section.find('|') + 1) : section;
}

void check_name(const std::string &name, const char *what) {
  if (name.size() < 2 || name.size() > 60)
    usage(std::string(what) + " names have 2 to 60 characters: " + name);
  if (name.find_first_of("\r\n") != std::string::npos)
    fail(std::string("a line break in a ") + what + " name");
}

bool is_absolute_name(const std::string &name) {
  return (!name.empty() && (name[0] == '/' || name[0] == '\\')) ||
         (host::separator() == '\\' && name.size() > 1 && name[1] == ':');
}

Target resolve_target(const Options &o, const std::string &section) {
  const std::string exe = host::executable_dir();
  Target t;
  if (o.file_given() && has_file_form(section))
    usage(
        "with --file the section is the whole text, and the library reads \"|\" as "
        "FILE|SECTION: no section name with \"|\" can be used");
  if (has_file_form(section)) {
    t.relative = t.shown = section.substr(0, section.find('|'));
    if (t.relative.empty()) usage("FILE|SECTION names no file");
    if (is_absolute_name(t.relative))
      usage("FILE|SECTION takes a file name beside the kwendel program, not the path " +
            t.relative + "; give the path with --file");
    std::string name = t.relative;
    if (host::separator() == '/')
      for (char &c : name)
        if (c == '\\') c = '/';
    t.path = exe + host::separator() + name;
  } else if (o.file_given()) {
    t.shown = o.file;
    if (o.file.empty()) usage("--file names no file");
    if (o.file == "-")
      usage("--file -: a profile file is read and rewritten, it cannot be standard input");
    // The library reads "\\" as a folder separator: so does every command here.
    std::string name = o.file;
    if (host::separator() == '/')
      for (char &c : name)
        if (c == '\\') c = '/';
    t.path = host::absolute(name);
    if (t.path.empty()) fail(o.file + ": no such folder");
    t.relative = host::relative_to(exe, t.path);
    if (t.relative.empty()) fail(o.file + ": cannot be reached from the kwendel folder");
  } else {
    usage("no profile file: give --file PATH, or FILE|SECTION for a file beside kwendel");
  }
  const std::size_t resolved = exe.size() + 1 + t.relative.size();
  if (resolved > kMaxPath)
    fail(t.shown + ": path too long for the profile store (" + std::to_string(resolved) +
         " characters from the kwendel folder; at most 259)");
  // The lists and read-backs find the same file through the default path.
  if (!KW_SetIniPath_Ex(t.relative.c_str())) fail("the folder of kwendel is not known");
  return t;
}

// Refuses a file with bytes no profile file holds: a firmware image given by
// mistake would get a section appended, or be read whole into memory.
void check_is_text(const Target &t) {
  Input in(t.path);
  std::vector<unsigned char> buf(1 << 16);
  std::uint64_t offset = 0;
  const std::string hint = "; --force uses it anyway";
  while (const std::size_t n = in.read(buf.data(), buf.size())) {
    if (offset == 0 && n >= 2 &&
        ((buf[0] == 0xFF && buf[1] == 0xFE) || (buf[0] == 0xFE && buf[1] == 0xFF)))
      fail(t.shown + ": a UTF-16 file, which the profile store reads as empty" + hint);
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char c = buf[i];
      if (c >= 0x20 || is_blank(static_cast<char>(c))) continue;
      char what[32];
      std::snprintf(what, sizeof what, c ? "byte 0x%02X" : "a NUL byte", c);
      fail(t.shown + ": not a text file (" + what + " at offset " + std::to_string(offset + i) +
           ")" + hint);
    }
    offset += n;
  }
}

void check_target(const Options &o, const Target &t, Need need) {
  switch (host::kind(t.path)) {
    case host::Kind::kFolder: fail(t.shown + ": is a folder");
    case host::Kind::kOther: fail(t.shown + ": not a regular file");
    case host::Kind::kMissing:
      if (need == Need::kExistingFile) fail(t.shown + ": no such file");
      if (host::kind(folder_of(t.path)) != host::Kind::kFolder) fail(t.shown + ": no such folder");
      return;
    case host::Kind::kFile:
      if (!o.force) check_is_text(t);
      return;
  }
}

std::uint64_t file_size(const Target &t) {
  if (host::kind(t.path) != host::Kind::kFile) return 0;
  Input in(t.path);
  std::vector<char> buf(1 << 16);
  std::uint64_t size = 0;
  while (const std::size_t n = in.read(buf.data(), buf.size())) size += n;
  return size;
}

// The whole value: no value is longer than its file, so a buffer of the
// file's size after a first try of 64 KiB always holds it.
std::string read_value(const Target &t, const std::string &section, const std::string &key) {
  std::vector<char> buf(1 << 16);
  for (int attempt = 0;; ++attempt) {
    KW_ReadIniString_Ex(section.c_str(), key.c_str(), buf.data(),
                        static_cast<uint32_t>(buf.size()));
    const std::size_t n = strnlen(buf.data(), buf.size());
    if (n + 1 < buf.size()) return std::string(buf.data(), n);
    const std::uint64_t room = file_size(t) + 2;
    if (attempt > 0 || room <= buf.size() || room > 0xFFFFFFFFu)
      fail(t.shown + ": the value of " + key + " was cut at " + std::to_string(n) + " characters");
    buf.assign(static_cast<std::size_t>(room), '\0');
  }
}

bool key_listed(const std::string &section, const std::string &key) {
  const std::string wanted = trimmed(key).substr(0, kKeyNameRoom);
  for (int32_t max = 1024;; max *= 4) {
    if (max > 65535) max = 65535;  // the count comes back in 16 bits
    std::vector<char> records(kKeyRecord * static_cast<std::size_t>(max));
    const uint16_t n = KW_GetAllKeys_Ex(section.c_str(), records.data(), max);
    for (uint16_t k = 0; k < n; ++k)
      if (same_name(trimmed(&records[kKeyRecord * k]), wanted)) return true;
    if (n < max || max == 65535) return false;
  }
}

// The file's own lines, for lists longer than the library's buffers: the
// section names in order and the key names of each, read with the profile
// store's rules (names trimmed, ";" lines and blank lines skipped, a header
// is "[" ... the last "]"). One pass serves a whole listing.
struct Scan {
  std::vector<std::string> sections;
  std::vector<std::vector<std::string>> keys;  // keys[i]: those of sections[i]
  // The keys of the first section of that name, the one the library reads;
  // null when the file has no such section.
  const std::vector<std::string> *keys_of(const std::string &section) const {
    for (std::size_t i = 0; i < sections.size(); ++i)
      if (same_name(sections[i], section)) return &keys[i];
    return nullptr;
  }
};

Scan scan_file(const Target &t) {
  Scan scan;
  const auto line = [&](const char *b, const char *e) {
    while (b < e && is_blank(*b)) ++b;
    while (e > b && is_blank(e[-1])) --e;
    if (b == e || *b == ';') return;
    if (*b == '[' && e - b > 1) {
      const char *close = e - 1;
      while (close > b && *close != ']') --close;
      if (close > b) {
        scan.sections.push_back(trimmed(std::string(b + 1, close)));
        scan.keys.emplace_back();
        return;
      }
    }
    if (scan.sections.empty()) return;  // lines before the first section
    const char *eq =
        static_cast<const char *>(std::memchr(b, '=', static_cast<std::size_t>(e - b)));
    scan.keys.back().push_back(trimmed(std::string(b, eq ? eq : e)));
  };
  Input in(t.path);
  std::vector<char> buf(1 << 16);
  std::string carry;
  while (const std::size_t n = in.read(buf.data(), buf.size())) {
    const char *p = buf.data(), *end = p + n;
    for (;;) {
      const char *brk = p;
      while (brk < end && *brk != '\r' && *brk != '\n') ++brk;
      if (brk == end) {
        carry.append(p, end);
        break;
      }
      if (carry.empty()) {
        line(p, brk);
      } else {
        carry.append(p, brk);
        line(carry.data(), carry.data() + carry.size());
        carry.clear();
      }
      p = brk + 1;
    }
  }
  if (!carry.empty()) line(carry.data(), carry.data() + carry.size());
  return scan;
}

// The section names, in file order. The library lists 10,000 bytes of names:
// past that the file is read here, and must agree with what the library gave.
std::vector<std::string> section_names(const Target &t, const std::string &prefix) {
  std::vector<char> slots((kSectionList / 2 + 1) *
                          kSectionSlot);  // 10,000 bytes list at most 5,000
  const uint16_t n = KW_GetSections_Ex(slots.data(), "");
  std::vector<std::string> listed;
  std::size_t bytes = 0;
  bool whole = true;
  for (uint16_t k = 0; k < n; ++k) {
    const char *name = &slots[kSectionSlot * k];
    bytes += std::strlen(name) + 1;
    if (std::strlen(name) >= kSectionSlot - 1) whole = false;
    if (*name) listed.push_back(name);
  }
  if (bytes + 2 >= kSectionList) whole = false;
  std::vector<std::string> names = listed;
  if (!whole) {
    names = scan_file(t).sections;
    bool agree = names.size() >= listed.size();
    for (std::size_t k = 0; agree && k < listed.size(); ++k)
      agree = names[k].compare(0, listed[k].size(), listed[k]) == 0;
    if (!agree)
      fail(t.shown + ": the section names pass the " + std::to_string(kSectionList) +
           " bytes the library lists, and the file does not read as the library read it");
  }
  std::vector<std::string> out;
  for (const std::string &name : names)
    if (name.compare(0, prefix.size(), prefix) == 0) out.push_back(name);
  return out;
}

bool section_listed(const Target &t, const std::string &section) {
  const std::string name = trimmed(section_name(section));
  for (const std::string &listed : section_names(t, ""))
    if (same_name(trimmed(listed), name)) return true;
  return false;
}

// The key names of a section, each once (the first spelling; a get finds the
// first line), in file order. The library's records (at most 65,535, cut at
// 250,000 bytes of lines) are checked against the file's own lines, which
// also give names longer than a record holds.
std::vector<std::string> key_names(const Target &t, const std::string &section, const Scan &file) {
  const std::vector<std::string> *listed = file.keys_of(trimmed(section_name(section)));
  if (!listed) fail("section " + section_name(section) + " not found");
  const std::vector<std::string> &keys = *listed;
  const auto want = static_cast<int32_t>(std::min<std::size_t>(keys.size() + 1, 65535));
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
  std::vector<std::string> names;
  for (const std::string &name : keys) {
    bool seen = false;
    for (const std::string &kept : names) seen = seen || same_name(kept, name);
    if (!seen) names.push_back(name);
  }
  return names;
}

// How a list is printed: lines as the file has them, JSON, or shell words.
enum class Format { kLines, kJson, kSh };

Format format_of(const std::string &name) {
  if (name == "lines") return Format::kLines;
  if (name == "json") return Format::kJson;
  if (name == "sh") return Format::kSh;
  usage("--format is lines, json or sh");
}

// A JSON string of any bytes: UTF-8 as it is, every other byte as the
// character of its code (\u00XX), so the output is always valid JSON.
std::string json_string(const std::string &text) {
  std::string out = "\"";
  const auto *p = reinterpret_cast<const unsigned char *>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    std::size_t len = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 0;
    bool valid = len > 0 && i + len <= n;
    for (std::size_t k = 1; valid && k < len; ++k) valid = (p[i + k] & 0xC0) == 0x80;
    if (valid && len > 1) {  // no overlong forms, surrogates or codes past U+10FFFF
      const unsigned b = p[i + 1];
      valid = !(len == 2 && c < 0xC2) && !(len == 3 && c == 0xE0 && b < 0xA0) &&
              !(len == 3 && c == 0xED && b >= 0xA0) && !(len == 4 && c == 0xF0 && b < 0x90) &&
              !(len == 4 && (c > 0xF4 || (c == 0xF4 && b >= 0x90)));
    }
    if (valid && len > 1) {
      out.append(text, i, len);
      i += len;
      continue;
    }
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
    ++i;
  }
  return out + "\"";
}

std::string sh_quoted(const std::string &text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string sh_name(const std::string &name) {
  bool ok = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
  for (const char c : name)
    ok = ok &&
         ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
  if (!ok) fail("not a shell variable name, which --format sh needs: " + name);
  return name;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// key=value lines, a JSON object, or shell assignments (`prefix` before each name).
void print_entries(Format f, const Entries &entries, const std::string &sh_prefix) {
  if (f == Format::kJson) {
    std::string out = "{";
    for (std::size_t i = 0; i < entries.size(); ++i)
      out +=
          (i ? ", " : "") + json_string(entries[i].first) + ": " + json_string(entries[i].second);
    write_line(out + "}");
    return;
  }
  for (const auto &e : entries)
    write_line(f == Format::kSh ? sh_name(sh_prefix + e.first) + "=" + sh_quoted(e.second)
                                : e.first + "=" + e.second);
}

// A key the library cannot read by name is refused rather than listed wrong.
Entries section_entries(const Target &t, const std::string &section,
                        const std::vector<std::string> &names) {
  Entries entries;
  for (const std::string &name : names) {
    if (name.size() < 2 || name.size() > 60)
      fail(section_name(section) + ": the key " + name +
           " cannot be read by name (key names have 2 to 60 characters)");
    entries.emplace_back(name, read_value(t, section, name));
  }
  return entries;
}

// A write that did not take: the reason when the system shows one.
[[noreturn]] void not_done(const Target &t, const std::string &what, const std::string &back) {
  const std::string problem = host::write_problem(t.path);
  if (!problem.empty()) fail(t.shown + ": " + what + ": " + problem);
  if (back.empty()) fail(t.shown + ": " + what + " (nothing reads back)");
  fail(t.shown + ": " + what + " as given: it reads back as \"" + back.substr(0, 60) +
       (back.size() > 60 ? "..." : "") + "\"");
}

// A value in matching quotes reads back without them, as Windows reads it.
std::string as_read_back(const std::string &value) {
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

// The bytes check_is_text refuses in a file: what is written must read again.
void check_text_bytes(const std::string &text, const char *what) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 && !is_blank(c)) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(c));
      fail(std::string("a control byte (") + byte + ") in the " + what +
           ": the file would no longer read as text");
    }
}

void check_writable(const std::string &section, const std::string &key, const std::string &value) {
  check_text_bytes(section, "section name");
  check_text_bytes(key, "key name");
  check_text_bytes(value, "value");
  if (key.find('=') != std::string::npos) fail("a key name cannot hold \"=\": " + key);
  if (key[0] == '[' || key[0] == ';') fail("a key name cannot begin with \"[\" or \";\": " + key);
  if (section.find_first_of("\r\n") != std::string::npos) fail("a line break in a section name");
  if (value.find_first_of("\r\n") != std::string::npos)
    fail("a value with a line break does not read back; it would split into other entries");
  if (is_blank(value.front()) || is_blank(value.back()))
    fail(
        "white space at the ends of a value does not read back; wrap the value in quotes to keep "
        "it");
}

// A block is at most 32,767 bytes, which one Hex2Char call takes.
void print_hex(const std::uint8_t *data, std::size_t n) {
  std::string text(2 * n + 1, '\0');
  if (n) Hex2Char(data, &text[0], static_cast<std::int32_t>(n));
  text.resize(2 * n);
  write_line(text);
}

// The stored text of a block: hex digits, two a byte.
std::size_t stored_block_size(const Target &t, const std::string &section, const std::string &key) {
  const std::string text = read_value(t, section, key);
  if (text.empty() && !key_listed(section, key))
    fail(key + ": not found in section " + section_name(section));
  if (text.size() % 2 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    fail(key + ": the stored value is not hex text");
  return text.size() / 2;
}

std::vector<std::uint8_t> block_argument(const std::string &text) {
  std::vector<std::uint8_t> data;
  decode_hex(text, [&](const std::uint8_t *p, std::size_t n) {
    data.insert(data.end(), p, p + n);
    if (data.size() > kMaxBlock) fail("a block holds at most 32,767 bytes");
  });
  if (data.empty()) usage("a block holds 1 to 32,767 bytes");
  return data;
}

enum class Scrambler { kFirst, kSecond, kLockInfo };

Scrambler scrambler_of(const std::string &name) {
  if (name == "first") return Scrambler::kFirst;
  if (name == "second") return Scrambler::kSecond;
  if (name == "lockinfo") return Scrambler::kLockInfo;
  usage("--scrambler is first, second or lockinfo");
}

// The LockInfo.dll functions take the file in the section argument; without
// one they write beside the program, which for an installed copy is bin/.
std::string lock_info_section(const Target &t, const std::string &section) {
  if (has_file_form(section)) return section;
  const std::string arg = t.relative + "|" + section;
  if (arg.size() > kMaxSectionArg)
    fail(t.shown +
         ": --scrambler lockinfo takes a file whose path from the kwendel folder and section "
         "have at most 99 characters together");
  return arg;
}

void read_scrambled(Scrambler s, const std::string &section, const std::string &key,
                    std::uint8_t *data, std::size_t n) {
  const auto count = static_cast<int32_t>(n);
  if (s == Scrambler::kFirst) KW_ReadIniEnc_Ex(section.c_str(), key.c_str(), data, count);
  else if (s == Scrambler::kSecond) KW_ReadIniEnc_ExB3A7(section.c_str(), key.c_str(), data, count);
  else KW_ReadIniEnc(section.c_str(), key.c_str(), data, count);
}

void write_scrambled(Scrambler s, const std::string &section, const std::string &key,
                     const std::vector<std::uint8_t> &data) {
  const auto count = static_cast<int32_t>(data.size());
  if (s == Scrambler::kFirst) KW_WriteIniEnc_Ex(section.c_str(), key.c_str(), data.data(), count);
  else if (s == Scrambler::kSecond)
    KW_WriteIniEnc_ExB3A7(section.c_str(), key.c_str(), data.data(), count);
  else KW_WriteIniEnc(section.c_str(), key.c_str(), data.data(), count);
}

// Reads a block of `stored` bytes, or --size of them; says so when the block
// is longer than the library reads.
template <typename ReadFn>
void print_block(const Options &o, std::size_t stored, ReadFn read) {
  std::size_t n = stored;
  if (o.size_option->count())
    n = std::min(n, static_cast<std::size_t>(parse_int(o.size, "--size", 1, kMaxBlock)));
  const bool cut = n > kMaxBlock;
  if (cut) n = kMaxBlock;
  std::vector<std::uint8_t> data(n);
  if (n) n = read(data.data(), n);
  print_hex(data.data(), n);
  if (cut)
    fail("the block holds " + std::to_string(stored) + " bytes; the library reads 32,767 of them");
}

std::string stdin_value() {
  std::string value;
  Input in("-");
  char buf[1 << 16];
  while (const std::size_t n = in.read(buf, sizeof buf)) value.append(buf, n);
  if (!value.empty() && value.back() == '\n') value.pop_back();
  if (!value.empty() && value.back() == '\r') value.pop_back();
  return value;
}

// Shown under every ini command: the options ini takes before or after it.
const char kIniOptions[] =
    "Options of ini, before or after the command:\n"
    "  -f,--file PATH                  the profile file\n"
    "  --force                         read or edit a file that does not look like text";

const char kFooter[] =
    "SECTION is a section of the --file file, or FILE|SECTION for a file beside the\n"
    "kwendel program. Every write is read back and fails when the value does not\n"
    "read back as given. A file that holds NUL or other control bytes is not\n"
    "read or edited without --force. The scramblers hide values; they protect nothing.";

}  // namespace

void add_ini(CLI::App &app) {
  auto *ini = app.add_subcommand("ini", "read, write, delete and list profile (INI) entries");
  ini->require_subcommand(1);
  ini->footer(kFooter);
  auto o = std::make_shared<Options>();
  o->file_option = ini->add_option("-f,--file", o->file, "the profile file")->type_name("PATH");
  ini->add_flag("--force", o->force, "read or edit a file that does not look like text");

  auto command = [&](const char *name, const char *summary) {
    return ini->add_subcommand(name, summary)->fallthrough()->footer(kIniOptions);
  };
  auto section_operand = [&](CLI::App *sub) {
    add_operand(sub, "SECTION", o->section, "a section, or FILE|SECTION");
  };
  auto key_operand = [&](CLI::App *sub) {
    add_operand(sub, "KEY", o->key, "a key, 2 to 60 characters");
  };
  // The section argument, checked as the library checks it.
  auto section_of = [](const Options &opt, bool check = true) {
    if (opt.section.size() > kMaxSectionArg) usage("section argument longer than 99 characters");
    if (check) check_name(section_name(opt.section), "section");
    return opt.section;
  };

  auto *get = command("get", "print a value; status 1 when the key is missing");
  section_operand(get);
  key_operand(get);
  get->callback([o, section_of] {
    const std::string section = section_of(*o);
    check_name(o->key, "key");
    const Target t = resolve_target(*o, section);
    check_target(*o, t, Need::kExistingFile);
    const std::string value = read_value(t, section, o->key);
    if (value.empty() && !key_listed(section, o->key))
      fail(o->key + ": not found in section " + section_name(section));
    write_line(value);
  });

  auto *set = command("set", "store a value and check it reads back");
  section_operand(set);
  key_operand(set);
  add_operand(set, "VALUE", o->value,
              "the value (- for standard input, one final line break dropped)");
  set->callback([o, section_of] {
    const std::string section = section_of(*o);
    check_name(o->key, "key");
    const std::string value = o->value == "-" ? stdin_value() : o->value;
    if (value.empty()) usage("an empty value is not stored; use del to remove a key");
    check_writable(section, o->key, value);
    const Target t = resolve_target(*o, section);
    check_target(*o, t, Need::kFolder);
    {
      const host::SignalHold hold;
      KW_WriteIniString_Ex(section.c_str(), o->key.c_str(), value.c_str());
    }
    const std::string back = read_value(t, section, o->key);
    if (back != as_read_back(value)) not_done(t, "the value was not stored", back);
  });

  auto *del = command("del", "remove a key");
  section_operand(del);
  key_operand(del);
  del->callback([o, section_of] {
    const std::string section = section_of(*o);
    check_name(o->key, "key");
    const Target t = resolve_target(*o, section);
    check_target(*o, t, Need::kExistingFile);
    {
      const host::SignalHold hold;
      KW_Ini_DeleteKey_Ex(section.c_str(), o->key.c_str());
    }
    if (key_listed(section, o->key)) not_done(t, "not deleted", "");
  });

  auto *del_section = command("del-section", "remove a section and its keys");
  section_operand(del_section);
  del_section->callback([o, section_of] {
    const std::string section = section_of(*o, false);
    const Target t = resolve_target(*o, section);
    check_target(*o, t, Need::kExistingFile);
    {
      const host::SignalHold hold;
      KW_Ini_DeleteSection_Ex(section.c_str());
    }
    if (section_listed(t, section)) not_done(t, "not deleted", "");
  });

  const auto format_option = [o](CLI::App *sub) {
    sub->add_option("--format", o->format, "lines (the default), json or sh")->type_name("FORMAT");
  };

  auto *sections = command("sections", "list the section names (needs --file)");
  add_operand(sections, "PREFIX", o->prefix, "only names that begin with this (case matters)",
              false);
  format_option(sections);
  sections->callback([o] {
    const Format f = format_of(o->format);
    if (!o->file_option->count()) usage("sections needs --file PATH");
    const Target t = resolve_target(*o, "");
    check_target(*o, t, Need::kExistingFile);
    const std::vector<std::string> names = section_names(t, o->prefix);
    if (f == Format::kJson) {
      std::string out = "[";
      for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + json_string(names[i]);
      write_line(out + "]");
      return;
    }
    for (const std::string &name : names) write_line(f == Format::kSh ? sh_quoted(name) : name);
  });

  auto *keys = command("keys", "list the key=value lines of a section");
  section_operand(keys);
  keys->add_option("-m,--max", o->max, "at most this many keys (1000 by default)")->type_name("N");
  format_option(keys);
  keys->footer(
      std::string(kIniOptions) +
      "\n\nStatus 1 when the section holds more than --max keys, after the first of them.");
  keys->callback([o, section_of] {
    const std::string section = section_of(*o);
    const Format f = format_of(o->format);
    const auto max = static_cast<std::size_t>(parse_int(o->max, "--max", 1, 1000000));
    const Target t = resolve_target(*o, section);
    check_target(*o, t, Need::kExistingFile);
    std::vector<std::string> names = key_names(t, section, scan_file(t));
    const std::size_t held = names.size();
    if (held > max) names.resize(max);
    print_entries(f, section_entries(t, section, names), "");
    if (held > max)
      fail(section_name(section) + ": holds " + std::to_string(held) + " keys; --max " +
           std::to_string(max) + " listed");
  });

  auto *list = command("list", "list every key and value of a file, or of one section");
  add_operand(list, "FILE", o->list_file, "the profile file");
  add_operand(list, "SECTION", o->section, "only this section", false);
  format_option(list);
  list->footer(
      "Options of ini: --force (as above).\n\n"
      "Lines: a [section] line before its key=value lines. JSON: an object of\n"
      "sections, each an object of keys. sh: SECTION_KEY='value' (KEY='value' for one\n"
      "section).");
  list->callback([o] {
    const Format f = format_of(o->format);
    if (o->file_option->count()) usage("list takes its file as FILE, not --file");
    if (has_file_form(o->section))
      usage("the section of list is the whole text: no \"|\" (the file is FILE)");
    // The same checks and the same file as --file FILE.
    o->file = o->list_file;
    o->file_is_operand = true;
    const Target t = resolve_target(*o, o->section);
    check_target(*o, t, Need::kExistingFile);
    if (!o->section.empty()) {
      check_name(o->section, "section");
      print_entries(f, section_entries(t, o->section, key_names(t, o->section, scan_file(t))), "");
      return;
    }
    const Scan file = scan_file(t);
    std::vector<std::string> sections;
    for (const std::string &name : section_names(t, "")) {
      bool seen = false;  // a second [name] adds no keys: the first one is read
      for (const std::string &kept : sections) seen = seen || same_name(kept, name);
      if (!seen) sections.push_back(name);
    }
    std::string json = "{";
    for (std::size_t i = 0; i < sections.size(); ++i) {
      const std::string &name = sections[i];
      check_name(name, "section");
      const Entries entries = section_entries(t, name, key_names(t, name, file));
      if (f == Format::kJson) {
        json += (i ? ", " : "") + json_string(name) + ": {";
        for (std::size_t k = 0; k < entries.size(); ++k)
          json += (k ? ", " : "") + json_string(entries[k].first) + ": " +
                  json_string(entries[k].second);
        json += "}";
      } else {
        if (f == Format::kLines) write_line("[" + name + "]");
        print_entries(f, entries, f == Format::kSh ? name + "_" : "");
      }
    }
    if (f == Format::kJson) write_line(json + "}");
  });

  for (const bool scrambled : {false, true}) {
    auto *read = scrambled ? command("get-enc", "print a scrambled byte block as hex")
                           : command("get-hex", "print a stored byte block as hex");
    section_operand(read);
    key_operand(read);
    auto *size = read->add_option("-n,--size", o->size, "at most this many bytes (all by default)")
                     ->type_name("N");
    if (scrambled)
      read->add_option("-s,--scrambler", o->scrambler, "first, second (the default) or lockinfo")
          ->type_name("NAME");
    read->callback([o, section_of, scrambled, size] {
      o->size_option = size;
      std::string section = section_of(*o);
      check_name(o->key, "key");
      const Scrambler s = scrambler_of(o->scrambler);
      const Target t = resolve_target(*o, section);
      check_target(*o, t, Need::kExistingFile);
      const std::size_t stored = stored_block_size(t, section, o->key);
      if (!scrambled) {
        print_block(*o, stored, [&](std::uint8_t *data, std::size_t n) {
          return static_cast<std::size_t>(
              KW_ini_ReadHex_Ex(section.c_str(), o->key.c_str(), data, static_cast<uint32_t>(n)));
        });
        return;
      }
      if (s == Scrambler::kLockInfo) section = lock_info_section(t, section);
      print_block(*o, stored, [&](std::uint8_t *data, std::size_t n) {
        read_scrambled(s, section, o->key, data, n);
        return n;
      });
    });

    auto *write = scrambled ? command("set-enc", "store bytes scrambled as hex text")
                            : command("set-hex", "store bytes as hex text");
    section_operand(write);
    key_operand(write);
    add_operand(write, "HEX", o->value,
                "the bytes as hex text, 1 to 32,767 (- for standard input)");
    if (scrambled)
      write->add_option("-s,--scrambler", o->scrambler, "first, second (the default) or lockinfo")
          ->type_name("NAME");
    write->callback([o, section_of, scrambled] {
      std::string section = section_of(*o);
      check_name(o->key, "key");
      check_text_bytes(section, "section name");
      check_text_bytes(o->key, "key name");
      const Scrambler s = scrambler_of(o->scrambler);
      const std::vector<std::uint8_t> data = block_argument(o->value);
      const Target t = resolve_target(*o, section);
      check_target(*o, t, Need::kFolder);
      const std::string plain_section = section;
      std::vector<std::uint8_t> back(data.size());
      const host::SignalHold hold;
      if (!scrambled) {
        if (!KW_ini_WriteHex_Ex(section.c_str(), o->key.c_str(), data.data(),
                                static_cast<int32_t>(data.size())))
          not_done(t, "the block was not stored", "");
        KW_ini_ReadHex_Ex(section.c_str(), o->key.c_str(), back.data(),
                          static_cast<uint32_t>(back.size()));
      } else {
        if (s == Scrambler::kLockInfo) section = lock_info_section(t, section);
        write_scrambled(s, section, o->key, data);
        read_scrambled(s, section, o->key, back.data(), back.size());
      }
      const std::string stored = read_value(t, plain_section, o->key);
      if (back != data || stored.size() != 2 * data.size())
        not_done(t, "the block was not stored", stored);
    });
  }
}

}  // namespace cli
