// Bytes to hex text and back, and the byte search.
#include "hex_text.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <emmintrin.h>
#define KW_HEX_SSE2 1
#endif
#if defined(__aarch64__) && defined(__linux__)
#include <arm_neon.h>
#include <asm/hwcap.h>
#include <sys/auxv.h>
#define KW_HEX_NEON 1
#endif

#include "kwendel.h"
#include "result_buffer.h"

namespace kw {

#ifdef KW_HEX_SSE2
namespace {

#ifndef __x86_64__
std::atomic<int> g_sse2_state{0};  // 0 unknown, 1 present, 2 absent
#endif

bool sse2_available() {
#ifdef __x86_64__
  return true;
#else
  int state = g_sse2_state.load(std::memory_order_relaxed);
  if (state == 0) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    state = (__get_cpuid(1, &a, &b, &c, &d) && (d & bit_SSE2)) ? 1 : 2;
    g_sse2_state.store(state, std::memory_order_relaxed);
  }
  return state == 1;
#endif
}

// Sixteen bytes to 32 digits: split the nibbles, interleave high before low,
// and add '0', plus 7 more for the nibbles above 9.
__attribute__((target("sse2"))) std::size_t encode_sse2(const std::uint8_t *data, std::size_t n,
                                                        char *out) {
  const __m128i mask = _mm_set1_epi8(0x0F), nine = _mm_set1_epi8(9);
  const __m128i zero_char = _mm_set1_epi8('0'), letter_gap = _mm_set1_epi8('A' - '0' - 10);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
    const __m128i hi = _mm_and_si128(_mm_srli_epi16(v, 4), mask);
    const __m128i lo = _mm_and_si128(v, mask);
    __m128i first = _mm_unpacklo_epi8(hi, lo), second = _mm_unpackhi_epi8(hi, lo);
    first = _mm_add_epi8(_mm_add_epi8(first, zero_char),
                         _mm_and_si128(_mm_cmpgt_epi8(first, nine), letter_gap));
    second = _mm_add_epi8(_mm_add_epi8(second, zero_char),
                          _mm_and_si128(_mm_cmpgt_epi8(second, nine), letter_gap));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 2 * i), first);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 2 * i + 16), second);
  }
  return i;
}

}  // namespace
#endif

#ifdef KW_HEX_NEON
namespace {

std::atomic<int> g_asimd_state{0};  // 0 unknown, 1 present, 2 absent

// Advanced SIMD is in the arm64 base architecture, but the kernel allows for a
// core without it, so its report decides, as cpuid does on x86.
bool asimd_available() {
  int state = g_asimd_state.load(std::memory_order_relaxed);
  if (state == 0) {
    state = (getauxval(AT_HWCAP) & HWCAP_ASIMD) ? 1 : 2;
    g_asimd_state.store(state, std::memory_order_relaxed);
  }
  return state == 1;
}

// Sixteen bytes to 32 digits: each nibble looks its digit up in a table of
// sixteen, and the store interleaves high before low.
__attribute__((target("+simd"))) std::size_t encode_neon(const std::uint8_t *data, std::size_t n,
                                                         char *out) {
  const uint8x16_t digits = vld1q_u8(reinterpret_cast<const std::uint8_t *>("0123456789ABCDEF"));
  const uint8x16_t mask = vdupq_n_u8(0x0F);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const uint8x16_t v = vld1q_u8(data + i);
    uint8x16x2_t pairs;
    pairs.val[0] = vqtbl1q_u8(digits, vshrq_n_u8(v, 4));
    pairs.val[1] = vqtbl1q_u8(digits, vandq_u8(v, mask));
    vst2q_u8(reinterpret_cast<std::uint8_t *>(out + 2 * i), pairs);
  }
  return i;
}

}  // namespace
#endif

Engine hex_engine() {
  if (portable_engines()) return Engine::kPortable;
#ifdef KW_HEX_SSE2
  if (sse2_available()) return Engine::kSse2;
#endif
#ifdef KW_HEX_NEON
  if (asimd_available()) return Engine::kNeon;
#endif
  return Engine::kPortable;
}

void hex_encode_fast(const std::uint8_t *data, std::size_t n, char *out) {
  std::size_t done = 0;
  if (n >= 16) {
    [[maybe_unused]] const Engine engine = hex_engine();
#ifdef KW_HEX_SSE2
    if (engine == Engine::kSse2) done = encode_sse2(data, n, out);
#endif
#ifdef KW_HEX_NEON
    if (engine == Engine::kNeon) done = encode_neon(data, n, out);
#endif
  }
  hex_encode(data + done, n - done, out + 2 * done);
}

void hex_decode(const char *text, std::size_t groups, std::uint8_t *out) {
  for (std::size_t i = 0; i < groups; ++i) {
    const int hi = kHex.digit[static_cast<unsigned char>(text[2 * i])];
    const int lo = kHex.digit[static_cast<unsigned char>(text[2 * i + 1])];
    // Two digits is the common case; any other pair takes the full strtol rule.
    out[i] = (hi | lo) >= 0 ? static_cast<std::uint8_t>(hi << 4 | lo)
                            : hex_group(text[2 * i], text[2 * i + 1]);
  }
}

}  // namespace kw

namespace {
constexpr std::int32_t kMaxHexBytes = 32767;

std::size_t hex_byte_count(std::int32_t count) {
  if (count < 1) return 0;
  return static_cast<std::size_t>(count > kMaxHexBytes ? kMaxHexBytes : count);
}
}  // namespace

int32_t KWAPI FindChar(const uint8_t *data, uint8_t c, int32_t count) {
  if (count < 1) return -1;
  const void *hit = std::memchr(data, c, static_cast<std::size_t>(count));
  return hit ? static_cast<int32_t>(static_cast<const uint8_t *>(hit) - data) : -1;
}

void KWAPI Hex2Char(const uint8_t *data, char *out, int32_t count) {
  kw::hex_encode_fast(data, hex_byte_count(count), out);
}

char *KWAPI Hex2Char_ret(const uint8_t *data, char *out, int32_t count) {
  const std::size_t n = hex_byte_count(count);
  kw::hex_encode_fast(data, n, kw::g_result_buffer);
  if (out) std::memcpy(out, kw::g_result_buffer, 2 * n + 1);
  return kw::g_result_buffer;
}

void KWAPI Str2Hex(const char *text, uint8_t *out, int16_t count) {
  if (count < 2) return;
  kw::hex_decode(text, static_cast<std::size_t>(count / 2), out);
}
