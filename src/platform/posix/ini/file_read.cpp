#include "file_read.h"

#include "../posix_io.h"
#include "file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace kw::ini {
namespace {

using posix::Descriptor;

// The pieces a kept text is compared in: small enough to stay in the
// processor's cache between the read and the compare, large enough that a
// big file costs few reads.
constexpr std::size_t kPiece = 64 * 1024;

// Fills `text`, whose size is the size fstat gave, from `have` on. A file that
// shrank meanwhile is cut where it ends; one that grew is read to its end (the
// caller's second fstat then tells that it moved).
bool read_rest(int fd, std::string &text, std::size_t have) {
  std::size_t got;
  if (!posix::read_full(fd, &text[0] + have, text.size() - have, got)) return false;
  if (have + got < text.size()) {
    text.resize(have + got);
    return true;
  }
  return posix::append_to_end(fd, text);
}

// The file's bytes against `kept`, which has the file's size, in pieces that
// stay in the processor's cache while they are compared. At the first piece
// that differs, `text` becomes the file: the bytes compared so far, that
// piece, and the rest read after it.
FileRead::Outcome compare_or_read(int fd, const std::string &kept, std::string &text) {
  const std::size_t size = kept.size();
  const std::size_t piece_size = size < kPiece ? size : kPiece;
  const std::unique_ptr<char[]> piece(new char[piece_size > 0 ? piece_size : 1]);
  for (std::size_t at = 0; at < size;) {
    const std::size_t n = size - at < piece_size ? size - at : piece_size;
    std::size_t got;
    if (!posix::read_full(fd, piece.get(), n, got)) return FileRead::kUnreadable;
    if (got == n && std::memcmp(piece.get(), kept.data() + at, n) == 0) {
      at += n;
      continue;
    }
    text.resize(size);
    std::memcpy(&text[0], kept.data(), at);
    std::memcpy(&text[0] + at, piece.get(), got);
    if (got < n) {  // the file ended early
      text.resize(at + got);
      return FileRead::kText;
    }
    return read_rest(fd, text, at + got) ? FileRead::kText : FileRead::kUnreadable;
  }
  // Every byte the same; a file that grew meanwhile is read on like any other.
  char more;
  const ssize_t r = posix::retry_eintr([&] { return read(fd, &more, 1); });
  if (r < 0) return FileRead::kUnreadable;
  if (r == 0) return FileRead::kSame;
  text.assign(kept);
  text.push_back(more);
  return read_rest(fd, text, text.size()) ? FileRead::kText : FileRead::kUnreadable;
}

}  // namespace

FileRead read_text(const char *path, const std::string *kept) {
  FileRead result;
  // O_NONBLOCK: an open of a FIFO without a writer returns at once, and a read
  // of anything but a regular file is refused below. O_NOCTTY: a terminal
  // never becomes the host's controlling terminal.
  const Descriptor file(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat held;
  if (file.fd < 0 || fstat(file.fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_size < 0)
    return result;
  result.stamp = stamp_of(held);
  const std::int64_t mark = in_place_mark(file.fd);
  try {
    const auto size = static_cast<std::uint64_t>(held.st_size);
    if (size >= result.text.max_size()) return result;
    if (kept && kept->size() == size) {
      result.outcome = compare_or_read(file.fd, *kept, result.text);
    } else {
      result.text.resize(static_cast<std::size_t>(size));
      result.outcome = read_rest(file.fd, result.text, 0) ? FileRead::kText : FileRead::kUnreadable;
    }
  } catch (const std::bad_alloc &) {  // more than the process may hold
    result.outcome = FileRead::kUnreadable;
  } catch (const std::length_error &) {
    result.outcome = FileRead::kUnreadable;
  }
  if (result.outcome == FileRead::kUnreadable) {
    std::string().swap(result.text);
    return result;
  }
  struct stat after;
  result.steady = fstat(file.fd, &after) == 0 && stamp_of(after) == result.stamp;
  result.marks = mark < 0                                       ? FileRead::kMarksUnknown
                 : (mark & 1) || in_place_mark(file.fd) != mark ? FileRead::kMarksMoved
                                                                : FileRead::kMarksQuiet;
  return result;
}

}  // namespace kw::ini
