/*
 * Checks the byte-sum checksums, the CRC-16 and the joining of two CRCs. The exported CRC is
 * compared with a bit-by-bit reference written here, and the faster engines with the library's own
 * bitwise one. The engines take and return the running register, which starts at 0xFFFF, while
 * KW_CRC16_Get8 and combine work with finished, complemented values; the two kinds must not be
 * mixed. Random data comes from fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "convert/crc16.h"
#include "kwendel.h"
#include "test_support.h"

namespace {

// The CRC by its definition, bit by bit, complemented.
std::uint16_t reference_crc(const std::uint8_t *data, std::size_t n) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    // Bits go in lowest first, so the register shifts right and 0x8408 is the polynomial in
    // reversed bit order.
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
  }
  // The complement is worked out as an int, so the cast is needed to drop the upper bits.
  return static_cast<std::uint16_t>(~crc);
}

// Only the low byte of the sum is kept: 0x01 + 0x02 + 0xFF = 0x102 gives 0x02, and its complement
// is 0xFD. A count of 0 or less sums nothing, even with a null pointer, so the inverted form gives
// 0xFF.
TEST(Checksum, SumAndComplement) {
  const std::uint8_t bytes[] = {0x01, 0x02, 0xFF};
  EXPECT_EQ(GenChekSum(bytes, 3), 0x02);
  EXPECT_EQ(GenChekSumInvert(bytes, 3), 0xFD);
  std::vector<std::uint8_t> ones(255, 1);
  EXPECT_EQ(GenChekSum(ones.data(), 255), 0xFF);
  EXPECT_EQ(GenChekSumInvert(ones.data(), 255), 0x00);
  EXPECT_EQ(GenChekSum(nullptr, 0), 0);
  EXPECT_EQ(GenChekSumInvert(nullptr, -1), 0xFF);
  std::vector<std::uint8_t> many(300, 1);
  EXPECT_EQ(GenChekSum(many.data(), 300), 300 % 256);  // counts above 255 sum them all
}

TEST(Crc16, CheckValues) {
  EXPECT_EQ(KW_CRC16_Get8(reinterpret_cast<const std::uint8_t *>("123456789"), 9), 0x906E);
  const std::uint8_t zero = 0;
  EXPECT_EQ(KW_CRC16_Get8(&zero, 1), 0xF078);
  EXPECT_EQ(KW_CRC16_Get8(reinterpret_cast<const std::uint8_t *>("A"), 1), 0xA3F5);
  // No data gives 0, the complement of the untouched 0xFFFF register.
  EXPECT_EQ(KW_CRC16_Get8(nullptr, 0), 0);
  EXPECT_EQ(KW_CRC16_Get8(nullptr, -5), 0);
}

TEST(Crc16, ResidueOverBlockAndItsCrc) {
  std::mt19937 rng(99);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::uint8_t> frame(1 + rng() % 200);
    for (auto &b : frame) b = static_cast<std::uint8_t>(rng());
    const std::uint16_t crc = KW_CRC16_Get8(frame.data(), static_cast<int32_t>(frame.size()));
    // The low byte must go first, matching the bit order of the CRC; in the other order the result
    // would not be a constant.
    frame.push_back(static_cast<std::uint8_t>(crc));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    // The residue of X-25 is 0xF0B8; complemented it reads 0x0F47.
    ASSERT_EQ(KW_CRC16_Get8(frame.data(), static_cast<int32_t>(frame.size())), 0x0F47);
  }
}

TEST(Crc16, FastEnginesMatchBitLoopAtEveryLengthAndAlignment) {
  std::mt19937 rng(2024);
  // The furthest read ends at 15 + 300 = 315 bytes, inside the buffer.
  std::vector<std::uint8_t> buf(300 + 16 + 64);
  for (auto &b : buf) b = static_cast<std::uint8_t>(rng());
  for (std::size_t align = 0; align < 16; ++align)
    for (std::size_t n = 0; n <= 300; ++n) {
      const std::uint8_t *p = buf.data() + align;
      ASSERT_EQ(kw::crc::update_slice16(0xFFFF, p, n), kw::crc::update_bitwise(0xFFFF, p, n))
          << n << " at " << align;
      // A start value other than 0xFFFF shows that the engine can carry on from any register
      // state, as it must when data comes in pieces.
      ASSERT_EQ(kw::crc::update(0x1234, p, n), kw::crc::update_bitwise(0x1234, p, n));
      // These engines need processor support, so each is compared only where the machine running
      // the test has it.
      if (kw::crc::clmul_available()) {
        ASSERT_EQ(kw::crc::update_clmul(0xFFFF, p, n), kw::crc::update_bitwise(0xFFFF, p, n))
            << "carry-less, " << n << " at " << align;
      }
      if (kw::crc::pmull_available()) {
        ASSERT_EQ(kw::crc::update_pmull(0xFFFF, p, n), kw::crc::update_bitwise(0xFFFF, p, n))
            << "pmull, " << n << " at " << align;
      }
      if (n) {
        ASSERT_EQ(KW_CRC16_Get8(p, static_cast<int32_t>(n)), reference_crc(p, n));
      }
    }
  std::vector<std::uint8_t> big(3 << 20);
  for (auto &b : big) b = static_cast<std::uint8_t>(rng());
  // Offsets 1 and 7 start the long run at odd addresses.
  for (std::size_t offset : {0, 1, 7}) {
    const std::size_t n = big.size() - offset;
    EXPECT_EQ(KW_CRC16_Get8(big.data() + offset, static_cast<int32_t>(n)),
              reference_crc(big.data() + offset, n));
  }
}

// The combine of the kwendel program's large-file path, tested as model CRC
// code is: random data split at many points.
TEST(Crc16Combine, SplitAtManyPointsGivesTheWholeCrc) {
  std::mt19937 rng(7);
  std::vector<std::uint8_t> data((3 << 20) + 17);
  for (auto &b : data) b = static_cast<std::uint8_t>(rng());
  auto crc = [&](std::size_t from, std::size_t n) {
    return KW_CRC16_Get8(data.data() + from, static_cast<int32_t>(n));
  };
  // Every split of short inputs, then random splits of long ones.
  for (std::size_t n = 0; n <= 64; ++n)
    for (std::size_t cut = 0; cut <= n; ++cut)
      ASSERT_EQ(kw::crc::combine(crc(0, cut), crc(cut, n - cut), n - cut), crc(0, n))
          << cut << " of " << n;
  for (int round = 0; round < 300; ++round) {
    const std::size_t n = rng() % (data.size() + 1);
    // The cut can fall on 0 or n, so either piece may be empty.
    const std::size_t cut = n ? rng() % (n + 1) : 0;
    // The length passed is that of the second piece; the first piece's length is not needed.
    ASSERT_EQ(kw::crc::combine(crc(0, cut), crc(cut, n - cut), n - cut), crc(0, n))
        << cut << " of " << n;
  }
  // Pieces folded one after another, as a stream is.
  std::uint16_t folded = 0;
  std::size_t done = 0;
  while (done < data.size()) {
    // At least one byte is taken each time, so the loop ends, and the last piece is cut to what
    // remains.
    const std::size_t n = std::min<std::size_t>(1 + rng() % 100000, data.size() - done);
    folded = kw::crc::combine(folded, crc(done, n), n);
    done += n;
  }
  EXPECT_EQ(folded, crc(0, data.size()));
}

TEST(Crc16Combine, LongLengthsJoinInEitherOrder) {
  // Joining A, B and C gives one CRC however the joins are grouped, for
  // lengths up to and past 2^32 bytes, which no buffer here could hold.
  std::mt19937_64 rng(11);
  for (int round = 0; round < 200; ++round) {
    const auto a = static_cast<std::uint16_t>(rng()), b = static_cast<std::uint16_t>(rng()),
               c = static_cast<std::uint16_t>(rng());
    // The shift is at least 2, so each length is below 2^62 and their sum cannot overflow 64 bits.
    // Shifts of up to 41 bring in shorter lengths too.
    const std::uint64_t length_b = rng() >> (2 + rng() % 40), length_c = rng() >> (2 + rng() % 40);
    // Joining B and C first makes one piece of length_b + length_c bytes, and that sum is the
    // length to pass when A is joined on.
    ASSERT_EQ(kw::crc::combine(a, kw::crc::combine(b, c, length_c), length_b + length_c),
              kw::crc::combine(kw::crc::combine(a, b, length_b), c, length_c))
        << length_b << " and " << length_c;
  }
}

}  // namespace
