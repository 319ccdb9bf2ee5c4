#ifndef KW_INI_BLOCK_WRITE_H
#define KW_INI_BLOCK_WRITE_H
// The write of a profile's text into a file, block by block where it differs.
#include <sys/types.h>

#include <string>

namespace kw::ini {

// Writes the blocks of `text` that differ from what `fd` holds, then sets the
// size. Needs: `old` is the file's bytes (`old_size` of them), or null for a
// new file, whose holes read as zeros. Gives: true once the file holds `text`
// (a hole stays a hole, and an in-place write touches only what changed);
// false (errno set) on a write error, with the file part written.
bool write_blocks(int fd, const std::string &text, const std::string *old, off_t old_size);

}  // namespace kw::ini

#endif
