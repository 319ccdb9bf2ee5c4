// The seam that sends the CRC and the hex text to their portable engines.
// Constant-initialised: nothing runs at load.
#include "engines.h"

#include <atomic>

namespace kw {

namespace {
std::atomic<bool> g_portable_engines{false};
}  // namespace

void set_portable_engines(bool portable) {
  g_portable_engines.store(portable, std::memory_order_relaxed);
}

bool portable_engines() { return g_portable_engines.load(std::memory_order_relaxed); }

const char *engine_name(Engine engine) {
  switch (engine) {
    case Engine::kPortable: return "portable";
    case Engine::kClmul: return "clmul";
    case Engine::kPmull: return "pmull";
    case Engine::kSse2: return "sse2";
    case Engine::kNeon: return "neon";
  }
  return "?";
}

}  // namespace kw
