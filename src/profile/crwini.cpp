// The profile file object: one file's path and the platform calls on it.
// Operations on an empty path (after a path that was too long) touch no file.
#include <cstdio>
#include <cstring>

#include "platform.h"
#include "profile.h"
#include "strtol_prefix.h"

namespace kw::profile {

namespace {
// Reads, writes and lists the entries of one ini file through the platform's profile calls. The
// path set first decides everything after it: without one, reads give zeros or leave the buffer
// alone, and writes fail. Number writes and both deletes end in WriteString, so its text check
// covers them as well. The two list calls fetch a block of NUL-separated texts, find its double
// NUL, and copy the pieces into fixed-size cells of the caller's buffer.
constexpr std::size_t kNameListBuf = 10000;
constexpr std::size_t kSectionLinesBuf = 250000;
constexpr std::size_t kNameBuf = 200;
constexpr std::size_t kSlotSize = 100;
constexpr std::size_t kRecordSize = 150;
constexpr std::size_t kValueField = 50;

// The first p at which buf[p] and buf[p + 1] are both NUL; the list calls
// always leave such a pair inside the buffer.
std::size_t list_end(const char *buf, std::size_t size) {
  for (std::size_t p = 0; p + 1 < size; ++p)
    if (buf[p] == '\0' && buf[p + 1] == '\0') return p;
  return size - 1;
}
}  // namespace

// The measuring stops at 260, the size of m_path, so a longer path counts as 260 and set_path
// refuses it.
void Crwini::SetPath(const char *path) { set_path(path, strnlen(path, sizeof m_path)); }

void Crwini::refuse_long_path() {
  std::memset(m_path, 0, sizeof m_path);
  m_path_len = 0;
  plat::show_message("The ini file path is too long.", "");
}

bool Crwini::WriteString(const char *section, const char *key, const char *value) {
  // The order matters: text that could spill into another line is refused before the platform sees
  // it.
  return writable_text(section, key, value) && has_path() &&
         plat::profile_write_string(section, key, value, m_path);
}

std::int32_t Crwini::GetInt(const char *section, const char *key) {
  return has_path() ? plat::profile_get_int(section, key, 0, m_path) : 0;
}

std::int32_t Crwini::GetLong(const char *section, const char *key) {
  char text[100] = {};
  GetString(section, key, text, sizeof text);
  return kw::strtol_decimal(text);
}

void Crwini::WriteInt(const char *section, const char *key, std::int32_t value) {
  char text[16];
  // The longest result, "-2147483648", takes 12 bytes with its NUL.
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  WriteString(section, key, text);
}

void Crwini::WriteLong(const char *section, const char *key, std::int32_t value) {
  WriteInt(section, key, value);
}

// The null value is what makes the platform remove the key.
void Crwini::DeleteKey(const char *section, const char *key) { WriteString(section, key, nullptr); }

void Crwini::DeleteSection(const char *section) { WriteString(section, nullptr, nullptr); }

std::uint16_t Crwini::GetSections(char *out, const char *prefix) {
  char names[kNameListBuf] = {};
  if (has_path()) plat::profile_get_section_names(names, sizeof names, m_path);
  const std::size_t end = list_end(names, sizeof names);
  const std::size_t prefix_len = std::strlen(prefix);
  char name[kNameBuf] = {};
  std::size_t name_len = 0;
  std::uint16_t count = 0;
  // Runs up to and including `end`, the NUL that closes the last name; stopping before it would
  // lose that name.
  for (std::size_t p = 0; p <= end; ++p) {
    if (names[p] != '\0') {
      if (name_len + 1 < sizeof name) name[name_len++] = names[p];
      continue;
    }
    if (name_len >= prefix_len && std::memcmp(name, prefix, prefix_len) == 0) {
      std::size_t keep = name_len < kSlotSize ? name_len : kSlotSize - 1;
      // Slots lie 100 bytes apart, so the third match starts at byte 200. Nothing here knows the
      // size of `out`: the caller must provide a slot for every match.
      char *slot = out + kSlotSize * count;
      std::memcpy(slot, name, keep);
      slot[keep] = '\0';
      ++count;
    }
    std::memset(name, 0, sizeof name);
    name_len = 0;
  }
  return count;
}

std::int32_t Crwini::GetAllKeys(const char *section, char *out, std::int32_t max) {
  static_assert(kSectionLinesBuf > 1, "");
  char lines[kSectionLinesBuf] = {};
  if (has_path()) plat::profile_get_section(section, lines, sizeof lines, m_path);
  const std::size_t end = list_end(lines, sizeof lines);
  std::int32_t count = 0;
  for (std::size_t p = 0; p <= end; ++p)
    if (lines[p] == '\0') ++count;
  std::int32_t k = 0;
  const char *line = lines;
  for (; k < count && k < max; ++k) {
    char *record = out + kRecordSize * static_cast<std::size_t>(k);
    std::memset(record, 0, kRecordSize);
    // The first '=' ends the key; later ones belong to the value. Each field
    // keeps its last byte NUL.
    std::size_t pos = 0, limit = kValueField - 1;
    bool in_value = false;
    for (; *line != '\0'; ++line) {
      if (*line == '=' && !in_value) {
        in_value = true;
        // The value fills bytes 50 to 148 and the key bytes 0 to 48; anything longer is dropped.
        // "Port=a=b" puts "Port" at 0 and "a=b" at 50.
        pos = kValueField;
        limit = kRecordSize - 1;
      } else if (pos < limit) {
        record[pos++] = *line;
      }
    }
    // Steps over the NUL to the next line; the test against `count` ends the loop before the
    // list's closing NUL is taken for a line.
    ++line;
  }
  return k;
}

}  // namespace kw::profile
