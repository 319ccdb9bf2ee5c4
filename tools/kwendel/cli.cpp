#include "cli.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kwendel.h"

namespace cli {

void fail(const std::string &message) { throw Error{kFailed, message}; }
void usage(const std::string &message) { throw Error{kUsage, message}; }

std::string escaped(const std::string &text) {
  std::string out;
  out.reserve(text.size());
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

namespace {
std::string reason(const char *unknown = "read error") {
  return errno ? std::strerror(errno) : unknown;
}
}  // namespace

Input::Input(const std::string &name) : fd_(0), name_(name) {
  if (name_ == "-") return;
  if (name_.empty()) fail("an empty file name");
  if (host::kind(name_) == host::Kind::kFolder) fail(name_ + ": is a folder");
  fd_ = host::open_read(name_);
  if (fd_ < 0) fail(name_ + ": " + reason());
}

Input::~Input() {
  if (fd_ != 0) host::close_fd(fd_);
}

std::size_t Input::read_some(void *buf, std::size_t n) {
  errno = 0;
  const long got = host::read_some(fd_, buf, n);
  if (got < 0) fail((name_ == "-" ? std::string("standard input") : name_) + ": " + reason());
  return static_cast<std::size_t>(got);
}

std::size_t Input::read(void *buf, std::size_t n) {
  std::size_t have = 0;
  while (have < n) {
    const std::size_t got = read_some(static_cast<char *>(buf) + have, n - have);
    if (got == 0) break;
    have += got;
  }
  return have;
}

void for_each_piece(const std::string &name, std::size_t size,
                    const std::function<void(const std::uint8_t *, std::size_t)> &piece) {
  Input in(name);
  std::vector<std::uint8_t> buf(size);
  const double start = host::seconds_now();
  double last_report = start;
  std::uint64_t total = 0;
  const bool terminal = host::stderr_is_terminal();
  for (;;) {
    const std::size_t n = in.read(buf.data(), size);
    if (n == 0) break;
    piece(buf.data(), n);
    total += n;
    const double now = host::seconds_now();
    if (terminal && now - start > 1.0 && now - last_report > 0.5) {
      std::fprintf(stderr, "\rkwendel: %llu MiB", static_cast<unsigned long long>(total >> 20));
      last_report = now;
    }
    if (n < size) break;
  }
  if (terminal && host::seconds_now() - start > 1.0) std::fprintf(stderr, "\n");
}

namespace {
constexpr std::size_t kLineChunk = 64 << 10;
constexpr std::size_t kMaxLine = 1 << 20;  // no one-value command takes more
}  // namespace

LineReader::LineReader() : input_("-"), buf_(kLineChunk) {}

// A UTF-8 mark before the first line is no part of it: skipped once three
// bytes (or the whole input) are in.
void LineReader::skip_mark() {
  if (mark_checked_ || number_ != 0 || start_ != 0 || (end_ < 3 && !at_end_)) return;
  mark_checked_ = true;
  if (end_ >= 3 && std::memcmp(buf_.data(), "\xEF\xBB\xBF", 3) == 0) start_ = 3;
}

bool LineReader::take_line(std::string &line) {
  const char *from = buf_.data() + start_;
  const void *newline = std::memchr(from, '\n', end_ - start_);
  if (!newline && !(at_end_ && start_ < end_)) return false;
  const char *to = newline ? static_cast<const char *>(newline) : buf_.data() + end_;
  line.assign(from, to);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  start_ = static_cast<std::size_t>(to - buf_.data()) + (newline ? 1 : 0);
  ++number_;
  return true;
}

// Reads more, with the started line at the front of a buffer that has room.
void LineReader::fill() {
  if (start_ > 0) {
    std::memmove(buf_.data(), buf_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  if (end_ == buf_.size()) {
    if (buf_.size() >= kMaxLine)
      fail("line " + std::to_string(number_ + 1) + ": longer than " + std::to_string(kMaxLine) +
           " bytes");
    buf_.resize(buf_.size() * 2);
  }
  const std::size_t got = input_.read_some(buf_.data() + end_, buf_.size() - end_);
  if (got == 0) at_end_ = true;
  end_ += got;
}

bool LineReader::next(std::string &line) {
  for (;;) {
    skip_mark();
    if (take_line(line)) return true;
    if (at_end_) return false;
    fill();
  }
}

void one_or_each_line(const std::string &value,
                      const std::function<std::string(const std::string &)> &convert) {
  if (value != "-") {
    write_line(convert(value));
    return;
  }
  LineReader lines;
  std::string line;
  while (lines.next(line)) {
    std::string result;
    try {
      result = convert(line);
    } catch (const Error &e) {
      throw Error{kFailed, "line " + std::to_string(lines.number()) + ": " + e.message};
    }
    write_line(result);
  }
}

void write_out(const void *data, std::size_t n) {
  errno = 0;
  if (n && std::fwrite(data, 1, n, stdout) != n) fail("standard output: " + reason("write error"));
}

void write_line(const std::string &text) {
  write_out(text.data(), text.size());
  write_out("\n", 1);
}

void finish_output() {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    fail("standard output: " + reason("write error"));
}

std::int64_t parse_int(const std::string &text, const std::string &what, std::int64_t lo,
                       std::int64_t hi) {
  std::size_t i = 0;
  const bool negative = lo < 0 && !text.empty() && text[0] == '-';
  if (negative) ++i;
  unsigned base = 10;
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
  if (text.empty() || *end != '\0') usage(what + " is not a number: " + text);
  return v;
}

namespace {
// Str2Hex takes an int16_t count: the largest even count it takes.
constexpr std::size_t kHexCallDigits = 32766;

// What each byte is to the decoder: a hex digit, white space, or neither.
enum : std::uint8_t { kDigit, kBlank, kOther };
struct ByteClasses {
  std::uint8_t of[256];
};
constexpr ByteClasses make_byte_classes() {
  ByteClasses t{};
  for (int c = 0; c < 256; ++c) {
    const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    const bool blank = c == ' ' || (c >= '\t' && c <= '\r');
    t.of[c] = digit ? kDigit : blank ? kBlank : kOther;
  }
  return t;
}
constexpr ByteClasses kByteClasses = make_byte_classes();
}  // namespace

HexDecoder::HexDecoder(std::function<void(const std::uint8_t *, std::size_t)> emit)
    : emit_(std::move(emit)), digits_(kHexCallDigits), bytes_(kHexCallDigits / 2) {}

void HexDecoder::feed(const char *text, std::size_t n) {
  char *digits = digits_.data();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    const std::uint8_t kind = kByteClasses.of[static_cast<unsigned char>(c)];
    if (kind == kDigit) {
      digits[have_++] = c;
      if (have_ == kHexCallDigits) flush();
    } else if (kind == kOther) {
      fail(std::string("not a hex digit: '") + c + "' at offset " + std::to_string(offset_ + i));
    }
  }
  offset_ += n;
}

void HexDecoder::flush() {
  Str2Hex(digits_.data(), bytes_.data(), static_cast<int16_t>(have_));
  emit_(bytes_.data(), have_ / 2);
  have_ = 0;
}

void HexDecoder::finish() {
  if (have_ % 2) fail("odd number of hex digits");
  if (have_) flush();
}

void decode_hex(const std::string &text,
                const std::function<void(const std::uint8_t *, std::size_t)> &emit) {
  if (text == "-") {
    decode_hex_file("-", emit);
    return;
  }
  HexDecoder decoder(emit);
  decoder.feed(text.data(), text.size());
  decoder.finish();
}

void decode_hex_file(const std::string &name,
                     const std::function<void(const std::uint8_t *, std::size_t)> &emit) {
  HexDecoder decoder(emit);
  {
    Input in(name);
    std::vector<char> buf(1 << 16);
    while (const std::size_t n = in.read(buf.data(), buf.size())) decoder.feed(buf.data(), n);
  }
  decoder.finish();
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

CLI::Option *add_operand(CLI::App *app, const std::string &name, std::string &into,
                         const std::string &description, bool required) {
  CLI::Option *o = app->add_option(name, into, description)->type_name("");
  if (required) o->required();
  return o;
}

}  // namespace cli
