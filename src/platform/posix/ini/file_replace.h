#ifndef KW_INI_FILE_REPLACE_H
#define KW_INI_FILE_REPLACE_H
// The one write path of the Linux INI engine: reads a profile file whole under a
// lock shared by every writer, lets the caller edit the text, and stores the
// result so that no crash or kill leaves a partial file behind.
#include <functional>
#include <string>

#include "stamp.h"  // FileStamp

namespace kw::ini {

enum class EditResult { kUnchanged, kChanged, kRefused };
// What a write does to the text it read: edits it in place and says how.
using Edit = std::function<EditResult(std::string &)>;

// The one write path. Serialises writers of `file` across processes and threads, follows a
// symbolic link to its target, reads the current text whole into `text`, and calls edit(text).
//  - kUnchanged: nothing is written; returns true.
//  - kRefused: nothing is written; returns false (e.g. a UTF-16 file).
//  - kChanged: the new `text` is stored so that no crash or kill leaves a partial or empty file
//    (temporary file in the same folder, fsync, rename, fsync of the folder), keeping owner,
//    group and mode; where a rename cannot keep the file what it was (owner we cannot restore,
//    sticky folder where we may write the file but not rename over it, st_nlink > 1), the file
//    is rewritten in place under the lock and shrunk with ftruncate: a crash during that write
//    can leave it part old, part new. On success *stored (if not null) receives the stamp of the
//    new file taken from our own descriptor: just after the rename (which updates the change
//    time), or after the write and fsync for the in-place path; `text` still holds what was
//    written.
// `edit` may run more than once, each time on text read afresh: when the file was missing and
// another writer creates it first, the edit is made again on that writer's file.
// `may_create`: a missing file may be created (edit sees the empty text); when false and the
// file is missing, nothing is created and the call returns true (deleting from a missing file
// is no failure). A missing folder, an empty name, a folder without write permission: false,
// nothing created. Temporary files `.NAME.kwtmp.XXXXXX` of dead writers go on the next write.
bool replace_file(const char *file, bool may_create, std::string &text, const Edit &edit,
                  FileStamp *stored);

}  // namespace kw::ini

#endif
