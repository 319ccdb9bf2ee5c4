#ifndef KW_RESULT_BUFFER_H
#define KW_RESULT_BUFFER_H
#include <cstddef>

namespace kw {
// The one process-wide text buffer that the *_ret functions and the array text
// return by address. Static storage, zero at load, not locked.
constexpr std::size_t kResultBufferSize = 100000;
extern char g_result_buffer[kResultBufferSize];
}  // namespace kw

#endif
