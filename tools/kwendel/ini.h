#ifndef KWENDEL_INI_H
#define KWENDEL_INI_H
// What the ini commands share: their options, the profile file a command
// works on, names as the profile store reads them, and a value read back.
// Each family of ini commands has a file of its own: ini_reads.cpp (get,
// get-hex, get-enc), ini_writes.cpp (set, del, del-section, set-hex,
// set-enc), ini_lists.cpp (sections, keys, list); cmd_ini.cpp puts them
// under "kwendel ini".
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli.h"

namespace cli {
namespace ini {

constexpr std::size_t kMaxSectionArg = 99;  // a section argument with its file part
constexpr std::size_t kMaxBlock = 32767;    // bytes of a stored block
// A record of KW_GetAllKeys_Ex, and the key name it holds at most.
constexpr std::size_t kKeyRecord = 150, kKeyNameRoom = 49;
constexpr int32_t kMostKeys = 65535;  // KW_GetAllKeys_Ex gives its count in 16 bits

// One set for every ini command, filled by CLI11.
struct Options {
  std::string file, section, key, value, size, prefix, list_file;
  std::string scrambler = "second", max = "1000", format = "lines";
  bool force = false, file_is_operand = false;
  CLI::Option *file_option = nullptr, *size_option = nullptr;
  bool file_given() const;  // --file, or list's FILE
};

// How each command is added under "ini", with the ini options in its help.
struct Commands {
  CLI::App *ini;
  std::shared_ptr<Options> options;
  // `more` follows the ini options in the command's help.
  CLI::App *add(const char *name, const char *summary, const std::string &more = "") const;
  void section_operand(CLI::App *sub) const;
  void key_operand(CLI::App *sub) const;
  // Both: the commands that name one entry.
  void entry_operands(CLI::App *sub) const {
    section_operand(sub);
    key_operand(sub);
  }
};

void add_get(const Commands &c);
void add_set(const Commands &c);
void add_deletes(const Commands &c);                      // del, del-section
void add_lists(const Commands &c);                        // sections, keys, list
void add_block_read(const Commands &c, bool scrambled);   // get-hex, get-enc
void add_block_write(const Commands &c, bool scrambled);  // set-hex, set-enc

// ---- names, as the profile store reads them (ini_target.cpp) ----
bool is_blank(char c);  // white space, and the DOS end-of-file byte
std::string trimmed(const std::string &s);
bool same_name(const std::string &a, const std::string &b);  // ASCII letters without case
bool has_file_form(const std::string &section);              // FILE|SECTION
std::string section_name(const std::string &section);        // SECTION of FILE|SECTION
// 2 to 60 characters: a name the library reads.
bool readable_name(const std::string &name);
// Usage error unless readable_name; fails on a line break.
void check_name(const std::string &name, const char *what);
// The section argument, checked as the library checks it (the name only when `check`).
std::string section_of(const Options &o, bool check = true);

// ---- the file a command works on (ini_target.cpp) ----
struct Target {
  std::string path;      // absolute
  std::string shown;     // as the user named it
  std::string relative;  // from the kwendel folder, as the library takes it
};
enum class Need { kExistingFile, kFolder };  // reads and deletions, or writes

// The file of --file, or of FILE|SECTION, found as the library will find it
// and made the library's default path.
Target resolve_target(const Options &o, const std::string &section);
// Fails unless the file (or its folder, for kFolder) is there, and, without
// --force, unless the file is text.
void check_target(const Options &o, const Target &t, Need need);
// A write that did not take: the reason when the system shows one.
[[noreturn]] void not_done(const Target &t, const std::string &what, const std::string &back);

// ---- a value read back through the library (ini_lookup.cpp) ----
std::string read_value(const Target &t, const std::string &section, const std::string &key);
bool key_listed(const std::string &section, const std::string &key);

// ---- the file's own lines (ini_scan.cpp) ----
// For lists longer than the library's buffers: the section names in order and
// the key names of each, read with the profile store's rules (names trimmed,
// ";" lines and blank lines skipped, a header is "[" ... the last "]"). One
// pass serves a whole listing.
struct Scan {
  std::vector<std::string> sections;
  std::vector<std::vector<std::string>> keys;  // keys[i]: those of sections[i]
  // The keys of the first section of that name, the one the library reads;
  // null when the file has no such section.
  const std::vector<std::string> *keys_of(const std::string &section) const;
};
Scan scan_file(const Target &t);

// ---- lists (ini_lists.cpp) ----
bool section_listed(const Target &t, const std::string &section);

// ---- how a list is printed (ini_format.cpp) ----
enum class Format { kLines, kJson, kSh };
Format format_of(const std::string &name);  // usage error for another name
using Entries = std::vector<std::pair<std::string, std::string>>;
// A JSON string of any bytes: UTF-8 as it is, every other byte as the
// character of its code (\u00XX), so the output is always valid JSON.
std::string json_string(const std::string &text);
std::string json_object(const Entries &entries);
std::string sh_quoted(const std::string &text);
// key=value lines, a JSON object, or shell assignments (`sh_prefix` before each name).
void print_entries(Format f, const Entries &entries, const std::string &sh_prefix);

// ---- the scramblers of set-enc and get-enc (ini_blocks.cpp) ----
enum class Scrambler { kFirst, kSecond, kLockInfo };
Scrambler scrambler_of(const std::string &name);
void add_scrambler_option(CLI::App *sub, Options &o);
// The section argument the LockInfo.dll functions take: it names the file.
std::string lock_info_section(const Target &t, const std::string &section);
void read_scrambled(Scrambler s, const std::string &section, const std::string &key,
                    std::uint8_t *data, std::size_t n);
void write_scrambled(Scrambler s, const std::string &section, const std::string &key,
                     const std::vector<std::uint8_t> &data);

}  // namespace ini
}  // namespace cli

#endif
