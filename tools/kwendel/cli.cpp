#include "cli.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cli {

void fail(const std::string &message) { throw Error{kFailed, message}; }
void usage(const std::string &message) { throw Error{kUsage, message}; }

std::string Args::option(const std::string &name, const std::string &fallback) {
  for (std::size_t i = 0; i < words_.size(); ++i) {
    if (words_[i] == "--" + name) {
      if (i + 1 >= words_.size()) usage("--" + name + " needs a value");
      std::string value = words_[i + 1];
      words_.erase(words_.begin() + static_cast<long>(i), words_.begin() + static_cast<long>(i) + 2);
      return value;
    }
    const std::string eq = "--" + name + "=";
    if (words_[i].compare(0, eq.size(), eq) == 0) {
      std::string value = words_[i].substr(eq.size());
      words_.erase(words_.begin() + static_cast<long>(i));
      return value;
    }
  }
  return fallback;
}

bool Args::has_option(const std::string &name) {
  for (const std::string &w : words_)
    if (w == "--" + name || w.compare(0, name.size() + 3, "--" + name + "=") == 0) return true;
  return false;
}

bool Args::flag(const std::string &name) {
  for (std::size_t i = 0; i < words_.size(); ++i)
    if (words_[i] == "--" + name) {
      words_.erase(words_.begin() + static_cast<long>(i));
      return true;
    }
  return false;
}

std::string Args::next(const std::string &what) {
  for (std::size_t i = 0; i < words_.size(); ++i) {
    if (words_[i].size() > 2 && words_[i].compare(0, 2, "--") == 0) usage("unknown option " + words_[i]);
    std::string w = words_[i];
    words_.erase(words_.begin() + static_cast<long>(i));
    return w;
  }
  usage("missing " + what);
}

std::string Args::next_or(const std::string &fallback) {
  return words_.empty() ? fallback : next("argument");
}

bool Args::wants_help() const {
  for (const std::string &w : words_)
    if (w == "--help" || w == "-h") return true;
  return false;
}

void Args::done() {
  if (words_.empty()) return;
  if (words_[0].compare(0, 2, "--") == 0 && words_[0].size() > 2) usage("unknown option " + words_[0]);
  usage("unexpected argument " + words_[0]);
}

namespace {
FILE *OpenInput(const std::string &name) {
  if (name.empty() || name == "-") return stdin;
  FILE *f = std::fopen(name.c_str(), "rb");
  if (!f) fail(name + ": " + std::strerror(errno));
  return f;
}
}  // namespace

std::vector<std::uint8_t> read_input(const std::string &name) {
  FILE *f = OpenInput(name);
  std::vector<std::uint8_t> data;
  std::uint8_t buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  const bool bad = std::ferror(f);
  if (f != stdin) std::fclose(f);
  if (bad) fail((name.empty() ? std::string("-") : name) + ": read error");
  return data;
}

void for_each_piece(const std::string &name, std::size_t size,
                    void (*piece)(const std::uint8_t *, std::size_t, void *), void *context) {
  FILE *f = OpenInput(name);
  std::vector<std::uint8_t> buf(size);
  const double start = host::seconds_now();
  double last_report = start;
  std::uint64_t total = 0;
  const bool terminal = host::stderr_is_terminal();
  for (;;) {
    std::size_t n = 0;
    while (n < size) {  // fill whole pieces, so results match one call over the file
      const std::size_t got = std::fread(buf.data() + n, 1, size - n, f);
      if (got == 0) break;
      n += got;
    }
    if (n == 0) break;
    piece(buf.data(), n, context);
    total += n;
    const double now = host::seconds_now();
    if (terminal && now - start > 1.0 && now - last_report > 0.5) {
      std::fprintf(stderr, "\rkwendel: %llu MiB", static_cast<unsigned long long>(total >> 20));
      last_report = now;
    }
    if (n < size) break;
  }
  if (terminal && host::seconds_now() - start > 1.0) std::fprintf(stderr, "\n");
  const bool bad = std::ferror(f);
  if (f != stdin) std::fclose(f);
  if (bad) fail(name + ": read error");
}

void write_out(const void *data, std::size_t n) {
  if (n && std::fwrite(data, 1, n, stdout) != n) fail("write error");
}

std::int64_t parse_int(const std::string &text, const std::string &what, std::int64_t lo,
                       std::int64_t hi) {
  errno = 0;
  char *end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 0);
  if (text.empty() || *end != '\0' || errno == ERANGE || v < lo || v > hi)
    usage("bad " + what + ": " + text);
  return v;
}

double parse_double(const std::string &text, const std::string &what) {
  char *end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0') usage("bad " + what + ": " + text);
  return v;
}

std::vector<std::uint8_t> parse_hex(const std::string &text) {
  std::string digits;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') digits += c;
  if (digits.size() % 2) fail("odd number of hex digits");
  for (char c : digits)
    if (!std::strchr("0123456789abcdefABCDEF", c)) fail(std::string("not a hex digit: ") + c);
  std::vector<std::uint8_t> out(digits.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::uint8_t>(std::strtoul(digits.substr(2 * i, 2).c_str(), nullptr, 16));
  return out;
}

std::string relative_path(const std::string &base, const std::string &target, char sep,
                          bool ignore_case) {
  auto same = [&](char a, char b) {
    return ignore_case ? std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b))
                       : a == b;
  };
  // `common` ends up at the last separator both paths share.
  std::size_t common = 0;
  for (std::size_t i = 0; i <= base.size() && i < target.size(); ++i) {
    if (i == base.size() || !same(base[i], target[i])) {
      if (i == base.size() && target[i] == sep) common = i;
      break;
    }
    if (base[i] == sep) common = i;
  }
  std::string up;
  if (common != base.size())
    for (std::size_t i = common; i < base.size(); ++i)
      if (base[i] == sep) up += std::string("..") + sep;
  return up + target.substr(common + 1);
}

}  // namespace cli
