#ifndef KW_INI_EDIT_H
#define KW_INI_EDIT_H
// The edit a profile write makes, as a function from the file's text and the
// request to the new text; no I/O.
#include <string>

#include "file_replace.h"  // EditResult

namespace kw::ini {

// Sets, adds or deletes as WritePrivateProfileString does, changing only the
// lines it must: a value sets the key (a new key goes after the last non-blank
// line of its section, a new section at the end); a null value deletes the
// key's line; a null key deletes the section up to the next header. Lines it
// adds end as the file's first line does (CRLF in a file without one).
// kUnchanged when the text already holds the request; kRefused for a null
// section or a text that starts with a UTF-16 mark.
EditResult edit_profile(std::string &text, const char *section, const char *key, const char *value);

}  // namespace kw::ini

#endif
