// CRC-16/X-25 by carry-less multiplication on arm64: the folding of
// crc16_clmul.cpp with PMULL, whose 64 x 64-bit product has the same bit order
// as PCLMULQDQ's. Chosen at run time where the kernel reports PMULL; only the
// functions below are built for the crypto extension, so the library still
// runs on cores without it.
#include <atomic>

#include "crc16.h"

#if defined(__aarch64__) && defined(__linux__)
#include <arm_neon.h>
#include <asm/hwcap.h>
#include <sys/auxv.h>

#include "crc16_fold.h"

namespace kw::crc {

namespace {

// The low qwords multiplied, the high qwords multiplied, both added to the next block.
__attribute__((target("+crypto"))) inline uint8x16_t fold(uint8x16_t x, poly64x2_t k,
                                                          uint8x16_t next) {
  const poly64x2_t xp = vreinterpretq_p64_u8(x);
  const uint8x16_t lo =
      vreinterpretq_u8_p128(vmull_p64(vgetq_lane_p64(xp, 0), vgetq_lane_p64(k, 0)));
  const uint8x16_t hi = vreinterpretq_u8_p128(vmull_high_p64(xp, k));
  return veorq_u8(veorq_u8(lo, hi), next);
}

inline poly64x2_t fold_constants(std::uint64_t low, std::uint64_t high) {
  return vcombine_p64(vcreate_p64(low), vcreate_p64(high));
}

// 0 unknown, 1 present, 2 absent. Constant-initialised: nothing runs at load.
std::atomic<int> g_pmull_state{0};

}  // namespace

bool pmull_available() {
  int state = g_pmull_state.load(std::memory_order_relaxed);
  if (state == 0) {
    const unsigned long hwcap = getauxval(AT_HWCAP);
    state = ((hwcap & HWCAP_PMULL) && (hwcap & HWCAP_ASIMD)) ? 1 : 2;
    g_pmull_state.store(state, std::memory_order_relaxed);
  }
  return state == 1;
}

__attribute__((target("+crypto"))) std::uint16_t update_pmull(std::uint16_t crc,
                                                              const std::uint8_t *data,
                                                              std::size_t n) {
  if (n < 64) return update_slice16(crc, data, n);
  // The running value enters as the first 16 bits of the message.
  uint8x16_t x0 = veorq_u8(vld1q_u8(data),
                           vreinterpretq_u8_u64(vcombine_u64(vcreate_u64(crc), vcreate_u64(0))));
  uint8x16_t x1 = vld1q_u8(data + 16), x2 = vld1q_u8(data + 32), x3 = vld1q_u8(data + 48);
  data += 64;
  n -= 64;
  const poly64x2_t k512 = fold_constants(kFold512Low, kFold512High);
  while (n >= 64) {
    x0 = fold(x0, k512, vld1q_u8(data));
    x1 = fold(x1, k512, vld1q_u8(data + 16));
    x2 = fold(x2, k512, vld1q_u8(data + 32));
    x3 = fold(x3, k512, vld1q_u8(data + 48));
    data += 64;
    n -= 64;
  }
  const poly64x2_t k128 = fold_constants(kFold128Low, kFold128High);
  uint8x16_t x = fold(fold(fold(x0, k128, x1), k128, x2), k128, x3);
  while (n >= 16) {
    x = fold(x, k128, vld1q_u8(data));
    data += 16;
    n -= 16;
  }
  std::uint8_t rest[16];
  vst1q_u8(rest, x);
  return update_slice16(update_slice16(0, rest, 16), data, n);
}

}  // namespace kw::crc

#else

namespace kw::crc {
bool pmull_available() { return false; }
std::uint16_t update_pmull(std::uint16_t crc, const std::uint8_t *data, std::size_t n) {
  return update_slice16(crc, data, n);
}
}  // namespace kw::crc

#endif
