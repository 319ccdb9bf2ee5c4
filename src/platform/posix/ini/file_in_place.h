#ifndef KW_INI_FILE_IN_PLACE_H
#define KW_INI_FILE_IN_PLACE_H
// The write into the profile file itself, for a file a rename would change
// (an owner or attributes the new inode cannot get, a sticky folder that
// refuses the rename, a mount point, further hard links).
#include <string>

#include "stamp.h"

namespace kw::ini {

class WriterLock;

// Writes `text` over the file `fd` in place, inside the in-place count
// readers check, then fsyncs it. Needs: `lock` is the file's writers' lock,
// held. Gives: true, with *stored (if not null) the file's stamp after the
// write; false when it could not be read or written, with the old bytes put
// back where they fit. A crash in the middle can leave it part old, part new.
bool write_in_place(int fd, WriterLock &lock, const std::string &text, FileStamp *stored);

}  // namespace kw::ini

#endif
