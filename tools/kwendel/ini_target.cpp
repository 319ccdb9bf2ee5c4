// kwendel ini: names as the profile store reads them, and the file a command
// works on: found as the library will find it, and refused when it is no
// profile file.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "ini.h"
#include "kwendel.h"

namespace cli {
namespace ini {

namespace {
constexpr std::size_t kMaxPath = 259;  // the longest path the profile store takes
constexpr std::size_t kMinName = 2, kMaxName = 60;
constexpr std::size_t kTextCheckPiece = 1 << 16;
constexpr std::size_t kShownBack = 60;  // characters of a wrong read-back in a message
}  // namespace

// For list, file_is_operand answers alone; otherwise file_option must already be set, as it is
// used without a null test.
bool Options::file_given() const { return file_is_operand || file_option->count(); }

// The range from tab to carriage return takes in line feed, vertical tab and form feed.
// check_is_text accepts these same control bytes, so a change here also changes which files are
// refused.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1A'; }

// Blanks inside the text stay, and a text of blanks alone gives an empty string.
std::string trimmed(const std::string &s) {
  std::size_t a = 0, b = s.size();
  while (a < b && is_blank(s[a])) ++a;
  while (b > a && is_blank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// Adding 32 turns 'A' (65) into 'a' (97). Bytes outside A to Z must match exactly, and blanks
// count, so names are trimmed beforehand where blanks should not matter.
bool same_name(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool has_file_form(const std::string &section) { return section.find('|') != std::string::npos; }

// Cuts at the first "|", so "a.ini|x|y" gives "x|y".
std::string section_name(const std::string &section) {
  return has_file_form(section) ? section.substr(section.find('|') + 1) : section;
}

// The size is in bytes: 31 letters of two UTF-8 bytes each make 62 and are refused.
bool readable_name(const std::string &name) {
  return name.size() >= kMinName && name.size() <= kMaxName;
}

void check_name(const std::string &name, const char *what) {
  if (!readable_name(name)) usage(std::string(what) + " names have 2 to 60 characters: " + name);
  // Entries are lines of the file, so a name with a break in it could not stay on one line.
  if (name.find_first_of("\r\n") != std::string::npos)
    fail(std::string("a line break in a ") + what + " name");
}

// The two limits count different texts: "a.ini|AB" uses 8 of the 99 characters, but only "AB" is
// held to 2 to 60.
std::string section_of(const Options &o, bool check) {
  if (o.section.size() > kMaxSectionArg) usage("section argument longer than 99 characters");
  if (check) check_name(section_name(o.section), "section");
  return o.section;
}

namespace {

// "data/a.ini" gives "data", and a bare name gives ".". For "/a.ini" the cut is at 0, and the
// slash is kept so that the result is the root and not an empty name.
std::string folder_of(const std::string &path) {
  const std::size_t cut = path.find_last_of(host::separator() == '/' ? "/" : "\\/");
  return cut == std::string::npos ? "." : path.substr(0, cut == 0 ? 1 : cut);
}

// A leading backslash counts on every host, because with_host_separators would turn it into "/".
// The drive form "C:" counts only where the backslash is the separator.
bool is_absolute_name(const std::string &name) {
  return (!name.empty() && (name[0] == '/' || name[0] == '\\')) ||
         (host::separator() == '\\' && name.size() > 1 && name[1] == ':');
}

// The library reads "\\" as a folder separator: so does every command here.
std::string with_host_separators(std::string name) {
  if (host::separator() == '/')
    for (char &c : name)
      if (c == '\\') c = '/';
  return name;
}

// FILE|SECTION: a file beside the kwendel program.
Target beside_program(const std::string &section, const std::string &exe) {
  Target t;
  // relative keeps the separators as typed, since the library takes them so; only path, which this
  // program opens itself, is converted.
  t.relative = t.shown = section.substr(0, section.find('|'));
  if (t.relative.empty()) usage("FILE|SECTION names no file");
  if (is_absolute_name(t.relative))
    usage("FILE|SECTION takes a file name beside the kwendel program, not the path " + t.relative +
          "; give the path with --file");
  t.path = exe + host::separator() + with_host_separators(t.relative);
  return t;
}

// --file PATH (or list's FILE): any path the kwendel folder reaches.
Target named_file(const std::string &file, const std::string &exe) {
  Target t;
  t.shown = file;
  if (file.empty()) usage("--file names no file");
  if (file == "-")
    usage("--file -: a profile file is read and rewritten, it cannot be standard input");
  // Separators are converted first, or a host with "/" would take a backslash as part of a file
  // name.
  t.path = host::absolute(with_host_separators(file));
  if (t.path.empty()) fail(file + ": no such folder");
  t.relative = host::relative_to(exe, t.path);
  if (t.relative.empty()) fail(file + ": cannot be reached from the kwendel folder");
  return t;
}

}  // namespace

// Sets state in the library as well as returning the target: later calls that name no file go to
// the target resolved last.
Target resolve_target(const Options &o, const std::string &section) {
  const std::string exe = host::executable_dir();
  if (o.file_given() && has_file_form(section))
    usage(
        "with --file the section is the whole text, and the library reads \"|\" as "
        "FILE|SECTION: no section name with \"|\" can be used");
  if (!has_file_form(section) && !o.file_given())
    usage("no profile file: give --file PATH, or FILE|SECTION for a file beside kwendel");
  // The two checks above leave exactly one source for the file, so the section's form alone
  // decides here.
  const Target t = has_file_form(section) ? beside_program(section, exe) : named_file(o.file, exe);
  // Counts the path as joined, with any ".." still in it, so it can be longer than t.path: a
  // folder of 20 characters and a relative path of 13 make 34.
  const std::size_t resolved = exe.size() + 1 + t.relative.size();
  if (resolved > kMaxPath)
    fail(t.shown + ": path too long for the profile store (" + std::to_string(resolved) +
         " characters from the kwendel folder; at most 259)");
  // The lists and read-backs find the same file through the default path.
  if (!KW_SetIniPath_Ex(t.relative.c_str())) fail("the folder of kwendel is not known");
  return t;
}

namespace {

// Refuses a file with bytes no profile file holds: a firmware image given by
// mistake would get a section appended, or be read whole into memory.
void check_is_text(const Target &t) {
  Input in(t.path);
  std::vector<unsigned char> buf(kTextCheckPiece);
  std::uint64_t offset = 0;
  const std::string hint = "; --force uses it anyway";
  while (const std::size_t n = in.read(buf.data(), buf.size())) {
    // This comes before the byte loop because both mark bytes are above 0x20 and would pass there;
    // the file would then be reported for a later NUL, which hides the real reason.
    if (offset == 0 && n >= 2 &&
        ((buf[0] == 0xFF && buf[1] == 0xFE) || (buf[0] == 0xFE && buf[1] == 0xFF)))
      fail(t.shown + ": a UTF-16 file, which the profile store reads as empty" + hint);
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char c = buf[i];
      // Bytes from 0x80 up pass, so text in UTF-8 or an 8-bit code page is accepted.
      if (c >= 0x20 || is_blank(static_cast<char>(c))) continue;
      char what[32];
      // The NUL text has no conversion, and snprintf ignores the argument left over.
      std::snprintf(what, sizeof what, c ? "byte 0x%02X" : "a NUL byte", c);
      // offset counts the pieces already read: index 10 after one full piece is reported as 65546.
      fail(t.shown + ": not a text file (" + what + " at offset " + std::to_string(offset + i) +
           ")" + hint);
    }
    offset += n;
  }
}

}  // namespace

// --force lifts only the content check, not the ones on folders, special files or missing paths.
// The cases rely on fail not returning.
void check_target(const Options &o, const Target &t, Need need) {
  switch (host::kind(t.path)) {
    case host::Kind::kFolder: fail(t.shown + ": is a folder");
    case host::Kind::kOther: fail(t.shown + ": not a regular file");
    case host::Kind::kMissing:
      if (need == Need::kExistingFile) fail(t.shown + ": no such file");
      // A write may name a file that is not there yet, but its folder must exist.
      if (host::kind(folder_of(t.path)) != host::Kind::kFolder) fail(t.shown + ": no such folder");
      return;
    case host::Kind::kFile:
      if (!o.force) check_is_text(t);
      return;
  }
}

// The system's reason goes first, as it explains more than the value does. Otherwise what reads
// back is shown, cut to 60 characters: one of 75 shows 60 and "...".
void not_done(const Target &t, const std::string &what, const std::string &back) {
  const std::string problem = host::write_problem(t.path);
  if (!problem.empty()) fail(t.shown + ": " + what + ": " + problem);
  if (back.empty()) fail(t.shown + ": " + what + " (nothing reads back)");
  fail(t.shown + ": " + what + " as given: it reads back as \"" + back.substr(0, kShownBack) +
       (back.size() > kShownBack ? "..." : "") + "\"");
}

}  // namespace ini
}  // namespace cli
