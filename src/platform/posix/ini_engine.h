#ifndef KW_INI_ENGINE_H
#define KW_INI_ENGINE_H
// The profile-file engine of the Linux backend: the five calls of the Windows
// profile functions, answered as Windows answers them. Its rooms live in ini/:
// the document (parse, index, lookup), the edit, the value rules, the file
// replace and the parse cache; ini_engine.cpp joins them, and the read of one
// key is here, inline.
#include <cstdint>

#include "ini/cache.h"
#include "ini/document.h"
#include "ini/values.h"

namespace kw::ini {

// The two lists of get_string: the section names (no section) and the keys of
// a section (no key). Out of line, so that the read of one key runs through
// little code.
[[gnu::noinline]] std::uint32_t get_list(const Document &doc, const char *section, const char *dflt,
                                         char *buf, std::uint32_t size);

// Inline, so that the profile call holds the whole read of one key in one frame
// (see current_document).
[[gnu::always_inline]] inline std::uint32_t get_string(const char *section, const char *key,
                                                       const char *dflt, char *buf,
                                                       std::uint32_t size, const char *file) {
  if (size == 0 || !buf) return 0;
  const auto doc = current_document(file);
  if (!section || !key) return get_list(*doc, section, dflt, buf, size);
  std::string_view value;
  if (doc->find_value(trimmed(section), trimmed(key), value))
    return put_text(unquoted(value), buf, size);
  return put_text(default_text(dflt), buf, size);
}

// get_string of one key with no default, for names and a file whose lengths
// the caller measured, once the file's lstat is made (`found` when it was).
[[gnu::always_inline]] inline std::uint32_t get_value_after_lstat(
    std::string_view section, std::string_view key, char *buf, std::uint32_t size, const char *file,
    std::size_t file_length, bool found, struct stat &named) {
  if (size == 0 || !buf) return 0;
  bool link;
  if (!file || !*file || !regular_after_lstat(file, found, named, link))
    return put_text(std::string_view(), buf, size);
  return read_value(file, file_length, named, link, trimmed(section), trimmed(key), buf, size);
}

std::int32_t get_int(const char *section, const char *key, std::int32_t dflt, const char *file);
std::uint32_t get_section_names(char *buf, std::uint32_t size, const char *file);
std::uint32_t get_section(const char *section, char *buf, std::uint32_t size, const char *file);
bool write_string(const char *section, const char *key, const char *value, const char *file);

}  // namespace kw::ini

#endif
