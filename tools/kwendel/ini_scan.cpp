// kwendel ini lists: the file's own lines, read once for a whole listing.
#include <cstring>
#include <string>
#include <vector>

#include "ini.h"

namespace cli {
namespace ini {

namespace {

constexpr std::size_t kScanPiece = 1 << 16;

// One line without its line break.
void scan_line(Scan &scan, const char *b, const char *e) {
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
  const char *eq = static_cast<const char *>(std::memchr(b, '=', static_cast<std::size_t>(e - b)));
  scan.keys.back().push_back(trimmed(std::string(b, eq ? eq : e)));
}

// The lines of one piece of the file; a line the piece does not end stays in
// `carry` for the next.
void scan_piece(Scan &scan, const char *p, const char *end, std::string &carry) {
  for (;;) {
    const char *brk = p;
    while (brk < end && *brk != '\r' && *brk != '\n') ++brk;
    if (brk == end) {
      carry.append(p, end);
      return;
    }
    if (carry.empty()) {
      scan_line(scan, p, brk);
    } else {
      carry.append(p, brk);
      scan_line(scan, carry.data(), carry.data() + carry.size());
      carry.clear();
    }
    p = brk + 1;
  }
}

}  // namespace

const std::vector<std::string> *Scan::keys_of(const std::string &section) const {
  for (std::size_t i = 0; i < sections.size(); ++i)
    if (same_name(sections[i], section)) return &keys[i];
  return nullptr;
}

Scan scan_file(const Target &t) {
  Scan scan;
  Input in(t.path);
  std::vector<char> buf(kScanPiece);
  std::string carry;
  while (const std::size_t n = in.read(buf.data(), buf.size()))
    scan_piece(scan, buf.data(), buf.data() + n, carry);
  if (!carry.empty()) scan_line(scan, carry.data(), carry.data() + carry.size());
  return scan;
}

}  // namespace ini
}  // namespace cli
