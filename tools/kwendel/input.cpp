// Input in order: a file or standard input, in pieces or in lines.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"

namespace cli {

// Descriptor 0 stands for standard input and stays in place for "-"; any other name must open or
// the constructor fails.
Input::Input(const std::string &name) : fd_(0), name_(name) {
  if (name_ == "-") return;
  if (name_.empty()) fail("an empty file name");
  if (host::kind(name_) == host::Kind::kFolder) fail(name_ + ": is a folder");
  fd_ = host::open_read(name_);
  if (fd_ < 0) fail(name_ + ": " + errno_text("read error"));
}

Input::~Input() {
  // Standard input was not opened here, so it is left open.
  if (fd_ != 0) host::close_fd(fd_);
}

std::size_t Input::read_some(void *buf, std::size_t n) {
  // Cleared so that errno_text cannot report an error left over from an earlier call.
  errno = 0;
  const long got = host::read_some(fd_, buf, n);
  if (got < 0)
    fail((name_ == "-" ? std::string("standard input") : name_) + ": " + errno_text("read error"));
  return static_cast<std::size_t>(got);
}

// Repeats short reads until the buffer is full, so a count below n means the input has ended.
// for_each_piece relies on this.
std::size_t Input::read(void *buf, std::size_t n) {
  std::size_t have = 0;
  while (have < n) {
    const std::size_t got = read_some(static_cast<char *>(buf) + have, n - have);
    if (got == 0) break;
    have += got;
  }
  return have;
}

// Each piece but the last holds exactly size bytes: 150 bytes in pieces of 64 arrive as 64, 64 and
// 22. Empty input never calls piece.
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
    // A short piece is the last one; stopping here spares a terminal user a second end-of-input
    // key.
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
  // With fewer than three bytes in, the test waits for more. If those bytes already hold a
  // newline, take_line goes ahead and number_ rules the mark out.
  if (mark_checked_ || number_ != 0 || start_ != 0 || (end_ < 3 && !at_end_)) return;
  mark_checked_ = true;
  if (end_ >= 3 && std::memcmp(buf_.data(), "\xEF\xBB\xBF", 3) == 0) start_ = 3;
}

bool LineReader::take_line(std::string &line) {
  const char *from = buf_.data() + start_;
  const void *newline = std::memchr(from, '\n', end_ - start_);
  // An unended line counts only once the input has ended: "a\nb" gives a and b, "a\n" gives just
  // a.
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
  // Moving the started line down comes first, so the buffer doubles only when a single line fills
  // all of it, from 64 KiB up to kMaxLine.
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
    // Tested after take_line, so a last line without a newline is still handed out.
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
    // Only convert is inside the try: fill already puts the line number in its own message, and a
    // second one would be added here.
    try {
      result = convert(line);
    } catch (const Error &e) {
      throw Error{kFailed, "line " + std::to_string(lines.number()) + ": " + e.message};
    }
    write_line(result);
  }
}

}  // namespace cli
