#include "cache.h"

#include "file_lock.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>  // lock_guard

#include "../posix_io.h"
#include "file_read.h"
#include "lookup.h"

namespace kw::ini {
namespace {

std::int64_t now_ns() { return posix::clock_ns(CLOCK_REALTIME); }

// The cache's lock: its holders only compare a few paths and copy a pointer,
// and a cached read, whose every call is paid for after its stat, takes it
// with one exchange and makes no call. A writer storing a text holds it a
// little longer; one who finds it held yields, then sleeps, until it is free:
// a sleep lets a holder of lower priority run where a yield would not.
class CacheLock {
 public:
  void lock() {
    if (held_.exchange(true, std::memory_order_acquire)) wait();
  }
  void unlock() { held_.store(false, std::memory_order_release); }

 private:
  [[gnu::noinline]] void wait() {
    int looks = 0;
    do {
      while (held_.load(std::memory_order_relaxed))
        if (++looks < kYields) sched_yield();
        else posix::sleep_ns(kSleepNs);
    } while (held_.exchange(true, std::memory_order_acquire));
  }
  static constexpr int kYields = 64;
  static constexpr std::int64_t kSleepNs = 50000;
  std::atomic<bool> held_{false};
};

class ParseCache {
 public:
  struct Kept {
    std::shared_ptr<const Document> doc;
    FileStamp stamp;
    bool trusted = false;
  };
  [[gnu::hot]] Kept find(const char *path, std::size_t length) {
    std::lock_guard<CacheLock> lock(lock_);
    Slot *s = slot_of(path, length);
    if (!s) return Kept{};
    s->used = ++clock_;
    return Kept{s->doc, s->stamp, s->trusted};
  }
  // Runs use(document) under the lock when the kept document of `path` is
  // trusted and its stamp is `now`; true when it did and use agreed. A cached
  // read thus takes no reference to the document, whose count every reading
  // thread would otherwise change in turn.
  template <typename Use>
  [[gnu::always_inline]] bool use_trusted(const char *path, std::size_t length,
                                          const FileStamp &now, Use use) {
    std::lock_guard<CacheLock> lock(lock_);
    Slot *s = slot_of(path, length);
    if (!s || !s->trusted || !(s->stamp == now) || !use(*s->doc)) return false;
    s->used = ++clock_;
    return true;
  }
  void store(const char *path, const FileStamp &stamp, bool trusted,
             std::shared_ptr<const Document> doc) {
    std::shared_ptr<const Document> dropped;  // freed after the lock is released
    std::lock_guard<CacheLock> lock(lock_);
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
    std::lock_guard<CacheLock> lock(lock_);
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
  // The slot keeping `path`, or null; the lock is held.
  [[gnu::always_inline]] Slot *slot_of(const char *path, std::size_t length) {
    for (Slot &s : slots_)
      if (s.doc && s.path.size() == length && std::memcmp(s.path.data(), path, length) == 0)
        return &s;
    return nullptr;
  }
  static constexpr std::size_t kSlots = 4;
  CacheLock lock_;
  Slot slots_[kSlots];
  std::uint64_t clock_ = 0;
};

// The longest value a read copies while it holds the cache's lock; a longer
// one is copied after, from a reference to its document.
constexpr std::size_t kLongestCopyUnderLock = 4096;

// Made on first use, so that nothing runs when the library is loaded.
[[gnu::hot]] ParseCache &cache() {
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

// A torn read is made again after a pause that doubles from the first (an
// in-place write of a small file takes tens of microseconds) up to the longest.
constexpr long kFirstPauseNs = 20000;
constexpr long kLongestPauseNs = 1000000;

// Where an in-place write shows: in the file's own in-place mark, or, on a
// device that keeps no user attributes, in the count of the lock file beside
// the file a link leads to, asked by name before and after a read.
class InPlaceWatch {
 public:
  InPlaceWatch(const char *file, const struct stat &named, bool link)
      : file_(file), device_(named.st_dev), link_(link) {
    if (device_ == g_unmarked_device.load(std::memory_order_relaxed)) use_lock_file();
  }
  std::int64_t count() const { return by_lock_file_ ? in_place_count(side_) : 0; }
  // True when the read cannot tell, and the watch has moved to the lock file:
  // the read is to be made again.
  bool moved_to_lock_file(const FileRead &read) {
    if (read.marks != FileRead::kMarksUnknown || by_lock_file_) return false;
    g_unmarked_device.store(device_, std::memory_order_relaxed);
    use_lock_file();
    return true;
  }
  // An odd count before is a write under way; a different one after, a write
  // that ran during the read.
  bool torn(const FileRead &read, std::int64_t before) const {
    return read.marks == FileRead::kMarksMoved ||
           (by_lock_file_ && ((before > 0 && (before & 1)) || count() != before));
  }

 private:
  void use_lock_file() {
    by_lock_file_ = true;
    side_ = link_ ? link_target(file_) : std::string(file_);
  }
  const char *file_;
  dev_t device_;
  bool link_;
  bool by_lock_file_ = false;
  std::string side_;
};

// The document of a read that was made: the kept one when the bytes were the
// same, kept again only when the file held still and was not torn.
std::shared_ptr<const Document> keep_read(const char *file, FileRead &read,
                                          const ParseCache::Kept &kept, bool torn,
                                          std::int64_t read_started) {
  std::shared_ptr<const Document> doc =
      read.outcome == FileRead::kSame ? kept.doc
                                      : std::make_shared<const Document>(std::move(read.text));
  doc->build_index();
  if (read.steady && !torn) cache().store(file, read.stamp, settled(read.stamp, read_started), doc);
  else cache().forget(file);
  return doc;
}

// An in-place write under way, or one that ran while we read, makes the read
// again, for at most the writers' wait; then it is taken as it stands. Kept
// out of current_document, so that a cached read runs through little code.
[[gnu::noinline]] std::shared_ptr<const Document> read_document(const char *file,
                                                                const struct stat &named, bool link,
                                                                const ParseCache::Kept &kept) {
  const std::int64_t give_up = now_ns() + std::int64_t{kWriterWaitSeconds} * posix::kNsPerSecond;
  InPlaceWatch watch(file, named, link);
  for (long pause_ns = kFirstPauseNs;; pause_ns = std::min(pause_ns * 2, kLongestPauseNs)) {
    const bool late = now_ns() >= give_up;
    const std::int64_t before = watch.count();
    // Taken before the read's own fstat and its bytes: times settled now stay
    // settled for what follows.
    const std::int64_t read_started = now_ns();
    FileRead read = read_text(file, kept.doc ? &kept.doc->text() : nullptr);
    if (read.outcome == FileRead::kUnreadable) {
      cache().forget(file);
      return empty_document();
    }
    if (watch.moved_to_lock_file(read)) continue;
    const bool torn = watch.torn(read, before);
    if (!torn || late) return keep_read(file, read, kept, torn, read_started);
    posix::sleep_ns(pause_ns);
  }
}

}  // namespace

std::shared_ptr<const Document> empty_document() {
  return std::make_shared<const Document>(std::string());
}

void forget_document(const char *file) { cache().forget(file); }

[[gnu::hot]] std::shared_ptr<const Document> document_at(const char *file, std::size_t length,
                                                         const struct stat &named, bool link) {
  ParseCache::Kept kept = cache().find(file, length);
  if (kept.trusted && kept.stamp == stamp_of(named)) return std::move(kept.doc);
  return read_document(file, named, link, kept);
}

namespace {
// The value of one key as the string read gives it, empty when there is none.
[[gnu::always_inline]] inline std::string_view value_or_empty(const Document &doc,
                                                              std::string_view section,
                                                              std::string_view key) {
  std::string_view value;
  const bool found =
      doc.indexed() ? doc.find_indexed(section, key, value) : doc.find_value(section, key, value);
  return found ? unquoted(value) : std::string_view();
}

// read_value once the kept document could not serve it under the cache's lock.
[[gnu::noinline]] std::uint32_t read_value_held(const char *file, std::size_t length,
                                                const struct stat &named, bool link,
                                                std::string_view section, std::string_view key,
                                                char *buf, std::uint32_t size) {
  const std::shared_ptr<const Document> doc = document_at(file, length, named, link);
  return put_text(value_or_empty(*doc, section, key), buf, size);
}
}  // namespace

[[gnu::hot]] std::uint32_t read_value(const char *file, std::size_t length,
                                      const struct stat &named, bool link, std::string_view section,
                                      std::string_view key, char *buf, std::uint32_t size) {
  std::uint32_t copied = 0;
  const bool served = cache().use_trusted(file, length, stamp_of(named), [&](const Document &doc) {
    if (!doc.indexed()) return false;  // a scan of the whole text: not under the lock
    const std::string_view value = value_or_empty(doc, section, key);
    if (std::min<std::size_t>(value.size(), size - 1) > kLongestCopyUnderLock) return false;
    copied = put_text(value, buf, size);
    return true;
  });
  return served ? copied : read_value_held(file, length, named, link, section, key, buf, size);
}

void keep_written(const char *file, const FileStamp &stamp, std::string text) {
  if (text.capacity() > text.size() + text.size() / 4) text.shrink_to_fit();
  // Ours or not, a text is trusted only once its bytes were seen again settled.
  cache().store(file, stamp, false, std::make_shared<const Document>(std::move(text)));
}

}  // namespace kw::ini
