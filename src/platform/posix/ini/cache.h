#ifndef KW_INI_CACHE_H
#define KW_INI_CACHE_H
// The parse cache: the last few files read or written, kept as documents so
// that a repeated read costs one stat and a lookup, and never stale.
//
// A kept text is trusted without reading the file only while the file's stamp
// (device, inode, size, modification and change times) is the one it was
// first seen with settled, both times at least the file's settle time in the
// past (settle_ns in stamp.h: a little over two seconds for stamps of whole
// seconds, tens of milliseconds for finer ones): any later change then gets
// other times. Until then, and whenever the stamp differs but the size does
// not, a read compares the file's bytes with the kept text (cheaper than a
// parse), stops at the first difference, and parses only then.
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "../posix_io.h"
#include "document.h"
#include "stamp.h"

namespace kw::ini {

// The empty document of a file that cannot be read, and the forgetting of a
// file that is no longer there: rare, out of line.
[[gnu::cold]] std::shared_ptr<const Document> empty_document();
[[gnu::cold]] void forget_document(const char *file);

// The document holding what the file (`length` bytes long) whose lstat is
// `named` holds now, the kept one while its stamp is.
std::shared_ptr<const Document> document_at(const char *file, std::size_t length,
                                            const struct stat &named, bool link);

// Given the lstat of `file` made already into `named` (`found` when it was):
// follows a link with stat, and gives false, with the file forgotten, when
// there is no regular file to read.
[[gnu::always_inline]] inline bool regular_after_lstat(const char *file, bool found,
                                                       struct stat &named, bool &link) {
  link = found && S_ISLNK(named.st_mode);
  if (!found || (link && stat(file, &named) != 0) || !S_ISREG(named.st_mode)) {
    forget_document(file);
    return false;
  }
  return true;
}
// lstat first: a file that is no link costs the one call, and a link is known.
[[gnu::always_inline]] inline bool stat_regular(const char *file, struct stat &named, bool &link) {
  return regular_after_lstat(file, posix::lstat_in_frame(file, named) == 0, named, link);
}

// The document holding what the file holds now; empty when it cannot be read.
// Indexed, since it will serve a lookup.
//
// Inline, with its lstat, in the call that reads: every frame that waits on
// the stat's system call costs about 25 cycles once it is back (measured here;
// its return is no longer predicted), which a call made after it does not.
[[gnu::always_inline]] inline std::shared_ptr<const Document> current_document(const char *file,
                                                                               std::size_t length) {
  if (!file || !*file) return empty_document();
  struct stat named;
  bool link;
  if (!stat_regular(file, named, link)) return empty_document();
  return document_at(file, length, named, link);
}
inline std::shared_ptr<const Document> current_document(const char *file) {
  return current_document(file, file ? std::strlen(file) : 0);
}

// The value of one key (names trimmed) in what the file whose lstat is `named`
// holds now, as the string read gives it with no default.
std::uint32_t read_value(const char *file, std::size_t length, const struct stat &named, bool link,
                         std::string_view section, std::string_view key, char *buf,
                         std::uint32_t size);

// Keeps the text a write just stored, with the stamp replace_file reported.
// It is indexed on its first read, not here.
void keep_written(const char *file, const FileStamp &stamp, std::string text);

}  // namespace kw::ini

#endif
