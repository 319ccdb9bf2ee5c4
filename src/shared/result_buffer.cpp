/*
 * Gives the header's extern array its one definition, shared by every includer.
 */
#include "result_buffer.h"

namespace kw {
char g_result_buffer[kResultBufferSize];
}
