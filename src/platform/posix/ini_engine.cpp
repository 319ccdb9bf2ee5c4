#include "ini_engine.h"

#include "ini/file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <cstdlib>
#include <cstring>

namespace kw::ini {
namespace {

bool is_space(unsigned char c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == ' '; }
bool is_break(char c) { return c == '\r' || c == '\n'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string_view trimmed(const char *s) {
  std::string_view v(s);
  while (!v.empty() && is_space(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
  while (!v.empty() && is_space(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
  return v;
}

// Length of the first line break in the run that follows a line (CRLF is one).
std::size_t first_break_length(const std::string &text, const Line &l) {
  if (l.break_end == l.end) return 0;
  return (text[l.end] == '\r' && l.end + 1 < l.break_end && text[l.end + 1] == '\n') ? 2 : 1;
}

// Writes a NUL-separated list with its closing NUL, cut as the Windows calls cut.
std::uint32_t put_list(const std::string &list, char *buf, std::uint32_t size) {
  if (size == 0) return 0;
  if (list.size() + 1 <= size) {
    std::memcpy(buf, list.data(), list.size());
    buf[list.size()] = '\0';
    return static_cast<std::uint32_t>(list.size());
  }
  if (size < 2) {
    buf[0] = '\0';
    return 0;
  }
  std::memcpy(buf, list.data(), size - 2);
  buf[size - 2] = '\0';
  buf[size - 1] = '\0';
  return size - 2;
}

std::uint32_t put_text(std::string_view v, char *buf, std::uint32_t size) {
  if (size == 0) return 0;
  std::size_t n = v.size() < size - 1 ? v.size() : size - 1;
  if (n) std::memcpy(buf, v.data(), n);
  buf[n] = '\0';
  return static_cast<std::uint32_t>(n);
}

}  // namespace

void Document::parse() {
  lines.clear();
  sections.clear();
  const std::size_t n = text.size();
  std::size_t pos = 0;
  if (n >= 2 && ((static_cast<unsigned char>(text[0]) == 0xFF &&
                  static_cast<unsigned char>(text[1]) == 0xFE) ||
                 (static_cast<unsigned char>(text[0]) == 0xFE &&
                  static_cast<unsigned char>(text[1]) == 0xFF))) {
    utf16 = true;
    return;
  }
  if (n >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
  while (pos < n) {
    Line l;
    l.begin = pos;
    while (pos < n && !is_break(text[pos])) ++pos;
    l.end = pos;
    while (pos < n && is_break(text[pos])) ++pos;
    l.break_end = pos;

    std::size_t tb = l.begin, te = l.end;
    while (tb < te && is_space(static_cast<unsigned char>(text[tb]))) ++tb;
    while (te > tb && is_space(static_cast<unsigned char>(text[te - 1]))) --te;
    std::size_t close = std::string::npos;
    if (tb < te && text[tb] == '[') {
      for (std::size_t i = te; i > tb + 1; --i)
        if (text[i - 1] == ']') {
          close = i - 1;
          break;
        }
    }
    if (tb == te) {
      l.kind = LineKind::Blank;
    } else if (text[tb] == ';') {
      l.kind = LineKind::Comment;
    } else if (close != std::string::npos) {
      l.kind = LineKind::Section;
      std::size_t nb = tb + 1, ne = close;
      while (nb < ne && is_space(static_cast<unsigned char>(text[nb]))) ++nb;
      while (ne > nb && is_space(static_cast<unsigned char>(text[ne - 1]))) --ne;
      l.name_begin = nb;
      l.name_end = ne;
    } else {
      std::size_t eq = text.find('=', tb);
      if (eq != std::string::npos && eq < te) {
        l.kind = LineKind::Entry;
        std::size_t ke = eq, vb = eq + 1;
        while (ke > tb && is_space(static_cast<unsigned char>(text[ke - 1]))) --ke;
        while (vb < te && is_space(static_cast<unsigned char>(text[vb]))) ++vb;
        l.name_begin = tb;
        l.name_end = ke;
        l.value_begin = vb;
        l.value_end = te;
      } else {
        l.kind = LineKind::Bare;
        l.name_begin = tb;
        l.name_end = te;
      }
    }
    if (l.kind == LineKind::Section) {
      if (!sections.empty()) sections.back().last = lines.size();
      sections.push_back(Section{lines.size(), lines.size() + 1, 0});
    }
    lines.push_back(l);
  }
  if (!sections.empty()) sections.back().last = lines.size();
}

struct Document::Index {
  std::unordered_map<std::string, std::size_t> sections;  // lower-case name: first section
  std::unordered_map<std::string, std::size_t> keys;      // section number, lower-case key: line
  std::mutex listing_mutex;
  std::unordered_map<std::size_t, std::string> listings;  // section number: its lines as listed
};

namespace {
std::string lowered(std::string_view v) {
  std::string out(v);
  for (char &c : out) c = lower(c);
  return out;
}
std::string key_slot(std::size_t section, std::string_view key) {
  std::string out(reinterpret_cast<const char *>(&section), sizeof section);
  out.append(key);
  for (std::size_t i = sizeof section; i < out.size(); ++i) out[i] = lower(out[i]);
  return out;
}
}  // namespace

void Document::build_index() {
  auto ix = std::make_shared<Index>();
  for (std::size_t n = 0; n < sections.size(); ++n) {
    ix->sections.emplace(lowered(name_of(lines[sections[n].header])), n);
    for (std::size_t i = sections[n].first; i < sections[n].last; ++i)
      if (lines[i].kind == LineKind::Entry || lines[i].kind == LineKind::Bare)
        ix->keys.emplace(key_slot(n, name_of(lines[i])), i);
  }
  index = std::move(ix);
}

const Section *Document::find_section(const char *name, std::size_t len) const {
  std::string_view want(name, len);
  if (index) {
    auto it = index->sections.find(lowered(want));
    return it == index->sections.end() ? nullptr : &sections[it->second];
  }
  for (const Section &s : sections)
    if (same_name(name_of(lines[s.header]), want)) return &s;
  return nullptr;
}

const Line *Document::find_key(const Section &s, const char *key, std::size_t len) const {
  std::string_view want(key, len);
  if (index) {
    auto it = index->keys.find(key_slot(static_cast<std::size_t>(&s - sections.data()), want));
    return it == index->keys.end() ? nullptr : &lines[it->second];
  }
  for (std::size_t i = s.first; i < s.last; ++i) {
    const Line &l = lines[i];
    if ((l.kind == LineKind::Entry || l.kind == LineKind::Bare) && same_name(name_of(l), want))
      return &l;
  }
  return nullptr;
}

std::string_view unquoted(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

std::int32_t parse_profile_int(std::string_view s) {
  std::size_t i = 0, n = s.size();
  while (i < n && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  unsigned base = 10;
  if (i + 1 < n && s[i] == '0') {
    if (s[i + 1] == 'x') base = 16;
    else if (s[i + 1] == 'o') base = 8;
    else if (s[i + 1] == 'b') base = 2;
    if (base != 10) i += 2;
  }
  std::uint32_t value = 0;
  for (; i < n; ++i) {
    char c = s[i];
    unsigned d = (c >= '0' && c <= '9')   ? unsigned(c - '0')
                 : (c >= 'a' && c <= 'z') ? unsigned(c - 'a' + 10)
                 : (c >= 'A' && c <= 'Z') ? unsigned(c - 'A' + 10)
                                          : 99u;
    if (d >= base) break;
    value = value * base + d;
  }
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

bool apply_write(Document &doc, const char *section_arg, const char *key_arg,
                 const char *value) {
  if (!section_arg) return false;
  std::string_view section = trimmed(section_arg);
  std::string &text = doc.text;
  const Section *sec = doc.find_section(section.data(), section.size());

  if (!key_arg) {  // remove the section: its header and every line up to the next
    if (!sec) return false;
    std::size_t from = doc.lines[sec->header].begin;
    std::size_t to = sec->last < doc.lines.size() ? doc.lines[sec->last].begin : text.size();
    text.erase(from, to - from);
    return true;
  }
  std::string_view key = trimmed(key_arg);
  const Line *line = sec ? doc.find_key(*sec, key.data(), key.size()) : nullptr;

  if (!value) {  // remove the key's line with its own line break
    if (!line) return false;
    text.erase(line->begin, line->end + first_break_length(text, *line) - line->begin);
    return true;
  }
  std::string entry;
  if (line) {
    if (line->kind == LineKind::Entry && doc.value_of(*line) == value) return false;
    entry.append(doc.name_of(*line)).append("=").append(value);
    text.replace(line->begin, line->end - line->begin, entry);
    return true;
  }
  entry.append(key).append("=").append(value).append("\r\n");
  if (sec) {  // after the last non-blank line of the section
    const Line *after = &doc.lines[sec->header];
    for (std::size_t i = sec->first; i < sec->last; ++i)
      if (doc.lines[i].kind != LineKind::Blank) after = &doc.lines[i];
    std::size_t brk = first_break_length(text, *after);
    if (brk == 0) entry.insert(0, "\r\n");
    text.insert(after->end + brk, entry);
    return true;
  }
  std::size_t body = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (text.size() > body && !is_break(text.back())) text.append("\r\n");
  text.append("[").append(section).append("]\r\n").append(entry);
  return true;
}

bool load(const char *file, Document &doc) {
  doc.text.clear();
  doc.utf16 = false;
  bool ok = false;
  if (file && *file) {
    int fd = open(file, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ok = read_all(fd, doc.text);
      close(fd);
      if (!ok) doc.text.clear();
    }
  }
  doc.parse();
  return ok;
}

// ---- parse cache ------------------------------------------------------------------
// Recently read files stay parsed, trusted only while the file the path names
// has the same device, inode, size and modification and change times, and
// only once the modification time is a little in the past: file systems with
// coarse times could otherwise hide a change made within the same tick.

namespace {

struct Identity {
  dev_t dev;
  ino_t ino;
  off_t size;
  std::int64_t mtime_ns, ctime_ns;
  bool operator==(const Identity &o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime_ns == o.mtime_ns &&
           ctime_ns == o.ctime_ns;
  }
};

std::int64_t nanoseconds(const struct timespec &t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

Identity identity_of(const struct stat &st) {
  return Identity{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

Identity identity_of(const FileStamp &s) {
  return Identity{s.dev, s.ino, s.size, s.mtime_ns, s.ctime_ns};
}

constexpr std::int64_t kSettleNs = 2100000000;  // about two seconds

bool settled(const Identity &id) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const std::int64_t now_ns = nanoseconds(now);
  return now_ns - id.mtime_ns > kSettleNs;
}

class ParseCache {
 public:
  std::shared_ptr<const Document> find(const char *path, const Identity &id) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Slot &s : slots_)
      if (s.doc && s.path == path) {
        if (s.id == id && settled(id)) {
          s.used = ++clock_;
          return s.doc;
        }
        s = Slot{};  // the file changed: forget it
      }
    return nullptr;
  }
  void store(const std::string &path, const Identity &id, std::shared_ptr<const Document> doc) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot *victim = &slots_[0];
    for (Slot &s : slots_) {
      if (s.doc && s.path == path) {
        victim = &s;
        break;
      }
      if (!s.doc || s.used < victim->used) victim = &s;
    }
    *victim = Slot{path, id, std::move(doc), ++clock_};
  }
  void forget(const char *path) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Slot &s : slots_)
      if (s.path == path) s = Slot{};
  }

 private:
  struct Slot {
    std::string path;
    Identity id{};
    std::shared_ptr<const Document> doc;
    std::uint64_t used = 0;
  };
  static constexpr std::size_t kSlots = 4;
  std::mutex mutex_;
  Slot slots_[kSlots];
  std::uint64_t clock_ = 0;
};

// Made on first use, so that nothing runs when the library is loaded.
ParseCache &cache() {
  static ParseCache instance;
  return instance;
}

}  // namespace

std::shared_ptr<const Document> acquire(const char *file) {
  struct stat st;
  const bool named = file && *file && stat(file, &st) == 0;
  if (named && S_ISREG(st.st_mode))
    if (auto hit = cache().find(file, identity_of(st))) return hit;
  auto doc = std::make_shared<Document>();
  if (!named) {
    if (file && *file) cache().forget(file);
    doc->parse();
    return doc;
  }
  const int fd = open(file, O_RDONLY | O_CLOEXEC);
  bool ok = false;
  struct stat held;
  if (fd >= 0) {
    ok = fstat(fd, &held) == 0 && read_all(fd, doc->text);
    close(fd);
    if (!ok) doc->text.clear();
  }
  doc->parse();
  const Identity id = identity_of(st);
  if (ok && S_ISREG(held.st_mode) && identity_of(held) == id && settled(id)) {
    doc->build_index();
    cache().store(file, id, doc);
  }
  return doc;
}

std::uint32_t get_string(const char *section, const char *key, const char *dflt, char *buf,
                         std::uint32_t size, const char *file) {
  if (size == 0 || !buf) return 0;
  std::string_view found = dflt ? std::string_view(dflt) : std::string_view();
  const auto held = acquire(section && key ? file : nullptr);  // `found` may point into it
  const Document &doc = *held;
  if (section && key) {
    std::string_view s = trimmed(section), k = trimmed(key);
    if (const Section *sec = doc.find_section(s.data(), s.size()))
      if (const Line *l = doc.find_key(*sec, k.data(), k.size()))
        if (l->kind == LineKind::Entry) found = unquoted(doc.value_of(*l));
  }
  return put_text(found, buf, size);
}

std::int32_t get_int(const char *section, const char *key, std::int32_t dflt, const char *file) {
  if (!section || !key) return dflt;
  const auto held = acquire(file);
  const Document &doc = *held;
  std::string_view s = trimmed(section), k = trimmed(key);
  const Section *sec = doc.find_section(s.data(), s.size());
  const Line *l = sec ? doc.find_key(*sec, k.data(), k.size()) : nullptr;
  if (!l || l->kind != LineKind::Entry) return dflt;
  std::string_view v = unquoted(doc.value_of(*l));
  return v.empty() ? dflt : parse_profile_int(v);
}

std::uint32_t get_section_names(char *buf, std::uint32_t size, const char *file) {
  const auto held = acquire(file);
  const Document &doc = *held;
  std::string list;
  for (const Section &s : doc.sections) list.append(doc.name_of(doc.lines[s.header])).push_back('\0');
  return put_list(list, buf, size);
}

namespace {
std::string section_listing(const Document &doc, const Section &sec) {
  std::string list;
  for (std::size_t i = sec.first; i < sec.last; ++i) {
    const Line &l = doc.lines[i];
    if (l.kind == LineKind::Entry)
      list.append(doc.name_of(l)).append("=").append(doc.value_of(l)).push_back('\0');
    else if (l.kind == LineKind::Bare)
      list.append(doc.name_of(l)).push_back('\0');
  }
  return list;
}
}  // namespace

std::uint32_t get_section(const char *section, char *buf, std::uint32_t size, const char *file) {
  const auto held = acquire(file);
  const Document &doc = *held;
  std::string_view s = section ? trimmed(section) : std::string_view();
  const Section *sec = section ? doc.find_section(s.data(), s.size()) : nullptr;
  if (!sec) return put_list(std::string(), buf, size);
  if (!doc.index) return put_list(section_listing(doc, *sec), buf, size);
  // A kept document keeps the listings asked for, so a repeated call copies one.
  Document::Index &ix = *doc.index;
  std::lock_guard<std::mutex> lock(ix.listing_mutex);
  const std::size_t n = static_cast<std::size_t>(sec - doc.sections.data());
  auto it = ix.listings.find(n);
  if (it == ix.listings.end()) it = ix.listings.emplace(n, section_listing(doc, *sec)).first;
  return put_list(it->second, buf, size);
}

bool write_string(const char *section, const char *key, const char *value, const char *file) {
  if (!file || !*file || !section) return false;
  Document doc;
  FileStamp stored;
  const bool ok = replace_file(
      file, key != nullptr && value != nullptr, doc.text,
      [&](std::string &text) {
        (void)text;  // the same string as doc.text
        doc.parse();
        if (doc.utf16) return EditResult::Refused;
        return apply_write(doc, section, key, value) ? EditResult::Changed : EditResult::Unchanged;
      },
      &stored);
  // The cache holds what was written; it is trusted once its times settle.
  if (ok && stored.ino != 0 && static_cast<std::size_t>(stored.size) == doc.text.size()) {
    auto kept = std::make_shared<Document>(std::move(doc));
    kept->parse();  // the lines moved with the edit
    kept->build_index();
    cache().store(file, identity_of(stored), std::move(kept));
  }
  return ok;
}

}  // namespace kw::ini
