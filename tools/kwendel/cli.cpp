// Shared pieces of the kwendel host: errors, output, numbers, paths and
// operands. Input is in input.cpp, hex decoding in hex_decode.cpp.
#include "cli.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace cli {

void fail(const std::string &message) { throw Error{kFailed, message}; }
void usage(const std::string &message) { throw Error{kUsage, message}; }

std::string escaped(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  // Read as unsigned, so a byte such as 0x9B falls in the last branch and prints as \x9B; as a
  // negative char it would print with extra F digits.
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string errno_text(const char *unknown) { return errno ? std::strerror(errno) : unknown; }

void write_out(const void *data, std::size_t n) {
  // Cleared first, because errno_text would otherwise report a stale reason from some earlier call
  // when a short write sets none.
  errno = 0;
  if (n && std::fwrite(data, 1, n, stdout) != n)
    fail("standard output: " + errno_text("write error"));
}

void write_line(const std::string &text) {
  write_out(text.data(), text.size());
  write_out("\n", 1);
}

void finish_output() {
  errno = 0;
  // ferror also catches a write that failed earlier with its result unchecked, such as a printf in
  // the demo; a successful flush alone would hide it.
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    fail("standard output: " + errno_text("write error"));
}

std::int64_t parse_int(const std::string &text, const std::string &what, std::int64_t lo,
                       std::int64_t hi) {
  std::size_t i = 0;
  // A "-" counts as a sign only when the range reaches below 0; otherwise the digit loop meets it
  // and reports "not a number".
  const bool negative = lo < 0 && !text.empty() && text[0] == '-';
  if (negative) ++i;
  unsigned base = 10;
  // At least one digit must follow the prefix: "0x" alone stays decimal and is refused at the "x".
  if (text.size() - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == text.size())
    usage(what + " is not a number: \"" + text + "\" (decimal, or hex after 0x)");
  // Digits past the 64-bit range only matter as "out of range": the value
  // stops at `cap` before a step could wrap.
  const std::uint64_t cap = std::uint64_t{1} << 62;
  std::uint64_t v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else usage(what + " is not a number: \"" + text + "\" (decimal, or hex after 0x)");
    // Once v reaches cap / base it sticks at cap, so any longer run of digits ends in the range
    // error and the later cast to a signed value cannot overflow. In hex, cap / base is 2^58.
    v = v >= cap / base ? cap : v * base + d;
  }
  const std::int64_t value =
      negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
  if (v >= cap || value < lo || value > hi)
    usage(what + " " + text + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
  return value;
}

double parse_double(const std::string &text, const std::string &what) {
  char *end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod must consume the whole text: "1.5x" stops at "x" and is refused. Empty text needs its
  // own test, since there *end is already the terminator.
  if (text.empty() || *end != '\0') usage(what + " is not a number: " + text);
  return v;
}

std::string relative_path(const std::string &base, const std::string &target, char sep,
                          bool ignore_case) {
  auto same = [&](char a, char b) {
    return ignore_case ? std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b))
                       : a == b;
  };
  // `common` ends up at the last separator both paths share.
  std::size_t common = 0;
  // Runs one step past the end of base, so that a target inside base is recognised. Base "/a/b"
  // and target "/a/bc" share only "/a", because the character after "b" is no separator.
  for (std::size_t i = 0; i <= base.size() && i < target.size(); ++i) {
    if (i == base.size() || !same(base[i], target[i])) {
      if (i == base.size() && target[i] == sep) common = i;
      break;
    }
    if (base[i] == sep) common = i;
  }
  std::string up;
  // One ".." for each separator of base from `common` on. Base "/a/b" with target "/a/c/x.ini"
  // gives common = 2, one "../", then "c/x.ini".
  if (common != base.size())
    for (std::size_t i = common; i < base.size(); ++i)
      if (base[i] == sep) up += std::string("..") + sep;
  return up + target.substr(common + 1);
}

CLI::Option *add_operand(CLI::App *app, const std::string &name, std::string &into,
                         const std::string &description, bool required) {
  CLI::Option *o = app->add_option(name, into, description)->type_name("");
  if (required) o->required();
  return o;
}

}  // namespace cli
