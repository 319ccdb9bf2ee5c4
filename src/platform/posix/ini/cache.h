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
#include <cstdint>
#include <memory>
#include <string>

#include "document.h"
#include "stamp.h"

namespace kw::ini {

// The document holding what the file holds now; empty when it cannot be read.
// Indexed, since it will serve a lookup.
std::shared_ptr<const Document> current_document(const char *file);

// Keeps the text a write just stored, with the stamp replace_file reported.
// It is indexed on its first read, not here.
void keep_written(const char *file, const FileStamp &stamp, std::string text);

}  // namespace kw::ini

#endif
