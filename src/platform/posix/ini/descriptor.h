#ifndef KW_INI_DESCRIPTOR_H
#define KW_INI_DESCRIPTOR_H
// A file descriptor closed when it goes out of scope, however the scope ends:
// the engine's containers may throw, and the entry points catch it.
#include <unistd.h>

namespace kw::ini {

struct Descriptor {
  int fd = -1;
  explicit Descriptor(int f = -1) : fd(f) {}
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  ~Descriptor() { reset(); }
  void reset(int f = -1) {
    if (fd >= 0) close(fd);
    fd = f;
  }
};

}  // namespace kw::ini

#endif
