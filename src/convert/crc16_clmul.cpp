// CRC-16/X-25 by carry-less multiplication: the message is folded 512 and then
// 128 bits at a time into one 128-bit remainder, which the table engine
// finishes. Chosen at run time where the processor has PCLMULQDQ.
#include <atomic>

#include "crc16.h"
#include "crc16_fold.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>

namespace kw::crc {

namespace {

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i x, __m128i k, __m128i next) {
  const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
  const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

__attribute__((target("pclmul,sse2"))) inline __m128i load_block(const std::uint8_t *p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// 0 unknown, 1 present, 2 absent. Constant-initialised: nothing runs at load.
std::atomic<int> g_clmul_state{0};

}  // namespace

bool clmul_available() {
  int state = g_clmul_state.load(std::memory_order_relaxed);
  if (state == 0) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    const bool present = __get_cpuid(1, &a, &b, &c, &d) && (c & bit_PCLMUL) && (d & bit_SSE2);
    state = present ? 1 : 2;
    g_clmul_state.store(state, std::memory_order_relaxed);
  }
  return state == 1;
}

__attribute__((target("pclmul,sse2"))) std::uint16_t update_clmul(std::uint16_t crc,
                                                                  const std::uint8_t *data,
                                                                  std::size_t n) {
  if (n < 64) return update_slice16(crc, data, n);
  // The running value enters as the first 16 bits of the message.
  __m128i x0 = _mm_xor_si128(load_block(data), _mm_cvtsi32_si128(crc));
  __m128i x1 = load_block(data + 16), x2 = load_block(data + 32), x3 = load_block(data + 48);
  data += 64;
  n -= 64;
  const __m128i k512 =
      _mm_set_epi64x(static_cast<long long>(kFold512High), static_cast<long long>(kFold512Low));
  while (n >= 64) {
    x0 = fold(x0, k512, load_block(data));
    x1 = fold(x1, k512, load_block(data + 16));
    x2 = fold(x2, k512, load_block(data + 32));
    x3 = fold(x3, k512, load_block(data + 48));
    data += 64;
    n -= 64;
  }
  const __m128i k128 =
      _mm_set_epi64x(static_cast<long long>(kFold128High), static_cast<long long>(kFold128Low));
  __m128i x = fold(fold(fold(x0, k128, x1), k128, x2), k128, x3);
  while (n >= 16) {
    x = fold(x, k128, load_block(data));
    data += 16;
    n -= 16;
  }
  alignas(16) std::uint8_t rest[16];
  _mm_store_si128(reinterpret_cast<__m128i *>(rest), x);
  return update_slice16(update_slice16(0, rest, 16), data, n);
}

}  // namespace kw::crc

#else

namespace kw::crc {
bool clmul_available() { return false; }
std::uint16_t update_clmul(std::uint16_t crc, const std::uint8_t *data, std::size_t n) {
  return update_slice16(crc, data, n);
}
}  // namespace kw::crc

#endif
