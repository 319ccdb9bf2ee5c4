#ifndef KW_INI_FILE_READ_H
#define KW_INI_FILE_READ_H
// How the engine reads a profile file the cache does not hold. (The read
// loops themselves, which the write path shares, are in ../posix_io.h.)
#include <cstddef>
#include <string>

#include "stamp.h"

namespace kw::ini {

// What one read of a file found.
struct FileRead {
  enum Outcome {
    kUnreadable,  // missing, not a regular file, an error, or too large for this process to hold
    kSame,        // its bytes are `kept`
    kText,        // its bytes are `text`
  };
  Outcome outcome = kUnreadable;
  FileStamp stamp;      // the open file's stamp, taken before its bytes were read
  bool steady = false;  // and the same after: the bytes are those of that stamp
  // An in-place write was under way or ran while the bytes were read (the
  // profile's in-place count was odd or moved); unknown where the file system
  // keeps no user attributes, and the caller then asks the lock file.
  enum Marks { kMarksQuiet, kMarksMoved, kMarksUnknown };
  Marks marks = kMarksQuiet;
  std::string text;
};

// The one read of a file's bytes for the readers. Opens `path` without
// blocking and without taking a terminal (a FIFO or device swapped in after
// the caller's stat must not stall it), and reads only a regular file. When
// `kept` is given and has the file's size, the bytes are compared with it in
// pieces and read no further than the first difference, whose text then
// starts with the bytes already compared. Either way the file is held once, in
// a string of its size; a file the process cannot hold is kUnreadable.
FileRead read_text(const char *path, const std::string *kept);

}  // namespace kw::ini

#endif
