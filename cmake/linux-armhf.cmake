# Cross-compiles for 32-bit ARM Linux (hard float) with Debian's
# g++-arm-linux-gnueabihf; the tests run under qemu-arm (scripts/qemu-run.sh).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(KW_CROSS_TRIPLE arm-linux-gnueabihf)
set(KW_CROSS_DEB_ARCH armhf)
set(KW_CROSS_MULTIARCH arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
