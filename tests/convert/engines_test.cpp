// The CRC and hex engines against their references on both sides of the
// run-time choice: the engine this processor is given, and the portable one
// the seam forces, as a processor without the extensions runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#if defined(__aarch64__) && defined(__linux__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

#include "convert/crc16.h"
#include "convert/engines.h"
#include "convert/hex_text.h"
#include "kwendel.h"
#include "test_support.h"

namespace {

using kw::Engine;

// What this processor should be given, asked here apart from the library's own query.
Engine expected_crc_engine() {
#if defined(__x86_64__) || defined(__i386__)
  // Carry-less multiply works on the SSE registers, so the fast engine is expected only when both
  // extensions are reported. With either one absent, control falls through to the portable return
  // below.
  if (__builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2")) return Engine::kClmul;
#elif defined(__aarch64__) && defined(__linux__)
  const unsigned long hwcap = getauxval(AT_HWCAP);
  // The hwcap word comes from the kernel, and both bits must be set, as on the x86 side. An ARM
  // system other than Linux compiles neither query and expects the portable engine.
  if ((hwcap & HWCAP_PMULL) && (hwcap & HWCAP_ASIMD)) return Engine::kPmull;
#endif
  return Engine::kPortable;
}

Engine expected_hex_engine() {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("sse2")) return Engine::kSse2;
#elif defined(__aarch64__) && defined(__linux__)
  if (getauxval(AT_HWCAP) & HWCAP_ASIMD) return Engine::kNeon;
#endif
  // Reached when no branch above applies, whether the extension is absent or the build is for
  // another processor.
  return Engine::kPortable;
}

using Update = std::uint16_t (*)(std::uint16_t, const std::uint8_t *, std::size_t);

// The chosen CRC engine itself, called past the dispatch.
Update engine_update(Engine engine) {
  // The default covers kPortable and also any engine that has no CRC form, such as kSse2, so a
  // function pointer comes back for each value.
  switch (engine) {
    case Engine::kClmul: return kw::crc::update_clmul;
    case Engine::kPmull: return kw::crc::update_pmull;
    default: return kw::crc::update_slice16;
  }
}

std::string reference_hex(const std::uint8_t *data, std::size_t n) {
  std::string text;
  char pair[3];
  for (std::size_t i = 0; i < n; ++i) {
    // The byte promotes to a non-negative int, so the text is two digits at most and fits the
    // three characters with its NUL: 10 gives "0A".
    std::snprintf(pair, sizeof pair, "%02X", data[i]);
    text += pair;
  }
  return text;
}

// The parameter: true runs the case under the seam, on the portable engines.
class EngineSides : public ::testing::TestWithParam<bool> {
 protected:
  // The call is made for false as well, so a case on the chosen side does not depend on what an
  // earlier test left behind.
  void SetUp() override { kw::set_portable_engines(GetParam()); }
  // The setting outlives the fixture object. Without this reset, tests that run later in the same
  // process would stay on the portable engines.
  void TearDown() override { kw::set_portable_engines(false); }
};

TEST_P(EngineSides, ChoiceIsTheProcessorsUnlessForcedPortable) {
  // Under the seam both choices must be portable whatever the processor offers. Otherwise they
  // must agree with the queries above.
  const Engine crc = GetParam() ? Engine::kPortable : expected_crc_engine();
  const Engine hex = GetParam() ? Engine::kPortable : expected_hex_engine();
  EXPECT_EQ(kw::crc::chosen_engine(), crc)
      << kw::engine_name(kw::crc::chosen_engine()) << " chosen, not " << kw::engine_name(crc);
  EXPECT_EQ(kw::hex_engine(), hex)
      << kw::engine_name(kw::hex_engine()) << " chosen, not " << kw::engine_name(hex);
  // The recorded names go into the test report, which then shows which engines a passing run
  // really exercised.
  RecordProperty("crc_engine", kw::engine_name(kw::crc::chosen_engine()));
  RecordProperty("hex_engine", kw::engine_name(kw::hex_engine()));
}

TEST_P(EngineSides, CrcMatchesBitLoopOnRandomLengthsAlignmentsAndSplits) {
  // Fixed seeds make a failure repeatable, and a different one for each side gives the two runs
  // different data.
  std::mt19937 rng(GetParam() ? 51 : 52);
  // The largest offset, 15, plus the longest length, 4096, ends at 4111, inside the 4112 bytes.
  std::vector<std::uint8_t> buf(4096 + 16);
  for (auto &b : buf) b = static_cast<std::uint8_t>(rng());
  const Update engine = engine_update(kw::crc::chosen_engine());
  for (int round = 0; round < 1500; ++round) {
    // Half short (the tails and the 64-byte edge), half up to 4 KiB.
    const std::size_t n = (round % 2) ? rng() % 300 : rng() % 4097;
    // The cut may be 0 or n, so either piece can be empty and the state must then pass through
    // unchanged.
    const std::size_t align = rng() % 16, cut = rng() % (n + 1);
    const std::uint8_t *p = buf.data() + align;
    const std::uint16_t start = static_cast<std::uint16_t>(rng());
    const std::uint16_t whole = kw::crc::update_bitwise(start, p, n);
    ASSERT_EQ(kw::crc::update(start, p, n), whole) << n << " at " << align;
    // The state after the first piece is the start value of the second, so any split must end in
    // the same CRC as one call over the whole.
    ASSERT_EQ(kw::crc::update(kw::crc::update(start, p, cut), p + cut, n - cut), whole)
        << n << " at " << align << " cut at " << cut;
    // The same split goes straight to the engine, so it sees these lengths itself, whatever path
    // the dispatch takes for them.
    ASSERT_EQ(engine(engine(start, p, cut), p + cut, n - cut), whole)
        << kw::engine_name(kw::crc::chosen_engine()) << ", " << n << " at " << align << " cut at "
        << cut;
    // The public call starts from 0xFFFF and inverts the result. The cast is needed because ~
    // works on int: ~0x1234 is 0xFFFFEDCB, of which only 0xEDCB may be compared.
    if (n) {
      ASSERT_EQ(KW_CRC16_Get8(p, static_cast<int32_t>(n)),
                static_cast<std::uint16_t>(~kw::crc::update_bitwise(0xFFFF, p, n)));
    }
  }
}

TEST_P(EngineSides, HexMatchesPrintfOnRandomLengthsAlignmentsAndSplits) {
  std::mt19937 rng(GetParam() ? 61 : 62);
  std::vector<std::uint8_t> pool(600 + 16);
  for (auto &b : pool) b = static_cast<std::uint8_t>(rng());
  for (int round = 0; round < 1500; ++round) {
    const std::size_t n = (round % 2) ? rng() % 80 : rng() % 601;
    const std::size_t in_align = rng() % 16, out_align = rng() % 16, cut = rng() % (n + 1);
    const std::uint8_t *p = pool.data() + in_align;
    const std::string expected = reference_hex(p, n);
    // Room for the offset, two digits a byte, the NUL and one guard character. The guard at
    // out_align + 2n + 1 must still be 'Z' afterwards.
    std::vector<char> out(out_align + 2 * n + 2, 'Z');
    Hex2Char(p, out.data() + out_align, static_cast<int32_t>(n));
    ASSERT_EQ(std::string(out.data() + out_align), expected) << n << " at " << in_align;
    ASSERT_EQ(out[out_align + 2 * n + 1], 'Z') << n << " at " << in_align;
    // In two pieces: the second starts on the first's NUL.
    std::vector<char> pieces(out_align + 2 * n + 2, 'Z');
    kw::hex_encode_fast(p, cut, pieces.data() + out_align);
    // The first digit written here replaces the NUL left at 2 * cut. If the second piece is empty,
    // its own NUL lands there instead.
    kw::hex_encode_fast(p + cut, n - cut, pieces.data() + out_align + 2 * cut);
    ASSERT_EQ(std::string(pieces.data() + out_align), expected) << n << " cut at " << cut;
    ASSERT_EQ(pieces[out_align + 2 * n + 1], 'Z') << n << " cut at " << cut;
  }
}

// Bool() runs each case twice, with false and true, and the lambda turns those into the suffixes
// "chosen" and "portable" in the test names.
INSTANTIATE_TEST_SUITE_P(Sides, EngineSides, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "portable" : "chosen";
                         });

}  // namespace
