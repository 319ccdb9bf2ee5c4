#ifndef KW_INI_FILE_CREATE_H
#define KW_INI_FILE_CREATE_H
// The write of a profile file that is missing.
#include <string>

#include "file_replace.h"  // EditResult, Edit
#include "stamp.h"

namespace kw::ini {

enum class Outcome { kDone, kFailed, kExists };

// Makes the missing file `name` in the folder `dir` from edit(""). Needs: the
// writers' lock of `name`, held. A missing file is never created empty (a kill
// would leave the empty file behind): the text is written whole and fsynced
// under a temporary name, then given the name without overwriting a file made
// meanwhile by someone outside the lock. Gives: kDone (nothing to write, or
// the file made, the folder synced, *stored its stamp); kExists (someone made
// it first: edit again on theirs); kFailed (errno set, nothing left behind).
Outcome create_file(int dir, const std::string &name, std::string &text, const Edit &edit,
                    FileStamp *stored);

}  // namespace kw::ini

#endif
