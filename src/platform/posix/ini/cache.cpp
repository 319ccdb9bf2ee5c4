#include "cache.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <mutex>

#include "file_read.h"

namespace kw::ini {
namespace {

std::int64_t now_ns() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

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

std::shared_ptr<const Document> empty_document() {
  return std::make_shared<const Document>(std::string());
}

}  // namespace

std::shared_ptr<const Document> current_document(const char *file) {
  if (!file || !*file) return empty_document();
  struct stat named;
  if (stat(file, &named) != 0 || !S_ISREG(named.st_mode)) {
    cache().forget(file);
    return empty_document();
  }
  ParseCache::Kept kept = cache().find(file, std::strlen(file));
  if (kept.trusted && kept.stamp == stamp_of(named)) return std::move(kept.doc);

  // Taken before the read's own fstat and its bytes: times settled now stay
  // settled for what follows.
  const std::int64_t now = now_ns();
  FileRead read = read_text(file, kept.doc ? &kept.doc->text() : nullptr);
  if (read.outcome == FileRead::kUnreadable) {
    cache().forget(file);
    return empty_document();
  }
  std::shared_ptr<const Document> doc =
      read.outcome == FileRead::kSame ? kept.doc
                                      : std::make_shared<const Document>(std::move(read.text));
  doc->build_index();
  if (read.steady) cache().store(file, read.stamp, settled(read.stamp, now), doc);
  else cache().forget(file);
  return doc;
}

void keep_written(const char *file, const FileStamp &stamp, std::string text) {
  if (text.capacity() > text.size() + text.size() / 4) text.shrink_to_fit();
  // Ours or not, a text is trusted only once its bytes were seen again settled.
  cache().store(file, stamp, false, std::make_shared<const Document>(std::move(text)));
}

}  // namespace kw::ini
