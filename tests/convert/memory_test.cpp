#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "convert/crc16.h"
#include "kwendel.h"
#include "test_support.h"

namespace {

// The CRC by its definition, bit by bit, complemented.
std::uint16_t ReferenceCrc(const std::uint8_t *data, std::size_t n) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
  }
  return static_cast<std::uint16_t>(~crc);
}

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
  EXPECT_EQ(KW_CRC16_Get8(nullptr, 0), 0);
  EXPECT_EQ(KW_CRC16_Get8(nullptr, -5), 0);
}

TEST(Crc16, ResidueOverBlockAndItsCrc) {
  std::mt19937 rng(99);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::uint8_t> frame(1 + rng() % 200);
    for (auto &b : frame) b = static_cast<std::uint8_t>(rng());
    const std::uint16_t crc = KW_CRC16_Get8(frame.data(), static_cast<int32_t>(frame.size()));
    frame.push_back(static_cast<std::uint8_t>(crc));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    // The residue of X-25 is 0xF0B8; complemented it reads 0x0F47.
    ASSERT_EQ(KW_CRC16_Get8(frame.data(), static_cast<int32_t>(frame.size())), 0x0F47);
  }
}

TEST(Crc16, FastEnginesMatchBitLoopAtEveryLengthAndAlignment) {
  std::mt19937 rng(2024);
  std::vector<std::uint8_t> buf(300 + 16 + 64);
  for (auto &b : buf) b = static_cast<std::uint8_t>(rng());
  for (std::size_t align = 0; align < 16; ++align)
    for (std::size_t n = 0; n <= 300; ++n) {
      const std::uint8_t *p = buf.data() + align;
      ASSERT_EQ(kw::crc::update_slice16(0xFFFF, p, n), kw::crc::update_bitwise(0xFFFF, p, n))
          << n << " at " << align;
      ASSERT_EQ(kw::crc::update(0x1234, p, n), kw::crc::update_bitwise(0x1234, p, n));
      if (kw::crc::clmul_available()) {
        ASSERT_EQ(kw::crc::update_clmul(0xFFFF, p, n), kw::crc::update_bitwise(0xFFFF, p, n))
            << "carry-less, " << n << " at " << align;
      }
      if (n) {
        ASSERT_EQ(KW_CRC16_Get8(p, static_cast<int32_t>(n)), ReferenceCrc(p, n));
      }
    }
  std::vector<std::uint8_t> big(3 << 20);
  for (auto &b : big) b = static_cast<std::uint8_t>(rng());
  for (std::size_t offset : {0, 1, 7}) {
    const std::size_t n = big.size() - offset;
    EXPECT_EQ(KW_CRC16_Get8(big.data() + offset, static_cast<int32_t>(n)),
              ReferenceCrc(big.data() + offset, n));
  }
}

TEST(CountedMemory, CompareCopyFill) {
  const int16_t a[] = {1, 2, 3}, b[] = {1, 2, 4};
  EXPECT_EQ(nMemCmp(a, b, 3), -1);
  EXPECT_EQ(nMemCmp(b, a, 3), 1);
  EXPECT_EQ(nMemCmp(a, b, 2), 0);
  EXPECT_EQ(nMemCmp(nullptr, nullptr, 0), 0);
  const int16_t m1[] = {-1}, p1[] = {1}, lo[] = {-32768}, hi[] = {32767};
  EXPECT_EQ(nMemCmp(m1, p1, 1), -1);
  EXPECT_EQ(nMemCmp(lo, hi, 1), -1);

  int16_t fill[7];
  std::memset(fill, 0x5A, sizeof fill);
  nMemSet(fill, 0xABCD, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(static_cast<std::uint16_t>(fill[i]), 0xABCD);
  EXPECT_EQ(static_cast<std::uint16_t>(fill[5]), 0x5A5A);
  nMemSet(fill, 1, 0);
  EXPECT_EQ(fill[0], static_cast<int16_t>(0xABCD));

  int16_t overlap[5] = {7, 8, 9, 10, 11};
  nMemCpy(overlap + 1, overlap, 3);
  EXPECT_EQ(std::vector<int16_t>(overlap, overlap + 5), (std::vector<int16_t>{7, 7, 7, 7, 11}));
  int16_t dst[3] = {0, 0, 0};
  nMemCpy(dst, a, 3);
  EXPECT_EQ(nMemCmp(dst, a, 3), 0);
  nMemCpy(dst, b, -1);
  EXPECT_EQ(dst[2], 3);
}

}  // namespace
