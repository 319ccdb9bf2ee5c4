#include "line_scanner.h"

#include <cstring>

#include "values.h"

namespace kw::ini {
bool has_utf8_mark(std::string_view t) {
  return t.size() >= kUtf8MarkBytes && t.compare(0, kUtf8MarkBytes, "\xEF\xBB\xBF") == 0;
}

namespace {

// The first CR or LF at or after p, eight bytes at a time.
std::size_t find_break(const char *t, std::size_t p, std::size_t n) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  while (p + kWord <= n) {
    std::uint64_t w;
    std::memcpy(&w, t + p, kWord);
    const std::uint64_t cr = w ^ (kOnes * '\r'), lf = w ^ (kOnes * '\n');
    // A zero byte of cr or lf marks a break; the lowest marked byte is exact.
    const std::uint64_t hits = ((cr - kOnes) & ~cr & kHigh) | ((lf - kOnes) & ~lf & kHigh);
    if (hits) return p + static_cast<std::size_t>(__builtin_ctzll(hits) / 8);  // bit to byte
    p += kWord;
  }
#endif
  while (p < n && !is_break(t[p])) ++p;
  return p;
}

bool only_nul_and_space(const char *t, std::size_t b, std::size_t e) {
  for (; b < e; ++b)
    if (t[b] != '\0' && !is_space(static_cast<unsigned char>(t[b]))) return false;
  return true;
}

std::size_t skip_space(const char *t, std::size_t b, std::size_t e) {
  while (b < e && is_space(static_cast<unsigned char>(t[b]))) ++b;
  return b;
}

std::size_t cut_space(const char *t, std::size_t b, std::size_t e) {
  while (e > b && is_space(static_cast<unsigned char>(t[e - 1]))) --e;
  return e;
}

// A header "[name]" in the trimmed line [tb, te): true, with its trimmed name
// in `l`; false for any other line, `l` untouched.
bool classify_section(const char *t, std::size_t tb, std::size_t te, ScannedLine &l) {
  if (t[tb] != '[' || te - tb <= 1) return false;
  const void *close = memrchr(t + tb + 1, ']', te - tb - 1);
  if (!close) return false;
  const auto ne = static_cast<std::size_t>(static_cast<const char *>(close) - t);
  l.kind = LineKind::kSection;
  l.name_begin = skip_space(t, tb + 1, ne);
  l.name_end = cut_space(t, l.name_begin, ne);
  return true;
}

// The trimmed line [tb, te) as an entry (its first "=", the name before it
// and the value after it, each trimmed) or, without "=", a bare name.
void classify_entry(const char *t, std::size_t tb, std::size_t te, ScannedLine &l) {
  l.name_begin = tb;
  // The search for "=" stops at the end of the line.
  if (const void *eq = std::memchr(t + tb, '=', te - tb)) {
    const auto at = static_cast<std::size_t>(static_cast<const char *>(eq) - t);
    l.kind = LineKind::kEntry;
    l.eq = at;
    l.name_end = cut_space(t, tb, at);
    l.value_begin = skip_space(t, at + 1, te);
    l.value_end = te;
  } else {
    l.kind = LineKind::kBare;
    l.name_end = te;
  }
}

void classify(const char *t, ScannedLine &l) {
  const std::size_t tb = skip_space(t, l.begin, l.end), te = cut_space(t, tb, l.end);
  if (tb == te || (t[tb] == '\0' && only_nul_and_space(t, tb, te))) {
    l.kind = LineKind::kBlank;
    return;
  }
  if (t[tb] == ';') {
    l.kind = LineKind::kComment;
    return;
  }
  if (!classify_section(t, tb, te, l)) classify_entry(t, tb, te, l);
}

}  // namespace

bool is_utf16(std::string_view t) {
  return t.size() >= 2 &&
         ((static_cast<unsigned char>(t[0]) == 0xFF && static_cast<unsigned char>(t[1]) == 0xFE) ||
          (static_cast<unsigned char>(t[0]) == 0xFE && static_cast<unsigned char>(t[1]) == 0xFF));
}

LineScanner::LineScanner(std::string_view text)
    : text_(text),
      pos_(is_utf16(text)        ? text.size()
           : has_utf8_mark(text) ? kUtf8MarkBytes
                                 : 0) {}

bool LineScanner::next(ScannedLine &l) {
  const std::size_t n = text_.size();
  if (pos_ >= n) return false;
  const char *t = text_.data();
  l.begin = pos_;
  std::size_t p = find_break(t, pos_, n);
  l.end = p;
  while (p < n && is_break(t[p])) ++p;
  l.break_end = pos_ = p;
  classify(t, l);
  return true;
}

}  // namespace kw::ini
