#ifndef KW_INI_ATTRIBUTES_H
#define KW_INI_ATTRIBUTES_H
// A file's extended attributes (its POSIX ACL among them), carried to the new
// file a write renames over it.

namespace kw::ini {

// Gives `to` exactly the extended attributes of `from`, ACL included (which
// also sets the group bits to its mask, as `from` has them). Gives: true once
// they match; false when one of them cannot be read or set, and the write
// then goes in place rather than lose it.
bool copy_attributes(int from, int to);

// Whether the open file has an access ACL (one a folder's default ACL gave it).
bool has_access_acl(int fd);

}  // namespace kw::ini

#endif
