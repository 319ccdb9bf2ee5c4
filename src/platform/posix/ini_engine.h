#ifndef KW_INI_ENGINE_H
#define KW_INI_ENGINE_H
// The profile-file engine of the Linux backend: the five calls of the Windows
// profile functions, answered as Windows answers them. Its rooms live in ini/:
// the document (parse, index, lookup), the edit, the value rules, the file
// replace and the parse cache; ini_engine.cpp joins them.
#include <cstdint>

namespace kw::ini {

std::uint32_t get_string(const char *section, const char *key, const char *dflt, char *buf,
                         std::uint32_t size, const char *file);
std::int32_t get_int(const char *section, const char *key, std::int32_t dflt, const char *file);
std::uint32_t get_section_names(char *buf, std::uint32_t size, const char *file);
std::uint32_t get_section(const char *section, char *buf, std::uint32_t size, const char *file);
bool write_string(const char *section, const char *key, const char *value, const char *file);

}  // namespace kw::ini

#endif
