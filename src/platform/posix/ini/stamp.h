#ifndef KW_INI_STAMP_H
#define KW_INI_STAMP_H
// What identifies one version of a file, and how long after a change two
// versions can still share it.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>

#include "../posix_io.h"  // ns_of, kNsPerSecond

namespace kw::ini {

// Two equal stamps mean "the same bytes" only once settled (settle_ns below).
struct FileStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  std::int64_t mtime_ns = 0, ctime_ns = 0;
  bool operator==(const FileStamp &o) const {  // all five fields
    return dev == o.dev && ino == o.ino && size == o.size && mtime_ns == o.mtime_ns &&
           ctime_ns == o.ctime_ns;
  }
};

inline FileStamp stamp_of(const struct stat &st) {
  FileStamp s;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtime_ns = posix::ns_of(st.st_mtim);
  s.ctime_ns = posix::ns_of(st.st_ctim);
  return s;
}

// The settle time of a file whose change time shows no part of a second: a
// file system that counts in whole seconds (ext4 with 128-byte inodes, ext3,
// HFS+), or in two (FAT), keeps one stamp for every change made within one
// second, so a stamp is trusted only once both its times lie a little over two
// seconds back. A file system whose times we cannot judge gets the same.
constexpr std::int64_t kSettleNs = 2100000000;

// What a change time with a part of a second allows. Linux takes file times
// from its coarse clock, which moves once a jiffy: 10 ms at HZ=100, the
// slowest tick it is built with (4 ms at 250, 1 ms at 1000). The file system
// then cuts the time to its own grain: 1 ns (ext4 with large inodes, XFS,
// Btrfs, tmpfs), 100 ns (NTFS, CIFS), 10 ms (exFAT). Two changes can share a
// change time only while that clock still shows it: for less than one tick
// plus one grain after it. The grain is read off the stamp (the coarsest power
// of ten its nanoseconds are a multiple of, never finer than the file system's
// real one), and 40 ms, four of the slowest ticks, cover the clock with room
// to spare: 40 ms for nanosecond stamps, 50 ms for exFAT's 10 ms grain.
constexpr std::int64_t kClockMarginNs = 40000000;

// How long after the change time (and the modification time) a stamp must
// lie before equal stamps may be taken for equal bytes: decided from the
// change time, which only the kernel sets, unlike the modification time, which
// anyone may date back to a whole second.
inline std::int64_t settle_ns(const FileStamp &s) {
  std::int64_t part = s.ctime_ns % posix::kNsPerSecond;
  if (part < 0) part += posix::kNsPerSecond;  // a time before 1970
  if (part == 0) return kSettleNs;
  std::int64_t grain = 1;
  constexpr std::int64_t kDecimal = 10;  // grains are powers of ten
  while (part % (grain * kDecimal) == 0) grain *= kDecimal;
  return grain + kClockMarginNs;
}

// Both times at least the settle time before `now`.
inline bool settled(const FileStamp &s, std::int64_t now) {
  const std::int64_t wait = settle_ns(s);
  return now - s.mtime_ns >= wait && now - s.ctime_ns >= wait;
}

}  // namespace kw::ini

#endif
