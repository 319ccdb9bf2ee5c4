#include "cache.h"

#include "file_lock.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "../posix_io.h"
#include "file_read.h"

namespace kw::ini {
namespace {

std::int64_t now_ns() { return posix::clock_ns(CLOCK_REALTIME); }

class ParseCache {
 public:
  struct Kept {
    std::shared_ptr<const Document> doc;
    FileStamp stamp;
    bool trusted = false;
  };
  Kept find(const char *path, std::size_t length) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Slot &s : slots_)
      if (s.doc && s.path.size() == length && std::memcmp(s.path.data(), path, length) == 0) {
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

// The last device seen to keep no user attributes: its reads ask the lock file
// from the start.
std::atomic<dev_t> g_unmarked_device{static_cast<dev_t>(-1)};

// The file a symbolic link leads to, beside which its writers' lock lives.
std::string link_target(const char *file) {
  char *real = realpath(file, nullptr);
  if (!real) return file;
  std::string out(real);
  std::free(real);
  return out;
}

std::shared_ptr<const Document> empty_document() {
  return std::make_shared<const Document>(std::string());
}

}  // namespace

std::shared_ptr<const Document> current_document(const char *file) {
  if (!file || !*file) return empty_document();
  // lstat first: a file that is no link costs the one call, and a link is known.
  struct stat named;
  const bool found = lstat(file, &named) == 0;
  const bool link = found && S_ISLNK(named.st_mode);
  if (!found || (link && stat(file, &named) != 0) || !S_ISREG(named.st_mode)) {
    cache().forget(file);
    return empty_document();
  }
  ParseCache::Kept kept = cache().find(file, std::strlen(file));
  if (kept.trusted && kept.stamp == stamp_of(named)) return std::move(kept.doc);

  // An in-place write under way, or one that ran while we read, shows in the
  // file's in-place count: such a read is made again, for at most the writers'
  // wait, then taken as it stands. Where the file system keeps no user
  // attributes, the count is the lock file's, asked by name before and after.
  const std::int64_t give_up = now_ns() + std::int64_t{kWriterWaitSeconds} * posix::kNsPerSecond;
  bool by_lock_file = named.st_dev == g_unmarked_device.load(std::memory_order_relaxed);
  std::string side = by_lock_file ? (link ? link_target(file) : std::string(file)) : std::string();
  for (long pause_ns = 20000;; pause_ns = pause_ns < 1000000 ? pause_ns * 2 : pause_ns) {
    const bool late = now_ns() >= give_up;
    const std::int64_t before = by_lock_file ? in_place_count(side) : 0;
    // Taken before the read's own fstat and its bytes: times settled now stay
    // settled for what follows.
    const std::int64_t now = now_ns();
    FileRead read = read_text(file, kept.doc ? &kept.doc->text() : nullptr);
    if (read.outcome == FileRead::kUnreadable) {
      cache().forget(file);
      return empty_document();
    }
    if (read.marks == FileRead::kMarksUnknown && !by_lock_file) {
      g_unmarked_device.store(named.st_dev, std::memory_order_relaxed);
      by_lock_file = true;
      side = link ? link_target(file) : std::string(file);
      continue;
    }
    const bool torn =
        read.marks == FileRead::kMarksMoved ||
        (by_lock_file && ((before > 0 && (before & 1)) || in_place_count(side) != before));
    if (torn && !late) {
      posix::sleep_ns(pause_ns);
      continue;
    }
    std::shared_ptr<const Document> doc =
        read.outcome == FileRead::kSame ? kept.doc
                                        : std::make_shared<const Document>(std::move(read.text));
    doc->build_index();
    if (read.steady && !torn) cache().store(file, read.stamp, settled(read.stamp, now), doc);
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
