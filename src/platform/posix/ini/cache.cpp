#include "cache.h"

#include "descriptor.h"
#include "file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace kw::ini {
namespace {

std::int64_t now_ns() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool settled(const FileStamp &s, std::int64_t now) {
  return now - s.mtime_ns >= kSettleNs && now - s.ctime_ns >= kSettleNs;
}

bool read_fully(int fd, char *into, std::size_t n, std::size_t &got) {
  got = 0;
  while (got < n) {
    const ssize_t r = read(fd, into + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

// True when the file's first want.size() bytes are `want`, read in chunks that
// stay in the processor's cache while they are compared. The caller has seen
// that size in fstat and checks the stamp again afterwards, which catches a
// file that grew or shrank meanwhile.
bool same_bytes(int fd, std::string_view want) {
  constexpr std::size_t kChunk = 64 * 1024;
  const std::size_t chunk_size = want.size() < kChunk ? want.size() : kChunk;
  const std::unique_ptr<char[]> chunk(new char[chunk_size]);
  for (std::size_t at = 0; at < want.size();) {
    std::size_t got;
    const std::size_t n = want.size() - at < chunk_size ? want.size() - at : chunk_size;
    if (!read_fully(fd, chunk.get(), n, got) || got != n ||
        std::memcmp(chunk.get(), want.data() + at, n) != 0)
      return false;
    at += n;
  }
  return true;
}

// The text of a file of the size fstat gave, in a string of just that size
// (a kept text should not carry spare capacity); the rare file that grows
// meanwhile is read to its end.
bool read_text(int fd, std::size_t size, std::string &out) {
  out.resize(size);
  std::size_t got;
  if (!read_fully(fd, &out[0], size, got)) return false;
  out.resize(got);
  if (got < size) return true;
  std::string rest;
  if (!read_all(fd, rest)) return false;
  out += rest;
  return true;
}

class ParseCache {
 public:
  struct Kept {
    std::shared_ptr<const Document> doc;
    FileStamp stamp;
    bool trusted = false;
  };
  Kept find(const char *path) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Slot &s : slots_)
      if (s.doc && s.path == path) {
        s.used = ++clock_;
        return Kept{s.doc, s.stamp, s.trusted};
      }
    return Kept{};
  }
  void store(const char *path, const FileStamp &stamp, bool trusted,
             std::shared_ptr<const Document> doc) {
    std::shared_ptr<const Document> dropped;  // freed after the lock is released
    std::lock_guard<std::mutex> lock(mutex_);
    Slot *victim = &slots_[0];
    for (Slot &s : slots_) {
      if (s.doc && s.path == path) {
        victim = &s;
        break;
      }
      if (!s.doc || (victim->doc && s.used < victim->used)) victim = &s;
    }
    dropped = std::move(victim->doc);
    victim->path = path;
    victim->stamp = stamp;
    victim->trusted = trusted;
    victim->doc = std::move(doc);
    victim->used = ++clock_;
  }
  void forget(const char *path) {
    std::shared_ptr<const Document> dropped;
    std::lock_guard<std::mutex> lock(mutex_);
    for (Slot &s : slots_)
      if (s.doc && s.path == path) dropped = std::move(s.doc);
  }

 private:
  struct Slot {
    std::string path;
    FileStamp stamp;
    bool trusted = false;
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

std::shared_ptr<const Document> empty_document() {
  return std::make_shared<const Document>(std::string());
}

// The text of `file` as read now, with `seen` its stamp; `whole` false when it
// could not be read whole or changed while it was read.
std::shared_ptr<const Document> read_document(const char *file, const ParseCache::Kept &kept,
                                              FileStamp &seen, bool &whole) {
  whole = false;
  const Descriptor file_fd(open(file, O_RDONLY | O_CLOEXEC));
  const int fd = file_fd.fd;
  struct stat held;
  if (fd < 0 || fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) return nullptr;
  seen = stamp_of(held);
  std::shared_ptr<const Document> doc;
  if (kept.doc && kept.doc->text().size() == static_cast<std::size_t>(held.st_size)) {
    if (same_bytes(fd, kept.doc->text())) {
      doc = kept.doc;
      whole = true;
    } else if (lseek(fd, 0, SEEK_SET) != 0) {
      return nullptr;
    }
  }
  if (!doc) {
    std::string text;
    whole = read_text(fd, static_cast<std::size_t>(held.st_size), text);
    doc = std::make_shared<const Document>(whole ? std::move(text) : std::string());
  }
  struct stat after;
  whole = whole && fstat(fd, &after) == 0 && stamp_of(after) == seen;
  return doc;
}

// Where the writers' lock of `file` lives: beside the file a link leads to.
std::string lock_side(const char *file) {
  struct stat st;
  if (lstat(file, &st) != 0 || !S_ISLNK(st.st_mode)) return file;
  char *real = realpath(file, nullptr);
  if (!real) return file;
  std::string out(real);
  std::free(real);
  return out;
}

}  // namespace

std::shared_ptr<const Document> current_document(const char *file) {
  if (!file || !*file) return empty_document();
  // Taken before anything is read: times settled now stay settled for what follows.
  const std::int64_t now = now_ns();
  struct stat named;
  if (stat(file, &named) != 0 || !S_ISREG(named.st_mode)) {
    cache().forget(file);
    return empty_document();
  }
  const ParseCache::Kept kept = cache().find(file);
  if (kept.trusted && kept.stamp == stamp_of(named)) return kept.doc;

  // An in-place write under way, or one that ran while we read, shows in the
  // in-place count: such a read is made again, for at most the writers' wait.
  const std::string side = lock_side(file);
  const std::int64_t give_up = now_ns() + std::int64_t{kWriterWaitSeconds} * 1000000000;
  for (long pause_ns = 20000;; pause_ns = pause_ns < 1000000 ? pause_ns * 2 : pause_ns) {
    const std::int64_t before = in_place_count(side);
    const bool late = now_ns() >= give_up;
    if (before > 0 && (before & 1) && !late) {
      struct timespec nap = {0, pause_ns};
      nanosleep(&nap, nullptr);
      continue;
    }
    FileStamp seen;
    bool whole = false;
    std::shared_ptr<const Document> doc = read_document(file, kept, seen, whole);
    if (!doc) {
      cache().forget(file);
      return empty_document();
    }
    if (in_place_count(side) != before && !late) continue;
    doc->build_index();
    if (whole) cache().store(file, seen, settled(seen, now), doc);
    else cache().forget(file);
    return doc;
  }
}

void keep_written(const char *file, const FileStamp &stamp, std::string text) {
  if (text.capacity() > text.size() + text.size() / 4) text.shrink_to_fit();
  // Ours or not, a text is trusted only once its bytes were seen again settled.
  cache().store(file, stamp, false, std::make_shared<const Document>(std::move(text)));
}

}  // namespace kw::ini
