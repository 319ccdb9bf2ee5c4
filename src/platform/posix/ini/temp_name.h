#ifndef KW_INI_TEMP_NAME_H
#define KW_INI_TEMP_NAME_H
// The temporary file a write fills before it takes the profile's name, and the
// sweep of a dead writer's.
#include <sys/stat.h>

#include <string>

#include "../posix_io.h"  // Descriptor

namespace kw::ini {

// Beside the target and readable by its writer alone until it gets its final
// mode just before the rename: a kill leaves no copy of the text for others to
// read. Under the writers' lock the name is always the same, ".NAME.kwtmp", so
// the next writer removes a dead one's in one call; one we may not remove
// (another user's, in a sticky folder) sends us to a random name.
struct TempFile {
  posix::Descriptor file;
  std::string name;
  struct stat made;
  // Needs: the writers' lock of `target_name` in the folder `dir`. Gives: true
  // with `file` open on a new empty file `name` (fstat `made`); false (errno
  // set) when none could be made.
  bool make(int dir, const std::string &target_name);
  // Removes and closes the file, if one was made.
  void discard(int dir);
};

// Removes a dead writer's temporary file of `target_name` in `dir`; also a
// creator's second name of the file (link() without RENAME_NOREPLACE) that a
// kill left. Needs the writers' lock; a name that is not there is no failure.
void sweep_temp(int dir, const std::string &target_name);

}  // namespace kw::ini

#endif
