// The five calls, each a few lines over the rooms.
#include "ini_engine.h"
#include "ini/cache.h"
#include "ini/document.h"
#include "ini/edit.h"
#include "ini/file_replace.h"
#include "ini/values.h"

namespace kw::ini {

std::uint32_t get_list(const Document &doc, const char *section, const char *dflt, char *buf,
                       std::uint32_t size) {
  if (!section) {
    ListWriter out(buf, size);
    doc.list_section_names(out);
    return out.finish();
  }
  const std::string_view name = trimmed(section);
  if (!doc.has_section(name)) return put_text(default_text(dflt), buf, size);
  ListWriter out(buf, size);
  doc.list_keys(name, out);  // the keys that have "="
  return out.finish();
}

std::int32_t get_int(const char *section, const char *key, std::int32_t dflt, const char *file) {
  if (!section || !key) {  // the text of the list that the string read gives
    // Only the first name of the list is read as a number: enough for any
    // digits an int can have, the rest of the list cut.
    constexpr std::size_t kListHead = 64;
    char text[kListHead];
    get_string(section, key, nullptr, text, sizeof text, file);
    return text[0] ? parse_profile_int(text) : dflt;
  }
  const auto doc = current_document(file);
  std::string_view value;
  if (!doc->find_value(trimmed(section), trimmed(key), value)) return dflt;
  value = unquoted(value);
  return value.empty() ? dflt : parse_profile_int(value);
}

std::uint32_t get_section_names(char *buf, std::uint32_t size, const char *file) {
  ListWriter out(buf, size);
  current_document(file)->list_section_names(out);
  return out.finish();
}

std::uint32_t get_section(const char *section, char *buf, std::uint32_t size, const char *file) {
  ListWriter out(buf, size);
  if (section) current_document(file)->list_section_lines(trimmed(section), out);
  return out.finish();
}

bool write_string(const char *section, const char *key, const char *value, const char *file) {
  if (!file || !*file || !section) return false;
  std::string text;
  FileStamp stored;
  bool changed = false;
  const bool ok = replace_file(
      file, key != nullptr && value != nullptr, text,
      [&](std::string &t) {
        const EditResult result = edit_profile(t, section, key, value);
        changed = result == EditResult::kChanged;
        return result;
      },
      &stored);
  if (ok && changed) keep_written(file, stored, std::move(text));
  return ok;
}

}  // namespace kw::ini
