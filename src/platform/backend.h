#ifndef KW_PLATFORM_BACKEND_H
#define KW_PLATFORM_BACKEND_H
// What each backend gives seams.cpp for the calls that have a test
// seam: the system's own service, with no seam checked.
#include <cstdint>

namespace kw::plat::backend {

// As executable_path in platform.h; asked once a process.
std::uint32_t executable_path(char *buf, std::uint32_t size);
void show_message(const char *text, const char *caption);
bool perf_frequency(std::int64_t *ticks_per_second);
void sleep_ms(std::uint32_t ms);

}  // namespace kw::plat::backend

#endif
