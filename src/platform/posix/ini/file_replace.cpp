#include "file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace kw::ini {

namespace {

std::int64_t nanoseconds(const struct timespec &t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool write_all(int fd, const std::string &data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t put = write(fd, data.data() + done, data.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// The file a write must replace: a symbolic link is followed to its target.
std::string write_target(const char *file) {
  struct stat st;
  if (lstat(file, &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char *real = realpath(file, nullptr)) {
      std::string r(real);
      std::free(real);
      return r;
    }
    char link[PATH_MAX];
    ssize_t n = readlink(file, link, sizeof link - 1);
    if (n > 0) {
      link[n] = '\0';
      if (link[0] == '/') return link;
      std::string f(file);
      std::size_t slash = f.rfind('/');
      return (slash == std::string::npos ? std::string() : f.substr(0, slash + 1)) + link;
    }
  }
  return file;
}

std::string folder_of(const std::string &path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Opens and locks the file the path names now; the lock is re-taken when a
// writer replaced the file while this one waited.
int lock_current(const std::string &path, bool create, bool &created) {
  created = false;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
      fd = open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) created = true;
      else if (errno == EEXIST) continue;
    }
    if (fd < 0) return -1;
    while (flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd);
        return -1;
      }
    }
    struct stat held, named;
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
      return fd;
    close(fd);
    if (created) return -1;  // someone removed the file we made: give up
  }
  return -1;
}

}  // namespace

bool FileStamp::operator==(const FileStamp &o) const {
  return dev == o.dev && ino == o.ino && size == o.size && mtime_ns == o.mtime_ns &&
         ctime_ns == o.ctime_ns;
}

FileStamp stamp_of(const struct stat &st) {
  FileStamp s;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtime_ns = nanoseconds(st.st_mtim);
  s.ctime_ns = nanoseconds(st.st_ctim);
  return s;
}

// Reads straight into the string (no large buffer on the caller's stack),
// growing it while the file grows.
bool read_all(int fd, std::string &out) {
  out.clear();
  struct stat st;
  std::size_t want = 4096;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    want = static_cast<std::size_t>(st.st_size) + 1;
  std::size_t used = 0;
  for (;;) {
    if (out.size() < used + want) out.resize(used + want);
    ssize_t got = read(fd, &out[used], out.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      out.clear();
      return false;
    }
    if (got == 0) {
      out.resize(used);
      return true;
    }
    used += static_cast<std::size_t>(got);
    want = used < 65536 ? 65536 : used;  // double as the file turns out longer
  }
}

bool replace_file(const char *file, bool may_create, std::string &text,
                  const std::function<EditResult(std::string &)> &edit, FileStamp *stored) {
  if (!file || !*file) return false;
  const std::string target = write_target(file);
  const std::string folder = folder_of(target);
  struct stat fst;
  if (stat(folder.c_str(), &fst) != 0 || !S_ISDIR(fst.st_mode) || access(folder.c_str(), W_OK) != 0)
    return false;
  bool created = false;
  int fd = lock_current(target, may_create, created);
  if (fd < 0) return !may_create && errno == ENOENT;  // nothing to delete is no failure

  bool ok = false;
  struct stat held;
  if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && read_all(fd, text) &&
      (created || access(target.c_str(), W_OK) == 0)) {
    const EditResult result = edit(text);
    if (result == EditResult::Unchanged) {
      ok = true;
    } else if (result == EditResult::Changed) {
      std::size_t slash = target.rfind('/');
      std::string tmp = folder + "/." +
                        (slash == std::string::npos ? target : target.substr(slash + 1)) +
                        ".kwtmp.XXXXXX";
      int out = mkstemp(tmp.data());
      if (out >= 0) {
        bool written = write_all(out, text) && fchmod(out, held.st_mode & 07777) == 0 &&
                       fsync(out) == 0;
        written = close(out) == 0 && written;
        if (written && rename(tmp.c_str(), target.c_str()) == 0) {
          ok = true;
          struct stat now;
          if (stored) *stored = stat(file, &now) == 0 ? stamp_of(now) : FileStamp{};
        } else {
          unlink(tmp.c_str());
        }
      }
    }
  }
  if (!ok && created) unlink(target.c_str());
  close(fd);
  return ok;
}

}  // namespace kw::ini
