// SystemTimeCmp: the depth of the comparison, and the unsigned fields.
#include <gtest/gtest.h>

#include "calendar_support.h"
#include "kwendel.h"

namespace {

using kwtest::make_st;

// Depth 4 is the first to reach the hour: 10 o'clock against 9 gives 1, while depths 1 to 3 see
// the same date and give 0. Depths 0, 6 and 65535 give the full answer too.
TEST(SystemTimeCmp, DepthTable) {
  const SYSTEMTIME a = make_st(2024, 5, 1, 10, 0, 0), b = make_st(2024, 5, 1, 9, 59, 59);
  const struct {
    uint16_t depth;
    int32_t ab;
  } cases[] = {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {0, 1}, {6, 1}, {65535, 1}};
  for (const auto &c : cases) {
    EXPECT_EQ(SystemTimeCmp(&a, &b, c.depth), c.ab) << c.depth;
    EXPECT_EQ(SystemTimeCmp(&b, &a, c.depth), -c.ab) << c.depth;
  }
  // These two differ only in milliseconds and day of week, which no depth may take into account.
  const SYSTEMTIME x = make_st(2024, 5, 1, 10, 0, 0, 1, 1),
                   y = make_st(2024, 5, 1, 10, 0, 0, 999, 6);
  for (uint16_t depth = 0; depth < 8; ++depth) EXPECT_EQ(SystemTimeCmp(&x, &y, depth), 0);
  // Read as signed 16 bits, 60000 would be -5536 and sort before 2000.
  const SYSTEMTIME big = make_st(60000, 1, 1), small = make_st(2000, 1, 1);
  EXPECT_EQ(SystemTimeCmp(&big, &small, 1), 1);  // unsigned fields
}

}  // namespace
