// Compiled with the include folders of each pure family (see tests/CMakeLists.txt),
// this must not compile: pure code never reaches the platform.
#include "platform.h"
