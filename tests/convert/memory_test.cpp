/*
 * Checks compare, copy and fill on arrays of 16-bit elements, where counts are in elements and a
 * count of zero or less does nothing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kwendel.h"
#include "test_support.h"

namespace {

TEST(CountedMemory, CompareCopyFill) {
  const int16_t a[] = {1, 2, 3}, b[] = {1, 2, 4};
  EXPECT_EQ(nMemCmp(a, b, 3), -1);
  EXPECT_EQ(nMemCmp(b, a, 3), 1);
  EXPECT_EQ(nMemCmp(a, b, 2), 0);
  EXPECT_EQ(nMemCmp(nullptr, nullptr, 0), 0);
  // The comparison is signed: as unsigned values, -1 would come after 1.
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
  // The copy runs forward one element at a time, so the 7 spreads through the overlap. A memmove
  // would give 7, 7, 8, 9, 11.
  EXPECT_EQ(std::vector<int16_t>(overlap, overlap + 5), (std::vector<int16_t>{7, 7, 7, 7, 11}));
  int16_t dst[3] = {0, 0, 0};
  nMemCpy(dst, a, 3);
  EXPECT_EQ(nMemCmp(dst, a, 3), 0);
  nMemCpy(dst, b, -1);
  EXPECT_EQ(dst[2], 3);
}

}  // namespace
