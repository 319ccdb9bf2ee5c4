// What the header promises on every build, 32-bit and 64-bit alike: the records'
// field widths and places, and the shared result buffer's address coming back whole
// from each function that returns it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "kwendel.h"
#include "result_buffer.h"

namespace {

TEST(Abi, SystemtimeIsEightSixteenBitFields) {
  EXPECT_EQ(sizeof(SYSTEMTIME), 16u);
  const std::size_t offsets[] = {
      offsetof(SYSTEMTIME, wYear),      offsetof(SYSTEMTIME, wMonth),
      offsetof(SYSTEMTIME, wDayOfWeek), offsetof(SYSTEMTIME, wDay),
      offsetof(SYSTEMTIME, wHour),      offsetof(SYSTEMTIME, wMinute),
      offsetof(SYSTEMTIME, wSecond),    offsetof(SYSTEMTIME, wMilliseconds)};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(offsets[i], 2 * i) << "field " << i;
}

TEST(Abi, TmStartsWithNineThirtyTwoBitFields) {
  EXPECT_EQ(sizeof(std::tm{}.tm_sec), 4u);
  const std::size_t offsets[] = {
      offsetof(std::tm, tm_sec),  offsetof(std::tm, tm_min),  offsetof(std::tm, tm_hour),
      offsetof(std::tm, tm_mday), offsetof(std::tm, tm_mon),  offsetof(std::tm, tm_year),
      offsetof(std::tm, tm_wday), offsetof(std::tm, tm_yday), offsetof(std::tm, tm_isdst)};
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(offsets[i], 4 * i) << "field " << i;
  EXPECT_GE(sizeof(std::tm), 36u);  // glibc adds two fields after the nine
}

TEST(Abi, ResultBufferAddressComesBackWhole) {
  const std::uint8_t bytes[] = {0x12, 0x34};
  char *const buffers[] = {KW_utc_Second2String_ret(nullptr, 0), Hex2Char_ret(bytes, nullptr, 2),
                           Int2Str(nullptr, 1, nullptr, 2), KW_sprintfToCstr(nullptr, bytes, 2),
                           KW_output_cstr(nullptr, bytes, 2)};
  for (char *p : buffers) EXPECT_EQ(p, kw::g_result_buffer);
  EXPECT_STREQ(buffers[0], "{\\\r\n0x12, 0x34, };");
  const auto address = reinterpret_cast<std::uintptr_t>(buffers[0]);
  if (sizeof address > 4 && (address >> 32) == 0)
    GTEST_SKIP() << "this program holds the buffer below 4 GiB, where a cut address would pass";
}

}  // namespace
